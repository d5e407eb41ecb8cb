#include "ZarnConstants.h"

#include <BinaryData.h>

namespace
{
    // Released with the framework's other shared objects when it shuts down, and
    // made again on the next use.
    class EmbeddedTypeface final : private juce::DeletedAtShutdown
    {
    public:
        EmbeddedTypeface() = default;
        ~EmbeddedTypeface() override     { clearSingletonInstance(); }

        const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LatoRegular_ttf,
                                                                                      (size_t) BinaryData::LatoRegular_ttfSize);
        const juce::Typeface::Ptr boldTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LatoBold_ttf,
                                                                                          (size_t) BinaryData::LatoBold_ttfSize);

        JUCE_DECLARE_SINGLETON (EmbeddedTypeface, false)
    };

    JUCE_IMPLEMENT_SINGLETON (EmbeddedTypeface)
}

juce::Typeface::Ptr typefaceptr()
{
    return EmbeddedTypeface::getInstance()->typeface;
}

juce::Typeface::Ptr boldTypefaceptr()
{
    return EmbeddedTypeface::getInstance()->boldTypeface;
}

juce::Font ZARN_FONT()
{
    return juce::Font (typefaceptr());
}
