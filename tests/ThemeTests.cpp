/*
 * Tests the editor's theme by drawing JUCE components into images and checking their colours,
 * fonts and glyphs. Most tests use ThemeFixture, which makes a fresh ZarnTheme the default
 * look-and-feel around each test so that components built inside it are drawn through it. The
 * helpers snapshot, coloursMatch, countPixels and lastFontPainted turn a component into pixels or
 * fonts that assertions can inspect. The script tests redraw a text with one character swapped for
 * a code point no font has, and treat an identical image as a missing-glyph box. The ThemeEditor
 * tests open the whole editor through testing_helpers::OpenEditor, and the screenshot test writes
 * PNGs only when an environment variable names a folder.
 */
#include "EditorTestFixture.h"
#include "ZarnConstants.h"
#include "editor/FormComboBox.h"
#include "editor/FormField.h"
#include "editor/ZarnTheme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
    //==============================================================================
    /** Makes a fresh theme the process-wide look-and-feel for one test, as the
        processor does. */
    class ThemeFixture : public testing::Test
    {
    protected:
        // The default must be set before any component is built, because components with no
        // look-and-feel of their own fall back to it; clearing the typeface cache drops faces
        // resolved under an earlier look-and-feel, so font lookups in this test go through this
        // theme.
        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&theme);
            juce::Typeface::clearTypefaceCache();
        }

        void TearDown() override
        {
            // Resetting to nullptr restores JUCE's own default before theme, a member, is
            // destroyed after TearDown. The second cache clear keeps this theme's typefaces out of
            // later tests.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            juce::Typeface::clearTypefaceCache();
        }

        // A plain member, so each test gets a new theme with no colours left over from setColour
        // calls in earlier tests.
        ZarnTheme theme;
    };

    juce::Image snapshot (juce::Component& component)
    {
        // Drawn at scale 1 with its children and clipped to its bounds, so an image pixel (x, y)
        // is the component's local point (x, y).
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 3)
    {
        // Each channel is compared on its own by absolute difference; with the default tolerance
        // of 3, a channel of 0x80 matches 0x83 but not 0x84.
        const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

        if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
            && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        // The failure message shows both colours with their alpha, so a failing EXPECT_TRUE says
        // which colour was drawn.
        return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true)
                                             << ", expected " << expected.toDisplayString (true);
    }

    /** Counts the pixels of an area that pass a test. */
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
    {
        auto count = 0;

        // The area is half-open: a 10 by 5 area at (0, 0) visits x 0 to 9 and y 0 to 4, 50 pixels
        // in all.
        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    //==============================================================================
    /** A software renderer that keeps every font that drawing code selects. */
    class FontRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        void setFont (const juce::Font& font) override
        {
            // Every call is kept, repeats included, and the font is then passed on so the image is
            // still drawn normally.
            fonts.push_back (font);
            LowLevelGraphicsSoftwareRenderer::setFont (font);
        }

        std::vector<juce::Font> fonts;
    };

    /** The last font that painting the component selected. */
    juce::Font lastFontPainted (juce::Component& component)
    {
        // A transparent image of the component's size is what the software renderer draws into.
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        FontRecorder recorder (image);

        {
            // The Graphics lives in its own block so that painting is finished before the recorded
            // fonts are read.
            juce::Graphics g (recorder);
            component.paintEntireComponent (g, true);
        }

        // When painting selected no font, a default Font is returned; its typeface will then
        // differ from the embedded one, and the comparisons fail instead of reading an empty
        // vector.
        return recorder.fonts.empty() ? juce::Font() : recorder.fonts.back();
    }

    struct TabBar final : public juce::TabbedButtonBar
    {
        // The depth sets the bar's height at a fixed width of 360, so TabBar (60) gives a 360 by
        // 60 bar with three tabs.
        explicit TabBar (int depth)
            : juce::TabbedButtonBar (TabsAtTop)
        {
            // The colour the tabs are added with must not show.
            for (auto* name : { "First", "Second", "Third" })
                addTab (name, juce::Colours::red, -1);

            setBounds (0, 0, 360, depth);
        }
    };
}

//==============================================================================
using ThemeFonts = ThemeFixture;

