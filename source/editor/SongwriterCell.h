#pragma once

#include "FormComboBox.h"
#include "FormField.h"

//==============================================================================
/** One songwriter of the musical work: name, role, ISNI, publisher and PRO, and a
    button asking for the row's removal. The editor binds and listens to the widgets. */
class SongwriterCell final : public juce::Component
{
public:
    SongwriterCell();
    ~SongwriterCell() override;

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
    FormComboBox roleBox;
    juce::TextButton removeButton;
    juce::FlexBox flexBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongwriterCell)
};
