/*
 * Builds one songwriter row of five input widgets and a remove button. A wrapping flex box places
 * the five widgets, while the button sits at a fixed position outside the flex layout. Validation
 * and painting are shared with the contributor rows through RowParts.
 */
#include "SongwriterCell.h"

#include "RowParts.h"
#include "ZarnTables.h"

using namespace RowParts;

//==============================================================================
SongwriterCell::SongwriterCell()
{
    flexBox.flexDirection = juce::FlexBox::Direction::row;
    flexBox.flexWrap = juce::FlexBox::Wrap::wrap;
    // In the 768-pixel-wide layout area, five items of 125 plus 8 on each side need 705, so they
    // fit on one line and the spare 63 pixels are spread between them.
    flexBox.alignContent = juce::FlexBox::AlignContent::spaceBetween;
    flexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    flexBox.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;

    setUpWidget (nameField, "Songwriter Name", "NAME", "The songwriter's name");
    addAndMakeVisible (nameField);
    addFlexItem (flexBox, nameField);

    setUpWidget (roleBox, "Songwriter Role", "ROLE", "The songwriter's role");
    // Item IDs start at 1 because a ComboBox uses ID 0 to mean that nothing is selected.
    roleBox.addItemList (ZARN_SONGWRITERROLE_VALUES, 1);
    addAndMakeVisible (roleBox);
    addFlexItem (flexBox, roleBox);

    setUpWidget (isniField, "Songwriter ISNI", "ISNI", "The songwriter's ISNI");
    // All rows share one compiled pattern: 15 digits followed by a digit or X.
    isniField.setValidator (isniPattern());
    addAndMakeVisible (isniField);
    addFlexItem (flexBox, isniField);

    setUpWidget (publisherField, "Songwriter Publisher", "PUBLISHER", "The songwriter's publisher");
    addAndMakeVisible (publisherField);
    addFlexItem (flexBox, publisherField);

    setUpWidget (proField, "Songwriter PRO", "P.R.O.", "The songwriter's Performance Rights Organization");
    addAndMakeVisible (proField);
    addFlexItem (flexBox, proField);

    // The button's right edge falls at 649 + 125 = 774, which is 10 pixels inside the 784-pixel
    // row.
    setUpRemoveButton (removeButton, "Remove Songwriter Button", "Remove Songwriter",
                       "Remove this songwriter from the project", { 649, 42 });
    addAndMakeVisible (removeButton);

    // This fixed size sets the layout area that resized uses, 768 by 40 after the insets.
    setSize (784, 72);
}

SongwriterCell::~SongwriterCell() = default;

//==============================================================================
juce::StringArray SongwriterCell::validateCell()
{
    // While the name field is empty, the message reads "Songwriter has an invalid ISNI".
    return validateIsni (nameField, isniField, "Songwriter");
}

//==============================================================================
void SongwriterCell::paint (juce::Graphics& g)
{
    paintBackground (g, *this);
}

void SongwriterCell::resized()
{
    flexBox.performLayout (layoutArea (*this));
}
