/*
 * Tests the PDF credits report. Each test builds a recording-notification XML document from small
 * string helpers and writes it with writePDF into a per-test temporary HOME. It then reads the
 * file back through poppler's command-line tools and qpdf to check content, coordinates, fonts and
 * validity. Words from pdftotext's bounding boxes are grouped into lines by baseline, and the
 * frame's title, date and page number are split off from the body. Layout expectations are
 * computed by measuring text through PDF-Writer with the report's default fonts. Further tests
 * compare bidi levels with ICU, the width cache with PDF-Writer, and failure paths with the files
 * they must leave alone.
 */
#include "report/BidiParagraph.h"
#include "report/CreditsReport.h"
#include "report/ReportRecording.h"
#include "report/TextMeasureCache.h"

#include <FreeTypeFaceWrapper.h>
#include <PDFPage.h>
#include <PDFUsedFont.h>
#include <PDFWriter.h>

#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <malloc.h>
#include <pthread.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

namespace
{
//==============================================================================
// Reading the written PDFs back with poppler and qpdf.

struct ToolResult
{
    // Stays -1 when the tool cannot be started, so a missing tool fails every exit-code check.
    int exitCode = -1;
    juce::String output;
};

ToolResult runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    ToolResult result;
    result.output = process.readAllProcessOutput();
    // Output is read to the end before waiting, so a tool with a lot of output is not left blocked
    // on a full pipe. The wait itself is capped at 30 seconds.
    process.waitForProcessToFinish (30000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

struct Word
{
    juce::String text;
    // Bounding box in points as pdftotext -bbox reports it. y grows downward from the top of the
    // page, so a larger yMax lies lower.
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

/** One printed line: the words that share a baseline, left to right. */
struct TextLine
{
    juce::String text;
    juce::Array<Word> words;
    // groupIntoLines puts at least one word in every line it makes, so the first and last words
    // always exist here.
    double x() const { return words.getFirst().xMin; }
    double right() const { return words.getLast().xMax; }
    // The first word's yMax serves as the line's baseline. groupIntoLines compares each new word
    // with this value.
    double bottom() const { return words.getFirst().yMax; }
};

struct PageText
{
    std::vector<TextLine> lines; // top to bottom, frame included
    juce::StringArray body;      // the lines below the title and above the page number
};

// Reads name="..." out of a tag as a number. A missing attribute yields an empty substring and so
// 0.
double attribute (const juce::String& tag, const juce::String& name)
{
    return tag.fromFirstOccurrenceOf (name + "=\"", false, false).upToFirstOccurrenceOf ("\"", false, false).getDoubleValue();
}

juce::String unescape (const juce::String& text)
{
    // &amp; is replaced last, so an escaped "&amp;lt;" becomes the text "&lt;" rather than "<".
    return text.replace ("&lt;", "<").replace ("&gt;", ">").replace ("&quot;", "\"")
               .replace ("&apos;", "'").replace ("&#39;", "'").replace ("&amp;", "&");
}

// Words whose yMax lie within half a point share a baseline. The sort orders by baseline and then
// from left to right. A new line starts when a word's yMax differs from the current line's first
// word by more than 0.5. For example, words at yMax 100.2 and 100.6 join one line, and one at
// 101.3 starts the next.
std::vector<TextLine> groupIntoLines (juce::Array<Word> words)
{
    std::sort (words.begin(), words.end(), [] (const Word& a, const Word& b)
               { return std::abs (a.yMax - b.yMax) > 0.5 ? a.yMax < b.yMax : a.xMin < b.xMin; });

    std::vector<TextLine> lines;

    for (const auto& word : words)
    {
        if (lines.empty() || std::abs (lines.back().bottom() - word.yMax) > 0.5)
            lines.emplace_back();

        lines.back().words.add (word);
        lines.back().text << (lines.back().text.isEmpty() ? "" : " ") << word.text;
    }

    return lines;
}

// pdftotext -bbox prints a <page> element per page and one <word> element per line of its output.
// A word's text is whatever lies between the tag's first ">" and the closing </word>, unescaped.
std::vector<PageText> readPages (const juce::File& pdf)
{
    const auto html = runTool ({ "pdftotext", "-bbox", pdf.getFullPathName(), "-" }).output;
    std::vector<juce::Array<Word>> wordsByPage;

    for (const auto& row : juce::StringArray::fromLines (html))
    {
        const auto line = row.trim();

        // A word seen before any <page> tag is dropped, since there is no page to add it to.
        if (line.startsWith ("<page "))
            wordsByPage.emplace_back();
        else if (line.startsWith ("<word ") && ! wordsByPage.empty())
            wordsByPage.back().add ({ unescape (line.fromFirstOccurrenceOf (">", false, false).upToLastOccurrenceOf ("</word>", false, false)),
                                      attribute (line, "xMin"), attribute (line, "yMin"),
                                      attribute (line, "xMax"), attribute (line, "yMax") });
    }

    std::vector<PageText> pages;
    // The frame prints the current date. A body line is therefore dropped when it equals today's
    // date, the title, or anything starting with "Page ". A run that crosses midnight would keep
    // the date in the body.
    const auto today = juce::Time::getCurrentTime().formatted ("%Y-%m-%d");

    for (auto& words : wordsByPage)
    {
        PageText page;
        page.lines = groupIntoLines (words);

        for (const auto& line : page.lines)
            if (line.text != "Credits List" && line.text != today && ! line.text.startsWith ("Page "))
                page.body.add (line.text);

        pages.push_back (std::move (page));
    }

    return pages;
}

/** The texts that pdftohtml finds set in a bold face, trimmed, in page order. */
juce::StringArray boldRuns (const juce::File& pdf)
{
    // -i leaves images out, so the XML holds only text, whose bold parts pdftohtml wraps in <b>.
    const auto xml = runTool ({ "pdftohtml", "-xml", "-i", "-stdout", pdf.getFullPathName() }).output;
    juce::StringArray runs;

    // Each pass drops everything up to and including the next <b>, so the loop ends when no
    // opening tag is left. A run without a closing </b> takes the rest of the output.
    for (auto rest = xml; rest.contains ("<b>");)
    {
        rest = rest.fromFirstOccurrenceOf ("<b>", false, false);
        runs.add (unescape (rest.upToFirstOccurrenceOf ("</b>", false, false)).trim());
    }

    return runs;
}

juce::StringArray bodyOf (const std::vector<PageText>& pages)
{
    juce::StringArray body;

    for (const auto& page : pages)
        body.addArray (page.body);

    return body;
}

// Returns the first line on any page, frame lines included, whose whole text matches. The pointer
// is valid only while pages lives.
const TextLine* findLine (const std::vector<PageText>& pages, const juce::String& text)
{
    for (const auto& page : pages)
        for (const auto& line : page.lines)
            if (line.text == text)
                return &line;

    return nullptr;
}

// pdfinfo prints "Key: value" lines. The text after the first colon is returned trimmed, or an
// empty string when no line starts with the key.
juce::String pdfInfo (const juce::File& pdf, const juce::String& key)
{
    for (const auto& line : juce::StringArray::fromLines (runTool ({ "pdfinfo", pdf.getFullPathName() }).output))
        if (line.startsWith (key + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return {};
}

// jmax keeps the count at zero when the tool prints nothing, where the subtraction would give -2.
int imageCount (const juce::File& pdf)
{
    // Two header lines, then one line per image placed on a page.
    return juce::jmax (0, juce::StringArray::fromLines (runTool ({ "pdfimages", "-list", pdf.getFullPathName() })
                                                            .output.trim()).size() - 2);
}

// Requires both a zero exit status and qpdf's summary sentence. The full output is printed on
// failure.
void expectValidPdf (const juce::File& pdf)
{
    const auto check = runTool ({ "qpdf", "--check", pdf.getFullPathName() });
    EXPECT_EQ (check.exitCode, 0) << check.output;
    EXPECT_TRUE (check.output.contains ("No syntax or stream encoding errors found")) << check.output;
}

//==============================================================================
// Measuring text as the report does, to know where values must start.

const ReportFonts defaultFonts;

// Opens a throwaway PDF only to get a PDF-Writer font for the report's default regular or bold
// file, measures with it, and Reset drops the unfinished document. The expectations thus come from
// the same font files and measuring code as the report.
PDFUsedFont::TextMeasures measureText (const juce::String& text, bool bold, int size)
{
    juce::TemporaryFile scratch (".pdf");
    PDFWriter writer;
    writer.StartPDF (scratch.getFile().getFullPathName().toStdString(), ePDFVersion13);
    auto* font = writer.GetFontForFile ((bold ? defaultFonts.boldFontPath : defaultFonts.regularFontPath).toStdString(), 0);
    const auto measures = font->CalculateTextDimensions (text.toStdString(), size);
    writer.Reset();
    return measures;
}

double textWidth (const juce::String& text, bool bold, int size)    { return measureText (text, bold, size).width; }
double textHeight (const juce::String& text, bool bold, int size)   { return measureText (text, bold, size).height; }

//==============================================================================
// Fixture documents.

juce::String element (const juce::String& tag, const juce::String& text)
{
    // Text is inserted as given, without escaping. Callers pass only text that is already valid
    // element content, such as the character references inXml makes.
    return "<" + tag + ">" + text + "</" + tag + ">";
}

juce::String party (const juce::String& reference, const juce::String& name)
{
    return "<Party>" + element ("PartyReference", reference) + "<PartyName>" + element ("FullName", name) + "</PartyName></Party>";
}

juce::String songwriter (const juce::String& reference)
{
    return "<ContributorReference>" + element ("MusicalWorkContributorReference", reference) + "<Role>Composer</Role></ContributorReference>";
}

juce::String contributor (const juce::String& reference, const juce::StringArray& roles, const juce::StringArray& instruments)
{
    // Each role and instrument becomes its own element in the order given, so duplicates and empty
    // strings reach the report unchanged.
    juce::String xml ("<ContributorReference>" + element ("SessionContributorReference", reference));

    for (const auto& role : roles)
        xml << element ("Role", role);

    for (const auto& instrument : instruments)
        xml << element ("InstrumentType", instrument);

    return xml + "</ContributorReference>";
}

juce::String timecode (const juce::String& frameRate, const juce::String& dropFrame)
{
    // The type is fixed to SMPTE. The frame rate and drop-frame flag are written as given, an
    // empty rate included.
    return "<Timecode><TimecodeType>SMPTE</TimecodeType>" + element ("FrameRate", frameRate)
         + element ("IsDropFrame", dropFrame) + "</Timecode>";
}

juce::String carrier (const juce::String& reference, const juce::String& type)
{
    return "<DataCarrier>" + element ("DataCarrierReference", reference) + element ("DataCarrierType", type) + "</DataCarrier>";
}

// Each member holds the inner XML of one part of the notification. The defaults form a small valid
// document: one label party, a project and a recording with the same title, no songwriters or
// sessions, and one carrier. Tests change members and then call build().
struct DocumentParts
{
    juce::String parties = party ("P-00001", "Harbour Records");
    juce::String project = element ("Title", "Night Drive") + element ("ProjectArtist", "The Lanterns")
                         + element ("Label", "P-00001") + "<Comment/>";
    juce::String recording = "<Title><TitleText>Night Drive</TitleText><SubTitle/></Title><Comment/>";
    // Goes inside the first MusicalWork. laterWorks follows it as further whole MusicalWork
    // elements.
    juce::String songwriters;
    juce::String laterWorks;
    juce::String sessions;
    juce::String carriers = carrier ("D-00001", "DigitalAudioTape");

    std::unique_ptr<juce::XmlElement> build() const
    {
        // Assembled in a fixed order: parties, works, the recording, the project, sessions and
        // carriers.
        auto document = juce::parseXML ("<rin:RecordingInformationNotification>"
                                        "<PartyList>" + parties + "</PartyList>"
                                        "<MusicalWorkList><MusicalWork>" + songwriters + "</MusicalWork>" + laterWorks + "</MusicalWorkList>"
                                        "<ResourceList><SoundRecording>" + recording + "</SoundRecording></ResourceList>"
                                        "<ProjectList><Project>" + project + "</Project></ProjectList>"
                                        "<SessionList>" + sessions + "</SessionList>"
                                        "<DataCarrierList>" + carriers + "</DataCarrierList>"
                                        "</rin:RecordingInformationNotification>");
        // jassert fires only in debug builds. Elsewhere a fixture that fails to parse returns null
        // to the caller.
        jassert (document != nullptr);
        return document;
    }
};

//==============================================================================
/** Every report test runs with HOME (and so the logo's folder) in a fresh folder. */
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only names a path that does not exist yet, so the folder is created on
        // the next line.
        folder = juce::File::createTempFile ("report-tests");
        ASSERT_TRUE (folder.createDirectory());
        // Both variables are saved before they change, so TearDown can restore them, or unset them
        // if they had no value.
        saveVariable ("HOME", savedHome);
        saveVariable ("XDG_CONFIG_HOME", savedConfigHome);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        // Unset for the test's duration, so a value from the surrounding environment cannot apply
        // while HOME points at the temporary folder.
        unsetenv ("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
        restoreVariable ("HOME", savedHome);
        restoreVariable ("XDG_CONFIG_HOME", savedConfigHome);
        folder.deleteRecursively();
    }

    // The same location below HOME that the processor tests assert for the logo.
    juce::File logoFile() const
    {
        return folder.getChildFile (".config/Application Support/Zarnwave/zarnwave-logo.jpg");
    }

    juce::File write (const DocumentParts& parts, const juce::String& name = "credits.pdf")
    {
        // The document returned by build() lives until the other overload has written it.
        const auto document = parts.build();
        return write (*document, name);
    }

    juce::File write (juce::XmlElement& document, const juce::String& name = "credits.pdf")
    {
        const auto target = folder.getChildFile (name);
        // Both checks are non-fatal. A failed write still returns the path, and reading it back
        // then finds no pages.
        EXPECT_TRUE (writePDF (target, &document));
        EXPECT_TRUE (target.existsAsFile());
        return target;
    }

    std::vector<PageText> report (const DocumentParts& parts)
    {
        // Always writes credits.pdf in the test folder, so a second call in one test overwrites
        // the first file.
        return readPages (write (parts));
    }

    juce::File folder;

private:
    static void saveVariable (const char* name, std::optional<std::string>& saved)
    {
        // Leaves saved empty when the variable is unset. restoreVariable turns that into unsetenv.
        if (const auto* value = std::getenv (name))
            saved = value;
    }

    static void restoreVariable (const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            setenv (name, saved->c_str(), 1);
        else
            unsetenv (name);
    }

    std::optional<std::string> savedHome, savedConfigHome;
};

using ReportFile = ReportTest;
using ReportContent = ReportTest;
using ReportLayout = ReportTest;
using ReportFailure = ReportTest;

// Built to meet many edge cases at once. One reference is listed twice with two names, two parties
// have empty names, and one credit names a reference that no party has. One role is listed twice,
// and a role and a carrier type are unknown to the report. One date uses a lower-case separator,
// and one timecode has an empty frame rate.
DocumentParts fullDocument()
{
    DocumentParts parts;
    parts.parties = party ("P-00001", "Harbour Records") + party ("P-00002", "Ann Lee") + party ("P-00003", "Bo Park")
                  + party ("P-00003", "Cy Moss") + party ("P-00004", "") + party ("P-00005", "Dee Ray")
                  + party ("P-00006", "Eli Fox") + party ("P-00007", "");
    parts.project = element ("ProjectId", element ("ProprietaryId", "PRJ-7")) + element ("ProjectArtist", "The Lanterns")
                  + element ("Title", "Night Drive") + element ("Label", "P-00001") + element ("Comment", "Final mix approved");
    parts.recording = "<Title><TitleText>Night Drive</TitleText><SubTitle>(Radio Edit)</SubTitle></Title>"
                    + element ("Comment", "Recorded live");
    parts.songwriters = songwriter ("P-00002") + songwriter ("P-00003") + songwriter ("P-00004");
    parts.carriers = carrier ("D-00001", "DigitalAudioTape") + carrier ("D-00002", "NoSuchCarrier");
    parts.sessions = "<Session>" + element ("SessionType", "Tracking") + element ("StartDateTime", "2024-03-05T10:00:00")
                   + element ("VenueName", "Studio A") + element ("VenueAddress", "12 Harbour St, Oslo")
                   + element ("TerritoryCode", "NO") + element ("VenueRoom", "Room 2") + element ("BitDepth", "24")
                   + element ("SamplingRate", "96") + timecode ("29.97", "true") + element ("Comment", "Good takes")
                   + element ("SessionDataCarrierReference", "D-00001")
                   + contributor ("P-00005", { "StudioProducer", "NoSuchRole" }, {})
                   + contributor ("P-00006", { "Musician", "Mixer", "Musician" }, { "Guitar" })
                   + contributor ("P-00007", { "StudioProducer" }, {})
                   + contributor ("P-00099", { "StudioProducer" }, {})
                   + "</Session>"
                   + "<Session>" + element ("StartDateTime", "2024-04-01t09:00") + element ("VenueAddress", "Bergen, NO")
                   + element ("TerritoryCode", "NO") + timecode ("", "true")
                   + element ("SessionDataCarrierReference", "D-00002") + "</Session>";
    return parts;
}

/** A document of several pages whose every letter is Latin, Greek or Cyrillic: all of it
    is printed in Liberation Sans. */
DocumentParts latinDocument()
{
    // Starts from the full document, so the edge cases above are printed alongside the added
    // sessions.
    auto parts = fullDocument();
    const juce::String names[] { juce::CharPointer_UTF8 ("S\xc3\xb8ren \xc3\x85" "berg"),
                                 juce::CharPointer_UTF8 ("Zo\xc3\xab Bront\xc3\xab"),
                                 juce::CharPointer_UTF8 ("\xc5\x81" "ucja \xc5\xbb\xc3\xb3\xc5\x82\xc4\x87"),
                                 juce::CharPointer_UTF8 ("\xce\xa3\xce\xbf\xcf\x86\xce\xaf\xce\xb1 \xce\xa0\xce\xb1\xcf\x80\xce\xb1\xce\xb4\xcf\x8c\xcf\x80\xce\xbf\xcf\x85\xce\xbb\xce\xbf\xcf\x85"),
                                 juce::CharPointer_UTF8 ("\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9 \xd0\xa8\xd0\xbe\xd1\x81\xd1\x82\xd0\xb0\xd0\xba\xd0\xbe\xd0\xb2\xd0\xb8\xd1\x87"),
                                 juce::CharPointer_UTF8 ("Fran\xc3\xa7ois M\xc3\xbcller-Stra\xc3\x9f" "e") };
    const juce::String comment (juce::CharPointer_UTF8 ("\xc3\x89tude f\xc3\xbcr Stra\xc3\x9f" "e, caf\xc3\xa9 \xe2\x80\x93 "
                                                        "\xe2\x80\x9cTake 2\xe2\x80\x9d \xe2\x80\xa6 \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1, "
                                                        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82: "));

    for (int i = 1; i <= 24; ++i)
    {
        // "P-2" followed by i padded to four digits, so i = 7 gives P-20007. This keeps the
        // references apart from the P-0 ones in the full document.
        const auto reference = "P-2" + juce::String (i).paddedLeft ('0', 4);
        // i % 6 cycles through the six names, and the appended number keeps the 24 names distinct.
        parts.parties << party (reference, names[i % 6] + " " + juce::String (i));
        // Each session's comment repeats the base text 1 + i % 5 times, from one to five copies,
        // so comments wrap to different numbers of lines and the sessions break across pages.
        parts.sessions << "<Session>" + element ("SessionType", "Tracking") + element ("StartDateTime", "2024-05-01T10:00:00")
                              + element ("VenueName", juce::CharPointer_UTF8 ("K\xc3\xb8" "benhavn Lydstudie"))
                              + element ("VenueRoom", "Rum " + juce::String (i))
                              + element ("VenueAddress", juce::CharPointer_UTF8 ("\xc3\x98stergade 12, K\xc3\xb8" "benhavn"))
                              + element ("TerritoryCode", "DK") + element ("BitDepth", "24") + element ("SamplingRate", "48")
                              + element ("Comment", juce::String::repeatedString (comment, 1 + i % 5))
                              + contributor (reference, { "StudioProducer", "Mixer", "Musician" }, { "Guitar" })
                              + "</Session>";
    }

    return parts;
}

//==============================================================================
TEST_F (ReportFile, isAnEmbeddedFontLetterPdf13WithTheFrameOnItsPage)
{
    const auto pdf = write (fullDocument());

    expectValidPdf (pdf);
    EXPECT_EQ (pdfInfo (pdf, "PDF version"), "1.3");
    // 612 by 792 points is US Letter.
    EXPECT_TRUE (pdfInfo (pdf, "Page size").startsWith ("612 x 792 pts"));
    EXPECT_EQ (pdfInfo (pdf, "Pages"), "1");

    juce::StringArray embedded;

    for (const auto& line : juce::StringArray::fromLines (runTool ({ "pdffonts", pdf.getFullPathName() }).output))
    {
        juce::StringArray tokens;
        tokens.addTokens (line, " ", {});
        tokens.removeEmptyStrings();

        // pdffonts' columns end with emb, sub, uni, and the object number and generation. Counting
        // from the end, the fifth token is the emb column, which avoids types such as "CID
        // TrueType" that span several tokens. The subset tag before "+" is dropped from the name.
        if (tokens.size() > 5 && tokens[tokens.size() - 5] == "yes")
            embedded.add (tokens[0].fromFirstOccurrenceOf ("+", false, false));
    }

    EXPECT_TRUE (embedded.contains ("LiberationSans")) << embedded.joinIntoString (", ");
    EXPECT_TRUE (embedded.contains ("LiberationSans-Bold")) << embedded.joinIntoString (", ");

    const auto pages = readPages (pdf);
    ASSERT_EQ (pages.size(), 1u);

    const auto* title = findLine (pages, "Credits List");
    const auto* date = findLine (pages, juce::Time::getCurrentTime().formatted ("%Y-%m-%d"));
    const auto* pageNumber = findLine (pages, "Page 1");
    ASSERT_NE (title, nullptr);
    ASSERT_NE (date, nullptr);
    ASSERT_NE (pageNumber, nullptr);

    // The title's centre must lie at 306, half the page width.
    EXPECT_NEAR ((title->x() + title->right()) / 2.0, 306.0, 1.5);
    EXPECT_NEAR (date->x(), 543.7, 0.5);
    EXPECT_NEAR (pageNumber->x(), 560.0, 0.5);
    // A smaller bottom means higher on the page, so the date sits above the title. The page number
    // sits below 760.
    EXPECT_LT (date->bottom(), title->bottom());
    EXPECT_GT (pageNumber->bottom(), 760.0);
}

TEST_F (ReportContent, listsTheProjectRecordingSongwritersSessionAndCreditsInOrder)
{
    // Shows which edge cases leave no trace. A producer whose party has no name and one whose
    // reference names no party add nothing, the unknown role and carrier are left out, and the
    // duplicated Musician role gives one line. The session without a type is headed "Session:" and
    // has no technical line, because its frame rate is empty and its carrier is unknown.
    const auto body = bodyOf (report (fullDocument()));

    const juce::StringArray expected {
        "Project Title: Night Drive",
        "Project Artist: The Lanterns",
        "Project Number: PRJ-7",
        "Label: Harbour Records",
        "Total Sessions: 2",
        "Comments: Final mix approved",
        "Recording:",
        "\"Night Drive (Radio Edit)\"",
        "(Ann Lee, Bo Park, Cy Moss)",
        "Comments: Recorded live",
        "Tracking Session:",
        "2024-03-05",
        "Studio A, Room 2",
        "12 Harbour St, Oslo, NO",
        "24-bit, 96kHz, 29.97fps drop frame, DAT Tape",
        "Comments: Good takes",
        "Credits:",
        "Producer: Dee Ray",
        "Mixer: Eli Fox",
        "Musicians:",
        "Guitar: Eli Fox",
        "Musician: Eli Fox",
        "Session:",
        "2024-04-01",
        "Bergen, NO",
    };

    EXPECT_EQ (body, expected) << body.joinIntoString ("\n");
}

TEST_F (ReportContent, followsEachGroupRule)
{
    struct Case
    {
        const char* rule;
        std::function<void (DocumentParts&)> change;
        juce::StringArray present;
        juce::StringArray absent; // no line may begin with these
    };

    // Returns a change that adds a named party P-00002 and replaces the sessions with one session
    // holding the given fields and contributors. The default project and recording are kept.
    const auto withSession = [] (const juce::String& fields, const juce::String& contributors = {})
    {
        return [fields, contributors] (DocumentParts& parts)
        {
            parts.parties << party ("P-00002", "Gil Hart");
            parts.sessions = "<Session>" + fields + contributors + "</Session>";
        };
    };

    // Where two parties share a reference, the first decides, even with an empty name, as the
    // second case shows.
    const std::vector<Case> cases {
        { "a label reference that names no party gives no label line",
          [] (DocumentParts& parts) { parts.project = parts.project.replace ("P-00001", "P-00042"); },
          {}, { "Label: Harbour Records", "Label:" } },
        { "a label party without a name gives a label-only line",
          [] (DocumentParts& parts) { parts.parties = party ("P-00001", "") + party ("P-00001", "Second"); },
          { "Label:" }, { "Label: Second" } },
        { "songwriters without names give no songwriter line",
          [] (DocumentParts& parts) { parts.parties << party ("P-00002", ""); parts.songwriters = songwriter ("P-00002") + songwriter ("P-00009"); },
          {}, { "(" } },
        { "a quoted title is not quoted again",
          [] (DocumentParts& parts) { parts.recording = "<Title><TitleText>\"Live\"</TitleText></Title>"; },
          { "\"Live\"" }, { "\"\"Live\"\"" } },
        { "an empty title gives two quotes",
          [] (DocumentParts& parts) { parts.recording = "<Title/>"; },
          { "\"\"" }, {} },
        { "a date without a time is shown whole",
          withSession (element ("StartDateTime", "March 2024")),
          { "Session:", "March 2024" }, {} },
        { "an address without a territory code is shown alone",
          withSession (element ("VenueAddress", "Bergen") + element ("VenueName", "Hall")),
          { "Bergen", "Hall" }, { "Bergen," } },
        { "a frame rate without drop frame shows only fps, an unknown carrier is left out",
          withSession (timecode ("25", "false") + element ("SessionDataCarrierReference", "D-00002")),
          { "25fps" }, {} },
        { "an empty instrument and a missing one both show Musician",
          withSession ({}, contributor ("P-00002", { "Musician", "", "Musician", "Musician" }, { "", "Voice" })),
          { "Musicians:", "Musician: Gil Hart", "Vocals: Gil Hart" }, { "Credits:" } },
        { "a sample rate stored as 174.4 by earlier versions is printed as 176.4kHz",
          withSession (element ("BitDepth", "24") + element ("SamplingRate", "174.4")),
          { "24-bit, 176.4kHz" }, { "24-bit, 174.4kHz" } },
        { "the songwriters are those of the work the recording names, wherever it stands",
          [] (DocumentParts& parts)
          {
              // Three works: the first has reference W-00001 and credits P-00002, the second has
              // no songwriters, and the third credits P-00003.
              parts.parties << party ("P-00002", "Gil Hart") << party ("P-00003", "Hal Moss");
              parts.songwriters = element ("MusicalWorkReference", "W-00001") + songwriter ("P-00002");
              parts.laterWorks = "<MusicalWork>" + element ("MusicalWorkReference", "W-00002") + "</MusicalWork>"
                                 "<MusicalWork>" + element ("MusicalWorkReference", "W-00003") + songwriter ("P-00003") + "</MusicalWork>";
              // The recording names the third work, so only its songwriter is listed, although
              // another work with a songwriter comes first.
              parts.recording << element ("SoundRecordingMusicalWorkReference", "W-00003");
          },
          { "(Hal Moss)" }, { "(Gil" } },
        { "unknown roles give no credits group",
          withSession ({}, contributor ("P-00002", { "NoSuchRole" }, { "Guitar" })),
          {}, { "Credits:", "Musicians:" } },
    };

    // Each case starts from a new default DocumentParts, so no change carries over into the next
    // case.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.rule);
        DocumentParts parts;
        testCase.change (parts);
        const auto body = bodyOf (report (parts));

        for (const auto& line : testCase.present)
            EXPECT_TRUE (body.contains (line)) << line << " missing from:\n" << body.joinIntoString ("\n");

        // absent entries are prefixes tested against every body line. "Label:" therefore rules out
        // any label line at all.
        for (const auto& prefix : testCase.absent)
            for (const auto& line : body)
                EXPECT_FALSE (line.startsWith (prefix)) << line << " found in:\n" << body.joinIntoString ("\n");
    }
}

TEST_F (ReportContent, readsADocumentWithoutItsMainElementsAsEmpty)
{
    // A root with no children: every missing list reads as empty, giving a blank title and artist,
    // zero sessions and an empty quoted title.
    juce::XmlElement document ("rin:RecordingInformationNotification");
    const auto body = bodyOf (readPages (write (document)));

    EXPECT_EQ (body, juce::StringArray ({ "Project Title:", "Project Artist:", "Total Sessions: 0", "Recording:", "\"\"" }))
        << body.joinIntoString ("\n");
    // Writing must not add the missing lists to the caller's document.
    EXPECT_EQ (document.getChildByName ("ProjectList"), nullptr);
    EXPECT_EQ (document.getChildByName ("SessionList"), nullptr);
}

//==============================================================================
TEST_F (ReportLayout, putsLabelsAtTheMarginAndValuesAtTheirIndent)
{
    const auto pages = report (fullDocument());

    const struct
    {
        const char* line;
        const char* label;
        int textSize;
    } cases[] = {
        { "Project Title: Night Drive", "Project Title: ", 13 },
        { "Comments: Good takes", "Comments: ", 11 },
        { "Producer: Dee Ray", "Producer: ", 11 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.line);
        const auto* line = findLine (pages, testCase.line);
        ASSERT_NE (line, nullptr);

        // Counts the label's words, two for "Project Title:", so words[labelWords] is the first
        // word of the value.
        const auto labelWords = juce::StringArray::fromTokens (juce::String (testCase.label).trim(), false).size();
        // Every label starts at the left margin, x = 30.
        EXPECT_NEAR (line->x(), 30.0, 0.5);
        // The value starts at 30 plus the truncated bold width of the label with an extra colon
        // appended, as in "Project Title: :". A measured width of 84.6, for example, would put the
        // value at 114.
        EXPECT_NEAR (line->words[labelWords].xMin, 30 + (int) textWidth (juce::String (testCase.label) + ":", true, testCase.textSize), 0.5);
    }

    for (const auto* text : { "\"Night Drive (Radio Edit)\"", "Recording:", "Tracking Session:", "24-bit, 96kHz, 29.97fps drop frame, DAT Tape" })
    {
        const auto* line = findLine (pages, text);
        ASSERT_NE (line, nullptr) << text;
        EXPECT_NEAR (line->x(), 30.0, 0.5) << text;
    }

    // Consecutive lines of one group are one line advance apart.
    const auto* title = findLine (pages, "Project Title: Night Drive");
    const auto* artist = findLine (pages, "Project Artist: The Lanterns");
    ASSERT_TRUE (title != nullptr && artist != nullptr);
    // One advance is 1.5 times the truncated bold height of a capital sample at the text size,
    // rounded up. A height of 9 gives 13.5 and so 14 points.
    EXPECT_NEAR (artist->bottom() - title->bottom(), std::ceil (1.5 * (int) textHeight ("LOREM IPSUM", true, 13)), 0.01);
}

TEST_F (ReportLayout, wrapsLongValuesWithoutLosingWordsOrPassingTheRightMargin)
{
    juce::StringArray words;

    for (int i = 0; i < 60; ++i)
        words.add ("word" + juce::String (i));

    const auto longComment = words.joinIntoString (" ");          // several times the wrap limit
    const auto mediumComment = words.joinIntoString (" ", 0, 16);  // ends between the margin and twice the wrap limit
    const auto shortComment = words.joinIntoString (" ", 0, 9);    // ends between the wrap limit and the margin
    const auto commentIndent = 30 + (int) textWidth ("Comments: :", true, 11);
    juce::String unbroken; // no space to cut at, ending just past the right margin after the label

    // Appends the letters of "unbroken" in turn, cycling through all eight. It stops at the first
    // length whose end, measured from the comment's indent, passes 585.
    while (commentIndent + (int) textWidth (unbroken, false, 11) <= 585)
        unbroken << "unbroken"[unbroken.length() % 8];

    // These assertions pin the premises of each case. 582 is the right margin, 612 minus 30, and
    // the other bounds are the ones the comments above name. If a font change moves a comment out
    // of its band, the test stops here instead of testing the wrong case.
    ASSERT_GT (30 + (int) textWidth (longComment, false, 11), 760);
    const auto mediumEnd = commentIndent + (int) textWidth (mediumComment, false, 11);
    ASSERT_TRUE (mediumEnd > 582 && mediumEnd < 760) << mediumEnd;
    const auto shortEnd = commentIndent + (int) textWidth (shortComment, false, 11);
    ASSERT_TRUE (shortEnd > 380 && shortEnd <= 582) << shortEnd;

    for (const auto& comment : { longComment, mediumComment, shortComment, unbroken })
    {
        SCOPED_TRACE (comment);
        DocumentParts parts;
        parts.sessions = "<Session>" + element ("Comment", comment) + "</Session>";
        const auto pages = report (parts);

        juce::String printed;
        int printedLines = 0;
        bool inComment = false;

        // Reads only the first page. Lines from the one starting "Comments:" up to the page number
        // are joined with spaces, so the result must equal the label plus the whole comment, with
        // no word lost or repeated.
        for (const auto& line : pages.front().lines)
        {
            if (line.text.startsWith ("Comments:"))
                inComment = true;
            else if (! inComment || line.text.startsWith ("Page "))
                continue;

            // Every printed line must end inside the right margin at 582.
            EXPECT_LE (line.right(), 582.0) << line.text;
            printed << (printed.isEmpty() ? "" : " ") << line.text;
            ++printedLines;
        }

        EXPECT_EQ (printed, "Comments: " + comment);

        if (comment == shortComment)
        {
            EXPECT_EQ (printedLines, 1);
        }
        else if (comment == unbroken)
        {
            // The word fits a line of its own, below its label.
            EXPECT_EQ (printedLines, 2);
        }
        else
        {
            EXPECT_GT (printedLines, 1);
        }
    }
}

TEST_F (ReportLayout, keepsEveryWordOfLongUserTextsInsideTheMarginInRegularTypeWhateverColonsTheyHold)
{
    // Values at 13 points from x 85 or more, and at 11 points: as they grow, the first
    // piece of a balanced cut would pass the margin for some of these lengths.
    const auto userText = [] (const juce::String& stem, int count)
    {
        juce::StringArray words;

        // Every fourth word ends with a colon. Count 5, for example, gives "Overdubs1 Overdubs2
        // Overdubs3 Overdubs4: Overdubs5". The bold check below fails if such a word is set as a
        // label.
        for (int i = 1; i <= count; ++i)
            words.add (stem + juce::String (i) + (i % 4 == 0 ? ":" : ""));

        return words.joinIntoString (" ");
    };

    // Text typed or pasted with line breaks: each of CRLF, LF and CR starts a line of its own.
    const juce::StringArray separators { " ", "\r\n", " ", " ", "\n", " ", "\r", " " };
    const auto brokenText = [&separators] (int count)
    {
        juce::String text ("Line1");

        // separators[i % 8] stands before word i. So Line4 follows an LF, Line6 follows a CR,
        // Line9 follows a CRLF, and every other word follows a space.
        for (int i = 2; i <= count; ++i)
            text << separators[i % separators.size()] << "Line" << i;

        return text;
    };

    const auto inXml = [] (const juce::String& text)
    {
        // An XML reader turns raw CR and CRLF in text into LF. Writing them as character
        // references keeps each kind through parsing.
        return text.replace ("\r", "&#13;").replace ("\n", "&#10;");
    };

    // What stands between a text's word (index - 1) and word index.
    const auto separatorBefore = [] (const juce::String& text, int index)
    {
        auto rest = text;

        for (int i = 0; i < index; ++i)
        {
            rest = rest.trimStart();
            rest = rest.substring (rest.indexOfAnyOf (" \r\n"));
        }

        return rest.substring (0, rest.length() - rest.trimStart().length());
    };

    // The line advance at 11 points, computed the same way as in the layout test above.
    const auto advance = std::ceil (1.5 * (int) textHeight ("LOREM IPSUM", true, 11));

    for (const auto count : { 9, 14, 19, 24 })
    {
        SCOPED_TRACE (count);

        const struct
        {
            // printedAfter is the bold label word that stands just before the value among the
            // printed words.
            juce::String printedAfter, text;
        } values[] {
            { "Comments:", userText ("Overdubs", count) },                 // 13 points
            { "Recording:", "\"" + userText ("Title", count) + "\"" },    // 13 points
            { "Session:", userText ("Venue", count) },                     // 11 points
            { "Comments:", userText ("Takes", count) },                    // 11 points
            { "Comments:", brokenText (count) },                           // 11 points, a second session
        };

        DocumentParts parts;
        // The default project ends with an empty <Comment/>, which this replaces with the long
        // comment.
        parts.project = parts.project.replace ("<Comment/>", element ("Comment", values[0].text));
        // The title text goes in without quotes. values[1] expects it as the report prints it,
        // between quotes.
        parts.recording = "<Title>" + element ("TitleText", userText ("Title", count)) + "</Title>";
        parts.sessions = "<Session>" + element ("VenueName", values[2].text) + element ("Comment", values[3].text) + "</Session>"
                       + "<Session>" + element ("Comment", inXml (values[4].text)) + "</Session>";
        const auto pdf = write (parts);
        const auto pages = readPages (pdf);

        // Only the report's own labels are set in bold.
        const juce::StringArray labels { "Credits List", "Project Title:", "Project Artist:", "Label:",
                                         "Total Sessions:", "Comments:", "Recording:", "Session:" };

        // A user word ending in a colon that was set in bold would show up here as a run not in
        // the list.
        for (const auto& run : boldRuns (pdf))
            EXPECT_TRUE (labels.contains (run)) << run;

        // The body's words; the frame's date and page number sit beyond the margin by design.
        const auto today = juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
        juce::Array<Word> printed;

        for (const auto& page : pages)
        {
            for (const auto& line : page.lines)
            {
                if (line.text == today || line.text.startsWith ("Page "))
                    continue;

                for (const auto& word : line.words)
                {
                    EXPECT_LE (word.xMax, 582.0) << word.text;
                    printed.add (word);
                }
            }
        }

        // Each value's words follow its label, all of them and in order.
        auto at = 0;

        for (const auto& value : values)
        {
            SCOPED_TRACE (value.text);
            auto words = juce::StringArray::fromTokens (value.text, " \r\n", {});
            words.removeEmptyStrings(); // between the CR and the LF of a CRLF

            // Moves to the next printed word equal to the label. "Comments:" appears three times,
            // so at carries on from the previous value to find each occurrence in turn.
            while (at < printed.size() && printed[at].text != value.printedAfter)
                ++at;

            // at points at the label, so the value needs words.size() more printed words after it.
            ASSERT_LT (at + words.size(), printed.size());

            for (int i = 0; i < words.size(); ++i)
                ASSERT_EQ (printed.getReference (at + 1 + i).text, words[i]);

            // A word after a line break starts the next line, one line below, at the margin.
            for (int i = 1; i < words.size(); ++i)
            {
                const auto& word = printed.getReference (at + 1 + i);
                const auto& before = printed.getReference (at + i);

                if (! separatorBefore (value.text, i).containsAnyOf ("\r\n"))
                    continue;

                SCOPED_TRACE (words[i]);
                EXPECT_NEAR (word.xMin, 30.0, 0.5);

                if (word.yMax > before.yMax) // else a new page
                {
                    EXPECT_NEAR (word.yMax - before.yMax, advance, 0.01);
                }
            }

            // Leaves at on the value's last word, so the search for the next label starts after
            // it.
            at += words.size();
        }
    }
}

TEST_F (ReportLayout, continuesAcrossPagesWithNumberedFrames)
{
    DocumentParts parts;
    juce::StringArray headings;

    for (int i = 1; i <= 12; ++i)
    {
        // The references run P-11 to P-112 and stay distinct: i = 1 gives P-11, and i = 11 gives
        // P-111.
        parts.parties << party ("P-1" + juce::String (i), "Player " + juce::String (i));
        parts.sessions << "<Session>" + element ("SessionType", "Take" + juce::String (i))
                              + element ("StartDateTime", "2024-01-01T00:00:00") + element ("BitDepth", "24")
                              + contributor ("P-1" + juce::String (i), { "StudioProducer", "Mixer", "Musician" }, { "Voice" })
                              + "</Session>";
        headings.add ("Take" + juce::String (i) + " Session:");
    }

    const auto pdf = write (parts);
    expectValidPdf (pdf);
    const auto pages = readPages (pdf);
    ASSERT_GT (pages.size(), 1u);
    // pdfinfo's page count must agree with the number of pages pdftotext found.
    EXPECT_EQ (pdfInfo (pdf, "Pages"), juce::String ((int) pages.size()));

    const auto* firstLine = findLine (pages, "Project Title: Night Drive");
    ASSERT_NE (firstLine, nullptr);

    for (size_t i = 0; i < pages.size(); ++i)
    {
        SCOPED_TRACE ("page " + juce::String ((int) i + 1));
        const auto& lines = pages[i].lines;
        // Every page carries the frame's title and its own page number at x = 560.
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const TextLine& l) { return l.text == "Credits List"; }));
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const TextLine& l)
                                  { return l.text == "Page " + juce::String ((int) i + 1) && std::abs (l.x() - 560) < 0.5; }));

