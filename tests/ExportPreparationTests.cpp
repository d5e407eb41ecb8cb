/*
 * Checks two things: how RINDocument::readyDocumentForExport tidies a document before export, and
 * how makeNewReference picks a new reference. The table-driven test parses small XML snippets into
 * documents and prepares each one for a file in the temp directory. It then walks slash-separated
 * paths with elementAt and compares each element's whole sub-text, or checks that the element is
 * absent. The time-stamp test switches the process time zone with ScopedTimeZone around each
 * preparation. The golden test masks UUIDs, times and dates with masked, so that two preparations
 * can be compared as text.
 */
#include "RINDocument.h"
#include "References.h"
#include "XmlAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>

namespace
{
    // Builds a path under the system temp directory from a bare file name; the cases expect that
    // name to appear in FileHeader/FileName after preparation.
    juce::File exportTarget (const juce::String& fileName)
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (fileName);
    }

    // Yields nullptr when juce::parseXML rejects the text, so a malformed case document fails the
    // ASSERT_NE in the loop instead of being dereferenced.
    std::unique_ptr<RINDocument> documentFrom (const char* xml)
    {
        auto parsed = juce::parseXML (juce::String (xml));
        return parsed != nullptr ? std::make_unique<RINDocument> (parsed.get()) : nullptr;
    }

    // "A/B[2]/C": the first A, its second B, that B's first C.
    const juce::XmlElement* elementAt (const juce::XmlElement& root, const juce::String& path)
    {
        // Paths are relative to root: the root's own tag is never part of the path, so
        // "FileHeader/FileName" starts at the document element's children.
        auto* element = &root;

        for (auto& step : juce::StringArray::fromTokens (path, "/", {}))
        {
            const auto tag = step.upToFirstOccurrenceOf ("[", false, false);
            // The index is 1-based and defaults to 1; for "B[2]" the text after "[" is "2]", and
            // getIntValue reads the leading digits, giving 2.
            auto wanted = step.containsChar ('[') ? step.fromFirstOccurrenceOf ("[", false, false).getIntValue() : 1;
            const juce::XmlElement* found = nullptr;

            // Counts down once per child with the wanted tag, so with wanted 2 the loop stops at
            // the second match; an index of 0 or less never reaches zero, and the step finds
            // nothing.
            for (auto* child : element->getChildWithTagNameIterator (tag))
                if (--wanted == 0)
                {
                    found = child;
                    break;
                }

            // A missing step ends the walk with nullptr, which is what the cases with a null
            // wholeText expect.
            if (found == nullptr)
                return nullptr;

            element = found;
        }

        return element;
    }

    juce::String masked (const juce::XmlElement& document)
    {
        // Serialises without the XML header and with "\n" line ends, so the result can be compared
        // with the golden string literal on any platform.
        auto format = juce::XmlElement::TextFormat().withoutHeader();
        format.newLineChars = "\n";
        // The wide wrap length keeps the long root element, with its namespace and schema
        // attributes, on one line as in the golden text.
        format.lineWrapLength = 1000;

        auto text = document.toString (format).toStdString();
        // Any run of 32 lowercase hex digits, such as the generated ProprietaryId values, becomes
        // "UUID".
        text = std::regex_replace (text, std::regex ("[0-9a-f]{32}"), "UUID");
        // Full date-time stamps are replaced before bare dates; if the date pattern ran first it
        // would eat the date part, and the time and offset left behind would no longer match
        // either pattern.
        text = std::regex_replace (text, std::regex ("\\d{4}-\\d{2}-\\d{2}T[0-9:.+-]+Z?"), "TIME");
        text = std::regex_replace (text, std::regex ("\\d{4}-\\d{2}-\\d{2}"), "DATE");
        return text;
    }

    // Sets TZ for the lifetime of the object and calls tzset so local-time conversions follow that
    // zone; the destructor puts back the earlier value, or unsets TZ if there was none.
    class ScopedTimeZone final
    {
    public:
        explicit ScopedTimeZone (const char* zone)
        {
            // The old value is copied into a std::string before setenv runs, because the pointer
            // getenv returns may not stay valid once the environment changes.
            if (auto* current = std::getenv ("TZ"))
                previous = current;

            setenv ("TZ", zone, 1);
            tzset();
        }

        ~ScopedTimeZone()
        {
            if (previous.has_value())
                setenv ("TZ", previous->c_str(), 1);
            else
                unsetenv ("TZ");

            // tzset runs again after restoring, so later local-time conversions in the process
            // stop using the test zone.
            tzset();
        }

    private:
        // Empty when TZ was unset on entry, which tells the destructor to unset it rather than set
        // it to an empty string.
        std::optional<std::string> previous;
    };
}