// Each case builds its component inside the lambda, so it exists only while its font is taken.
// Sizes such as 60 pixels high are chosen so that a font scaled to the component would show as a
// height other than the fixed one.
TEST_F (ThemeFonts, EveryOverrideReturnsTheEmbeddedFontAtItsFixedHeight)
{
    struct Case
    {
        const char* what;
        std::function<juce::Font()> font;
        float height;
    };

    const std::vector<Case> cases {
        { "text button 60 high", [this]
          {
              // The height 60 is also passed as the button height, so an override that scaled by
              // it would return a larger font than 14.
              juce::TextButton button ("Button");
              button.setSize (200, 60);
              return theme.getTextButtonFont (button, 60);
          }, 14.0f },
        { "alert window", [this] { return theme.getAlertWindowFont(); }, 16.0f },
        { "popup menu", [this] { return theme.getPopupMenuFont(); }, 14.0f },
        { "combo box 60 high", [this]
          {
              juce::ComboBox box;
              box.setSize (200, 60);
              return theme.getComboBoxFont (box);
          }, 14.0f },
        { "label with a large bold font", [this]
          {
              // The label asks for a 30-point bold font; expecting 14 and not bold shows that the
              // theme's choice wins over the label's own.
              juce::Label label ({}, "Text");
              label.setFont ({ 30.0f, juce::Font::bold });
              return theme.getLabelFont (label);
          }, 14.0f },
        { "painted label with a large bold font", []
          {
              juce::Label label ({}, "Text");
              label.setFont ({ 30.0f, juce::Font::bold });
              label.setSize (200, 60);
              // The painted cases check the font that drawing actually selects, which can differ
              // from what the getter returns.
              return lastFontPainted (label);
          }, 14.0f },
        { "painted toggle button 60 high", []
          {
              juce::ToggleButton toggle ("Toggle");
              toggle.setSize (200, 60);
              return lastFontPainted (toggle);
          }, 14.0f },
        { "painted tab 60 deep", []
          {
              TabBar bar (60);
              return lastFontPainted (bar);
          }, 16.0f },
    };

    for (const auto& c : cases)
    {
        // Names the case in any failure, since all cases share the same EXPECT lines.
        SCOPED_TRACE (c.what);
        const auto font = c.font();

        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        // Compares typeface objects, not family names, so a different face of the same family
        // would still fail.
        EXPECT_EQ (font.getTypefacePtr(), typefaceptr());
        EXPECT_FALSE (font.isUnderlined());
        EXPECT_FALSE (font.isBold());
    }
}

TEST_F (ThemeFonts, TheDefaultSansSerifFaceResolvesToTheEmbeddedFont)
{
    // A font built from a height only takes the default sans-serif name, so this checks that the
    // default name also resolves to the embedded face.
    EXPECT_EQ (typefaceptr()->getName(), ZARN_FONT_FAMILY);
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), typefaceptr());
    EXPECT_EQ (juce::Font (ZARN_FONT_FAMILY, 20.0f, juce::Font::plain).getTypefacePtr(), typefaceptr());

    // Bold texts (box titles, tooltips) have the embedded bold face of the family.
    EXPECT_EQ (boldTypefaceptr()->getName(), ZARN_FONT_FAMILY);
    // The bold face must be a separate embedded typeface of the same family with the style Bold,
    // not a synthesised bold.
    EXPECT_EQ (boldTypefaceptr()->getStyle(), "Bold");
    EXPECT_EQ (juce::Font (18.0f, juce::Font::bold).getTypefacePtr(), boldTypefaceptr());
    EXPECT_EQ (juce::Font (ZARN_FONT_FAMILY, 18.0f, juce::Font::bold).getTypefacePtr(), boldTypefaceptr());
    EXPECT_EQ (theme.getAlertWindowTitleFont().getTypefacePtr(), boldTypefaceptr());

    // Other styles are not embedded, but must still draw.
    const juce::Font italic (18.0f, juce::Font::italic);
    // ASSERT stops the test here because the next lines use the typeface. A width above zero shows
    // that the italic face yields glyphs.
    ASSERT_NE (italic.getTypefacePtr(), nullptr);
    EXPECT_NE (italic.getTypefacePtr(), typefaceptr());
    EXPECT_GT (italic.getStringWidthFloat ("ERROR"), 0.0f);

    // Other families are left to the system.
    EXPECT_NE (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain).getTypefacePtr(),
               typefaceptr());
}

TEST_F (ThemeFonts, ComboBoxTextIsNeverSqueezed)
{
    juce::ComboBox box;
    std::unique_ptr<juce::Label> label (theme.createComboBoxTextBox (box));

    // A minimum horizontal scale of 1 means the label never compresses its text sideways to make
    // it fit.
    EXPECT_FLOAT_EQ (label->getMinimumHorizontalScale(), 1.0f);
    EXPECT_TRUE (label->getText().isEmpty());
    EXPECT_TRUE (label->getName().isEmpty());
}

//==============================================================================
using ThemeButtons = ThemeFixture;