        // Text never reaches down to the page number.
        for (const auto& line : lines)
        {
            if (! line.text.startsWith ("Page "))
            {
                EXPECT_LT (line.bottom(), 760.0) << line.text;
            }
        }
    }

    // Every session heading appears once and in order, whatever page it landed on.
    const auto body = bodyOf (pages);
    int previous = -1;

    for (const auto& heading : headings)
    {
        // indexOf gives -1 for a missing heading, which fails the comparison with previous.
        const auto index = body.indexOf (heading);
        EXPECT_GT (index, previous) << heading;
        previous = index;
    }

    // Index 3 is the fourth body line, after the project's title, artist and label. The default
    // project has no number, and its comment is empty.
    EXPECT_EQ (body.indexOf ("Total Sessions: 12"), 3);
}

TEST_F (ReportLayout, startsAFreshFramedPageWhenALineReachesTheBreakLine)
{
    // The two font pointers are filled in each pass, once that pass's writer has loaded the fonts.
    const FontOptions sizes { nullptr, nullptr, 12, 11 };
    // y is truncated after the advance, so a fractional advance costs its next whole point.
    const auto advance = (int) std::ceil (1.5 * (int) textHeight ("LOREM IPSUM", true, sizes.textSize));

    for (const auto breakExpected : { true, false })
    {
        SCOPED_TRACE (breakExpected ? "reaching 82" : "stopping at 83");
        const auto target = folder.getChildFile (breakExpected ? "break.pdf" : "nobreak.pdf");

        PDFWriter writer;
        ASSERT_EQ (writer.StartPDF (target.getFullPathName().toStdString(), ePDFVersion13), PDFHummus::eSuccess);

        auto options = sizes;
        options.regularFont = writer.GetFontForFile (defaultFonts.regularFontPath.toStdString(), 0);
        options.boldFont = writer.GetFontForFile (defaultFonts.boldFontPath.toStdString(), 0);

        int pageCount = 0;
        // Passing pageCount lets the writer count the pages it starts. The checks below expect 1
        // after this call when no break follows.
        auto* first = createNewPage (writer, pageCount);
        // y falls by one advance per line written. Starting one advance above 82 or 83 leaves y at
        // exactly 82 or 83 after the single line.
        int y = (breakExpected ? 82 : 83) + advance;

        const ReportLines lines { { "Comments: ", "last line" } };
        // The line is written on the first page in both cases. When y reaches 82, a new framed
        // page is started and y is reset to 675. At 83 the first page stays open.
        auto* current = writeTextToPage (writer, first, lines, y, options, pageCount);

        EXPECT_EQ (pageCount, breakExpected ? 2 : 1);
        EXPECT_EQ (y, breakExpected ? 675 : 83);

        // writeTextToPage returns the page that is open now, possibly a new one, and the caller
        // must write and release it before EndPDF.
        writer.WritePageAndRelease (current);
        ASSERT_EQ (writer.EndPDF(), PDFHummus::eSuccess);

        expectValidPdf (target);
        const auto pages = readPages (target);
        ASSERT_EQ (pages.size(), breakExpected ? 2u : 1u);
        EXPECT_EQ (pages.front().body, juce::StringArray ({ "Comments: last line" }));

        if (breakExpected)
        {
            // The new page holds the frame only, and nothing of the body.
            EXPECT_TRUE (pages.back().body.isEmpty()) << pages.back().body.joinIntoString ("\n");
            EXPECT_NE (findLine (pages, "Page 2"), nullptr);
        }
    }
}

