#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

//==============================================================================
/**
    The form's drop-down choice.

    Its list always starts with "- no choice -" (id -99) and a separator, so the
    creator's n-th choice has item index n + 1. While no value is present it shows
    its placeholder as its text, in a dimmer colour; picking "- no choice -" brings
    the placeholder back.
*/
class FormComboBox final : public juce::ComboBox
{
public:
    FormComboBox();
    ~FormComboBox() override;

    static constexpr int noChoiceId = -99;
    static constexpr const char* noChoiceText = "- no choice -";

    //==============================================================================
    /** Shows a stored value (selecting the choice of that text, if any), or the
        placeholder when the value is empty. */
    void populate (const juce::String& value);

    /** Shows the placeholder. */
    void clear();

    /** Stores the caption; shows it unless a value is shown. */
    void setPlaceholder (juce::String newPlaceholder);

    const juce::String& getPlaceholder() const noexcept     { return placeholder; }

    /** True when the shown text is neither empty, the placeholder nor "- no choice -". */
    bool hasInput() const;

    /** Drops a change that is still on its way to the listeners: a queued
        notification (a pick made with sendNotificationAsync), and any pick
        from a drop-down list opened before, which is closed with no pick if
        still open. For a box about to show another node's value. */
    void cancelPendingChange();

    /** Hands a change notification that is still on its way to the listeners
        now: for a box whose node is about to go or be replaced. */
    void deliverPendingChange();

    //==============================================================================
    /** @internal */
    void showPopup() override;
    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;
    /** @internal */
    void paintOverChildren (juce::Graphics&) override;
    /** @internal */
    void valueChanged (juce::Value&) override;
    /** @internal */
    void colourChanged() override;
    /** @internal */
    void parentHierarchyChanged() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    //==============================================================================
    juce::Label* findTextLabel() const;

    juce::String placeholder;

    // Counts the cancellations: a list's pick arrives only in the count it was opened in.
    int listGeneration = 0;
    bool listShown = false;
    const juce::LookAndFeel* labelLook = nullptr;
    std::optional<juce::Colour> textColourSet;

    void setTextColour (juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormComboBox)
};
