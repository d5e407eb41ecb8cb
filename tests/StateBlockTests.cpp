/*
 * Tests the processor's saved-state block: a four-byte magic written as an int, a four-byte text
 * length, the document as single-line XML, and a closing zero byte. Helpers build such blocks by
 * hand, with an optional false length, and read the text back by stripping the eight-byte header
 * and the trailing zero. Another helper renders the processor's current document in the same form,
 * so saved text and shown text compare directly. The tests cover the exact layout, round trips
 * between instances, and blocks that must leave the current document untouched. They also cover
 * the depth and attribute limits, and saving, restoring or replacing the document from another
 * thread while the message thread edits it.
 */
#include "PluginProcessor.h"
#include "SafeXml.h"
#include "TestHelpers.h"
#include "XmlAccess.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <thread>

namespace
{
    // Asks the processor to fill a fresh block, as a host does when it saves the plugin's state.
    juce::MemoryBlock saveState (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Builds a block by hand in the layout the writer must produce. A declaredLength lets a test
    // write a length field that disagrees with the text, including zero or a negative value. For
    // "<r/>" the default block is 4 + 4 + 4 + 1 = 13 bytes.
    juce::MemoryBlock blockWithText (const std::string& text, std::optional<int> declaredLength = {})
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (declaredLength.value_or ((int) text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String blockText (const juce::MemoryBlock& block)
    {
        // Skips the eight header bytes and drops the trailing zero, so a 13-byte block for "<r/>"
        // yields 13 - 9 = 4 bytes of text. The block must hold at least nine bytes.
        return juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9);
    }

    juce::String documentText (TalvenorAudioProcessor& processor)
    {
        // Renders the document the processor holds now in the block's single-line form, so shown
        // and saved text can be compared character for character.
        return SafeXml::toSingleLineText (*processor.getDocument());
    }

    // Returns depth opening <a> tags and then as many closing tags. Depth 2 gives
    // "<a><a></a></a>", two nested elements.
    std::string nested (int depth)
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text += "<a>";

        for (int i = 0; i < depth; ++i)
            text += "</a>";

        return text;
    }
}

//==============================================================================
TEST (StateBlock, isTheMagicTheLengthTheSingleLineXmlAndAZeroByte)
{
    const auto element = juce::parseXML ("<r a=\"1\"><e></e><f/>x&amp;y &#233;</r>");
    // parseXML drops nothing here: e holds no child, so it comes back as <e/>.
    juce::MemoryBlock block;
    SafeXml::writeStateBlock (*element, block);

    // The expected text keeps the entity and character references as written, and turns the empty
    // <e></e> into <e/>.
    const std::string text = "<r a=\"1\"><e/><f/>x&amp;y &#233;</r>";
    const auto expected = blockWithText (text);

    EXPECT_EQ (block, expected);
    // The magic is written least significant byte first, so its low byte 0x56 leads and its high
    // byte 0x21 comes fourth.
    EXPECT_EQ (((const juce::uint8*) block.getData())[0], 0x56);
    EXPECT_EQ (((const juce::uint8*) block.getData())[3], 0x21);
}

TEST (StateBlock, writesMixedContentWithLongAttributesOnOneLine)
{
    // The framework's single-line writer crashes on an element that follows text
    // and carries more than 60 characters of attributes.
    const juce::String longValue = juce::String::repeatedString ("v", 70);
    const auto element = juce::parseXML ("<r>x<e a=\"" + longValue + "\" b=\"c\"><g/></e>y</r>");
    ASSERT_NE (element, nullptr);

    juce::MemoryBlock block;
    SafeXml::writeStateBlock (*element, block);

    // Reading back must give an equivalent element whose single-line text matches the source
    // exactly, the long attributes and the surrounding text included.
    auto restored = SafeXml::readStateBlock (block.getData(), block.getSize());
    ASSERT_NE (restored.element, nullptr);
    EXPECT_TRUE (restored.element->isEquivalentTo (element.get(), false));
    EXPECT_EQ (SafeXml::toSingleLineText (*restored.element), "<r>x<e a=\"" + longValue + "\" b=\"c\"><g/></e>y</r>");
}

TEST (StateBlock, aFreshInstanceSavesTheTemplateWithAnEmptySessionList)
{
    TalvenorAudioProcessor processor;
    const auto block = saveState (processor);
    const auto text = blockText (block);

    // The saved text starts directly at the root element and its namespace, with no XML
    // declaration before it, and the block still ends in the zero byte.
    EXPECT_TRUE (text.startsWith ("<rin:RecordingInformationNotification xmlns:rin=\"http://ddex.net/xml/rin/10\""));
    EXPECT_TRUE (text.contains ("<SessionList/>"));
    EXPECT_TRUE (text.contains ("<FileName></FileName>"));
    EXPECT_FALSE (text.contains ("<?xml"));
    EXPECT_EQ (((const char*) block.getData())[block.getSize() - 1], 0);
}

TEST (StateBlock, aFreshInstanceSavesTheDefaultDocumentItShows)
{
    // The default document is built on first use, by a save or by a reader:
    // either way both see the same one (its UUIDs tell two builds apart).
    for (const bool saveFirst : { true, false })
    {
        TalvenorAudioProcessor processor;
        juce::String saved, shown;

        // The two passes fetch the document in opposite orders, so whichever of saving or reading
        // builds the default first, the other must get the same one.
        if (saveFirst)
            saved = blockText (saveState (processor));

        shown = documentText (processor);

        if (! saveFirst)
            saved = blockText (saveState (processor));

        EXPECT_EQ (saved, shown) << (saveFirst ? "saved first" : "shown first");
    }
}

TEST (StateBlock, aFreshInstanceRestoredFromAnotherThreadShowsTheRestoredDocument)
{
    TalvenorAudioProcessor source;
    accessTextElement (source.getDocument()->getChildByName ("ProjectList")->getChildByName ("Project"), "Title")
        ->setText ("Restored");
    const auto block = saveState (source);

    TalvenorAudioProcessor target;
    // Restores on a separate thread, as a host may do. Messages are then pumped five times, so
    // anything the restore hands to the message thread has run before the document is compared.
    std::thread host ([&] { target.setStateInformation (block.getData(), (int) block.getSize()); });
    host.join();
    testing_helpers::pumpMessages (5);

    const auto restored = SafeXml::readStateBlock (block.getData(), block.getSize());
    ASSERT_NE (restored.element, nullptr);
    EXPECT_EQ (documentText (target), SafeXml::toSingleLineText (*restored.element));
}

TEST (StateBlock, roundTripsBetweenTwoInstancesWithEmptyTextNodesDropped)
{
    TalvenorAudioProcessor first, second;
    accessTextElement (first.getDocument()->getChildByName ("ProjectList")->getChildByName ("Project"), "ProjectArtist")
        ->setText (juce::String::fromUTF8 ("Ünïcode & <friends>"));

    second.setStateInformation (saveState (first).getData(), (int) saveState (first).getSize());

    const auto expected = documentText (first).replace ("<FileName></FileName>", "<FileName/>");
    // Non-ASCII characters come back as decimal character references (Ü is 220, ï is 239), and the
    // markup characters come back as named entities.
    EXPECT_TRUE (documentText (second).contains ("<ProjectArtist>&#220;n&#239;code &amp; &lt;friends&gt;</ProjectArtist>"));
    // A text element holding nothing is stored as <FileName/>, so no empty open-and-close pair
    // survives the round trip.
    EXPECT_TRUE (documentText (second).contains ("<FileName/>"));
    EXPECT_FALSE (documentText (second).contains ("></FileName>"));

    // Apart from the empty forms, the documents are equal.
    auto normalised = [] (juce::String text)
    {
        // Rewrites each <Tag></Tag> whose closing name matches through the back-reference as
        // <Tag/>, so the comparison ignores only how empty elements are spelled.
        return std::regex_replace (text.toStdString(), std::regex ("<([A-Za-z:]+)></\\1>"), "<$1/>");
    };
    EXPECT_EQ (normalised (documentText (second)), normalised (documentText (first)));
}

TEST (StateBlock, restoresWhateverRootTheBlockHolds)
{
    TalvenorAudioProcessor processor;
    const auto block = blockWithText ("<Foreign version=\"2\"><x>1</x></Foreign>");

    // The restore does not check the root's name or version: a foreign root replaces the document
    // as it stands.
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (documentText (processor), "<Foreign version=\"2\"><x>1</x></Foreign>");
}

//==============================================================================
TEST (StateBlock, aBlockThatYieldsNoElementKeepsTheCurrentDocument)
{
    // Fifty levels past the nesting limit, so only the depth check can be what refuses it.
    const std::string deep = nested (SafeXml::maxNestingDepth + 50);
    // Each of the four entity levels repeats the one below ten times, so one &d; stands for 10 ×
    // 10 × 10 × 10 = 10,000 characters and the body for 30,000. The block must still yield no
    // element.
    const std::string laughs = R"(<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
                               R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]><r>&d;&d;&d;</r>)";

    struct Case { const char* name; juce::MemoryBlock block; };
    // Each case fails at a different stage: a header with no text, the magic, the declared length,
    // parsing, UTF-8 decoding, nesting depth or entity expansion.
    const Case cases[] = {
        { "empty",                    {} },
        { "eight bytes",              juce::MemoryBlock (blockWithText ("<r/>").getData(), 8) },
        { "wrong magic",              juce::MemoryBlock ("XXXX\x05\0\0\0<r/>\0", 13) },
        { "declared length zero",     blockWithText ("<r/>", 0) },
        { "declared length negative", blockWithText ("<r/>", -5) },
        { "text that does not parse", blockWithText ("<r x/>") },
        { "not xml at all",           blockWithText ("hello") },
        { "cut-off UTF-8 sequence",   blockWithText ("<r>ab\xE2") },
        { "overlong UTF-8",           blockWithText ("<r>\xC0\xBC</r>") },
        { "nested too deep",          blockWithText (deep) },
        { "entity expansion",         blockWithText (laughs) },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh processor, so a failed case cannot leave a state that hides
        // another case's result.
        TalvenorAudioProcessor processor;
        auto* before = processor.getDocument();
        const auto textBefore = documentText (processor);

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        // The pointer check shows the document object was not replaced, and the text check shows
        // it was not edited in place.
        EXPECT_EQ (processor.getDocument(), before) << c.name;
        EXPECT_EQ (documentText (processor), textBefore) << c.name;
    }
}