TEST_F (ThemeButtons, AColouredButtonIsFilledWithoutOutlineAndHighlightsUnderTheMouseAndWhenPressed)
{
    juce::TextButton button;
    button.setSize (120, 30);

    // The normal fill is the dark grey with its saturation times 0.9; over and down contrast it by
    // 0.05 and 0.2, so pressing shows a stronger change than hovering.
    const auto base = ZARN_DARK_GREY.withMultipliedSaturation (0.9f);

    const struct
    {
        juce::Button::ButtonState state;
        juce::Colour fill;
    } cases[] {
        { juce::Button::buttonNormal, base },
        { juce::Button::buttonOver,   base.contrasting (0.05f) },
        { juce::Button::buttonDown,   base.contrasting (0.2f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.state);
        // setState gives the visual state directly, with no mouse events.
        button.setState (c.state);
        const auto image = snapshot (button);

        // On the 120 by 30 button, (60, 15) is the centre, (60, 1) is on the top edge where an
        // outline would be drawn, and (1, 1) lies in the corner, which a rounded shape leaves
        // mostly transparent.
        EXPECT_TRUE (coloursMatch (image.getPixelAt (60, 15), c.fill));
        EXPECT_TRUE (coloursMatch (image.getPixelAt (60, 1), c.fill));   // no outline on the edge
        EXPECT_LT (image.getPixelAt (1, 1).getAlpha(), 40);               // rounded corner
    }
}

TEST_F (ThemeButtons, ATransparentButtonShowsOnlyItsTextInEveryState)
{
    juce::TextButton button ("Remove");
    // With a transparent fill and red text, any visible pixel that is not strongly red must come
    // from a fill, outline or highlight.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setSize (120, 30);

    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        SCOPED_TRACE ((int) state);
        button.setState (state);
        const auto image = snapshot (button);

        const auto visibleNonRed = countPixels (image, button.getLocalBounds(), [] (juce::Colour c)
        {
            return c.getAlpha() > 0 && ! (c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60);
        });

        const auto solidRed = countPixels (image, button.getLocalBounds(), [] (juce::Colour c)
        {
            return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60;
        });

        // No visible non-red pixel means nothing but the text shows; at least one solid red pixel
        // shows that the text itself was drawn.
        EXPECT_EQ (visibleNonRed, 0);
        EXPECT_GT (solidRed, 0);
    }
}

TEST_F (ThemeButtons, ADisabledToggleButtonIsDrawnAtHalfOpacity)
{
    juce::ToggleButton toggle ("Confirmed");
    toggle.setSize (200, 24);

    // Leaves out the left 40 pixels of the button, so only the part where the text is drawn is
    // measured.
    const auto textArea = toggle.getLocalBounds().withTrimmedLeft (40);
    // Takes a fresh snapshot on each call and returns the highest alpha in the area, a measure of
    // how opaque the text is.
    const auto strongestText = [&]
    {
        const auto image = snapshot (toggle);
        auto strongest = 0;

        for (auto y = textArea.getY(); y < textArea.getBottom(); ++y)
            for (auto x = textArea.getX(); x < textArea.getRight(); ++x)
                strongest = juce::jmax (strongest, (int) image.getPixelAt (x, y).getAlpha());

        return strongest;
    };

    // Enabled text must be nearly opaque: above 240 of 255.
    EXPECT_GT (strongestText(), 240);

    toggle.setEnabled (false);
    const auto disabled = strongestText();
    // Half of 255 is 127.5, so the range 101 to 130 accepts half opacity after rounding and
    // blending, and rejects an unchanged button.
    EXPECT_GT (disabled, 100);
    EXPECT_LE (disabled, 130);
}

//==============================================================================
using ThemeTabs = ThemeFixture;

TEST_F (ThemeTabs, TheFrontTabIsOrangeWithWhiteTextAndTheOthersBlackFollowingTheCurrentTab)
{
    TabBar bar (30);

    // Blue tells the texts apart: white has it, orange and grey on black hardly.
    const auto whiteText = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBlue() > 200; };
    // Grey text needs blue from 91 to 0xb2 with red within 12 of blue; a neutral grey passes,
    // while a pixel whose red and blue differ by 12 or more fails, and white, with blue above
    // 0xb2, is left to whiteText.
    const auto greyText  = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBlue() > 90 && c.getBlue() <= 0xb2
                                                        && std::abs (c.getRed() - c.getBlue()) < 12; };

    // Tabs 1 and 2 are made current in turn, so the colours must follow the current tab and not
    // stay on tab 0.
    for (auto front : { 1, 2 })
    {
        SCOPED_TRACE (front);
        bar.setCurrentTabIndex (front);
        const auto image = snapshot (bar);

        for (auto index = 0; index < 3; ++index)
        {
            SCOPED_TRACE (index);
            const auto tab = bar.getTabButton (index)->getBounds();
            const auto isFront = index == front;

            // Sampled 2 pixels in from the tab's left edge at its vertical centre, clear of the
            // centred text.
            const auto fill = image.getPixelAt (tab.getX() + 2, tab.getCentreY());
            EXPECT_TRUE (coloursMatch (fill, isFront ? ZARN_ORANGE : ZARN_BLACK.withAlpha (0.9f)));

            // Each tab must have white text only when it is the front tab, and grey text only when
            // it is not.
            EXPECT_EQ (countPixels (image, tab, whiteText) > 0, isFront);
            EXPECT_EQ (countPixels (image, tab, greyText) > 0, ! isFront);
        }
    }
}

