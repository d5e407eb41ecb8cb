/*
 * Drives a real editor window, opened on screen through OpenEditor with scripted prompts, and
 * checks it against the document the processor holds. The tests cover the fixed layout and
 * captions, how stored values are shown when the form is filled, and how widgets are bound to
 * document nodes and code tables. They also cover how new sessions and parties are inserted and
 * numbered, and how removals ask first and prune parties nothing refers to. Restores of host
 * state, including restores from another thread or during a confirmation question, must leave
 * every bound widget pointing into the current document. Several tests derive variants of
 * richDocument by string replacement, so the replaced texts must match it exactly.
 */
#include "EditorTestFixture.h"
#include "XmlAccess.h"
#include "ZarnConstants.h"
#include "ZarnTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace testing_helpers;

namespace
{
    // Three sessions, a label party without PartyId, one songwriter, and
    // contributors shared between sessions; several values in odd stored forms.
    const char* const richDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<rin:RecordingInformationNotification xmlns:rin="http://ddex.net/xml/rin/10">
  <PartyList>
    <Party><PartyReference>P-00001</PartyReference><PartyName><FullName>Nordlicht Records</FullName></PartyName><IsOrganization>true</IsOrganization></Party>
    <Party><PartyId><ISNI>000000012345678X</ISNI></PartyId><PartyReference>P-00002</PartyReference><IsOrganization>false</IsOrganization><PartyName><FullName>Ada Writer</FullName></PartyName><Publisher><CompanyName>Pub One</CompanyName></Publisher><AuthorsSociety><CompanyName>GEMA</CompanyName></AuthorsSociety></Party>
    <Party><PartyReference>P-00003</PartyReference><PartyName><FullName>Bo Player</FullName></PartyName></Party>
    <Party><PartyReference>P-00004</PartyReference><PartyName><FullName>Cy Engineer</FullName></PartyName></Party>
  </PartyList>
  <MusicalWorkList><MusicalWork>
    <ContributorReference><MusicalWorkContributorReference>P-00002</MusicalWorkContributorReference><Role>ComposerLyricist</Role></ContributorReference>
  </MusicalWork></MusicalWorkList>
  <ResourceList><SoundRecording>
    <SoundRecordingId><ISRC>USABC1234567</ISRC></SoundRecordingId>
    <Title><TitleText>Song</TitleText><SubTitle>Live</SubTitle></Title>
    <Duration>PT1H2M3S</Duration>
    <SoundRecordingProjectReference>J-00001</SoundRecordingProjectReference>
    <SoundRecordingSessionReference>O-00001</SoundRecordingSessionReference>
    <SoundRecordingSessionReference>O-00002</SoundRecordingSessionReference>
    <SoundRecordingSessionReference>O-00003</SoundRecordingSessionReference>
    <ContainsSamples>True</ContainsSamples>
  </SoundRecording></ResourceList>
  <ProjectList><Project>
    <ProjectId><ProprietaryId Namespace="KVX">PRJ-7</ProprietaryId></ProjectId>
    <ProjectArtist>The Artists</ProjectArtist><Title>Album</Title><Label>P-00001</Label><Comment>note</Comment>
  </Project></ProjectList>
  <SessionList>
    <Session>
      <SessionReference>O-00001</SessionReference><SessionType>Mixing</SessionType>
      <StartDateTime>2018-06-01t09:00:00</StartDateTime><VenueName>Hall</VenueName><TerritoryCode>NL</TerritoryCode>
      <BitDepth>24</BitDepth><SamplingRate>44.1</SamplingRate>
      <Timecode><FrameRate>29.97</FrameRate><IsDropFrame>1</IsDropFrame></Timecode><Comment>first</Comment>
      <ContributorReference><SessionContributorReference>P-00003</SessionContributorReference><Role>Musician</Role><InstrumentType>Bass</InstrumentType></ContributorReference>
      <ContributorReference><SessionContributorReference>P-00004</SessionContributorReference><Role>Engineer</Role></ContributorReference>
      <ContributorReference><SessionContributorReference>P-00004</SessionContributorReference><Role>Arranger</Role></ContributorReference>
      <SessionProjectReference>J-00001</SessionProjectReference>
    </Session>
    <Session>
      <SessionReference>O-00002</SessionReference><StartDateTime>01/06/2018</StartDateTime>
      <SessionType/><VenueName/><VenueAddress/><VenueRoom/><TerritoryCode>XX</TerritoryCode><BitDepth>24-bit</BitDepth>
      <SamplingRate/><Timecode><FrameRate/><IsDropFrame>false</IsDropFrame></Timecode><Comment>second</Comment>
    </Session>
    <Session>
      <SessionReference>O-00003</SessionReference><SessionType>Overdub</SessionType><StartDateTime>2019-02-03</StartDateTime>
      <SamplingRate>174.4</SamplingRate><Comment>third</Comment>
      <ContributorReference><SessionContributorReference>P-00004</SessionContributorReference><Role>Engineer</Role></ContributorReference>
    </Session>
  </SessionList>
  <DataCarrierList><DataCarrier><DataCarrierType>CompactCassetteAnalogAudioTape</DataCarrierType></DataCarrier></DataCarrierList>
</rin:RecordingInformationNotification>)";

    // Maps a stored instrument code to its display name by parallel position in the two tables;
    // the callers here pass only codes the code table contains, such as Bass.
    juce::String instrumentName (const juce::String& code)
    {
        return ZARN_CONTRIBUTORINSTRUMENT_VALUES[ZARN_CONTRIBUTORINSTRUMENT_AVS.indexOf (code)];
    }

    // Records the address of every node in the tree, text nodes included, so that a widget's bound
    // node can be checked for membership in this document rather than in a replaced one.
    void collectNodes (juce::XmlElement& element, std::set<const juce::XmlElement*>& nodes)
    {
        nodes.insert (&element);

        for (auto* child : element.getChildIterator())
            collectNodes (*child, nodes);
    }

    // Walks the component tree depth-first and collects each component for which boundNode gives a
    // node, plus each contributor row's two hidden fields.
    void collectBoundComponents (juce::Component& component, juce::Array<juce::Component*>& bound)
    {
        if (TalvenorAudioProcessorEditor::boundNode (component) != nullptr)
            bound.add (&component);

        // The contributor row's publisher and PRO fields are bound but never shown.
        if (auto* row = dynamic_cast<ContributorCell*> (&component))
            for (auto* hidden : { &row->publisherField, &row->proField })
                bound.add (hidden);

        // Recursion covers rows inside the viewports as well as the editor's direct children.
        for (auto* child : component.getChildren())
            collectBoundComponents (*child, bound);
    }
}

