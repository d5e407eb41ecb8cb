#include "ContributorCell.h"

#include "ZarnConstants.h"
#include "ZarnTables.h"

namespace
{
    template <typename Widget>
    void setUpWidget (Widget& widget, const char* name, const char* caption, const char* tooltip)
    {
        widget.setName (name);
        widget.setSize (125, 25);
        widget.setPlaceholder (caption);
        widget.setTooltip (tooltip);
    }

    void addFlexItem (juce::FlexBox& flexBox, juce::Component& widget)
    {
        flexBox.items.add (juce::FlexItem ((float) widget.getWidth(), (float) widget.getHeight(), widget)
                               .withMargin (8.0f));
    }
}

//==============================================================================
ContributorCell::ContributorCell()
{
    flexBox.flexDirection = juce::FlexBox::Direction::column;
    flexBox.flexWrap = juce::FlexBox::Wrap::wrap;
    flexBox.alignContent = juce::FlexBox::AlignContent::spaceBetween;
    flexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    flexBox.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    setUpWidget (nameField, "Contributor Name", "NAME", "The contributor's name");
    addAndMakeVisible (nameField);
    addFlexItem (flexBox, nameField);

    setUpWidget (isniField, "Contributor ISNI", "ISNI", "The contributor's ISNI number");
    isniField.setValidator (std::make_unique<std::regex> ("[0-9]{15}[X0-9]"));
    addAndMakeVisible (isniField);
    addFlexItem (flexBox, isniField);

    // Bound and filled by the editor, but never shown: they only hold their
    // places in the first column.
    setUpWidget (publisherField, "Contributor Publisher", "PUBLISHER", "The contributor's publisher");
    addFlexItem (flexBox, publisherField);

    setUpWidget (proField, "Contributor PRO", "P.R.O.",
                 "The Performers' Rights Organization the contributor is a part of (if applicable)");
    addFlexItem (flexBox, proField);

    const std::pair<FormComboBox*, const char*> roles[] { { &roleBox1, "Contributor Role" },
                                                          { &roleBox2, "Contributor Role 2" },
                                                          { &roleBox3, "Contributor Role 3" },
                                                          { &roleBox4, "Contributor Role 4" } };

    for (const auto& [box, name] : roles)
    {
        setUpWidget (*box, name, "ROLE", "The contributor's role");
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
        box->setEnabled (false);
        addAndMakeVisible (*box);
        addFlexItem (flexBox, *box);
    }

    removeButton.setName ("Remove Contributor Button");
    removeButton.setSize (125, 25);
    removeButton.setTopLeftPosition (347, 170);
    removeButton.setButtonText ("Remove Contributor");
    removeButton.setTooltip ("Remove this contributor from the session");
    removeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
    removeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    addAndMakeVisible (removeButton);

    setSize (480, 200);
}

ContributorCell::~ContributorCell() = default;

//==============================================================================
juce::StringArray ContributorCell::validateCell()
{
    const auto name = nameField.hasInput() ? nameField.getText() : juce::String ("Contributor");

    juce::StringArray messages;

    if (! isniField.validateInput())
        messages.add (name + " has an invalid ISNI");

    return messages;
}

//==============================================================================
void ContributorCell::paint (juce::Graphics& g)
{
    g.setColour (ZARN_DARK_GREY);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);
}

void ContributorCell::resized()
{
    flexBox.performLayout (juce::Rectangle<int> (8, 8, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 32)));
}
