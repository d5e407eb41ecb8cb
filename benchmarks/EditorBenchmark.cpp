// The editor's and the processor's costs, each beside an anchor measured in the
// same run. Opens windows: run under a virtual X server, for instance
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./talvenor_editor_benchmark
#include "RatioReporter.h"
#include "TestHelpers.h"

#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <memory>

namespace
{
// Joins an opening tag, the text and a closing tag with no escaping, so the text goes into the
// markup exactly as given.
juce::String element (const juce::String& tag, const juce::String& text)
{
    return "<" + tag + ">" + text + "</" + tag + ">";
}

// Zero-pads to at least five digits: 7 gives P-00007 and 401 gives P-00401.
juce::String reference (int number)
{
    return "P-" + juce::String (number).paddedLeft ('0', 5);
}

juce::String party (int number, const juce::String& name)
{
    return "<Party>" + element ("PartyReference", reference (number)) + "<PartyName>" + element ("FullName", name)
           + "</PartyName></Party>";
}

/** A document with the given songwriters and sessions of the given contributor counts. */
juce::String documentText (int songwriters, const juce::Array<int>& contributorsPerSession)
{
    juce::String parties, work, sessions;
    // Reference 1 belongs to the label party added at the end, so songwriters start at 2 and
    // contributors continue the same counter. With 40 songwriters and six sessions of 60,
    // songwriters take P-00002 to P-00041 and contributors P-00042 to P-00401, each reference
    // once.
    int next = 2;

    // Each songwriter is both a party and a contributor of the single musical work, so the
    // songwriter count alone sets the length of the work's contributor list.
    for (int i = 0; i < songwriters; ++i, ++next)
    {
        parties << party (next, "Songwriter " + juce::String (i));
        work << "<ContributorReference>" << element ("MusicalWorkContributorReference", reference (next))
             << element ("Role", "ComposerLyricist") << "</ContributorReference>";
    }

    for (int s = 0; s < contributorsPerSession.size(); ++s)
    {
        // Session references count from O-00001 on their own, apart from party references; every
        // session gets the same fixed type, date, venue and format fields.
        sessions << "<Session>" << element ("SessionReference", "O-" + juce::String (s + 1).paddedLeft ('0', 5))
                 << element ("SessionType", "Tracking") << element ("StartDateTime", "2024-03-05")
                 << element ("VenueName", "Studio A") << element ("BitDepth", "24") << element ("SamplingRate", "96");

        // c counts within one session while next runs across all of them, so no two sessions share
        // a contributor.
        for (int c = 0; c < contributorsPerSession[s]; ++c, ++next)
        {
            parties << party (next, "Contributor " + juce::String (s) + "." + juce::String (c));
            sessions << "<ContributorReference>" << element ("SessionContributorReference", reference (next))
                     << element ("Role", "Musician") << element ("Role", "Engineer")
                     << element ("InstrumentType", "AcousticGuitar") << "</ContributorReference>";
        }

        sessions << "</Session>";
    }

    // The label party comes first in the party list and is the one the project's Label points at;
    // no songwriters leave the work empty, and an empty array leaves the session list empty.
    return "<rin:RecordingInformationNotification xmlns:rin=\"http://ddex.net/xml/rin/10\">"
           "<PartyList>" + party (1, "Harbour Records") + parties + "</PartyList>"
           "<MusicalWorkList><MusicalWork>" + work + "</MusicalWork></MusicalWorkList>"
           "<ResourceList><SoundRecording><Title>" + element ("TitleText", "Night Drive") + "</Title></SoundRecording></ResourceList>"
           "<ProjectList><Project>" + element ("Title", "Night Drive") + element ("Label", "P-00001") + "</Project></ProjectList>"
           "<SessionList>" + sessions + "</SessionList>"
           "</rin:RecordingInformationNotification>";
}

// count equal entries; a count of 0 gives a document without sessions.
juce::Array<int> sessionsOf (int count, int contributors)
{
    juce::Array<int> sessions;

    for (int i = 0; i < count; ++i)
        sessions.add (contributors);

    return sessions;
}

const juce::String& bigDocument()
{
    // Built on first use and kept for the process, so the benchmarks that share it never pay for
    // generating it; with the label it holds 401 parties.
    static const auto text = documentText (40, sessionsOf (6, 60));
    return text;
}

const juce::String& smallSessionsDocument()
{
    // The same six sessions as bigDocument but one contributor in each, so tab switching in the
    // two documents differs only in how much each session holds.
    static const auto text = documentText (1, sessionsOf (6, 1));
    return text;
}

// Serialises a separate processor that held the document, so the processor under test gets the
// bytes a host would hand it. Empty text skips setDocument and yields a fresh processor's state,
// which restoreStateIntoEmptyForm uses to clear the form.
juce::MemoryBlock stateBlockOf (const juce::String& text)
{
    TalvenorAudioProcessor source;

    if (text.isNotEmpty())
        source.setDocument (std::make_unique<RINDocument> (juce::parseXML (text).get()));

    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

/** A processor with its editor on screen, as a host shows it. */
struct ShownEditor
{
    explicit ShownEditor (TalvenorAudioProcessor& owner) : processor (owner)
    {
        // createEditorIfNeeded lets the processor record the editor as its active one, as a host's
        // request does; addToDesktop gives it a real window, which is why an X server is needed.
        editor.reset (processor.createEditorIfNeeded());
        editor->setVisible (true);
        editor->addToDesktop (0);
    }

    ~ShownEditor()
    {
        // The processor is told before the editor is destroyed, so it drops its record of the
        // active editor first, the order a host follows when closing the window.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    TalvenorAudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

//==============================================================================
void restoreDocument (benchmark::State& state, const juce::String& text, bool editorOpen)
{
    const auto block = stateBlockOf (text);
    TalvenorAudioProcessor processor;
    // Stays null when the editor is closed, so the same loop times the processor alone.
    std::unique_ptr<ShownEditor> shown;

    if (editorOpen)
        shown = std::make_unique<ShownEditor> (processor);

    // Lets queued messages from construction run before timing starts.
    testing_helpers::pumpMessages (20);

    // Every iteration restores the same bytes, so from the second on the processor already holds
    // that document. With the editor open this times updating a form that already shows it, unlike
    // restoreStateIntoEmptyForm.
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
}

void restoreState (benchmark::State& state, bool editorOpen)
{
    // range(0) songwriters and no sessions: 2000 gives 2001 parties with the label.
    restoreDocument (state, documentText ((int) state.range (0), {}), editorOpen);
}

void restoreStateEditorOpen (benchmark::State& state)     { restoreState (state, true); }
void restoreStateEditorClosed (benchmark::State& state)   { restoreState (state, false); }

// A studio system's document: many sessions of a few contributors each, one
// tab for every session.
void restoreSessions (benchmark::State& state, bool editorOpen)
{
    // Five songwriters and range(0) sessions of three contributors: 133 sessions give 399
    // contributors and 405 parties in all; 266 doubles the sessions and so the tabs.
    restoreDocument (state, documentText (5, sessionsOf ((int) state.range (0), 3)), editorOpen);
}

void restoreSessionsEditorOpen (benchmark::State& state)     { restoreSessions (state, true); }
void restoreSessionsEditorClosed (benchmark::State& state)   { restoreSessions (state, false); }

// The open form shows no songwriter before each restore, so every row is built:
// a host loading a project into an instance whose editor is already open.
void restoreStateIntoEmptyForm (benchmark::State& state)
{
    const auto block = stateBlockOf (documentText ((int) state.range (0), {}));
    const auto emptyBlock = stateBlockOf ({});
    TalvenorAudioProcessor processor;
    ShownEditor shown (processor);
    testing_helpers::pumpMessages (20);

    for (auto _ : state)
    {
        // Clearing to the default state is not timed, so each timed restore starts from a form
        // without rows.
        state.PauseTiming();
        processor.setStateInformation (emptyBlock.getData(), (int) emptyBlock.getSize());
        state.ResumeTiming();

        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
}

//==============================================================================
void openEditorAndPaint (benchmark::State& state, const juce::String& text)
{
    const auto block = stateBlockOf (text);
    TalvenorAudioProcessor processor;
    // Restored once before the loop, so each iteration opens the editor on a processor that
    // already holds the document.
    processor.setStateInformation (block.getData(), (int) block.getSize());
    testing_helpers::pumpMessages (20);

    for (auto _ : state)
    {
        {
            ShownEditor shown (processor);
            // The snapshot paints the whole editor into an image, so the timed part covers layout
            // and painting as well as construction.
            const auto image = shown.editor->createComponentSnapshot (shown.editor->getLocalBounds());
            benchmark::DoNotOptimize (image.getWidth());

            // Timing stops before the scope closes, so the editor's destruction and the pumping
            // after it are not counted.
            state.PauseTiming();
        }

        // Runs messages left by the closed editor before the next timed opening.
        testing_helpers::pumpMessages (20);
        state.ResumeTiming();
    }
}

void openEditorBigDocument (benchmark::State& state)        { openEditorAndPaint (state, bigDocument()); }
// Empty text gives a fresh processor's state, the document a new instance shows.
void openEditorDefaultDocument (benchmark::State& state)    { openEditorAndPaint (state, {}); }

//==============================================================================
void switchSessionTab (benchmark::State& state, const juce::String& text)
{
    const auto block = stateBlockOf (text);
    TalvenorAudioProcessor processor;
    // Restored before the editor exists, so the editor is built with the document's session tabs.
    processor.setStateInformation (block.getData(), (int) block.getSize());
    ShownEditor shown (processor);
    testing_helpers::pumpMessages (20);

    // Found by component name. With fewer than two tabs there is nothing to switch, so the run is
    // marked errored and RatioReporter leaves it out.
    auto* tabs = dynamic_cast<juce::TabbedButtonBar*> (testing_helpers::findChildByName (*shown.editor, "Tab Bar"));

    if (tabs == nullptr || tabs->getNumTabs() < 2)
    {
        state.SkipWithError ("no session tabs");
        return;
    }

    int index = 0;

    for (auto _ : state)
    {
        // Cycles so that each iteration changes the selection: with six tabs the order is 1, 2, 3,
        // 4, 5, 0, 1 and so on.
        index = (index + 1) % tabs->getNumTabs();
        tabs->setCurrentTabIndex (index, true);
        // Passing true posts a change message; dispatching it here delivers it at once, so the
        // listeners' work falls inside the iteration.
        tabs->dispatchPendingMessages();
    }
}

void switchTabBigDocument (benchmark::State& state)          { switchSessionTab (state, bigDocument()); }
void switchTabOneRowSessions (benchmark::State& state)       { switchSessionTab (state, smallSessionsDocument()); }

//==============================================================================
/** The anchor: the processor of JUCE's plug-in template (stereo input and
    output, a pass-through processBlock, no state), without its editor. */
class EmptyProcessor final : public juce::AudioProcessor
{
public:
    EmptyProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override                       { return "Empty"; }
    bool acceptsMidi() const override                                  { return false; }
    bool producesMidi() const override                                 { return false; }
    bool isMidiEffect() const override                                 { return false; }
    double getTailLengthSeconds() const override                       { return 0.0; }

    int getNumPrograms() override                                      { return 1; }
    int getCurrentProgram() override                                   { return 0; }
    void setCurrentProgram (int) override                              {}
    const juce::String getProgramName (int) override                   { return {}; }
    void changeProgramName (int, const juce::String&) override         {}

    void prepareToPlay (double, int) override                          {}
    void releaseResources() override                                   {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        // Accepts only a mono or stereo output whose input matches: stereo in and out passes,
        // stereo in with mono out fails.
        if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::mono()
            && layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
            return false;

        return layouts.getMainOutputChannelSet() == layouts.getMainInputChannelSet();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        juce::ScopedNoDenormals noDenormals;
        const auto totalNumInputChannels = getTotalNumInputChannels();
        const auto totalNumOutputChannels = getTotalNumOutputChannels();

        // Clears outputs that have no input; with the stereo default both counts are 2, so this
        // loop does nothing.
        for (auto i = totalNumInputChannels; i < totalNumOutputChannels; ++i)
            buffer.clear (i, 0, buffer.getNumSamples());

        for (auto channel = 0; channel < totalNumInputChannels; ++channel)
            juce::ignoreUnused (buffer.getWritePointer (channel));
    }

    using AudioProcessor::processBlock;

    // No editor, so the anchor measures only making and deleting a processor.
    bool hasEditor() const override                                    { return false; }
    juce::AudioProcessorEditor* createEditor() override                { return nullptr; }

    void getStateInformation (juce::MemoryBlock&) override             {}
    void setStateInformation (const void*, int) override               {}
};

template <typename Processor>
void createInstanceBesideAnother (benchmark::State& state)
{
    // Alive for the whole run, so every timed instance is made while another of the same type
    // exists.
    const Processor alive;

    // Made and deleted: a host that scans or duplicates plug-ins does both.
    for (auto _ : state)
    {
        auto instance = std::make_unique<Processor>();
        benchmark::DoNotOptimize (instance.get());
        instance.reset();
    }
}

void createTalvenorInstance (benchmark::State& state)        { createInstanceBesideAnother<TalvenorAudioProcessor> (state); }
void createEmptyInstance (benchmark::State& state)           { createInstanceBesideAnother<EmptyProcessor> (state); }

// A run name joins the function name and each argument, as restoreStateEditorOpen/250; a ratio row
// in main must spell it exactly or that row is left out.
BENCHMARK (restoreStateEditorClosed)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreStateEditorOpen)->Arg (250)->Arg (500)->Arg (1000)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreStateIntoEmptyForm)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreSessionsEditorClosed)->Arg (133)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreSessionsEditorOpen)->Arg (133)->Arg (266)->Unit (benchmark::kMillisecond);
BENCHMARK (openEditorDefaultDocument)->Unit (benchmark::kMillisecond);
BENCHMARK (openEditorBigDocument)->Unit (benchmark::kMillisecond);
BENCHMARK (switchTabOneRowSessions)->Unit (benchmark::kMillisecond);
BENCHMARK (switchTabBigDocument)->Unit (benchmark::kMillisecond);
// A fixed count instead of the library's choice, so both types are made equally often; it also
// adds /iterations:2000 to the run name, as main's last row spells it.
BENCHMARK (createEmptyInstance)->Unit (benchmark::kMicrosecond)->Iterations (2000);
BENCHMARK (createTalvenorInstance)->Unit (benchmark::kMicrosecond)->Iterations (2000);

// Outside a JUCE application nothing installs an X error handler, and Xlib's
// default one ends the process on harmless errors.
int ignoreXError (Display*, XErrorEvent*)    { return 0; }

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    // Initialize has taken the library's own flags out of argv; anything left is reported and ends
    // the program with 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Installed before JUCE is initialised or any window opens, so no X error reaches Xlib's
    // default handler.
    XSetErrorHandler (ignoreXError);
    // Keeps JUCE's GUI and message system alive until main returns, across every benchmark.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    RatioReporter reporter (std::vector<RatioReporter::Row> { { "restoreStateEditorOpen/250", "restoreStateEditorClosed/2000" },
                              { "restoreStateEditorOpen/500", "restoreStateEditorClosed/2000" },
                              { "restoreStateEditorOpen/1000", "restoreStateEditorClosed/2000" },
                              { "restoreStateEditorOpen/2000", "restoreStateEditorClosed/2000" },
                              { "restoreStateIntoEmptyForm/2000", "restoreStateEditorClosed/2000" },
                              { "restoreSessionsEditorOpen/133", "restoreSessionsEditorClosed/133" },
                              { "restoreSessionsEditorOpen/266", "restoreSessionsEditorOpen/133" },
                              { "openEditorBigDocument", "openEditorDefaultDocument" },
                              { "switchTabBigDocument", "switchTabOneRowSessions" },
                              { "createTalvenorInstance/iterations:2000", "createEmptyInstance/iterations:2000" } });
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
