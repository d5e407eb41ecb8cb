/*
 * Times the PDF credits report that writePDF makes from generated documents, each beside an anchor
 * measured in the same run, and prints their ratios through RatioReporter. The anchor for whole
 * reports records the report's PDF-Writer calls inside a ScopedReportRecording scope. It replays
 * them into a second file, checks once that both files agree after withFileIdMasked, and only then
 * times the replay. Other runs time one hard project comment at two lengths, and a document in
 * four scripts against a same-length Latin copy, with bytes read per export. Each page count comes
 * from the last file written, read back after its loop.
 */
#include "RatioReporter.h"
#include "TestHelpers.h"
#include "report/CreditsReport.h"
#include "report/ReportRecording.h"
#include "report/TextMeasureCache.h"

#include <PDFPage.h>
#include <PDFRectangle.h>
#include <PDFUsedFont.h>
#include <PDFWriter.h>
#include <PageContentContext.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using testing_helpers::withFileIdMasked;

juce::String element (const juce::String& tag, const juce::String& text)
{
    return "<" + tag + ">" + text + "</" + tag + ">";
}

/** A prepared document around the given parties and sessions: one label, one work, one
    recording and one data carrier. */
juce::String documentText (const juce::String& parties, const juce::String& sessions)
{
    // Every session points at data carrier D-00001 and the project's Label at P-00001, so
    // generated parties start at P-00002.
    return "<rin:RecordingInformationNotification>"
           "<PartyList><Party>" + element ("PartyReference", "P-00001")
         + "<PartyName>" + element ("FullName", "Harbour Records") + "</PartyName></Party>" + parties + "</PartyList>"
           "<MusicalWorkList><MusicalWork/></MusicalWorkList>"
           "<ResourceList><SoundRecording><Title>" + element ("TitleText", "Night Drive") + "</Title></SoundRecording></ResourceList>"
           "<ProjectList><Project>" + element ("Title", "Night Drive") + element ("Label", "P-00001") + "</Project></ProjectList>"
           "<SessionList>" + sessions + "</SessionList>"
           "<DataCarrierList><DataCarrier>" + element ("DataCarrierReference", "D-00001")
         + element ("DataCarrierType", "DigitalAudioTape") + "</DataCarrier></DataCarrierList>"
           "</rin:RecordingInformationNotification>";
}

/** Names and a comment in Japanese, Arabic, Hindi, Korean, Hebrew and Chinese. */
const juce::StringArray& namesInManyScripts()
{
    // Built once; longDocument picks entries with an index taken modulo 6.
    static const juce::StringArray names {
        juce::String (juce::CharPointer_UTF8 ("\xe5\xb1\xb1\xe7\x94\xb0\xe8\x8a\xb1\xe5\xad\x90")),
        juce::String (juce::CharPointer_UTF8 ("\xd9\x85\xd8\xad\xd9\x85\xd8\xaf \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85")),
        juce::String (juce::CharPointer_UTF8 ("\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\xb9\xe0\xa5\x81\xe0\xa4\xb2 \xe0\xa4\xb6\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xae\xe0\xa4\xbe")),
        juce::String (juce::CharPointer_UTF8 ("\xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80")),
        juce::String (juce::CharPointer_UTF8 ("\xd7\x93\xd7\x95\xd7\x93 \xd7\x9b\xd7\x94\xd7\x9f")),
        juce::String (juce::CharPointer_UTF8 ("\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e")),
    };
    return names;
}

/** A prepared document of sessionCount sessions, each crediting three parties of its own;
    with inManyScripts, the parties' names and every other session comment are in the
    scripts above. */
