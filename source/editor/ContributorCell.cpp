/*
 * A form cell for one contributor, laid out by a FlexBox that stacks its widgets in columns. It
 * holds a name field, an ISNI field with a validator, hidden publisher and PRO fields, four role
 * boxes and four instrument boxes. A remove button sits outside the flex layout. The constructor
 * adds the flex items in order, and resized() lays them out again in that order. validateCell
 * checks the ISNI against the name.
 */
#include "ContributorCell.h"

#include "RowParts.h"
#include "ZarnTables.h"

using namespace RowParts;

//==============================================================================
ContributorCell::ContributorCell()
{
    // Column direction with wrapping fills each column top to bottom and starts a new column when
    // the height runs out. spaceBetween then spreads those columns across the width.
    flexBox.flexDirection = juce::FlexBox::Direction::column;
    flexBox.flexWrap = juce::FlexBox::Wrap::wrap;
    flexBox.alignContent = juce::FlexBox::AlignContent::spaceBetween;
    flexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    flexBox.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    setUpWidget (nameField, "Contributor Name", "NAME", "The contributor's name");
    addAndMakeVisible (nameField);
    addFlexItem (flexBox, nameField);

    setUpWidget (isniField, "Contributor ISNI", "ISNI", "The contributor's ISNI number");
    isniField.setValidator (isniPattern());
    addAndMakeVisible (isniField);
    addFlexItem (flexBox, isniField);

    // Bound and filled by the editor, but never shown: they only hold their
    // places in the first column. Children all the same, so that whoever walks
    // the row's widgets finds them.
    setUpWidget (publisherField, "Contributor Publisher", "PUBLISHER", "The contributor's publisher");
    addChildComponent (publisherField);
    addFlexItem (flexBox, publisherField);

    setUpWidget (proField, "Contributor PRO", "P.R.O.",
                 "The Performers' Rights Organization the contributor is a part of (if applicable)");
    addChildComponent (proField);
    addFlexItem (flexBox, proField);

    // The four role boxes differ only by component name and share the label "ROLE".
    const std::pair<FormComboBox*, const char*> roles[] { { &roleBox1, "Contributor Role" },
                                                          { &roleBox2, "Contributor Role 2" },
                                                          { &roleBox3, "Contributor Role 3" },
                                                          { &roleBox4, "Contributor Role 4" } };

    for (const auto& [box, name] : roles)
    {
        setUpWidget (*box, name, "ROLE", "The contributor's role");
        // Item ids start at 1, so table row i has id i + 1, leaving id 0 for a box with nothing
        // selected.
        box->addItemList (ZARN_CONTRIBUTORROLE_VALUES, 1);
        addAndMakeVisible (*box);
        addFlexItem (flexBox, *box);
    }

    const std::pair<FormComboBox*, const char*> instruments[] { { &instrumentBox1, "Contributor Instrument" },
                                                                { &instrumentBox2, "Contributor Instrument 2" },
                                                                { &instrumentBox3, "Contributor Instrument 3" },
                                                                { &instrumentBox4, "Contributor Instrument 4" } };

    for (const auto& [box, name] : instruments)
    {
        setUpWidget (*box, name, "INSTRUMENT", "The contributor's instrument");
        box->addItemList (ZARN_CONTRIBUTORINSTRUMENT_VALUES, 1);
        // Every instrument box starts disabled, and nothing in this file enables it.
        box->setEnabled (false);
        addAndMakeVisible (*box);
        addFlexItem (flexBox, *box);
    }

    // The button never gets a flex item, so performLayout in resized() leaves it where it is set
    // up.
    setUpRemoveButton (removeButton, "Remove Contributor Button", "Remove Contributor",
                       "Remove this contributor from the session", { 347, 170 });
    addAndMakeVisible (removeButton);

    // The cell's own size, which layoutArea and the flex columns work within.
    setSize (480, 200);
}

ContributorCell::~ContributorCell() = default;

//==============================================================================
juce::StringArray ContributorCell::validateCell()
{
    // The name field goes along with the ISNI field, and the "Contributor" text is passed on too.
    // The returned strings are the cell's validation result.
    return validateIsni (nameField, isniField, "Contributor");
}

//==============================================================================
void ContributorCell::paint (juce::Graphics& g)
{
    paintBackground (g, *this);
}

void ContributorCell::resized()
{
    // The layout is rebuilt on every resize, so widgets keep the order in which the constructor
    // added them.
    flexBox.performLayout (layoutArea (*this));
}