//==============================================================================
TEST (EditorWindow, isAFixedWindowWithItsWidgetsWhereTheLayoutPutsThem)
{
    // Without XML, the processor keeps its default document, and the editor is opened on the
    // desktop.
    OpenEditor open;
    auto& editor = *open.editor;

    EXPECT_TRUE (open.processor.hasEditor());
    // The window is a fixed 850 by 670 and cannot be resized, so the absolute bounds below are
    // stable.
    EXPECT_EQ (editor.getWidth(), 850);
    EXPECT_EQ (editor.getHeight(), 670);
    EXPECT_FALSE (editor.isResizable());

    // Expected bounds are in editor coordinates; a misspelt or renamed widget makes widget()
    // throw, which fails the test instead of skipping the row.
    const struct { const char* name; juce::Rectangle<int> bounds; } placed[] =
    {
        { "Tab Bar",              { 0, 93, 818, 32 } },
        { "New Tab Button",       { 818, 93, 32, 32 } },
        { "Recording Viewport",   { 16, 230, 800, 88 } },
        { "Project Artist",       { 16, 12, 125, 25 } },
        { "Project Comments",     { 16, 53, 800, 25 } },
        { "Session Name",         { 16, 346, 125, 25 } },
        { "Button Group",         { 8, 647, 136, 24 } },
    };

    for (auto& p : placed)
        EXPECT_EQ (open.widget (p.name).getBounds(), p.bounds) << p.name;

    // Only the centre of the remove button is pinned, at 425, 652.
    EXPECT_EQ (open.widget ("Remove Session Button").getBounds().getCentre(), juce::Point<int> (425, 652));

    // The version label is the unnamed Label among the editor's direct children; if there were
    // several, the last one found would be kept.
    juce::Label* version = nullptr;

    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName().isEmpty())
            version = label;

    ASSERT_NE (version, nullptr);
    EXPECT_EQ (version->getText(), "v1.1.0");
    EXPECT_EQ (version->getPosition(), juce::Point<int> (148, 640));

    // Three session columns: dates and the like, types and the like, then the contributor list.
    auto& date = open.widget ("Session Name");
    // Equal top edges with strictly increasing x place the date column, the type column and the
    // contributor list side by side.
    auto& type = open.widget ("Session Type");
    auto& contributors = open.widget ("Contributor Viewport");
    EXPECT_EQ (type.getY(), date.getY());
    EXPECT_EQ (contributors.getY(), date.getY());
    EXPECT_LT (date.getRight(), type.getX());
    EXPECT_LT (type.getRight(), contributors.getX());
    // The session comments start 16 px below the contributor list, at the left margin of 16.
    EXPECT_EQ (open.widget ("Session Comments").getPosition(), juce::Point<int> (16, contributors.getBottom() + 16));

    // The list titles sit right above their lists, exactly as wide as their text.
    const auto font = open.widget<juce::Label> ("Contributor Viewport Title").getFont();

    // Each list title must be exactly as wide as its text in the contributor title's font,
    // bottom-aligned to its list's top edge and left-aligned with it.
    for (auto [titleName, listName] : { std::pair { "Contributor Viewport Title", "Contributor Viewport" },
                                        std::pair { "Songwriter Viewport Title", "Recording Viewport" } })
    {
        auto& title = open.widget<juce::Label> (titleName);
        auto& list = open.widget (listName);
        EXPECT_EQ (title.getWidth(), font.getStringWidth (title.getText())) << titleName;
        EXPECT_EQ (title.getBottom(), list.getY()) << titleName;
        EXPECT_EQ (title.getX(), list.getX()) << titleName;
    }
}

TEST (EditorWindow, everyWidgetCarriesItsNameSizeCaptionAndTooltip)
{
    OpenEditor open;

    // A width or height of -1 means that dimension is not checked; the titles' widths are checked
    // against their text in the layout test instead.
    const struct { const char* name; int width, height; const char* caption; const char* tooltip; } rows[] =
    {
        { "Project Artist", 125, 25, "ARTIST", "The project artist" },
        { "Project Title", 125, 25, "PROJECT", "The project title" },
        { "Project Label", 125, 25, "RECORD LABEL", "The project's associated record label or media company" },
        { "Project ID", 125, 25, "PROJECT ID", "The project's identifier" },
        { "Project Comments", 800, 25, "PROJECT COMMENTS", "Comments about the project" },
        { "Recording Title", 125, 25, "TITLE", "The title of this session's recording" },
        { "Recording Subtitle", 125, 25, "SUBTITLE", "The subtitle of this session's recording" },
        { "Recording Duration", 75, 25, "DURATION", "The duration of this session's recording" },
        { "Recording ISRC", 125, 25, "ISRC", "The ISRC of this session's recording" },
        { "Recording Contains Samples", 125, 25, "Contains Samples", "Whether or not this session's recording contains samples" },
        { "Recording Comments", 800, 25, "RECORDING COMMENTS", "Comments about this session's recording" },
        { "Session Name", 125, 25, "DATE", "The date the session took place" },
        { "Session Venue", 125, 25, "VENUE", "The venue where the session took place" },
        { "Session Location", 125, 25, "LOCATION", "The location of the session venue" },
        { "Session Bit Depth", 125, 25, "BIT DEPTH", "The bit depth of the session" },
        { "Session Frame Rate", 125, 25, "FRAME RATE", "The frame rate of the session" },
        { "Session Data Carrier", 125, 25, "DATA CARRIER", "The storage device used for the session" },
        { "Session Type", 125, 25, "SESSION TYPE", "The type of the session" },
        { "Session Room", 125, 25, "ROOM", "The room of the venue the session took place in" },
        { "Session Country", 125, 25, "COUNTRY", "The country the session took place in" },
        { "Session Sample Rate", 125, 25, "SAMPLE RATE", "The sample rate of the session" },
        { "Session Drop Frame", 125, 25, "Drop Frame", "Is the timecode drop frame?" },
        { "Contributor Viewport", 495, 230, "", "" },
        { "Session Comments", 800, 25, "SESSION COMMENTS", "Comments about the session" },
        { "Import Button", 64, 24, "IMPORT", "Import a RIN file" },
        { "Export Button", 64, 24, "EXPORT", "Export a RIN or PDF file" },
        { "Remove Session Button", 116, 24, "Remove Session", "Remove the current session from the project" },
        { "Talvenor Logo Button", 185, 34, "", "" },
        { "Contributor Viewport Title", -1, -1, "Contributors +", "" },
        { "Songwriter Viewport Title", -1, -1, "Songwriters +", "" },
    };

    for (auto& row : rows)
    {
        auto& widget = open.widget (row.name);
        juce::String caption, tooltip;

        // The casts are tried in this order and the first that succeeds gives the caption: a
        // placeholder for form fields and form combo boxes, the text for labels, the button text
        // for buttons.
        if (auto* field = dynamic_cast<FormField*> (&widget))           caption = field->getPlaceholder();
        else if (auto* box = dynamic_cast<FormComboBox*> (&widget))     caption = box->getPlaceholder();
        else if (auto* label = dynamic_cast<juce::Label*> (&widget))    caption = label->getText();
        else if (auto* button = dynamic_cast<juce::Button*> (&widget))  caption = button->getButtonText();

        // Widgets without a settable tooltip keep an empty tooltip, which the logo and viewport
        // rows expect.
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&widget))
            tooltip = client->getTooltip();

        EXPECT_EQ (caption, row.caption) << row.name;
        EXPECT_EQ (tooltip, row.tooltip) << row.name;
        if (row.width > 0)
        {
            EXPECT_EQ (widget.getWidth(), row.width) << row.name;
        }

        if (row.height > 0)
        {
            EXPECT_EQ (widget.getHeight(), row.height) << row.name;
        }
    }

    // Country and data carrier are tied to their code tables, session type to none; the country
    // box lists 268 entries.
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundTable (open.widget ("Session Country")), &ZARN_COUNTRY_AVS);
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundTable (open.widget ("Session Data Carrier")), &ZARN_SESSIONDATACARRIER_AVS);
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundTable (open.widget ("Session Type")), nullptr);
    EXPECT_EQ (open.widget<juce::ComboBox> ("Session Country").getNumItems(), 268);
}

