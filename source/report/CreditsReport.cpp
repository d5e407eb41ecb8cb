#include "CreditsReport.h"
#include "TextMeasureCache.h"

#include "LogoFile.h"
#include "XmlAccess.h"
#include "ZarnTables.h"

#include <PDFWriter.h>
#include <PDFPage.h>
#include <PDFRectangle.h>
#include <PDFUsedFont.h>
#include <PageContentContext.h>

namespace
{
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

void writeText (PageContentContext& context, double x, double y, const juce::String& text,
                PDFUsedFont* font, int size)
{
    context.WriteText (x, y, text.toStdString(),
                       AbstractContentContext::TextOptions (font, size, AbstractContentContext::eGray, 0));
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

    AbstractContentContext::ImageOptions options;
    options.transformationMethod = AbstractContentContext::eMatrix;
    options.matrix[0] = 0.55;
    options.matrix[3] = 0.55;
    context.DrawImage (30, 745, path, options);
}

//==============================================================================
// Where a value whose end lies beyond the wrap limit is cut; returns the value's length
// when it stays whole.
int findCut (const juce::String& value, int x, int end, PDFUsedFont* font, int size)
{
    const auto length = value.length();
    const auto k = end / wrapLimit;

    if (k >= 2)
    {
        const auto n = length / k;
        const auto space = value.indexOf (n, " ");
        return space >= 0 ? space : n;
    }

    if (end <= rightMargin)
        return length;

    // Cut at the last space that lets the first piece end inside the right margin; when even
    // the first word is too wide, cut at the first space. A cut at 0 would repeat the line.
    int firstSpace = -1;
    int lastFitting = -1;

    for (auto space = value.indexOf (1, " "); space >= 0; space = value.indexOf (space + 1, " "))
    {
        if (firstSpace < 0)
            firstSpace = space;

        if (x + (int) measure (font, value.substring (0, space), size).width > rightMargin)
            break;

        lastFitting = space;
    }

    if (lastFitting > 0)
        return lastFitting;

    return firstSpace > 0 ? firstSpace : length;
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

juce::XmlElement* findOrCreateChild (juce::XmlElement* parent, const juce::String& tag)
{
    if (auto* child = findChild (parent, tag))
        return child;

    return parent->createNewChildElement (tag);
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
          musicalWork (mainElement (root, "MusicalWorkList", "MusicalWork")),
          partyList (findOrCreateChild (&root, "PartyList"))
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

    juce::OwnedArray<juce::XmlElement> standIns;
    juce::XmlElement* project;
    juce::XmlElement* sessionList;
    juce::XmlElement* soundRecording;
    juce::XmlElement* musicalWork;
    juce::XmlElement* partyList;
};

juce::StringArray projectLines (ReportSources& sources)
{
    auto* project = sources.project;
    juce::StringArray lines;

    lines.add ("Project Title: " + textOf (project, "Title"));
    lines.add ("Project Artist: " + textOf (project, "ProjectArtist"));

    const auto number = textOf (findOrCreateChild (project, "ProjectId"), "ProprietaryId");

    if (number.isNotEmpty())
        lines.add ("Project Number: " + number);

    const auto labelReference = textOf (project, "Label");

    for (auto* party : childrenNamed (sources.partyList, "Party"))
    {
        if (textOf (party, "PartyReference") == labelReference)
        {
            lines.add ("Label: " + fullNameOf (party));
            break;
        }
    }

    lines.add ("Total Sessions: " + juce::String (sources.sessionList->getNumChildElements()));

    const auto comment = textOf (project, "Comment");

    if (comment.isNotEmpty())
        lines.add ("Comments: " + comment);

    lines.add ({});
    return lines;
}

juce::StringArray recordingLines (ReportSources& sources)
{
    auto* title = findOrCreateChild (sources.soundRecording, "Title");
    auto text = textOf (title, "TitleText");
    const auto subTitle = textOf (title, "SubTitle");

    if (subTitle.isNotEmpty())
        text << " " << subTitle;

    return { "Recording:", text.quoted() };
}

juce::StringArray songwriterLines (ReportSources& sources)
{
    juce::StringArray names;

    for (auto* contributor : childrenNamed (sources.musicalWork, "ContributorReference"))
    {
        const auto reference = textOf (contributor, "MusicalWorkContributorReference");

        for (auto* party : childrenNamed (sources.partyList, "Party"))
        {
            if (textOf (party, "PartyReference") == reference)
            {
                const auto name = fullNameOf (party);

                if (name.isNotEmpty())
                    names.add (name);
            }
        }
    }

    if (names.isEmpty())
        return {};

    return { "(" + names.joinIntoString (", ") + ")" };
}

juce::StringArray recordingCommentLines (ReportSources& sources)
{
    const auto comment = textOf (sources.soundRecording, "Comment");

    if (comment.isEmpty())
        return {};

    return { "Comments: " + comment };
}

juce::String technicalLine (juce::XmlElement& root, juce::XmlElement* session)
{
    juce::StringArray entries;

    const auto bitDepth = textOf (session, "BitDepth");

    if (bitDepth.isNotEmpty())
        entries.add (bitDepth + "-bit");

    const auto samplingRate = textOf (session, "SamplingRate");

    if (samplingRate.isNotEmpty())
        entries.add (samplingRate + "kHz");

    auto* timecode = findOrCreateChild (session, "Timecode");
    const auto frameRate = textOf (timecode, "FrameRate");
    const auto dropFrame = textOf (timecode, "IsDropFrame") == "true";

    if (frameRate.isNotEmpty())
        entries.add (frameRate + "fps" + (dropFrame ? " drop frame" : ""));

    const auto carrierReference = textOf (session, "SessionDataCarrierReference");

    if (carrierReference.isNotEmpty())
    {
        auto* carrierList = findOrCreateChild (&root, "DataCarrierList");

        for (auto* carrier : childrenNamed (carrierList, "DataCarrier"))
        {
            if (textOf (carrier, "DataCarrierReference") != carrierReference)
                continue;

            const auto name = displayNameOf (textOf (carrier, "DataCarrierType"),
                                             ZARN_SESSIONDATACARRIER_AVS, ZARN_SESSIONDATACARRIER_VALUES);

            if (name.isNotEmpty())
                entries.add (name);
        }
    }

    return entries.joinIntoString (", ");
}

juce::StringArray sessionDetailLines (juce::XmlElement& root, juce::XmlElement* session)
{
    juce::StringArray lines;

    for (int i = 0; i < 3; ++i)
        lines.add ({});

    const auto type = textOf (session, "SessionType");
    lines.add (type.isNotEmpty() ? type + " Session:" : juce::String ("Session:"));

    auto date = textOf (session, "StartDateTime");
    const auto timeStart = date.indexOfAnyOf ("Tt");

    if (timeStart >= 0)
        date = date.substring (0, timeStart);

    if (date.isNotEmpty())
        lines.add (date);

    const auto venue = textOf (session, "VenueName");

    if (venue.isNotEmpty())
    {
        const auto room = textOf (session, "VenueRoom");
        lines.add (room.isNotEmpty() ? venue + ", " + room : venue);
    }

    auto address = textOf (session, "VenueAddress");

    if (address.isNotEmpty())
    {
        const auto territory = textOf (session, "TerritoryCode");

        if (territory.isNotEmpty() && ! address.endsWith (territory))
            address << ", " << territory;

        lines.add (address);
    }

    lines.add (technicalLine (root, session));

    const auto comment = textOf (session, "Comment");

    if (comment.isNotEmpty())
        lines.add ("Comments: " + comment);

    return lines;
}

juce::StringArray sessionCreditLines (ReportSources& sources, juce::XmlElement* session)
{
    juce::StringArray credits, musicians;

    for (auto* contributor : childrenNamed (session, "ContributorReference"))
    {
        const auto reference = textOf (contributor, "SessionContributorReference");
        juce::String name;

        for (auto* party : childrenNamed (sources.partyList, "Party"))
        {
            if (textOf (party, "PartyReference") == reference)
            {
                name = fullNameOf (party);
                break;
            }
        }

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

                musicians.add (display + ": " + name);
            }
            else
            {
                const auto roleName = displayNameOf (code, ZARN_CONTRIBUTORROLE_AVS, ZARN_CONTRIBUTORROLE_VALUES);

                if (roleName.isNotEmpty())
                    credits.add (roleName + ": " + name);
            }
        }
    }