//==============================================================================
// Text in every script.

/** The text that pdftotext reads from a PDF, in reading order, without the direction marks
    that it adds around right-to-left lines and with each run of white space as one space. */
juce::String textOf (const juce::File& pdf)
{
    auto text = runTool ({ "pdftotext", "-enc", "UTF-8", pdf.getFullPathName(), "-" }).output;

    // Unicode's left-to-right and right-to-left marks, and the embedding, pop and override
    // controls from U+202A to U+202E.
    for (const auto mark : { 0x200e, 0x200f, 0x202a, 0x202b, 0x202c, 0x202d, 0x202e })
        text = text.removeCharacters (juce::String::charToString ((juce::juce_wchar) mark));

    // Splitting on any white space and rejoining with single spaces makes the text independent of
    // how pdftotext spaces and breaks lines.
    auto words = juce::StringArray::fromTokens (text, " \t\r\n", {});
    words.removeEmptyStrings();
    return words.joinIntoString (" ");
}

juce::StringArray embeddedFonts (const juce::File& pdf)
{
    juce::StringArray fonts;

    // Keeps the name after the subset tag's "+", up to the first space. A font embedded without a
    // subset tag has no "+" and is not listed.
    for (const auto& line : juce::StringArray::fromLines (runTool ({ "pdffonts", pdf.getFullPathName() }).output))
        if (line.contains ("+"))
            fonts.add (line.fromFirstOccurrenceOf ("+", false, false).upToFirstOccurrenceOf (" ", false, false));

    return fonts;
}