//==============================================================================
TEST (ExportPreparation, TidiesEachSmallDocumentAsExpected)
{
    struct Expected
    {
        const char* path;
        // getAllSubText joins the text of every descendant, so a Publisher holding Name "Acme" and
        // Territory "Worldwide" compares as "AcmeWorldwide".
        const char* wholeText; // nullptr: the element must be absent
    };

    struct Case
    {
        const char* description;
        const char* document;
        std::vector<Expected> expected;
    };

    // The case that skips a held reference reuses makeNewReference's rule. Two parties exist, so
    // the new third party would get P-00003, but that is taken, and the next free number P-00004
    // is used. In the case with two "Mira Vale" parties, the expected MainArtist is P-00003, the
    // later one.
    const Case cases[] {
        { "a bare document gets its containers and a first artist party",
          "<R/>",
          { { "FileHeader/FileName", "Credits Sheet.pdf" },
            { "ProjectList/Project/ProjectArtist", "" },
            { "PartyList/Party/PartyReference", "P-00001" },
            { "PartyList/Party/PartyName/FullName", "" },
            { "PartyList/Party/IsOrganization", "false" },
            { "PartyList/Party/Publisher", nullptr },
            { "ProjectList/Project/MainArtist", "P-00001" },
            { "ResourceList/SoundRecording/MainArtist", "P-00001" },
            { "ResourceList/SoundRecording/Duration", nullptr },
            { "ResourceList/SoundRecording/Title/TitleText", "" },
            { "MusicalWorkList/MusicalWork/Title/TitleText", "" },
            { "SessionList", "" } } },

        { "the record label named like the artist is the artist party",
          "<R><PartyList><Party><PartyReference>P-00001</PartyReference><PartyName><FullName>Mira Vale</FullName></PartyName></Party></PartyList>"
          "<ProjectList><Project><ProjectArtist>Mira Vale</ProjectArtist><MainArtist/></Project></ProjectList></R>",
          { { "ProjectList/Project/MainArtist", "P-00001" },
            { "ResourceList/SoundRecording/MainArtist", "P-00001" },
            { "PartyList/Party[2]", nullptr } } },

        { "the last of two parties named like the artist wins",
          "<R><PartyList>"
          "<Party><PartyReference>P-00001</PartyReference><PartyName><FullName>Mira Vale</FullName></PartyName></Party>"
          "<Party><PartyReference>P-00002</PartyReference><PartyName><FullName>Other</FullName></PartyName></Party>"
          "<Party><PartyReference>P-00003</PartyReference><PartyName><FullName>Mira Vale</FullName></PartyName></Party>"
          "</PartyList><ProjectList><Project><ProjectArtist>Mira Vale</ProjectArtist></Project></ProjectList></R>",
          { { "ProjectList/Project/MainArtist", "P-00003" },
            { "PartyList/Party[4]", nullptr } } },

        { "a name in other letter case is another party",
          "<R><PartyList><Party><PartyReference>P-00001</PartyReference><PartyName><FullName>mira vale</FullName></PartyName></Party></PartyList>"
          "<ProjectList><Project><ProjectArtist>Mira Vale</ProjectArtist></Project></ProjectList></R>",
          { { "PartyList/Party[2]/PartyReference", "P-00002" },
            { "PartyList/Party[2]/PartyName/FullName", "Mira Vale" },
            { "PartyList/Party[2]/IsOrganization", "false" },
            { "ResourceList/SoundRecording/MainArtist", "P-00002" } } },

        { "an empty artist matches a party without a name, which gets an empty name",
          "<R><PartyList><Party><PartyReference>P-00001</PartyReference></Party></PartyList></R>",
          { { "PartyList/Party/PartyName/FullName", "" },
            { "PartyList/Party[2]", nullptr },
            { "ProjectList/Project/MainArtist", "P-00001" } } },

        { "a new artist party skips a reference still held by another party",
          "<R><PartyList>"
          "<Party><PartyReference>P-00001</PartyReference></Party>"
          "<Party><PartyReference>P-00003</PartyReference></Party>"
          "</PartyList><ProjectList><Project><ProjectArtist>Mira Vale</ProjectArtist></Project></ProjectList></R>",
          { { "PartyList/Party[3]/PartyReference", "P-00004" },
            { "ProjectList/Project/MainArtist", "P-00004" } } },

        { "publishers and societies that hold nothing or only Worldwide are removed",
          "<R><PartyList>"
          "<Party><Publisher><Name>Acme</Name><Territory>Worldwide</Territory></Publisher><AuthorsSociety>Worldwide</AuthorsSociety></Party>"
          "<Party><Publisher><Territory>Worldwide</Territory></Publisher><AuthorsSociety>worldwide</AuthorsSociety></Party>"
          "<Party><Publisher/></Party>"
          "</PartyList></R>",
          { { "PartyList/Party[1]/Publisher", "AcmeWorldwide" },
            { "PartyList/Party[1]/AuthorsSociety", nullptr },
            { "PartyList/Party[2]/Publisher", nullptr },
            { "PartyList/Party[2]/AuthorsSociety", "worldwide" },
            { "PartyList/Party[3]/Publisher", nullptr },
            { "PartyList/Party[3]/AuthorsSociety", nullptr } } },

        { "sessions lose empty optional elements, Timecode by its frame rate, TerritoryCode by its first text",
          "<R><SessionList>"
          "<Session><BitDepth>24</BitDepth><SamplingRate/><Timecode><TimecodeType>SMPTE</TimecodeType><FrameRate>25</FrameRate><IsDropFrame>false</IsDropFrame></Timecode>"
          "<TerritoryCode>GB</TerritoryCode></Session>"
          "<Session><BitDepth/><SamplingRate>48</SamplingRate><Timecode><TimecodeType>SMPTE</TimecodeType><FrameRate/><IsDropFrame>false</IsDropFrame></Timecode>"
          "<TerritoryCode><Code>GB</Code></TerritoryCode></Session>"
          "<Session/>"
          "</SessionList></R>",
          { { "SessionList/Session[1]/BitDepth", "24" },
            { "SessionList/Session[1]/SamplingRate", nullptr },
            { "SessionList/Session[1]/Timecode", "SMPTE25false" },
            { "SessionList/Session[1]/TerritoryCode", "GB" },
            { "SessionList/Session[2]/BitDepth", nullptr },
            { "SessionList/Session[2]/SamplingRate", "48" },
            { "SessionList/Session[2]/Timecode", nullptr },
            { "SessionList/Session[2]/TerritoryCode", nullptr },
            { "SessionList/Session[3]", "" },
            { "SessionList/Session[3]/BitDepth", nullptr },
            { "SessionList/Session[3]/SamplingRate", nullptr },
            { "SessionList/Session[3]/Timecode", nullptr },
            { "SessionList/Session[3]/TerritoryCode", nullptr } } },

        { "session contributors keep only filled roles and instruments",
          "<R><SessionList><Session>"
          "<ContributorReference><SessionContributorReference>P-00002</SessionContributorReference>"
          "<Role>StudioProducer</Role><Role/><Role/><Role/><InstrumentType/><InstrumentType/><InstrumentType/><InstrumentType/></ContributorReference>"
          "<ContributorReference><Role/><Role>Musician</Role><InstrumentType/><InstrumentType>Voice</InstrumentType></ContributorReference>"
          "</Session></SessionList></R>",
          { { "SessionList/Session/ContributorReference[1]/Role[1]", "StudioProducer" },
            { "SessionList/Session/ContributorReference[1]/Role[2]", nullptr },
            { "SessionList/Session/ContributorReference[1]/InstrumentType", nullptr },
            { "SessionList/Session/ContributorReference[1]/SessionContributorReference", "P-00002" },
            { "SessionList/Session/ContributorReference[2]/Role[1]", "Musician" },
            { "SessionList/Session/ContributorReference[2]/Role[2]", nullptr },
            { "SessionList/Session/ContributorReference[2]/InstrumentType[1]", "Voice" },
            { "SessionList/Session/ContributorReference[2]/InstrumentType[2]", nullptr } } },

        { "the work takes the recording title and songwriters lose a first Role without text",
          "<R><ResourceList><SoundRecording><Title><TitleText>Night Drive</TitleText></Title><Duration>PT00H03M10S</Duration><Comment/></SoundRecording></ResourceList>"
          "<MusicalWorkList><MusicalWork><Title><TitleText>Old Title</TitleText></Title>"
          "<ContributorReference><Role>Composer</Role></ContributorReference>"
          "<ContributorReference><Role/></ContributorReference>"
          "<ContributorReference><Role><Code>Lyricist</Code></Role></ContributorReference>"
          "<ContributorReference><Role/><Role>Lyricist</Role></ContributorReference>"
          "<ContributorReference/>"
          "</MusicalWork></MusicalWorkList><FileHeader><FileId/></FileHeader></R>",
          { { "MusicalWorkList/MusicalWork/Title/TitleText", "Night Drive" },
            { "ResourceList/SoundRecording/Title/TitleText", "Night Drive" },
            { "ResourceList/SoundRecording/Duration", "PT00H03M10S" },
            { "ResourceList/SoundRecording/Comment", "" },
            { "FileHeader/FileId", "" },
            { "MusicalWorkList/MusicalWork/ContributorReference[1]/Role", "Composer" },
            { "MusicalWorkList/MusicalWork/ContributorReference[2]/Role", nullptr },
            { "MusicalWorkList/MusicalWork/ContributorReference[3]/Role", nullptr },
            { "MusicalWorkList/MusicalWork/ContributorReference[4]/Role[1]", "Lyricist" },
            { "MusicalWorkList/MusicalWork/ContributorReference[4]/Role[2]", nullptr },
            { "MusicalWorkList/MusicalWork/ContributorReference[5]/Role", nullptr } } },
    };

    for (auto& c : cases)
    {
        // The description is pushed onto the trace, so a failure report names the case that broke
        // as well as the path.
        SCOPED_TRACE (c.description);
        auto document = documentFrom (c.document);
        // ASSERT ends the test on a parse failure instead of letting the null document reach
        // readyDocumentForExport.
        ASSERT_NE (document, nullptr);

        document->readyDocumentForExport (exportTarget ("Credits Sheet.pdf"));

        for (auto& e : c.expected)
        {
            SCOPED_TRACE (e.path);
            auto* element = elementAt (*document, e.path);

            // A null wholeText means the preparation must have removed the element or never
            // created it.
            if (e.wholeText == nullptr)
            {
                EXPECT_EQ (element, nullptr);
            }
            else
            {
                // ASSERT rather than EXPECT, so a missing element stops this case before
                // getAllSubText dereferences null.
                ASSERT_NE (element, nullptr);
                EXPECT_EQ (element->getAllSubText(), juce::String (e.wholeText));
            }
        }
    }
}