    juce::StringArray lines;

    if (! credits.isEmpty())
    {
        lines.add ({});
        lines.add ("Credits:");
        lines.addArray (credits);
    }

    if (! musicians.isEmpty())
    {
        lines.add ({});
        lines.add ("Musicians:");
        lines.addArray (musicians);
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
PDFPage* createNewPage (PDFWriter& writer, int& pageCount)
{
    const ReportFonts fonts;
    return createNewPage (writer, pageCount,
                          writer.GetFontForFile (fonts.regularFontPath.toStdString(), 0),
                          writer.GetFontForFile (fonts.boldFontPath.toStdString(), 0));
}

PDFPage* createNewPage (PDFWriter& writer, int& pageCount, PDFUsedFont* regularFont, PDFUsedFont* boldFont)
{
    ++pageCount;

    auto* page = new PDFPage();
    page->SetMediaBox (PDFRectangle (0, 0, 612, 792));

    auto* context = writer.StartPageContentContext (page);

    drawLogo (writer, *context);

    if (regularFont != nullptr)
    {
        writeText (*context, 543.7, 752.5, juce::Time::getCurrentTime().formatted ("%Y-%m-%d"), regularFont, frameTextSize);
        writeText (*context, 560, 20, "Page " + juce::String (pageCount), regularFont, frameTextSize);
    }

    if (boldFont != nullptr)
    {
        const juce::String title ("Credits List");
        const auto width = measure (boldFont, title, titleSize).width;
        writeText (*context, 306 - 0.5 * width, 710, title, boldFont, titleSize);
    }

    writer.EndPageContentContext (context);
    return page;
}

PDFPage* writeTextToPage (PDFWriter& writer, PDFPage* page, juce::StringArray lines,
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

    auto* context = writer.StartPageContentContext (page);

    // Wrapping inserts lines, so the length is read afresh on every pass.
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i];
        juce::String label, value;

        if (line.containsChar (':'))
        {
            const auto separator = line.indexOf (": ");

            if (separator >= 0)
            {
                label = line.substring (0, separator + 2);
                value = line.substring (separator + 2);
            }
            else
            {
                label = line;
            }
        }
        else
        {
            value = line;
        }

        if (label.isEmpty() && value.isEmpty())
        {
            y = (int) (y - emptyLineFactor * emptyLineHeight);
            continue;
        }

        int indent = 0;

        if (label.isNotEmpty())
        {
            writeText (*context, leftMargin, y, label, options.boldFont,
                       value.isEmpty() ? options.headingSize : options.textSize);
            indent = (int) measure (options.boldFont, label + ":", options.textSize).width;
        }

        if (value.isNotEmpty())
        {
            const auto x = indent + leftMargin;
            const auto end = x + (int) measure (options.regularFont, value, options.textSize).width;

            if (end > wrapLimit)
            {
                const auto cut = findCut (value, x, end, options.regularFont, options.textSize);

                // A line without a label that were cut at 0 would come back unchanged.
                if (cut < value.length() && (cut > 0 || label.isNotEmpty()))
                {
                    lines.insert (i + 1, value.substring (cut));
                    value = value.substring (0, cut);
                }
            }

            if (value.isNotEmpty())
                writeText (*context, x, y, value, options.regularFont, options.textSize);
        }

        y = (int) (y - lineAdvanceFactor * lineHeight);

        if (y <= pageBreakY)
        {
            writer.EndPageContentContext (context);
            writer.WritePageAndRelease (page);
            page = createNewPage (writer, pageCount, options.regularFont, options.boldFont);
            context = writer.StartPageContentContext (page);
            y = topOfFlow;
        }
    }