const juce::String flamingo (juce::CharPointer_UTF8 ("Flamingo \xf0\x9f\xa6\xa9 take")); // no installed font has U+1F9A9

TEST_F (ReportContent, printsEveryScriptInReadingOrderAndAMarkWhereNoFontHasTheCharacter)
{
    const struct
    {
        const char* script;
        juce::String name;
    } names[] {
        { "Japanese", juce::CharPointer_UTF8 ("\xe5\xb1\xb1\xe7\x94\xb0\xe8\x8a\xb1\xe5\xad\x90\xe3\x81\xa8\xe3\x82\xb9\xe3\x82\xbf\xe3\x82\xb8\xe3\x82\xaa") },
        { "Chinese", juce::CharPointer_UTF8 ("\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e\xe7\x9a\x84\xe5\xbd\x95\xe9\x9f\xb3\xe5\xae\xa4") },
        { "Korean", juce::CharPointer_UTF8 ("\xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80 \xec\x84\x9c\xec\x9a\xb8 \xeb\x85\xb9\xec\x9d\x8c\xec\x8b\xa4") },
        { "Arabic", juce::CharPointer_UTF8 ("\xd9\x85\xd8\xad\xd9\x85\xd8\xaf \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85") },
        { "Hebrew", juce::CharPointer_UTF8 ("\xd7\x93\xd7\x95\xd7\x93 \xd7\x9b\xd7\x94\xd7\x9f") },
        { "Hindi", juce::CharPointer_UTF8 ("\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\xb9\xe0\xa5\x81\xe0\xa4\xb2 \xe0\xa4\xb6\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xae\xe0\xa4\xbe \xe0\xa4\x95\xe0\xa4\xbf\xe0\xa4\xa4\xe0\xa4\xbe\xe0\xa4\xac") },
        { "Greek", juce::CharPointer_UTF8 ("\xce\xa3\xce\xbf\xcf\x86\xce\xaf\xce\xb1 \xce\xa0\xce\xb1\xcf\x80\xce\xb1\xce\xb4\xcf\x8c\xcf\x80\xce\xbf\xcf\x85\xce\xbb\xce\xbf\xcf\x85") },
        { "Cyrillic", juce::CharPointer_UTF8 ("\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9 \xd0\xa8\xd0\xbe\xd1\x81\xd1\x82\xd0\xb0\xd0\xba\xd0\xbe\xd0\xb2\xd0\xb8\xd1\x87") },
    };

    // Each name is a credited contributor; the session's type (a bold heading) is Japanese
    // and its room Korean, and its comment holds a character that no font has.
    DocumentParts parts;
    juce::String contributors;

    // The references run from P-10000 to P-10007, one per script, each credited as a producer of
    // the one session.
    for (int i = 0; i < (int) std::size (names); ++i)
    {
        const auto reference = "P-1" + juce::String (i).paddedLeft ('0', 4);
        parts.parties << party (reference, names[i].name);
        contributors << contributor (reference, { "StudioProducer" }, {});
    }

    parts.sessions = "<Session>" + element ("SessionType", juce::CharPointer_UTF8 ("\xe9\x8c\xb2\xe9\x9f\xb3"))
                   + element ("VenueName", "Studio A") + element ("VenueRoom", juce::CharPointer_UTF8 ("\xeb\x85\xb9\xec\x9d\x8c\xec\x8b\xa4"))
                   + element ("Comment", flamingo) + contributors + "</Session>";

    const auto document = parts.build();
    const auto pdf = folder.getChildFile ("scripts.pdf");
    // The result is kept whole so its notPrintedWhole list can be checked as well as its success.
    const auto result = writePDF (pdf, document.get());
    ASSERT_TRUE (result);
    expectValidPdf (pdf);

    const auto text = textOf (pdf);

    for (const auto& name : names)
        EXPECT_TRUE (text.contains (name.name)) << name.script << " missing from:\n" << text;

    for (const auto* line : { "\xe9\x8c\xb2\xe9\x9f\xb3 Session:", "Studio A, \xeb\x85\xb9\xec\x9d\x8c\xec\x8b\xa4" })
        EXPECT_TRUE (text.contains (juce::CharPointer_UTF8 (line))) << line << " missing from:\n" << text;

    // The flamingo is printed as a replacement mark, and said to be.
    EXPECT_TRUE (text.contains (flamingo.replace (juce::CharPointer_UTF8 ("\xf0\x9f\xa6\xa9"), juce::CharPointer_UTF8 ("\xef\xbf\xbd")))) << text;
    // The entry names the session by its position and the field by its label, then gives the value
    // and the missing code point.
    EXPECT_EQ (result.notPrintedWhole, juce::StringArray ("Session 1, Comments: " + flamingo + " (U+1F9A9)"));

    const auto fonts = embeddedFonts (pdf);

    // One embedded font per script family shows that a fallback is chosen for each character the
    // default fonts lack.
    for (const auto* font : { "LiberationSans", "LiberationSans-Bold", "DejaVuSans", "Lohit-Devanagari", "DroidSansFallback", "NanumGothic" })
        EXPECT_TRUE (fonts.contains (font)) << font << " not in " << fonts.joinIntoString (", ");
}

