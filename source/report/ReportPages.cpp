#include "ReportPages.h"
#include "ReportRecording.h"
#include "TextMeasureCache.h"

#include "LogoFile.h"

#include <PDFWriter.h>
#include <PDFPage.h>
#include <PDFRectangle.h>
#include <PDFUsedFont.h>
#include <PageContentContext.h>

#include <deque>
#include <string>

namespace
{
thread_local const juce::Time* fixedDate = nullptr;

constexpr int leftMargin = 30;
constexpr int wrapLimit = 380;
constexpr int rightMargin = 582;
constexpr int pageBreakY = 82;
constexpr double lineAdvanceFactor = 1.5;
constexpr double emptyLineFactor = 1.25;
constexpr int frameTextSize = 8;
constexpr int titleSize = 18;

PDFUsedFont::TextMeasures measure (PDFUsedFont* font, const juce::String& text, int size)
{
    return measureReportText (*font, text.toStdString(), size);
}

//==============================================================================
// Every call that puts something into the file goes through these, where a recording
// (ReportRecording.h) sees it.

void record (ReportCall::Kind kind, double x = 0, double y = 0, const std::string& text = {},
             PDFUsedFont* font = nullptr, int size = 0)
{
    if (isRecordingReportCalls())
        recordReportCall ({ kind, x, y, text, font, size, {} });
}

PDFPage* newLetterPage()
{
    record (ReportCall::Kind::newPage);
    auto* page = new PDFPage();
    page->SetMediaBox (PDFRectangle (0, 0, 612, 792));
    return page;
}

PageContentContext* startContext (PDFWriter& writer, PDFPage* page)
{
    record (ReportCall::Kind::startContext);
    return writer.StartPageContentContext (page);
}

void endContext (PDFWriter& writer, PageContentContext* context)
{
    record (ReportCall::Kind::endContext);
    writer.EndPageContentContext (context);
}

void writeText (PageContentContext& context, double x, double y, const juce::String& text,
                PDFUsedFont* font, int size)
{
    const auto utf8 = text.toStdString();

    record (ReportCall::Kind::text, x, y, utf8, font, size);

    context.WriteText (x, y, utf8, AbstractContentContext::TextOptions (font, size, AbstractContentContext::eGray, 0));
}

void writeGlyphs (PageContentContext& context, const std::vector<GlyphRun>& runs)
{
    for (const auto& run : runs)
    {
        if (isRecordingReportCalls())
            recordReportCall ({ ReportCall::Kind::glyphs, 0, 0, {}, nullptr, 0, run });

        drawGlyphRun (context, run);
    }
}

// The logo is optional: a missing or undecodable file would otherwise leave the page
// pointing at an image object that is never written.
void drawLogo (PDFWriter& writer, PageContentContext& context)
{
    const auto logo = zarnLogoFile();

    if (! logo.existsAsFile())
        return;

    const auto path = logo.getFullPathName().toStdString();
    const auto size = writer.GetImageDimensions (path);

    if (size.first <= 0 || size.second <= 0)
        return;

    record (ReportCall::Kind::image, 30, 745, path);

    drawLogoImage (context, 30, 745, path);
}

//==============================================================================
// Where a value written from x is cut: its whole length when it stays on the line. A value
// that ends beyond twice the wrap limit is cut at a space into pieces of about the limit's
// width; one that ends beyond the right margin at the last space that keeps it inside. No
// piece passes the right margin. The cut is 0 when the first word does not fit after a label
// but fits a line of its own, and falls inside a word only when that word is wider than a
// whole line.
//
// Value is the rest of a text, of length() units (characters, or shaped units that wrapping
// keeps whole), with its whole width(), whether its first n units fit the line from x,
// fits (n, x), and the next place where a line may end, nextBreak (from): a space, or -1
// when there is none. Each of them costs about what the line takes, not the whole rest.
template <typename Value>
int findCut (const Value& value, int x)
{
    const auto fits = [&] (int length)
    {
        return value.fits (length, x);
    };

    const auto length = value.length();
    const auto end = x + (int) value.width();

    if (end <= wrapLimit)
        return length;

    if (const auto k = end / wrapLimit; k >= 2)
    {
        const auto n = length / k;
        const auto space = value.nextBreak (n);

        if (space > 0 && fits (space))
            return space;
    }
    else if (end <= rightMargin)
    {
        return length;
    }

    int lastFitting = -1;

    for (auto space = value.nextBreak (1); space >= 0 && fits (space); space = value.nextBreak (space + 1))
        lastFitting = space;

    if (lastFitting > 0)
        return lastFitting;

    if (x > leftMargin)
        return 0;

    // The longest start of the word that fits, and at least one unit so that every line
    // takes something.
    auto low = 1, high = length;

    while (low < high)
    {
        const auto middle = (low + high + 1) / 2;

        if (fits (middle))
            low = middle;
        else
            high = middle - 1;
    }

    return low;
}

/**
    A line of a value in Liberation Sans, measured as PDF-Writer measures each piece of it
    (the box of its glyphs), and cut from its start on.

    The glyphs' extents are read once: the width of the rest comes from the boxes of all
    that follow each character, and what fits a line from a window of glyphs that only
    moves forward, so cutting a value costs in proportion to its length. Where measuring
    goes straight through PDF-Writer (or a glyph cannot be read), each piece is measured
    as a text of its own.
*/
class PlainText
{
public:
    PlainText (const juce::String& text, PDFUsedFont& fontToUse, int sizeToUse)
        : font (fontToUse), size (sizeToUse)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            characters.push_back ((char32_t) p.getAndAdvance());

