#include "CreditsReport.h"
#include "ReportRecording.h"
#include "ReportTypesetter.h"
#include "TextMeasureCache.h"

#include "LogoFile.h"
#include "XmlAccess.h"
#include "ZarnTables.h"

#include <PDFWriter.h>
#include <PDFPage.h>
#include <PDFRectangle.h>
#include <PDFUsedFont.h>
#include <PageContentContext.h>

#include <deque>
#include <unordered_map>
#include <utility>

namespace
{
thread_local const juce::Time* fixedDate = nullptr;

constexpr int leftMargin = 30;
constexpr int wrapLimit = 380;
constexpr int rightMargin = 582;
constexpr int topOfFlow = 675;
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

PDFUsedFont* loadFont (PDFWriter& writer, const juce::String& path)
{
    auto* font = writer.GetFontForFile (path.toStdString(), 0);

    if (font != nullptr)
        record (ReportCall::Kind::loadFont, 0, 0, path.toStdString(), font);

    return font;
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

bool writePage (PDFWriter& writer, PDFPage* page)
{
    record (ReportCall::Kind::writePage);
    return writer.WritePageAndRelease (page) == PDFHummus::eSuccess;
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
        const auto* start = characters.data() + begin;
        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (start)),
                             juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (start + (end - begin))));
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

// The lines of a value as the user broke them, at CR, LF or CRLF, with tabs as spaces. Breaks
// before the first line of text and after the last one are dropped: they hold nothing to print.
juce::StringArray linesOfValue (const juce::String& value)
{
    if (! value.containsAnyOf ("\r\n\t"))
        return { value };

    juce::StringArray lines;
    lines.addLines (value.replaceCharacter ('\t', ' ')); // CR, LF and CRLF alike

    while (! lines.isEmpty() && lines[0].isEmpty())
        lines.remove (0);

    while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}

