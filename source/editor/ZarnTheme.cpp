/*
 * Defines the editor's look-and-feel on top of LookAndFeel_V4. The constructor sets the palette
 * and makes ZARN_FONT_FAMILY the default sans-serif name, so plain font requests reach
 * getTypefaceForFont, which serves the embedded faces. Popup items, labels and tab titles choose
 * their face per text through ZARN_FONT_FOR. For popup items, the item's text is placed in
 * popupMenuItemText around the base class's calls. getShared hands out one instance for as long as
 * some caller holds it.
 */
#include "ZarnTheme.h"

#include "../ZarnConstants.h"

//==============================================================================
ZarnTheme::ZarnTheme()
{
    // Outlines and scroll-bar tracks are set to transparent white rather than removed, so they
    // keep being drawn but stay invisible.
    setColour (juce::ResizableWindow::backgroundColourId,         ZARN_DARK_GREY);
    setColour (juce::TooltipWindow::backgroundColourId,           ZARN_BLACK);
    setColour (juce::ScrollBar::thumbColourId,                    ZARN_ORANGE);
    setColour (juce::ScrollBar::trackColourId,                    juce::Colours::transparentWhite);
    setColour (juce::ScrollBar::backgroundColourId,               juce::Colours::transparentWhite);
    setColour (juce::AlertWindow::backgroundColourId,             ZARN_ORANGE);
    setColour (juce::AlertWindow::textColourId,                   ZARN_BLACK);
    setColour (juce::AlertWindow::outlineColourId,                juce::Colours::transparentWhite);
    setColour (juce::Label::backgroundColourId,                   ZARN_BLACK);
    setColour (juce::Label::textColourId,                         ZARN_GREY);
    setColour (juce::Label::textWhenEditingColourId,              ZARN_GREY);
    setColour (juce::Label::outlineColourId,                      juce::Colours::transparentWhite);
    setColour (juce::Label::outlineWhenEditingColourId,           juce::Colours::transparentWhite);
    setColour (juce::TextEditor::highlightColourId,               ZARN_DARK_GREY);
    setColour (juce::CaretComponent::caretColourId,               ZARN_ORANGE);
    setColour (juce::TextButton::buttonColourId,                  ZARN_DARK_GREY);
    setColour (juce::ToggleButton::textColourId,                  ZARN_GREY);
    setColour (juce::ToggleButton::tickColourId,                  ZARN_ORANGE);
    setColour (juce::ComboBox::backgroundColourId,                ZARN_BLACK);
    setColour (juce::ComboBox::arrowColourId,                     ZARN_GREY);
    setColour (juce::ComboBox::outlineColourId,                   juce::Colours::transparentWhite);
    setColour (juce::PopupMenu::backgroundColourId,               ZARN_BLACK);
    setColour (juce::PopupMenu::textColourId,                     ZARN_GREY);
    setColour (juce::PopupMenu::highlightedBackgroundColourId,    ZARN_DARK_GREY);
    setColour (juce::TabbedComponent::backgroundColourId,         ZARN_BLACK);
    setColour (juce::TabbedComponent::outlineColourId,            juce::Colours::transparentWhite);
    setColour (juce::TabbedButtonBar::tabTextColourId,            ZARN_GREY);
    setColour (juce::TabbedButtonBar::tabOutlineColourId,         juce::Colours::transparentWhite);
    setColour (juce::TabbedButtonBar::frontOutlineColourId,       juce::Colours::transparentWhite);
    setColour (juce::TabbedButtonBar::frontTextColourId,          juce::Colours::white);

    // Because the default sans-serif name is replaced here, fonts built without a family name are
    // also resolved in getTypefaceForFont.
    setDefaultSansSerifTypefaceName (ZARN_FONT_FAMILY);
}

ZarnTheme::~ZarnTheme() = default;

