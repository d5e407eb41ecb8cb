#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A vertically scrolling list that owns its rows and shows the newest on top.

    Rows keep the size they had when they were added. getCell() walks them in
    order of addition, oldest first, whatever their order on screen. A row's
    component id is its index.

    Every change lays the whole list out again; a ScopedBatch holds that back
    until its end, so that filling a list with n rows costs one layout, not n.
*/
class FormViewport final : public juce::Viewport
{
public:
    FormViewport();
    ~FormViewport() override;

    //==============================================================================
    /** Takes ownership of a row that already has its final size and shows it on top. */
    void addNewCell (juce::Component* cell);

    int getNumCells() const noexcept;

    /** Deletes the row if it is one of this list's rows. */
    void removeCell (juce::Component* cell);

    /** Deletes every row. */
    void clearCells();

    /** The row at the given index in order of addition, or null when out of range. */
    juce::Component* getCell (int index) const noexcept;

    //==============================================================================
    /** While one lives, adding and removing rows leaves the layout to the end of
        the outermost batch, which lays the list out once if anything changed.
        The rows are hidden meanwhile, unless one holds the keyboard focus. */
    class ScopedBatch
    {
    public:
        explicit ScopedBatch (FormViewport& listToBatch);
        ~ScopedBatch();

        ScopedBatch (const ScopedBatch&) = delete;
        ScopedBatch& operator= (const ScopedBatch&) = delete;

    private:
        FormViewport& list;
    };

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    //==============================================================================
    void cellsChanged();

    juce::Component content;
    juce::FlexBox flexBox;
    juce::OwnedArray<juce::Component> cells;
    int batchDepth = 0;
    bool layoutPending = false;
    bool contentHiddenForBatch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormViewport)
};