        const auto count = characters.size();
        nextSpaces.resize (count + 1, -1);

        for (auto i = count; i-- > 0;)
            nextSpaces[i] = characters[i] == U' ' ? (int) i : nextSpaces[i + 1];

        std::vector<TextMeasureCache::GlyphExtent> extents;
        measured = measureReportCharacters (font, characters, extents);

        if (! measured)
            return;

        // Each glyph's box from the pen's position, and the boxes of everything after it.
        pens.resize (count + 1, 0);
        left.resize (count);
        right.resize (count);

        for (size_t i = 0; i < count; ++i)
        {
            left[i] = extents[i].xMin + pens[i];
            right[i] = extents[i].xMax + pens[i];
            pens[i + 1] = pens[i] + extents[i].advance;
        }

        leftOfRest.resize (count + 1, farRight);
        rightOfRest.resize (count + 1, farLeft);

        for (auto i = count; i-- > 0;)
        {
            leftOfRest[i] = std::min (left[i], leftOfRest[i + 1]);
            rightOfRest[i] = std::max (right[i], rightOfRest[i + 1]);
        }
    }

    int length() const { return (int) characters.size(); }

    bool isSpace (int index) const { return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) characters[(size_t) index]); }

    /** Characters begin to end, for writing. */
    juce::String piece (int begin, int end) const
    {
        return stringOfCharacters (characters.data() + begin, characters.data() + end);
    }

    /** The width of characters begin to the end. */
    double widthFrom (int begin) const
    {
        return measured ? widthOf (begin, leftOfRest[(size_t) begin], rightOfRest[(size_t) begin]) : measure (begin, length());
    }

    /** Whether characters begin to end fit the line from x. Calls for one line after another
        must not go back: begin never decreases, and x only where begin grows. */
    bool fits (int begin, int end, int x)
    {
        if (! measured)
            return x + measure (begin, end) <= rightMargin;

        return end <= begin + fittingLength (begin, x);
    }

    int nextSpace (int from) const { return from < length() ? nextSpaces[(size_t) from] : -1; }