TEST_F (ReportContent, writesAValidFileWhateverSequencesOfCharactersTheUserTyped)
{
    const char* const texts[] {
        "\xcc\x81" "a mark with nothing before it",                                         // U+0301 first
        "\xe2\x80\xae" "override never closed \xe2\x81\xa7\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",   // RLO, RLI, Hebrew
        "\xe0\xa5\x8d\xe0\xa4\x95 a virama first",                                          // U+094D U+0915
        "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 family",  // ZWJ sequence
        "\xf0\x9f\x87\xb3\xf0\x9f\x87\xb4\xf0\x9f\x87\xb3 flags",                           // regional indicators
        "\xe2\x98\xba\xef\xb8\x8e text style",                                              // variation selector
        "\xd8\xba\xd8\xb1\xd9\x81\xd8\xa9 2, Studio (A) \xd9\xa3",                          // Arabic, digits, Latin
        "\xef\xbf\xbe\xf3\xb0\x80\x80 noncharacter and private use",                        // U+FFFE, U+F0000
        "\t\x01 controls",
    };

    DocumentParts parts;
    // The override that is never closed also serves as the recording's title, so the title line
    // and its quotes meet it too.
    parts.recording = "<Title><TitleText>" + juce::String (juce::CharPointer_UTF8 (texts[1])) + "</TitleText></Title>";

    // Each text becomes a session's type, which is printed as a bold heading, and its comment
    // repeated twelve times.
    for (const auto* text : texts)
        parts.sessions << "<Session>" << element ("SessionType", juce::CharPointer_UTF8 (text))
                       << element ("Comment", juce::String::repeatedString (juce::CharPointer_UTF8 (text), 12)) << "</Session>";

    // A right-to-left word wider than a line.
    parts.sessions << "<Session>" << element ("Comment", juce::String::repeatedString (juce::CharPointer_UTF8 ("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"), 80))
                   << "</Session>";

    const auto document = parts.build();
    ASSERT_NE (document, nullptr);
    const auto pdf = folder.getChildFile ("awkward.pdf");
    ASSERT_TRUE (writePDF (pdf, document.get()));
    expectValidPdf (pdf);
    // The sessions must fill more than one page, so page breaks inside such text are exercised as
    // well.
    EXPECT_GT (readPages (pdf).size(), 1u);

    // Invisible controls are not read back as part of the glyphs next to them (a glyph has one
    // text for the whole file), and an emoji sequence that no font has is one mark.
    const auto text = textOf (pdf);
    EXPECT_FALSE (text.containsAnyOf (juce::CharPointer_UTF8 ("\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9"))) << text;
    EXPECT_TRUE (text.contains (juce::CharPointer_UTF8 (" \xef\xbf\xbd family"))) << text;
}

//==============================================================================
// What a reader takes from the written file: each font's codes, glyphs and widths as qpdf
// reads them, and the characters that pdftotext copies out.

/** A font of a PDF: its name without the subset tag, each code with the text that its
    ToUnicode map gives it (a code listed twice is kept twice), and each code's width. */
struct EmbeddedFont
{
    juce::String name;
    // True for a Type0 font, whose codes are glyph ids with widths in its descendant's /W array.
    // False for a simple font with /FirstChar and /Widths.
    bool isCid = false;
    std::vector<std::pair<unsigned int, std::u32string>> toUnicode;
    std::map<unsigned int, int> widths;
};

std::u32string fromUtf16Hex (const juce::String& hex)
{
    std::u16string units;

    // Reads four hex digits per UTF-16 unit and ignores a trailing partial group. "00410042" gives
    // the units for A and B.
    for (int i = 0; i + 4 <= hex.length(); i += 4)
        units.push_back ((char16_t) hex.substring (i, i + 4).getHexValue32());

    // Converting through JUCE's UTF-16 reader joins surrogate pairs, so the result holds one
    // element per code point.
    const juce::String text (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (units.c_str())));
    std::u32string characters;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        characters.push_back ((char32_t) p.getAndAdvance());

    return characters;
}

/** Each code of a ToUnicode CMap with its text, from its bfchar and bfrange entries. */
std::vector<std::pair<unsigned int, std::u32string>> readToUnicode (const juce::String& cmap)
{
    std::vector<std::pair<unsigned int, std::u32string>> entries;
    juce::StringArray tokens;
    // Spaces placed around "<" and ">" split tokens that touch brackets, so "<01><0041>" becomes
    // two tokens.
    tokens.addTokens (cmap.replace ("<", " <").replace (">", "> "), " \r\n\t", {});
    tokens.removeEmptyStrings();

    const auto hexOf = [] (const juce::String& token) { return token.trimCharactersAtStart ("<").trimCharactersAtEnd (">"); };
    juce::String section;

    for (int i = 0; i < tokens.size(); ++i)
    {
        // Any token starting with "begin" switches the section, so entries of codespace ranges and
        // other sections are skipped.
        if (tokens[i].startsWith ("begin"))
            section = tokens[i];
        else if (section == "beginbfchar" && tokens[i].startsWith ("<") && i + 1 < tokens.size())
            entries.emplace_back ((unsigned int) hexOf (tokens[i]).getHexValue32(), fromUtf16Hex (hexOf (tokens[i + 1]))), ++i;
        else if (section == "beginbfrange" && tokens[i].startsWith ("<") && i + 2 < tokens.size())
        {
            const auto first = (unsigned int) hexOf (tokens[i]).getHexValue32();
            const auto last = (unsigned int) hexOf (tokens[i + 1]).getHexValue32();
            auto text = fromUtf16Hex (hexOf (tokens[i + 2]));

            // Each code after the first gets the text with its last character raised by one. <03>
            // <05> <0041> gives A, B and C for codes 3, 4 and 5.
            for (auto code = first; code <= last && ! text.empty(); ++code, ++text.back())
                entries.emplace_back (code, text);

            i += 2;
        }
    }

    return entries;
}

