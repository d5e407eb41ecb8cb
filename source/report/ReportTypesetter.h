#pragma once

#include "BidiParagraph.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AbstractContentContext;
class PDFUsedFont;
class PDFWriter;

//==============================================================================
/** The characters begin to end as a String. */
juce::String stringOfCharacters (const char32_t* begin, const char32_t* end);

//==============================================================================
/** A font that the report falls back to for characters that Liberation Sans lacks. */
struct FallbackFont
{
    juce::String regularPath;
    juce::String boldPath;    // the regular face again for a family without a bold one
    juce::String scripts;     // ISO 15924 codes of the scripts it is tried first for, e.g. "Hang"
};

//==============================================================================
/** Glyphs of one font in a row, as HarfBuzz placed them, ready for PDF-Writer. */
struct GlyphRun
{
    struct Glyph
    {
        unsigned short id = 0;
        double advance = 0, xOffset = 0, yOffset = 0; // where HarfBuzz puts it, in ems
        double pdfWidth = 0;                           // its width in the PDF font, in thousandths of an em
        std::vector<unsigned long> text;               // the characters it stands for, for copying text out
    };

    PDFUsedFont* font = nullptr;
    int size = 0;
    double x = 0, y = 0;
    std::vector<Glyph> glyphs;         // left to right

    /** The run's characters in reading order when its glyphs, as the font maps them to
        text, do not read as those characters (reordered vowel signs, ligatures, mirrored
        brackets, a glyph shared by several characters): readers take this text for the
        run. Empty otherwise. */
    std::u32string actualText;
};

/** Writes the run with PDF-Writer's glyph-level text operators, each glyph at its place. */
void drawGlyphRun (AbstractContentContext& context, const GlyphRun& run);

/** The writer's font for glyph runs from the given file: a font object of their own, apart
    from the one that WriteText uses for the same file, and written in its CID form only.

    PDF-Writer gives a simple (WinAnsi) font a code by the text that comes with a glyph.
    Shaped glyphs come with text that is not theirs (a mirrored bracket, a ligature), so
    in such a font two glyphs could share one code. In the CID form the code is the glyph,
    and every glyph keeps its own width. */
PDFUsedFont* loadGlyphRunFont (PDFWriter& writer, const juce::String& path);

//==============================================================================
/**
    A line of text (no line breaks) shaped with the report's fonts: cut into units that
    wrapping never splits (a character with its marks, a ligature), each with the advance
    that it takes on the page.
*/
class ShapedText
{
public:
    /** The number of units. */
    int length() const noexcept { return (int) unitStarts.size() - 1; }

    /** The width of units begin to end, in points at the given size. */
    double width (int begin, int end, int size) const;

    /** The first unit at or after `from` before which a line may end: a space, or a place
        between two ideographs or kana. -1 when there is none. */
    int nextBreak (int from) const;

    /** True for a unit of white space: dropped at the start of a continued line. */
    bool isSpace (int unit) const;

    /** The characters of units begin to end. */
    juce::String text (int begin, int end) const;

    /** The characters not printed: each that no font has, printed as a replacement mark,
        and each combining mark past the most that one base carries. */
    const std::vector<juce::juce_wchar>& getMissingCharacters() const noexcept { return missing; }

    /** The most combining marks (and invisible characters) that follow one base into
        shaping, as in Unicode's stream-safe text. HarfBuzz takes time in the square of a
        base's marks, and past some thousands of them fails an assertion. */
    static constexpr int mostMarksOnABase = 30;

    /** The most characters that one unit holds (those not printed aside): a longer one,
        such as conjuncts joined again and again, is cut and shaped in pieces. */
    static constexpr int mostCharactersOfAUnit = mostMarksOnABase + 2;

    /** The most characters that HarfBuzz shapes at once: a longer run is shaped in pieces,
        cut between units, with the text around each piece as its context. */
    static constexpr int longestRun = 1024;