private:
    static constexpr FT_Pos noLeft = 32000, noRight = -32000;                    // PDF-Writer's empty box
    static constexpr FT_Pos farLeft = -(FT_Pos (1) << 48), farRight = FT_Pos (1) << 48; // no box at all

    // The width of the box from xMin to xMax, of a piece that starts at begin.
    double widthOf (int begin, FT_Pos xMin, FT_Pos xMax) const
    {
        xMin = std::min (xMin - pens[(size_t) begin], noLeft);
        xMax = std::max (xMax - pens[(size_t) begin], noRight);
        return xMin > xMax ? 0.0 : (double) (xMax - xMin) * static_cast<double> (size) / 1000.0;
    }

    double measure (int begin, int end) const
    {
        return measureReportText (font, piece (begin, end).toStdString(), size).width;
    }

    // How many characters from begin fit the line from x: the window [begin, windowEnd)
    // grows while its box fits, keeping the indices of its leftmost and rightmost boxes to
    // come as it moves forward.
    int fittingLength (int begin, int x)
    {
        if (begin > windowEnd)
            windowEnd = begin;

        for (auto* extremes : { &lefts, &rights })
            while (! extremes->empty() && extremes->front() < begin)
                extremes->pop_front();

        while (windowEnd < length())
        {
            const auto i = (size_t) windowEnd;
            const auto xMin = std::min (left[i], lefts.empty() ? farRight : left[(size_t) lefts.front()]);
            const auto xMax = std::max (right[i], rights.empty() ? farLeft : right[(size_t) rights.front()]);

            if (x + widthOf (begin, xMin, xMax) > rightMargin)
                break;

            while (! lefts.empty() && left[(size_t) lefts.back()] >= left[i])
                lefts.pop_back();

            while (! rights.empty() && right[(size_t) rights.back()] <= right[i])
                rights.pop_back();

            lefts.push_back (windowEnd);
            rights.push_back (windowEnd);
            ++windowEnd;
        }

        return windowEnd - begin;
    }

    PDFUsedFont& font;
    const int size;
    std::vector<char32_t> characters;
    std::vector<int> nextSpaces;
    bool measured = false;
    std::vector<FT_Pos> pens, left, right, leftOfRest, rightOfRest;
    int windowEnd = 0;
    std::deque<int> lefts, rights;
};

/** The rest of a value in Liberation Sans, from one of its characters on. */
struct PlainValue
{
    PlainText& text;
    int start;

    int length() const { return text.length() - start; }
    double width() const { return text.widthFrom (start); }
    bool fits (int units, int x) const { return text.fits (start, start + units, x); }

    int nextBreak (int from) const
    {
        const auto space = text.nextSpace (start + from);
        return space >= 0 ? space - start : -1;
    }
};

/** The rest of a shaped value, from one of its units on. */
struct ShapedValue
{
    const ShapedText& text;
    int start;
    int size;

    int length() const { return text.length() - start; }
    double width() const { return text.width (start, text.length(), size); }
    bool fits (int units, int x) const { return x + text.width (start, start + units, size) <= rightMargin; }

    int nextBreak (int from) const
    {
        const auto unit = text.nextBreak (start + from);
        return unit >= 0 ? unit - start : -1;
    }
};

