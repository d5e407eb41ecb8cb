#include "PluginProcessor.h"

#include "LogoFile.h"
#include "SafeXml.h"
#include "editor/PluginEditor.h"

#include <BinaryData.h>
#include <filesystem>
#include <iostream>

namespace
{
    /** The credits report prints this file on every page; it is written once
        from the embedded logo and never rewritten. */
    void ensureLogoFileExists()
    {
        const auto logo = zarnLogoFile();

        // Every new instance asks, so one look at the file system rather than
        // juce::File's two.
        std::error_code error;

        if (std::filesystem::is_regular_file (logo.getFullPathName().toStdString(), error))
            return;

        logo.getParentDirectory().createDirectory();

        // Written beside the target and moved into place, so that a failed or
        // concurrent write never leaves a broken picture behind.
        juce::TemporaryFile temporary (logo);
        bool written = false;

        {
            juce::FileOutputStream stream (temporary.getFile(), 16384);
            const auto image = juce::ImageCache::getFromMemory (BinaryData::zarnwavelogo_jpg, BinaryData::zarnwavelogo_jpgSize);
            written = juce::JPEGImageFormat().writeImageToStream (image, stream) && stream.getStatus().wasOk();
        }

        if (! (written && temporary.overwriteTargetFileWithTemporary()))
            std::cout << "Could not save logo to hard disk" << std::endl;
    }
}

//==============================================================================
TalvenorAudioProcessor::TalvenorAudioProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    messageThreadWork->owner = this;

    ensureLogoFileExists();

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        adoptSharedTheme();
    }
    else
    {
        // The default look-and-feel belongs to the message thread.
        lookAndFeelPending = true;
        postToMessageThread();
    }
}

TalvenorAudioProcessor::~TalvenorAudioProcessor()
{
    // Waits for message-thread work that is running now; work still queued
    // finds no owner.
    {
        const std::lock_guard<std::mutex> lock (messageThreadWork->mutex);
        messageThreadWork->owner = nullptr;
    }

    // The theme is let go of on the message thread, where it was made.
    if (theme != nullptr && ! juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::callAsync ([releasedTheme = std::move (theme)] {});
}

void TalvenorAudioProcessor::adoptSharedTheme()
{
    if (theme == nullptr)
        theme = ZarnTheme::getShared();

    // Setting it tells every window on the desktop, open editors included,
    // that its look changed: done only when it really does.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != theme.get())
        juce::LookAndFeel::setDefaultLookAndFeel (theme.get());
}

//==============================================================================
const juce::String TalvenorAudioProcessor::getName() const         { return "Talvenor-P"; }

void TalvenorAudioProcessor::prepareToPlay (double, int)           {}
void TalvenorAudioProcessor::releaseResources()                    {}

bool TalvenorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void TalvenorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numIn = getTotalNumInputChannels();
    const auto numOut = getTotalNumOutputChannels();

    for (auto channel = numIn; channel < numOut; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Taking the write pointers marks the pass-through channels as not silent.
    for (auto channel = 0; channel < numIn; ++channel)
        juce::ignoreUnused (buffer.getWritePointer (channel));
}

double TalvenorAudioProcessor::getTailLengthSeconds() const        { return 0.0; }
bool TalvenorAudioProcessor::acceptsMidi() const                   { return false; }
bool TalvenorAudioProcessor::producesMidi() const                  { return false; }

juce::AudioProcessorEditor* TalvenorAudioProcessor::createEditor()
{
    // An instance made off the message thread may not have its theme yet.
    adoptSharedTheme();
    return new TalvenorAudioProcessorEditor (*this);
}
bool TalvenorAudioProcessor::hasEditor() const                     { return true; }

int TalvenorAudioProcessor::getNumPrograms()                       { return 1; }
int TalvenorAudioProcessor::getCurrentProgram()                    { return 0; }
void TalvenorAudioProcessor::setCurrentProgram (int)               {}
const juce::String TalvenorAudioProcessor::getProgramName (int)    { return {}; }
void TalvenorAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
RINDocument* TalvenorAudioProcessor::getDocument()
{
    // Taken here too, so that the first build never races a host thread
    // saving state, even for a reader that forgot the lock.
    const juce::ScopedLock sl (documentLock);

    if (document == nullptr)
        document = std::make_unique<RINDocument> (createdAt);

    return document.get();
}

void TalvenorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock sl (documentLock);

    if (! SafeXml::writeStateBlock (*getDocument(), destData))
        std::cout << "Talvenor-P: state not saved, the document is too large for a state block" << std::endl;
}

void TalvenorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Read without the lock: the current document is not touched until the
    // new one is complete.
    auto parsed = SafeXml::readStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (parsed.element == nullptr)
    {
        // Hosts probe with empty or foreign blocks: the current document stays.
        std::cout << "Talvenor-P: state not restored, " << parsed.error << std::endl;
        return;
    }

    auto restored = std::make_unique<RINDocument> (std::move (*parsed.element));

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        auto* editor = getOpenEditor();
        const juce::ScopedLock sl (documentLock);
        replaceDocument (std::move (restored), editor);
        refill (editor);
        return;
    }

    {
        const juce::ScopedLock sl (documentLock);

        if (document != nullptr)
            retiredDocuments.push_back (std::move (document));

        document = std::move (restored);
    }

    postToMessageThread();
}

//==============================================================================
void TalvenorAudioProcessor::setDocument (std::unique_ptr<RINDocument> newDocument)
{
    jassert (newDocument != nullptr);

    auto* editor = getOpenEditor();

    // A host may be swapping the document on another thread: even the
    // comparison reads it under the lock.
    const juce::ScopedLock sl (documentLock);
    replaceDocument (std::move (newDocument), editor);
}

TalvenorAudioProcessorEditor* TalvenorAudioProcessor::getOpenEditor() const
{
    // The framework holds its editor lock while it creates the editor, which
    // takes the document lock: asked for with the document lock held, the two
    // locks would be taken in both orders.
    return dynamic_cast<TalvenorAudioProcessorEditor*> (getActiveEditor());
}

void TalvenorAudioProcessor::replaceDocument (std::unique_ptr<RINDocument> newDocument,
                                              TalvenorAudioProcessorEditor* editor)
{
    if (newDocument == nullptr || newDocument.get() == document.get())
    {
        newDocument.release();
        return;
    }

    if (editor != nullptr)
        editor->detachFromDocument();

    document = std::move (newDocument);
}

void TalvenorAudioProcessor::postToMessageThread()
{
    juce::MessageManager::callAsync ([work = messageThreadWork]
    {
        const std::lock_guard<std::mutex> lock (work->mutex);

        if (work->owner != nullptr)
            work->owner->doMessageThreadWork();
    });
}

void TalvenorAudioProcessor::doMessageThreadWork()
{
    if (lookAndFeelPending.exchange (false))
        adoptSharedTheme();

    auto* editor = getOpenEditor();

    // One hold for both: a restore on another thread in between would retire
    // the document the editor has just been bound to, and the clear would
    // free it under the editor.
    const juce::ScopedLock sl (documentLock);
    refill (editor);
    retiredDocuments.clear();
}

void TalvenorAudioProcessor::refill (TalvenorAudioProcessorEditor* editor)
{
    if (editor != nullptr)
    {
        // After a restore on another thread the editor is still bound into
        // the replaced document, which is kept alive until this refill.
        editor->detachFromDocument();
        editor->populateForm();
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TalvenorAudioProcessor();
}
