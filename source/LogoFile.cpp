#include "LogoFile.h"

juce::File zarnLogoFile()
{
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                      + "/Application Support";
    return juce::File (base + "/Zarnwave/zarnwave-logo.jpg");
}