// The lines of a text as the user broke them: at CR, LF, CRLF, NEXT LINE, LINE SEPARATOR and
// PARAGRAPH SEPARATOR, with tabs as spaces and without soft hyphens, which print nothing inside
// a line. Breaks before the first line of text and after the last one are dropped: they hold
// nothing to print.
juce::StringArray linesOfText (const juce::String& text)
{
    if (! text.containsAnyOf (juce::CharPointer_UTF8 ("\r\n\t\xc2\x85\xc2\xad\xe2\x80\xa8\xe2\x80\xa9")))
        return { text };

    juce::StringArray lines;
    std::u32string line;

    const auto endLine = [&]
    {
        lines.add (stringOfCharacters (line.data(), line.data() + line.size()));
        line.clear();
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (char32_t) p.getAndAdvance();

        if (c == U'\r' && *p == '\n')
            continue; // the LF ends the line

        if (c == U'\r' || c == U'\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
            endLine();
        else if (c == U'\t')
            line.push_back (U' ');
        else if (c != 0xad)
            line.push_back (c);
    }

    endLine();

    while (! lines.isEmpty() && lines[0].isEmpty())
        lines.remove (0);

    while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}

//==============================================================================
/**
    The lines of one call of writeTextToPage, down the page and on to new ones: each text is
    printed in its lines as the user broke them, each cut to fit from where it starts, plain
    text in Liberation Sans through WriteText and the rest shaped by the typesetter.
*/
class LineFlow
{
public:
    LineFlow (PDFWriter& writerToUse, PDFPage* firstPage, int& yToUse, const FontOptions& optionsToUse, int& pageCountToUse)
        : writer (writerToUse),
          page (firstPage),
          y (yToUse),
          options (optionsToUse),
          pageCount (pageCountToUse),
          lineHeight ((int) measure (options.boldFont, "LOREM IPSUM", options.textSize).height),
          context (startContext (writer, page))
    {
    }

    /** Writes the text from x on, in bold or regular type at the given size, and returns
        the last piece printed, on the line where the flow now stands. */
    juce::String write (const juce::String& text, bool bold, int size, int x)
    {
        const auto lines = linesOfText (text);
        juce::String last;

        for (int i = 0; i < lines.size(); ++i)
        {
            if (i > 0)
            {
                nextLine();
                x = leftMargin;
            }

            last = isPlain (lines[i], bold) ? writePlain (lines[i], bold, size, x) : writeShaped (lines[i], bold, size, x);
        }

        return last;
    }

    /** The width of the text in bold or regular type at the given size. */
    double widthOf (const juce::String& text, bool bold, int size) const
    {
        if (isPlain (text, bold))
            return measure (bold ? options.boldFont : options.regularFont, text, size).width;

        const auto shaped = options.typesetter->shape (text, bold);
        return shaped.width (0, shaped.length(), size);
    }

    /** Ends a report line: notes it when its label or value held characters that were not
        printed, and goes on to the next line. */
    void endReportLine (const ReportLine& line)
    {
        if (! missing.empty())
            options.typesetter->noteNotPrintedWhole (line.label, line.value, missing);

        missing.clear();
        nextLine();
    }

    PDFPage* finish()
    {
        endContext (writer, context);
        return page;
    }

private:
    void nextLine()
    {
        y = (int) (y - lineAdvanceFactor * lineHeight);

        if (y <= pageBreakY)
        {
            endContext (writer, context);
            writeReportPage (writer, page);
            page = createNewPage (writer, pageCount, options.regularFont, options.boldFont);
            context = startContext (writer, page);
            y = topOfFlow;
        }
    }

    bool isPlain (const juce::String& text, bool bold) const
    {
        return options.typesetter == nullptr || options.typesetter->isPlain (text, bold);
    }

    // A line of a text cut into pieces, each written from x and the next from the left
    // margin; the spaces at a cut are dropped. restFrom (start) is the rest of the text for
    // findCut.
    template <typename Text, typename Rest, typename WritePiece>
    void cutAndWrite (const Text& text, int& x, Rest&& restFrom, WritePiece&& writePiece)
    {
        for (int start = 0; start < text.length();)
        {
            const auto cut = findCut (restFrom (start), x);

            if (cut > 0)
                writePiece (start, start + cut);

            for (start += cut; start < text.length() && text.isSpace (start);)
                ++start;

            if (start < text.length())
            {
                nextLine();
                x = leftMargin;
            }
        }
    }

    juce::String writePlain (const juce::String& line, bool bold, int size, int x)
    {
        auto* font = bold ? options.boldFont : options.regularFont;
        PlainText plain (line, *font, size);
        juce::String last;

        cutAndWrite (plain, x, [&] (int start) { return PlainValue { plain, start }; }, [&] (int begin, int end)
        {
            last = plain.piece (begin, end);
            writeText (*context, x, y, last, font, size);
        });

        return last;
    }

    juce::String writeShaped (const juce::String& line, bool bold, int size, int x)
    {
        auto& typesetter = *options.typesetter;
        const auto shaped = typesetter.shape (line, bold);
        const auto& notPrinted = shaped.getMissingCharacters();
        missing.insert (missing.end(), notPrinted.begin(), notPrinted.end());
        juce::String last;

        cutAndWrite (shaped, x, [&] (int start) { return ShapedValue { shaped, start, size }; }, [&] (int begin, int end)
        {
            last = shaped.text (begin, end);
            writeGlyphs (*context, typesetter.layOut (x, y, shaped, begin, end, size));
        });

        return last;
    }

    PDFWriter& writer;
    PDFPage* page;
    int& y;
    const FontOptions& options;
    int& pageCount;
    const int lineHeight;
    PageContentContext* context;
    std::vector<juce::juce_wchar> missing;
};
} // namespace