//==============================================================================
void ZarnTheme::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                      bool isMouseOverButton, bool isButtonDown)
{
    constexpr auto cornerSize = 7.0f;
    // The half-pixel inset keeps the anti-aliased edge inside the button's bounds.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);

    // A button with keyboard focus is drawn 1.3 times as saturated and an unfocused one 0.9 times,
    // and a disabled one at half alpha.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (isButtonDown || isMouseOverButton)
        baseColour = baseColour.contrasting (isButtonDown ? 0.2f : 0.05f);

    // Contrasting a transparent colour would make it visible: the rows' remove
    // buttons must show their text only, also under the mouse.
    g.setColour (backgroundColour.getAlpha() > 0 ? baseColour : backgroundColour);

    const auto flatOnLeft  = button.isConnectedOnLeft();
    const auto flatOnRight = button.isConnectedOnRight();

    if (flatOnLeft || flatOnRight)
    {
        juce::Path path;
        // The flags follow the order top left, top right, bottom left, bottom right, so a side
        // connected to a neighbour gets square corners.
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  cornerSize, cornerSize,
                                  ! flatOnLeft, ! flatOnRight, ! flatOnLeft, ! flatOnRight);
        g.fillPath (path);
    }
    else
    {
        g.fillRoundedRectangle (bounds, cornerSize);
    }
}

juce::Font ZarnTheme::getTextButtonFont (juce::TextButton&, int)
{
    return ZARN_FONT().withHeight (14.0f);
}

//==============================================================================
void ZarnTheme::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                  bool isMouseOverButton, bool isButtonDown)
{
    // For example, a button 20 high gets a 15-point size and a 16.5-pixel tick, while one 16 high
    // gets 12 and 13.2. The tick is then centred vertically.
    const auto fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f,
                 tickWidth, tickWidth,
                 button.getToggleState(),
                 button.isEnabled(),
                 isMouseOverButton,
                 isButtonDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (ZARN_FONT().withHeight (14.0f));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 10 pixels right of the tick box and may wrap onto up to 10 lines.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 10)
                                             .withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

//==============================================================================
void ZarnTheme::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                              const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    constexpr auto cornerSize = 4.0f;

    // The theme's outline colour is transparent, so this ring only shows when an alert window sets
    // its own colour.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    // Clipping to the 1-pixel inset keeps the icon, which starts beyond the corner, inside the
    // outline.
    g.reduceClipRegion (bounds);

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    auto iconSpaceUsed = 0;

    constexpr auto iconWidth = 80;
    // The icon is at most 130, or the box height plus 20. With extra components or more than two
    // buttons, it is at most the text height plus 50.
    auto iconSize = juce::jmin (iconWidth + 50, bounds.getHeight() + 20);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    // The text starts at the icon column's right edge: the square (set 1/10 of
    // its size beyond the box's corner) must end short of it, or the opaque
    // icon would cover the start of the title and of the first lines.
    constexpr auto gapBeforeText = 6;
    // (80 − 6) × 10 / 9 = 82 in integer arithmetic, so the square spans −8 to 74 and ends 6 pixels
    // short of the text at 80.
    iconSize = juce::jmin (iconSize, (iconWidth - gapBeforeText) * 10 / 9);

    const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path icon;
        char character;

        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';

            icon.addTriangle ((float) iconRect.getX() + (float) iconRect.getWidth() * 0.5f, (float) iconRect.getY(),
                              (float) iconRect.getRight(), (float) iconRect.getBottom(),
                              (float) iconRect.getX(), (float) iconRect.getBottom());

            // The triangle's corners are rounded with a radius of 5.
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            // Every icon type other than a warning or info gets a circle with "?".
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (iconRect.toFloat());
        }

        juce::GlyphArrangement ga;
        // The character is drawn in bold at 0.9 of the icon's height, centred in the icon's
        // square.
        ga.addFittedText ({ (float) iconRect.getHeight() * 0.9f, juce::Font::bold },
                          juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                          (float) iconRect.getX(), (float) iconRect.getY(),
                          (float) iconRect.getWidth(), (float) iconRect.getHeight(),
                          juce::Justification::centred, false);
        // The glyph outlines are added to the icon's path, so the even-odd fill below treats the
        // shape and the character as one path.
        ga.createPath (icon);

        // Even-odd filling cuts the character out of the shape.
        icon.setUsingNonZeroWinding (false);
        g.setColour (ZARN_BLACK);
        g.fillPath (icon);

        // The text moves right by the full column width only when an icon was drawn.
        iconSpaceUsed = iconWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));

    // The text starts at a fixed 30 pixels and ends 20 pixels above the button row.
    const juce::Rectangle<int> alertBounds (bounds.getX() + iconSpaceUsed, 30,
                                            bounds.getWidth(), bounds.getHeight() - getAlertWindowButtonHeight() - 20);

    textLayout.draw (g, alertBounds.toFloat());
}