//==============================================================================
TEST (EditorFilling, aNewDocumentGetsItsFirstSessionWhenTheEditorOpens)
{
    // The default document gets one session by the time the editor is open, shown as a single tab
    // named with today's date.
    OpenEditor open;
    auto& document = open.document();

    ASSERT_EQ (open.tabs().getNumTabs(), 1);
    EXPECT_EQ (open.tabs().getTabNames()[0], "New Session (" + today() + ")");

    auto* sessions = document.getChildByName ("SessionList");
    ASSERT_EQ (sessions->getNumChildElements(), 1);
    auto* session = sessions->getFirstChildElement();
    // The tab button itself is bound to its Session element.
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (*open.tabs().getTabButton (0)), session);

    // The whole child order of a new Session is pinned, so an element inserted in the wrong place
    // shows up here.
    EXPECT_EQ (childTags (*session).joinIntoString (","),
               "SessionId,SessionReference,SessionType,StartDateTime,VenueName,VenueAddress,TerritoryCode,VenueRoom,"
               "IsAnalogSession,BitDepth,SamplingRate,Timecode,Comment,SessionProjectReference,"
               "SessionDataCarrierReference,SessionSoundRecordingReference");
    EXPECT_EQ (childTags (*session->getChildByName ("Timecode")).joinIntoString (","), "TimecodeType,FrameRate,IsDropFrame");
    EXPECT_EQ (textAt (*session, "SessionReference"), "O-00001");
    // StartDateTime stores today at midnight, while the Session Name widget shows only the date
    // part.
    EXPECT_EQ (textAt (*session, "StartDateTime"), today() + "T00:00:00");
    EXPECT_EQ (textAt (*session, "SessionId/ProprietaryId").length(), 32);

    auto* recording = elementAt (document, "ResourceList/SoundRecording");
    const auto tags = childTags (*recording);
    // The session reference must sit directly between the project reference and ContainsSamples;
    // ASSERT_GT guards the at - 1 lookup.
    const auto at = tags.indexOf ("SoundRecordingSessionReference");
    ASSERT_GT (at, 0);
    EXPECT_EQ (tags[at - 1], "SoundRecordingProjectReference");
    EXPECT_EQ (tags[at + 1], "ContainsSamples");
    EXPECT_EQ (textAt (*recording, "SoundRecordingSessionReference"), "O-00001");

    // The label field names the party that the project's label refers to.
    auto* labelName = elementAt (document, "PartyList/Party/PartyName/FullName")->getFirstChildElement();
    // labelName is the text node under the first party's FullName. The label field is bound to it
    // yet shows its caption because that name is empty.
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.widget ("Project Label")), labelName);
    EXPECT_EQ (shownText (open.widget ("Project Label")), "RECORD LABEL");
    // The defaults are shown as a zero duration of 00:00:00 and the samples toggle off.
    EXPECT_EQ (shownText (open.widget ("Recording Duration")), "00:00:00");
    EXPECT_EQ (shownText (open.widget ("Recording Contains Samples")), "off");
    EXPECT_EQ (shownText (open.widget ("Session Name")), today());
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.widget ("Session Name")),
               session->getChildByName ("StartDateTime")->getFirstChildElement());
}

