#include "RatioReporter.h"
#include "LogoFile.h"
#include "report/CreditsReport.h"
#include "report/TextMeasureCache.h"

#include <PDFPage.h>
#include <PDFRectangle.h>
#include <PDFUsedFont.h>
#include <PDFWriter.h>
#include <PageContentContext.h>

#include <string>
#include <vector>

namespace
{
juce::String element (const juce::String& tag, const juce::String& text)
{
    return "<" + tag + ">" + text + "</" + tag + ">";
}

/** A prepared document whose sessions fill about a hundred pages. */
std::unique_ptr<juce::XmlElement> longDocument (int sessionCount)
{
    juce::String parties, sessions;

    for (int i = 0; i < sessionCount; ++i)
    {
        const auto reference = "P-" + juce::String (i + 2).paddedLeft ('0', 5);
        parties << "<Party>" << element ("PartyReference", reference)
                << "<PartyName>" << element ("FullName", "Contributor Number " + juce::String (i)) << "</PartyName></Party>";

        sessions << "<Session>" << element ("SessionType", "Tracking") << element ("StartDateTime", "2024-03-05T00:00:00")
                 << element ("VenueName", "Studio A") << element ("VenueRoom", "Room 2")
                 << element ("VenueAddress", "12 Harbour Street, Oslo") << element ("TerritoryCode", "NO")
                 << element ("BitDepth", "24") << element ("SamplingRate", "96")
                 << "<Timecode>" << element ("FrameRate", "25") << element ("IsDropFrame", "false") << "</Timecode>"
                 << element ("Comment", "A session comment long enough to wrap once it passes the wrap limit of the page, "
                                        "so that the wrapping path is part of what is measured here as well.")
                 << element ("SessionDataCarrierReference", "D-00001")
                 << "<ContributorReference>" << element ("SessionContributorReference", reference)
                 << element ("Role", "StudioProducer") << element ("Role", "Mixer") << element ("Role", "Musician")
                 << element ("Role", "Musician") << element ("InstrumentType", "Voice") << element ("InstrumentType", "Guitar")
                 << "</ContributorReference></Session>";
    }

    return juce::parseXML ("<rin:RecordingInformationNotification>"
                           "<PartyList><Party>" + element ("PartyReference", "P-00001")
                           + "<PartyName>" + element ("FullName", "Harbour Records") + "</PartyName></Party>" + parties + "</PartyList>"
                           "<MusicalWorkList><MusicalWork/></MusicalWorkList>"
                           "<ResourceList><SoundRecording><Title>" + element ("TitleText", "Night Drive") + "</Title></SoundRecording></ResourceList>"
                           "<ProjectList><Project>" + element ("Title", "Night Drive") + element ("Label", "P-00001") + "</Project></ProjectList>"
                           "<SessionList>" + sessions + "</SessionList>"
                           "<DataCarrierList><DataCarrier>" + element ("DataCarrierReference", "D-00001")
                           + element ("DataCarrierType", "DigitalAudioTape") + "</DataCarrier></DataCarrierList>"
                           "</rin:RecordingInformationNotification>");
}

int countPages (const juce::File& pdf)
{
    // PDF 1.3 keeps page dictionaries uncompressed.
    juce::MemoryBlock data;
    pdf.loadFileAsData (data);
    const std::string bytes (static_cast<const char*> (data.getData()), data.getSize());
    const std::string pageType ("/Type /Page");
    int pages = 0;

    for (auto at = bytes.find (pageType); at != std::string::npos; at = bytes.find (pageType, at + 1))
        if (at + pageType.size() < bytes.size() && bytes[at + pageType.size()] != 's')
            ++pages;

    return pages;
}

void writeHundredPageCreditsList (benchmark::State& state)
{
    const auto document = longDocument (300);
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
void writeHundredPageCreditsListMeasuringDirectly (benchmark::State& state)
{
    const ScopedDirectTextMeasuring throughPdfWriter;
    writeHundredPageCreditsList (state);
}

//==============================================================================
// The anchor: the credits list's printed lines, written with the same PDF-Writer,
// fonts, logo and frame, at fixed positions and without measuring any text.

/** The body lines of a written credits list, as poppler reads them back. */
std::vector<std::string> printedLines (const juce::File& pdf)
{
    juce::ChildProcess process;
    std::vector<std::string> lines;

    if (! process.start (juce::StringArray { "pdftotext", "-enc", "UTF-8", pdf.getFullPathName(), "-" }))
        return lines;

    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);

    for (auto& line : juce::StringArray::fromLines (text))
        if (line.isNotEmpty() && line != "Credits List" && ! line.startsWith ("Page ") && ! line.containsOnly ("0123456789-"))
            lines.push_back (line.toStdString());

    return lines;
}

bool writeAnchorPdf (const juce::File& file, const std::vector<std::string>& lines)
{
    const ReportFonts fonts;
    PDFWriter writer;

    if (writer.StartPDF (file.getFullPathName().toStdString(), ePDFVersion13, LogConfiguration::DefaultLogConfiguration(),
                         PDFCreationSettings (true, true, EncryptionOptions::DefaultEncryptionOptions()))
        != PDFHummus::eSuccess)
        return false;

    auto* regular = writer.GetFontForFile (fonts.regularFontPath.toStdString(), 0);
    auto* bold = writer.GetFontForFile (fonts.boldFontPath.toStdString(), 0);

    if (regular == nullptr || bold == nullptr)
        return false;

    const auto logo = zarnLogoFile();
    const auto logoPath = logo.getFullPathName().toStdString();
    const auto date = juce::Time::getCurrentTime().formatted ("%Y-%m-%d").toStdString();
    const auto options = [] (PDFUsedFont* font, int size)
    {
        return AbstractContentContext::TextOptions (font, size, AbstractContentContext::eGray, 0);
    };

    constexpr size_t linesPerPage = 37;
    int pageNumber = 0;

    for (size_t first = 0; first < lines.size(); first += linesPerPage)
    {
        auto* page = new PDFPage();
        page->SetMediaBox (PDFRectangle (0, 0, 612, 792));
        auto* context = writer.StartPageContentContext (page);

        if (logo.existsAsFile())
        {
            const auto size = writer.GetImageDimensions (logoPath);

            if (size.first > 0 && size.second > 0)
            {
                AbstractContentContext::ImageOptions image;
                image.transformationMethod = AbstractContentContext::eMatrix;
                image.matrix[0] = 0.55;
                image.matrix[3] = 0.55;
                context->DrawImage (30, 745, logoPath, image);
            }
        }

        context->WriteText (543.7, 752.5, date, options (regular, 8));
        context->WriteText (560, 20, "Page " + std::to_string (++pageNumber), options (regular, 8));
        context->WriteText (250, 710, "Credits List", options (bold, 18));

        double y = 675;

        for (auto i = first; i < std::min (lines.size(), first + linesPerPage); ++i, y -= 14)
        {
            const auto& line = lines[i];
            const auto separator = line.find (": ");

            if (separator == std::string::npos)
            {
                context->WriteText (30, y, line, options (regular, 11));
                continue;
            }

            context->WriteText (30, y, line.substr (0, separator + 2), options (bold, 11));

            if (separator + 2 < line.size())
                context->WriteText (150, y, line.substr (separator + 2), options (regular, 11));
        }

        writer.EndPageContentContext (context);

        if (writer.WritePageAndRelease (page) != PDFHummus::eSuccess)
            return false;
    }

    return writer.EndPDF() == PDFHummus::eSuccess;
}

void anchorSameLinesAtFixedPositions (benchmark::State& state)
{
    const auto document = longDocument (300);
    const juce::TemporaryFile report (".pdf"), output (".pdf");

    if (! writePDF (report.getFile(), document.get()))
    {
        state.SkipWithError ("writePDF failed");
        return;
    }

    const auto lines = printedLines (report.getFile());

    if (lines.empty())
    {
        state.SkipWithError ("pdftotext read no lines");
        return;
    }

    for (auto _ : state)
    {
        if (! writeAnchorPdf (output.getFile(), lines))
            state.SkipWithError ("the anchor could not be written");
    }

    state.counters["pages"] = countPages (output.getFile());
    state.counters["lines"] = (double) lines.size();
}

BENCHMARK (writeHundredPageCreditsList)->Unit (benchmark::kMillisecond);
BENCHMARK (anchorSameLinesAtFixedPositions)->Unit (benchmark::kMillisecond);
BENCHMARK (writeHundredPageCreditsListMeasuringDirectly)->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter (std::vector<RatioReporter::Row> {
        { "writeHundredPageCreditsList", "anchorSameLinesAtFixedPositions" },
        { "writeHundredPageCreditsListMeasuringDirectly", "anchorSameLinesAtFixedPositions" } });
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