TEST_F (ThemeTabs, TabsCastNoShadowAndNothingIsDrawnBehindThem)
{
    TabBar bar (30);
    bar.setCurrentTabIndex (0);
    // Widening the bar by 100 pixels leaves bar area to the right of the last tab, where anything
    // drawn behind the tabs would show.
    bar.setSize (bar.getWidth() + 100, bar.getHeight());
    const auto image = snapshot (bar);

    const auto empty = [] (juce::Colour c) { return c.getAlpha() == 0; };
    // An area counts as empty only when all of its pixels have alpha 0; a single faint shadow
    // pixel fails it.
    const auto isEmpty = [&] (juce::Rectangle<int> area)
    {
        return countPixels (image, area, empty) == area.getWidth() * area.getHeight();
    };

    // The gaps between the tabs and the bar beyond the last one.
    const auto first  = bar.getTabButton (0)->getBounds();
    const auto second = bar.getTabButton (1)->getBounds();
    const auto last   = bar.getTabButton (2)->getBounds();

    // Without a gap the first rectangle would have no width and the check below would pass on no
    // pixels at all.
    ASSERT_GT (second.getX(), first.getRight());
    EXPECT_TRUE (isEmpty ({ first.getRight(), 0, second.getX() - first.getRight(), bar.getHeight() }));
    EXPECT_TRUE (isEmpty ({ last.getRight(), 0, bar.getWidth() - last.getRight(), bar.getHeight() }));
}

//==============================================================================
using ThemeAlerts = ThemeFixture;