TEST (ExportPreparation, StampsTheLocalCreationTimeWithMillisecondsAndTheOffsetFromUtc)
{
    struct Zone
    {
        // The value put into TZ; suffix is the ending the stamp must carry in that zone.
        const char* tz;
        const char* suffix;
    };

    // POSIX counts offsets west of UTC as positive: Etc/GMT-3 is three hours ahead.
    const Zone zones[] { { "Etc/GMT-3", "+03:00" }, { "UTC", "Z" }, { "Etc/GMT+5", "-05:00" }, { "<-0330>3:30", "-03:30" } };

    for (auto& zone : zones)
    {
        SCOPED_TRACE (zone.tz);
        // Declared before the document so the zone is in force while it is prepared; it is
        // restored at the end of each iteration.
        const ScopedTimeZone timeZone (zone.tz);
        RINDocument document;

        // The two clock readings bracket the preparation, so a correct stamp must fall between
        // them.
        const auto before = juce::Time::getCurrentTime();
        document.readyDocumentForExport (exportTarget ("credits.rin"));
        const auto after = juce::Time::getCurrentTime();

        const auto stamp = accessTextElement (document.getChildByName ("FileHeader"), "FileCreatedDateTime")->getText();
        // The stamp needs exactly three fractional digits; the UTC zone expects a trailing "Z" in
        // place of a numeric offset.
        const auto form = std::string (R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})") + (zone.suffix[0] == 'Z' ? "Z" : "[+-]\\d{2}:\\d{2}");

        EXPECT_TRUE (std::regex_match (stamp.toStdString(), std::regex (form))) << stamp;
        // The regex only checks the shape of the offset; endsWith pins the exact offset expected
        // for this zone.
        EXPECT_TRUE (stamp.endsWith (zone.suffix)) << stamp;

        // The stamp must name the same instant in local time, whatever the zone.
        const auto stamped = juce::Time::fromISO8601 (stamp).toMilliseconds();
        // The bounds are inclusive, so a stamp taken in the same millisecond as either clock
        // reading still passes.
        EXPECT_GE (stamped, before.toMilliseconds());
        EXPECT_LE (stamped, after.toMilliseconds());
    }
}

