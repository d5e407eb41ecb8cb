/*
 * Checks that SafeXml reads and writes XML as the framework's own reader and writer do, and that
 * the processor's state restore copes with hostile or unusual blocks. blockWithText builds state
 * blocks in the layout the processor reads and writes. describe renders a tree with every node's
 * bounds so two trees can be compared as strings. DocumentGenerator produces seeded random
 * documents that are fed to both readers and both writers. The remaining tests round-trip
 * documents through getStateInformation and setStateInformation, and check that characters XML
 * cannot carry become replacement characters.
 */
#include "HostileXml.h"
#include "PluginProcessor.h"
#include "SafeXml.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Lays out a fixed header int, the text's byte length, the bytes and a trailing zero. The
    // round-trip test compares saved blocks against this same layout, so it serves as both input
    // and expected output. For example, "<r/>" gives 4 + 4 + 4 + 1 = 13 bytes.
    juce::MemoryBlock blockWithText (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** The tree with every node's bounds shown, so that two adjacent text nodes
        differ from one holding both texts. */
    juce::String describe (const juce::XmlElement& element)
    {
        // Carriage returns are printed as \r so that a CR against LF mismatch is visible in
        // failure output.
        if (element.isTextElement())
            return "[" + element.getText().replace ("\r", "\\r") + "]";

        juce::String text = "<" + element.getTagName();

        // Attributes are listed in stored order, so two readers that order them differently do not
        // compare equal.
        for (int i = 0; i < element.getNumAttributes(); ++i)
            text << " " << element.getAttributeName (i) << "=[" << element.getAttributeValue (i).replace ("\r", "\\r") << "]";

        text << ">";

        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            text << describe (*child);

        return text + "</>";
    }

    /** Random well-formed documents, written the ways other programs write
        them. Processing instructions stand only before markup: the framework's
        reader, the reference here, loops for ever on one followed by text. */
    class DocumentGenerator
    {
    public:
        // A fixed seed makes each test see the same documents on every run.
        explicit DocumentGenerator (unsigned seed) : random (seed) {}

        std::string document()
        {
            std::string text;

            // chance(2) adds a declaration to about half of the documents, followed by LF, CRLF or
            // nothing.
            if (chance (2))
                text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + pick ({ "\n", "\r\n", "" });

            if (chance (3))
                text += "<!-- made elsewhere -->\n";

            if (chance (4))
                text += "<?app data?>";

            element (text, 0);
            // Trailing whitespace or a comment after the root element must be ignored by both
            // readers.
            return text + pick ({ "", "\n", "\r\n", " <!-- end -->\n" });
        }

    private:
        // chance(n) draws from 0 to n-1 and succeeds on 0, so it is true about once in n; upTo(n)
        // includes n, so upTo(3) yields 0 to 3.
        bool chance (int oneIn)      { return std::uniform_int_distribution<int> (0, oneIn - 1) (random) == 0; }
        int upTo (int n)             { return std::uniform_int_distribution<int> (0, n) (random); }

        std::string pick (std::initializer_list<const char*> choices)
        {
            // The index is drawn from 0 to size-1, so every choice can be picked.
            return *(choices.begin() + upTo ((int) choices.size() - 1));
        }

        std::string name()
        {
            return pick ({ "a", "rin:Party", "FullName", "b.c", "d-e", "_f", "x1", "ns:g_h" });
        }

        std::string textPiece()
        {
            // Mixes named and numeric references, raw multi-byte UTF-8, whitespace including CR
            // LF, and both quote characters, so the readers must agree on decoding and line ends.
            return pick ({ "word", " ", "\n", "\r\n", "\t", "  spaced  ", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
                           "&#233;", "&#x4e2d;", "&#10;", "&#13;", "&#32;", "&#x1F600;", "\xc3\xa9t\xc3\xa9", "\xe4\xb8\xad\xe6\x96\x87",
                           "\xf0\x9f\x8e\xb5", "\xc2\xa0", "\xe3\x80\x80", "a > b", "'", "\"" });
        }

        std::string attributeValue (char quote)
        {
            std::string value;

            for (int i = upTo (4); i > 0; --i)
            {
                auto piece = textPiece();

                // Pieces containing the delimiting quote are dropped to keep the attribute well
                // formed. With '"' as the delimiter, the piece "\"" is skipped, while "'" and
                // "&quot;" still get in.
                if (piece.find (quote) == std::string::npos)
                    value += piece;
            }

            return value;
        }

        void element (std::string& text, int depth)
        {
            const auto tag = name();
            text += "<" + tag;

            std::vector<std::string> used;

            // Draws up to three attributes, skipping a repeated name because duplicates would make
            // the document ill-formed, so an element gets zero to three distinct attributes.
            for (int i = upTo (3); i > 0; --i)
            {
                auto attribute = pick ({ "id", "xmlns:rin", "LanguageAndScriptCode", "v", "rin:w" });

                if (std::find (used.begin(), used.end(), attribute) != used.end())
                    continue;

                used.push_back (attribute);
                const char quote = chance (3) ? '\'' : '"';
                // Varies the whitespace before the attribute and around '=' so the readers must
                // both skip it.
                text += pick ({ " ", "\n    ", "\t" }) + attribute + pick ({ "=", " = " }) + quote + attributeValue (quote) + quote;
            }

            // Beyond depth 5 every element is self-closed, which bounds the recursion. Above that
            // depth, roughly one element in five is empty.
            if (depth > 5 || chance (5))
            {
                text += pick ({ "/>", " />" });
                return;
            }

            text += ">";
            bool textAllowed = true;

            for (int i = upTo (6); i > 0; --i)
            {
                // upTo(6) yields 0 to 6, and 6 falls to the default branch, which adds whitespace
                // only. Text is drawn on 0 or 1, so it is twice as likely as any other branch.
                switch (upTo (6))
                {
                    case 0:
                    case 1:
                        if (textAllowed)
                            text += textPiece() + textPiece();
                        break;
                    case 2:
                        element (text, depth + 1);
                        textAllowed = true;
                        continue;
                    case 3:
                        text += "<![CDATA[" + pick ({ "", " ", "raw <&> text", "line\r\nend", "\xe4\xb8\xad" }) + "]]>";
                        textAllowed = true;
                        continue;
                    case 4:
                        text += pick ({ "<!---->", "<!-- note -->", "<!--\xe4\xb8\xad-->" });
                        continue;
                    case 5:
                        text += "<?pi some data?>";
                        // An element follows the processing instruction at once, so text never
                        // comes directly after one.
                        element (text, depth + 1);
                        textAllowed = true;
                        continue;
                    default:
                        text += pick ({ " ", "\n  ", "\r\n\t" });
                        continue;
                }
            }

            // The closing tag may carry a space or a newline before '>', which the readers must
            // accept.
            text += "</" + tag + pick ({ ">", " >", "\n>" });
        }

        std::mt19937 random;
    };

    // Parses the text with the framework and with SafeXml, then compares the bound-showing
    // descriptions. A failed ASSERT returns from this helper only, and the loop in the calling
    // test carries on.
    void expectReadAsTheFrameworkReadsIt (const std::string& text, const std::string& what)
    {
        const auto reference = juce::XmlDocument::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
        ASSERT_NE (reference, nullptr) << what << "\n" << text;

        const auto read = SafeXml::parseUtf8 (text.data(), text.size());
        ASSERT_NE (read.element, nullptr) << what << ": " << read.error << "\n" << text;

        EXPECT_EQ (describe (*read.element), describe (*reference)) << what << "\n" << text;
    }
}