TEST (EditorFilling, showsStoredValuesThroughTheirDisplayConversions)
{
    // Each case names a tab, and selectTab runs only when the tab changes, so the cases are
    // grouped by tab.
    OpenEditor open (richDocument);
    auto& document = open.document();

    // Traced from richDocument: Duration PT1H2M3S shows as 1:2:3, SamplingRate 44.1 as 44.1kHz,
    // FrameRate 29.97 as 29.97fps, and IsDropFrame 1 as on. The country code shows by its table
    // name, and the document's one data carrier shows on every tab. Values that are empty or not
    // found show their caption, such as ROOM and COUNTRY.
    const struct { int tab; const char* widget; const char* shown; } cases[] =
    {
        { 0, "Project Artist", "The Artists" },
        { 0, "Project Label", "Nordlicht Records" },
        { 0, "Project ID", "PRJ-7" },
        { 0, "Project Comments", "note" },
        { 0, "Recording Title", "Song" },
        { 0, "Recording Subtitle", "Live" },
        { 0, "Recording Duration", "1:2:3" },
        { 0, "Recording ISRC", "USABC1234567" },
        { 0, "Recording Contains Samples", "on" },
        { 0, "Session Name", "2018-06-01" },
        { 0, "Session Type", "Mixing" },
        { 0, "Session Venue", "Hall" },
        { 0, "Session Country", "Holland" },
        { 0, "Session Bit Depth", "24-bit" },
        { 0, "Session Sample Rate", "44.1kHz" },
        { 0, "Session Frame Rate", "29.97fps" },
        { 0, "Session Drop Frame", "on" },
        { 0, "Session Data Carrier", "Cassette" },
        { 0, "Session Comments", "first" },
        { 0, "Session Room", "ROOM" },
        { 1, "Session Name", "01/06/2018" },
        { 1, "Session Bit Depth", "24-bit-bit" },
        { 1, "Session Country", "COUNTRY" },
        { 1, "Session Type", "SESSION TYPE" },
        { 1, "Session Sample Rate", "SAMPLE RATE" },
        { 1, "Session Data Carrier", "Cassette" },
        { 1, "Session Comments", "second" },
        { 2, "Session Name", "2019-02-03" },
        { 2, "Session Sample Rate", "176.4kHz" },   // as earlier versions stored it
    };

    for (auto& c : cases)
    {
        if (open.tabs().getCurrentTabIndex() != c.tab)
            open.selectTab (c.tab);

        EXPECT_EQ (shownText (open.widget (c.widget)), c.shown) << "tab " << c.tab << ", " << c.widget;
    }

    // Tab names are the session type with the shown date in brackets; an empty type gives New
    // Session.
    EXPECT_EQ (open.tabs().getTabNames().joinIntoString ("|"),
               "Mixing (2018-06-01)|New Session (01/06/2018)|Overdub (2019-02-03)");

    // Only the date is checked while filling: a date the pattern refuses is red.
    open.selectTab (1);
    // The second session stores 01/06/2018, which does not match the date pattern, so its date
    // background is red, while the first session's is not.
    EXPECT_EQ (open.widget ("Session Name").findColour (juce::Label::backgroundColourId), juce::Colours::red);
    open.selectTab (0);
    EXPECT_NE (open.widget ("Session Name").findColour (juce::Label::backgroundColourId), juce::Colours::red);

    // So is a date of the right pattern that no calendar has.
    const struct { const char* stored; bool red; } dates[] =
    {
        { "2024-02-29T00:00:00", false },
        { "2023-02-29T00:00:00", true },
        { "2024-13-45", true },
    };

    // Each value is written into the second session's StartDateTime and the tab is reselected so
    // the form refills from the changed node: 2024-02-29 exists, 2023-02-29 does not, and month 13
    // day 45 fails.
    for (auto& d : dates)
    {
        // accessTextElement returns the StartDateTime text node here, so setText replaces the
        // stored date directly.
        accessTextElement (document.getChildByName ("SessionList")->getChildElement (1), "StartDateTime")->setText (d.stored);
        open.selectTab (1);
        EXPECT_EQ (open.widget ("Session Name").findColour (juce::Label::backgroundColourId) == juce::Colours::red, d.red) << d.stored;
        open.selectTab (0);
    }

    // Toggles read "True" and "1" as on and stay as stored, like shown codes.
    EXPECT_EQ (textAt (document, "ResourceList/SoundRecording/ContainsSamples"), "True");
    EXPECT_EQ (textAt (document, "SessionList/Session/Timecode/IsDropFrame"), "1");
    // NL shown as a name and XX shown as the caption both leave the stored codes unchanged.
    EXPECT_EQ (textAt (document, "SessionList/Session/TerritoryCode"), "NL");
    EXPECT_EQ (textAt (*document.getChildByName ("SessionList")->getChildElement (1), "TerritoryCode"), "XX");

    // The label party was given an identifier.
    EXPECT_EQ (textAt (document, "PartyList/Party/PartyId/ProprietaryId").length(), 32);
}

TEST (EditorFilling, listsARowForEveryPartyThatAReferenceMatches)
{
    // In richDocument the musical work refers to P-00002 once, while the first session refers to
    // P-00003 once and to P-00004 twice.
    OpenEditor open (richDocument);
    auto* parties = open.document().getChildByName ("PartyList");

    ASSERT_EQ (open.songwriters().getNumCells(), 1);
    auto& songwriter = open.songwriterRow (0);
    // The songwriter row binds to the Party element itself, here the second party, P-00002.
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (songwriter), parties->getChildElement (1));
    EXPECT_EQ (shownText (songwriter.nameField), "Ada Writer");
    EXPECT_EQ (shownText (songwriter.isniField), "000000012345678X");
    EXPECT_EQ (shownText (songwriter.publisherField), "Pub One");
    EXPECT_EQ (shownText (songwriter.proField), "GEMA");
    // ComposerLyricist is shown through the songwriter role table as Composer/Lyricist.
    EXPECT_EQ (shownText (songwriter.roleBox), "Composer/Lyricist");
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundTable (songwriter.roleBox), &ZARN_SONGWRITERROLE_AVS);
    // IsOrganization is stored before PartyName, yet after filling it is the party's last child.
    EXPECT_EQ (childTags (*parties->getChildElement (1)).strings.getLast(), "IsOrganization");

    // Two references to one party give two rows bound to that party.
    ASSERT_EQ (open.contributors().getNumCells(), 3);
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.contributorRow (0)), parties->getChildElement (2));
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.contributorRow (1)), parties->getChildElement (3));
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.contributorRow (2)), parties->getChildElement (3));
    // Both rows for P-00004 bind their name fields to the same node, so an edit in either row
    // changes one stored name.
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.contributorRow (1).nameField),
               TalvenorAudioProcessorEditor::boundNode (open.contributorRow (2).nameField));
    EXPECT_EQ (shownText (open.contributorRow (0).instrumentBox1), instrumentName ("Bass"));
}

