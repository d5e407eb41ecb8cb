#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The bar of session tabs, one tab a session.

    Tabs that would overrun the bar share it equally: the stock bar would hide
    the last ones, the current tab included, behind its overflow menu. A tab's
    title is measured once, when it is first laid out after being set, and the
    changes made while a ScopedBatch lives are laid out once, at its end, so
    that a document of n sessions costs n measurements, not n squared.
*/
class SessionTabBar final : public juce::TabbedButtonBar
{
public:
    SessionTabBar();
    ~SessionTabBar() override;

    //==============================================================================
    /** While one lives, adding, renaming, removing and selecting tabs leaves
        the layout to the end of the outermost batch. */
    class ScopedBatch
    {
    public:
        explicit ScopedBatch (SessionTabBar& barToBatch);
        ~ScopedBatch();

        ScopedBatch (const ScopedBatch&) = delete;
        ScopedBatch& operator= (const ScopedBatch&) = delete;

    private:
        SessionTabBar& bar;
    };

    //==============================================================================
    /** @internal */
    void resized() override;
    /** @internal */
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;

private:
    //==============================================================================
    class Tab;

    /** The length every tab takes while they share the bar; 0 while each takes its own. */
    int sharedLength = 0;
    int batchDepth = 0;
    bool layoutPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionTabBar)
};
