#include "SongwriterCell.h"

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
SongwriterCell::SongwriterCell()
{
    flexBox.flexDirection = juce::FlexBox::Direction::row;
    flexBox.flexWrap = juce::FlexBox::Wrap::wrap;
    flexBox.alignContent = juce::FlexBox::AlignContent::spaceBetween;
    flexBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    flexBox.justifyContent = juce::FlexBox::JustifyContent::spaceBetween;

    setUpWidget (nameField, "Songwriter Name", "NAME", "The songwriter's name");
    addAndMakeVisible (nameField);
    addFlexItem (flexBox, nameField);

    setUpWidget (roleBox, "Songwriter Role", "ROLE", "The songwriter's role");
    roleBox.addItemList (ZARN_SONGWRITERROLE_VALUES, 1);
    addAndMakeVisible (roleBox);
    addFlexItem (flexBox, roleBox);

    setUpWidget (isniField, "Songwriter ISNI", "ISNI", "The songwriter's ISNI");
    isniField.setValidator (std::make_unique<std::regex> ("[0-9]{15}[X0-9]"));
    addAndMakeVisible (isniField);
    addFlexItem (flexBox, isniField);

    setUpWidget (publisherField, "Songwriter Publisher", "PUBLISHER", "The songwriter's publisher");
    addAndMakeVisible (publisherField);
    addFlexItem (flexBox, publisherField);

    setUpWidget (proField, "Songwriter PRO", "P.R.O.", "The songwriter's Performance Rights Organization");
    addAndMakeVisible (proField);
    addFlexItem (flexBox, proField);

    removeButton.setName ("Remove Songwriter Button");
    removeButton.setSize (125, 25);
    removeButton.setTopLeftPosition (649, 42);
    removeButton.setButtonText ("Remove Songwriter");
    removeButton.setTooltip ("Remove this songwriter from the project");
    removeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
    removeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    addAndMakeVisible (removeButton);

    setSize (784, 72);
}

SongwriterCell::~SongwriterCell() = default;

//==============================================================================
juce::StringArray SongwriterCell::validateCell()
{
    const auto name = nameField.hasInput() ? nameField.getText() : juce::String ("Songwriter");

    juce::StringArray messages;

    if (! isniField.validateInput())
        messages.add (name + " has an invalid ISNI");

    return messages;
}

//==============================================================================
void SongwriterCell::paint (juce::Graphics& g)
{
    g.setColour (ZARN_DARK_GREY);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);
}

void SongwriterCell::resized()
{
    flexBox.performLayout (juce::Rectangle<int> (8, 8, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 32)));
}