TEST (StateBlock, aBlockNestedWithinTheLimitIsRestored)
{
    TalvenorAudioProcessor processor;
    // Exactly maxNestingDepth levels must still be accepted, so a depth equal to the limit passes.
    const auto block = blockWithText (nested (SafeXml::maxNestingDepth));

    processor.setStateInformation (block.getData(), (int) block.getSize());

    // The restored root is the outermost <a>, and it replaces the default document.
    EXPECT_EQ (processor.getDocument()->getTagName(), "a");
}

TEST (StateBlock, anElementWithMoreAttributesThanTheLimitIsRefusedWithTheReason)
{
    // Builds <r>x<e a0="0" a1="1" .../></r>. The many-attribute element follows text, the same
    // mixed-content shape as in the single-line writer test above.
    const auto elementWith = [] (int attributes)
    {
        std::string text = "<r>x<e";

        for (int i = 0; i < attributes; ++i)
            text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

        return text + "/></r>";
    };

    const auto full = elementWith (SafeXml::maxAttributesPerElement);
    const auto fullBlock = blockWithText (full);
    const auto restored = SafeXml::readStateBlock (fullBlock.getData(), fullBlock.getSize());
    // At exactly the limit, the element is read and then written back unchanged.
    ASSERT_NE (restored.element, nullptr) << restored.error;
    EXPECT_EQ (SafeXml::toSingleLineText (*restored.element), juce::String (full));

    const auto oneMore = blockWithText (elementWith (SafeXml::maxAttributesPerElement + 1));
    const auto refused = SafeXml::readStateBlock (oneMore.getData(), oneMore.getSize());
    // One attribute more yields no element and an error that names the limit.
    EXPECT_EQ (refused.element, nullptr);
    EXPECT_EQ (refused.error, "an element carries more than " + juce::String (SafeXml::maxAttributesPerElement) + " attributes");
}

