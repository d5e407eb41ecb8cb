#pragma once

#include "RINDocument.h"
#include "editor/ZarnTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

class TalvenorAudioProcessorEditor;

//==============================================================================
/** The plug-in instance: passes audio through untouched, owns the credits
    document, shares the one look-and-feel of all instances, and exchanges
    the document with the host as its state.

    Threads: the document belongs to the message thread, but hosts may save or
    restore state from other threads. Every reader or writer of the document
    holds getDocumentLock() while it works (never across a modal loop); a
    restore on another thread swaps the document under the lock, keeps the old
    one alive until the open editor has been refilled on the message thread,
    and then frees it. Work handed to the message thread never captures the
    processor itself: the processor may be destroyed on another thread while
    that work is queued or running. */
class TalvenorAudioProcessor final : public juce::AudioProcessor
{
public:
    TalvenorAudioProcessor();
    ~TalvenorAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The current document; never null. Until the host restores one or
        someone asks for it, an instance holds no document: the default one,
        dated when the instance was made, is built on this first call.
        Message thread, under the lock. */
    RINDocument* getDocument();

    /** Makes newDocument the current one and deletes the old one; handing back
        the current document changes nothing. Message thread. */
    void setDocument (std::unique_ptr<RINDocument> newDocument);

    /** Held by everything that reads or changes the document. */
    juce::CriticalSection& getDocumentLock() noexcept        { return documentLock; }

    /** The plug-in's look-and-feel, which the editor sets on itself. */
    ZarnTheme& getTheme() noexcept                           { jassert (theme != nullptr); return *theme; }

private:
    //==============================================================================
    struct MessageThreadWork
    {
        std::mutex mutex;
        TalvenorAudioProcessor* owner = nullptr;
    };

    void postToMessageThread();
    void doMessageThreadWork();

    /** The open editor, asked for before the document lock is taken, never under it. */
    TalvenorAudioProcessorEditor* getOpenEditor() const;

    /** Makes newDocument the current one, the editor first let go of the old
        one. Under the document lock. */
    void replaceDocument (std::unique_ptr<RINDocument> newDocument, TalvenorAudioProcessorEditor* editor);

    /** Binds the editor anew to the current document. Under the document lock. */
    void refill (TalvenorAudioProcessorEditor* editor);

    void adoptSharedTheme();

    juce::CriticalSection documentLock;

    // Null until first asked for or restored: a host that makes an instance
    // only to restore its state, or to scan it, never pays for the default.
    std::unique_ptr<RINDocument> document;
    const juce::Time createdAt = juce::Time::getCurrentTime();

    // Shared by every instance; the default look-and-feel while any lives.
    std::shared_ptr<ZarnTheme> theme;

    // Documents replaced from another thread, kept until the editor no longer
    // points into them.
    std::vector<std::unique_ptr<RINDocument>> retiredDocuments;
    std::atomic<bool> lookAndFeelPending { false };
    std::shared_ptr<MessageThreadWork> messageThreadWork = std::make_shared<MessageThreadWork>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvenorAudioProcessor)
};
