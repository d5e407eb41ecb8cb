/*
 * Checks that a new RINDocument serializes to a stored template once generated identifiers and
 * dates are masked, and that each construction makes fresh identifiers and today's creation dates.
 * Also checks that the creator's DPID constant has the expected shape and sits at a fixed path,
 * and that the copy constructor reproduces any element tree verbatim. The XmlAccess tests pin
 * accessTextElement and accessTextChild: lookup that ignores case, what they return when the first
 * child is an element, and that a missing node is created once and then found again.
 */
#include "RINDocument.h"
#include "SafeXml.h"
#include "XmlAccess.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
    // Every run of 32 lowercase hex digits becomes UUID and every yyyy-mm-dd becomes DATE, so the
    // comparison no longer depends on generated identifiers or today's date; for example
    // 2024-03-05 turns into DATE.
    std::string masked (const juce::String& text)
    {
        auto s = text.toStdString();
        s = std::regex_replace (s, std::regex ("[0-9a-f]{32}"), "UUID");
        s = std::regex_replace (s, std::regex ("[0-9]{4}-[0-9]{2}-[0-9]{2}"), "DATE");
        return s;
    }

    // parseXML gives null for text that is not well-formed, and callers dereference the result, so
    // every literal passed here must parse.
    std::unique_ptr<juce::XmlElement> parse (const char* text)
    {
        return juce::parseXML (juce::String (text));
    }

    // TALVENOR_TEST_DATA_DIR is a macro that must expand to the directory path holding the
    // expected-output files.
    juce::File dataFile (const char* name)
    {
        return juce::File (TALVENOR_TEST_DATA_DIR).getChildFile (name);
    }
}

// The golden text is trimmed so that surrounding whitespace in the data file, such as a final
// newline, does not count against the single-line serialization.
TEST (Document, aNewDocumentMatchesTheTemplateNodeForNode)
{
    RINDocument document;
    const auto golden = dataFile ("default-document.xml").loadFileAsString().trim();

    EXPECT_EQ (masked (SafeXml::toSingleLineText (document)), golden.toStdString());
}

TEST (Document, aNewDocumentHasFourDistinctUuidsAndTodaysDates)
{
    // Today's date is read both before and after construction, so the test still passes when
    // midnight falls while the document is built; each CreationDate must equal one of the two.
    const auto before = juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    RINDocument document;
    const auto after = juce::Time::getCurrentTime().formatted ("%Y-%m-%d");

    const auto text = SafeXml::toSingleLineText (document).toStdString();
    // Only whole element texts of exactly 32 hex digits, bounded by > and <, are collected, so
    // longer hex runs and attribute values do not count.
    const std::regex uuid (">([0-9a-f]{32})<");
    std::set<std::string> uuids;

    // The set keeps distinct values only, so a repeated identifier within one document would make
    // the count fall below four.
    for (auto it = std::sregex_iterator (text.begin(), text.end(), uuid); it != std::sregex_iterator(); ++it)
        uuids.insert ((*it)[1]);

    EXPECT_EQ (uuids.size(), 4u);

    // Each new document makes its own.
    const auto secondText = SafeXml::toSingleLineText (RINDocument()).toStdString();

    // The second document's identifiers go into the same set; a total of eight means none of its
    // four equals any of the first document's.
    for (auto it = std::sregex_iterator (secondText.begin(), secondText.end(), uuid); it != std::sregex_iterator(); ++it)
        uuids.insert ((*it)[1]);

    EXPECT_EQ (uuids.size(), 8u);

    const std::regex date ("<CreationDate>([^<]*)</CreationDate>");
    int dates = 0;

    // dates is counted in the loop header, so every match adds one whatever its value; three
    // CreationDate elements are expected.
    for (auto it = std::sregex_iterator (text.begin(), text.end(), date); it != std::sregex_iterator(); ++it, ++dates)
        EXPECT_TRUE ((*it)[1] == before.toStdString() || (*it)[1] == after.toStdString());

    EXPECT_EQ (dates, 3);
}

