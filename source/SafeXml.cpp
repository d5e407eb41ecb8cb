#include "SafeXml.h"

#include <expat.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <optional>
#include <string_view>
#include <unordered_map>

namespace SafeXml
{
namespace
{
    constexpr juce::uint32 stateBlockMagic = 0x21324356;

    juce::String tooLarge (size_t limit)
    {
        return "the document is larger than " + juce::String ((juce::int64) (limit / (1024 * 1024))) + " MB";
    }

    void appendUtf8 (std::string& out, juce::uint32 c)
    {
        if (c < 0x80)
        {
            out += (char) c;
        }
        else if (c < 0x800)
        {
            out += (char) (0xc0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xe0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | (c >> 18));
            out += (char) (0x80 | ((c >> 12) & 0x3f));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
    }

    /** Reads the numeric character reference ("&#233;" or "&#xE9;") that starts
        at p: the value it names (anything past U+10FFFF reads as 0x110000) and
        where it ends. Nothing when p starts no such reference. */
    std::optional<std::pair<juce::uint32, const char*>> readNumericReference (const char* p, const char* end)
    {
        if (end - p < 3 || p[0] != '&' || p[1] != '#')
            return {};

        const bool hex = p[2] == 'x';
        const auto* digits = p + (hex ? 3 : 2);
        const auto* q = digits;
        juce::uint64 value = 0;

        for (; q < end; ++q)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *q)
                                   : (*q >= '0' && *q <= '9' ? *q - '0' : -1);

            if (digit < 0)
                break;

            value = juce::jmin (value * (hex ? 16u : 10u) + (juce::uint64) digit, (juce::uint64) 0x110000);
        }

        if (q == digits || q == end || *q != ';')
            return {};

        return std::pair<juce::uint32, const char*> { (juce::uint32) value, q + 1 };
    }

    /** Appends the text from p to end to out, handing each '&' to onReference
        (with the '&', the end and out), which appends what it stands for and
        says where the copying goes on. */
    template <typename OnReference>
    void rewriteReferences (const char* p, const char* end, std::string& out, OnReference&& onReference)
    {
        while (p < end)
        {
            const auto* ampersand = std::find (p, end, '&');
            out.append (p, ampersand);
            p = ampersand;

            if (p < end)
                p = onReference (p, end, out);
        }
    }

    /** Decodes an attribute value as it stands in a start tag that the parser
        has already found well-formed. */
    juce::String decodeAttributeValue (const char* p, const char* end)
    {
        std::string out;
        out.reserve ((size_t) (end - p));

        rewriteReferences (p, end, out, [] (const char* ampersand, const char* textEnd, std::string& decoded)
        {
            if (const auto numeric = readNumericReference (ampersand, textEnd))
            {
                appendUtf8 (decoded, numeric->first);
                return numeric->second;
            }

            const auto* semicolon = std::find (ampersand, textEnd, ';');
            const std::string_view reference (ampersand + 1, (size_t) (semicolon - ampersand - 1));

            if (reference == "amp")        decoded += '&';
            else if (reference == "lt")    decoded += '<';
            else if (reference == "gt")    decoded += '>';
            else if (reference == "quot")  decoded += '"';
            else if (reference == "apos")  decoded += '\'';

            return semicolon < textEnd ? semicolon + 1 : textEnd;
        });

        return juce::String::fromUTF8 (out.data(), (int) out.size());
    }

    bool holdsMoreThanWhiteSpace (const std::string& text)
    {
        for (auto p = juce::CharPointer_UTF8 (text.data()), end = juce::CharPointer_UTF8 (text.data() + text.size()); p < end;)
        {
            const auto c = p.getAndAdvance();

            // The framework's reader keeps a text by the same test.
            if (! juce::CharacterFunctions::isWhitespace (c))
                return true;
        }

        return false;
    }

