// Loads the built VST3 and LV2 bundles through JUCE's hosting classes, as a
// host would, and checks what a host sees of the plug-in.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

namespace
{
    // Returning zero from an Xlib error handler discards the error. The default handler prints the
    // error and exits the process, which would end the whole test run.
    int ignoreXError (Display*, XErrorEvent*)    { return 0; }

    constexpr const char* lv2Uri = "https://zarnwave.com/plugins/talvenor-p";

    // One test parameter: the format name to pick from the manager's default formats, and what
    // that format's findAllTypesForFile takes, which is a bundle path for VST3 and a plug-in URI
    // for LV2.
    struct HostedFormat
    {
        const char* formatName;
        juce::String fileOrIdentifier;
    };

    class HostedPlugin : public testing::TestWithParam<HostedFormat>
    {
    protected:
        void SetUp() override
        {
            formats.addDefaultFormats();
        }

        // Returns null when no default format has the parameter's name or when that format finds
        // no plug-in type at the location. Otherwise it keeps the first description found in the
        // fixture so the test can inspect it. It then creates an instance at 48 kHz with
        // 256-sample blocks and adds a failure for any error text.
        std::unique_ptr<juce::AudioPluginInstance> load()
        {
            juce::AudioPluginFormat* format = nullptr;

            for (auto* f : formats.getFormats())
                if (f->getName() == GetParam().formatName)
                    format = f;

            if (format == nullptr)
                return nullptr;

            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, GetParam().fileOrIdentifier);

            if (found.isEmpty())
                return nullptr;

            description = *found.getFirst();

            juce::String error;
            auto instance = formats.createPluginInstance (description, 48000.0, 256, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }

        juce::AudioPluginFormatManager formats;
        juce::PluginDescription description;
    };
}

TEST_P (HostedPlugin, showsItsIdentityPassesAudioAndRestoresItsStateInAnotherInstance)
{
    auto first = load();
    ASSERT_NE (first, nullptr) << GetParam().formatName;

    EXPECT_EQ (description.name, "Talvenor-P");
    EXPECT_EQ (description.manufacturerName, "Zarnwave");

    if (juce::String (GetParam().formatName) == "VST3")
    {
        EXPECT_EQ (description.version, "1.1.0");
    }

    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (first->getTotalNumInputChannels(), 2);
    EXPECT_EQ (first->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (first->acceptsMidi());

    // The same rate and block size the instance was created with. Preparing must come before
    // processBlock, and releaseResources follows it.
    first->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (7);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);

    // A copy kept from before processing, so every output sample can be compared exactly. The
    // plug-in must hand its input back unchanged.
    const juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    first->processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));

    first->releaseResources();

    // A state saved by one loaded instance is taken whole by another. Elements
    // that held an empty text come back without one, so the state settles after
    // one round trip.
    juce::MemoryBlock firstState;
    first->getStateInformation (firstState);
    // More than 100 bytes shows that the saved state holds content rather than an empty block.
    ASSERT_GT (firstState.getSize(), 100u);

    auto second = load();
    ASSERT_NE (second, nullptr);

    juce::MemoryBlock untouched;
    // The new instance's own default state, kept to show that loading the first state changes it.
    second->getStateInformation (untouched);

    second->setStateInformation (firstState.getData(), (int) firstState.getSize());
    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    EXPECT_NE (restored, untouched);

    // Compared against restored rather than firstState. Per the note above, a first round trip may
    // drop empty texts, but a second must change nothing.
    first->setStateInformation (restored.getData(), (int) restored.getSize());
    juce::MemoryBlock again;
    first->getStateInformation (again);
    EXPECT_EQ (again, restored);
}

// The name generator labels each instantiation VST3 or LV2 instead of a numeric index.
INSTANTIATE_TEST_SUITE_P (BuiltBundles, HostedPlugin,
                          testing::Values (HostedFormat { "VST3", TALVENOR_VST3_BUNDLE },
                                           HostedFormat { "LV2", lv2Uri }),
                          [] (const testing::TestParamInfo<HostedFormat>& param) { return std::string (param.param.formatName); });

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Listing tests returns before any temporary home is made or any environment variable changed.
    if (testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    // LV2 hosts find bundles in ~/.lv2: give this run a home holding only the built one.
    const auto home = juce::File::createTempFile ("talvenor-host-home");
    home.getChildFile (".lv2").createDirectory();
    juce::File (TALVENOR_LV2_BUNDLE).copyDirectoryTo (home.getChildFile (".lv2/Talvenor-P.lv2"));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    // With LV2_PATH unset, the host falls back to its default search path, which includes ~/.lv2
    // under the new HOME.
    unsetenv ("LV2_PATH");

    XSetErrorHandler (ignoreXError);

    int result = 0;

    {
        // Scoped so that JUCE's GUI and message-thread support exists for every test, and is shut
        // down before the temporary home is deleted.
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