TEST_F (ThemeAlerts, AlertBoxesAreOrangeWithABlackIconOfTheirKind)
{
    struct Case
    {
        juce::MessageBoxIconType type;
        juce::Point<int> insideIcon;
    };

    // The icon square is 82 wide from (-8, -8): points within the shape,
    // clear of the character.
    const Case cases[] {
        { juce::MessageBoxIconType::WarningIcon,  { 12, 66 } },
        { juce::MessageBoxIconType::InfoIcon,     { 4, 40 } },
        { juce::MessageBoxIconType::QuestionIcon, { 4, 40 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        juce::AlertWindow alert ("Invalid Form", "A message long enough to give the box some width.", c.type);
        alert.addButton ("OK", 1);
        // ASSERT ends the case when the box is laid out smaller than expected, so the fixed sample
        // points below are only read on a box of usable size.
        ASSERT_GT (alert.getHeight(), 110);

        const auto image = snapshot (alert);

        // With the square 82 wide from (-8, -8), it spans -8 to 74 on each axis, so the sample
        // points lie inside it.
        EXPECT_TRUE (coloursMatch (image.getPixelAt (c.insideIcon.x, c.insideIcon.y), ZARN_BLACK));
        // Ten pixels in from the top-right corner is the box's plain background.
        EXPECT_TRUE (coloursMatch (image.getPixelAt (alert.getWidth() - 10, 10), ZARN_ORANGE));
    }
}

TEST_F (ThemeAlerts, NoPartOfTheIconLiesUnderTheTitleOrMessageWhateverTheirLength)
{
    // The long message has several lines and a wrapped paragraph, so the text runs down beside the
    // icon.
    const juce::String longMessage ("- Project artist is required\n- Project title is required\n"
                                    "- Record label is required\n- Recording title is required\n"
                                    "What format would you like to export in? The credits can be written as a RIN "
                                    "document or printed as a PDF credits list, and either can be opened later.");
    const struct
    {
        juce::MessageBoxIconType type;
        juce::String title, message;
        int buttons;
    } cases[] {
        { juce::MessageBoxIconType::WarningIcon,  "Invalid Form", longMessage, 1 },
        { juce::MessageBoxIconType::InfoIcon,     "Export Complete", "Saved.", 1 },
        { juce::MessageBoxIconType::QuestionIcon, "Remove Songwriter", "Remove this songwriter?", 2 },
        { juce::MessageBoxIconType::QuestionIcon, "Export Document", "What format would you like to export in?", 3 },
        { juce::MessageBoxIconType::WarningIcon,
          "A title long enough to be wrapped onto a second line of the box by its own layout", longMessage, 2 },
    };

    // Drawn once with the text in a colour of its own and once with the text in
    // the box's colour: the pixels that differ are the text's.
    const auto draw = [this] (const auto& c, juce::Colour textColour)
    {
        // The alert window takes its text colour from the theme, so each draw must set it before
        // building the box.
        theme.setColour (juce::AlertWindow::textColourId, textColour);
        juce::AlertWindow alert (c.title, c.message, c.type);

        for (auto i = 0; i < c.buttons; ++i)
            alert.addButton ("Button " + juce::String (i + 1), i);

        return snapshot (alert);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // Blue text differs from the box in every channel; orange text matches the box, so in that
        // image the text cannot be seen.
        const auto withText = draw (c, juce::Colours::blue);
        const auto withoutText = draw (c, ZARN_ORANGE);
        // Both drawings must have the same size, or pixels at the same position would not
        // correspond; the text colour must not change the layout.
        ASSERT_EQ (withText.getBounds(), withoutText.getBounds());

        auto iconPixels = 0, textPixels = 0, textOverIcon = 0;

        for (auto y = 0; y < withText.getHeight(); ++y)
        {
            for (auto x = 0; x < withText.getWidth(); ++x)
            {
                const auto pixel = withoutText.getPixelAt (x, y);
                // Near-black pixels in the drawing without visible text are taken as the icon.
                const auto isIcon = pixel.getRed() < 30 && pixel.getGreen() < 30 && pixel.getBlue() < 30;
                const auto isText = withText.getPixelAt (x, y) != withoutText.getPixelAt (x, y);

                iconPixels += isIcon ? 1 : 0;
                textPixels += isText ? 1 : 0;
                textOverIcon += (isIcon && isText) ? 1 : 0;
            }
        }

        // The lower bounds prove that both icon and text were found, so a zero overlap is not met
        // merely because one of them is missing.
        EXPECT_GT (iconPixels, 500);
        EXPECT_GT (textPixels, 200);
        EXPECT_EQ (textOverIcon, 0);
    }
}

//==============================================================================
using ThemeFormField = ThemeFixture;

TEST_F (ThemeFormField, ABlackFieldShowsTheWindowColourInItsCorners)
{
    FormField field;
    field.setSize (200, 30);
    // A 200 by 30 field; its four corner pixels are those a rounded shape leaves showing the
    // window colour.
    const auto image = snapshot (field);

    for (const auto corner : { juce::Point<int> (0, 0), { 199, 0 }, { 0, 29 }, { 199, 29 } })
        EXPECT_TRUE (coloursMatch (image.getPixelAt (corner.x, corner.y), ZARN_DARK_GREY));

    // (100, 1) is on the top edge, mid-width, inside the field's black fill.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (100, 1), ZARN_BLACK));
}

//==============================================================================
namespace
{
    /** Names as users enter them, in scripts that the UI font lacks, some mixed with
        Latin as names often are. */
    const char* const namesInOtherScripts[] {
        "山田 太郎",                        // Japanese
        "渡辺貞夫 (Sadao Watanabe)",        // no one font has it all: Droid Sans Fallback lacks Latin, NanumGothic 辺
        "王菲",                             // Chinese
        "김가영",                           // Korean
        "فيروز",                            // Arabic
        "עופרה חזה",                        // Hebrew
        "रवि शंकर",                         // Hindi
    };

    /** No installed font has this character: it is drawn as the UI font's missing-glyph box. */
    constexpr juce::juce_wchar noGlyph = 0x10fffd;

    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        // Images of other sizes or formats are never equal, and the byte comparison below needs
        // matching layouts.
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        // Compares only width times pixel stride bytes of each row, so padding past the last pixel
        // of a row is never compared.
        for (auto y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;

        return true;
    }

    /** Each character of the text, drawn as it is, must look different from the
        missing-glyph box drawn in its place. */
    ::testing::AssertionResult drawnWithoutBoxes (const juce::String& text,
                                                  const std::function<juce::Image (const juce::String&)>& draw)
    {
        // The text is drawn once as it is, then once more for each character with that character
        // swapped for noGlyph; for "王菲" that is "王菲", then a box followed by "菲", then "王"
        // followed by a box.
        const auto drawn = draw (text);

        for (auto i = 0; i < text.length(); ++i)
        {
            const auto withBox = text.substring (0, i) + juce::String::charToString (noGlyph) + text.substring (i + 1);

            // An identical image means the original character was drawn exactly as the
            // missing-glyph box. The first such character ends the check.
            if (sameImage (drawn, draw (withBox)))
                return ::testing::AssertionFailure() << "character " << (i + 1) << " of \"" << text << "\" is drawn as a box";
        }

        return ::testing::AssertionSuccess();
    }
}

using ThemeScripts = ThemeFixture;

TEST_F (ThemeScripts, NamesInOtherScriptsAreDrawnWithoutMissingGlyphBoxesWhereverTheFormShowsThem)
{
    // Each place draws the text in a different kind of component, since each can choose its font
    // on its own path.
    const struct
    {
        const char* where;
        std::function<juce::Image (const juce::String&)> draw;
    } places[] {
        { "form field", [] (const juce::String& text)
          {
              FormField field;
              field.setSize (400, 30);
              field.populate (text);
              return snapshot (field);
          } },
        { "combo box", [] (const juce::String& text)
          {
              FormComboBox box;
              box.setSize (400, 30);
              box.populate (text);
              return snapshot (box);
          } },
        { "session tab", [] (const juce::String& text)
          {
              // The name becomes a tab's title, on a bar wide enough for the longest name.
              juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
              bar.setSize (600, 30);
              bar.addTab (text, ZARN_BLACK, -1);
              return snapshot (bar);
          } },
        { "message box", [] (const juce::String& text)
          {
              // The name is embedded in a message, beside Latin text, as it would appear in an
              // error box.
              juce::AlertWindow alert ("ERROR", "Unable to import " + text + ".rin", juce::MessageBoxIconType::WarningIcon);
              alert.addButton ("OK", 1);
              return snapshot (alert);
          } },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.where);

        for (const auto* name : namesInOtherScripts)
            EXPECT_TRUE (drawnWithoutBoxes (juce::String::fromUTF8 (name), place.draw));
    }
}

// Text fully covered by the UI font must keep its typeface in fields and combo boxes, and must
// draw the same in the fallback face that message boxes use.
TEST_F (ThemeScripts, TextThatTheUiFontHasWholeKeepsItPixelForPixel)
{
    // Latin with accents, Greek and Cyrillic are all in the UI font.
    const char* const names[] {
        "Zoë Ångström-Łukasiewicz",
        "O'Brien & Søn, \"Live\" (1999) – №7",
        "Μάνος Χατζιδάκις",
        "Алла Пугачёва",
    };

    // One line, left-aligned in a 400 by 40 transparent image, with a minimum horizontal scale of
    // 1, so the two drawings differ only through the font.
    const auto drawnWith = [] (const juce::Font& font, const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 400, 40, true);
        juce::Graphics g (image);
        g.setColour (ZARN_GREY);
        g.setFont (font);
        g.drawFittedText (text, image.getBounds().withTrimmedLeft (3), juce::Justification::centredLeft, 1, 1.0f);
        return image;
    };

    for (const auto* utf8 : names)
    {
        const auto name = juce::String::fromUTF8 (utf8);
        SCOPED_TRACE (name);

        FormField field;
        field.populate (name);
        // The field's label font, taken after populate, must still be the embedded face for this
        // text.
        EXPECT_EQ (theme.getLabelFont (field).getTypefacePtr(), typefaceptr());

        FormComboBox box;
        box.setSize (400, 30);
        box.populate (name);
        // For the combo box, the font actually painted is checked, not a getter.
        EXPECT_EQ (lastFontPainted (box).getTypefacePtr(), typefaceptr());

        // Message boxes always use the fallback face, not knowing their text in advance.
        EXPECT_TRUE (sameImage (drawnWith (ZARN_FONT().withHeight (15.0f), name),
                                drawnWith (juce::Font (fallbackTypefaceptr()).withHeight (15.0f), name)));
    }
}

