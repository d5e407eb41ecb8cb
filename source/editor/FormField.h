#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <regex>

//==============================================================================
/** Fills a component's four corners with the look-and-feel's window background,
    so that the component looks rounded (radius 7, or less on small components). */
void paintRoundedCornerMask (juce::Graphics& g, juce::Component& component);

/** The four corner patches painted by paintRoundedCornerMask, for a component of
    the given size, as four closed sub-paths: bottom left, top left, top right,
    bottom right. */
juce::Path createRoundedCornerMask (float width, float height);

//==============================================================================
/**
    The form's single-line text input: a label edited in place after one click.

    While it holds no value it shows its placeholder in a dimmer colour. It can
    own a regular expression that the trimmed text must match as a whole (as
    UTF-8 bytes), and a check that a matching text must also pass; a failing
    text gets a red background.
*/
class FormField final : public juce::Label
{
public:
    FormField();
    ~FormField() override;

    //==============================================================================
    /** Shows a stored value, or the placeholder when the value is empty. */
    void populate (const juce::String& value);

    /** Shows the placeholder and forgets that a value was entered. */
    void clear();

    /** Forgets that a value was entered and the background of an earlier check,
        as a new field has neither; for a field about to show another value. */
    void forgetShownValue();

    /** Stores the caption; shows it if the field's text is empty. */
    void setPlaceholder (juce::String newPlaceholder);

    const juce::String& getPlaceholder() const noexcept         { return placeholder; }

    /** True when the shown text is neither empty nor the placeholder. */
    bool hasInput() const;

    //==============================================================================
    /** Takes ownership of the validator and deletes the previous one; passing the
        validator already held keeps it, and null turns the check off. */
    void setValidator (std::regex* newValidator);
    void setValidator (std::unique_ptr<std::regex> newValidator);

    /** Shares a compiled pattern with other fields (compiling one costs far more
        than a row's other set-up). */
    void setValidator (std::shared_ptr<const std::regex> newValidator);
    void setValidator (std::nullptr_t)                           { validator.reset(); }

    const std::regex* getValidator() const noexcept              { return validator.get(); }

    /** A further test that a text matching the validator must pass, for what a
        pattern cannot say (which of the dates it admits a calendar has); null
        turns it off. */
    void setValueCheck (std::function<bool (const juce::String&)> newCheck);

    /** Checks the shown text: empty, the placeholder or no validator pass untouched;
        otherwise the text is trimmed, matched (and given to the value check) and
        the background coloured.
        Returns true when the text is acceptable. */
    bool validateInput();

    /** True once a value was committed or shown: the in-place editor then opens
        with the text instead of empty. */
    bool isInputEntered() const noexcept                         { return inputEntered; }

    //==============================================================================
    /** @internal */
    void mouseEnter (const juce::MouseEvent&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void textEditorTextChanged (juce::TextEditor&) override;

protected:
    void colourChanged() override;
    void textWasChanged() override;
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;

private:
    //==============================================================================
    juce::String placeholder;
    std::shared_ptr<const std::regex> validator;
    std::function<bool (const juce::String&)> valueCheck;
    bool inputEntered = false;
    bool checkColoured = false;
    std::optional<juce::Colour> textColourSet;

    void setTextColour (juce::Colour colour);

    void setCheckColour (juce::Colour colour);

    void fitEditorFont (juce::TextEditor& textEditor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormField)
};
