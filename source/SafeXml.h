#pragma once

#include <juce_core/juce_core.h>

/** Reading and writing documents that come from outside (a host's state block,
    an imported file). The reader is a streaming parser made for untrusted
    input: it refuses whatever is not well-formed XML, document type
    declarations (and with them every entity but the five predefined ones),
    invalid UTF-8, documents nested deeper than a RIN document could ever be
    and elements with more attributes than one could ever carry; its time
    grows linearly with the input and its memory stays a small multiple of it.
    The tree it builds is the framework's reader's tree for the same document:
    names as written, attributes in order, text that is only white space
    dropped, comments and processing instructions dropped; in a state block a
    raw carriage return in text is kept.

    The writers produce the framework's single-line and indented forms, without
    its fault on mixed content and with every character of a text kept. */
namespace SafeXml
{
    /** Deeper documents are refused; a RIN document needs fewer than ten levels. */
    constexpr int maxNestingDepth = 256;

    /** Documents that use more distinct element and attribute names are refused:
        the framework keeps every name in a process-wide pool and finds an
        element's attributes by walking them. A RIN document uses about 150. */
    constexpr int maxDistinctNames = 1024;

    /** Elements with more attributes are refused: the framework finds an
        element's attribute, and the end of its attributes for a new one, by
        walking them, so an element costs the square of their number to read
        and to write. A RIN element carries fewer than ten. */
    constexpr int maxAttributesPerElement = 64;

    /** Larger files are not imported. */
    constexpr size_t maxImportBytes = 16 * 1024 * 1024;

    /** The most text a state block can carry: its length is a signed 32-bit
        number. The reader restores only documents whose text fits, and the
        writer writes every such document, so no saved state goes unrestored. */
    constexpr size_t maxStateTextBytes = 0x7fffffff;

    /** The most bytes the state writer writes for one byte that the reader
        read: a quote in text, read as it is, is written as "&quot;". */
    constexpr size_t maxBytesWrittenPerByteRead = 6;

    /** The outcome of a parse: an element, or the reason there is none. */
    struct ParseResult
    {
        std::unique_ptr<juce::XmlElement> element;
        juce::String error;
    };

    /** True when the bytes are well-formed UTF-8 (no overlong forms, no
        surrogates, nothing above U+10FFFF, no sequence cut off at the end). */
    bool isValidUtf8 (const void* data, size_t numBytes);

    /** How a carriage return written raw in text is read. XML reads it, and a
        CR LF pair, as one line feed, as the framework's reader does: a file's
        line ends are its own, and the exported file writes those of the text
        so. A state block is one line, and the state writers of older versions
        wrote a CR of the user's text raw: there it is kept. */
    enum class RawCarriageReturnsInText { asLineFeeds, kept };

    /** Parses UTF-8 bytes (an optional byte-order mark is skipped; a zero byte
        ends the text). */
    ParseResult parseUtf8 (const void* data, size_t numBytes,
                           RawCarriageReturnsInText carriageReturns = RawCarriageReturnsInText::asLineFeeds);

    /** Parses a string. */
    ParseResult parseText (const juce::String& text);

    /** Reads a whole file (UTF-8, or UTF-16 with a byte-order mark) and parses it.
        Only a regular file of at most maxImportBytes is read: whatever else the
        path names (a folder, a pipe, a device, a socket) is refused unread. */
    ParseResult parseFile (const juce::File& file);

    //==============================================================================
    /** The element as XML on one line, without a declaration, every character
        outside printable ASCII written as a character reference, except a line
        feed in text, which is written as it is. Characters that XML cannot
        carry at all (control characters other than tab, line feed and carriage
        return) are written as U+FFFD. */
    juce::String toSingleLineText (const juce::XmlElement& element);

    /** The framework writer's indented text of the element, without a
        declaration (XmlElement::toString with these line ends and wrap length),
        except that a carriage return in text is written as a character
        reference, so that readers, which take a raw one for a line end, read it
        back. As in the framework's text, characters that XML cannot carry are
        written as character references too. */
    juce::String toIndentedText (const juce::XmlElement& element, int lineWrapLength, const char* newLine);

    /** The framework's binary XML block: the value 0x21324356 and the text's
        length (both 32-bit little-endian), the single-line text, one zero byte.
        False, with dest empty, when the text is longer than maxStateTextBytes:
        no document that the reader read can be. */
    bool writeStateBlock (const juce::XmlElement& element, juce::MemoryBlock& dest);

    /** Reads such a block, keeping raw carriage returns in text. Blocks shorter than 9 bytes, with another first value
        or a declared length of zero or less give no element, and so does a block
        whose document would take more than maxStateTextBytes to write, which the
        writer could not save again. */
    ParseResult readStateBlock (const void* data, size_t numBytes);
}