juce::Font ZarnTheme::getAlertWindowFont()
{
    return ZARN_FONT().withHeight (16.0f);
}

// The title height is 15 × 1.1 = 16.5.
juce::Font ZarnTheme::getAlertWindowTitleFont()
{
    // The bold style of the message font, without looking it up by name.
    return juce::Font (boldTypefaceptr()).withHeight (15.0f * 1.1f);
}

juce::Font ZarnTheme::getAlertWindowMessageFont()
{
    // The box lays its message out without telling whose font it asks for, and the
    // message may name a file. The fallback face draws what the UI font has exactly
    // as the UI font does.
    return juce::Font (fallbackTypefaceptr()).withHeight (15.0f);
}

//==============================================================================
juce::Font ZarnTheme::getPopupMenuFont()
{
    // The face is chosen for whichever item's text the two methods below have set; outside their
    // calls, popupMenuItemText keeps its earlier value.
    return ZARN_FONT_FOR (popupMenuItemText).withHeight (14.0f);
}

void ZarnTheme::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                   bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                   const juce::String& text, const juce::String& shortcutKeyText,
                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The base class asks getPopupMenuFont while it draws. The setter gives that call this item's
    // text and restores the old value on return.
    const juce::ScopedValueSetter<juce::String> itemText (popupMenuItemText, text);
    LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                       text, shortcutKeyText, icon, textColour);
}