TEST (ThemeEditor, AJapaneseNameTypedIntoAFieldIsShownWithoutMissingGlyphBoxes)
{
    // Opens the whole editor, so the field is the one the user types into, with its real layout.
    testing_helpers::OpenEditor open;
    auto& field = open.widget<FormField> ("Session Venue");

    const auto typed = [&field] (const juce::String& text)
    {
        // The tests share one display: another test's window may take the
        // keyboard focus, which closes the editor (and keeps what it held). The
        // typing is then tried again from an empty field.
        for (auto attempt = 0; attempt < 10; ++attempt)
        {
            // Each attempt starts from an empty field, whatever an earlier attempt left committed.
            field.populate ({});

            // Keys come after what opening the editor left in the message loop,
            // and their change reaches the field through it.
            field.showEditor();
            testing_helpers::pumpMessages();

            if (auto* textEditor = field.getCurrentTextEditor())
            {
                // Hiding the caret keeps its blinking from making two drawings of the same text
                // differ, which drawnWithoutBoxes would take as a change.
                textEditor->setCaretVisible (false);
                textEditor->insertTextAtCaret (text);
                testing_helpers::pumpMessages();
            }

            // When the edit was closed meanwhile, its snapshot would not show the typed text, so
            // the attempt is repeated.
            if (! field.isBeingEdited())
                continue;

            const auto image = snapshot (field);

            // Escape drops the edit: the next one starts from the empty field again.
            if (auto* textEditor = field.getCurrentTextEditor())
                textEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

            // Waits until editing has ended, so the next call to typed starts with the editor
            // closed. The image is returned even when this wait fails.
            EXPECT_TRUE (testing_helpers::runMessageLoopUntil ([&field] { return ! field.isBeingEdited(); }));
            return image;
        }

        // After ten attempts the failure is recorded and an empty image returned.
        ADD_FAILURE() << "the field's editor never stayed open";
        return juce::Image();
    };

    EXPECT_TRUE (drawnWithoutBoxes (juce::String::fromUTF8 ("山田 太郎"), typed));
}