//==============================================================================
TEST (SafeXml, hostileStateBlocksNeitherCrashNorHangAndKeepTheDocumentUnlessWellFormed)
{
    // Each hostile input gets a fresh processor, so no state from an earlier input carries over.
    for (const auto& input : hostile_xml::inputs())
    {
        SCOPED_TRACE (input.name);
        TalvenorAudioProcessor processor;
        const auto* before = processor.getDocument();
        const auto textBefore = SafeXml::toSingleLineText (*before);
        const auto block = blockWithText (input.bytes);

        processor.setStateInformation (block.getData(), (int) block.getSize());

        // An empty readAs marks an input that must be rejected. In that case both the document
        // object and its text must stay as they were; otherwise the restored document must write
        // exactly readAs.
        if (input.readAs.empty())
        {
            // Comparing pointers shows that the original object was kept, not swapped for an equal
            // copy.
            EXPECT_EQ (processor.getDocument(), before);
            EXPECT_EQ (SafeXml::toSingleLineText (*processor.getDocument()), textBefore);
        }
        else
        {
            EXPECT_EQ (SafeXml::toSingleLineText (*processor.getDocument()).toStdString(), input.readAs);
        }
    }
}

TEST (SafeXml, readsEveryWellFormedDocumentAsTheFrameworksReaderDoes)
{
    for (const auto* fileName : { "default-document.xml", "commands-export.rin" })
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (TALVENOR_TEST_DATA_DIR).getChildFile (fileName).loadFileAsData (bytes));
        expectReadAsTheFrameworkReadsIt (bytes.toString().toStdString(), fileName);
    }

    // Comments, CDATA and processing instructions sit inside text, and describe reveals whether
    // the reader merges or splits the text around them.
    expectReadAsTheFrameworkReadsIt ("<r>a<!--c-->b <!--d--> <e/> <!--f--> g<![CDATA[]]>h<?p?><i/>j \r\n</r>", "comments inside text");

    // Raw line ends in text are read as line feeds, in CDATA as written.
    expectReadAsTheFrameworkReadsIt ("<r>a\rb\r\rc</r>", "raw carriage returns in text");
    // A &#13; reference must survive as a carriage return, while each raw CR LF pair is read as a
    // line feed.
    expectReadAsTheFrameworkReadsIt ("<r>a\r\nb<e a='1\r\n2'/>\r\n&#13;\r\n</r>", "raw CR LF pairs in text and an attribute");
    expectReadAsTheFrameworkReadsIt ("<r><![CDATA[a\r\nb\rc]]>\r<![CDATA[\r]]></r>", "carriage returns in CDATA");

    // The seed differs from the writer test's seed, so the two tests exercise different documents.
    DocumentGenerator generator (20261214);

    for (int i = 0; i < 400; ++i)
        expectReadAsTheFrameworkReadsIt (generator.document(), "generated document " + std::to_string (i));
}

