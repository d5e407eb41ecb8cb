#pragma once

#include "ReportTypesetter.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

class AbstractContentContext;
class PDFPage;
class PDFUsedFont;
class PDFWriter;

//==============================================================================
/** The fonts and point sizes of one group of report lines. The fonts belong to the
    PDFWriter that loaded them.
*/
struct FontOptions
{
    PDFUsedFont* regularFont = nullptr;
    PDFUsedFont* boldFont = nullptr;
    int headingSize = 0;
    int textSize = 0;

    /** The report's fallback fonts for text that the two above lack, and its notes of what
        could not be printed. Without one, all text goes to the two fonts above. */
    ReportTypesetter* typesetter = nullptr;
};

/** One line of the report: the report's own label, drawn in bold ("Comments: ", or a heading
    such as "Recording:"), and the value after it, often the user's text. Either may be empty;
    a line with neither is an empty line.
*/
struct ReportLine
{
    juce::String label;
    juce::String value;
};

using ReportLines = std::vector<ReportLine>;

/** The TrueType files that the report embeds: Liberation Sans for everything it has, then
    the fallbacks that set-up installs, a missing one passed over. */
struct ReportFonts
{
    juce::String regularFontPath { "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf" };
    juce::String boldFontPath { "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf" };

    std::vector<FallbackFont> fallbackFonts {
        // Arabic, Hebrew and much else
        { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", {} },
        { "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", {}, "Deva" },
        { "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", {}, "Hani Hira Kana Bopo" },
        { "/usr/share/fonts/truetype/nanum/NanumGothic.ttf", "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf", "Hang" },
    };
};

/** Prints the given date in the frame of the pages that reports write on this thread while
    it lives, in place of today's: reports written on different days can then be compared. */
class ScopedReportDate
{
public:
    explicit ScopedReportDate (juce::Time dateToPrint);
    ~ScopedReportDate();

    ScopedReportDate (const ScopedReportDate&) = delete;
    ScopedReportDate& operator= (const ScopedReportDate&) = delete;

private:
    const juce::Time date;
    const juce::Time* previous;
};

//==============================================================================
/** The y of the first line on each page. */
constexpr int topOfFlow = 675;

/** The writer's font for the file, as WriteText uses it. */
PDFUsedFont* loadReportFont (PDFWriter& writer, const juce::String& path);

/** The writer's font for glyph runs from the file (loadGlyphRunFont). */
PDFUsedFont* loadReportGlyphRunFont (PDFWriter& writer, const juce::String& path);

/** Writes the page into the file and frees it; false when PDF-Writer could not. */
bool writeReportPage (PDFWriter& writer, PDFPage* page);

/** Places the logo's image file at (x, y), at 0.55 of its own size. */
void drawLogoImage (AbstractContentContext& context, double x, double y, const std::string& path);

/** Counts a new page and returns it with its frame (logo, date, title, page number) drawn.
    The caller owns the page until it hands it to PDFWriter::WritePageAndRelease.
*/
PDFPage* createNewPage (PDFWriter& writer, int& pageCount);

/** As above, drawing the frame with fonts that the writer has already loaded. */
PDFPage* createNewPage (PDFWriter& writer, int& pageCount, PDFUsedFont* regularFont, PDFUsedFont* boldFont);

/** Writes the lines down the page from y, each label in bold and its value after it,
    wrapping long labels and values onto further lines and starting new pages below the
    break line. Takes over the page and returns the page that is current at the end; y is
    left at the next line's position.
*/
PDFPage* writeTextToPage (PDFWriter& writer, PDFPage* page, const ReportLines& lines,
                          int& y, FontOptions options, int& pageCount);