TEST (EditorFilling, bindsTheInstrumentsOfAShownContributorWithoutDeletingAny)
{
    // Each case gives the stored roles and instruments, the instrument texts expected afterwards,
    // the enabled state of the four boxes and the code shown in box 1. Stored instruments, empty
    // or not, stay in place, and empty ones are added. A box is enabled where the Role at its
    // position is exactly Musician: Musician,Engineer,Musician gives 1010, three Musicians give
    // 1110, and lower-case musician enables none.
    const struct
    {
        const char* roles;          // stored Role texts
        const char* instruments;    // stored InstrumentType texts
        const char* storedAfter;    // the InstrumentType texts afterwards
        const char* enabled;        // instrument boxes enabled, 1 to 4
        const char* shownFirst;     // instrument code shown in box 1
    } cases[] =
    {
        { "Musician,Engineer,Musician", "AcousticGuitar,,Bass", "AcousticGuitar,,Bass,",  "1010", "AcousticGuitar" },
        { "Musician,Engineer,Musician", ",Bass",                ",Bass,,",                "1010", "Bass" },
        { "Musician,Musician,Musician", ",,Bass",               ",,Bass,",                "1110", "Bass" },
        { "Musician",                   "AcousticGuitar,Bass",  "AcousticGuitar,Bass,,,", "1000", "AcousticGuitar" },
        { "musician",                   "Bass",                 "Bass,,,,",               "0000", "" },
        { "",                           "",                     ",,,",                    "0000", "" },
    };

    for (auto& c : cases)
    {
        // The first session's P-00003 reference is rebuilt from the case; empty role names are
        // left out, while empty instrument names become empty InstrumentType elements.
        juce::String reference ("<ContributorReference><SessionContributorReference>P-00003</SessionContributorReference>");

        for (auto& role : juce::StringArray::fromTokens (c.roles, ",", {}))
            if (role.isNotEmpty())
                reference << "<Role>" << role << "</Role>";

        for (auto& instrument : juce::StringArray::fromTokens (c.instruments, ",", {}))
            reference << "<InstrumentType>" << instrument << "</InstrumentType>";

        reference << "<SessionProjectReference>J-00001</SessionProjectReference></ContributorReference>";

        // The search text must match richDocument's first contributor reference exactly, or the
        // case would run against the unmodified document.
        const auto document = juce::String (richDocument)
                                  .replace ("<ContributorReference><SessionContributorReference>P-00003</SessionContributorReference><Role>Musician</Role><InstrumentType>Bass</InstrumentType></ContributorReference>",
                                            reference);
        OpenEditor open (document);
        SCOPED_TRACE (c.roles + juce::String (" / ") + c.instruments);

        auto* stored = open.document().getChildByName ("SessionList")->getFirstChildElement()->getChildByName ("ContributorReference");
        juce::StringArray roles, instruments;

        for (auto* role : stored->getChildWithTagNameIterator ("Role"))
            roles.add (role->getAllSubText());

        for (auto* instrument : stored->getChildWithTagNameIterator ("InstrumentType"))
            instruments.add (instrument->getAllSubText());

        // Filling leaves four Role elements in every case, whatever number was stored.
        EXPECT_EQ (roles.size(), 4);
        EXPECT_EQ (instruments.joinIntoString (","), c.storedAfter);

        auto& row = open.contributorRow (0);
        FormComboBox* boxes[] = { &row.instrumentBox1, &row.instrumentBox2, &row.instrumentBox3, &row.instrumentBox4 };
        juce::String enabled;

        for (auto* box : boxes)
        {
            enabled << (box->isEnabled() ? "1" : "0");
            EXPECT_EQ (TalvenorAudioProcessorEditor::boundTable (*box), &ZARN_CONTRIBUTORINSTRUMENT_AVS);
        }

        EXPECT_EQ (enabled, c.enabled);
        // An empty expected code means box 1 shows its INSTRUMENT caption.
        EXPECT_EQ (shownText (row.instrumentBox1), juce::String (c.shownFirst).isEmpty() ? "INSTRUMENT" : instrumentName (c.shownFirst));

        // Each box has an instrument of its own in this reference.
        std::set<const juce::XmlElement*> boundInstruments;

        // A box counts only when its bound node is the first child of one of this reference's
        // InstrumentType elements; four distinct matches mean no two boxes share a node.
        for (auto* box : boxes)
            if (auto* node = TalvenorAudioProcessorEditor::boundNode (*box))
                for (auto* instrument : stored->getChildWithTagNameIterator ("InstrumentType"))
                    if (instrument->getFirstChildElement() == node)
                        boundInstruments.insert (node);

        EXPECT_EQ (boundInstruments.size(), 4u);
    }
}

TEST (EditorFilling, leavesLabelAndCarrierUnboundWhenTheDocumentNamesNone)
{
    // P-00099 names no party, and removing the DataCarrier element leaves no carrier to bind, so
    // both widgets stay unbound and show their captions.
    const auto document = juce::String (richDocument)
                              .replace ("<Label>P-00001</Label>", "<Label>P-00099</Label>")
                              .replace ("<DataCarrier><DataCarrierType>CompactCassetteAnalogAudioTape</DataCarrierType></DataCarrier>", "");
    OpenEditor open (document);

    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.widget ("Project Label")), nullptr);
    EXPECT_EQ (shownText (open.widget ("Project Label")), "RECORD LABEL");
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.widget ("Session Data Carrier")), nullptr);
    EXPECT_EQ (shownText (open.widget ("Session Data Carrier")), "DATA CARRIER");
}

TEST (EditorFilling, aStateRestoreWhileOpenRebindsEveryWidgetToTheNewDocument)
{
    // stateOf saves richDocument through a separate processor to get a host state block.
    const auto richState = stateOf (richDocument);

    // The restore runs once on the message thread and once from a plain thread; in the second run
    // the test waits on the message loop until three tabs appear.
    for (auto fromAnotherThread : { false, true })
    {
        SCOPED_TRACE (fromAnotherThread ? "restored from another thread" : "restored on the message thread");
        OpenEditor open;
        // A songwriter and a contributor are added first so that rows are bound to nodes of the
        // old document before it is replaced.
        open.editor->newSongwriter();
        open.editor->newContributor();

        if (fromAnotherThread)
        {
            std::thread host ([&] { open.processor.setStateInformation (richState.getData(), (int) richState.getSize()); });
            host.join();
            ASSERT_TRUE (runMessageLoopUntil ([&] { return open.tabs().getNumTabs() == 3; }));
        }
        else
        {
            open.processor.setStateInformation (richState.getData(), (int) richState.getSize());
        }

        pumpMessages();

        std::set<const juce::XmlElement*> nodes;
        collectNodes (open.document(), nodes);

        juce::Array<juce::Component*> bound;
        collectBoundComponents (*open.editor, bound);

        // Requiring more than 60 bound components keeps the check from passing on a walk that
        // finds almost nothing.
        EXPECT_GT (bound.size(), 60);

        // A widget still bound to the replaced document would point to a node missing from the
        // set, and the message names that widget.
        for (auto* component : bound)
            EXPECT_TRUE (nodes.count (TalvenorAudioProcessorEditor::boundNode (*component)) == 1)
                << component->getName() << " points outside the current document";

        EXPECT_EQ (open.tabs().getNumTabs(), 3);
        EXPECT_EQ (open.songwriters().getNumCells(), 1);
        EXPECT_EQ (shownText (open.widget ("Project Artist")), "The Artists");
    }
}

