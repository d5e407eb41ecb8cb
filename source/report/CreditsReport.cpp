/*
 * Turns an XML credits document into a PDF credits list. ReportSources finds the project, session
 * list, recording and musical work once. The free functions each turn one part into ReportLines.
 * writePDF hands these groups in a fixed order to writeTextToPage, which carries the current page
 * and y from one call to the next. The PDF is written to a temporary file that replaces the target
 * only when complete. ReportResult::describeWhatWasNotPrinted turns the typesetter's notes on
 * unprinted characters into a message.
 */
#include "CreditsReport.h"
#include "TextMeasureCache.h"

#include "XmlAccess.h"
#include "ZarnTables.h"

#include <PDFWriter.h>

#include <utility>

namespace
{
// Tags match without regard to case, so "title" and "Title" are the same tag.
bool hasTag (const juce::XmlElement& element, const juce::String& tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

// Looks only at direct children and returns the first match; grandchildren are never searched.
juce::XmlElement* findChild (juce::XmlElement* parent, const juce::String& tag)
{
    for (auto* child : parent->getChildIterator())
        if (hasTag (*child, tag))
            return child;

    return nullptr;
}

// Steps forward through the later siblings only, so repeated calls walk the same-tag elements one
// after another.
juce::XmlElement* findNextSibling (juce::XmlElement* element, const juce::String& tag)
{
    for (auto* next = element->getNextElement(); next != nullptr; next = next->getNextElement())
        if (hasTag (*next, tag))
            return next;

    return nullptr;
}

// Collects the matching direct children in document order, and returns an empty array when there
// are none.
juce::Array<juce::XmlElement*> childrenNamed (juce::XmlElement* parent, const juce::String& tag)
{
    juce::Array<juce::XmlElement*> children;

    for (auto* child : parent->getChildIterator())
        if (hasTag (*child, tag))
            children.add (child);

    return children;
}

// Gives an empty string for a null node or a node that is not text, so callers can test for
// emptiness without null checks.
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

// codes and names must line up row for row: if code sits at row 2 of codes, names[2] is returned.
// An unknown code gives an empty string, and callers drop the entry.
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
    // standIns is declared before the element pointers, so it already exists when mainElement adds
    // to it during their initialisation.
    explicit ReportSources (juce::XmlElement& root)
        : project (mainElement (root, "ProjectList", "Project")),
          sessionList (mainElement (root, "SessionList", {})),
          soundRecording (mainElement (root, "ResourceList", "SoundRecording")),
          musicalWork (currentMusicalWork (root)),
          parties (*findOrCreateChild (&root, "PartyList"), "Party", "PartyReference"),
          document (root)
    {
    }

    // An empty item means the list element itself is wanted, as for SessionList. When the list or
    // item is absent, a new element is created, owned by standIns and never attached to root. For
    // example, with no ResourceList the report reads an empty "SoundRecording".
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
        // The work that findCurrentMusicalWork picks comes first. Only when it gives none is the
        // first MusicalWork under MusicalWorkList used, or an empty element.
        if (auto* work = findCurrentMusicalWork (root))
            return work;

        return mainElement (root, "MusicalWorkList", "MusicalWork");
    }

    // The pointers below point either into this array or into the document, so they are valid only
    // while this object and the document both live.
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
    // Kept only so that dataCarriers can build its index after construction.
    juce::XmlElement& document;
    std::unique_ptr<ReferenceIndex> carriers;
};