std::unique_ptr<juce::XmlElement> longDocument (int sessionCount, bool inManyScripts)
{
    juce::String parties, sessions;
    int partyCount = 1;
    const juce::String latinComment ("A session comment long enough to wrap once it passes the wrap limit of the page, "
                                     "so that the wrapping path is part of what is measured here as well.");

    // Only odd sessions get the name-led comment when inManyScripts, and odd i modulo 6 is 1, 3 or
    // 5, so those comments use three of the six names.
    for (int i = 0; i < sessionCount; ++i)
    {
        sessions << "<Session>" << element ("SessionType", "Tracking") << element ("StartDateTime", "2024-03-05T00:00:00")
                 << element ("VenueName", "Studio A") << element ("VenueRoom", "Room 2")
                 << element ("VenueAddress", "12 Harbour Street, Oslo") << element ("TerritoryCode", "NO")
                 << element ("BitDepth", "24") << element ("SamplingRate", "96")
                 << "<Timecode>" << element ("FrameRate", "25") << element ("IsDropFrame", "false") << "</Timecode>"
                 << element ("Comment", inManyScripts && i % 2 == 1
                                            ? juce::String::repeatedString (namesInManyScripts()[i % 6] + " ", 8) + latinComment
                                            : latinComment)
                 << element ("SessionDataCarrierReference", "D-00001");

        // Three parties of its own per session: 200 sessions give 600 contributors, P-00002 to
        // P-00601, plus the label.
        for (int j = 0; j < 3; ++j)
        {
            const auto reference = "P-" + juce::String (++partyCount).paddedLeft ('0', 5);
            parties << "<Party>" << element ("PartyReference", reference)
                    << "<PartyName>" << element ("FullName", (inManyScripts ? namesInManyScripts()[partyCount % 6] : juce::String ("Contributor Number"))
                                                  + " " + juce::String (partyCount)) << "</PartyName></Party>";

            sessions << "<ContributorReference>" << element ("SessionContributorReference", reference)
                     << element ("Role", "StudioProducer") << element ("Role", "Mixer") << element ("Role", "Musician")
                     << element ("Role", "Musician") << element ("InstrumentType", "Voice") << element ("InstrumentType", "Guitar")
                     << "</ContributorReference>";
        }

        sessions << "</Session>";
    }

    return juce::parseXML (documentText (parties, sessions));
}

int countPages (const juce::File& pdf)
{
    // PDF 1.3 keeps page dictionaries uncompressed.
    juce::MemoryBlock data;
    pdf.loadFileAsData (data);
    // The whole file as bytes, so the search sees raw PDF syntax.
    const std::string bytes (static_cast<const char*> (data.getData()), data.getSize());
    const std::string pageType ("/Type /Page");
    int pages = 0;

    // Each search resumes one byte after the last match. A match followed by 's' is a /Type /Pages
    // tree node and is not counted, nor is a match at the file's very end.
    for (auto at = bytes.find (pageType); at != std::string::npos; at = bytes.find (pageType, at + 1))
        if (at + pageType.size() < bytes.size() && bytes[at + pageType.size()] != 's')
            ++pages;

    return pages;
}

//==============================================================================
// The work: the credits list of longDocument (state.range (0), state.range (1)).

void writeCreditsList (benchmark::State& state)
{
    // A second argument other than zero selects the names in many scripts.
    const auto document = longDocument ((int) state.range (0), state.range (1) != 0);
    // The same file is overwritten every iteration; the page count comes from the last write.
    const juce::TemporaryFile output (".pdf");

    for (auto _ : state)
    {
        if (! writePDF (output.getFile(), document.get()))
            state.SkipWithError ("writePDF failed");
    }

    state.counters["pages"] = countPages (output.getFile());
}

/** The same list with every measurement made by PDF-Writer itself, as before the
    width cache. */
void writeCreditsListMeasuringDirectly (benchmark::State& state)
{
    // Held for the whole call, so every export in writeCreditsList measures text through
    // PDF-Writer.
    const ScopedDirectTextMeasuring throughPdfWriter;
    writeCreditsList (state);
}

//==============================================================================
// The anchor: the report's own calls to PDF-Writer, recorded once and replayed into
// another file with the same PDF-Writer settings, and nothing else: no document to
// read, no text to measure or wrap. The replay must give the report's file.

