// Saving and restoring the plug-in's state against the framework's own XML
// reader and writer on the same text. Prints each ratio at the end of the run.
// The two runs on the largest blocks take half a minute and 3 GB of memory:
// --benchmark_filter=-Quotes leaves them out.
#include "RatioReporter.h"

#include "PluginProcessor.h"
#include "SafeXml.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
juce::String element (const juce::String& tag, const juce::String& text)
{
    return "<" + tag + ">" + text + "</" + tag + ">";
}

/** A document of the given sessions, each with its contributors, and songwriters. */
juce::String documentText (int sessions, int contributorsPerSession, int songwriters)
{
    juce::MemoryOutputStream parties, writers, sessionList;
    int party = 0;

    const auto addParty = [&] (const juce::String& name)
    {
        const auto reference = "P-" + juce::String (++party).paddedLeft ('0', 5);
        parties << "<Party>" << element ("PartyReference", reference)
                << "<PartyName>" << element ("FullName", name) << element ("FullNameIndexed", name) << "</PartyName>"
                << "<PartyId><ISNI>000000012146438X</ISNI></PartyId></Party>";
        return reference;
    };

    for (int i = 0; i < songwriters; ++i)
        writers << "<ContributorReference>" << element ("SessionContributorReference", addParty ("Songwriter " + juce::String (i) + juce::String::fromUTF8 (" \xc3\xa9")))
                << element ("Role", "Composer") << element ("Role", "Lyricist") << "</ContributorReference>";

    for (int s = 0; s < sessions; ++s)
    {
        sessionList << "<Session>" << element ("SessionType", "Tracking") << element ("StartDateTime", "2024-03-05T00:00:00")
                    << element ("VenueName", "Studio A") << element ("VenueAddress", "12 Harbour Street, Oslo")
                    << element ("Comment", "Drums &amp; bass, &quot;live&quot; &lt;room&gt;");

        for (int c = 0; c < contributorsPerSession; ++c)
            sessionList << "<ContributorReference>"
                        << element ("SessionContributorReference", addParty ("Contributor " + juce::String (s) + "-" + juce::String (c)))
                        << element ("Role", "Musician") << element ("InstrumentType", "Guitar") << "</ContributorReference>";

        sessionList << "</Session>";
    }

    return "<rin:RecordingInformationNotification xmlns:rin=\"http://ddex.net/xml/rin/10\" SchemaVersionId=\"rin/10\">"
           "<PartyList>" + parties.toUTF8() + "</PartyList>"
           "<MusicalWorkList><MusicalWork>" + writers.toUTF8() + "</MusicalWork></MusicalWorkList>"
           "<ProjectList><Project>" + element ("Title", "Night Drive") + "</Project></ProjectList>"
           "<SessionList>" + sessionList.toUTF8() + "</SessionList>"
           "</rin:RecordingInformationNotification>";
}

juce::MemoryBlock stateBlockOf (const juce::String& text)
{
    const auto parsed = SafeXml::parseText (text);
    jassert (parsed.element != nullptr);
    juce::MemoryBlock block;
    SafeXml::writeStateBlock (*parsed.element, block);
    return block;
}

juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

/** A block of empty elements that each carry the given number of attributes:
    800,000 attributes in all, six to seven megabytes. Written as a reader
    would find it, whether it restores it or not. */
juce::MemoryBlock blockOfAttributes (int attributesPerElement)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (0);
    out << "<r>";

    for (int e = 800000 / attributesPerElement; --e >= 0;)
    {
        out << "<e";

        for (int a = 0; a < attributesPerElement; ++a)
            out << " a" << a << "=\"v\"";

        out << "/>";
    }

    out << "</r>";
    out.writeByte (0);

    auto block = out.getMemoryBlock();
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (block.getSize() - 9));
    std::memcpy (juce::addBytesToPointer (block.getData(), 4), &length, 4);
    return block;
}

const juce::MemoryBlock& bigDocumentBlock()        { static const auto block = stateBlockOf (documentText (6, 60, 40)); return block; }
const juce::MemoryBlock& fiveMegabyteBlock()       { static const auto block = stateBlockOf (documentText (60, 200, 400)); return block; }

//==============================================================================
void getAndSetStateOfABigDocument (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TalvenorAudioProcessor processor;
    const auto& block = bigDocumentBlock();
    processor.setStateInformation (block.getData(), (int) block.getSize());

    for (auto _ : state)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }

    state.counters["bytes"] = (double) block.getSize();
}

/** The anchor: the framework's reader and single-line writer on a block's text. */
void frameworkParseAndWrite (benchmark::State& state, const juce::MemoryBlock& block)
{
    const auto text = textOf (block);
    const auto options = juce::XmlElement::TextFormat().singleLine().withoutHeader();

    for (auto _ : state)
    {
        const auto parsed = juce::XmlDocument::parse (text);
        juce::MemoryOutputStream out;
        parsed->writeTo (out, options);
        benchmark::DoNotOptimize (out.getDataSize());
    }
}

