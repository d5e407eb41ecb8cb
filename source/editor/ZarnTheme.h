#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The plug-in's look-and-feel: the form's colours, the embedded UI font,
    rounder buttons without outline, black alert icons and flat orange and
    black tabs.

    Texts that users enter or import (labels and combo boxes, menu items, tab
    titles, message boxes) are drawn with the UI font where it has every
    character, and with the installed fallback fonts where it does not.
*/
class ZarnTheme final : public juce::LookAndFeel_V4
{
public:
    ZarnTheme();
    ~ZarnTheme() override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool isMouseOverButton, bool isButtonDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowFont() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    //==============================================================================
    /** Resolves the default sans-serif face and the UI font's families to the
        embedded typefaces: they are made from memory, so the system's font list
        does not know them.
    */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    //==============================================================================
    /** The one theme that all instances of the plug-in share: made on first use,
        deleted when its last holder lets go. Message thread only. */
    static std::shared_ptr<ZarnTheme> getShared();

private:
    // The popup menu's font is asked for without the item's text: the item being
    // drawn or measured leaves it here.
    juce::String popupMenuItemText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnTheme)
};