bool replay (const juce::File& file, const std::vector<ReportCall>& calls)
{
    // Version 1.3 keeps page dictionaries uncompressed, which countPages relies on.
    PDFWriter writer;

    if (writer.StartPDF (file.getFullPathName().toStdString(), ePDFVersion13, LogConfiguration::DefaultLogConfiguration(),
                         PDFCreationSettings (true, true, EncryptionOptions::DefaultEncryptionOptions()))
        != PDFHummus::eSuccess)
        return false;

    // Recorded pointers belong to the report's writer, so each load is repeated here and every
    // later use of that pointer is looked up in this map.
    std::map<PDFUsedFont*, PDFUsedFont*> fonts; // the report's font -> the replay's
    PDFPage* page = nullptr;
    PageContentContext* context = nullptr;

    for (const auto& call : calls)
    {
        switch (call.kind)
        {
            case ReportCall::Kind::loadFont:
                fonts[call.font] = writer.GetFontForFile (call.text, 0);
                break;

            case ReportCall::Kind::loadGlyphRunFont:
                fonts[call.font] = loadGlyphRunFont (writer, call.text);
                break;

            case ReportCall::Kind::newPage:
                page = new PDFPage();
                page->SetMediaBox (PDFRectangle (0, 0, 612, 792));
                break;

            case ReportCall::Kind::startContext:
                context = writer.StartPageContentContext (page);
                break;

            case ReportCall::Kind::endContext:
                writer.EndPageContentContext (context);
                break;

            case ReportCall::Kind::writePage:
                // The writer releases the page here, so the next newPage call makes a fresh one.
                if (writer.WritePageAndRelease (page) != PDFHummus::eSuccess)
                    return false;
                break;

            case ReportCall::Kind::text:
                context->WriteText (call.x, call.y, call.text,
                                    AbstractContentContext::TextOptions (fonts[call.font], call.size, AbstractContentContext::eGray, 0));
                break;

            case ReportCall::Kind::glyphs:
            {
                // A copy with its font swapped, so the recorded calls stay unchanged for the next
                // iteration's replay.
                auto run = call.glyphRun;
                run.font = fonts[run.font];
                drawGlyphRun (*context, run);
                break;
            }

            case ReportCall::Kind::image:
            {
                const auto size = writer.GetImageDimensions (call.text);

                // An image is drawn only when the writer can read positive dimensions for the
                // named file.
                if (size.first > 0 && size.second > 0)
                    drawLogoImage (*context, call.x, call.y, call.text);

                break;
            }
        }
    }

    return writer.EndPDF() == PDFHummus::eSuccess;
}

void replayReportCalls (benchmark::State& state)
{
    const auto document = longDocument ((int) state.range (0), state.range (1) != 0);
    const juce::TemporaryFile report (".pdf"), output (".pdf");
    std::vector<ReportCall> calls;

    {
        // Recording covers only this export and its calls are copied out before the scope ends, so
        // later replays record nothing.
        const ScopedReportRecording recording;

        if (! writePDF (report.getFile(), document.get()))
        {
            state.SkipWithError ("writePDF failed");
            return;
        }

        calls = recording.calls;
    }

    // Checked once before the loop and not timed; the file IDs are masked because each written
    // file carries its own.
    if (! replay (output.getFile(), calls) || withFileIdMasked (output.getFile()) != withFileIdMasked (report.getFile()))
    {
        state.SkipWithError ("the replay does not give the report's file");
        return;
    }

    for (auto _ : state)
    {
        // Each iteration rewrites the same output from the same calls.
        if (! replay (output.getFile(), calls))
            state.SkipWithError ("the replay could not be written");
    }

    state.counters["pages"] = countPages (output.getFile());
    state.counters["calls"] = (double) calls.size();
}

//==============================================================================
// One hard value, as the project's comment, at a length and four times that length: each
// must cost about four times as much, whatever the text.

enum class HardText
{
    // range(0) of writeHardValue is cast to this type, so the values 0 to 7 follow this order and
    // main's rows depend on it.
    oneLatinWord,     // a pasted hash or URL
    oneShapedWord,    // Arabic letters without a space
    manyWords,
    bracketPairs,     // a Hebrew letter, then "()" again and again
    marksOnOneBase,   // a Hebrew letter, then one vowel sign again and again
    openedIsolates,   // a Hebrew letter, then "(" and a right-to-left isolate again and again
    unmatchedClosers, // "(a", a space and a Hebrew letter again and again, then as many "]"
    unprintable       // private-use characters that no font has, each a different one
};

