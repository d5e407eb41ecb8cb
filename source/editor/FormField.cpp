#include "FormField.h"

#include "ZarnConstants.h"

//==============================================================================
juce::Path createRoundedCornerMask (float width, float height)
{
    const auto rx = juce::jmin (7.0f, width * 0.5f);
    const auto ry = juce::jmin (7.0f, height * 0.5f);
    const auto kx = 0.45f * rx;
    const auto ky = 0.45f * ry;
    const auto w = width;
    const auto h = height;

    juce::Path mask;

    mask.startNewSubPath (0.0f, h);
    mask.lineTo (rx, h);
    mask.cubicTo (kx, h, 0.0f, h - ky, 0.0f, h - ry);
    mask.closeSubPath();

    mask.startNewSubPath (0.0f, 0.0f);
    mask.lineTo (rx, 0.0f);
    mask.cubicTo (kx, 0.0f, 0.0f, ky, 0.0f, ry);
    mask.closeSubPath();

    mask.startNewSubPath (w, 0.0f);
    mask.lineTo (w - rx, 0.0f);
    mask.cubicTo (w - kx, 0.0f, w, ky, w, ry);
    mask.closeSubPath();

    mask.startNewSubPath (w, h);
    mask.lineTo (w - rx, h);
    mask.cubicTo (w - kx, h, w, h - ky, w, h - ry);
    mask.closeSubPath();

    return mask;
}

void paintRoundedCornerMask (juce::Graphics& g, juce::Component& component)
{
    // The window's colour comes from the look-and-feel, not from the component,
    // so the patches blend into whatever the widget sits on.
    g.setColour (component.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillPath (createRoundedCornerMask ((float) component.getWidth(), (float) component.getHeight()));
}

//==============================================================================
FormField::FormField()
    : juce::Label ({}, {})
{
    setEditable (true, false, false);
    setMinimumHorizontalScale (1.0f);
    setFont (ZARN_FONT());
    setTextColour (ZARN_MID_GREY);
}

FormField::~FormField() = default;

//==============================================================================
// Each operation sets its own state after setText() returns: the nested
// textWasChanged() may have written other values in between.
void FormField::populate (const juce::String& value)
{
    if (value.isNotEmpty())
    {
        setText (value, juce::dontSendNotification);
        setTextColour (ZARN_GREY);
        inputEntered = true;
    }
    else
    {
        setText (placeholder, juce::dontSendNotification);
        setTextColour (ZARN_MID_GREY);
    }
}

void FormField::clear()
{
    setText (placeholder, juce::dontSendNotification);
    setTextColour (ZARN_MID_GREY);
    inputEntered = false;
}

void FormField::forgetShownValue()
{
    // An edit left open is dropped, as it would be with the field.
    hideEditor (true);
    inputEntered = false;

    if (checkColoured)
    {
        removeColour (backgroundColourId);
        checkColoured = false;
    }
}

void FormField::setTextColour (juce::Colour colour)
{
    // Every colour change looks its property name up in the framework's string
    // pool: a colour already set is not set again.
    if (textColourSet == colour)
        return;

    setColour (textColourId, colour);
    textColourSet = colour;
}

void FormField::colourChanged()
{
    textColourSet.reset();
    juce::Label::colourChanged();
}

void FormField::setCheckColour (juce::Colour colour)
{
    setColour (backgroundColourId, colour);
    checkColoured = true;
}

void FormField::setPlaceholder (juce::String newPlaceholder)
{
    placeholder = std::move (newPlaceholder);

    if (getText().isEmpty())
    {
        setText (placeholder, juce::dontSendNotification);
        setTextColour (ZARN_MID_GREY);
    }
}

bool FormField::hasInput() const
{
    const auto text = getText();
    return text.isNotEmpty() && text != placeholder;
}

//==============================================================================
void FormField::setValidator (std::regex* newValidator)
{
    if (newValidator == validator.get())
        return;

    validator.reset (newValidator);
}

void FormField::setValidator (std::unique_ptr<std::regex> newValidator)
{
    setValidator (newValidator.release());
}

void FormField::setValidator (std::shared_ptr<const std::regex> newValidator)
{
    validator = std::move (newValidator);
}

void FormField::setValueCheck (std::function<bool (const juce::String&)> newCheck)
{
    valueCheck = std::move (newCheck);
}

bool FormField::validateInput()
{
    const auto text = getText();

    if (text.isEmpty() || text == placeholder || validator == nullptr)
        return true;

    setText (text.trim(), juce::dontSendNotification);

    // Blanks alone leave nothing to check: the field has gone back to its placeholder.
    const auto shown = getText();

    if (shown.isEmpty() || shown == placeholder)
        return true;

    const auto valid = std::regex_match (shown.toStdString(), *validator)
                    && (valueCheck == nullptr || valueCheck (shown));

    setCheckColour (valid ? ZARN_BLACK : juce::Colours::red);
    return valid;
}

//==============================================================================
void FormField::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

void FormField::paintOverChildren (juce::Graphics& g)
{
    paintRoundedCornerMask (g, *this);
}

void FormField::textWasChanged()
{
    if (getText().isEmpty())
    {
        setText (placeholder, juce::dontSendNotification);
        inputEntered = false;
        setTextColour (ZARN_MID_GREY);
        setCheckColour (ZARN_BLACK);
    }
    else if (validator != nullptr)
    {
        validateInput();

        // Trimming can leave nothing but the placeholder, which is no value.
        inputEntered = hasInput();
    }
}

void FormField::textEditorTextChanged (juce::TextEditor& textEditor)
{
    // Before the label's own handling, which may close the editor.
    fitEditorFont (textEditor);
    juce::Label::textEditorTextChanged (textEditor);
}

void FormField::fitEditorFont (juce::TextEditor& textEditor)
{
    // The editor opens with the font for the label's text; what is typed may need
    // the fallback fonts, or no longer need them.
    const auto current = textEditor.getFont();
    const auto wanted = ZARN_FONT_FOR (textEditor.getText());

    if (wanted.getTypefacePtr() != current.getTypefacePtr())
        textEditor.applyFontToAllText (wanted.withHeight (current.getHeight()));
}

void FormField::editorShown (juce::TextEditor* textEditor)
{
    // Without a value the label shows its placeholder; the user should not have
    // to delete it before typing. Emptied without a change message: one still
    // on its way when the first keys arrive would cost the user those keys.
    if (! inputEntered && textEditor != nullptr)
        textEditor->setText ({}, false);
}

void FormField::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    if (textEditor == nullptr)
        return;

    const auto trimmed = textEditor->getText().trim();

    if (trimmed.isEmpty())
    {
        // Blanks alone count as emptying the field.
        textEditor->setText ({}, false);
        setText (placeholder, juce::dontSendNotification);
        inputEntered = false;
        setTextColour (ZARN_MID_GREY);
        setCheckColour (ZARN_BLACK);
    }
    else if (trimmed == placeholder)
    {
        // The caption itself (for instance restored by the escape key) is no value;
        // replacing a value by it is an edit that the listeners must hear of.
        textEditor->setText (placeholder, false);
        setText (placeholder, juce::sendNotification);
        inputEntered = false;
        setTextColour (ZARN_MID_GREY);
    }
    else
    {
        // The label takes the editor's text once more after this call when the
        // edit is committed; give it the trimmed text so both agree.
        textEditor->setText (trimmed, false);
        setText (trimmed, juce::sendNotification);
        inputEntered = true;
        setTextColour (ZARN_GREY);
    }
}
