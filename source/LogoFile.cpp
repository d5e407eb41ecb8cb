#include "LogoFile.h"

#include <cstdlib>
#include <mutex>

juce::File zarnLogoFile()
{
    // Finding the user's application data folder reads the user's folder
    // settings file each time, and every new instance asks: the answer is
    // kept for as long as the home folder stays the same.
    static std::mutex mutex;
    static juce::String resolvedForHome;
    static juce::File logo;

    const auto* homeVariable = std::getenv ("HOME");
    const juce::String home (juce::CharPointer_UTF8 (homeVariable != nullptr ? homeVariable : ""));

    const std::lock_guard<std::mutex> lock (mutex);

    if (logo == juce::File() || home != resolvedForHome)
    {
        const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                          + "/Application Support";
        logo = juce::File (base + "/Zarnwave/zarnwave-logo.jpg");
        resolvedForHome = home;
    }

    return logo;
}