TEST (EditorFilling, theUserTypingWhileTheHostRestoresFromAnotherThreadLeavesTheFormOnTheCurrentDocument)
{
    const auto richState = stateOf (richDocument);
    OpenEditor open;
    auto& title = open.widget<FormField> ("Project Title");
    std::atomic<bool> done { false };

    // Opens the inline editor, sets the text with a change notification and closes without
    // discarding it, as typing and leaving the field would.
    auto typeTitle = [&title] (const juce::String& text)
    {
        title.showEditor();

        if (auto* textEditor = title.getCurrentTextEditor())
            textEditor->setText (text, true);

        title.hideEditor (false);
    };

    // The host thread restores and then saves state 15 times while the message thread keeps
    // editing the title, so edits race with document replacement.
    std::thread host ([&]
    {
        for (int i = 0; i < 15; ++i)
        {
            open.processor.setStateInformation (richState.getData(), (int) richState.getSize());

            juce::MemoryBlock saved;
            open.processor.getStateInformation (saved);
        }

        done = true;
    });

    // Editing continues until the host thread finishes; pumpMessages lets updates queued by the
    // restores run between edits.
    for (int edit = 0; ! done; ++edit)
    {
        typeTitle ("Edit " + juce::String (edit));
        pumpMessages (1);
    }

    host.join();
    pumpMessages();

    std::set<const juce::XmlElement*> nodes;
    collectNodes (open.document(), nodes);

    juce::Array<juce::Component*> bound;
    collectBoundComponents (*open.editor, bound);

    for (auto* component : bound)
        EXPECT_TRUE (nodes.count (TalvenorAudioProcessorEditor::boundNode (*component)) == 1)
            << component->getName() << " points outside the current document";

    // An edit made after every restore must land in the current document's project title.
    typeTitle ("After The Restores");
    EXPECT_EQ (textAt (open.document(), "ProjectList/Project/Title"), "After The Restores");
}

//==============================================================================
TEST (EditorSessions, newSessionsAreNumberedAndReferencedInOneRun)
{
    // Two sessions beyond the one made on opening give three; the third gets O-00003 and becomes
    // the current tab.
    OpenEditor open;
    open.editor->newSession();
    open.editor->newSession();

    auto* sessions = open.document().getChildByName ("SessionList");
    ASSERT_EQ (sessions->getNumChildElements(), 3);
    EXPECT_EQ (textAt (*sessions->getChildElement (2), "SessionReference"), "O-00003");
    EXPECT_EQ (open.tabs().getCurrentTabIndex(), 2);
    EXPECT_EQ (open.tabs().getTabNames()[2], "New Session (" + today() + ")");

    // The new session is shown, and bound, at once...
    auto* third = sessions->getChildElement (2);
    // The Venue field is bound to the third session's VenueName text at once, without a tab
    // change.
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (open.widget ("Session Venue")),
               third->getChildByName ("VenueName")->getFirstChildElement());

    auto* recording = elementAt (open.document(), "ResourceList/SoundRecording");
    juce::StringArray references;

    for (auto* child : recording->getChildIterator())
        if (child->hasTagName ("SoundRecordingSessionReference") || child->hasTagName ("SoundRecordingProjectReference"))
            references.add (child->getAllSubText());

    // The recording keeps the project reference first, then each session reference in creation
    // order.
    EXPECT_EQ (references.joinIntoString (","), "J-00001,O-00001,O-00002,O-00003");
    // Four positions after the project reference (three session references later), ContainsSamples
    // still follows directly.
    EXPECT_EQ (childTags (*recording)[childTags (*recording).indexOf ("SoundRecordingProjectReference") + 4], "ContainsSamples");

    // ...a document of three sessions continues with the fourth...
    OpenEditor imported (richDocument);
    imported.editor->newSession();
    EXPECT_EQ (textAt (*imported.document().getChildByName ("SessionList")->getChildElement (3), "SessionReference"), "O-00004");

    // ...and a recording without references receives it last.
    OpenEditor bare (juce::String (richDocument).replace ("<SoundRecordingProjectReference>J-00001</SoundRecordingProjectReference>", "")
                                                .replace ("<SoundRecordingSessionReference>O-00001</SoundRecordingSessionReference>", "")
                                                .replace ("<SoundRecordingSessionReference>O-00002</SoundRecordingSessionReference>", "")
                                                .replace ("<SoundRecordingSessionReference>O-00003</SoundRecordingSessionReference>", ""));
    // With all four references removed there is no neighbour to insert beside, so the new session
    // reference becomes the recording's last child.
    bare.editor->newSession();
    EXPECT_EQ (childTags (*elementAt (bare.document(), "ResourceList/SoundRecording")).strings.getLast(), "SoundRecordingSessionReference");
}

TEST (EditorSessions, newPartiesShareOneCountAndNeverReuseAReference)
{
    // The default document already holds the label party P-00001, so new parties start at P-00002.
    OpenEditor open;
    auto& document = open.document();

    // The songwriter and the two contributors draw from one counter: P-00002, P-00003, then
    // P-00004.
    open.editor->newSongwriter();
    open.editor->newContributor();
    open.editor->newContributor();

    auto* parties = document.getChildByName ("PartyList");
    EXPECT_EQ (textAt (*parties->getChildElement (1), "PartyReference"), "P-00002");
    EXPECT_EQ (textAt (*parties->getChildElement (2), "PartyReference"), "P-00003");
    // A new party's children follow this fixed order.
    EXPECT_EQ (childTags (*parties->getChildElement (1)).joinIntoString (","),
               "PartyId,PartyReference,PartyName,Publisher,AuthorsSociety,IsOrganization");

    auto* work = elementAt (document, "MusicalWorkList/MusicalWork");
    // The songwriter's reference is appended as the last child of the musical work.
    EXPECT_EQ (childTags (*work).strings.getLast(), "ContributorReference");
    EXPECT_EQ (textAt (*work->getChildByName ("ContributorReference"), "MusicalWorkContributorReference"), "P-00002");

    // Contributor references follow the session's Comment, oldest first.
    auto* session = elementAt (document, "SessionList/Session");
    const auto tags = childTags (*session);
    const auto comment = tags.indexOf ("Comment");
    // Comment + 1 and + 2 are the two new contributor references, and the session's project
    // reference follows at + 3.
    EXPECT_EQ (tags[comment + 1], "ContributorReference");
    EXPECT_EQ (tags[comment + 3], "SessionProjectReference");
    auto* first = session->getChildElement (comment + 1);
    EXPECT_EQ (textAt (*first, "SessionContributorReference"), "P-00003");
    // A new contributor reference starts with four Role and four InstrumentType slots.
    EXPECT_EQ (childTags (*first).joinIntoString (","),
               "SessionContributorReference,Role,Role,Role,Role,InstrumentType,InstrumentType,InstrumentType,InstrumentType");

    // The new row is bound and waits for its name.
    auto& row = open.contributorRow (1);
    // The newest row is at index 1; it opens its name field for editing, and its first instrument
    // box is disabled because no role is Musician yet.
    EXPECT_TRUE (row.nameField.isBeingEdited());
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (row), parties->getChildElement (3));
    EXPECT_EQ (TalvenorAudioProcessorEditor::boundTable (row.roleBox3), &ZARN_CONTRIBUTORROLE_AVS);
    EXPECT_FALSE (row.instrumentBox1.isEnabled());

    // After a removal the count would repeat a reference: the next free one is taken.
    open.prompts->confirmations.push_back (true);
    // Worked number: removing the P-00003 row leaves three parties, and the count plus one would
    // give P-00004, which is already taken; the new songwriter gets P-00005 instead.
    open.editor->removeContributor (&open.contributorRow (0));
    open.editor->newSongwriter();

    juce::StringArray references;

    for (auto* party : parties->getChildWithTagNameIterator ("Party"))
        references.add (textAt (*party, "PartyReference"));

    EXPECT_EQ (references.joinIntoString (","), "P-00001,P-00002,P-00004,P-00005");
}