//==============================================================================
TEST (ThemeEditor, TheWindowIsDarkGreyWithABlackTabStripAndBottomBar)
{
    // The sample points below depend on the editor's size and layout when OpenEditor creates it.
    testing_helpers::OpenEditor open;
    const auto image = snapshot (*open.editor);

    const struct
    {
        const char* what;
        juce::Point<int> where;
        juce::Colour colour;
    } cases[] {
        { "window left of the songwriter list", { 4, 270 },   ZARN_DARK_GREY },
        { "window under the session comments",  { 425, 625 }, ZARN_DARK_GREY },
        { "tab strip beyond the tabs",          { 700, 95 },   ZARN_BLACK },
        { "tab strip's bottom row",             { 700, 124 },  ZARN_BLACK },
        { "bottom bar's top row",               { 300, 632 },  ZARN_BLACK },
        { "bottom bar's bottom row",            { 300, 669 },  ZARN_BLACK },
        { "front tab",                          { 3, 109 },    ZARN_ORANGE },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (coloursMatch (image.getPixelAt (c.where.x, c.where.y), c.colour));
    }
}

TEST (ThemeEditor, KeepsItsLookInsideAHostWindowDrawnInAnotherLook)
{
    testing_helpers::OpenEditor open;
    juce::LookAndFeel_V4 standardLook;
    juce::Component hostWindow;
    // A component without its own look-and-feel uses its nearest parent's, so as the host's child
    // the editor keeps its colours only if it sets its own.
    hostWindow.setLookAndFeel (&standardLook);
    hostWindow.setSize (open.editor->getWidth(), open.editor->getHeight());
    hostWindow.addAndMakeVisible (*open.editor);

    const auto image = snapshot (*open.editor);
    // The editor is owned by open, so it is taken out of the host before the host, declared later,
    // is destroyed.
    hostWindow.removeChildComponent (open.editor.get());

    EXPECT_TRUE (coloursMatch (image.getPixelAt (4, 270), ZARN_DARK_GREY));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (700, 95), ZARN_BLACK));
}

//==============================================================================
namespace
{
    /** Types into a field's in-place editor and commits, as a user does. */
    void type (FormField& field, const juce::String& text)
    {
        // The in-place editor exists only after showEditor; ASSERT_NE returns from this function
        // when it is missing, and the test goes on with the failure recorded.
        field.showEditor();
        auto* textEditor = field.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr) << field.getName();

