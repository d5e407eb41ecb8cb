#pragma once

#include <juce_core/juce_core.h>

/** Reading and writing documents that come from outside (a host's state block,
    an imported file) without running into the XML reader's weak spots:
    invalid UTF-8 is refused before it is decoded, document type declarations
    (and with them entity expansion) are refused, and so are documents nested
    deeper than a RIN document could ever be. The single-line writer produces
    the framework's single-line form without its fault on mixed content. */
namespace SafeXml
{
    /** Deeper documents are refused; a RIN document needs fewer than ten levels. */
    constexpr int maxNestingDepth = 256;

    /** Larger texts are refused. */
    constexpr size_t maxTextBytes = 16 * 1024 * 1024;

    /** The outcome of a parse: an element, or the reason there is none. */
    struct ParseResult
    {
        std::unique_ptr<juce::XmlElement> element;
        juce::String error;
    };

    /** True when the bytes are well-formed UTF-8 (no overlong forms, no
        surrogates, nothing above U+10FFFF, no sequence cut off at the end). */
    bool isValidUtf8 (const void* data, size_t numBytes);

    /** Checks the text's size, its document type declaration and its nesting
        depth, then parses it; text nodes holding only white space are dropped. */
    ParseResult parseText (const juce::String& text);

    /** Decodes UTF-8 bytes (an optional byte-order mark is skipped) and parses them. */
    ParseResult parseUtf8 (const void* data, size_t numBytes);

    /** Reads a whole file (UTF-8, or UTF-16 with a byte-order mark) and parses it. */
    ParseResult parseFile (const juce::File& file);

    //==============================================================================
    /** The element as XML on one line, without a declaration, every character
        outside printable ASCII written as a character reference. */
    juce::String toSingleLineText (const juce::XmlElement& element);

    /** The framework's binary XML block: the value 0x21324356 and the text's
        length (both 32-bit little-endian), the single-line text, one zero byte. */
    void writeStateBlock (const juce::XmlElement& element, juce::MemoryBlock& dest);

    /** Reads such a block. Blocks shorter than 9 bytes, with another first value
        or a declared length of zero or less give no element. */
    ParseResult readStateBlock (const void* data, size_t numBytes);
}