TEST (SafeXml, theIndentedTextIsTheFrameworksWithCarriageReturnsInTextWrittenAsReferences)
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    format = format.withoutHeader();

    int withCarriageReturnInText = 0;

    // The framework writes a carriage return in text raw, and in an attribute
    // as a reference, as both are written here: taken as raw, the texts are equal.
    const auto check = [&] (const juce::XmlElement& element, const std::string& what)
    {
        const auto written = SafeXml::toIndentedText (element, 60, "\r\n") + "\r\n";
        const auto reference = element.toString (format);
        // SafeXml writes a carriage return in text as &#13; but the framework writes it raw, so
        // both sides are compared with references turned back into raw CRs.
        EXPECT_EQ (written.replace ("&#13;", "\r"), reference.replace ("&#13;", "\r")) << what;

        const bool carriageReturnInText = element.getAllSubText().containsChar ('\r');
        // Exact equality must hold exactly when no text holds a carriage return, which confines
        // every difference to those characters.
        EXPECT_EQ (written == reference, ! carriageReturnInText) << what;
        withCarriageReturnInText += carriageReturnInText ? 1 : 0;
    };

    for (const auto* fileName : { "default-document.xml", "commands-export.rin" })
        check (*juce::parseXML (juce::File (TALVENOR_TEST_DATA_DIR).getChildFile (fileName)), fileName);

    DocumentGenerator generator (20270105);

    for (int i = 0; i < 400; ++i)
    {
        const auto text = generator.document();
        check (*juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size())), "generated document " + std::to_string (i));
    }

    // Requires more than 20 documents with a CR in their text, so the branch where the outputs
    // differ is really exercised.
    EXPECT_GT (withCarriageReturnInText, 20);
}