TEST (EditorSessions, aContributorOfASessionEndingInItsCommentIsAppendedLast)
{
    // The second session of richDocument ends with its Comment and has no project reference, so
    // the new reference goes last; P-00001 to P-00004 already exist, so it gets P-00005.
    OpenEditor open (richDocument);
    open.selectTab (1);
    open.editor->newContributor();

    auto* second = open.document().getChildByName ("SessionList")->getChildElement (1);
    EXPECT_EQ (childTags (*second).strings.getLast(), "ContributorReference");
    EXPECT_EQ (textAt (*second, "ContributorReference/SessionContributorReference"), "P-00005");
}

TEST (EditorSessions, removingASessionAsksThenSelectsItsNeighbourAndKeepsSharedParties)
{
    {
        // With a single session, removeSession asks no question and the tab stays.
        OpenEditor open;
        open.editor->removeSession();
        EXPECT_TRUE (open.prompts->shown.empty());
        EXPECT_EQ (open.tabs().getNumTabs(), 1);
    }

    OpenEditor open (richDocument);
    auto& document = open.document();
    const auto before = document.toString();

    // A declined confirmation must leave the serialized document unchanged.
    open.prompts->confirmations.push_back (false);
    open.editor->removeSession();
    ASSERT_EQ (open.prompts->shown.size(), 1u);
    EXPECT_EQ (open.prompts->shown[0].title, "Remove Session");
    EXPECT_EQ (open.prompts->shown[0].message, "Are you sure you want to remove this session from the project?");
    EXPECT_EQ (document.toString(), before);
    EXPECT_EQ (open.tabs().getNumTabs(), 3);

    // The first of three: the former second becomes current. P-00003 played only
    // in it and goes; P-00004 is still a contributor of the third session and stays.
    open.prompts->confirmations.push_back (true);
    open.editor->removeSession();
    // pumpMessages lets the deferred tab and form updates run before the checks.
    pumpMessages();

    EXPECT_EQ (open.tabs().getNumTabs(), 2);
    EXPECT_EQ (open.tabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (open.tabs().getTabNames().joinIntoString ("|"), "New Session (01/06/2018)|Overdub (2019-02-03)");
    EXPECT_EQ (shownText (open.widget ("Session Comments")), "second");
    // The former second session has no contributor references, so the list is empty.
    EXPECT_EQ (open.contributors().getNumCells(), 0);

    juce::StringArray parties, recordingReferences;

    for (auto* party : document.getChildByName ("PartyList")->getChildWithTagNameIterator ("Party"))
        parties.add (textAt (*party, "PartyReference"));

    for (auto* reference : elementAt (document, "ResourceList/SoundRecording")->getChildWithTagNameIterator ("SoundRecordingSessionReference"))
        recordingReferences.add (reference->getAllSubText());

    // Only P-00003 goes: the label P-00001 and the songwriter P-00002 are not session
    // contributors, and P-00004 is still referenced by the third session.
    EXPECT_EQ (parties.joinIntoString (","), "P-00001,P-00002,P-00004");
    EXPECT_EQ (recordingReferences.joinIntoString (","), "O-00002,O-00003");

    // The last of two: the one before it becomes current.
    open.selectTab (1);
    open.prompts->confirmations.push_back (true);
    open.editor->removeSession();
    pumpMessages();

    EXPECT_EQ (open.tabs().getNumTabs(), 1);
    EXPECT_EQ (open.tabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (shownText (open.widget ("Session Comments")), "second");
    EXPECT_EQ (document.getChildByName ("PartyList")->getNumChildElements(), 2);
}

TEST (EditorSessions, removingARowAsksThenDeletesItsOwnReferenceAndItsPartyUnlessStillReferenced)
{
    OpenEditor open (richDocument);
    auto& document = open.document();
    auto* parties = document.getChildByName ("PartyList");
    const auto before = document.toString();

    open.prompts->confirmations.push_back (false);
    // Declining leaves both the document and the songwriter list unchanged.
    open.editor->removeSongwriter (&open.songwriterRow (0));
    EXPECT_EQ (document.toString(), before);
    EXPECT_EQ (open.songwriters().getNumCells(), 1);

    open.prompts->confirmations.push_back (true);
    // Confirmed: the musical work's contributor reference goes, and P-00002 goes with it because
    // nothing else refers to it, so four parties become three.
    open.editor->removeSongwriter (&open.songwriterRow (0));
    EXPECT_EQ (open.songwriters().getNumCells(), 0);
    EXPECT_EQ (elementAt (document, "MusicalWorkList/MusicalWork/ContributorReference"), nullptr);
    EXPECT_EQ (parties->getNumChildElements(), 3);

    ASSERT_EQ (open.prompts->shown.size(), 2u);
    EXPECT_EQ (open.prompts->shown[1].title, "Remove Songwriter");
    EXPECT_EQ (open.prompts->shown[1].message, "Are you sure you want to remove this songwriter from the project?");

    // P-00004 is referenced twice in this session (and in the third): removing
    // the row of the first reference removes that one and keeps the party.
    open.prompts->confirmations.push_back (true);
    // Row 1 is the Engineer reference to P-00004, so the Arranger reference remains.
    open.editor->removeContributor (&open.contributorRow (1));
    EXPECT_EQ (open.prompts->shown.back().title, "Remove Contributor");
    EXPECT_EQ (open.prompts->shown.back().message, "Are you sure you want to remove this contributor from the session?");
    EXPECT_EQ (open.contributors().getNumCells(), 2);

    auto* session = document.getChildByName ("SessionList")->getFirstChildElement();
    juce::StringArray roles;

    for (auto* reference : session->getChildWithTagNameIterator ("ContributorReference"))
        roles.add (textAt (*reference, "SessionContributorReference") + ":" + textAt (*reference, "Role"));

    EXPECT_EQ (roles.joinIntoString (","), "P-00003:Musician,P-00004:Arranger");
    EXPECT_EQ (parties->getNumChildElements(), 3);
    // Row 1 is now the Arranger reference, still bound to Cy Engineer's party.
    EXPECT_EQ (shownText (open.contributorRow (1).nameField), "Cy Engineer");

    // A party that nothing refers to any more goes with its row.
    open.prompts->confirmations.push_back (true);
    // Row 0 is P-00003, whose only reference this was, so P-00001 and P-00004 remain.
    open.editor->removeContributor (&open.contributorRow (0));
    EXPECT_EQ (parties->getNumChildElements(), 2);
    EXPECT_EQ (textAt (*parties->getChildElement (1), "PartyReference"), "P-00004");
}

TEST (EditorSessions, aRemovalDoesNothingWhenTheWindowOrTheDocumentWentAwayDuringItsQuestion)
{
    // defaultState is the state block of a fresh processor, made once inside its own
    // ScopedTemporaryHome.
    const auto defaultState = [] { ScopedTemporaryHome home; TalvenorAudioProcessor p; juce::MemoryBlock b; p.getStateInformation (b); return b; }();

    {
        OpenEditor open (richDocument);
        const auto before = open.document().toString();
        // whileOpen runs while the confirmation is showing; closing the editor there must leave
        // the removal with nothing to do after the answer.
        open.prompts->confirmations = { true, true, true };
        open.prompts->whileOpen = [&open] { open.close(); };

        open.editor->removeSongwriter (&open.songwriterRow (0));
        // close() resets the editor pointer, and the document must be exactly as it was before.
        EXPECT_EQ (open.editor, nullptr);
        EXPECT_EQ (open.document().toString(), before);
    }

    // For each kind of removal the state is replaced with the default one during the question;
    // afterwards the restored document, with one party and one session, must be intact, and only
    // one confirmation was asked.
    for (auto removal : { 0, 1, 2 })
    {
        SCOPED_TRACE (removal);
        OpenEditor open (richDocument);
        open.prompts->confirmations = { true };
        open.prompts->whileOpen = [&] { open.processor.setStateInformation (defaultState.getData(), (int) defaultState.getSize()); };

        if (removal == 0)       open.editor->removeSongwriter (&open.songwriterRow (0));
        else if (removal == 1)  open.editor->removeContributor (&open.contributorRow (0));
        else                    open.editor->removeSession();

        EXPECT_EQ (open.document().getChildByName ("PartyList")->getNumChildElements(), 1);
        EXPECT_EQ (open.document().getChildByName ("SessionList")->getNumChildElements(), 1);
        EXPECT_EQ (open.tabs().getNumTabs(), 1);
        EXPECT_EQ (open.prompts->count ("confirm"), 1);
    }
}

//==============================================================================
namespace
{
    /** Presses and releases the left button over the middle of a component, as
        the window system reports it to the component's peer: whatever lies on
        top at that point gets the click. */
    void clickOnScreen (juce::Component& target)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);

        // The target's screen centre is converted into the peer's own coordinates, which
        // handleMouseEvent expects.
        const auto inPeer = peer->globalToLocal (target.getScreenBounds().getCentre().toFloat());
        const auto time = juce::Time::currentTimeMillis();

        // A move, a press and a release at 0, 20 and 40 ms after the current time, all at the same
        // point.
        for (const auto& [mods, delay] : { std::pair { juce::ModifierKeys(), 0 },
                                           std::pair { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 20 },
                                           std::pair { juce::ModifierKeys(), 40 } })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time + delay);

        // Pumping lets any asynchronous reaction to the click run before the caller checks.
        pumpMessages();
    }

    // Builds a minimal document of count Mastering sessions with references padded to five digits
    // and days padded to two; for example, count 12 ends with O-00012 dated 2024-03-12.
    juce::String documentWithSessions (int count)
    {
        juce::String sessions;

        for (auto i = 1; i <= count; ++i)
            sessions << "<Session><SessionReference>O-" << juce::String (i).paddedLeft ('0', 5) << "</SessionReference>"
                     << "<SessionType>Mastering</SessionType><StartDateTime>2024-03-"
                     << juce::String (i).paddedLeft ('0', 2) << "</StartDateTime></Session>";

        return "<rin:RecordingInformationNotification><SessionList>" + sessions
             + "</SessionList></rin:RecordingInformationNotification>";
    }
}

