// libFuzzer target for the reader of outside XML. Besides surviving every
// input, whatever the state writer writes from a tree read here must read
// back, no longer than the reader counts on, and a second save must give the
// same text as the first.
#include "SafeXml.h"

#include <cstdint>
#include <cstdlib>

namespace
{
    std::unique_ptr<juce::XmlElement> saveAndRestore (const juce::XmlElement& element)
    {
        juce::MemoryBlock block;
        SafeXml::writeStateBlock (element, block);
        auto restored = SafeXml::readStateBlock (block.getData(), block.getSize());

        if (restored.element == nullptr)
            std::abort();

        return std::move (restored.element);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Read as a file is, and as a state block is.
    for (const auto carriageReturns : { SafeXml::RawCarriageReturnsInText::asLineFeeds,
                                        SafeXml::RawCarriageReturnsInText::kept })
    {
        const auto parsed = SafeXml::parseUtf8 (data, size, carriageReturns);

        if (parsed.element == nullptr)
            continue;

        if ((size_t) SafeXml::toSingleLineText (*parsed.element).getNumBytesAsUTF8() > SafeXml::maxBytesWrittenPerByteRead * size)
            std::abort();

        const auto once = saveAndRestore (*parsed.element);
        const auto twice = saveAndRestore (*once);

        if (SafeXml::toSingleLineText (*once) != SafeXml::toSingleLineText (*twice))
            std::abort();
    }

    return 0;
}