TEST (StateBlock, savingAndRestoringFromAnotherThreadIsSafeWhileTheMessageThreadEdits)
{
    TalvenorAudioProcessor source, target;
    const auto sourceBlock = saveState (source);
    std::atomic<bool> done { false };

    // The host thread saves and restores 300 times while the message thread below keeps editing
    // the same document.
    std::thread host ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            juce::MemoryBlock block;
            target.getStateInformation (block);
            // Every save taken in the middle of edits must still read back as an element.
            EXPECT_NE (SafeXml::readStateBlock (block.getData(), block.getSize()).element, nullptr);

            target.setStateInformation (sourceBlock.getData(), (int) sourceBlock.getSize());
        }

        done = true;
    });

    // Each edit runs under the processor's document lock. Messages are pumped after each edit, so
    // work that the restores hand to the message thread interleaves with the edits.
    for (int edit = 0; ! done; ++edit)
    {
        {
            const juce::ScopedLock sl (target.getDocumentLock());
            auto* project = target.getDocument()->getChildByName ("ProjectList")->getChildByName ("Project");
            accessTextElement (project, "Title")->setText ("Edit " + juce::String (edit));
        }

        testing_helpers::pumpMessages (1);
    }

    host.join();
    // Twenty more pumps let any pending restore finish before the final check, which also holds
    // the lock.
    testing_helpers::pumpMessages (20);

    const juce::ScopedLock sl (target.getDocumentLock());
    // Whatever order the edits and restores took, the document ends with the RIN root.
    EXPECT_EQ (target.getDocument()->getTagName(), RIN_ROOT_TAG);
}

TEST (StateBlock, replacingTheDocumentOnTheMessageThreadWhileAnotherThreadRestoresIsSafe)
{
    TalvenorAudioProcessor target;
    const auto block = saveState (target);
    std::atomic<bool> done { false };

    // The host thread restores the same block 200 times while the message thread replaces the
    // document with a fresh RINDocument as fast as it can.
    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
            target.setStateInformation (block.getData(), (int) block.getSize());

        done = true;
    });

    // As an import does, as fast as it can.
    while (! done)
        target.setDocument (std::make_unique<RINDocument>());

    host.join();
    testing_helpers::pumpMessages (20);

    const juce::ScopedLock sl (target.getDocumentLock());
    // Either a restore or a replacement may come last, and both leave a RIN root.
    EXPECT_EQ (target.getDocument()->getTagName(), RIN_ROOT_TAG);
}
