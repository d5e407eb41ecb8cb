#include "report/CreditsReport.h"

#include <benchmark/benchmark.h>

#include <string>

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

BENCHMARK (writeHundredPageCreditsList)->Unit (benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