std::vector<EmbeddedFont> fontsOf (const juce::File& pdf)
{
    // qpdf's JSON version 2 output with stream data decoded and included inline, so each stream's
    // bytes appear base64-encoded under stream.data.
    const auto json = juce::JSON::parse (runTool ({ "qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                                                    "--decode-level=generalized", pdf.getFullPathName() }).output);
    // The "qpdf" key holds an array whose second element maps keys such as "obj:5 0 R" to objects.
    const auto objects = json["qpdf"][1];
    // Looks up an indirect reference by its "N G R" text. A stream keeps its dictionary under
    // stream.dict, and any other object keeps it under value.
    const auto dictionaryOf = [&objects] (const juce::var& reference)
    {
        const auto object = objects[juce::Identifier ("obj:" + reference.toString())];
        return object.hasProperty ("stream") ? object["stream"]["dict"] : object["value"];
    };

    std::vector<EmbeddedFont> fonts;

    for (const auto& property : objects.getDynamicObject()->getProperties())
    {
        const auto& value = property.value["value"];

        // Descendant CIDFontType2 objects are skipped because their widths are read through the
        // Type0 font that refers to them.
        if (value["/Type"] != juce::var ("/Font") || value["/Subtype"] == juce::var ("/CIDFontType2"))
            continue;

        EmbeddedFont font;
        // The subset tag before "+" is removed, so the name matches the PostScript name of the
        // font file.
        font.name = value["/BaseFont"].toString().fromFirstOccurrenceOf ("+", false, false);
        font.isCid = value["/Subtype"] == juce::var ("/Type0");

        juce::MemoryOutputStream cmap;
        juce::Base64::convertFromBase64 (cmap, objects[juce::Identifier ("obj:" + value["/ToUnicode"].toString())]["stream"]["data"].toString());
        font.toUnicode = readToUnicode (cmap.toString());

        if (font.isCid)
        {
            const auto widths = dictionaryOf (value["/DescendantFonts"][0])["/W"];

            // A /W array mixes two forms: "c [w1 w2 …]" gives consecutive codes from c, and "c1 c2
            // w" gives every code from c1 to c2 one width. [3 [500 600] 10 12 250] sets codes 3
            // and 4 to 500 and 600, and codes 10 to 12 to 250.
            for (int i = 0; i < widths.size();)
            {
                const auto first = (unsigned int) (int) widths[i];

                if (widths[i + 1].isArray())
                {
                    for (int k = 0; k < widths[i + 1].size(); ++k)
                        font.widths[first + (unsigned int) k] = (int) widths[i + 1][k];

                    i += 2;
                }
                else
                {
                    for (auto code = first; code <= (unsigned int) (int) widths[i + 1]; ++code)
                        font.widths[code] = (int) widths[i + 2];

                    i += 3;
                }
            }
        }
        else
        {
            const auto widths = value["/Widths"];

            for (int i = 0; i < widths.size(); ++i)
                font.widths[(unsigned int) ((int) value["/FirstChar"] + i)] = (int) widths[i];
        }

        fonts.push_back (std::move (font));
    }

    return fonts;
}

/** Every font of the file maps each code to one glyph, and gives each code the width of
    that glyph in the font file it came from: the CID's glyph in a CID font, the glyph of
    the code's character in a simple one. */
void expectEachCodeToStandForOneGlyphOfItsOwnWidth (const juce::File& pdf)
{
    juce::TemporaryFile scratch (".pdf");
    PDFWriter reference;
    // A throwaway writer, used only to open the same font files and read their FreeType faces.
    reference.StartPDF (scratch.getFile().getFullPathName().toStdString(), ePDFVersion13);

    juce::StringArray paths { defaultFonts.regularFontPath, defaultFonts.boldFontPath };

    for (const auto& fallback : defaultFonts.fallbackFonts)
        paths.addArray ({ fallback.regularPath, fallback.boldPath });

    std::map<juce::String, FreeTypeFaceWrapper*> filesByName;

    // Faces are keyed by PostScript name, which the PDF's font names show after the subset tag.
    // Empty fallback paths are skipped.
    for (const auto& path : paths)
        if (auto* font = path.isNotEmpty() ? reference.GetFontForFile (path.toStdString(), 0) : nullptr)
            filesByName[FT_Get_Postscript_Name (*font->GetFreeTypeFont())] = font->GetFreeTypeFont();

    const auto fonts = fontsOf (pdf);
    ASSERT_FALSE (fonts.empty());

    for (const auto& font : fonts)
    {
        SCOPED_TRACE ((font.isCid ? "CID font " : "simple font ") + font.name);
        auto* file = filesByName[font.name];
        ASSERT_NE (file, nullptr);
        std::set<unsigned int> codes;

        for (const auto& [code, text] : font.toUnicode)
        {
            // The set catches a code that the ToUnicode map lists twice, which readToUnicode
            // deliberately keeps.
            EXPECT_TRUE (codes.insert (code).second) << "code " << code << " is mapped twice";
            ASSERT_FALSE (text.empty());

            // In a CID font the code is the glyph id itself. In a simple font the glyph is found
            // by looking up the code's first character in the face.
            const auto glyph = font.isCid ? code : FT_Get_Char_Index (*file, (FT_ULong) text.front());
            const auto width = font.widths.find (code);
            ASSERT_NE (width, font.widths.end()) << "code " << code << " has no width";
            EXPECT_EQ (width->second, file->GetGlyphWidth (glyph)) << "code " << code;
        }
    }

    reference.Reset();
}

/** The characters of a text that a reader sees, counted: neither white space, nor line
    breaks and controls, nor the invisible characters that steer joining, direction and
    variants (ZWJ, ZWNJ, the soft hyphen, variation selectors, CGJ). */
std::map<char32_t, int> visibleCharacters (const juce::String& text)
{
    std::map<char32_t, int> counts;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (UChar32) p.getAndAdvance();
        const auto type = u_charType (c);
        // 0x34F is the combining grapheme joiner, and the two ranges are the variation selectors.
        // All three are marks by category, so the category test alone would count them.
        const auto invisible = type == U_FORMAT_CHAR || type == U_CONTROL_CHAR || type == U_SPACE_SEPARATOR
                            || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR || c == 0x34f
                            || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef);

        if (! invisible)
            ++counts[(char32_t) c];
    }

    return counts;
}

juce::String describe (const std::map<char32_t, int>& counts)
{
    juce::String text;

    // One line per character: the character, its code point in upper-case hex, and its count.
    for (const auto& [c, count] : counts)
        text << juce::String::charToString ((juce::juce_wchar) c) << " (U+" << juce::String::toHexString ((int) c).toUpperCase() << ") x" << count << "\n";

    return text;
}

TEST_F (ReportContent, printsAndReadsBackExactlyWhatEachValueHoldsWhateverScriptsMix)
{
    const auto u = [] (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); };
    const struct
    {
        const char* what;
        juce::StringArray values;              // session comments, in one document
        juce::String latin = {};               // a value of the document that must stand where it stands alone
        juce::StringArray lines = {};          // lines that the body must hold, in this order
        juce::String firstWordOfLastLine = {}; // the leftmost word of the document's last line
    } cases[] {
        { "an Arabic name with round brackets before a Latin value",
          { u ("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 Remix (\xd9\x86\xd8\xb3\xd8\xae\xd8\xa9)"), "Live (2024)" }, "Live (2024)" },
        { "Hebrew with square brackets and guillemets before a Latin value",
          { u ("\xd7\x9e\xd7\x99\xd7\xa7\xd7\xa1 Remix [\xd7\x92\xd7\xa8\xd7\xa1\xd7\x94] Live \xc2\xab\xd7\x97\xd7\x99\xc2\xbb"), u ("Live [2024] \xc2\xabx\xc2\xbb") },
          u ("Live [2024] \xc2\xabx\xc2\xbb") },
        { "a right-to-left bracket, then a left-to-right one",
          { u ("\xd7\x90\xd7\x91 x (\xd7\x92)"), u ("(x) \xd7\xa9") } },
        { "a reph over a vowel sign", { u ("\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xac\xe0\xa5\x88") } },
        { "a consonant alone, then in a cluster whose parts have no glyph of their own",
          { u ("\xe0\xa4\x95"), u ("\xe0\xa4\x95\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xae\xe0\xa5\x87") } },
        { "conjuncts, then a short word with their first consonant",
          { u ("\xe0\xa4\xa7\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xae\xe0\xa5\x87\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x8d\xe0\xa4\xb0"),
            u ("\xe0\xa4\xa7\xe0\xa4\xa8") } },
        { "an Arabic mark, then a lam-alef", { u ("\xd8\xa8\xd9\x8b"), u ("\xd9\x84\xd9\x8b\xd8\xa7") } },
        { "characters that share a glyph with another",
          { u ("1\xe2\x81\x84" "2"), u ("1\xe2\x88\x95" "2"), u ("a\xc2\xb7" "b\xe2\x88\x99" "c"), u ("x\xc2\xa0y;\xcd\xbe") } },
        { "line and paragraph separators and a next-line control",
          { u ("abc\xe2\x80\xa8" "def"), u ("x\xc2\x85y"), u ("ab\xe2\x80\xa9\xd7\x90\xd7\x91 12 c") },
          {}, { "Comments: abc", "def", "Comments: x", "y", "Comments: ab" }, "c" },
        { "a soft hyphen inside a word", { u ("co\xc2\xad" "operation") }, {}, { "Comments: cooperation" } },
    };

    const auto documentOf = [] (const juce::StringArray& comments)
    {
        DocumentParts parts;

        for (const auto& comment : comments)
            parts.sessions << "<Session>" << element ("Comment", comment) << "</Session>";

        return parts;
    };

    // Fixes the frame's date for the whole test. juce::Time counts months from zero, which is why
    // the date looked for below has its month one higher than the argument.
    const ScopedReportDate date (juce::Time (2001, 1, 3, 12, 0));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto pdf = write (documentOf (c.values), "values.pdf");
        expectValidPdf (pdf);
        expectEachCodeToStandForOneGlyphOfItsOwnWidth (pdf);

        // Each value's characters are read back, none lost and none gained: the file holds
        // those of the same document without the values, and theirs.
        juce::StringArray none;

        // The same number of sessions with empty comments gives the characters that the frame,
        // labels and session lines add on their own.
        for (int i = 0; i < c.values.size(); ++i)
            none.add ({});
        auto expected = visibleCharacters (textOf (write (documentOf (none), "without.pdf")));

        for (const auto& value : c.values)
            for (const auto& [character, count] : visibleCharacters ("Comments:" + value))
                expected[character] += count;

        const auto read = visibleCharacters (textOf (pdf));
        EXPECT_EQ (read, expected) << "read:\n" << describe (read) << "expected:\n" << describe (expected);

        // The Latin value and the date stand where they stand without what comes before them.
        const auto pages = readPages (pdf);

        if (c.latin.isNotEmpty())
        {
            const auto alone = readPages (write (documentOf ({ c.latin }), "alone.pdf"));

            // Compares each word's right edge with a document holding only the Latin value.
            // Right-to-left text before it must not move the value, or the frame's date, by more
            // than 0.01 points.
            for (const auto& text : { "Comments: " + c.latin, juce::String ("2001-02-03") })
            {
                const auto* line = findLine (pages, text);
                const auto* reference = findLine (alone, text);
                EXPECT_TRUE (line != nullptr && reference != nullptr) << text << " not in:\n" << bodyOf (pages).joinIntoString ("\n");

                for (int i = 0; line != nullptr && reference != nullptr && i < line->words.size(); ++i)
                    EXPECT_NEAR (line->words[i].xMax, reference->words[i].xMax, 0.01) << text;
            }
        }

        const auto body = bodyOf (pages);
        int from = 0;

        for (const auto& line : c.lines)
        {
            const auto at = body.indexOf (line, false, from);
            EXPECT_GE (at, 0) << line << " not in order in:\n" << body.joinIntoString ("\n");
            // from only moves forward, so a line that is not found, with index -1, does not
            // restart the search from the top.
            from = juce::jmax (from, at + 1);
        }

        if (c.firstWordOfLastLine.isNotEmpty())
        {
            // The page number is the last line from the top, so the line at size() - 2 is the last
            // body line.
            EXPECT_EQ (pages.back().lines[pages.back().lines.size() - 2].words.getFirst().text, c.firstWordOfLastLine);
        }
    }
}

TEST_F (ReportLayout, wrapsAHeadingTooLongForItsLineInsideThePage)
{
    const auto type = juce::String::repeatedString ("Overdub ", 30) + "Vocals";
    DocumentParts parts;
    parts.sessions = "<Session>" + element ("SessionType", type) + element ("Comment", "after") + "</Session>";

    const auto pages = report (parts);
    juce::StringArray words;

    for (const auto& page : pages)
    {
        for (const auto& line : page.lines)
        {
            for (const auto& word : line.words)
            {
                // Only the page's right edge at 612 is checked here, not the 582 margin.
                EXPECT_LE (word.xMax, 612) << word.text;
                words.add (word.text);
            }
        }
    }

    // Joining all printed words checks that the heading's words, its "Session:" label and the
    // following comment appear in order, with none lost.
    EXPECT_TRUE (words.joinIntoString (" ").contains (type + " Session: Comments: after")) << words.joinIntoString (" ");
}

//==============================================================================
// Texts built to break a bidirectional algorithm, a shaper or a line cutter.

juce::String repeated (std::initializer_list<juce::juce_wchar> characters, int times)
{
    juce::String once;

    for (const auto c : characters)
        once += juce::String::charToString (c);

    return juce::String::repeatedString (once, times);
}

juce::String distinctPrivateUseCharacters (int count)
{
    juce::String text;

    // Consecutive code points from U+F0000 up, all distinct, so any list of characters without a
    // glyph grows with count.
    for (int i = 0; i < count; ++i)
        text += juce::String::charToString ((juce::juce_wchar) (0xf0000 + i));

    return text;
}

// An export can run on any host thread, whose stack is left full of whatever ran there
// before; freed memory is filled with garbage too, so that reading it shows.
void runOnAUsedThread (size_t stackBytes, std::function<void()> work)
{
    struct Call
    {
        std::function<void()> work;

        static void* run (void* call)
        {
            {
                // Fills 256 KiB of the new thread's stack with a pattern before the work runs, so
                // a read of uninitialised stack finds non-zero bytes. volatile keeps the stores
                // from being removed.
                volatile unsigned char garbage[256 * 1024];

                for (size_t i = 0; i < sizeof (garbage); ++i)
                    garbage[i] = (unsigned char) (0xa5 ^ i);
            }

            static_cast<Call*> (call)->work();
            return nullptr;
        }
    } call { std::move (work) };

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, stackBytes);
    // M_PERTURB makes glibc fill memory with patterns from this byte when it is allocated and when
    // it is freed. It is set back to 0 after the thread ends, so other tests run without it.
    mallopt (M_PERTURB, 0xa5);

    pthread_t thread;
    // A failed ASSERT here returns from this helper only, so the calling test goes on and then
    // fails on its own result checks.
    ASSERT_EQ (pthread_create (&thread, &attributes, &Call::run, &call), 0);
    pthread_join (thread, nullptr);

    mallopt (M_PERTURB, 0);
    pthread_attr_destroy (&attributes);
}