TEST (ExportPreparation, DefaultDocumentWithAnArtistMatchesThePreparedGoldenAndStaysSoWhenPreparedAgain)
{
    // Prepared default document with the artist "Mira Vale": UUIDs, dates and the creation time masked.
    const char* const preparedDefaultDocument =
        "<rin:RecordingInformationNotification xmlns:rin=\"http://ddex.net/xml/rin/10\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"http://ddex.net/xml/rin/10 http://ddex.net/xml/rin/10/full-recording-information-notification.xsd\" SchemaVersionId=\"rin/10\" LanguageAndScriptCode=\"en\">\n"
        "  <FileHeader>\n"
        "    <FileId/>\n"
        "    <FileName>credits.rin</FileName>\n"
        "    <FileCreatedDateTime>TIME</FileCreatedDateTime>\n"
        "    <FileControlType>LiveMessage</FileControlType>\n"
        "    <FileCreator>\n"
        "      <PartyId>\n"
        "        <DPID>PADPIDA2026121401R</DPID>\n"
        "      </PartyId>\n"
        "    </FileCreator>\n"
        "  </FileHeader>\n"
        "  <PartyList>\n"
        "    <Party>\n"
        "      <PartyId>\n"
        "        <ProprietaryId Namespace=\"KVX\">UUID</ProprietaryId>\n"
        "      </PartyId>\n"
        "      <PartyReference>P-00001</PartyReference>\n"
        "      <PartyName>\n"
        "        <FullName></FullName>\n"
        "      </PartyName>\n"
        "      <IsOrganization>true</IsOrganization>\n"
        "    </Party>\n"
        "    <Party>\n"
        "      <PartyId>\n"
        "        <ProprietaryId Namespace=\"KVX\">UUID</ProprietaryId>\n"
        "      </PartyId>\n"
        "      <PartyReference>P-00002</PartyReference>\n"
        "      <PartyName>\n"
        "        <FullName>Mira Vale</FullName>\n"
        "      </PartyName>\n"
        "      <IsOrganization>false</IsOrganization>\n"
        "    </Party>\n"
        "  </PartyList>\n"
        "  <MusicalWorkList>\n"
        "    <MusicalWork>\n"
        "      <MusicalWorkId>\n"
        "        <ProprietaryId Namespace=\"KVX\">UUID</ProprietaryId>\n"
        "      </MusicalWorkId>\n"
        "      <MusicalWorkReference>W-00001</MusicalWorkReference>\n"
        "      <Title>\n"
        "        <TitleText></TitleText>\n"
        "      </Title>\n"
        "      <CreationDate>DATE</CreationDate>\n"
        "      <MusicalWorkType>OriginalMusicalWork</MusicalWorkType>\n"
        "    </MusicalWork>\n"
        "  </MusicalWorkList>\n"
        "  <ResourceList>\n"
        "    <SoundRecording>\n"
        "      <SoundRecordingType>MusicalWorkSoundRecording</SoundRecordingType>\n"
        "      <MainArtist>P-00002</MainArtist>\n"
        "      <SoundRecordingId>\n"
        "        <ISRC/>\n"
        "        <ProprietaryId Namespace=\"KVX\">UUID</ProprietaryId>\n"
        "      </SoundRecordingId>\n"
        "      <ResourceReference>A-00001</ResourceReference>\n"
        "      <Title>\n"
        "        <TitleText></TitleText>\n"
        "        <SubTitle/>\n"
        "      </Title>\n"
        "      <Duration>PT00H00M00S</Duration>\n"
        "      <Comment/>\n"
        "      <SoundRecordingMusicalWorkReference>W-00001</SoundRecordingMusicalWorkReference>\n"
        "      <SoundRecordingProjectReference>J-00001</SoundRecordingProjectReference>\n"
        "      <ContainsSamples>false</ContainsSamples>\n"
        "      <CreationDate>DATE</CreationDate>\n"
        "    </SoundRecording>\n"
        "  </ResourceList>\n"
        "  <ProjectList>\n"
        "    <Project>\n"
        "      <ProjectId>\n"
        "        <ProprietaryId Namespace=\"KVX\"/>\n"
        "      </ProjectId>\n"
        "      <ProjectReference>J-00001</ProjectReference>\n"
        "      <MainArtist>P-00002</MainArtist>\n"
        "      <ProjectArtist>Mira Vale</ProjectArtist>\n"
        "      <Title></Title>\n"
        "      <Label>P-00001</Label>\n"
        "      <CreationDate>DATE</CreationDate>\n"
        "      <Comment></Comment>\n"
        "    </Project>\n"
        "  </ProjectList>\n"
        "  <SessionList/>\n"
        "  <DataCarrierList>\n"
        "    <DataCarrier>\n"
        "      <DataCarrierId>\n"
        "        <ProprietaryId Namespace=\"KVX\">UUID</ProprietaryId>\n"
        "      </DataCarrierId>\n"
        "      <DataCarrierReference>D-00001</DataCarrierReference>\n"
        "      <DataCarrierType></DataCarrierType>\n"
        "    </DataCarrier>\n"
        "  </DataCarrierList>\n"
        "</rin:RecordingInformationNotification>\n";

    // A default-constructed document; in the golden text its existing party P-00001 has an empty
    // name, is an organisation, and is the project's Label.
    RINDocument document;
    auto* project = document.getChildByName ("ProjectList")->getChildByName ("Project");
    // With the artist set, the golden text expects preparation to add party P-00002, "Mira Vale",
    // as a person, and to point both MainArtist elements at it.
    accessTextElement (project, "ProjectArtist")->setText ("Mira Vale");

    document.readyDocumentForExport (exportTarget ("credits.rin"));
    // Masking hides the generated IDs, the creation stamp and the creation dates, which differ
    // from run to run.
    const auto prepared = masked (document);

    // Both sides are trimmed at the end so a difference in trailing newlines does not fail the
    // comparison.
    EXPECT_EQ (prepared.trimEnd(), juce::String (preparedDefaultDocument).trimEnd());

    // A second preparation must leave the masked text unchanged: no second artist party, no
    // further references and no other structural change.
    document.readyDocumentForExport (exportTarget ("credits.rin"));
    EXPECT_EQ (masked (document), prepared);
}