void ZarnTheme::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                           int& idealWidth, int& idealHeight)
{
    const juce::ScopedValueSetter<juce::String> itemText (popupMenuItemText, text);
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

juce::Font ZarnTheme::getComboBoxFont (juce::ComboBox&)
{
    return ZARN_FONT().withHeight (14.0f);
}

juce::Label* ZarnTheme::createComboBoxTextBox (juce::ComboBox&)
{
    // A minimum horizontal scale of 1 stops the label from squeezing long text horizontally to
    // make it fit.
    auto* label = new juce::Label (juce::String(), juce::String());
    label->setMinimumHorizontalScale (1.0f);
    return label;
}

juce::Font ZarnTheme::getLabelFont (juce::Label& label)
{
    // The face is chosen for the label's current text, so a change of text can change the face.
    return ZARN_FONT_FOR (label.getText()).withHeight (14.0f);
}

//==============================================================================
juce::Font ZarnTheme::getTabButtonFont (juce::TabBarButton& button, float height)
{
    // Only measures the tab: the title is drawn at a fixed height.
    const auto font = LookAndFeel_V4::getTabButtonFont (button, height);
    // A title that the embedded face cannot draw whole is measured with the fallback face at the
    // stock height, so the measured length fits the face that draws it.
    const auto title = button.getButtonText().trim();

    if (embeddedFontDrawsWhole (title))
        return font;

    return juce::Font (fallbackTypefaceptr()).withHeight (font.getHeight());
}

void ZarnTheme::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    juce::Path tabShape;
    createTabButtonShape (button, tabShape, isMouseOver, isMouseDown);

    // Recoloured on every paint, so the tabs follow the current tab whatever
    // colour they were added with.
    button.getTabbedButtonBar().setTabBackgroundColour (button.getIndex(),
                                                        button.isFrontTab() ? ZARN_ORANGE : ZARN_BLACK);

    const auto activeArea = button.getActiveArea();
    // The tab shape is built at the origin and moved onto the button's active area before it is
    // filled.
    tabShape.applyTransform (juce::AffineTransform::translation ((float) activeArea.getX(),
                                                                 (float) activeArea.getY()));

    fillTabButtonShape (button, g, tabShape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void ZarnTheme::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();

    // Length runs along the bar and depth across it, so on a vertical bar the text area's width
    // and height swap.
    auto length = area.getWidth();
    auto depth  = area.getHeight();

    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    juce::AffineTransform t;

    switch (button.getTabbedButtonBar().getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // On a left bar the text is turned a quarter turn anticlockwise and anchored at the
            // area's bottom left, so it reads upwards. On a right bar it reads downwards.
            t = t.rotated (juce::MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            t = t.rotated (juce::MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            t = t.translated (area.getX(), area.getY());
            break;
        default:
            jassertfalse;
            break;
    }

    juce::Colour colour;

    // The constructor sets both text colours, so with this theme the front tab is white, the other
    // tabs ZARN_GREY, and the contrasting colour is not used.
    if (button.isFrontTab() && (button.isColourSpecified (juce::TabbedButtonBar::frontTextColourId)
                                    || isColourSpecified (juce::TabbedButtonBar::frontTextColourId)))
        colour = findColour (juce::TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (juce::TabbedButtonBar::tabTextColourId)
                 || isColourSpecified (juce::TabbedButtonBar::tabTextColourId))
        colour = findColour (juce::TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    // An enabled tab is fully opaque under the mouse and at 0.8 otherwise; a disabled tab is at
    // 0.3.
    const auto alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;

    const auto title = button.getButtonText().trim();

    g.setColour (colour.withMultipliedAlpha (alpha));
    g.setFont (ZARN_FONT_FOR (title).withHeight (16.0f));
    g.addTransform (t);

    g.drawFittedText (title,
                      0, 0, (int) length, (int) depth,
                      juce::Justification::centred,
                      juce::jmax (1, ((int) depth) / 12));
}

// Nothing is painted behind the tabs, so the parent's background shows through between them.
void ZarnTheme::drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) {}

void ZarnTheme::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

//==============================================================================
juce::Typeface::Ptr ZarnTheme::getTypefaceForFont (const juce::Font& font)
{
    const auto name  = font.getTypefaceName();
    const auto style = font.getTypefaceStyle();

    // The fallback family, the system's default sans-serif name and the UI family all count as the
    // UI font.
    const auto asksForFallback = name == ZARN_FALLBACK_FONT_FAMILY;
    const auto asksForUiFont = asksForFallback || name == juce::Font::getDefaultSansSerifFontName()
                               || name == ZARN_FONT_FAMILY;
    const auto isRegular     = style == "Regular" || style == juce::Font::getDefaultStyle();

    // Any other family goes to the base class unchanged.
    if (! asksForUiFont)
        return LookAndFeel_V4::getTypefaceForFont (font);

    // The regular style is served by the embedded faces: the fallback face for fallback requests
    // and the UI face otherwise.
    if (isRegular)
        return asksForFallback ? fallbackTypefaceptr() : typefaceptr();

    if (style.equalsIgnoreCase ("Bold"))
        return boldTypefaceptr();

    // Only the regular and bold styles are embedded; other styles come from the
    // system's copy of the family, or from the system's own sans-serif face without one.
    juce::Font styled (font);

    // The installed families are listed on every call, but only for styles other than regular or
    // bold, such as "Italic".
    if (juce::Font::findAllTypefaceNames().contains (ZARN_FONT_FAMILY))
    {
        styled.setTypefaceName (ZARN_FONT_FAMILY);
        return juce::Typeface::createSystemTypefaceFor (styled);
    }

    styled.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
    return juce::Font::getDefaultTypefaceForFont (styled);
}

//==============================================================================
std::shared_ptr<ZarnTheme> ZarnTheme::getShared()
{
    // The function-local static below is unguarded against concurrent use, so calls are restricted
    // to the message thread.
    JUCE_ASSERT_MESSAGE_THREAD

    static std::weak_ptr<ZarnTheme> shared;
    // The static keeps only a weak reference, so the theme lives while some caller holds it. After
    // the last holder releases it, the next call builds a new one.
    auto theme = shared.lock();

    if (theme == nullptr)
    {
        theme = std::make_shared<ZarnTheme>();
        shared = theme;
    }

    return theme;
}