TEST_F (ReportContent, printsAnyTextOfAnyLengthIntoAValidFileAndNamesWhatItLeftOutBriefly)
{
    const juce::juce_wchar alef = 0x05d0, lre = 0x202a, rle = 0x202b, pdf = 0x202c, lro = 0x202d, rli = 0x2067, pdi = 0x2069;

    const struct
    {
        const char* what;
        juce::String comment;
        juce::String notPrinted; // the code points that the closing message names, if any
    } cases[] {
        { "embeddings up to the limit, then an isolate", repeated ({ lre }, 63) + repeated ({ rli, pdi }, 1), {} },
        { "overrides up to the limit, then an isolate", repeated ({ lro }, 63) + repeated ({ rli, pdi, alef }, 1), {} },
        { "embeddings, a bracket, isolates and a pop", repeated ({ rle }, 63) + "(" + repeated ({ rli }, 2) + repeated ({ pdf }, 1) + "a", {} },
        { "a hundred thousand bracket pairs", repeated ({ alef }, 1) + repeated ({ '(', ')' }, 100000), {} },
        { "forty thousand marks on one base", repeated ({ alef }, 1) + repeated ({ 0x05b8 }, 40000), "U+05B8" },
        { "forty thousand marks on one Latin base", "a" + repeated ({ 0x0301 }, 40000), "U+0301" },
        { "marks and joiners on one base", repeated ({ 0x0633 }, 1) + repeated ({ 0x064e, 0x200c }, 40000), "U+064E" },
        { "conjuncts joined again and again", repeated ({ 0x0930, 0x094d, 0x200d }, 20000), {} },
        { "one long word", repeated ({ 'x' }, 128000), {} },
        { "one long shaped word", repeated ({ 0x0633, 0x0644, 0x0627, 0x0645 }, 8000), {} },
        { "many words", repeated ({ 'l', 'o', 'r', 'e', 'm', ' ' }, 20000), {} },
        { "many characters that no font has", distinctPrivateUseCharacters (32000), "U+F0000, U+F0001" },
        { "a letter with three hundred joiners", "a" + repeated ({ 0x034f }, 300), "U+034F" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        DocumentParts parts;
        parts.project = element ("Title", "Hard Texts") + element ("Comment", "-");
        auto document = parts.build();
        // The comment's text is set directly on the parsed element. Control characters and lone
        // marks therefore need no escaping and reach the report exactly as built.
        auto* comment = document->getChildByName ("ProjectList")->getChildByName ("Project")->getChildByName ("Comment");
        comment->deleteAllChildElements();
        comment->addTextElement (c.comment);

        const auto target = folder.getChildFile ("hard.pdf");
        ReportResult result;

        // A megabyte of stack is less than any host gives its threads.
        runOnAUsedThread (1024 * 1024, [&] { result = writePDF (target, document.get()); });

        ASSERT_TRUE (result);
        expectValidPdf (target);

        const auto text = runTool ({ "pdftotext", "-enc", "UTF-8", target.getFullPathName(), "-" });
        EXPECT_EQ (text.exitCode, 0);
        // On failure only the first 2000 characters of the output are printed, since some of these
        // texts run to megabytes.
        EXPECT_FALSE (text.output.contains ("Illegal entry")) << text.output.substring (0, 2000);
        EXPECT_TRUE (text.output.contains ("Credits List"));

        const auto message = result.describeWhatWasNotPrinted();
        // The closing message stays under 2000 characters even with 32000 distinct missing
        // characters. As the private-use case expects, it names only the first code points.
        EXPECT_LT (message.length(), 2000) << message.substring (0, 4000);

        if (c.notPrinted.isEmpty())
            EXPECT_TRUE (message.isEmpty()) << message;
        else
            EXPECT_TRUE (message.contains ("Project, Comments: ") && message.contains (c.notPrinted)) << message;
    }
}

/** Words, numbers and punctuation in Latin, Hebrew and Arabic without a line break, the first
    word in Latin or Hebrew, at least length characters. */
std::u32string wordsInFourScripts (int first, size_t length)
{
    const std::u32string words[] { U"studio", U"\u05e9\u05dc\u05d5\u05dd", U"\u0633\u0644\u0627\u0645", U"2024",
                                   U"take", U"\u05d3\u05d5\u05d3", U"3.5", U"\u0645\u062d\u0645\u062f" };
    const std::u32string gaps[] { U" ", U", ", U" - ", U". " };

    std::u32string text;
    // Seeded from first, so every call with the same arguments gives the same text.
    juce::Random random (first + 7);

    // Whole words and gaps are appended until the length is reached, so the text can run past
    // length by up to one word and gap.
    for (int i = 0; text.size() < length; ++i)
    {
        text += i == 0 ? words[first] : words[random.nextInt ((int) std::size (words))];
        text += gaps[random.nextInt ((int) std::size (gaps))];
    }

    return text;
}

std::u32string repeatedText (const std::u32string& once, size_t times)
{
    std::u32string text;

    for (size_t i = 0; i < times; ++i)
        text += once;

    return text;
}

TEST (ReportBidi, ordersLongParagraphsAsIcuOrdersThemWhole)
{
    // Up to the longest whole paragraph, ICU's levels on the whole text whatever crosses a
    // thousand characters; beyond it, the same where open controls, numbers and marks cross
    // the cuts between stretches.
    const auto beyond = (size_t) BidiParagraph::longestWholeParagraph * 5 / 2;

    const struct
    {
        const char* name;
        std::u32string text;
    } cases[] {
        { "words, Latin first", wordsInFourScripts (0, 6000) },
        { "words, Hebrew first", wordsInFourScripts (1, 6000) },
        { "a bracket pair after a thousand Hebrew letters", U"x " + repeatedText (U"\u05d0", 1015) + U" (\u05d1\u05d2 ef) z" },
        { "a vowel mark on each Arabic letter", U"a  " + repeatedText (U"\u0628\u064e", 600) },
        { "a number list after Hebrew", U"a \u05d0\u05d1 " + repeatedText (U"12, ", 300) },
        { "an override, an isolate and an embedding open across a thousand characters",
          U"go \u202e" + wordsInFourScripts (0, 900) + U"\u202c \u2067" + wordsInFourScripts (1, 900)
              + U"\u2069 \u202b" + wordsInFourScripts (0, 900) + U"\u202c done" },
        { "brackets, numbers, an isolate and an override across a thousand characters",
          wordsInFourScripts (0, 950) + U"(\u05d0 1, 2, 3 \u2067abc \u202e" + wordsInFourScripts (1, 300)
              + U"\u202c\u2069 ef) 4, 5 " + wordsInFourScripts (1, 2000) },
        { "an override open across every stretch", U"go \u202e" + wordsInFourScripts (0, beyond) + U"\u202c done" },
        { "an isolate open across every stretch", U"go \u2067" + wordsInFourScripts (1, beyond) + U"\u2069 done" },
        { "a first-strong isolate whose first letter comes after a stretch",
          U"go \u2068" + repeatedText (U"1 ", beyond / 2) + U"\u05d0\u2069 done" },
        { "bracket pairs holding the only neighbouring letters", U"x " + repeatedText (U"(ab \u05d0), 12, ", beyond / 14) },
        { "a long number list after Hebrew", U"a \u05d0\u05d1 " + repeatedText (U"12, ", beyond / 4) },
        { "a vowel mark on each of many Arabic letters", U"a  " + repeatedText (U"\u0628\u064e", beyond / 2) },
        { "marks on punctuation between letters of both directions",
          U"\u05d0!" + repeatedText (U"a!\u0301\u05d0!\u0301", beyond / 6) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only BMP characters, so UTF-16 units and code points correspond one to one and ICU's
        // levels can be compared index by index.
        ASSERT_TRUE (std::all_of (c.text.begin(), c.text.end(), [] (char32_t ch) { return ch < 0x10000; }));

        const std::u16string utf16 (c.text.begin(), c.text.end());
        auto status = U_ZERO_ERROR;
        const std::unique_ptr<UBiDi, decltype (&ubidi_close)> whole (ubidi_open(), &ubidi_close);
        // UBIDI_DEFAULT_LTR takes the base level from the first strong character, and uses left to
        // right when there is none.
        ubidi_setPara (whole.get(), utf16.data(), (int32_t) utf16.size(), UBIDI_DEFAULT_LTR, nullptr, &status);
        ASSERT_TRUE (U_SUCCESS (status));
        const auto* expected = ubidi_getLevels (whole.get(), &status);
        ASSERT_TRUE (U_SUCCESS (status));

        const BidiParagraph paragraph (std::vector<char32_t> (c.text.begin(), c.text.end()));
        EXPECT_EQ (paragraph.getBaseLevel(), ubidi_getParaLevel (whole.get()));
        const auto& levels = paragraph.getLevels();
        ASSERT_EQ (levels.size(), c.text.size());
        // The index of the first differing level. It equals the size when every level matches.
        const auto firstDifference = std::mismatch (levels.begin(), levels.end(), expected).first - levels.begin();
        EXPECT_EQ (firstDifference, (std::ptrdiff_t) levels.size()) << "of " << levels.size() << " characters";
    }
}

TEST_F (ReportLayout, wrapsTextWithoutSpacesBetweenItsCharactersInsideTheMargin)
{
    // A Japanese comment with no space, and a Devanagari word wider than a line: the one may
    // end a line after any character but before no closing punctuation, the other only
    // between whole syllables.
    const juce::String japanese (juce::String::repeatedString (juce::CharPointer_UTF8 (
        "\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xae\xe9\x8c\xb2\xe9\x9f\xb3\xe3\x82\xb9\xe3\x82\xbf\xe3\x82\xb8\xe3\x82\xaa\xe3\x81\xa7\xe3\x80\x81"
        "\xe5\xb1\xb1\xe7\x94\xb0\xe3\x81\x8c\xe3\x83\x94\xe3\x82\xa2\xe3\x83\x8e\xe3\x82\x92\xe5\xbc\xbe\xe3\x81\x84\xe3\x81\x9f\xe3\x80\x82"), 6));
    const juce::String devanagari (juce::String::repeatedString (juce::CharPointer_UTF8 (
        "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7\xe0\xa4\xbf\xe0\xa4\xa4\xe0\xa4\xbf\xe0\xa4\x9c\xe0\xa5\x8b\xe0\xa4\x82"), 20));

    for (const auto& comment : { japanese, devanagari })
    {
        DocumentParts parts;
        parts.sessions = "<Session>" + element ("Comment", comment) + "</Session>";
        const auto pdf = write (parts);
        const auto pages = readPages (pdf);
        ASSERT_EQ (pages.size(), 1u);

        juce::StringArray printed;
        bool inComment = false;

        for (const auto& line : pages.front().lines)
        {
            // Once the "Comments:" line has been seen, every later line except the page number
            // belongs to the comment.
            inComment = inComment || line.text.startsWith ("Comments:");

            if (! inComment || line.text.startsWith ("Page "))
                continue;

            EXPECT_LE (line.right(), 582.0) << line.text;
            // The label is cut off and all spaces removed, so the rejoined lines must equal the
            // comment exactly, with nothing lost or repeated.
            printed.add ((line.text.startsWith ("Comments:") ? line.text.fromFirstOccurrenceOf (":", false, false) : line.text)
                             .removeCharacters (" "));
        }

        ASSERT_GT (printed.size(), 2);
        EXPECT_EQ (printed.joinIntoString (""), comment);

        for (int i = 1; i < printed.size(); ++i)
        {
            const auto first = printed[i][0];
            const auto before = printed[i - 1].getLastCharacter();
            // U+093A to U+094F covers Devanagari's dependent vowel signs and the virama, U+094D is
            // the virama itself, and U+3001 and U+3002 are the ideographic comma and full stop.
            EXPECT_FALSE (first >= 0x093a && first <= 0x094f) << "a vowel sign or virama starts line " << i;
            EXPECT_NE (before, 0x094d) << "a virama ends line " << i - 1;
            EXPECT_FALSE (first == 0x3001 || first == 0x3002) << "a comma or full stop starts line " << i;
        }
    }
}

//==============================================================================
TEST_F (ReportFailure, leavesTheTargetAloneWhenAFontCannotBeLoaded)
{
    const auto notAFont = folder.getChildFile ("not-a-font.ttf");
    ASSERT_TRUE (notAFont.replaceWithText ("plain text"));

    // Each set overrides a single path and keeps the default for the rest, so each failure has a
    // single cause.
    ReportFonts missingRegular, missingBold, unreadable;
    missingRegular.regularFontPath = folder.getChildFile ("missing.ttf").getFullPathName();
    missingBold.boldFontPath = folder.getChildFile ("missing-bold.ttf").getFullPathName();
    unreadable.boldFontPath = notAFont.getFullPathName();

    const auto document = fullDocument().build();
    const auto existing = folder.getChildFile ("existing.pdf");
    ASSERT_TRUE (existing.replaceWithText ("previous report"));

    for (const auto& fonts : { missingRegular, missingBold, unreadable })
    {
        SCOPED_TRACE (fonts.regularFontPath + " / " + fonts.boldFontPath);
        EXPECT_FALSE (writePDF (folder.getChildFile ("new.pdf"), document.get(), fonts));
        // Writing over an existing file with fonts that cannot be loaded must fail and leave that
        // file as it was.
        EXPECT_FALSE (writePDF (existing, document.get(), fonts));

        EXPECT_FALSE (folder.getChildFile ("new.pdf").exists());
        EXPECT_EQ (existing.loadFileAsString(), "previous report");
        // Only not-a-font.ttf and existing.pdf may remain, so no partial or temporary output is
        // left behind.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2); // the two files made here
    }
}

TEST_F (ReportFailure, reportsATargetThatCannotBeWritten)
{
    const auto document = fullDocument().build();

    const auto inMissingFolder = folder.getChildFile ("no-such-folder/credits.pdf");
    EXPECT_FALSE (writePDF (inMissingFolder, document.get()));
    EXPECT_FALSE (inMissingFolder.exists());

    const auto aFolder = folder.getChildFile ("taken.pdf");
    // Creating a file inside taken.pdf makes that path a folder, which a PDF cannot be written
    // over.
    ASSERT_TRUE (aFolder.getChildFile ("inside").create());
    EXPECT_FALSE (writePDF (aFolder, document.get()));
    EXPECT_TRUE (aFolder.getChildFile ("inside").existsAsFile());
    // findFiles counts only files directly inside the test folder. The file inside taken.pdf lies
    // one level down, so any count above zero is output left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (ReportFailure, drawsTheLogoOnlyWhenItsFileIsAnImage)
{
    juce::Image picture (juce::Image::RGB, 60, 30, true);
    juce::MemoryOutputStream jpeg;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (picture, jpeg));

    juce::MemoryBlock broken;
    // Twenty bytes: the two bytes a JPEG file starts with, followed by plain text.
    broken.append ("\xff\xd8 not really a jpeg", 20);

    const struct
    {
        const char* kind;
        std::optional<juce::MemoryBlock> contents;
        int images;
    } cases[] = {
        { "missing", std::nullopt, 0 },
        { "broken", broken, 0 },
        { "jpeg", jpeg.getMemoryBlock(), 1 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.kind);
        // Each case starts with no logo file. The folder made by an earlier case may remain.
        logoFile().deleteFile();

        if (testCase.contents)
        {
            ASSERT_TRUE (logoFile().getParentDirectory().createDirectory());
            ASSERT_TRUE (logoFile().replaceWithData (testCase.contents->getData(), testCase.contents->getSize()));
        }

        const auto pdf = write (fullDocument(), juce::String (testCase.kind) + ".pdf");
        expectValidPdf (pdf);
        // imageCount counts placed images, so only the real JPEG adds one to the page.
        EXPECT_EQ (imageCount (pdf), testCase.images);
        EXPECT_NE (findLine (readPages (pdf), "Credits List"), nullptr);
    }
}

} // namespace

//==============================================================================
// The width cache must give PDF-Writer's own measures, and so the same file.

using ReportMeasuring = ReportTest;
using testing_helpers::withFileIdMasked;

TEST_F (ReportMeasuring, cachedMeasuresEqualPdfWritersToTheBit)
{
    const juce::StringArray texts { "", " ", "Credits List", "LOREM IPSUM", "Lorem Ipsum", "Musicians:", "Role: ",
                                    juce::CharPointer_UTF8 ("S\xc3\xb8ren \xc3\x85" "berg, M\xc3\xbcnchen \xe2\x80\x93 \xc3\x89tude"),
                                    juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac \xce\xa9 \xf0\x9f\x8e\xb5 no glyph"),
                                    juce::String::repeatedString ("A long value that goes on ", 12) };
    // A scratch PDF, used only to obtain PDF-Writer font objects.
    const juce::TemporaryFile scratch (".pdf");
    PDFWriter writer;
    ASSERT_EQ (writer.StartPDF (scratch.getFile().getFullPathName().toStdString(), ePDFVersion13), PDFHummus::eSuccess);

    for (const auto& path : { defaultFonts.regularFontPath, defaultFonts.boldFontPath })
    {
        auto* font = writer.GetFontForFile (path.toStdString(), 0);
        ASSERT_NE (font, nullptr);
        // A new cache for each font, so the first pass fills it and the second reads only cached
        // glyphs.
        TextMeasureCache cache;

        // Twice: the second pass reads every glyph from the cache.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const auto& text : texts)
            {
                for (const long size : { 8L, 11L, 13L, 18L })
                {
                    SCOPED_TRACE (text + " at " + juce::String (size));
                    const auto expected = font->CalculateTextDimensions (text.toStdString(), size);
                    // Every field is compared exactly as a double, so the cache must reproduce
                    // PDF-Writer's arithmetic bit for bit, not approximately.
                    const auto cached = cache.measure (*font, text.toStdString(), size);
                    EXPECT_EQ (cached.xMin, expected.xMin);
                    EXPECT_EQ (cached.yMin, expected.yMin);
                    EXPECT_EQ (cached.xMax, expected.xMax);
                    EXPECT_EQ (cached.yMax, expected.yMax);
                    EXPECT_EQ (cached.width, expected.width);
                    EXPECT_EQ (cached.height, expected.height);
                }
            }
        }
    }

    writer.Reset();
}

