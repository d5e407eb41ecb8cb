#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The plug-in's look-and-feel: the form's colours and the embedded UI font. */
class ZarnTheme final : public juce::LookAndFeel_V4
{
public:
    ZarnTheme();
    ~ZarnTheme() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnTheme)
};
