#pragma once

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

/** The TrueType files that the report embeds. */
struct ReportFonts
{
    juce::String regularFontPath { "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf" };
    juce::String boldFontPath { "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf" };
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
/** Places the logo's image file at (x, y), at 0.55 of its own size. */
void drawLogoImage (AbstractContentContext& context, double x, double y, const std::string& path);

/** Counts a new page and returns it with its frame (logo, date, title, page number) drawn.
    The caller owns the page until it hands it to PDFWriter::WritePageAndRelease.
*/
PDFPage* createNewPage (PDFWriter& writer, int& pageCount);

/** As above, drawing the frame with fonts that the writer has already loaded. */
PDFPage* createNewPage (PDFWriter& writer, int& pageCount, PDFUsedFont* regularFont, PDFUsedFont* boldFont);

/** Writes the lines down the page from y, each label in bold and its value after it,
    wrapping long values onto further lines and starting new pages below the break line.
    Takes over the page and returns the page that is current at the end; y is left at the
    next line's position.
*/
PDFPage* writeTextToPage (PDFWriter& writer, PDFPage* page, const ReportLines& lines,
                          int& y, FontOptions options, int& pageCount);

//==============================================================================
/** Writes the credits document as a PDF credits list. Returns false when the file could not
    be written or a font could not be loaded; the target is then left as it was.
*/
bool writePDF (const juce::File& file, juce::XmlElement* document);

bool writePDF (const juce::File& file, juce::XmlElement* document, const ReportFonts& fonts);