TEST (Document, theMakersPartyIdIsADdexDpid)
{
    const juce::String dpid (ZARN_DPID);
    // The DPID must be 18 characters: the 7-character prefix, then ten digits at indices 7 to 16;
    // the last character is not constrained here.
    EXPECT_EQ (dpid.length(), 18);
    EXPECT_TRUE (dpid.startsWith ("PADPIDA"));
    EXPECT_TRUE (dpid.substring (7, 17).containsOnly ("0123456789"));

    RINDocument document;
    // Every getChildByName in the chain must succeed, because a null result would be dereferenced,
    // so the template must contain FileHeader/FileCreator/PartyId/DPID.
    auto* dpidElement = document.getChildByName ("FileHeader")->getChildByName ("FileCreator")
                            ->getChildByName ("PartyId")->getChildByName ("DPID");
    EXPECT_EQ (dpidElement->getAllSubText(), dpid);
}

TEST (Document, aCopyKeepsEveryNodeAndAttributeInOrderWhateverItsRoot)
{
    // The root tag is not the RIN one, the attributes are not in alphabetical order (z before a),
    // and text is mixed with elements, so the copy must neither reorder nor normalize anything.
    const auto source = parse (R"(<other z="1" a="2"><b>text<c/>more</b><a/></other>)");
    RINDocument copy (source.get());

    EXPECT_EQ (SafeXml::toSingleLineText (copy), SafeXml::toSingleLineText (*source));
    // Attribute 0 being z shows that the source order is kept rather than sorted.
    EXPECT_EQ (copy.getAttributeName (0), "z");
}

//==============================================================================
TEST (XmlAccess, accessTextElementFindsTheFirstChildIgnoringCase)
{
    // A lower-case lookup for MainArtist and two Comment siblings show that tags match regardless
    // of case and that the first of several wins.
    auto root = parse ("<p><MainArtist>x</MainArtist><Comment>one</Comment><Comment>two</Comment></p>");

    EXPECT_EQ (accessTextElement (root.get(), "mainartist")->getText(), "x");
    EXPECT_EQ (accessTextElement (root.get(), "Comment")->getText(), "one");
    // Still three children: finding existing elements appends nothing.
    EXPECT_EQ (root->getNumChildElements(), 3);
}

TEST (XmlAccess, accessTextElementReturnsALeadingChildElementWhichTakesNoText)
{
    auto root = parse ("<p><Title><TitleText>t</TitleText></Title></p>");
    // When the matched element's first child is itself an element, that child is returned, not a
    // text node.
    auto* node = accessTextElement (root.get(), "Title");

    ASSERT_FALSE (node->isTextElement());
    EXPECT_EQ (node->getTagName(), "TitleText");
    EXPECT_EQ (node->getText(), "");

    // setText on an element that is not a text node leaves the serialized tree unchanged, so the
    // stored t stays.
    node->setText ("changed");
    EXPECT_EQ (SafeXml::toSingleLineText (*root), "<p><Title><TitleText>t</TitleText></Title></p>");
}

TEST (XmlAccess, accessTextElementCreatesAMissingElementOnceWithAnEmptyTextNode)
{
    auto root = parse ("<p><a/></p>");

    // The first call appends Missing with an empty text child; the second call finds it by name
    // and returns the same pointer.
    auto* first = accessTextElement (root.get(), "Missing");
    auto* again = accessTextElement (root.get(), "Missing");
    // The existing empty a element also gains a text node when accessed, which is why it
    // serializes as <a></a> rather than <a/>.
    auto* existing = accessTextElement (root.get(), "a");

    EXPECT_EQ (first, again);
    EXPECT_TRUE (first->isTextElement());
    EXPECT_TRUE (existing->isTextElement());
    EXPECT_EQ (SafeXml::toSingleLineText (*root), "<p><a></a><Missing></Missing></p>");
}

TEST (XmlAccess, accessTextChildFindsTheFirstTextNodeOrAppendsOne)
{
    // The first text node wins even when an element comes before it, so "second" is never
    // returned.
    auto mixed = parse ("<r><e/>first<f/>second</r>");
    EXPECT_EQ (accessTextChild (mixed.get())->getText(), "first");

    auto elementsOnly = parse ("<r><e/><f/></r>");
    // With no text node present, one is appended after the two elements, at index 2, and the next
    // call finds that same node.
    auto* text = accessTextChild (elementsOnly.get());

    EXPECT_TRUE (text->isTextElement());
    EXPECT_EQ (elementsOnly->getChildElement (2), text);
    EXPECT_EQ (accessTextChild (elementsOnly.get()), text);
}
