#include "SafeXml.h"

namespace SafeXml
{
namespace
{
    constexpr juce::uint32 stateBlockMagic = 0x21324356;

    //==============================================================================
    bool startsWith (const char* p, const char* end, const char* prefix, bool ignoreCase = false)
    {
        for (; *prefix != 0; ++p, ++prefix)
        {
            if (p >= end)
                return false;

            const auto a = ignoreCase ? juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) *p) : (juce::juce_wchar) *p;
            const auto b = ignoreCase ? juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) *prefix) : (juce::juce_wchar) *prefix;

            if (a != b)
                return false;
        }

        return true;
    }

    const char* skipPast (const char* p, const char* end, const char* terminator)
    {
        const auto length = std::strlen (terminator);
        const auto* found = std::search (p, end, terminator, terminator + length);
        return found == end ? end : found + length;
    }

    /** Walks the markup the way the framework's reader does (comments, CDATA,
        processing instructions, quoted attribute values) and refuses what the
        reader cannot handle safely. Returns an error text, or an empty string. */
    juce::String checkMarkup (const char* p, const char* end)
    {
        int depth = 0;

        while (p < end)
        {
            p = std::find (p, end, '<');

            if (p == end)
                break;

            if (startsWith (p, end, "<!--"))
            {
                p = skipPast (p + 4, end, "-->");
                continue;
            }

            if (startsWith (p, end, "<![CDATA["))
            {
                p = skipPast (p + 9, end, "]]>");
                continue;
            }

            if (startsWith (p, end, "<!DOCTYPE", true) || startsWith (p, end, "<!ENTITY", true))
                return "document type declarations are not supported";

            if (startsWith (p, end, "<?"))
            {
                p = skipPast (p + 2, end, "?>");
                continue;
            }

            if (startsWith (p, end, "</"))
            {
                depth = juce::jmax (0, depth - 1);
                p = skipPast (p + 2, end, ">");
                continue;
            }

            char quote = 0;
            const char* q = p + 1;

            for (; q < end; ++q)
            {
                if (quote != 0)
                {
                    if (*q == quote)
                        quote = 0;
                }
                else if (*q == '"' || *q == '\'')
                {
                    quote = *q;
                }
                else if (*q == '>')
                {
                    break;
                }
            }

            const bool selfClosing = q < end && q[-1] == '/';

            if (! selfClosing && ++depth > maxNestingDepth)
                return "the document is nested more than " + juce::String (maxNestingDepth) + " levels deep";

            p = q < end ? q + 1 : end;
        }

        return {};
    }

    //==============================================================================
    bool isLegalXmlChar (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || juce::CharPointer_ASCII (" .,;:-()_+=?!$#@[]/|*%~{}'\\").indexOf (c) >= 0;
    }

    // The framework's escaping, character for character.
    void writeEscaped (juce::MemoryOutputStream& out, const juce::String& text, bool changeNewLines)
    {
        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();

            if (isLegalXmlChar (c))
            {
                out << (char) c;
                continue;
            }

            switch (c)
            {
                case '&':   out << "&amp;";  break;
                case '"':   out << "&quot;"; break;
                case '>':   out << "&gt;";   break;
                case '<':   out << "&lt;";   break;
                case '\n':
                case '\r':
                    if (! changeNewLines)
                    {
                        out << (char) c;
                        break;
                    }
                    [[fallthrough]];
                default:
                    out << "&#" << (int) c << ';';
                    break;
            }
        }
    }

    void writeSingleLine (juce::MemoryOutputStream& out, const juce::XmlElement& element)
    {
        if (element.isTextElement())
        {
            writeEscaped (out, element.getText(), false);
            return;
        }

        out << '<' << element.getTagName();

        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            out << ' ' << element.getAttributeName (i) << "=\"";
            writeEscaped (out, element.getAttributeValue (i), true);
            out << '"';
        }

        if (element.getFirstChildElement() == nullptr)
        {
            out << "/>";
            return;
        }

        out << '>';

        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            writeSingleLine (out, *child);

        out << "</" << element.getTagName() << '>';
    }
}