TEST (SafeXml, textKeepsEveryCharacterThroughSaveAndRestoreAndTheSecondSaveIsTheFirst)
{
    struct Case
    {
        const char* name;
        std::string block;
        std::string saved;
    };

    // block is what gets restored, and saved is the text expected in the saved block. CDATA is
    // merged into the surrounding text, whitespace-only text between elements is dropped, and a
    // raw CR LF in an attribute is saved as &#13;&#10;.
    const Case cases[] = {
        { "a carriage return",                "<r>a&#13;b</r>",                  "<r>a&#13;b</r>" },
        { "a CR LF pair",                     "<r>a&#13;&#10;b&#xD;</r>",        "<r>a&#13;\nb&#13;</r>" },
        { "line ends in CDATA",               "<r><![CDATA[a\r\nb\rc]]>d</r>",   "<r>a&#13;\nb&#13;cd</r>" },
        { "raw line ends in text",            "<r>a\r\nb\rc\r</r>",              "<r>a&#13;\nb&#13;c&#13;</r>" },
        { "raw line ends between elements",   "<r>\r\n<e>x</e>\r\n</r>",          "<r><e>x</e></r>" },
        { "line ends in an attribute",        "<r a=\"x&#13;&#10;y\r\nz\"/>",    "<r a=\"x&#13;&#10;y&#13;&#10;z\"/>" },

        // References to characters XML cannot carry are mended in markup only.
        { "a mended reference beside CDATA",  "<r><![CDATA[&#1;]]>&#1;</r>",     "<r>&amp;#1;&#65533;</r>" },
        { "CDATA behind a comment and a processing instruction",
          "<r a=\"&#1;\"><!-- <![CDATA[ -->&#x1F;<?p <![CDATA[?><![CDATA[&#2;]]></r>",
          "<r a=\"&#65533;\">&#65533;&amp;#2;</r>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TalvenorAudioProcessor first, second;
        const auto block = blockWithText (c.block);
        first.setStateInformation (block.getData(), (int) block.getSize());

        juce::MemoryBlock saved, savedAgain;
        first.getStateInformation (saved);
        EXPECT_EQ (saved, blockWithText (c.saved));

        second.setStateInformation (saved.getData(), (int) saved.getSize());
        second.getStateInformation (savedAgain);
        // Restoring a saved block and saving it again must give identical bytes, so the saved form
        // is a fixed point.
        EXPECT_EQ (savedAgain, saved);
    }
}

TEST (SafeXml, aDocumentHoldingEightMegabytesOfNonAsciiTextSavesAndRestores)
{
    TalvenorAudioProcessor source, target;
    // Each repeat is 9 UTF-8 bytes; 8388608 / 9 = 932067 repeats gives 8388603 bytes.
    const auto comment = juce::String::repeatedString (juce::String::fromUTF8 ("\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97"),
                                                       8 * 1024 * 1024 / 9);
    source.getDocument()->createNewChildElement ("Comment")->addTextElement (comment);

    juce::MemoryBlock block;
    source.getStateInformation (block);
    // The block must exceed 16 MiB, about twice the text's UTF-8 length, so the restore below
    // handles a block of that size.
    ASSERT_GT (block.getSize(), (size_t) 16 * 1024 * 1024);

    target.setStateInformation (block.getData(), (int) block.getSize());

    ASSERT_NE (target.getDocument()->getChildByName ("Comment"), nullptr);
    EXPECT_EQ (target.getDocument()->getChildByName ("Comment")->getAllSubText(), comment);
}

TEST (SafeXml, theStateWriterWritesCharactersXmlCannotCarryAsReplacementCharacters)
{
    juce::XmlElement root ("r");
    // Characters 1 and 0x1F are not allowed in XML 1.0 but tab is, so only the tab is kept as
    // &#9;.
    root.setAttribute ("a", juce::String::charToString (1) + "x");
    root.addTextElement ("y" + juce::String::charToString (0x1f) + "\tz");

    EXPECT_EQ (SafeXml::toSingleLineText (root), "<r a=\"&#65533;x\">y&#65533;&#9;z</r>");
}

TEST (SafeXml, documentsThatCarryCharactersXmlCannotHoldAsReferencesAreReadWithReplacementCharacters)
{
    // What older state blocks and the framework's writer hold for a stray control character.
    const std::string text = "<r a=\"&#1;x\">y&#x1F;&#9;z&#55296;&amp;#1;&#233;</r>";

    const auto read = SafeXml::parseUtf8 (text.data(), text.size());
    ASSERT_NE (read.element, nullptr) << read.error;
    EXPECT_EQ (read.element->getStringAttribute ("a"), juce::String::fromUTF8 ("\xef\xbf\xbdx"));
    EXPECT_EQ (read.element->getAllSubText(), juce::String::fromUTF8 ("y\xef\xbf\xbd\tz\xef\xbf\xbd&#1;\xc3\xa9"));

    TalvenorAudioProcessor processor;
    const auto block = blockWithText (text);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    // The processor accepts such a block and replaces its document, as the root tag shows.
    EXPECT_EQ (processor.getDocument()->getTagName(), "r");

    // Mending references does not hide broken structure: an element left unclosed is still
    // rejected.
    const std::string broken = "<r>&#1;<r>";
    EXPECT_EQ (SafeXml::parseUtf8 (broken.data(), broken.size()).element, nullptr);
}
