#include "FormViewport.h"

#include "ZarnConstants.h"

#include <utility>

namespace
{
    constexpr int cellMargin = 8;
}

//==============================================================================
FormViewport::FormViewport()
    : juce::Viewport (juce::String())
{
    setScrollBarsShown (true, false, false, false);

    flexBox.flexDirection = juce::FlexBox::Direction::column;
    flexBox.flexWrap = juce::FlexBox::Wrap::noWrap;
    flexBox.alignContent = juce::FlexBox::AlignContent::flexStart;
    flexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    flexBox.justifyContent = juce::FlexBox::JustifyContent::spaceAround;

    setViewedComponent (&content, false);
}

FormViewport::~FormViewport()
{
    // Hidden first, so that deleting the rows asks the window system nothing.
    content.setVisible (false);
    flexBox.items.clear();
    cells.clear (true);
    setViewedComponent (nullptr, false);
}

//==============================================================================
void FormViewport::addNewCell (juce::Component* cell)
{
    jassert (cell != nullptr && ! cells.contains (cell));

    if (cell == nullptr || cells.contains (cell))
        return;

    cell->setComponentID (juce::String (cells.size()));
    content.addAndMakeVisible (cell);
    cells.add (cell);

    // The newest row gets the lowest order value, so the column shows it first.
    // Each item sits at its row's index, as removeCell relies on.
    flexBox.items.add (juce::FlexItem ((float) cell->getWidth(), (float) cell->getHeight(), *cell)
                           .withMargin ((float) cellMargin)
                           .withOrder (-cells.size()));

    cellsChanged();
}

int FormViewport::getNumCells() const noexcept
{
    return cells.size();
}

void FormViewport::removeCell (juce::Component* cell)
{
    if (const auto index = cells.indexOf (cell); index >= 0)
    {
        content.removeChildComponent (cell);
        flexBox.items.remove (index);
        cells.remove (index, true);

        // A row's id and place come from its position: the rows after the
        // removed one move up by one.
        for (auto i = index; i < cells.size(); ++i)
        {
            cells[i]->setComponentID (juce::String (i));
            flexBox.items.getReference (i).order = -(i + 1);
        }
    }

    cellsChanged();
}

void FormViewport::clearCells()
{
    const ScopedBatch batch (*this);

    content.removeAllChildren();
    flexBox.items.clear();
    cells.clear (true);

    cellsChanged();
}

juce::Component* FormViewport::getCell (int index) const noexcept
{
    return cells[index];
}

//==============================================================================
// While it is showing, every row added, removed or moved asks the window
// system whether the window is minimised, one round trip each. A batch
// hides the rows' holder instead, unless the user is typing in a row, whose
// keyboard focus hiding would take away; nothing is painted before it is
// shown again.
FormViewport::ScopedBatch::ScopedBatch (FormViewport& listToBatch) : list (listToBatch)
{
    if (list.batchDepth++ == 0 && list.content.isVisible() && ! list.content.hasKeyboardFocus (true))
    {
        list.content.setVisible (false);
        list.contentHiddenForBatch = true;
    }
}

FormViewport::ScopedBatch::~ScopedBatch()
{
    if (--list.batchDepth > 0)
        return;

    if (list.layoutPending)
        list.resized();

    if (std::exchange (list.contentHiddenForBatch, false))
        list.content.setVisible (true);
}

void FormViewport::cellsChanged()
{
    if (batchDepth > 0)
        layoutPending = true;
    else
        resized();
}

//==============================================================================
void FormViewport::paint (juce::Graphics& g)
{
    g.setColour (ZARN_BLACK);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);
}

void FormViewport::resized()
{
    layoutPending = false;
    int total = 0;

    for (auto* cell : cells)
        total += cell->getHeight() + 2 * cellMargin;

    const auto contentWidth = juce::jmax (0, getWidth() - cellMargin);

    content.setSize (contentWidth, total);

    // Every change of the list starts again at its top.
    setViewPosition (0, 0);
    juce::Viewport::resized();

    flexBox.performLayout (juce::Rectangle<int> (0, 0, contentWidth, total));
}