//==============================================================================
bool isValidUtf8 (const void* data, size_t numBytes)
{
    const auto* p = static_cast<const juce::uint8*> (data);
    const auto* end = p + numBytes;

    while (p < end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int extra = 0;
        juce::uint32 value = 0, minimum = 0;

        if ((lead & 0xe0) == 0xc0)       { extra = 1; value = lead & 0x1fu; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0)  { extra = 2; value = lead & 0x0fu; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0)  { extra = 3; value = lead & 0x07u; minimum = 0x10000; }
        else                             return false;

        if (end - p < extra)
            return false;

        for (int i = 0; i < extra; ++i)
        {
            const auto next = *p++;

            if ((next & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (next & 0x3fu);
        }

        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
    }

    return true;
}

ParseResult parseText (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = std::strlen (utf8);

    if (numBytes > maxTextBytes)
        return { nullptr, "the document is larger than " + juce::String ((int) (maxTextBytes / (1024 * 1024))) + " MB" };

    if (auto refusal = checkMarkup (utf8, utf8 + numBytes); refusal.isNotEmpty())
        return { nullptr, refusal };

    juce::XmlDocument reader (text);
    auto element = reader.getDocumentElement();

    if (element == nullptr)
        return { nullptr, reader.getLastParseError().isNotEmpty() ? reader.getLastParseError() : juce::String ("not enough input") };

    return { std::move (element), {} };
}

ParseResult parseUtf8 (const void* data, size_t numBytes)
{
    if (numBytes > maxTextBytes)
        return { nullptr, "the document is larger than " + juce::String ((int) (maxTextBytes / (1024 * 1024))) + " MB" };

    const auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (! isValidUtf8 (bytes, numBytes))
        return { nullptr, "the text is not valid UTF-8" };

    // A zero byte ends the text, as it does for the framework's reader.
    const auto length = (size_t) (std::find (bytes, bytes + numBytes, '\0') - bytes);
    return parseText (juce::String::fromUTF8 (bytes, (int) length));
}

ParseResult parseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return { nullptr, "the file does not exist" };

    if (file.getSize() > (juce::int64) maxTextBytes)
        return { nullptr, "the document is larger than " + juce::String ((int) (maxTextBytes / (1024 * 1024))) + " MB" };

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return { nullptr, "the file could not be read" };

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();
    const bool utf16le = size >= 2 && data[0] == 0xff && data[1] == 0xfe;
    const bool utf16be = size >= 2 && data[0] == 0xfe && data[1] == 0xff;

    if (! (utf16le || utf16be))
        return parseUtf8 (data, size);

    if (size % 2 != 0)
        return { nullptr, "the text is not valid UTF-16" };

    juce::Array<juce::CharPointer_UTF16::CharType> units;

    for (size_t i = 2; i < size; i += 2)
        units.add ((juce::CharPointer_UTF16::CharType) (utf16le ? (data[i] | (data[i + 1] << 8))
                                                                : ((data[i] << 8) | data[i + 1])));

    units.add (0);
    return parseText (juce::String (juce::CharPointer_UTF16 (units.getRawDataPointer())));
}

//==============================================================================
juce::String toSingleLineText (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    writeSingleLine (out, element);
    return out.toUTF8();
}

void writeStateBlock (const juce::XmlElement& element, juce::MemoryBlock& dest)
{
    juce::MemoryOutputStream text;
    writeSingleLine (text, element);

    dest.reset();
    juce::MemoryOutputStream out (dest, false);
    out.writeInt ((int) stateBlockMagic);
    out.writeInt ((int) text.getDataSize());
    out.write (text.getData(), text.getDataSize());
    out.writeByte (0);
}

ParseResult readStateBlock (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < 9)
        return { nullptr, "the state block is too short" };

    if (juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return { nullptr, "the state block does not hold XML" };

    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declared <= 0)
        return { nullptr, "the state block declares no text" };

    const auto available = numBytes - 8;
    return parseUtf8 (juce::addBytesToPointer (data, 8), juce::jmin (available, (size_t) declared));
}
}
