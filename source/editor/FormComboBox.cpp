#include "FormComboBox.h"

#include "FormField.h"
#include "ZarnConstants.h"

#include <utility>

//==============================================================================
FormComboBox::FormComboBox()
    : juce::ComboBox (juce::String())
{
    setTextColour (ZARN_GREY);

    // A click on the shown text must open the list rather than reach the text label.
    setInterceptsMouseClicks (true, false);

    addItem (noChoiceText, noChoiceId);
    addSeparator();

    labelLook = &getLookAndFeel();
}

FormComboBox::~FormComboBox() = default;

//==============================================================================
void FormComboBox::populate (const juce::String& value)
{
    if (value.isNotEmpty())
    {
        setText (value, juce::dontSendNotification);
        setTextColour (ZARN_GREY);
    }
    else
    {
        setText (placeholder, juce::dontSendNotification);
        setTextColour (ZARN_MID_GREY);
    }
}

void FormComboBox::clear()
{
    // juce::ComboBox::setText walks every choice looking for the text: a box
    // that already shows its placeholder, with nothing selected, is left alone.
    if ((int) getSelectedIdAsValue().getValue() == 0 && getText() == placeholder
        && textColourSet == ZARN_MID_GREY)
        return;

    setText (placeholder, juce::dontSendNotification);
    setTextColour (ZARN_MID_GREY);
}

void FormComboBox::setPlaceholder (juce::String newPlaceholder)
{
    placeholder = std::move (newPlaceholder);

    const auto shown = getText();

    if (shown.isNotEmpty() && shown != placeholder)
    {
        setTextColour (ZARN_GREY);
        return;
    }

    setText (placeholder, juce::dontSendNotification);
    setTextColour (ZARN_MID_GREY);
}

bool FormComboBox::hasInput() const
{
    const auto shown = getText();
    return shown.isNotEmpty() && shown != placeholder && shown != noChoiceText;
}

void FormComboBox::cancelPendingChange()
{
    // juce::ComboBox hides its AsyncUpdater base; the conversion is the only
    // way to reach it.
    ((juce::AsyncUpdater&) *this).cancelPendingUpdate();

    // A list already closed by a pick hands the pick over only later.
    ++listGeneration;

    if (std::exchange (listShown, false))
    {
        if (isPopupActive())
            hidePopup();
        else
            juce::PopupMenu::dismissAllActiveMenus();
    }
}

void FormComboBox::deliverPendingChange()
{
    ((juce::AsyncUpdater&) *this).handleUpdateNowIfNeeded();
}

//==============================================================================
// juce::ComboBox's own list, but its pick is dropped once cancelPendingChange
// has run: the box may show another node's value by the time the pick arrives.
void FormComboBox::showPopup()
{
    auto* textLabel = findTextLabel();

    if (textLabel == nullptr)
    {
        juce::ComboBox::showPopup();
        return;
    }

    auto menu = *getRootMenu();
    const auto selectedId = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
    {
        auto& item = iterator.getItem();

        if (item.itemID != 0)
            item.isTicked = (item.itemID == selectedId);
    }

    auto& lf = getLookAndFeel();
    menu.setLookAndFeel (&lf);
    listShown = true;

    menu.showMenuAsync (lf.getOptionsForComboBoxPopupMenu (*this, *textLabel),
                        [safeThis = SafePointer<FormComboBox> (this), opened = listGeneration] (int result)
                        {
                            if (safeThis == nullptr || safeThis->listGeneration != opened)
                                return;

                            safeThis->listShown = false;
                            safeThis->hidePopup();

                            if (result != 0)
                                safeThis->setSelectedId (result);
                        });
}

// juce::ComboBox steps from the item selected; the placeholder selects none but
// stands where "- no choice -" is, and stepping from nothing would only reach
// "- no choice -" again.
bool FormComboBox::keyPressed (const juce::KeyPress& key)
{
    const auto up = key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey;
    const auto down = key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey;

    if (! (up || down) || getSelectedId() != 0 || getText() != placeholder)
        return juce::ComboBox::keyPressed (key);

    const auto step = down ? 1 : -1;

    for (auto index = step; juce::isPositiveAndBelow (index, getNumItems()); index += step)
    {
        if (isItemEnabled (getItemId (index)))
        {
            setSelectedItemIndex (index);
            break;
        }
    }

    return true;
}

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
        setTextColour (ZARN_MID_GREY);
    }
    else if (shown == noChoiceText)
    {
        setText (placeholder, juce::dontSendNotification);
        setTextColour (ZARN_MID_GREY);
    }
    else
    {
        setTextColour (ZARN_GREY);
    }
}

//==============================================================================
// juce::ComboBox answers every colour change and every move in the component tree
// by building a new text label from its look-and-feel. The form changes a box's
// text colour with each value shown and builds its rows inside the window, so the
// label is only rebuilt when the look-and-feel really changed, and a colour change
// only passes the colours on.
juce::Label* FormComboBox::findTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            return textLabel;

    return nullptr;
}

void FormComboBox::setTextColour (juce::Colour colour)
{
    // Every colour change looks its property name up in the framework's string
    // pool: a colour already set is not set again.
    if (textColourSet == colour)
        return;

    setColour (textColourId, colour);
    textColourSet = colour;
}

void FormComboBox::colourChanged()
{
    textColourSet.reset();

    auto* textLabel = findTextLabel();

    if (textLabel == nullptr)
    {
        juce::ComboBox::colourChanged();
        return;
    }

    const auto text = findColour (textColourId);
    textLabel->setColour (juce::Label::textColourId, text);
    textLabel->setColour (juce::TextEditor::textColourId, text);
    textLabel->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::highlightColourId));
    repaint();
}

void FormComboBox::parentHierarchyChanged()
{
    if (&getLookAndFeel() != labelLook)
        lookAndFeelChanged();
}

void FormComboBox::lookAndFeelChanged()
{
    labelLook = &getLookAndFeel();
    juce::ComboBox::lookAndFeelChanged();
}
