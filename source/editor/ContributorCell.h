#pragma once

#include "FormComboBox.h"
#include "FormField.h"

//==============================================================================
/** One contributor of the current session: name, ISNI, four roles, each with an
    instrument that is enabled only for musicians, and a button asking for the
    row's removal. The publisher and PRO fields are bound but never shown. */
class ContributorCell final : public juce::Component
{
public:
    ContributorCell();
    ~ContributorCell() override;

    /** No message, or one saying that the ISNI is invalid. */
    juce::StringArray validateCell();

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

    //==============================================================================
    FormField nameField;
    FormField publisherField;
    FormField proField;
    FormField isniField;
    FormComboBox roleBox1;
    FormComboBox instrumentBox1;
    FormComboBox roleBox2;
    FormComboBox instrumentBox2;
    FormComboBox roleBox3;
    FormComboBox instrumentBox3;
    FormComboBox roleBox4;
    FormComboBox instrumentBox4;
    juce::TextButton removeButton;
    juce::FlexBox flexBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContributorCell)
};
