#include "ZarnConstants.h"

#include <BinaryData.h>

juce::Typeface::Ptr typefaceptr()
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LatoRegular_ttf,
                                                                                          (size_t) BinaryData::LatoRegular_ttfSize);
    return typeface;
}

juce::Font ZARN_FONT()
{
    return juce::Font (typefaceptr());
}