TEST_F (ReportMeasuring, writesTheSameFileAsMeasuringThroughPdfWriter)
{
    DocumentParts parts = fullDocument();
    const juce::String nordic (juce::CharPointer_UTF8 ("S\xc3\xb8ren \xc3\x85" "berg"));
    const juce::String comment (juce::CharPointer_UTF8 ("\xc3\x89tude f\xc3\xbcr Stra\xc3\x9f" "e, caf\xc3\xa9 "
                                                        "\xe2\x80\x93 \xc5\x81\xc3\xb3" "d\xc5\xba \xe6\x97\xa5 "));

    for (int i = 1; i <= 30; ++i)
    {
        parts.parties << party ("P-1" + juce::String (i), nordic + " " + juce::String (i));
        parts.sessions << "<Session>" + element ("SessionType", "Tracking")
                              + element ("VenueName", juce::CharPointer_UTF8 ("K\xc3\xb8" "benhavn Lydstudie"))
                              + element ("Comment", juce::String::repeatedString (comment, 1 + i % 4))
                              + contributor ("P-1" + juce::String (i), { "StudioProducer", "Mixer", "Musician" }, { "Voice" })
                              + "</Session>";
    }

    // Measuring goes through PDF-Writer only while the scoped object lives. The lambda ends that
    // scope before the cached write.
    const auto direct = [&]
    {
        const ScopedDirectTextMeasuring throughPdfWriter;
        return write (parts, "direct.pdf");
    }();
    const auto cached = write (parts, "cached.pdf");

    // More than three pages, so wrapping and page breaks depend on many cached measures.
    ASSERT_GT (readPages (cached).size(), 3u);
    // withFileIdMasked hides the file identifier, which differs between writes, so every other
    // byte must match.
    EXPECT_TRUE (withFileIdMasked (direct) == withFileIdMasked (cached));
}

TEST_F (ReportMeasuring, writesALatinGreekAndCyrillicDocumentByteForByteAsBefore)
{
    // The day on which the golden file was written.
    const ScopedReportDate date (juce::Time (2026, 11, 14, 12, 0));
    const auto pdf = write (latinDocument(), "latin.pdf");
    const auto golden = juce::File (TALVENOR_TEST_DATA_DIR).getChildFile ("report-latin.pdf");

    // On a mismatch, the new file is copied to the temporary folder so it can be compared with the
    // golden file or put in its place.
    if (withFileIdMasked (pdf) != withFileIdMasked (golden))
    {
        const auto actual = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("report-latin.pdf");
        pdf.copyFileTo (actual);
        ADD_FAILURE() << "The report differs from " << golden.getFullPathName() << "; it is in " << actual.getFullPathName();
    }
}


//==============================================================================
// Font files are read through PDF-Writer's buffered stream, which subsetting and
// FreeType move about in before nearly every read.

TEST_F (ReportFile, readsEachFontFileItEmbedsAboutOnce)
{
    const juce::String names[] { juce::CharPointer_UTF8 ("\xe5\xb1\xb1\xe7\x94\xb0\xe8\x8a\xb1\xe5\xad\x90"),
                                    juce::CharPointer_UTF8 ("\xd9\x85\xd8\xad\xd9\x85\xd8\xaf \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"),
                                    juce::CharPointer_UTF8 ("\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\xb9\xe0\xa5\x81\xe0\xa4\xb2 \xe0\xa4\xb6\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xae\xe0\xa4\xbe"),
                                    juce::CharPointer_UTF8 ("\xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80") };
    DocumentParts parts;

    for (int i = 0; i < 12; ++i)
    {
        const auto reference = "P-2" + juce::String (i).paddedLeft ('0', 4);
        parts.parties << party (reference, names[i % 4] + " " + juce::String (i));
        // Names in four scripts cycle through parties, venues and comments, so each fallback font
        // is loaded and used many times over.
        parts.sessions << "<Session>" << element ("SessionType", "Tracking") << element ("VenueName", names[(i + 1) % 4])
                       << element ("Comment", juce::String::repeatedString (names[i % 4] + " ", 5))
                       << contributor (reference, { "StudioProducer" }, { "Voice" }) << "</Session>";
    }

    const auto document = parts.build();
    const auto pdf = folder.getChildFile ("scripts.pdf");
    const ScopedReportRecording recording;
    // Counts every byte the process reads, not just font files, so the figure is an upper bound on
    // what the fonts cost.
    const auto readBefore = testing_helpers::bytesReadByThisProcess();
    ASSERT_GE (readBefore, 0) << "no rchar in /proc/self/io";

    ASSERT_TRUE (writePDF (pdf, document.get()));
    const auto read = testing_helpers::bytesReadByThisProcess() - readBefore;

    std::set<std::string> fontFiles;

    // Both kinds of font load record the file's path in text. The set counts each path once.
    for (const auto& call : recording.calls)
        if (call.kind == ReportCall::Kind::loadFont || call.kind == ReportCall::Kind::loadGlyphRunFont)
            fontFiles.insert (call.text);

    juce::int64 fontBytes = 0;

    for (const auto& path : fontFiles)
        fontBytes += juce::File (path).getSize();

    // Liberation Sans and its bold, DejaVu Sans, Lohit Devanagari, Droid Sans Fallback, NanumGothic.
    ASSERT_GE (fontFiles.size(), 6u);
    // Reading less than twice the fonts' total size shows that each file is read about once,
    // rather than again at every seek.
    EXPECT_LT (read, 2 * fontBytes) << "read " << read << " bytes for " << fontBytes << " bytes of fonts";
    EXPECT_TRUE (textOf (pdf).contains (names[0])) << textOf (pdf);
}