void frameworkParseAndWriteOfTheSameText (benchmark::State& state)
{
    frameworkParseAndWrite (state, bigDocumentBlock());
}

void restoreAFiveMegabyteState (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TalvenorAudioProcessor processor;
    const auto& block = fiveMegabyteBlock();

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());

    state.counters["bytes"] = (double) block.getSize();
}

void frameworkReaderOnTheSameFiveMegabytes (benchmark::State& state)
{
    const auto& block = fiveMegabyteBlock();

    // What the framework's getXmlFromBinary does with the block.
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::XmlDocument::parse (textOf (block)));
}

/** Saving and restoring of the same number of attributes, state.range (0) to an element. */
void getAndSetStateOfAttributes (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TalvenorAudioProcessor processor;
    const auto block = blockOfAttributes ((int) state.range (0));

    for (auto _ : state)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getSize());
    }

    state.counters["bytes"] = (double) block.getSize();
}

void frameworkParseAndWriteOfAttributes (benchmark::State& state)
{
    frameworkParseAndWrite (state, blockOfAttributes ((int) state.range (0)));
}

/** A block of "<r>", the given number of quotes and "</r>". Each quote is
    written as "&quot;", so 2^31 - 1 bytes hold (2^31 - 8) / 6 of them and not
    one more. */
juce::MemoryBlock blockOfQuotes (size_t quotes)
{
    const auto textBytes = quotes + 7;
    juce::MemoryBlock block (textBytes + 9, true);
    auto* bytes = static_cast<char*> (block.getData());
    const auto magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) textBytes);
    std::memcpy (bytes, &magic, 4);
    std::memcpy (bytes + 4, &length, 4);
    std::memcpy (bytes + 8, "<r>", 3);
    std::memset (bytes + 11, '"', quotes);
    std::memcpy (bytes + 11 + quotes, "</r>", 4);
    return block;
}

constexpr size_t quotesThatFitABlock = (SafeXml::maxStateTextBytes - 7) / 6;

/** The largest document of quotes that a block holds once written: restored,
    it is saved to a block of exactly the largest size. */
void restoreAndSaveTheLargestDocumentOfQuotes (benchmark::State& state)
{
    const auto block = blockOfQuotes (quotesThatFitABlock);

    for (auto _ : state)
    {
        const auto restored = SafeXml::readStateBlock (block.getData(), block.getSize());

        if (restored.element == nullptr)
            return state.SkipWithError (("refused: " + restored.error).toRawUTF8());

        juce::MemoryBlock saved;

        if (! SafeXml::writeStateBlock (*restored.element, saved) || saved.getSize() != SafeXml::maxStateTextBytes + 9)
            return state.SkipWithError ("not saved to a block of the largest size");
    }
}

/** One quote more: the reader refuses what the writer could not save. */
void refuseADocumentOfQuotesTooLargeToSave (benchmark::State& state)
{
    const auto block = blockOfQuotes (quotesThatFitABlock + 1);

    for (auto _ : state)
        if (SafeXml::readStateBlock (block.getData(), block.getSize()).element != nullptr)
            return state.SkipWithError ("restored a document that no block can hold once written");
}

BENCHMARK (getAndSetStateOfABigDocument)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkParseAndWriteOfTheSameText)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreAFiveMegabyteState)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkReaderOnTheSameFiveMegabytes)->Unit (benchmark::kMillisecond);
BENCHMARK (getAndSetStateOfAttributes)->Arg (10)->Arg (SafeXml::maxAttributesPerElement)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkParseAndWriteOfAttributes)->Arg (SafeXml::maxAttributesPerElement)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreAndSaveTheLargestDocumentOfQuotes)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (refuseADocumentOfQuotesTooLargeToSave)->Unit (benchmark::kMillisecond)->Iterations (1);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    // A full element of attributes against ten to an element, and against the framework.
    const auto full = "/" + std::to_string (SafeXml::maxAttributesPerElement);

    RatioReporter reporter ({ { "getAndSetStateOfABigDocument", "frameworkParseAndWriteOfTheSameText" },
                              { "restoreAFiveMegabyteState", "frameworkReaderOnTheSameFiveMegabytes" },
                              { "getAndSetStateOfAttributes" + full, "getAndSetStateOfAttributes/10" },
                              { "getAndSetStateOfAttributes" + full, "frameworkParseAndWriteOfAttributes" + full },
                              { "getAndSetStateOfAttributes/1000", "frameworkParseAndWriteOfAttributes/1000" } });
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