    writer.EndPageContentContext (context);
    return page;
}

//==============================================================================
bool writePDF (const juce::File& file, juce::XmlElement* document)
{
    return writePDF (file, document, ReportFonts());
}

bool writePDF (const juce::File& file, juce::XmlElement* document, const ReportFonts& fonts)
{
    if (document == nullptr || file == juce::File())
        return false;

    if (! isReadableFile (fonts.regularFontPath) || ! isReadableFile (fonts.boldFontPath))
        return false;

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
            return false;
        }

        auto* regularFont = writer.GetFontForFile (fonts.regularFontPath.toStdString(), 0);
        auto* boldFont = writer.GetFontForFile (fonts.boldFontPath.toStdString(), 0);

        if (regularFont == nullptr || boldFont == nullptr)
        {
            writer.Reset();
            return false;
        }

        int pageCount = 0;
        auto* page = createNewPage (writer, pageCount, regularFont, boldFont);
        int y = topOfFlow;

        const auto fontsAt = [regularFont, boldFont] (int headingSize, int textSize)
        {
            return FontOptions { regularFont, boldFont, headingSize, textSize };
        };

        const auto writeGroup = [&] (const juce::StringArray& lines, FontOptions options)
        {
            if (! lines.isEmpty())
                page = writeTextToPage (writer, page, lines, y, options, pageCount);
        };

        ReportSources sources (*document);

        page = writeTextToPage (writer, page, projectLines (sources), y, fontsAt (13, 13), pageCount);
        page = writeTextToPage (writer, page, recordingLines (sources), y, fontsAt (16, 13), pageCount);
        writeGroup (songwriterLines (sources), fontsAt (16, 11));
        writeGroup (recordingCommentLines (sources), fontsAt (16, 11));

        for (auto* session : childrenNamed (sources.sessionList, "Session"))
        {
            page = writeTextToPage (writer, page, sessionDetailLines (*document, session), y, fontsAt (16, 11), pageCount);
            writeGroup (sessionCreditLines (sources, session), fontsAt (12, 11));
        }

        const auto lastPageWritten = writer.WritePageAndRelease (page) == PDFHummus::eSuccess;
        written = writer.EndPDF() == PDFHummus::eSuccess && lastPageWritten;

        if (! written)
            writer.Reset();
    }

    return written && output.overwriteTargetFileWithTemporary();
}