TEST (EditorSessions, everySessionTabIsOnTheBarBesideThePlusSquareAndAClickThereSelectsIt)
{
    // 0 means six sessions made by clicking the plus square; 12 and 30 import that many, and every
    // tab must still fit on the bar.
    for (const auto imported : { 0, 12, 30 })
    {
        SCOPED_TRACE (imported == 0 ? juce::String ("six sessions made with the plus square")
                                    : juce::String (imported) + " imported sessions");
        // An empty string keeps the processor's default document.
        OpenEditor open (imported == 0 ? juce::String() : documentWithSessions (imported));

        if (imported == 0)
            while (open.tabs().getNumTabs() < 6)
                clickOnScreen (open.widget ("New Tab Button"));

        auto& bar = open.tabs();
        ASSERT_EQ (bar.getNumTabs(), imported == 0 ? 6 : imported);
        const auto plusSquare = open.widget ("New Tab Button").getScreenBounds();

        // From the last tab back, so that every click changes the current tab.
        for (auto index = bar.getNumTabs(); --index >= 0;)
        {
            SCOPED_TRACE (index);
            auto* tab = bar.getTabButton (index);
            ASSERT_NE (tab, nullptr);
            ASSERT_TRUE (tab->isShowing());

            const auto onScreen = tab->getScreenBounds();
            // Each tab must lie inside the bar, clear of the plus square, and be at least 10 px
            // wide so a click at its centre lands on it.
            EXPECT_TRUE (bar.getScreenBounds().contains (onScreen));
            EXPECT_FALSE (onScreen.intersects (plusSquare));
            EXPECT_GE (onScreen.getWidth(), 10);

            // The click goes through the peer, so a tab hidden under another component would not
            // be selected and the index check would fail.
            clickOnScreen (*tab);
            EXPECT_EQ (bar.getCurrentTabIndex(), index);
        }
    }
}
