/*
 * Tests the audio processor constructed directly, without a host: its fixed identity and program
 * table, which bus layouts it accepts, exact pass-through of audio, and the logo image it writes
 * under the user's configuration folder when constructed. The logo test runs under a temporary
 * HOME from the test helpers. Several blocks there construct a processor only for the side effect
 * of its constructor.
 */
#include "LogoFile.h"
#include "PluginProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    // A fixed seed gives the same samples on every run. nextFloat lies in [0, 1), so the samples
    // lie in [-1, 1).
    void fillWithNoise (juce::AudioBuffer<float>& buffer)
    {
        juce::Random random (42);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    }
}

TEST (Processor, announcesItsFixedIdentity)
{
    TalvenorAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Talvenor-P");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Zarnwave");
    // The codes are compared as the numbers the build defines. JUCE packs the version as major <<
    // 16 | minor << 8 | patch, so 1.1.0 gives 0x10100.
    EXPECT_EQ (JucePlugin_PluginCode, 0x5176747A);
    EXPECT_EQ (JucePlugin_ManufacturerCode, 0x5A61726E);
    EXPECT_STREQ (JucePlugin_VersionString, "1.1.0");
    EXPECT_EQ (JucePlugin_VersionCode, 0x10100);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Out-of-range indices such as -1 and 99 must give an empty name too.
    for (auto index : { 0, 1, -1, 99 })
        EXPECT_EQ (processor.getProgramName (index), "") << index;
}

TEST (Processor, offersOneInOneOutAndTwoInTwoOutStartingWithStereo)
{
    TalvenorAudioProcessor processor;

    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    // Only equal mono or equal stereo on both sides is accepted. Mixed counts and the 5.1 layout
    // are refused.
    const struct { juce::AudioChannelSet in, out; bool supported; } cases[] = {
        { mono, mono, true },    { stereo, stereo, true },
        { mono, stereo, false }, { stereo, mono, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " / " << c.out.getDescription();
    }
}

TEST (Processor, passesAudioThroughUntouchedInBothLayouts)
{
    // A new processor for each layout, so the stereo default of one pass cannot carry into the
    // other.
    for (auto channels : { 1, 2 })
    {
        TalvenorAudioProcessor processor;
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        // setBusesLayout consults the processor's layout check, so a refused layout stops the test
        // before any audio runs.
        ASSERT_TRUE (processor.setBusesLayout (layout));

        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (channels, 256);
        fillWithNoise (buffer);
        juce::AudioBuffer<float> original (buffer);
        juce::MidiBuffer midi;

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));

        // The block is handed an empty MIDI buffer and must leave it empty.
        EXPECT_TRUE (midi.isEmpty());
    }
}

TEST (Processor, writesTheLogoFileOnlyWhenItIsMissing)
{
    const testing_helpers::ScopedTemporaryHome home;
    const auto logo = zarnLogoFile();

    // The logo's path is derived from HOME, which the scoped helper points at a new folder.
    EXPECT_EQ (logo.getFullPathName(),
               home.getFolder().getFullPathName() + "/.config/Application Support/Zarnwave/zarnwave-logo.jpg");
    // The folder must not exist yet, so the first construction is shown to create the folders as
    // well as the file.
    ASSERT_FALSE (logo.getParentDirectory().exists());

    {
        // Constructing a processor is what writes the logo. The block ends the processor's life at
        // once.
        TalvenorAudioProcessor processor;
    }

    ASSERT_TRUE (logo.existsAsFile());
    const auto image = juce::ImageFileFormat::loadFrom (logo);
    // The written file must decode as a 200 by 31 pixel image.
    EXPECT_EQ (image.getWidth(), 200);
    EXPECT_EQ (image.getHeight(), 31);

    // An existing file is never rewritten.
    ASSERT_TRUE (logo.replaceWithText ("not a picture"));
    {
        TalvenorAudioProcessor processor;
    }
    EXPECT_EQ (logo.loadFileAsString(), "not a picture");

    // The folder alone is not enough.
    ASSERT_TRUE (logo.deleteFile());
    {
        TalvenorAudioProcessor processor;
    }
    // With the file deleted and its folder left in place, the next construction writes a decodable
    // image again.
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (logo).isValid());
}
