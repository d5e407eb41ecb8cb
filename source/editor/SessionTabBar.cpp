/*
 * Keeps every session tab visible by giving all tabs one equal length when their natural lengths
 * would overrun the bar. Each Tab caches its measured length and measures again only when its
 * title, the bar depth or the look-and-feel changes. resized adds up those cached lengths, sets
 * sharedLength, and then lets the stock layout run, which asks each Tab for its length through
 * getBestTabLength. A ScopedBatch holds back resized calls and runs one layout when the outermost
 * batch ends.
 */
#include "SessionTabBar.h"

//==============================================================================
/** A tab that remembers the length its title needs until the title, the bar's
    depth or the look changes. */
class SessionTabBar::Tab final : public juce::TabBarButton
{
public:
    Tab (const juce::String& name, SessionTabBar& barToUse)
        : juce::TabBarButton (name, barToUse), owner (barToUse)
    {
    }

    int getBestTabLength (int depth) override
    {
        // A non-zero shared length overrides each tab's own measurement.
        return owner.sharedLength > 0 ? owner.sharedLength : getOwnLength (depth);
    }

    int getOwnLength (int depth)
    {
        auto& look = getLookAndFeel();

        if (getButtonText() != measuredTitle || depth != measuredDepth || &look != measuredLook)
        {
            measuredTitle = getButtonText();
            measuredDepth = depth;
            measuredLook = &look;
            measuredLength = look.getTabButtonBestWidth (*this, depth);
        }

        return measuredLength;
    }

private:
    SessionTabBar& owner;
    juce::String measuredTitle;
    // -1 never equals a real depth, so the first call always measures.
    int measuredDepth = -1;
    const juce::LookAndFeel* measuredLook = nullptr;
    int measuredLength = 0;
};

//==============================================================================
SessionTabBar::SessionTabBar()
    : juce::TabbedButtonBar (juce::TabbedButtonBar::TabsAtTop)
{
}

SessionTabBar::~SessionTabBar() = default;

juce::TabBarButton* SessionTabBar::createTabButton (const juce::String& tabName, int)
{
    return new Tab (tabName, *this);
}

void SessionTabBar::resized()
{
    // A deferred layout only sets the flag; the batch destructor lays out once later.
    if (batchDepth > 0)
    {
        layoutPending = true;
        return;
    }

    layoutPending = false;

    // Measured as the stock bar lays the tabs out: each takes its length less the overlap.
    auto& look = getLookAndFeel();
    const auto depth = isVertical() ? getWidth() : getHeight();
    const auto length = isVertical() ? getHeight() : getWidth();
    const auto overlap = look.getTabButtonOverlap (depth) + look.getTabButtonSpaceAroundImage() * 2;
    const auto numTabs = getNumTabs();

    // Consecutive tabs overlap, so the row needs one overlap plus each tab's length less the
    // overlap. With an overlap of 10 and three tabs of 100, the total is 10 + 3 × 90 = 280.
    auto total = juce::jmax (0, overlap);

    for (auto i = 0; i < numTabs; ++i)
        if (auto* tab = dynamic_cast<Tab*> (getTabButton (i)))
            total += tab->getOwnLength (depth) - overlap;

    // If that row of 280 meets a bar of 240, each tab gets (240 − 10) / 3 + 10 = 86, which needs
    // 10 + 3 × 76 = 238. The jmax keeps the length at least 1 on a very short bar.
    sharedLength = total <= length || numTabs == 0 ? 0
                                                   : juce::jmax (1, (length - juce::jmax (0, overlap)) / numTabs + overlap);

    // The stock layout runs after sharedLength is set, because it reads the tabs' lengths through
    // getBestTabLength.
    juce::TabbedButtonBar::resized();
}

//==============================================================================
SessionTabBar::ScopedBatch::ScopedBatch (SessionTabBar& barToBatch) : bar (barToBatch)
{
    ++bar.batchDepth;
}

SessionTabBar::ScopedBatch::~ScopedBatch()
{
    // Only the outermost batch lays out, and only if a resize was asked for while batches were
    // open.
    if (--bar.batchDepth == 0 && bar.layoutPending)
        bar.resized();
}
