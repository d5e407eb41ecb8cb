#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace testing_helpers
{
    /** Runs the message loop until done() holds or the time is up; returns done(). */
    inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    /** Runs pending messages for a short while. */
    inline void pumpMessages (int ms = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    /** Points HOME at a fresh temporary folder while it lives: JUCE's user
        application data folder on Linux is ~/.config. */
    class ScopedTemporaryHome
    {
    public:
        ScopedTemporaryHome()
            : folder (juce::File::createTempFile ("talvenor-home"))
        {
            folder.createDirectory();

            if (const auto* home = std::getenv ("HOME"))
                previous = home;

            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedTemporaryHome()
        {
            if (previous.isNotEmpty())
                setenv ("HOME", previous.toRawUTF8(), 1);
            else
                unsetenv ("HOME");

            folder.deleteRecursively();
        }

        const juce::File& getFolder() const noexcept    { return folder; }

    private:
        juce::File folder;
        juce::String previous;
    };

    /** Finds a descendant component by its component name. */
    inline juce::Component* findChildByName (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;

            if (auto* found = findChildByName (*child, name))
                return found;
        }

        return nullptr;
    }

    /** A PDF file's bytes with the trailer's /ID, made from the time of writing, masked. */
    inline juce::MemoryBlock withFileIdMasked (const juce::File& pdf)
    {
        juce::MemoryBlock data;
        pdf.loadFileAsData (data);
        std::string bytes (static_cast<const char*> (data.getData()), data.getSize());

        for (auto at = bytes.find ("/ID"); at != std::string::npos; at = bytes.find ("/ID", at + 1))
            for (auto i = at + 3; i < bytes.size() && bytes[i] != ']'; ++i)
                bytes[i] = '#';

        return { bytes.data(), bytes.size() };
    }

    /** The bytes this process has read so far through read() and its kin, from files
        and pipes alike (rchar in /proc/self/io); -1 where the kernel does not say. */
    inline long long bytesReadByThisProcess()
    {
        const auto io = juce::File ("/proc/self/io").loadFileAsString();

        for (const auto& line : juce::StringArray::fromLines (io))
            if (line.startsWith ("rchar:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return -1;
    }
}
