#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A vertically scrolling list that owns its rows and shows the newest on top.

    Rows keep the size they had when they were added. getCell() walks them in
    order of addition, oldest first, whatever their order on screen.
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
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    //==============================================================================
    juce::Component content;
    juce::FlexBox flexBox;
    juce::OwnedArray<juce::Component> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormViewport)
};