// Title and artist are always printed, even when empty. The number, label and comment are printed
// only when they have text.
ReportLines projectLines (ReportSources& sources)
{
    auto* project = sources.project;
    ReportLines lines;

    lines.push_back ({ "Project Title: ", textOf (project, "Title") });
    lines.push_back ({ "Project Artist: ", textOf (project, "ProjectArtist") });

    const auto number = textOf (findOrCreateChild (project, "ProjectId"), "ProprietaryId");

    if (number.isNotEmpty())
        lines.push_back ({ "Project Number: ", number });

    // The Label text is a party reference. The line is left out when no party matches it.
    if (auto* label = sources.parties.findFirst (textOf (project, "Label")))
        lines.push_back ({ "Label: ", fullNameOf (label) });

    // This counts every child of the session list, whatever its tag, while the session loop in
    // writePDF takes only Session elements.
    lines.push_back ({ "Total Sessions: ", juce::String (sources.sessionList->getNumChildElements()) });

    const auto comment = textOf (project, "Comment");

    if (comment.isNotEmpty())
        lines.push_back ({ "Comments: ", comment });

    // A line with no label and no value makes writeTextToPage move down by the blank-line spacing
    // instead of printing.
    lines.push_back ({});
    return lines;
}

// The label-only heading is set at the heading size. The title follows on its own line: TitleText
// "Blue" with SubTitle "Live" prints as "Blue Live" in quotes.
ReportLines recordingLines (ReportSources& sources)
{
    auto* title = findOrCreateChild (sources.soundRecording, "Title");
    auto text = textOf (title, "TitleText");
    const auto subTitle = textOf (title, "SubTitle");

    if (subTitle.isNotEmpty())
        text << " " << subTitle;

    return { { "Recording:", {} }, { {}, text.quoted() } };
}

// One contributor reference may match several parties, and each one with a full name is listed,
// giving for example "(A, B)". With no names the function returns no lines, and writeGroup then
// writes nothing.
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

// Each entry appears only when its source has text. BitDepth 24, FrameRate 25 and IsDropFrame
// "true" give "24-bit, 25fps drop frame". Drop frame is shown only for the exact text "true".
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
        // The carrier index is asked for only when a session names a carrier. Each matching
        // carrier's type code goes through the table, and codes without a name are skipped.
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
    // Starts with three empty lines, which writeTextToPage turns into a gap above each session's
    // heading.
    ReportLines lines (3);

    const auto type = textOf (session, "SessionType");
    lines.push_back ({ type.isNotEmpty() ? type + " Session:" : juce::String ("Session:"), {} });

    auto date = textOf (session, "StartDateTime");
    // Keeps only the text before the first 'T' or 't', dropping the time of day. Text without
    // either letter stays whole.
    const auto timeStart = date.indexOfAnyOf ("Tt");

    if (timeStart >= 0)
        date = date.substring (0, timeStart);

    if (date.isNotEmpty())
        lines.push_back ({ {}, date });

    const auto venue = textOf (session, "VenueName");

    if (venue.isNotEmpty())
    {
        const auto room = textOf (session, "VenueRoom");
        // The room is printed only together with a venue.
        lines.push_back ({ {}, room.isNotEmpty() ? venue + ", " + room : venue });
    }

    auto address = textOf (session, "VenueAddress");

    if (address.isNotEmpty())
    {
        const auto territory = textOf (session, "TerritoryCode");

        // The territory is appended unless the address already ends with it: "1 Road" with "DE"
        // becomes "1 Road, DE", while "1 Road, DE" stays as it is.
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

// A contributor whose party has no full name is skipped. Every Role of a named contributor gives
// one line; role codes missing from the table are dropped.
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

            // Musician roles use the contributor's InstrumentType elements in turn: the first
            // Musician role takes the first instrument, the next one the following instrument.
            // Once the instruments run out, plain "Musician" is printed.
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

    // Credits always come before Musicians. Each non-empty group gets a blank line and a heading,
    // and empty groups print nothing.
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

// The path must be an existing file that can be opened. A directory or an unreadable file fails.
bool isReadableFile (const juce::String& path)
{
    const juce::File file (path);
    return file.existsAsFile() && juce::FileInputStream (file).openedOk();
}

} // namespace
//==============================================================================
ReportResult writePDF (const juce::File& file, juce::XmlElement* document)
{
    return writePDF (file, document, ReportFonts());
}

