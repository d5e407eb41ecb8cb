#include "FormComboBox.h"

#include "FormField.h"
#include "ZarnConstants.h"

//==============================================================================
FormComboBox::FormComboBox()
    : juce::ComboBox (juce::String())
{
    setColour (textColourId, ZARN_GREY);

    // A click on the shown text must open the list rather than reach the text label.
    setInterceptsMouseClicks (true, false);

    addItem (noChoiceText, noChoiceId);
    addSeparator();
}

FormComboBox::~FormComboBox() = default;

//==============================================================================
void FormComboBox::populate (const juce::String& value)
{
    if (value.isNotEmpty())
    {
        setText (value, juce::dontSendNotification);
        setColour (textColourId, ZARN_GREY);
    }
    else
    {
        setText (placeholder, juce::dontSendNotification);
        setColour (textColourId, ZARN_MID_GREY);
    }
}

void FormComboBox::clear()
{
    setText (placeholder, juce::dontSendNotification);
    setColour (textColourId, ZARN_MID_GREY);
}

void FormComboBox::setPlaceholder (juce::String newPlaceholder)
{
    placeholder = std::move (newPlaceholder);

    const auto shown = getText();

    if (shown.isNotEmpty() && shown != placeholder)
    {
        setColour (textColourId, ZARN_GREY);
        return;
    }

    setText (placeholder, juce::dontSendNotification);
    setColour (textColourId, ZARN_MID_GREY);
}

bool FormComboBox::hasInput() const
{
    const auto shown = getText();
    return shown.isNotEmpty() && shown != placeholder && shown != noChoiceText;
}

//==============================================================================
void FormComboBox::paintOverChildren (juce::Graphics& g)
{
    paintRoundedCornerMask (g, *this);
}

// Arrives from the message loop after every change of the selected id.
void FormComboBox::valueChanged (juce::Value&)
{
    const auto shown = getText();

    if (shown == placeholder)
    {
        setColour (textColourId, ZARN_MID_GREY);
    }
    else if (shown == noChoiceText)
    {
        setText (placeholder, juce::dontSendNotification);
        setColour (textColourId, ZARN_MID_GREY);
    }
    else
    {
        setColour (textColourId, ZARN_GREY);
    }
}