//==============================================================================
TEST (References, NumberByTheCountOfTheListWhenThatReferenceIsFree)
{
    // Two parties, only the first holding a reference; the list size is 2 and P-00002 is unused,
    // so it is chosen.
    juce::XmlElement partyList ("PartyList");
    partyList.createNewChildElement ("Party")->createNewChildElement ("PartyReference")->addTextElement ("P-00001");
    partyList.createNewChildElement ("Party");

    EXPECT_EQ (makeNewReference (partyList, "P-", "PartyReference"), "P-00002");

    // One Session without a reference gives a count of 1, so the first number, O-00001, is
    // returned.
    juce::XmlElement sessionList ("SessionList");
    sessionList.createNewChildElement ("Session");

    EXPECT_EQ (makeNewReference (sessionList, "O-", "SessionReference"), "O-00001");
}

// Each case adds the listed references and then one empty Session. With {O-00001, O-00003} there
// are three children, and O-00003 is held, so the result is O-00004. With {O-00002, O-00004} the
// count's O-00003 is free and is taken as is. The order of existing references does not matter, as
// the {O-00003, O-00001} case shows.
TEST (References, TakeTheNextFreeNumberWhenTheCountIsStillInUse)
{
    struct Case
    {
        std::vector<const char*> referencesInUse;
        const char* expected;
    };

    // The element just appended, without a reference yet, is the list's last child.
    const Case cases[] {
        { { "O-00001", "O-00003" }, "O-00004" },
        { { "O-00002", "O-00003", "O-00004" }, "O-00005" },
        { { "O-00003", "O-00001" }, "O-00004" },
        { { "O-00002", "O-00004" }, "O-00003" },
    };

    for (auto& c : cases)
    {
        juce::XmlElement sessionList ("SessionList");

        for (auto* reference : c.referencesInUse)
            sessionList.createNewChildElement ("Session")->createNewChildElement ("SessionReference")->addTextElement (reference);

        // The empty Session counts toward the list size, which is why three in-use references lead
        // to O-00004 before any skipping.
        sessionList.createNewChildElement ("Session");

        EXPECT_EQ (makeNewReference (sessionList, "O-", "SessionReference"), c.expected);
    }
}