//==============================================================================
bool hasTag (const juce::XmlElement& element, const juce::String& tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

juce::XmlElement* findChild (juce::XmlElement* parent, const juce::String& tag)
{
    for (auto* child : parent->getChildIterator())
        if (hasTag (*child, tag))
            return child;

    return nullptr;
}

juce::XmlElement* findNextSibling (juce::XmlElement* element, const juce::String& tag)
{
    for (auto* next = element->getNextElement(); next != nullptr; next = next->getNextElement())
        if (hasTag (*next, tag))
            return next;

    return nullptr;
}

juce::Array<juce::XmlElement*> childrenNamed (juce::XmlElement* parent, const juce::String& tag)
{
    juce::Array<juce::XmlElement*> children;

    for (auto* child : parent->getChildIterator())
        if (hasTag (*child, tag))
            children.add (child);

    return children;
}

juce::String textOfNode (const juce::XmlElement* node)
{
    return node != nullptr && node->isTextElement() ? node->getText() : juce::String();
}

juce::String textOf (juce::XmlElement* parent, const juce::String& tag)
{
    return textOfNode (accessTextElement (parent, tag));
}

juce::String fullNameOf (juce::XmlElement* party)
{
    return textOf (findOrCreateChild (party, "PartyName"), "FullName");
}

juce::String displayNameOf (const juce::String& code, const juce::StringArray& codes, const juce::StringArray& names)
{
    const auto row = codes.indexOf (code);
    return row >= 0 ? names[row] : juce::String();
}

//==============================================================================
/** The parts of the document that the report reads. A document that lacks one of the four
    main elements is read as if that element were empty; its stand-in is never added to
    the document.
*/
struct ReportSources
{
    explicit ReportSources (juce::XmlElement& root)
        : project (mainElement (root, "ProjectList", "Project")),
          sessionList (mainElement (root, "SessionList", {})),
          soundRecording (mainElement (root, "ResourceList", "SoundRecording")),
          musicalWork (currentMusicalWork (root)),
          parties (*findOrCreateChild (&root, "PartyList"), "Party", "PartyReference"),
          document (root)
    {
    }

    juce::XmlElement* mainElement (juce::XmlElement& root, const juce::String& list, const juce::String& item)
    {
        auto* element = findChild (&root, list);

        if (element != nullptr && item.isNotEmpty())
            element = findChild (element, item);

        if (element == nullptr)
            element = standIns.add (new juce::XmlElement (item.isNotEmpty() ? item : list));

        return element;
    }

    // The work of the recording, as the form and the export preparation take it.
    juce::XmlElement* currentMusicalWork (juce::XmlElement& root)
    {
        if (auto* work = findCurrentMusicalWork (root))
            return work;

        return mainElement (root, "MusicalWorkList", "MusicalWork");
    }

    juce::OwnedArray<juce::XmlElement> standIns;
    juce::XmlElement* project;
    juce::XmlElement* sessionList;
    juce::XmlElement* soundRecording;
    juce::XmlElement* musicalWork;
    const ReferenceIndex parties;

    /** The data carriers, read when a session first names one. */
    const ReferenceIndex& dataCarriers()
    {
        if (carriers == nullptr)
            carriers = std::make_unique<ReferenceIndex> (*findOrCreateChild (&document, "DataCarrierList"),
                                                         "DataCarrier", "DataCarrierReference");
        return *carriers;
    }

private:
    juce::XmlElement& document;
    std::unique_ptr<ReferenceIndex> carriers;
};

ReportLines projectLines (ReportSources& sources)
{
    auto* project = sources.project;
    ReportLines lines;

    lines.push_back ({ "Project Title: ", textOf (project, "Title") });
    lines.push_back ({ "Project Artist: ", textOf (project, "ProjectArtist") });

    const auto number = textOf (findOrCreateChild (project, "ProjectId"), "ProprietaryId");

    if (number.isNotEmpty())
        lines.push_back ({ "Project Number: ", number });

    if (auto* label = sources.parties.findFirst (textOf (project, "Label")))
        lines.push_back ({ "Label: ", fullNameOf (label) });

    lines.push_back ({ "Total Sessions: ", juce::String (sources.sessionList->getNumChildElements()) });

    const auto comment = textOf (project, "Comment");

    if (comment.isNotEmpty())
        lines.push_back ({ "Comments: ", comment });

    lines.push_back ({});
    return lines;
}

ReportLines recordingLines (ReportSources& sources)
{
    auto* title = findOrCreateChild (sources.soundRecording, "Title");
    auto text = textOf (title, "TitleText");
    const auto subTitle = textOf (title, "SubTitle");

    if (subTitle.isNotEmpty())
        text << " " << subTitle;

    return { { "Recording:", {} }, { {}, text.quoted() } };
}

ReportLines songwriterLines (ReportSources& sources)
{
    juce::StringArray names;

    for (auto* contributor : childrenNamed (sources.musicalWork, "ContributorReference"))
    {
        for (auto* party : sources.parties.find (textOf (contributor, "MusicalWorkContributorReference")))
        {
            const auto name = fullNameOf (party);

            if (name.isNotEmpty())
                names.add (name);
        }
    }

    if (names.isEmpty())
        return {};

    return { { {}, "(" + names.joinIntoString (", ") + ")" } };
}

ReportLines recordingCommentLines (ReportSources& sources)
{
    const auto comment = textOf (sources.soundRecording, "Comment");

    if (comment.isEmpty())
        return {};

    return { { "Comments: ", comment } };
}

juce::String technicalLine (ReportSources& sources, juce::XmlElement* session)
{
    juce::StringArray entries;

    const auto bitDepth = textOf (session, "BitDepth");

    if (bitDepth.isNotEmpty())
        entries.add (bitDepth + "-bit");

    const auto samplingRate = textOf (session, "SamplingRate");

    if (samplingRate.isNotEmpty())
        entries.add (currentChoiceText (samplingRate + "kHz"));

    auto* timecode = findOrCreateChild (session, "Timecode");
    const auto frameRate = textOf (timecode, "FrameRate");
    const auto dropFrame = textOf (timecode, "IsDropFrame") == "true";

    if (frameRate.isNotEmpty())
        entries.add (frameRate + "fps" + (dropFrame ? " drop frame" : ""));

    const auto carrierReference = textOf (session, "SessionDataCarrierReference");

    if (carrierReference.isNotEmpty())
    {
        for (auto* carrier : sources.dataCarriers().find (carrierReference))
        {
            const auto name = displayNameOf (textOf (carrier, "DataCarrierType"),
                                             ZARN_SESSIONDATACARRIER_AVS, ZARN_SESSIONDATACARRIER_VALUES);

            if (name.isNotEmpty())
                entries.add (name);
        }
    }

    return entries.joinIntoString (", ");
}

ReportLines sessionDetailLines (ReportSources& sources, juce::XmlElement* session)
{
    ReportLines lines (3);

    const auto type = textOf (session, "SessionType");
    lines.push_back ({ type.isNotEmpty() ? type + " Session:" : juce::String ("Session:"), {} });

    auto date = textOf (session, "StartDateTime");
    const auto timeStart = date.indexOfAnyOf ("Tt");

    if (timeStart >= 0)
        date = date.substring (0, timeStart);

    if (date.isNotEmpty())
        lines.push_back ({ {}, date });

    const auto venue = textOf (session, "VenueName");

    if (venue.isNotEmpty())
    {
        const auto room = textOf (session, "VenueRoom");
        lines.push_back ({ {}, room.isNotEmpty() ? venue + ", " + room : venue });
    }

    auto address = textOf (session, "VenueAddress");

    if (address.isNotEmpty())
    {
        const auto territory = textOf (session, "TerritoryCode");

        if (territory.isNotEmpty() && ! address.endsWith (territory))
            address << ", " << territory;

        lines.push_back ({ {}, address });
    }

    lines.push_back ({ {}, technicalLine (sources, session) });

    const auto comment = textOf (session, "Comment");

    if (comment.isNotEmpty())
        lines.push_back ({ "Comments: ", comment });

    return lines;
}

ReportLines sessionCreditLines (ReportSources& sources, juce::XmlElement* session)
{
    ReportLines credits, musicians;

    for (auto* contributor : childrenNamed (session, "ContributorReference"))
    {
        auto* party = sources.parties.findFirst (textOf (contributor, "SessionContributorReference"));
        const auto name = party != nullptr ? fullNameOf (party) : juce::String();

        if (name.isEmpty())
            continue;

        auto* instrument = findChild (contributor, "InstrumentType");

        for (auto* role : childrenNamed (contributor, "Role"))
        {
            const auto code = accessTextChild (role)->getText();

            if (code.isEmpty())
                continue;

            if (code == "Musician")
            {
                juce::String display ("Musician");

                if (instrument != nullptr)
                {
                    const auto instrumentName = displayNameOf (accessTextChild (instrument)->getText(),
                                                               ZARN_CONTRIBUTORINSTRUMENT_AVS,
                                                               ZARN_CONTRIBUTORINSTRUMENT_VALUES);
                    if (instrumentName.isNotEmpty())
                        display = instrumentName;

                    instrument = findNextSibling (instrument, "InstrumentType");
                }

                musicians.push_back ({ display + ": ", name });
            }
            else
            {
                const auto roleName = displayNameOf (code, ZARN_CONTRIBUTORROLE_AVS, ZARN_CONTRIBUTORROLE_VALUES);

                if (roleName.isNotEmpty())
                    credits.push_back ({ roleName + ": ", name });
            }
        }
    }

    ReportLines lines;

    for (const auto& [heading, group] : { std::pair { "Credits:", &credits }, std::pair { "Musicians:", &musicians } })
    {
        if (group->empty())
            continue;

        lines.push_back ({});
        lines.push_back ({ heading, {} });
        lines.insert (lines.end(), group->begin(), group->end());
    }

    return lines;
}

bool isReadableFile (const juce::String& path)
{
    const juce::File file (path);
    return file.existsAsFile() && juce::FileInputStream (file).openedOk();
}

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
    return createNewPage (writer, pageCount, loadFont (writer, fonts.regularFontPath), loadFont (writer, fonts.boldFontPath));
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

PDFPage* writeTextToPage (PDFWriter& writer, PDFPage* page, const ReportLines& lines,
                          int& y, FontOptions options, int& pageCount)
{
    if (options.regularFont == nullptr || options.boldFont == nullptr)
    {
        jassertfalse;
        return page;
    }

    // Both measures depend only on the options, which hold for the whole call.
    const auto emptyLineHeight = measure (options.regularFont, "Lorem Ipsum", options.textSize).height;
    const auto lineHeight = (int) measure (options.boldFont, "LOREM IPSUM", options.textSize).height;

    auto* context = startContext (writer, page);

    const auto goToNextLine = [&]
    {
        y = (int) (y - lineAdvanceFactor * lineHeight);

        if (y <= pageBreakY)
        {
            endContext (writer, context);
            writePage (writer, page);
            page = createNewPage (writer, pageCount, options.regularFont, options.boldFont);
            context = startContext (writer, page);
            y = topOfFlow;
        }
    };

    auto* typesetter = options.typesetter;

    const auto isPlain = [typesetter] (const juce::String& text, bool bold)
    {
        return typesetter == nullptr || typesetter->isPlain (text, bold);
    };

    for (const auto& line : lines)
    {
        if (line.label.isEmpty() && line.value.isEmpty())
        {
            y = (int) (y - emptyLineFactor * emptyLineHeight);
            continue;
        }

        auto x = leftMargin;
        std::vector<juce::juce_wchar> missing;

        const auto noteMissing = [&missing] (const ShapedText& shaped)
        {
            const auto& characters = shaped.getMissingCharacters();
            missing.insert (missing.end(), characters.begin(), characters.end());
        };

        if (line.label.isNotEmpty())
        {
            const auto labelSize = line.value.isEmpty() ? options.headingSize : options.textSize;

            if (isPlain (line.label, true))
            {
                writeText (*context, leftMargin, y, line.label, options.boldFont, labelSize);
                x += (int) measure (options.boldFont, line.label + ":", options.textSize).width;
            }
            else
            {
                const auto label = typesetter->shape (line.label, true);
                writeGlyphs (*context, typesetter->layOut (leftMargin, y, label, 0, label.length(), labelSize));
                noteMissing (label);

                const auto withColon = typesetter->shape (line.label + ":", true);
                x += (int) withColon.width (0, withColon.length(), options.textSize);
            }
        }

        // Each line of the value, and each piece of a long one, goes on below from the left
        // margin, in regular type whatever it holds: only the report's own labels are bold.
        const auto valueLines = linesOfValue (line.value);

        for (int i = 0; i < valueLines.size(); ++i)
        {
            if (i > 0)
            {
                goToNextLine();
                x = leftMargin;
            }

            if (isPlain (valueLines[i], false))
            {
                PlainText plain (valueLines[i], *options.regularFont, options.textSize);

                for (int start = 0; start < plain.length();)
                {
                    const auto cut = findCut (PlainValue { plain, start }, x);

                    if (cut > 0)
                        writeText (*context, x, y, plain.piece (start, start + cut), options.regularFont, options.textSize);

                    for (start += cut; start < plain.length() && plain.isSpace (start);)
                        ++start;

                    if (start < plain.length())
                    {
                        goToNextLine();
                        x = leftMargin;
                    }
                }

                continue;
            }

            const auto shaped = typesetter->shape (valueLines[i], false);
            noteMissing (shaped);

            for (int start = 0; start < shaped.length();)
            {
                const auto cut = findCut (ShapedValue { shaped, start, options.textSize }, x);

                if (cut > 0)
                    writeGlyphs (*context, typesetter->layOut (x, y, shaped, start, start + cut, options.textSize));

                for (start += cut; start < shaped.length() && shaped.isSpace (start);)
                    ++start;

                if (start < shaped.length())
                {
                    goToNextLine();
                    x = leftMargin;
                }
            }
        }

        if (! missing.empty())
            typesetter->noteNotPrintedWhole (line.label, line.value, missing);

        goToNextLine();
    }

    endContext (writer, context);
    return page;
}

//==============================================================================
ReportResult writePDF (const juce::File& file, juce::XmlElement* document)
{
    return writePDF (file, document, ReportFonts());
}

ReportResult writePDF (const juce::File& file, juce::XmlElement* document, const ReportFonts& fonts)
{
    ReportResult result;

    if (document == nullptr || file == juce::File())
        return result;

    if (! isReadableFile (fonts.regularFontPath) || ! isReadableFile (fonts.boldFontPath))
        return result;

    // Written beside the target and moved over it only once complete, so that a failure
    // never leaves a half-written file where the user expects the report.
    const juce::TemporaryFile output (file);
    bool written = false;

    {
        PDFWriter writer;
        const ScopedTextMeasureCache measuring;

        if (writer.StartPDF (output.getFile().getFullPathName().toStdString(),
                             ePDFVersion13,
                             LogConfiguration::DefaultLogConfiguration(),
                             PDFCreationSettings (true, true, EncryptionOptions::DefaultEncryptionOptions()))
            != PDFHummus::eSuccess)
        {
            writer.Reset();
            return result;
        }

        auto* regularFont = loadFont (writer, fonts.regularFontPath);
        auto* boldFont = loadFont (writer, fonts.boldFontPath);

        if (regularFont == nullptr || boldFont == nullptr)
        {
            writer.Reset();
            return result;
        }

        ReportTypesetter typesetter (*regularFont, fonts.regularFontPath, *boldFont, fonts.boldFontPath,
                                     fonts.fallbackFonts, [&writer] (const juce::String& path) { return loadFont (writer, path); });

        int pageCount = 0;
        auto* page = createNewPage (writer, pageCount, regularFont, boldFont);
        int y = topOfFlow;

        const auto fontsAt = [regularFont, boldFont, &typesetter] (int headingSize, int textSize)
        {
            return FontOptions { regularFont, boldFont, headingSize, textSize, &typesetter };
        };

        const auto writeGroup = [&] (const ReportLines& lines, FontOptions options)
        {
            if (! lines.empty())
                page = writeTextToPage (writer, page, lines, y, options, pageCount);
        };

        ReportSources sources (*document);

        typesetter.setPlace ("Project");
        page = writeTextToPage (writer, page, projectLines (sources), y, fontsAt (13, 13), pageCount);
        typesetter.setPlace ("Recording");
        page = writeTextToPage (writer, page, recordingLines (sources), y, fontsAt (16, 13), pageCount);
        typesetter.setPlace ("Songwriters");
        writeGroup (songwriterLines (sources), fontsAt (16, 11));
        typesetter.setPlace ("Recording");
        writeGroup (recordingCommentLines (sources), fontsAt (16, 11));

        int sessionNumber = 0;

        for (auto* session : childrenNamed (sources.sessionList, "Session"))
        {
            typesetter.setPlace ("Session " + juce::String (++sessionNumber));
            page = writeTextToPage (writer, page, sessionDetailLines (sources, session), y, fontsAt (16, 11), pageCount);
            writeGroup (sessionCreditLines (sources, session), fontsAt (12, 11));
        }

        const auto lastPageWritten = writePage (writer, page);
        written = writer.EndPDF() == PDFHummus::eSuccess && lastPageWritten;

        if (! written)
            writer.Reset();

        result.notPrintedWhole = typesetter.getNotPrintedWhole();
    }

    result.written = written && output.overwriteTargetFileWithTemporary();

    if (! result.written)
        result.notPrintedWhole.clear();

    return result;
}

//==============================================================================
juce::String ReportResult::describeWhatWasNotPrinted() const
{
    constexpr int mostValuesNamed = 10;

    if (notPrintedWhole.isEmpty())
        return {};

    juce::StringArray named (notPrintedWhole.begin(), std::min (notPrintedWhole.size(), mostValuesNamed));

    if (notPrintedWhole.size() > mostValuesNamed)
        named.add ("and " + juce::String (notPrintedWhole.size() - mostValuesNamed) + " more");

    return "\n\nSome characters could not be printed: no installed font has them, and the PDF shows "
           "a replacement mark in their place, or they are marks past the "
         + juce::String (ShapedText::mostMarksOnABase) + " that one letter can carry, "
           "and are left out. Not printed whole:\n- "
         + named.joinIntoString ("\n- ");
}