juce::String hardText (HardText kind, int length)
{
    juce::String text;

    const auto repeated = [length] (const char* utf8)
    {
        const juce::String once (juce::CharPointer_UTF8 { utf8 });
        // Whole copies only, so the text has at most length characters: "lorem " at 25000 gives
        // 4166 copies, 24996 characters.
        return juce::String::repeatedString (once, length / once.length());
    };

    switch (kind)
    {
        case HardText::oneLatinWord:   return repeated ("x");
        case HardText::oneShapedWord:  return repeated ("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85");
        case HardText::manyWords:      return repeated ("lorem ");
        case HardText::bracketPairs:   return juce::String (juce::CharPointer_UTF8 ("\xd7\x90")) + repeated ("()");
        case HardText::marksOnOneBase: return juce::String (juce::CharPointer_UTF8 ("\xd7\x90")) + repeated ("\xd6\xb8");
        case HardText::openedIsolates: return juce::String (juce::CharPointer_UTF8 ("\xd7\x90")) + repeated ("(\xe2\x81\xa7");
        case HardText::unmatchedClosers:
        {
            // Each copy is four characters, so length / 8 copies give half the length and the
            // closers the other half: 25000 gives 3125 copies, 12500 characters, then 12500
            // closers.
            const auto opened = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("(a \xd7\x90")), length / 8);
            return opened + juce::String::repeatedString ("]", opened.length());
        }

        case HardText::unprintable:
            // Exactly length distinct code points from 0xf0000 upward; at 100000 the last is
            // 0xf0000 + 99999, still below 0x10FFFF.
            for (int i = 0; i < length; ++i)
                text += juce::String::charToString ((juce::juce_wchar) (0xf0000 + i));

            return text;
    }

    // A value outside the enumeration gives empty text.
    return text;
}

void writeHardValue (benchmark::State& state)
{
    auto document = juce::parseXML ("<rin:RecordingInformationNotification><ProjectList><Project>"
                                    + element ("Title", "Hard Texts") + "<Comment/></Project></ProjectList>"
                                    "</rin:RecordingInformationNotification>");
    // The hard text is added after parsing as a text child, so it never passes through the XML
    // parser.
    document->getChildByName ("ProjectList")->getChildByName ("Project")->getChildByName ("Comment")
        ->addTextElement (hardText ((HardText) state.range (0), (int) state.range (1)));

    const juce::TemporaryFile output (".pdf");

    for (auto _ : state)
    {
        if (! writePDF (output.getFile(), document.get()))
            state.SkipWithError ("writePDF failed");
    }

    state.counters["pages"] = countPages (output.getFile());
}

//==============================================================================
// A document in four scripts against the same document with each of their characters
// replaced by a Latin letter: what a user pays for one non-Latin name, in time and in
// bytes read from the font files.

/** Names in Japanese, Arabic, Hindi and Korean. */
const juce::StringArray& namesInFourScripts()
{
    static const juce::StringArray names {
        juce::String (juce::CharPointer_UTF8 ("\xe5\xb1\xb1\xe7\x94\xb0\xe8\x8a\xb1\xe5\xad\x90")),
        juce::String (juce::CharPointer_UTF8 ("\xd9\x85\xd8\xad\xd9\x85\xd8\xaf \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85")),
        juce::String (juce::CharPointer_UTF8 ("\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\xb9\xe0\xa5\x81\xe0\xa4\xb2 \xe0\xa4\xb6\xe0\xa4\xb0\xe0\xa5\x8d\xe0\xa4\xae\xe0\xa4\xbe")),
        juce::String (juce::CharPointer_UTF8 ("\xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80")),
    };
    return names;
}

/** Every party named and every session commented in one of the four scripts; with
    inLatinLetters, each of their characters becomes a Latin letter (same length). */
std::unique_ptr<juce::XmlElement> scriptDocument (int sessionCount, bool inLatinLetters)
{
    juce::String parties, sessions;
    int partyCount = 1;

    for (int i = 0; i < sessionCount; ++i)
    {
        // Session i's comment repeats name i modulo 4 six times before a Latin sentence.
        const auto& name = namesInFourScripts()[i % 4];
        sessions << "<Session>" << element ("SessionType", "Tracking") << element ("StartDateTime", "2024-03-05T00:00:00")
                 << element ("VenueName", "Studio A") << element ("VenueRoom", "Room 2")
                 << element ("VenueAddress", "12 Harbour Street, Oslo") << element ("TerritoryCode", "NO")
                 << element ("Comment", juce::String::repeatedString (name + " ", 6) + "took the vocal in one pass.")
                 << element ("SessionDataCarrierReference", "D-00001");

        for (int j = 0; j < 3; ++j)
        {
            const auto reference = "P-" + juce::String (++partyCount).paddedLeft ('0', 5);
            parties << "<Party>" << element ("PartyReference", reference)
                    << "<PartyName>" << element ("FullName", namesInFourScripts()[partyCount % 4] + " " + juce::String (partyCount))
                    << "</PartyName></Party>";

            sessions << "<ContributorReference>" << element ("SessionContributorReference", reference)
                     << element ("Role", "StudioProducer") << element ("Role", "Musician")
                     << element ("InstrumentType", "Voice") << "</ContributorReference>";
        }

        sessions << "</Session>";
    }

    auto text = documentText (parties, sessions);

    if (inLatinLetters)
    {
        juce::String latin;
        // The original's UTF-8 size is at least that of the Latin copy, so one allocation
        // suffices.
        latin.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto c : text)
            latin << juce::String::charToString (c < 0x80 ? c : (juce::juce_wchar) ('a' + c % 26));

        text = latin;
    }

    return juce::parseXML (text);
}