        textEditor->setText (text, true);
        // false means the editor's contents are kept, so the text is committed to the field as a
        // user's edit would be.
        field.hideEditor (false);
    }

    void choose (juce::ComboBox& box, const juce::String& text)
    {
        for (auto index = 0; index < box.getNumItems(); ++index)
        {
            if (box.getItemText (index) == text)
            {
                // A synchronous notification runs the box's listeners before this returns, so the
                // choice takes effect before the next step.
                box.setSelectedItemIndex (index, juce::sendNotificationSync);
                return;
            }
        }

        // A text that matches no item is recorded as a failure, and the box is left as it was.
        ADD_FAILURE() << "no item " << text;
    }

    void writePng (const juce::Image& image, const juce::File& file)
    {
        // A FileOutputStream on an existing file writes after its old contents, so the file is
        // deleted first for a PNG that holds only this image.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Fills the open editor's fields in order, adding songwriter and contributor rows, then a
    // second session, and returns to the first tab.
    void fillExampleProject (testing_helpers::OpenEditor& open)
    {
        auto& editor = *open.editor;

        type (open.widget<FormField> ("Project Artist"), "The Saltmarsh Quartet");
        type (open.widget<FormField> ("Project Title"), "Low Tide Letters");
        type (open.widget<FormField> ("Project Label"), "Harbourlight Records");
        type (open.widget<FormField> ("Project ID"), "HLR-2024-017");
        type (open.widget<FormField> ("Project Comments"), "Second studio album, strings tracked live to tape.");

        type (open.widget<FormField> ("Recording Title"), "Driftwood");
        type (open.widget<FormField> ("Recording Subtitle"), "Album Version");
        type (open.widget<FormField> ("Recording Duration"), "00:04:12");
        type (open.widget<FormField> ("Recording ISRC"), "GBHLR2400017");
        type (open.widget<FormField> ("Recording Comments"), "Final master approved 2024-04-02.");
        open.widget<juce::ToggleButton> ("Recording Contains Samples").setToggleState (true, juce::sendNotificationSync);

        const struct { const char* name; const char* publisher; const char* role; } songwriters[] {
            { "Mara Lindqvist", "Harbourlight Publishing", "Composer/Lyricist" },
            { "Tom Achebe",     "Northline Songs",         "Composer" },
        };

        for (const auto& s : songwriters)
        {
            editor.newSongwriter();
            // The row just added is the last, at index one less than the cell count.
            auto& row = open.songwriterRow (open.songwriters().getNumCells() - 1);
            type (row.nameField, s.name);
            type (row.publisherField, s.publisher);
            type (row.proField, "PRS");
            choose (row.roleBox, s.role);
        }

        type (open.widget<FormField> ("Session Name"), "2024-03-18");
        type (open.widget<FormField> ("Session Venue"), "Greystone Studios");
        type (open.widget<FormField> ("Session Location"), "Bristol");
        type (open.widget<FormField> ("Session Room"), "Studio A");
        choose (open.widget<juce::ComboBox> ("Session Bit Depth"), "24-bit");
        choose (open.widget<juce::ComboBox> ("Session Sample Rate"), "96kHz");
        choose (open.widget<juce::ComboBox> ("Session Type"), "Tracking");
        choose (open.widget<juce::ComboBox> ("Session Country"), "United Kingdom of Great Britain and Northern Ireland");
        type (open.widget<FormField> ("Session Comments"), "Live room with the quartet, vocals overdubbed on day two.");

        const struct { const char* name; const char* role; const char* instrument; } contributors[] {
            { "Oskar Brandt",   "Producer",  "" },
            { "Ruth Calloway",  "Tracking Engineer", "" },
            { "Ines Okafor",    "Musician",  "Cello" },
        };

        for (const auto& c : contributors)
        {
            editor.newContributor();
            auto& row = open.contributorRow (open.contributors().getNumCells() - 1);
            type (row.nameField, c.name);
            choose (row.roleBox1, c.role);

            // An instrument is chosen only when the contributor has one.
            if (juce::String (c.instrument).isNotEmpty())
                choose (row.instrumentBox1, c.instrument);
        }

        // The new session gets its own name and type; pumping messages first lets its widgets be
        // ready for typing.
        editor.newSession();
        testing_helpers::pumpMessages();
        type (open.widget<FormField> ("Session Name"), "2024-03-25");
        choose (open.widget<juce::ComboBox> ("Session Type"), "Mixing");
        // Going back to tab 0 shows the first session, and updateSessionTitles then refreshes the
        // titles from the names typed.
        open.selectTab (0);
        editor.updateSessionTitles();
        testing_helpers::pumpMessages();
    }
}

// Writes the README's pictures of the editor into $TALVENOR_SCREENSHOT_DIR
// (scripts/screenshot.sh); skipped in ordinary runs.
TEST (ThemeScreenshots, TheEditorIsDrawnWithADefaultAndAFilledDocument)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TALVENOR_SCREENSHOT_DIR", {});

    // With the variable unset or empty, the test is skipped rather than failed.
    if (folder.isEmpty())
        GTEST_SKIP() << "TALVENOR_SCREENSHOT_DIR is not set";

    const juce::File target (folder);
    ASSERT_TRUE (target.createDirectory());

    {
        // Each editor lives in its own block, so the first is destroyed before the second opens.
        testing_helpers::OpenEditor open;
        writePng (snapshot (*open.editor), target.getChildFile ("editor-default.png"));
    }

    {
        // On screen, so that the fields can be edited in place.
        testing_helpers::OpenEditor open;
        // Flags of 0 put the editor on the desktop without window decorations, where fields can
        // show their editors in place.
        open.editor->addToDesktop (0);
        open.editor->setVisible (true);
        fillExampleProject (open);
        writePng (snapshot (*open.editor), target.getChildFile ("editor-filled.png"));
    }
}