    /** The most characters that one glyph reads back as: a PDF's character map allows no
        more than 512 bytes for one. */
    static constexpr int mostCharactersOfAGlyph = 64;

private:
    friend class ReportTypesetter;

    struct Run
    {
        int begin = 0, end = 0; // characters
        int face = 0;
        bool rightToLeft = false;
        std::vector<GlyphRun::Glyph> glyphs; // in HarfBuzz's order: left to right
        std::vector<int> clusters;           // each glyph's first character
        std::vector<int> byCluster;          // the glyphs' indices, by cluster
    };

    std::vector<char32_t> characters;
    std::vector<char32_t> printed;   // the characters as shaped: a replacement mark for each that no font has
    std::vector<bool> dropped;       // per character: a mark past the most on one base
    BidiParagraph bidi;
    std::vector<int> unitStarts;     // the first character of each unit, then the length
    std::vector<double> unitEnds;    // the total advance up to the end of each unit, in ems
    std::vector<int> breaks;         // per unit: the first unit at or after it before which a line may end, or -1
    std::vector<Run> runs;
    std::vector<int> runOfCharacter;
    std::vector<juce::juce_wchar> missing;
};

//==============================================================================
/**
    Prints the report's text in every script. Text that Liberation Sans has whole keeps
    going through PDF-Writer's WriteText, as it always has; the rest falls back, run by run,
    to fonts that have its characters, is shaped by HarfBuzz, put in visual order by ICU,
    and written glyph by glyph. Characters that no font has are printed as a replacement
    mark and noted.

    One typesetter serves one report: it keeps the PDFWriter's fonts, which belong to the
    writer.
*/
class ReportTypesetter
{
public:
    using FontLoader = std::function<PDFUsedFont* (const juce::String& path)>;

    /** primaryRegular and primaryBold are Liberation Sans; loadFont gives the writer's font
        for glyph runs from a file (loadGlyphRunFont) when a face is first needed. */
    ReportTypesetter (const juce::String& primaryRegularPath, const juce::String& primaryBoldPath,
                      const std::vector<FallbackFont>& fallbacks, FontLoader loadFont);
    ~ReportTypesetter();

    /** True when Liberation Sans has every character of the text, each with a glyph of its
        own: it is then written with WriteText in that font, as it always was. */
    bool isPlain (const juce::String& text, bool bold) const;

    ShapedText shape (const juce::String& text, bool bold);

    /** Units begin to end of the text set from x on the baseline y, as glyph runs from left
        to right (for drawGlyphRun). */
    std::vector<GlyphRun> layOut (double x, double y, const ShapedText& text, int begin, int end, int size);

    //==============================================================================
    /** Where the lines written next come from, such as "Session 2", for naming the values
        that could not be printed whole. */
    void setPlace (const juce::String& place) { currentPlace = place; }

    /** Notes a line (its label and value) that holds characters no font has. */
    void noteNotPrintedWhole (const juce::String& label, const juce::String& value,
                              const std::vector<juce::juce_wchar>& missingCharacters);

    /** Each value not printed whole, as "place, label value (U+XXXX)". */
    const juce::StringArray& getNotPrintedWhole() const noexcept { return notPrintedWhole; }

private:
    struct Face;

    int chooseFace (bool bold, const char32_t* characters, int count, int previous) const;
    PDFUsedFont* pdfFontOf (Face& face);

    std::vector<std::unique_ptr<Face>> faces;   // primary regular, primary bold, then each fallback file once
    std::vector<int> chains[2];                  // the faces tried for regular and for bold text, in order
    std::map<unsigned int, int> preferred[2];    // the face tried first for a script, by its HarfBuzz tag
    FontLoader loadFont;
    juce::String currentPlace;
    juce::StringArray notPrintedWhole;

    JUCE_DECLARE_NON_COPYABLE (ReportTypesetter)
};
