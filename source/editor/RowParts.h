#pragma once

#include "FormField.h"

#include "../ZarnConstants.h"

/** What the songwriter and the contributor rows build, check and paint alike. */
namespace RowParts
{
    /** Name, the 125 x 25 size, caption and tooltip of a row's field or choice. */
    template <typename Widget>
    void setUpWidget (Widget& widget, const char* name, const char* caption, const char* tooltip)
    {
        widget.setName (name);
        widget.setSize (125, 25);
        widget.setPlaceholder (caption);
        widget.setTooltip (tooltip);
    }

    inline void addFlexItem (juce::FlexBox& flexBox, juce::Component& widget)
    {
        flexBox.items.add (juce::FlexItem ((float) widget.getWidth(), (float) widget.getHeight(), widget)
                               .withMargin (8.0f));
    }

    /** The ISNI pattern, compiled once for every row's ISNI field. */
    inline std::shared_ptr<const std::regex> isniPattern()
    {
        static const auto pattern = std::make_shared<const std::regex> ("[0-9]{15}[X0-9]");
        return pattern;
    }

    /** The remove button: outside the flex layout, red text on no background. */
    inline void setUpRemoveButton (juce::TextButton& button, const char* name, const char* text,
                                   const char* tooltip, juce::Point<int> topLeft)
    {
        button.setName (name);
        button.setSize (125, 25);
        button.setTopLeftPosition (topLeft);
        button.setButtonText (text);
        button.setTooltip (tooltip);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    }

    /** No message, or "<name> has an invalid ISNI" naming the row by its name
        field, or by `unnamed` while that field holds no input. */
    inline juce::StringArray validateIsni (const FormField& nameField, FormField& isniField, const char* unnamed)
    {
        const auto name = nameField.hasInput() ? nameField.getText() : juce::String (unnamed);

        if (isniField.validateInput())
            return {};

        return { name + " has an invalid ISNI" };
    }

    inline void paintBackground (juce::Graphics& g, const juce::Component& row)
    {
        g.setColour (ZARN_DARK_GREY);
        g.fillRoundedRectangle (row.getLocalBounds().toFloat(), 7.0f);
    }

    /** The row inset by 8 at the left, top and right and by 24 at the bottom. */
    inline juce::Rectangle<int> layoutArea (const juce::Component& row)
    {
        return { 8, 8, juce::jmax (0, row.getWidth() - 16), juce::jmax (0, row.getHeight() - 32) };
    }
}