    //==============================================================================
    /** Builds the element tree from the parser's events. Text follows the
        framework's reader: the characters between two pieces of markup make one
        text node, comments inside them included; a CDATA section is a text node
        of its own, kept even when empty; a processing instruction ends a text.
        A raw CR in text is read as that reader reads it, or kept. */
    class TreeBuilder
    {
    public:
        explicit TreeBuilder (RawCarriageReturnsInText carriageReturns)
            : parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree),
              keepsRawCarriageReturns (carriageReturns == RawCarriageReturnsInText::kept)
        {
            if (parser == nullptr)
                return;

            XML_SetUserData (parser.get(), this);
            XML_SetElementHandler (parser.get(), startElement, endElement);
            XML_SetCharacterDataHandler (parser.get(), characterData);
            XML_SetCdataSectionHandler (parser.get(), startCdata, endCdata);
            XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);
            XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);
            XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
        }

        ParseResult parse (const char* data, size_t numBytes)
        {
            if (parser == nullptr)
                return { nullptr, "out of memory" };

            if (numBytes == 0)
                return { nullptr, "not enough input" };

            text = data;
            constexpr size_t chunk = 1 << 30;

            for (size_t done = 0; done < numBytes;)
            {
                const auto length = juce::jmin (chunk, numBytes - done);
                const bool last = done + length == numBytes;

                if (XML_Parse (parser.get(), data + done, (int) length, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
                    return { nullptr, refusal.isNotEmpty() ? refusal : describeError() };

                done += length;
            }

            if (root == nullptr)
                return { nullptr, "not enough input" };

            return { std::move (root), {} };
        }

        /** True after a parse that failed on a character reference to a
            character XML cannot carry. */
        bool failedOnCharacterReference() const
        {
            return parser != nullptr && XML_GetErrorCode (parser.get()) == XML_ERROR_BAD_CHAR_REF;
        }

    private:
        /** An open element; its children so far are the ones in children from firstChild on. */
        struct Level
        {
            std::unique_ptr<juce::XmlElement> element;
            size_t firstChild;
        };

        static TreeBuilder& of (void* userData)     { return *static_cast<TreeBuilder*> (userData); }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& builder = of (userData);

            if (! builder.stopped)
                builder.openElement (name, attributes);
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& builder = of (userData);

            if (! builder.stopped)
                builder.closeElement();
        }

        static void XMLCALL characterData (void* userData, const XML_Char* characters, int length)
        {
            auto& builder = of (userData);

            if (builder.insideCdata)
                return;

            // The parser hands a line end written as CR or CR LF over as one
            // line feed; where a raw CR is the user's text, it is taken as written.
            if (builder.keepsRawCarriageReturns && length == 1 && characters[0] == '\n')
            {
                const auto* raw = builder.text + XML_GetCurrentByteIndex (builder.parser.get());

                if (*raw == '\r')
                {
                    builder.pendingText.append (raw, (size_t) XML_GetCurrentByteCount (builder.parser.get()));
                    return;
                }
            }

            builder.pendingText.append (characters, (size_t) length);
        }

        static void XMLCALL startCdata (void* userData)
        {
            auto& builder = of (userData);
            builder.finishText();
            builder.insideCdata = true;
            builder.cdataStart = (size_t) XML_GetCurrentByteIndex (builder.parser.get()) + std::strlen ("<![CDATA[");
        }

        static void XMLCALL endCdata (void* userData)
        {
            auto& builder = of (userData);
            builder.insideCdata = false;

            // Taken as written: the framework's reader does not change line ends inside CDATA.
            const auto end = (size_t) XML_GetCurrentByteIndex (builder.parser.get());

            if (! builder.stopped && ! builder.open.empty() && end >= builder.cdataStart)
                builder.addText (juce::String::fromUTF8 (builder.text + builder.cdataStart, (int) (end - builder.cdataStart)));
        }

        static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
        {
            of (userData).finishText();
        }

        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            of (userData).stop ("document type declarations are not supported");
        }

        //==============================================================================
        void stop (const juce::String& reason)
        {
            refusal = reason;
            stopped = true;
            XML_StopParser (parser.get(), XML_FALSE);
        }

        juce::String describeError() const
        {
            return juce::String (XML_ErrorString (XML_GetErrorCode (parser.get())))
                    + " at line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get()))
                    + ", column " + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser.get()) + 1);
        }

        const juce::Identifier* identifierFor (const XML_Char* name)
        {
            nameKey.assign (name);

            if (auto found = names.find (nameKey); found != names.end())
                return &found->second;

            if ((int) names.size() >= maxDistinctNames)
            {
                stop ("the document uses more than " + juce::String (maxDistinctNames) + " distinct names");
                return nullptr;
            }

            return &names.emplace (nameKey, juce::Identifier (juce::String::fromUTF8 (name))).first->second;
        }

        void openElement (const XML_Char* name, const XML_Char** attributes)
        {
            finishText();

            if ((int) open.size() >= maxNestingDepth)
                return stop ("the document is nested more than " + juce::String (maxNestingDepth) + " levels deep");

            const auto* tag = identifierFor (name);

            if (tag == nullptr)
                return;

            auto element = std::make_unique<juce::XmlElement> (*tag);

            if (! readAttributes (*element, name, attributes))
                return;

            open.push_back ({ std::move (element), children.size() });
        }

        bool readAttributes (juce::XmlElement& element, const XML_Char* name, const XML_Char** attributes)
        {
            if (attributes[0] == nullptr)
                return true;

            int numAttributes = 0;

            while (attributes[2 * numAttributes] != nullptr)
                ++numAttributes;

            if (numAttributes > maxAttributesPerElement)
            {
                stop ("an element carries more than " + juce::String (maxAttributesPerElement) + " attributes");
                return false;
            }

            // The parser turns tabs and line ends in attribute values into spaces,
            // the framework's reader keeps them: such values are read from the tag.
            const auto* tag = text + XML_GetCurrentByteIndex (parser.get());
            const auto* tagEnd = tag + XML_GetCurrentByteCount (parser.get());
            const bool asWritten = std::any_of (tag, tagEnd, [] (char c) { return c == '\t' || c == '\n' || c == '\r'; });
            const auto* cursor = tag + 1 + std::strlen (name);

            for (int i = 0; attributes[i] != nullptr; i += 2)
            {
                const auto* attributeName = identifierFor (attributes[i]);

                if (attributeName == nullptr)
                    return false;

                if (asWritten)
                {
                    cursor = std::find (cursor, tagEnd, '=');
                    cursor = std::find_if (cursor, tagEnd, [] (char c) { return c == '"' || c == '\''; });
                    const auto* close = cursor < tagEnd ? std::find (cursor + 1, tagEnd, *cursor) : tagEnd;

                    if (close < tagEnd)
                    {
                        element.setAttribute (*attributeName, decodeAttributeValue (cursor + 1, close));
                        cursor = close + 1;
                        continue;
                    }

                    jassertfalse;
                }

                element.setAttribute (*attributeName, juce::String::fromUTF8 (attributes[i + 1]));
            }

            return true;
        }

        void closeElement()
        {
            finishText();

            if (open.empty())
                return;

            auto level = std::move (open.back());
            open.pop_back();

            // Prepending is constant time; appending walks the list.
            while (children.size() > level.firstChild)
            {
                level.element->prependChildElement (children.back().release());
                children.pop_back();
            }

            if (open.empty())
                root = std::move (level.element);
            else
                children.push_back (std::move (level.element));
        }

        // A copy of one text element, given its text through a name looked up once:
        // the framework's createTextElement looks its attribute name up in the
        // process-wide pool, under a lock, every time.
        void addText (const juce::String& content)
        {
            children.emplace_back (new juce::XmlElement (*textPrototype));
            children.back()->setAttribute (textAttribute, content);
        }

        void finishText()
        {
            if (pendingText.empty())
                return;

            if (! stopped && ! open.empty() && holdsMoreThanWhiteSpace (pendingText))
                addText (juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size()));

            pendingText.clear();
        }

        //==============================================================================
        std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser;
        const bool keepsRawCarriageReturns;
        const char* text = nullptr;

        std::vector<Level> open;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        const std::unique_ptr<juce::XmlElement> textPrototype { juce::XmlElement::createTextElement ({}) };
        const juce::Identifier textAttribute { textPrototype->getAttributeName (0) };
        std::unique_ptr<juce::XmlElement> root;
        std::string pendingText;
        bool insideCdata = false;
        size_t cdataStart = 0;

        std::unordered_map<std::string, juce::Identifier> names;
        std::string nameKey;

        juce::String refusal;
        bool stopped = false;
    };

    //==============================================================================
    /** A character an XML document can hold, as text or as a reference. */
    bool isXmlCharacter (juce::uint32 c)
    {
        return c == '\t' || c == '\n' || c == '\r'
                || (c >= 0x20 && c <= 0x10ffff && ! (c >= 0xd800 && c <= 0xdfff) && c != 0xfffe && c != 0xffff);
    }

    /** Where the next CDATA section, comment or processing instruction from p
        on begins and ends (both at end when there is none): references in them
        are not references. */
    std::pair<const char*, const char*> findNextVerbatimSection (const char* p, const char* end)
    {
        static constexpr std::pair<std::string_view, std::string_view> sections[] {
            { "<![CDATA[", "]]>" }, { "<!--", "-->" }, { "<?", "?>" }
        };

        const std::string_view text (p, (size_t) (end - p));

        for (auto open = text.find ('<'); open != std::string_view::npos; open = text.find ('<', open + 1))
        {
            for (const auto& [opening, closing] : sections)
            {
                if (text.compare (open, opening.size(), opening) != 0)
                    continue;

                const auto close = text.find (closing, open + opening.size());
                return { p + open, close == std::string_view::npos ? end : p + close + closing.size() };
            }
        }

        return { end, end };
    }

    /** The text with every character reference to a character XML cannot carry
        (a control character, a surrogate, anything past U+10FFFF) written as
        U+FFFD instead; CDATA sections, comments and processing instructions are
        copied as they are. */
    std::string withUnwritableReferencesReplaced (const char* p, size_t numBytes)
    {
        const auto* end = p + numBytes;
        std::string out;
        out.reserve (numBytes);

        while (p < end)
        {
            const auto [sectionStart, sectionEnd] = findNextVerbatimSection (p, end);

            rewriteReferences (p, sectionStart, out, [] (const char* ampersand, const char* markupEnd, std::string& mended)
            {
                const auto numeric = readNumericReference (ampersand, markupEnd);

                if (numeric && ! isXmlCharacter (numeric->first))
                {
                    mended += "&#65533;";
                    return numeric->second;
                }

                mended += '&';
                return ampersand + 1;
            });

            out.append (sectionStart, sectionEnd);
            p = sectionEnd;
        }

        return out;
    }

    /** Older state blocks, and files exported through the framework's writer,
        carry characters XML cannot hold as character references, which the
        parser refuses; rather than lose such a document, it is read with those
        characters as U+FFFD, as the writer writes them now. */
    ParseResult parseBytes (const char* bytes, size_t numBytes, RawCarriageReturnsInText carriageReturns)
    {
        TreeBuilder builder (carriageReturns);
        auto result = builder.parse (bytes, numBytes);

        if (result.element != nullptr || ! builder.failedOnCharacterReference())
            return result;

        const auto mended = withUnwritableReferencesReplaced (bytes, numBytes);
        return TreeBuilder (carriageReturns).parse (mended.data(), mended.size());
    }

    //==============================================================================
    juce::String describeNonFile (mode_t mode)
    {
        if (S_ISDIR (mode))                       return "it is a folder, not a file";
        if (S_ISFIFO (mode))                      return "it is a pipe, not a file";
        if (S_ISSOCK (mode))                      return "it is a socket, not a file";
        if (S_ISCHR (mode) || S_ISBLK (mode))     return "it is a device, not a file";

        return "it is not a file";
    }

    juce::String describeOpenError (int error)
    {
        switch (error)
        {
            case ENOENT:
            case ENOTDIR:   return "the file does not exist";
            case EACCES:
            case EPERM:     return "permission to read the file was denied";
            case ENXIO:     return "it is not a file";
            default:        return "the file could not be opened (" + juce::String (std::strerror (error)) + ")";
        }
    }

    struct ScopedDescriptor
    {
        explicit ScopedDescriptor (int descriptorToClose) : descriptor (descriptorToClose) {}
        ~ScopedDescriptor()     { if (descriptor >= 0) ::close (descriptor); }

        const int descriptor;
        JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
    };

    /** Reads a regular file into bytes, at most one byte more than the limit.
        The path is opened once and everything is learnt from that descriptor, so
        what is read is what was checked even when the path is replaced meanwhile;
        the open does not wait, so a pipe is refused rather than waited on, and a
        device, which may never end, is refused before anything is read. Returns
        the reason when there is nothing to parse. */
    juce::String readRegularFile (const juce::File& file, size_t limit, juce::MemoryBlock& bytes)
    {
        const ScopedDescriptor opened (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        const auto descriptor = opened.descriptor;

        if (descriptor < 0)
            return describeOpenError (errno);

        struct stat status {};

        if (::fstat (descriptor, &status) != 0)
            return "the file could not be read";

        if (! S_ISREG (status.st_mode))
            return describeNonFile (status.st_mode);

        ::fcntl (descriptor, F_SETFL, ::fcntl (descriptor, F_GETFL) & ~O_NONBLOCK);

        // The size is only a first guess: a file may grow while it is read.
        bytes.setSize (juce::jmin ((size_t) juce::jmax ((off_t) 0, status.st_size), limit) + 1);
        size_t numRead = 0;

        for (;;)
        {
            if (numRead == bytes.getSize())
            {
                if (numRead > limit)
                    break;

                bytes.setSize (juce::jmin (numRead * 2, limit + 1));
            }

            const auto result = ::read (descriptor, static_cast<char*> (bytes.getData()) + numRead, bytes.getSize() - numRead);

            if (result == 0)
                break;

            if (result < 0)
            {
                if (errno == EINTR)
                    continue;

                return "the file could not be read";
            }

            numRead += (size_t) result;
        }

        if (numRead > limit)
            return tooLarge (limit);

        bytes.setSize (numRead);
        return {};
    }

    //==============================================================================
    struct LegalCharacters
    {
        constexpr LegalCharacters()
        {
            for (int c = 'a'; c <= 'z'; ++c)  legal[c] = true;
            for (int c = 'A'; c <= 'Z'; ++c)  legal[c] = true;
            for (int c = '0'; c <= '9'; ++c)  legal[c] = true;

            for (const auto* p = " .,;:-()_+=?!$#@[]/|*%~{}'\\"; *p != 0; ++p)
                legal[(int) *p] = true;
        }

        bool legal[128] {};
    };

    constexpr LegalCharacters legalCharacters;

    /** Counts the bytes a writer would write. */
    struct ByteCounter
    {
        void write (const void*, size_t numBytes)   { total += numBytes; }
        void writeByte (char)                        { ++total; }
        void writeRepeatedByte (char, size_t count)  { total += count; }
        juce::int64 getPosition() const              { return (juce::int64) total; }

        size_t total = 0;
    };

    /** Writes elements as the framework's writer does, apart from three things:
        a carriage return in text is written as a character reference (written
        raw, every reader takes it for a line end and reads a line feed);
        characters XML cannot carry are written as U+FFFD when asked, as no
        reader would take them back; and the single-line form stays on one
        line, where the framework's writer fails on an element that follows
        text. */
    template <typename Output>
    class Writer
    {
    public:
        Writer (Output& destination, bool replaceUnwritableCharacters)
            : out (destination), replaceUnwritable (replaceUnwritableCharacters) {}

        void writeSingleLine (const juce::XmlElement& element)
        {
            if (element.isTextElement())
                return writeEscaped (element.getText(), false);

            writeStartTag (element, -1, 0, nullptr);

            if (element.getFirstChildElement() == nullptr)
                return write ("/>");

            out.writeByte ('>');

            for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
                writeSingleLine (*child);

            writeEndTag (element);
        }

        /** Each element on a line of its own, indented by two spaces a level,
            its text between its tags, its attributes continued on a new line
            once they take more than lineWrapLength bytes. */
        void writeIndented (const juce::XmlElement& element, int indentation, int lineWrapLength, const char* newLine)
        {
            out.writeRepeatedByte (' ', (size_t) indentation);

            if (element.isTextElement())
                return writeEscaped (element.getText(), false);

            writeStartTag (element, indentation, lineWrapLength, newLine);

            if (element.getFirstChildElement() == nullptr)
                return write ("/>");

            out.writeByte ('>');
            bool lastWasText = false;

            for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            {
                if (child->isTextElement())
                {
                    writeEscaped (child->getText(), false);
                    lastWasText = true;
                    continue;
                }

                if (! lastWasText)
                    write (newLine);

                writeIndented (*child, lastWasText ? 0 : indentation + 2, lineWrapLength, newLine);
                lastWasText = false;
            }

            if (! lastWasText)
            {
                write (newLine);
                out.writeRepeatedByte (' ', (size_t) indentation);
            }

            writeEndTag (element);
        }

    private:
        void write (const char* text)               { out.write (text, std::strlen (text)); }
        void write (const juce::String& text)       { out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

        /** The tag up to its closing bracket; the attributes wrap only when a new
            line is given. */
        void writeStartTag (const juce::XmlElement& element, int indentation, int lineWrapLength, const char* newLine)
        {
            const auto& tagName = element.getTagName();
            out.writeByte ('<');
            write (tagName);

            const auto attributeIndentation = (size_t) (indentation + tagName.length() + 1);
            juce::int64 lineLength = 0;

            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                if (newLine != nullptr && lineLength > lineWrapLength)
                {
                    write (newLine);
                    out.writeRepeatedByte (' ', attributeIndentation);
                    lineLength = 0;
                }

                const auto start = out.getPosition();
                out.writeByte (' ');
                write (element.getAttributeName (i));
                write ("=\"");
                writeEscaped (element.getAttributeValue (i), true);
                out.writeByte ('"');
                lineLength += out.getPosition() - start;
            }
        }

        void writeEndTag (const juce::XmlElement& element)
        {
            write ("</");
            write (element.getTagName());
            out.writeByte ('>');
        }

        void writeReference (juce::juce_wchar c)
        {
            char digits[16];
            auto* p = digits + sizeof (digits);
            *--p = ';';

            for (auto value = (juce::uint32) c;; value /= 10)
            {
                *--p = (char) ('0' + value % 10);

                if (value < 10)
                    break;
            }

            *--p = '#';
            *--p = '&';
            out.write (p, (size_t) (digits + sizeof (digits) - p));
        }

        // Printable ASCII is written as it is and the markup characters as
        // entities; a line feed is written raw in text only, everything else as
        // a reference.
        void writeEscaped (const juce::String& text, bool inAttribute)
        {
            const auto* p = text.toRawUTF8();

            for (;;)
            {
                const auto* run = p;

                while (*p > 0 && legalCharacters.legal[(int) *p])
                    ++p;

                if (p != run)
                    out.write (run, (size_t) (p - run));

                if (*p == 0)
                    return;

                auto character = juce::CharPointer_UTF8 (p);
                const auto c = character.getAndAdvance();
                p = character.getAddress();

                switch (c)
                {
                    case '&':   write ("&amp;");  break;
                    case '"':   write ("&quot;"); break;
                    case '>':   write ("&gt;");   break;
                    case '<':   write ("&lt;");   break;
                    case '\n':
                        if (! inAttribute)
                        {
                            out.writeByte ('\n');
                            break;
                        }
                        [[fallthrough]];
                    default:
                        writeReference (isXmlCharacter (c) || ! replaceUnwritable ? c : (juce::juce_wchar) 0xfffd);
                        break;
                }
            }
        }

        Output& out;
        const bool replaceUnwritable;
    };

    size_t singleLineSize (const juce::XmlElement& element)
    {
        ByteCounter counter;
        Writer<ByteCounter> (counter, true).writeSingleLine (element);
        return counter.total;
    }
}

