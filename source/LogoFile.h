#pragma once

#include <juce_core/juce_core.h>

/** Where the processor keeps the logo that the credits report prints:
    "Application Support/Zarnwave/zarnwave-logo.jpg" under the user's
    application data folder (on Linux, ~/.config). */
juce::File zarnLogoFile();