/** The credits list of scriptDocument (state.range (0), state.range (1) == 0), with the
    bytes that each export reads. */
void writeScriptOrLatinDocument (benchmark::State& state)
{
    // A second argument of 1 gives the scripts and 0 the Latin copy, so 1 means non-Latin here as
    // in writeCreditsList.
    const auto document = scriptDocument ((int) state.range (0), state.range (1) == 0);
    const juce::TemporaryFile output (".pdf");
    // Counted around the whole loop and divided by iterations: 30e6 bytes over 10 exports give 3
    // MB_read.
    const auto readBefore = testing_helpers::bytesReadByThisProcess();

    for (auto _ : state)
    {
        if (! writePDF (output.getFile(), document.get()))
            state.SkipWithError ("writePDF failed");
    }

    const auto read = (double) (testing_helpers::bytesReadByThisProcess() - readBefore);
    state.counters["MB_read"] = read / (double) state.iterations() / 1.0e6;
    state.counters["pages"] = countPages (output.getFile());
}

// 200 sessions fill about a hundred pages, 2,000 about a thousand; in Latin letters, and
// 200 with names in many scripts.
BENCHMARK (writeCreditsList)->Args ({ 200, 0 })->Args ({ 2000, 0 })->Args ({ 200, 1 })->Unit (benchmark::kMillisecond);
// The same arguments as writeCreditsList, so run names pair up in main's rows.
BENCHMARK (replayReportCalls)->Args ({ 200, 0 })->Args ({ 2000, 0 })->Args ({ 200, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (writeCreditsListMeasuringDirectly)->Args ({ 200, 0 })->Unit (benchmark::kMillisecond);
// Eight kinds times two lengths give 16 runs named writeHardValue/kind/length.
BENCHMARK (writeHardValue)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 25000, 100000 } })->Unit (benchmark::kMillisecond);
// 260 sessions fill about a hundred pages in either, 2,340 about nine hundred.
BENCHMARK (writeScriptOrLatinDocument)->Args ({ 260, 0 })->Args ({ 260, 1 })->Args ({ 2340, 0 })->Args ({ 2340, 1 })
    ->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // In the last two rows 2340 sessions are nine times 260, so a cost that grows linearly with
    // sessions gives about 9x.
    RatioReporter reporter (std::vector<RatioReporter::Row> {
        { "writeCreditsList/200/0", "replayReportCalls/200/0" },
        { "writeCreditsList/2000/0", "replayReportCalls/2000/0" },
        { "writeCreditsList/200/1", "replayReportCalls/200/1" },
        { "writeCreditsListMeasuringDirectly/200/0", "replayReportCalls/200/0" },
        { "writeHardValue/0/100000", "writeHardValue/0/25000" },
        { "writeHardValue/1/100000", "writeHardValue/1/25000" },
        { "writeHardValue/2/100000", "writeHardValue/2/25000" },
        { "writeHardValue/3/100000", "writeHardValue/3/25000" },
        { "writeHardValue/4/100000", "writeHardValue/4/25000" },
        { "writeHardValue/5/100000", "writeHardValue/5/25000" },
        { "writeHardValue/6/100000", "writeHardValue/6/25000" },
        { "writeHardValue/7/100000", "writeHardValue/7/25000" },
        { "writeScriptOrLatinDocument/260/1", "writeScriptOrLatinDocument/260/0" },
        { "writeScriptOrLatinDocument/2340/1", "writeScriptOrLatinDocument/2340/0" },
        { "writeScriptOrLatinDocument/2340/0", "writeScriptOrLatinDocument/260/0" },
        { "writeScriptOrLatinDocument/2340/1", "writeScriptOrLatinDocument/260/1" } });
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