// Returns with written false and leaves the target untouched when the document is null, the file
// is a default File, either font path is unreadable, the PDF cannot be started, or a font fails to
// load.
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
        // Lives only for this block, so it ends before the temporary file is moved.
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

        auto* regularFont = loadReportFont (writer, fonts.regularFontPath);
        auto* boldFont = loadReportFont (writer, fonts.boldFontPath);

        if (regularFont == nullptr || boldFont == nullptr)
        {
            writer.Reset();
            return result;
        }

        // The typesetter loads any further fonts it needs for glyph runs through this writer.
        ReportTypesetter typesetter (fonts.regularFontPath, fonts.boldFontPath, fonts.fallbackFonts,
                                     [&writer] (const juce::String& path) { return loadReportGlyphRunFont (writer, path); });

        int pageCount = 0;
        // page and y are shared by every call below. Each call goes on where the last one stopped,
        // and may return a later page after a break.
        auto* page = createNewPage (writer, pageCount, regularFont, boldFont);
        int y = topOfFlow;

        // headingSize applies to lines that have only a label; textSize applies to all other
        // lines.
        const auto fontsAt = [regularFont, boldFont, &typesetter] (int headingSize, int textSize)
        {
            return FontOptions { regularFont, boldFont, headingSize, textSize, &typesetter };
        };

        // Empty groups are skipped, so no page content is opened for nothing.
        const auto writeGroup = [&] (const ReportLines& lines, FontOptions options)
        {
            if (! lines.empty())
                page = writeTextToPage (writer, page, lines, y, options, pageCount);
        };

        ReportSources sources (*document);

        // The place is set before each group, so the typesetter's notes on unprinted characters
        // say which part of the report they come from.
        typesetter.setPlace ("Project");
        page = writeTextToPage (writer, page, projectLines (sources), y, fontsAt (13, 13), pageCount);
        typesetter.setPlace ("Recording");
        page = writeTextToPage (writer, page, recordingLines (sources), y, fontsAt (16, 13), pageCount);
        typesetter.setPlace ("Songwriters");
        writeGroup (songwriterLines (sources), fontsAt (16, 11));
        // The recording's comment belongs to the Recording part, even though it is printed after
        // the songwriters.
        typesetter.setPlace ("Recording");
        writeGroup (recordingCommentLines (sources), fontsAt (16, 11));

        int sessionNumber = 0;

        for (auto* session : childrenNamed (sources.sessionList, "Session"))
        {
            // Sessions are numbered from 1 in document order.
            typesetter.setPlace ("Session " + juce::String (++sessionNumber));
            page = writeTextToPage (writer, page, sessionDetailLines (sources, session), y, fontsAt (16, 11), pageCount);
            writeGroup (sessionCreditLines (sources, session), fontsAt (12, 11));
        }

        const auto lastPageWritten = writeReportPage (writer, page);
        // Success needs both the last page and EndPDF to succeed.
        written = writer.EndPDF() == PDFHummus::eSuccess && lastPageWritten;

        if (! written)
            writer.Reset();

        // Read here because the typesetter is destroyed at the end of this block.
        result.notPrintedWhole = typesetter.getNotPrintedWhole();
    }

    // The target is replaced only by a complete PDF. If that fails, the list of unprinted
    // characters is cleared so that nothing is reported about a file that was not written.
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

    // Names at most the first ten values: with 13 values, ten are named and "and 3 more" is added.
    juce::StringArray named (notPrintedWhole.begin(), std::min (notPrintedWhole.size(), mostValuesNamed));

    if (notPrintedWhole.size() > mostValuesNamed)
        named.add ("and " + juce::String (notPrintedWhole.size() - mostValuesNamed) + " more");

    // The leading blank lines separate this text from the closing message it follows.
    return "\n\nSome characters could not be printed: no installed font has them, and the PDF shows "
           "a replacement mark in their place, or they are marks past the "
         + juce::String (ShapedText::mostMarksOnABase) + " that one letter can carry, "
           "and are left out. Not printed whole:\n- "
         + named.joinIntoString ("\n- ");
}