//==============================================================================
bool isValidUtf8 (const void* data, size_t numBytes)
{
    const auto* p = static_cast<const juce::uint8*> (data);
    const auto* end = p + numBytes;

    while (p < end)
    {
        // Eight ASCII bytes at a time.
        if (end - p >= 8)
        {
            juce::uint64 word;
            std::memcpy (&word, p, 8);

            if ((word & 0x8080808080808080ull) == 0)
            {
                p += 8;
                continue;
            }
        }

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

ParseResult parseUtf8 (const void* data, size_t numBytes, RawCarriageReturnsInText carriageReturns)
{
    const auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (! isValidUtf8 (bytes, numBytes))
        return { nullptr, "the text is not valid UTF-8" };

    // A zero byte ends the text, as it does for the framework's reader. An empty file's
    // block has no data at all, which memchr must not be given.
    const auto* zero = numBytes > 0 ? static_cast<const char*> (std::memchr (bytes, 0, numBytes)) : nullptr;
    const auto length = zero != nullptr ? (size_t) (zero - bytes) : numBytes;
    return parseBytes (bytes, length, carriageReturns);
}

ParseResult parseText (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return parseBytes (utf8, std::strlen (utf8), RawCarriageReturnsInText::asLineFeeds);
}

ParseResult parseFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (const auto error = readRegularFile (file, maxImportBytes, bytes); error.isNotEmpty())
        return { nullptr, error };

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
    Writer<juce::MemoryOutputStream> (out, true).writeSingleLine (element);
    return out.toUTF8();
}

juce::String toIndentedText (const juce::XmlElement& element, int lineWrapLength, const char* newLine)
{
    jassert (newLine != nullptr);
    juce::MemoryOutputStream out;
    Writer<juce::MemoryOutputStream> (out, false).writeIndented (element, 0, lineWrapLength, newLine);
    return out.toUTF8();
}

bool writeStateBlock (const juce::XmlElement& element, juce::MemoryBlock& dest)
{
    dest.reset();

    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) stateBlockMagic);
        out.writeInt (0);
        Writer<juce::MemoryOutputStream> (out, true).writeSingleLine (element);
        out.writeByte (0);
    }

    // The text goes straight into the block; its length follows once known.
    const auto textBytes = dest.getSize() - 9;

    if (textBytes > maxStateTextBytes)
    {
        dest.reset();
        return false;
    }

    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) textBytes);
    std::memcpy (juce::addBytesToPointer (dest.getData(), 4), &length, 4);
    return true;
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

    static_assert (maxStateTextBytes == (size_t) std::numeric_limits<int>::max());
    const auto textBytes = juce::jmin (numBytes - 8, (size_t) declared);
    auto result = parseUtf8 (juce::addBytesToPointer (data, 8), textBytes, RawCarriageReturnsInText::kept);

    // A document that its writer could not save again is not restored: it
    // would be lost at the next save. Only a long text can grow that far.
    if (result.element != nullptr
         && textBytes > maxStateTextBytes / maxBytesWrittenPerByteRead
         && singleLineSize (*result.element) > maxStateTextBytes)
        return { nullptr, "the document would take more than " + juce::String ((juce::int64) (maxStateTextBytes / (1024 * 1024)))
                            + " MB to save" };

    return result;
}
}