//==============================================================================
ScopedReportDate::ScopedReportDate (juce::Time dateToPrint) : date (dateToPrint), previous (fixedDate)
{
    fixedDate = &date;
}

ScopedReportDate::~ScopedReportDate()
{
    fixedDate = previous;
}

//==============================================================================
void drawLogoImage (AbstractContentContext& context, double x, double y, const std::string& path)
{
    AbstractContentContext::ImageOptions options;
    options.transformationMethod = AbstractContentContext::eMatrix;
    options.matrix[0] = 0.55;
    options.matrix[3] = 0.55;
    context.DrawImage (x, y, path, options);
}

PDFPage* createNewPage (PDFWriter& writer, int& pageCount)
{
    const ReportFonts fonts;
    return createNewPage (writer, pageCount, loadReportFont (writer, fonts.regularFontPath), loadReportFont (writer, fonts.boldFontPath));
}

PDFPage* createNewPage (PDFWriter& writer, int& pageCount, PDFUsedFont* regularFont, PDFUsedFont* boldFont)
{
    ++pageCount;

    auto* page = newLetterPage();
    auto* context = startContext (writer, page);

    drawLogo (writer, *context);

    if (regularFont != nullptr)
    {
        const auto today = fixedDate != nullptr ? *fixedDate : juce::Time::getCurrentTime();
        writeText (*context, 543.7, 752.5, today.formatted ("%Y-%m-%d"), regularFont, frameTextSize);
        writeText (*context, 560, 20, "Page " + juce::String (pageCount), regularFont, frameTextSize);
    }

    if (boldFont != nullptr)
    {
        const juce::String title ("Credits List");
        const auto width = measure (boldFont, title, titleSize).width;
        writeText (*context, 306 - 0.5 * width, 710, title, boldFont, titleSize);
    }

    endContext (writer, context);
    return page;
}


//==============================================================================
PDFUsedFont* loadReportFont (PDFWriter& writer, const juce::String& path)
{
    auto* font = writer.GetFontForFile (path.toStdString(), 0);

    if (font != nullptr)
        record (ReportCall::Kind::loadFont, 0, 0, path.toStdString(), font);

    return font;
}

PDFUsedFont* loadReportGlyphRunFont (PDFWriter& writer, const juce::String& path)
{
    auto* font = loadGlyphRunFont (writer, path);

    if (font != nullptr)
        record (ReportCall::Kind::loadGlyphRunFont, 0, 0, path.toStdString(), font);

    return font;
}

bool writeReportPage (PDFWriter& writer, PDFPage* page)
{
    record (ReportCall::Kind::writePage);
    return writer.WritePageAndRelease (page) == PDFHummus::eSuccess;
}

PDFPage* writeTextToPage (PDFWriter& writer, PDFPage* page, const ReportLines& lines,
                          int& y, FontOptions options, int& pageCount)
{
    if (options.regularFont == nullptr || options.boldFont == nullptr)
    {
        jassertfalse;
        return page;
    }

    const auto emptyLineHeight = measure (options.regularFont, "Lorem Ipsum", options.textSize).height;
    LineFlow flow (writer, page, y, options, pageCount);

    for (const auto& line : lines)
    {
        if (line.label.isEmpty() && line.value.isEmpty())
        {
            y = (int) (y - emptyLineFactor * emptyLineHeight);
            continue;
        }

        auto x = leftMargin;

        // A label that does not fit a line wraps as a value does; the value goes on after
        // its last piece. Each line of the value, and each piece of a long one, goes on
        // below from the left margin, in regular type whatever it holds: only the report's
        // own labels are bold.
        if (line.label.isNotEmpty())
        {
            const auto labelSize = line.value.isEmpty() ? options.headingSize : options.textSize;
            const auto lastPiece = flow.write (line.label, true, labelSize, leftMargin);
            x += (int) flow.widthOf (lastPiece + ":", true, options.textSize);
        }

        flow.write (line.value, false, options.textSize, x);
        flow.endReportLine (line);
    }

    return flow.finish();
}
