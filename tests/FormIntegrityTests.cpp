/*
 * Opens the plugin editor on RIN XML documents and checks that form actions change only the nodes
 * they target, that every widget stays bound to a node of the current document, and that refills
 * after session switches or host restores match a fill from scratch. Each test builds an
 * OpenEditor from an XML string and drives it with clicks, typed text, asynchronous combo-box
 * picks and setStateInformation calls, made on the message thread or another thread. It then pumps
 * the message queue and compares the XML with the rows shown. The helpers flatten parts of the
 * document and of the rows into strings, so that a single EXPECT_EQ compares a whole state.
 * boundOutsideTheDocument walks the component tree for widgets bound outside the current document.
 * Answers to prompts are queued on the fixture before the click that raises them.
 */
#include "EditorTestFixture.h"
#include "ZarnTables.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace testing_helpers;

namespace
{
    // A songwriter named twice by the work (Composer, then Lyricist), two
    // parties sharing one reference that one session reference names, and a
    // contributor who is also the main artist, with more instruments than
    // "Musician" roles.
    const char* const sharedReferences = R"(<rin:RecordingInformationNotification xmlns:rin="http://ddex.net/xml/rin/10">
  <PartyList>
    <Party><PartyReference>P-00001</PartyReference><PartyName><FullName>Label Co</FullName></PartyName><IsOrganization>true</IsOrganization></Party>
    <Party><PartyReference>P-00002</PartyReference><PartyName><FullName>Ann</FullName></PartyName></Party>
    <Party><PartyReference>P-00003</PartyReference><PartyName><FullName>Bob</FullName></PartyName></Party>
    <Party><PartyReference>P-00003</PartyReference><PartyName><FullName>Bea</FullName></PartyName></Party>
    <Party><PartyReference>P-00004</PartyReference><PartyName><FullName>Cid</FullName></PartyName></Party>
  </PartyList>
  <MusicalWorkList><MusicalWork>
    <ContributorReference><MusicalWorkContributorReference>P-00002</MusicalWorkContributorReference><Role>Composer</Role></ContributorReference>
    <ContributorReference><MusicalWorkContributorReference>P-00002</MusicalWorkContributorReference><Role>Lyricist</Role></ContributorReference>
  </MusicalWork></MusicalWorkList>
  <ResourceList><SoundRecording><MainArtist>P-00004</MainArtist><ContainsSamples>1</ContainsSamples></SoundRecording></ResourceList>
  <ProjectList><Project><MainArtist>P-00004</MainArtist><Label>P-00001</Label></Project></ProjectList>
  <SessionList><Session>
    <SessionReference>O-00001</SessionReference><StartDateTime>2020-01-02T00:00:00</StartDateTime>
    <Timecode><IsDropFrame>True</IsDropFrame></Timecode><Comment/>
    <ContributorReference><SessionContributorReference>P-00003</SessionContributorReference><Role>Musician</Role><Role>Engineer</Role><InstrumentType>Bass</InstrumentType><InstrumentType>AcousticGuitar</InstrumentType></ContributorReference>
    <ContributorReference><SessionContributorReference>P-00004</SessionContributorReference><Role>Musician</Role><InstrumentType>AcousticGuitar</InstrumentType><InstrumentType>Bass</InstrumentType></ContributorReference>
  </Session></SessionList>
  <DataCarrierList><DataCarrier><DataCarrierType/></DataCarrier></DataCarrierList>
</rin:RecordingInformationNotification>)";

    // Joins the full text of each direct child with the given tag, with "/" between them, and
    // skips children whose text is empty. The editor pads a reference with empty Role and
    // InstrumentType children, so skipping empties keeps results like "P-00003:Musician:Bass" free
    // of padding. With the tag "ContributorReference", getAllSubText runs each reference's inner
    // texts together without separators, which gives strings like "P-00005MusicianWhistler".
    juce::String joined (const juce::XmlElement& parent, const juce::String& tag)
    {
        juce::StringArray texts;

        for (auto* child : parent.getChildWithTagNameIterator (tag))
            if (child->getAllSubText().isNotEmpty())
                texts.add (child->getAllSubText());

        return texts.joinIntoString ("/");
    }

    /** The work's references with their roles: "P-00002:Composer ...". */
    juce::String workReferences (const juce::XmlElement& document)
    {
        juce::StringArray result;

        // Entries keep document order, one per ContributorReference of the MusicalWork that
        // elementAt resolves. For sharedReferences this is "P-00002:Composer P-00002:Lyricist":
        // one songwriter named twice.
        for (auto* reference : elementAt (document, "MusicalWorkList/MusicalWork")->getChildWithTagNameIterator ("ContributorReference"))
            result.add (textAt (*reference, "MusicalWorkContributorReference") + ":" + joined (*reference, "Role"));

        return result.joinIntoString (" ");
    }

    /** The session's references with their roles and instruments: "P-00003:Musician/Engineer:Bass ...". */
    juce::String sessionReferences (const juce::XmlElement& document)
    {
        juce::StringArray result;

        // Each entry is reference, roles and instruments, separated by colons. A reference with no
        // instruments ends in a colon: an engineer-only P-00003 reads "P-00003:Engineer:".
        for (auto* reference : elementAt (document, "SessionList/Session")->getChildWithTagNameIterator ("ContributorReference"))
            result.add (textAt (*reference, "SessionContributorReference") + ":" + joined (*reference, "Role")
                        + ":" + joined (*reference, "InstrumentType"));

        return result.joinIntoString (" ");
    }

    juce::String partyNames (const juce::XmlElement& document)
    {
        juce::StringArray names;

        // Both parties that share P-00003 appear. A removal that drops the wrong one of Bob and
        // Bea therefore shows as a changed name, not only as a changed count.
        for (auto* party : document.getChildByName ("PartyList")->getChildWithTagNameIterator ("Party"))
            names.add (textAt (*party, "PartyName/FullName"));

        return names.joinIntoString (",");
    }

    /** What the rows show: the songwriters' roles, then the contributors' names. */
    juce::String rowsShown (const OpenEditor& open)
    {
        juce::StringArray roles, names;

        for (int i = 0; i < open.songwriters().getNumCells(); ++i)
            roles.add (shownText (open.songwriterRow (i).roleBox));

        for (int i = 0; i < open.contributors().getNumCells(); ++i)
            names.add (shownText (open.contributorRow (i).nameField));

        // With no songwriter rows the left side is empty, so a form showing only contributors
        // reads " | Bob,Bea,Cid".
        return roles.joinIntoString (",") + " | " + names.joinIntoString (",");
    }

    // Records addresses, not contents. A node equal to one in the document, but copied or
    // belonging to a replaced document, still counts as outside.
    void collectNodes (const juce::XmlElement& element, std::set<const juce::XmlElement*>& nodes)
    {
        nodes.insert (&element);

        for (auto* child : element.getChildIterator())
            collectNodes (*child, nodes);
    }

    /** The names of the components whose bound node (or row reference) is not
        a node of the current document. */
    juce::StringArray boundOutsideTheDocument (OpenEditor& open)
    {
        std::set<const juce::XmlElement*> nodes;
        // The set is rebuilt on every call, so it reflects the document the editor holds after the
        // action, including one a restore swapped in.
        collectNodes (open.document(), nodes);
        juce::StringArray outside;

        // Declared as std::function so the lambda can call itself for children and hidden fields.
        std::function<void (juce::Component&)> check = [&] (juce::Component& component)
        {
            // Each component has up to two bindings, checked separately: its bound node and its
            // contributor reference. nullptr means unbound, as for plain labels and buttons, and
            // is not reported. A component with both bindings outside is named twice.
            for (auto* node : { TalvenorAudioProcessorEditor::boundNode (component),
                                TalvenorAudioProcessorEditor::boundContributorReference (component) })
                if (node != nullptr && nodes.count (node) == 0)
                    outside.add (component.getName());

            // A contributor row's publisher and PRO fields are bound but never shown.
            if (auto* row = dynamic_cast<ContributorCell*> (&component))
                for (auto* hidden : { &row->publisherField, &row->proField })
                    check (*hidden);

            // Children are visited after the hidden fields. Rows inside viewports are reached
            // through the viewports' own child components.
            for (auto* child : component.getChildren())
                check (*child);
        };

        // Starting at the editor covers every widget in the window.
        check (*open.editor);
        return outside;
    }

    void clickRemove (OpenEditor& open, FormViewport& list, juce::Component& row, juce::Button& removeButton)
    {
        // The row is scrolled into view first so that the click lands on its remove button.
        scrollToBottomOf (list, row);
        // The answer is queued before the click because the confirmation box is raised during it;
        // true accepts the removal.
        open.prompts->confirmations.push_back (true);
        clickOn (removeButton);
        // Pumped so that any work the removal queues finishes before the caller checks the
        // document.
        pumpMessages();
    }

    void removeSongwriter (OpenEditor& open, int index)
    {
        // Indices are current row positions. Removing 1 and then 0 therefore removes the first two
        // rows as they stood before.
        auto& row = open.songwriterRow (index);
        clickRemove (open, open.songwriters(), row, row.removeButton);
    }

    void removeContributor (OpenEditor& open, int index)
    {
        auto& row = open.contributorRow (index);
        clickRemove (open, open.contributors(), row, row.removeButton);
    }

    void pickInstrument (FormComboBox& box, const juce::String& code)
    {
        // The item index is the code's table position plus one. A code missing from the table
        // makes indexOf return -1, which selects item 0. The notification is asynchronous, and the
        // pump delivers it before this function returns, so the pick has reached the document when
        // the caller checks.
        box.setSelectedItemIndex (ZARN_CONTRIBUTORINSTRUMENT_AVS.indexOf (code) + 1, juce::sendNotificationAsync);
        pumpMessages();
    }
}

//==============================================================================
TEST (FormIntegrity, eachActionChangesOnlyWhatItNamesAndLeavesEveryWidgetBoundInTheDocument)
{
    // Expected strings for the untouched document: the work names P-00002 twice, there are five
    // parties, and both session references keep every role and instrument.
    const auto allWork = "P-00002:Composer P-00002:Lyricist";
    const auto allParties = "Label Co,Ann,Bob,Bea,Cid";
    const auto allSession = "P-00003:Musician/Engineer:Bass/AcousticGuitar P-00004:Musician:AcousticGuitar/Bass";

    // In "show the form" there is one songwriter row per work reference and one contributor row
    // per party on a session reference. P-00003 therefore gives two rows, Bob and Bea, while Label
    // Co and Ann get none. A party leaves the party list only once nothing names it. Removing one
    // of Ann's rows keeps her and removing both drops her. Removing Cid's row keeps Cid, because
    // both MainArtist elements still name P-00004.
    const struct
    {
        const char* action;
        std::function<void (OpenEditor&)> perform;
        const char* work;
        const char* parties;
        const char* session;
        const char* shown;
    } cases[] =
    {
        { "show the form", [] (OpenEditor&) {},
          allWork, allParties, allSession,
          "Composer,Lyricist | Bob,Bea,Cid" },

        { "remove the second row of a songwriter named twice", [] (OpenEditor& open) { removeSongwriter (open, 1); },
          "P-00002:Composer", allParties, allSession,
          "Composer | Bob,Bea,Cid" },

        { "remove the first row of a songwriter named twice", [] (OpenEditor& open) { removeSongwriter (open, 0); },
          "P-00002:Lyricist", allParties, allSession,
          "Lyricist | Bob,Bea,Cid" },

        { "remove both rows of that songwriter", [] (OpenEditor& open) { removeSongwriter (open, 1); removeSongwriter (open, 0); },
          "", "Label Co,Bob,Bea,Cid", allSession,
          " | Bob,Bea,Cid" },

        { "remove the first of two parties sharing a reference", [] (OpenEditor& open) { removeContributor (open, 0); },
          allWork, "Label Co,Ann,Bea,Cid", allSession,
          "Composer,Lyricist | Bea,Cid" },

        { "remove the second of two parties sharing a reference", [] (OpenEditor& open) { removeContributor (open, 1); },
          allWork, "Label Co,Ann,Bob,Cid", allSession,
          "Composer,Lyricist | Bob,Cid" },

        { "remove both parties sharing a reference", [] (OpenEditor& open) { removeContributor (open, 1); removeContributor (open, 0); },
          allWork, "Label Co,Ann,Cid", "P-00004:Musician:AcousticGuitar/Bass",
          "Composer,Lyricist | Cid" },

        { "remove the main artist's row", [] (OpenEditor& open) { removeContributor (open, 2); },
          allWork, allParties, "P-00003:Musician/Engineer:Bass/AcousticGuitar",
          "Composer,Lyricist | Bob,Bea" },

        { "pick an instrument in the first of two rows on one reference",
          [] (OpenEditor& open) { pickInstrument (open.contributorRow (0).instrumentBox1, "AcousticGuitar"); },
          allWork, allParties, "P-00003:Musician/Engineer:AcousticGuitar/AcousticGuitar P-00004:Musician:AcousticGuitar/Bass",
          "Composer,Lyricist | Bob,Bea,Cid" },

        { "refill, then pick in the second row", [] (OpenEditor& open)
          {
              // Bob's earlier pick wrote the first InstrumentType of the shared reference, giving
              // "AcousticGuitar/AcousticGuitar". In this case populateForm rebuilds the rows
              // first. Bea's row, on the same reference, then picks Bass, and the session must
              // still equal allSession: nothing is added or duplicated.
              open.editor->populateForm();
              pickInstrument (open.contributorRow (1).instrumentBox1, "Bass");
          },
          allWork, allParties, allSession,
          "Composer,Lyricist | Bob,Bea,Cid" },
    };

    // Each case runs on a fresh editor from the same source, so earlier actions never leak into
    // later expectations. Removing both of Bob and Bea also drops the session reference P-00003
    // that they share.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        // SCOPED_TRACE above names the case in any failure; the editor is rebuilt here on each
        // pass.
        OpenEditor open (sharedReferences);

        c.perform (open);

        EXPECT_EQ (workReferences (open.document()), c.work);
        EXPECT_EQ (partyNames (open.document()), c.parties);
        EXPECT_EQ (sessionReferences (open.document()), c.session);
        EXPECT_EQ (rowsShown (open), c.shown);
        // Empty means every widget's node and reference belong to the document, even after
        // removals.
        EXPECT_EQ (boundOutsideTheDocument (open).joinIntoString (","), "");

        // The remaining rows still write into the document.
        if (open.contributors().getNumCells() > 0)
        {
            // Whatever rows remain, a pick in the first one must still end up in the session
            // references.
            pickInstrument (open.contributorRow (0).instrumentBox1, "Bass");
            EXPECT_TRUE (sessionReferences (open.document()).contains (":Bass"));
        }
    }
}

//==============================================================================
namespace
{
    // Three sessions of three, two and no contributors: valid, invalid and
    // missing ISNIs, nameless parties, musicians with and without instruments.
    const char* const threeSessions = R"(<rin:RecordingInformationNotification xmlns:rin="http://ddex.net/xml/rin/10">
  <PartyList>
    <Party><PartyReference>P-00002</PartyReference><PartyId><ISNI>000000012103268X</ISNI></PartyId><PartyName><FullName>Ann</FullName></PartyName></Party>
    <Party><PartyReference>P-00003</PartyReference><PartyId><ISNI>12</ISNI></PartyId><PartyName><FullName>Bob</FullName></PartyName></Party>
    <Party><PartyReference>P-00004</PartyReference></Party>
    <Party><PartyReference>P-00005</PartyReference><PartyName><FullName>Eve</FullName></PartyName></Party>
    <Party><PartyReference>P-00006</PartyReference><PartyId><ISNI>12</ISNI></PartyId><PartyName><FullName>Dee</FullName></PartyName></Party>
  </PartyList>
  <SessionList>
    <Session><SessionReference>O-00001</SessionReference><SessionType>Tracking</SessionType>
      <ContributorReference><SessionContributorReference>P-00004</SessionContributorReference><Role>Musician</Role><Role>Musician</Role><InstrumentType>Drums</InstrumentType><InstrumentType>Piano</InstrumentType></ContributorReference>
      <ContributorReference><SessionContributorReference>P-00002</SessionContributorReference><Role>Musician</Role><Role>Producer</Role><InstrumentType>Bass</InstrumentType></ContributorReference>
      <ContributorReference><SessionContributorReference>P-00003</SessionContributorReference><Role>Engineer</Role></ContributorReference>
    </Session>
    <Session><SessionReference>O-00002</SessionReference><SessionType>Mixing</SessionType>
      <ContributorReference><SessionContributorReference>P-00005</SessionContributorReference><Role>Musician</Role><Role>Whistler</Role></ContributorReference>
      <ContributorReference><SessionContributorReference>P-00006</SessionContributorReference><Role>Engineer</Role><Role>Musician</Role><InstrumentType>Piano</InstrumentType></ContributorReference>
    </Session>
    <Session><SessionReference>O-00003</SessionReference></Session>
  </SessionList>
</rin:RecordingInformationNotification>)";

    // Prints an address in hex, so describeRow compares bindings by identity. Rows bound to the
    // same nodes print the same; rows bound to equal copies do not.
    juce::String pointerText (const void* pointer)
    {
        return juce::String::toHexString ((juce::pointer_sized_int) pointer);
    }

    /** Everything a row shows and is bound to, widget by widget. */
    juce::String describeRow (juce::Component& row, std::initializer_list<FormField*> fields,
                              std::initializer_list<FormComboBox*> boxes)
    {
        using Editor = TalvenorAudioProcessorEditor;
        // The first line describes the row itself: its component ID, its bounds, its party node
        // and its contributor reference.
        juce::StringArray parts { "row " + row.getComponentID() + " " + row.getBounds().toString()
                                  + " party " + pointerText (Editor::boundNode (row))
                                  + " reference " + pointerText (Editor::boundContributorReference (row)) };

        // For each field: its text, whether input was entered, its text and background colours,
        // its bound node and whether an editor is open. Leftover edits or colours from an earlier
        // fill, such as a red invalid ISNI, make the snapshot differ.
        for (auto* field : fields)
            parts.add (field->getName() + " '" + field->getText() + "' entered " + juce::String ((int) field->isInputEntered())
                       + " text " + field->findColour (juce::Label::textColourId).toString()
                       + " back " + field->findColour (juce::Label::backgroundColourId).toString()
                       + " node " + pointerText (Editor::boundNode (*field)) + " editing " + juce::String ((int) field->isBeingEdited()));

        // For each box: its shown text, selected id, enabled state, text colour, bound node and
        // the table it offers.
        for (auto* box : boxes)
            parts.add (box->getName() + " '" + box->getText() + "' id " + juce::String (box->getSelectedId())
                       + " enabled " + juce::String ((int) box->isEnabled())
                       + " text " + box->findColour (juce::ComboBox::textColourId).toString()
                       + " node " + pointerText (Editor::boundNode (*box)) + " table " + pointerText (Editor::boundTable (*box)));

        // One line per widget, so EXPECT_EQ shows which widget differs when two fills disagree.
        return parts.joinIntoString ("\n");
    }

    juce::String describeRow (ContributorCell& row)
    {
        // Contributor rows include the publisher and PRO fields, which are bound but not shown,
        // together with four role boxes and four instrument boxes.
        return describeRow (row, { &row.nameField, &row.isniField, &row.publisherField, &row.proField },
                            { &row.roleBox1, &row.roleBox2, &row.roleBox3, &row.roleBox4,
                              &row.instrumentBox1, &row.instrumentBox2, &row.instrumentBox3, &row.instrumentBox4 });
    }

    juce::String describeRow (SongwriterCell& row)
    {
        // Songwriter rows have a single role box.
        return describeRow (row, { &row.nameField, &row.isniField, &row.publisherField, &row.proField }, { &row.roleBox });
    }

    juce::String describeContributors (const OpenEditor& open)
    {
        // The list's scroll position leads the snapshot, so a fill that leaves the list scrolled
        // elsewhere also differs.
        juce::StringArray rows { "view at " + juce::String (open.contributors().getViewPositionY()) };

        for (int i = 0; i < open.contributors().getNumCells(); ++i)
            rows.add (describeRow (open.contributorRow (i)));

        return rows.joinIntoString ("\n");
    }

    juce::XmlElement* sessionAt (OpenEditor& open, int index)
    {
        // The index-th child of SessionList. The tests treat it as what tab index shows.
        return elementAt (open.document(), "SessionList")->getChildElement (index);
    }
}

TEST (FormIntegrity, aSessionTabShowsAndBindsItsContributorsAsAFillFromScratchDoes)
{
    // Session 0 shows P-00004, Ann and Bob; session 1 shows Eve and Dee; session 2 has no
    // contributors. Switching therefore shrinks, empties and grows the list.
    OpenEditor open (threeSessions);
    // The SafePointer turns null once its component is deleted, which later shows whether a switch
    // kept a row component or replaced it.
    juce::Component::SafePointer<juce::Component> firstRow (&open.contributorRow (0));

    // What a shown row may carry over: an invalid ISNI typed (red, not stored),
    // a role picked, an edit left open.
    auto& isni = open.contributorRow (0).isniField;
    // Row 0 is the nameless P-00004; "abc" is typed into its ISNI field and committed.
    isni.showEditor();
    isni.getCurrentTextEditor()->setText ("abc", true);
    isni.hideEditor (false);
    // Bob's second role box gets Musician. Once pumped, his reference reads Engineer, Musician, as
    // the final check on session 0 expects.
    open.contributorRow (2).roleBox2.setSelectedItemIndex (ZARN_CONTRIBUTORROLE_AVS.indexOf ("Musician") + 1, juce::sendNotificationAsync);
    pumpMessages();

    // The order 1, 2, 0, 1, 0 goes from three rows to two, two to none, none to three and back,
    // each time from a different tab.
    for (const auto tab : { 1, 2, 0, 1, 0 })
    {
        SCOPED_TRACE (tab);

        // Before each switch, an editor is left open on the first row's name with "typing"
        // uncommitted. The switch keeps that text, which is why P-00004 ends up named "typing".
        if (open.contributors().getNumCells() > 0)
        {
            open.contributorRow (0).nameField.showEditor();
            open.contributorRow (0).nameField.getCurrentTextEditor()->setText ("typing", true);
        }

        open.selectTab (tab);

        // Snapshot and document text right after the switch, for comparison with a refill from
        // scratch.
        const auto switched = describeContributors (open);
        const auto documentAfterSwitch = open.document().toString();

        // Every row's contributor reference must be a child of the session that the tab shows, not
        // of the session shown before.
        for (int i = 0; i < open.contributors().getNumCells(); ++i)
            EXPECT_TRUE (sessionAt (open, tab)->containsChildElement (
                TalvenorAudioProcessorEditor::boundContributorReference (open.contributorRow (i))));

        // No widget may stay bound to a node outside the document after the switch.
        EXPECT_EQ (boundOutsideTheDocument (open).joinIntoString (","), "");

        // The same session filled with new rows.
        open.editor->clearForm (false);
        // clearForm(false) and populateSession refill the same session from scratch. Equal
        // snapshots and equal document text mean the switch carried over no state and wrote
        // nothing a fresh fill would not.
        open.editor->populateSession();
        pumpMessages();

        EXPECT_EQ (switched, describeContributors (open));
        EXPECT_EQ (documentAfterSwitch, open.document().toString());
    }

    // The invalid "abc" was never stored: the first ISNI in the party list is still as written.
    EXPECT_EQ (textAt (open.document(), "PartyList/Party/PartyId/ISNI"), "000000012103268X");

    // A pick whose notification is still queued when the session changes under
    // it belongs to the session it was made in: it is written there (emptying
    // the instrument of a role no longer "Musician"), and the second session's
    // unknown role stays. So does the name left being typed in the loop above.
    open.contributorRow (0).roleBox2.setSelectedItemIndex (ZARN_CONTRIBUTORROLE_AVS.indexOf ("Engineer") + 1,
                                                           juce::sendNotificationAsync);
    // The tab changes without a notification and the listener is called directly. The switch
    // therefore runs while the Engineer pick on row 0's second role box is still queued, and
    // pumpMessages delivers it afterwards. In session 0, P-00004 becomes Musician, Engineer with
    // only Drums: the second instrument is emptied. Session 1, now shown, is unchanged, and its
    // first row keeps Whistler.
    open.tabs().setCurrentTabIndex (1, false);
    open.editor->changeListenerCallback (&open.tabs());
    pumpMessages();
    EXPECT_EQ (joined (*sessionAt (open, 1), "ContributorReference"), "P-00005MusicianWhistler/P-00006EngineerMusicianPiano");
    EXPECT_EQ (joined (*sessionAt (open, 0), "ContributorReference"),
               "P-00004MusicianEngineerDrums/P-00002MusicianProducerBass/P-00003EngineerMusician");
    // Back to the first session for the refill that follows.
    open.selectTab (0);

    // The first switch kept the rows it could.
    open.editor->clearForm (false);
    // A refill from scratch on session 0, whose first row is recorded next.
    open.editor->populateSession();
    firstRow = &open.contributorRow (0);
    open.selectTab (1);
    // firstRow is still set, so the switch to session 1 reused the first row component instead of
    // deleting it.
    EXPECT_NE (firstRow, nullptr);

    // Edits and removals after switches reach the shown session's nodes.
    auto& name = open.contributorRow (0).nameField;
    // Edits on the Mixing session after all the switches: Eve is renamed Eva, Bass is picked for
    // her, and Dee's row is removed.
    name.showEditor();
    name.getCurrentTextEditor()->setText ("Eva", true);
    name.hideEditor (false);
    pickInstrument (open.contributorRow (0).instrumentBox1, "Bass");
    removeContributor (open, 1);

    // Bass lands as P-00005's instrument and Dee's whole reference is gone. Dee's party leaves the
    // list because nothing else names P-00006, while P-00004 keeps the name typed in the loop.
    auto* mixing = sessionAt (open, 1);
    EXPECT_EQ (joined (*mixing, "ContributorReference"), "P-00005MusicianWhistlerBass");
    EXPECT_EQ (partyNames (open.document()), "Ann,Bob,typing,Eva");

    // Back on session 0 there are no songwriter rows, since the document has no works. The
    // contributors show "typing", Ann and Bob, and session 0 keeps the references the delayed pick
    // wrote.
    open.selectTab (0);
    EXPECT_EQ (rowsShown (open), " | typing,Ann,Bob");
    EXPECT_EQ (joined (*sessionAt (open, 0), "ContributorReference"),
               "P-00004MusicianEngineerDrums/P-00002MusicianProducerBass/P-00003EngineerMusician");
    // The removal and the switches leave no widget bound outside the document.
    EXPECT_EQ (boundOutsideTheDocument (open).joinIntoString (","), "");
}

//==============================================================================
namespace
{
    // Written by other software: three works, the recording naming the third;
    // two parties sharing P-00003, which the label and two sessions name; a
    // contributor reference holding a role and an instrument; a data carrier
    // type holding an element instead of text.
    const char* const threeWorks = R"(<rin:RecordingInformationNotification xmlns:rin="http://ddex.net/xml/rin/10">
  <PartyList>
    <Party><PartyReference>P-00001</PartyReference><PartyName><FullName>Label Co</FullName></PartyName><IsOrganization>true</IsOrganization></Party>
    <Party><PartyReference>P-00002</PartyReference><PartyName><FullName>Ann</FullName></PartyName></Party>
    <Party><PartyReference>P-00003</PartyReference><PartyName><FullName>Bob</FullName></PartyName></Party>
    <Party><PartyReference>P-00003</PartyReference><PartyName><FullName>Bea</FullName></PartyName></Party>
    <Party><PartyReference>P-00004</PartyReference><PartyName><FullName>Wes</FullName></PartyName></Party>
    <Party><PartyReference>P-00005</PartyReference><PartyName><FullName>Uma</FullName></PartyName></Party>
    <Party><PartyReference>P-00006</PartyReference><PartyName><FullName>Val</FullName></PartyName></Party>
  </PartyList>
  <MusicalWorkList>
    <MusicalWork><MusicalWorkReference>W-00001</MusicalWorkReference><Title><TitleText>One</TitleText></Title>
      <ContributorReference><MusicalWorkContributorReference>P-00002</MusicalWorkContributorReference><Role>Composer</Role></ContributorReference></MusicalWork>
    <MusicalWork><MusicalWorkReference>W-00002</MusicalWorkReference><Title><TitleText>Two</TitleText></Title></MusicalWork>
    <MusicalWork><MusicalWorkReference>W-00003</MusicalWorkReference><Title><TitleText>Three</TitleText></Title>
      <ContributorReference><MusicalWorkContributorReference>P-00004</MusicalWorkContributorReference><Role>Lyricist</Role></ContributorReference>
      <ContributorReference><MusicalWorkContributorReference>P-00005</MusicalWorkContributorReference><Role>Composer</Role></ContributorReference>
      <ContributorReference><MusicalWorkContributorReference>P-00006</MusicalWorkContributorReference><Role>Arranger</Role></ContributorReference></MusicalWork>
  </MusicalWorkList>
  <ResourceList><SoundRecording><Title><TitleText>Song</TitleText></Title><SoundRecordingMusicalWorkReference>W-00003</SoundRecordingMusicalWorkReference></SoundRecording></ResourceList>
  <ProjectList><Project><ProjectArtist>Art</ProjectArtist><Title>Proj</Title><Label>P-00003</Label></Project></ProjectList>
  <SessionList>
    <Session><SessionReference>O-00001</SessionReference><StartDateTime>2020-01-01T00:00:00</StartDateTime><TerritoryCode>DE</TerritoryCode><Comment/>
      <ContributorReference><SessionContributorReference>P-00003</SessionContributorReference><Role>Musician</Role><InstrumentType>Bass</InstrumentType></ContributorReference></Session>
    <Session><SessionReference>O-00002</SessionReference><StartDateTime>2020-02-02T00:00:00</StartDateTime><TerritoryCode>FR</TerritoryCode><Comment/>
      <ContributorReference><SessionContributorReference>P-00003</SessionContributorReference><Role>Engineer</Role></ContributorReference></Session>
    <Session><SessionReference>O-00003</SessionReference><StartDateTime>2020-03-03T00:00:00</StartDateTime><TerritoryCode>GB</TerritoryCode></Session>
  </SessionList>
  <DataCarrierList><DataCarrier><DataCarrierType><X/></DataCarrierType></DataCarrier></DataCarrierList>
</rin:RecordingInformationNotification>)";

    // The same document with one songwriter renamed: the one a question asked
    // about would be removed from it if the answer reached it.
    const juce::String threeWorksRestored = juce::String (threeWorks).replace ("Uma", "Ulla");

    // Names shown in the songwriter rows, in row index order.
    juce::String songwriterNames (const OpenEditor& open)
    {
        juce::StringArray names;

        for (int i = 0; i < open.songwriters().getNumCells(); ++i)
            names.add (shownText (open.songwriterRow (i).nameField));

        return names.joinIntoString (",");
    }

    // Names shown in the contributor rows, in row index order.
    juce::String contributorNames (const OpenEditor& open)
    {
        juce::StringArray names;

        for (int i = 0; i < open.contributors().getNumCells(); ++i)
            names.add (shownText (open.contributorRow (i).nameField));

        return names.joinIntoString (",");
    }

    /** A work's references with their roles: "P-00004:Lyricist ...". */
    juce::String referencesOfWork (const juce::XmlElement& document, int index)
    {
        // Reads the index-th MusicalWork; index 2 is the third work, which the recording names.
        juce::StringArray result;

        for (auto* reference : elementAt (document, "MusicalWorkList")->getChildElement (index)->getChildWithTagNameIterator ("ContributorReference"))
            result.add (textAt (*reference, "MusicalWorkContributorReference") + ":" + joined (*reference, "Role"));

        return result.joinIntoString (" ");
    }

    // hideEditor(false) closes the editor and keeps its text, so the field receives it as a
    // finished edit.
    void typeInto (FormField& field, const juce::String& text)
    {
        field.showEditor();
        field.getCurrentTextEditor()->setText (text, true);
        field.hideEditor (false);
    }

    /** A pick from the drop-down list: its notification arrives later. */
    void pickCode (FormComboBox& box, const juce::StringArray& table, const juce::String& code)
    {
        // Unlike pickInstrument, this does not pump messages, so a case can switch sessions or
        // restore before the pick's notification is handled.
        box.setSelectedItemIndex (table.indexOf (code) + 1, juce::sendNotificationAsync);
    }

    /** The host restores documentXml, on the message thread or another one;
        the refill that follows an off-thread restore runs when the messages are pumped. */
    void restore (OpenEditor& open, const juce::String& documentXml, bool onMessageThread)
    {
        // The state block is built before any thread starts, so the worker only reads it.
        const auto block = stateOf (documentXml);

        // The off-thread branch joins before returning, which keeps the lambda's captures by
        // reference valid. Any refill that restore queues waits for the next pumpMessages.
        if (onMessageThread)
            open.processor.setStateInformation (block.getData(), (int) block.getSize());
        else
            std::thread ([&] { open.processor.setStateInformation (block.getData(), (int) block.getSize()); }).join();
    }

    juce::File exportRin (OpenEditor& open)
    {
        // The target file lies in the fixture's temporary home folder.
        const auto file = open.home.getFolder().getChildFile ("credits.rin");
        // Answers queued before the click: 1 for the three-way format question, and this file for
        // the save dialog.
        open.prompts->threeWayAnswers = { 1 };
        open.prompts->filesToSave = { file };
        clickOn (open.widget ("Export Button"));
        // Pumped so that the export and its prompts finish before the file is returned for an
        // existence check.
        pumpMessages();
        return file;
    }

    /** An export to RIN during which the host restores documentXml while the
        box or dialog of the given kind is up ("threeWay" or "save"), on the
        message thread or another one, the refill run or still to come; true
        when a file was written. */
    bool exportRinWhileRestoring (OpenEditor& open, const juce::String& kind, const juce::String& documentXml,
                                  bool onMessageThread, bool refilled)
    {
        // Runs while each prompt is up, but ignores prompts of any other kind. It then clears
        // itself so that it fires only once, restores, and optionally pumps so the refill runs
        // before the prompt returns.
        open.prompts->whileOpen = [&open, kind, documentXml, onMessageThread, refilled]
        {
            // shown.back() is the most recently recorded prompt, the one that is currently up.
            if (open.prompts->shown.back().kind != kind)
                return;

            open.prompts->whileOpen = nullptr;
            restore (open, documentXml, onMessageThread);

            if (refilled)
                pumpMessages();
        };

        // A file exists only if the export wrote it.
        return exportRin (open).existsAsFile();
    }

    /** The titles of every box the editor showed, in order. */
    juce::String titlesShown (const OpenEditor& open)
    {
        juce::StringArray titles;

        // Prompts are recorded in the order shown. A list without "Save File" means the save
        // dialog never opened.
        for (auto& shown : open.prompts->shown)
            titles.add (shown.title);

        return titles.joinIntoString (",");
    }

    /** Opens a box's drop-down list with a click, as the user does. */
    void openListOf (juce::ComboBox& box)
    {
        clickOn (box);
        // Pumped so that the popup list can open.
        pumpMessages();

        // Throws when no list opened. The case loop catches the exception, so only that case
        // fails.
        if (! box.isPopupActive() || juce::Component::getCurrentlyModalComponent() == nullptr)
            throw std::runtime_error (("no list opened: " + box.getName()).toStdString());
    }

    /** The Down and Return keys, as the user presses them in the drop-down list
        that is open (the item below the one shown is picked); nothing when no
        list is open any more. */
    void pickNextInOpenList()
    {
        // The open list is the modal component. Down and then Return move to the item below the
        // one shown and pick it.
        auto* list = juce::Component::getCurrentlyModalComponent();

        // A restore may already have closed the list, in which case there is nothing to press.
        if (list == nullptr || list->getPeer() == nullptr)
            return;

        list->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        list->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

    void clickRemoveSession (OpenEditor& open)
    {
        // The answer is queued before the click that raises the confirmation.
        open.prompts->confirmations.push_back (true);
        clickOn (open.widget ("Remove Session Button"));
        pumpMessages();
    }

    // Two sessions carrying one reference, which the recording names once.
    const juce::String sharedSessionReference = juce::String (threeWorks)
        .replace ("<SessionReference>O-00002", "<SessionReference>O-00001")
        .replace ("</SoundRecordingMusicalWorkReference>",
                  "</SoundRecordingMusicalWorkReference><SoundRecordingSessionReference>O-00001</SoundRecordingSessionReference>");

    juce::String sessionReferencesOfRecording (const juce::XmlElement& document)
    {
        // Every session reference the recording names, joined with "/".
        return joined (*elementAt (document, "ResourceList/SoundRecording"), "SoundRecordingSessionReference");
    }

    // The document restored during an export lacks the project title that validation requires.
    const juce::String threeWorksWithoutTitle = juce::String (threeWorks).replace ("<Title>Proj</Title>", "");
}

TEST (FormIntegrity, aRemovalAnAnswerAPickARestoreOrAnExportKeepsTheDocumentWholeAndEveryWidgetInIt)
{
    // Party names before and after threeWorksRestored, which only renames Uma. workOfRecording
    // holds the third work's references.
    const auto allParties = "Label Co,Ann,Bob,Bea,Wes,Uma,Val";
    const auto restoredParties = "Label Co,Ann,Bob,Bea,Wes,Ulla,Val";
    const auto workOfRecording = "P-00004:Lyricist P-00005:Composer P-00006:Arranger";

    // Each case has a name, a source document, an action and its checks. All run on a fresh
    // editor, and the bound check follows every case.
    const struct
    {
        const char* action;
        juce::String document;
        std::function<void (OpenEditor&)> perform;
        std::function<void (OpenEditor&)> check;
    } cases[] =
    {
        { "show the form", threeWorks,
          [] (OpenEditor&) {},
          [] (OpenEditor& open)
          {
              // The work is the one the recording names, and missing roles go before the instruments.
              EXPECT_EQ (songwriterNames (open), "Wes,Uma,Val");
              // Expected child order after showing: the reference, then four Role and four
              // InstrumentType children, roles before instruments, with Bass still in the first
              // instrument box.
              EXPECT_EQ (childTags (*elementAt (open.document(), "SessionList/Session/ContributorReference")).joinIntoString (","),
                         "SessionContributorReference,Role,Role,Role,Role,InstrumentType,InstrumentType,InstrumentType,InstrumentType");
              EXPECT_EQ (shownText (open.contributorRow (0).instrumentBox1), "Bass");
          } },

        { "remove the row of the label's party, then type a label", threeWorks,
          [] (OpenEditor& open)
          {
              // Bob's row, on P-00003, goes first. Bob's party stays because the project label
              // names P-00003, so typing a label renames that party to New Label; Bea still shows.
              removeContributor (open, 0);
              typeInto (open.widget<FormField> ("Project Label"), "New Label");
          },
          [] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), "Label Co,Ann,New Label,Bea,Wes,Uma,Val");
              EXPECT_EQ (contributorNames (open), "Bea");
          } },

        { "remove a party that another session shows too", threeWorks,
          [] (OpenEditor& open) { removeContributor (open, 1); },
          [&] (OpenEditor& open)
          {
              // Removing Bea's row in session 0 keeps every party, because session 1 still names
              // P-00003 and shows both Bob and Bea.
              EXPECT_EQ (partyNames (open.document()), allParties);
              EXPECT_EQ (contributorNames (open), "Bob");
              open.selectTab (1);
              EXPECT_EQ (contributorNames (open), "Bob,Bea");
          } },

        { "answer \"Remove Songwriter\" after a restore on the message thread", threeWorks,
          [] (OpenEditor& open)
          {
              // whileOpen runs while the removal's confirmation is up. The restore replaces the
              // document, and the answer that follows must not remove Ulla or her Composer
              // reference from the restored document.
              open.prompts->whileOpen = [&open] { open.prompts->whileOpen = nullptr; restore (open, threeWorksRestored, true); };
              removeSongwriter (open, 1);
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (referencesOfWork (open.document(), 2), workOfRecording);
          } },

        { "answer \"Remove Songwriter\" after a restore on another thread, refilled meanwhile", threeWorks,
          [] (OpenEditor& open)
          {
              // Same, but the restore runs on a worker thread, and its refill is pumped while the
              // box is still up.
              open.prompts->whileOpen = [&open]
              {
                  open.prompts->whileOpen = nullptr;
                  restore (open, threeWorksRestored, false);
                  pumpMessages();
              };
              removeSongwriter (open, 1);
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (referencesOfWork (open.document(), 2), workOfRecording);
          } },

        { "answer \"Remove Songwriter\" after a restore on another thread, refill still to come", threeWorks,
          [] (OpenEditor& open)
          {
              // Here the refill is pumped only after the box returns, by the case loop.
              open.prompts->whileOpen = [&open] { open.prompts->whileOpen = nullptr; restore (open, threeWorksRestored, false); };
              removeSongwriter (open, 1);
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (referencesOfWork (open.document(), 2), workOfRecording);
              // After that refill, the rows show the restored names.
              EXPECT_EQ (songwriterNames (open), "Wes,Ulla,Val");
          } },

        { "click \"Contributors +\" between a restore on another thread and its refill", threeWorks,
          [] (OpenEditor& open)
          {
              // A click on the list title between an off-thread restore and its refill must add no
              // party and no session reference to the restored document.
              restore (open, threeWorksRestored, false);
              clickOn (open.widget ("Contributor Viewport Title"));
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (sessionReferences (open.document()), "P-00003:Musician:Bass");
          } },

        { "pick a country, then switch the session before the pick arrives", threeWorks,
          [] (OpenEditor& open)
          {
              // The pick stays queued while the tab changes silently and the listener runs by
              // hand. The loop's pump delivers it, and it writes US into session 0, where it was
              // made. Session 1 keeps FR, and the box shows France.
              pickCode (open.widget<FormComboBox> ("Session Country"), ZARN_COUNTRY_AVS, "US");
              open.tabs().setCurrentTabIndex (1, false);
              open.editor->changeListenerCallback (&open.tabs());
          },
          [] (OpenEditor& open)
          {
              EXPECT_EQ (textAt (*sessionAt (open, 0), "TerritoryCode"), "US");
              EXPECT_EQ (textAt (*sessionAt (open, 1), "TerritoryCode"), "FR");
              EXPECT_EQ (shownText (open.widget ("Session Country")), "France");
          } },

        { "pick a country, then a restore before the pick arrives", threeWorks,
          [] (OpenEditor& open)
          {
              // The restored session's code is none the list offers: the box shows no choice.
              pickCode (open.widget<FormComboBox> ("Session Country"), ZARN_COUNTRY_AVS, "US");
              // The restored first session holds ZZ, and the queued US pick must not overwrite it.
              restore (open, threeWorksRestored.replace ("<TerritoryCode>DE", "<TerritoryCode>ZZ"), true);
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (textAt (*sessionAt (open, 0), "TerritoryCode"), "ZZ");
          } },

        { "pick an analog carrier where the carrier type holds an element", threeWorks,
          [] (OpenEditor& open)
          {
              // The code is written as text into a DataCarrierType that also holds an X element,
              // which stays. Session 0 also gets IsAnalogSession set to true.
              pickCode (open.widget<FormComboBox> ("Session Data Carrier"), ZARN_SESSIONDATACARRIER_AVS,
                        "1InchAnalogAudioTape_10.5InchReel");
          },
          [] (OpenEditor& open)
          {
              auto* type = elementAt (open.document(), "DataCarrierList/DataCarrier/DataCarrierType");
              EXPECT_EQ (type->getAllSubText(), "1InchAnalogAudioTape_10.5InchReel");
              EXPECT_EQ (childTags (*type).joinIntoString (","), "X");
              EXPECT_EQ (textAt (*sessionAt (open, 0), "IsAnalogSession"), "true");
          } },

        { "type a label where the label reference holds an element",
          juce::String (threeWorks).replace ("<Label>P-00003</Label>", "<Label><X/></Label>"),
          [] (OpenEditor& open) { typeInto (open.widget<FormField> ("Project Label"), "Our Label"); },
          [] (OpenEditor& open)
          {
              // The label element keeps its X child and gains the text P-00008. That is the
              // reference of a new eighth party, at index 7, named Our Label; no existing party is
              // renamed.
              auto* label = elementAt (open.document(), "ProjectList/Project/Label");
              EXPECT_EQ (childTags (*label).joinIntoString (","), "X");
              EXPECT_EQ (label->getAllSubText(), "P-00008");
              EXPECT_EQ (textAt (*open.document().getChildByName ("PartyList")->getChildElement (7), "PartyName/FullName"), "Our Label");
          } },

        { "remove a songwriter from the middle, then add one", threeWorks,
          [] (OpenEditor& open)
          {
              // Uma's row is removed, then a click on the list title adds a row that shows the
              // name NAME.
              removeSongwriter (open, 1);
              clickOn (open.widget ("Songwriter Viewport Title"));
          },
          [] (OpenEditor& open)
          {
              EXPECT_EQ (songwriterNames (open), "Wes,Val,NAME");

              // After the removal and the addition, the component IDs run 0, 1, 2 in row order.
              for (int i = 0; i < 3; ++i)
                  EXPECT_EQ (open.songwriterRow (i).getComponentID(), juce::String (i));

              // The new row is the newest, on top.
              EXPECT_LT (open.songwriterRow (2).getY(), open.songwriterRow (1).getY());
              EXPECT_LT (open.songwriterRow (1).getY(), open.songwriterRow (0).getY());
          } },

        { "pick in a songwriter's role list left open across a restore on the message thread", threeWorks,
          [] (OpenEditor& open)
          {
              // Val's role list stays open while a restore runs on the message thread. The keys
              // that follow must change nothing in the restored document, and the list must have
              // closed.
              openListOf (open.songwriterRow (2).roleBox);
              restore (open, threeWorksRestored, true);
              pickNextInOpenList();
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (referencesOfWork (open.document(), 2), workOfRecording);
              EXPECT_FALSE (open.songwriterRow (2).roleBox.isPopupActive());
          } },

        { "pick in the \"Session Country\" list left open across a restore on another thread", threeWorks,
          [] (OpenEditor& open)
          {
              // The list is opened, then the restore and its refill run, then the keys are
              // pressed. TerritoryCode stays DE, and the box shows Germany.
              openListOf (open.widget<FormComboBox> ("Session Country"));
              restore (open, threeWorksRestored, false);
              pumpMessages();
              pickNextInOpenList();
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (textAt (*sessionAt (open, 0), "TerritoryCode"), "DE");
              EXPECT_EQ (shownText (open.widget ("Session Country")), "Germany");
          } },

        { "pick in the \"Session Country\" list, then a restore before the pick arrives", threeWorks,
          [] (OpenEditor& open)
          {
              // Here Return picks first, and the restore runs before the pick's notification; DE
              // stays.
              openListOf (open.widget<FormComboBox> ("Session Country"));
              pickNextInOpenList();
              restore (open, threeWorksRestored, true);
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (textAt (*sessionAt (open, 0), "TerritoryCode"), "DE");
          } },

        { "export while the host restores an invalid document during the format question", threeWorks,
          [] (OpenEditor& open) { EXPECT_FALSE (exportRinWhileRestoring (open, "threeWay", threeWorksWithoutTitle, true, true)); },
          [] (OpenEditor& open)
          {
              // The restore and refill happen during the format question. The export then stops
              // with a Document Changed box and writes no file, and the restored document keeps
              // its missing project title.
              EXPECT_EQ (titlesShown (open), "Export Document,Document Changed");
              EXPECT_EQ (textAt (open.document(), "ProjectList/Project/Title"), "");
          } },

        { "export while the host restores on another thread during the save dialog, refilled meanwhile", threeWorks,
          [] (OpenEditor& open) { EXPECT_FALSE (exportRinWhileRestoring (open, "save", threeWorksWithoutTitle, false, true)); },
          [] (OpenEditor& open)
          {
              // With the restore during the save dialog, the Save File dialog was shown before
              // Document Changed.
              EXPECT_EQ (titlesShown (open), "Export Document,Save File,Document Changed");
              EXPECT_EQ (textAt (open.document(), "ProjectList/Project/Title"), "");
          } },

        { "export while the host restores on another thread during the save dialog, refill still to come", threeWorks,
          [] (OpenEditor& open) { EXPECT_FALSE (exportRinWhileRestoring (open, "save", threeWorksWithoutTitle, false, false)); },
          [] (OpenEditor& open)
          {
              // The same sequence, even though the refill has not yet run when the dialog returns.
              EXPECT_EQ (titlesShown (open), "Export Document,Save File,Document Changed");
              EXPECT_EQ (textAt (open.document(), "ProjectList/Project/Title"), "");
          } },

        { "click EXPORT between a restore on another thread and its refill", threeWorks,
          [] (OpenEditor& open)
          {
              // "Seen" is typed into the old document's comment. The export, clicked before the
              // refill, shows only Document Changed, and the text does not reach the restored
              // document.
              typeInto (open.widget<FormField> ("Project Comments"), "Seen");
              restore (open, threeWorksRestored, false);
              EXPECT_FALSE (exportRin (open).existsAsFile());
          },
          [&] (OpenEditor& open)
          {
              EXPECT_EQ (titlesShown (open), "Document Changed");
              EXPECT_EQ (partyNames (open.document()), restoredParties);
              EXPECT_EQ (textAt (open.document(), "ProjectList/Project/Comment"), "");
          } },

        { "remove the first of two sessions carrying the reference the recording names", sharedSessionReference,
          [] (OpenEditor& open) { clickRemoveSession (open); },
          [] (OpenEditor& open)
          {
              // Removing session 0 leaves the FR session first, still carrying O-00001, so the
              // recording keeps its O-00001 reference.
              EXPECT_EQ (textAt (*sessionAt (open, 0), "SessionReference"), "O-00001");
              EXPECT_EQ (textAt (*sessionAt (open, 0), "TerritoryCode"), "FR");
              EXPECT_EQ (sessionReferencesOfRecording (open.document()), "O-00001");
          } },

        { "remove the second of two sessions carrying the reference the recording names", sharedSessionReference,
          [] (OpenEditor& open)
          {
              open.selectTab (1);
              clickRemoveSession (open);
          },
          [] (OpenEditor& open)
          {
              // Removing the FR session leaves DE and GB; the recording still names O-00001, which
              // the DE session carries.
              EXPECT_EQ (textAt (*sessionAt (open, 0), "TerritoryCode"), "DE");
              EXPECT_EQ (textAt (*sessionAt (open, 1), "TerritoryCode"), "GB");
              EXPECT_EQ (sessionReferencesOfRecording (open.document()), "O-00001");
          } },

        { "export from the third session", threeWorks,
          [] (OpenEditor& open)
          {
              open.selectTab (2);
              // ASSERT_TRUE returns from this action when no file was written; the checks still
              // run.
              ASSERT_TRUE (exportRin (open).existsAsFile());
          },
          [] (OpenEditor& open)
          {
              // The export leaves the third tab selected, and its name shows the date part of its
              // StartDateTime. The works keep their order, and the third work's title becomes the
              // recording's title, Song.
              EXPECT_EQ (open.tabs().getCurrentTabIndex(), 2);
              EXPECT_EQ (shownText (open.widget ("Session Name")), "2020-03-03");
              EXPECT_EQ (textAt (open.document(), "MusicalWorkList/MusicalWork/Title/TitleText"), "One");
              EXPECT_EQ (textAt (*elementAt (open.document(), "MusicalWorkList")->getChildElement (2), "Title/TitleText"), "Song");
              EXPECT_EQ (songwriterNames (open), "Wes,Uma,Val");
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        // A fresh editor per case, on that case's source document.
        OpenEditor open (c.document);

        // A case whose click finds nothing to click fails alone.
        try
        {
            c.perform (open);
            // Delivers queued picks and pending refills before the checks.
            pumpMessages();

            c.check (open);
        }
        catch (const std::exception& e)
        {
            // Turns an exception, such as the one openListOf throws, into a failure of this case
            // only.
            ADD_FAILURE() << e.what();
        }

        // Runs even when the case failed.
        EXPECT_EQ (boundOutsideTheDocument (open).joinIntoString (","), "");
    }
}

TEST (FormIntegrity, closingTheWindowKeepsWhatIsBeingTyped)
{
    OpenEditor open (threeWorks);

    // Editors are left open with uncommitted text in a session field and in the first songwriter's
    // name field.
    for (auto* field : { &open.widget<FormField> ("Session Venue"), &open.songwriterRow (0).nameField })
    {
        field->showEditor();
        ASSERT_NE (field->getCurrentTextEditor(), nullptr);
        field->getCurrentTextEditor()->setText ("Typed " + field->getName(), true);
    }

    open.close();

    // Both texts reach the document: the venue of session 0, and the name of P-00004, the fifth
    // party, which the first songwriter row shows.
    EXPECT_EQ (textAt (*sessionAt (open, 0), "VenueName"), "Typed Session Venue");
    EXPECT_EQ (textAt (*open.document().getChildByName ("PartyList")->getChildElement (4), "PartyName/FullName"),
               "Typed Songwriter Name");
}

namespace
{
    /** A document whose work names one songwriter for each "name:ISNI:role". */
    juce::String songwriterDocument (const juce::StringArray& songwriters)
    {
        // Parties and references are built in step, one of each per entry.
        juce::String parties, references;

        for (int i = 0; i < songwriters.size(); ++i)
        {
            const auto parts = juce::StringArray::fromTokens (songwriters[i], ":", {});
            // Entry i gets reference "P-" and i + 2 padded to five digits: i = 0 gives P-00002, i
            // = 1 gives P-00003.
            const auto reference = "P-" + juce::String (i + 2).paddedLeft ('0', 5);

            // parts[0] is the name and parts[1] the ISNI, written into the party.
            parties << "<Party><PartyReference>" << reference << "</PartyReference><PartyId><ISNI>" << parts[1]
                    << "</ISNI></PartyId><PartyName><FullName>" << parts[0] << "</FullName></PartyName></Party>";
            // parts[2] is the role, written into the work's reference.
            references << "<ContributorReference><MusicalWorkContributorReference>" << reference
                       << "</MusicalWorkContributorReference><Role>" << parts[2] << "</Role></ContributorReference>";
        }

        // One work, no recording and one empty session, so only the songwriter rows vary between
        // documents.
        return "<rin:RecordingInformationNotification xmlns:rin=\"http://ddex.net/xml/rin/10\"><PartyList>" + parties
               + "</PartyList><MusicalWorkList><MusicalWork>" + references + "</MusicalWork></MusicalWorkList>"
               + "<SessionList><Session><SessionReference>O-00001</SessionReference></Session></SessionList>"
               + "</rin:RecordingInformationNotification>";
    }

    juce::String describeSongwriters (const OpenEditor& open)
    {
        // The scroll position comes first, as in describeContributors.
        juce::StringArray rows { "view at " + juce::String (open.songwriters().getViewPositionY()) };

        for (int i = 0; i < open.songwriters().getNumCells(); ++i)
            rows.add (describeRow (open.songwriterRow (i)));

        return rows.joinIntoString ("\n");
    }
}

TEST (FormIntegrity, aRestoreShowsAndBindsTheSongwritersAsAFillFromScratchDoes)
{
    // Ann, Bob and Cid carry different ISNI texts: "000000012103268X", "12" and nothing.
    const juce::StringArray three { "Ann:000000012103268X:Composer", "Bob:12:Lyricist", "Cid::Arranger" };
    OpenEditor open (songwriterDocument (three));
    // Follows the first row component across restores.
    juce::Component::SafePointer<juce::Component> firstRow (&open.songwriterRow (0));

    // The first restore gives the row with the queued pick a role the list
    // does not offer, which the pick must not overwrite.
    const juce::StringArray restores[] = { { "Dee::Lyricist", "Eve:000000012103268X:Arranger" },
                                           { "Fay:34:Composer", "Gus::Lyricist", "Hal::Arranger", "Ida::Composer" },
                                           {},
                                           three };

    // The restores go from three songwriters to two, four, none and back to three, so the list
    // shrinks, grows, empties and refills.
    for (const auto& songwriters : restores)
    {
        SCOPED_TRACE (songwriters.joinIntoString (","));

        // What a shown row may carry over: an invalid ISNI typed (red, not
        // stored), a pick still queued, an edit left open.
        if (open.songwriters().getNumCells() > 2)
        {
            // State to carry over, only when there are at least three rows: "abc" committed into
            // row 0's ISNI, a ComposerLyricist pick on row 1 still queued, and an open name editor
            // on row 2.
            auto& isni = open.songwriterRow (0).isniField;
            isni.showEditor();
            isni.getCurrentTextEditor()->setText ("abc", true);
            isni.hideEditor (false);
            open.songwriterRow (1).roleBox.setSelectedItemIndex (ZARN_SONGWRITERROLE_AVS.indexOf ("ComposerLyricist") + 1,
                                                                 juce::sendNotificationAsync);
            open.songwriterRow (2).nameField.showEditor();
            open.songwriterRow (2).nameField.getCurrentTextEditor()->setText ("typing", true);
        }

        const auto block = stateOf (songwriterDocument (songwriters));
        // Restores on the message thread, then pumps the refill and the queued pick.
        open.processor.setStateInformation (block.getData(), (int) block.getSize());
        pumpMessages();

        const auto refilled = describeSongwriters (open);
        const auto documentAfterRestore = open.document().toString();

        // The row count matches, and the work references equal those parsed from the restored
        // source. Neither the queued pick nor the open editor reached the new document.
        EXPECT_EQ (open.songwriters().getNumCells(), songwriters.size());
        EXPECT_EQ (workReferences (open.document()), workReferences (*juce::parseXML (songwriterDocument (songwriters))));
        EXPECT_EQ (boundOutsideTheDocument (open).joinIntoString (","), "");

        // The same songwriters filled into new rows.
        open.songwriters().clearCells();
        // Clears the rows, refills them from scratch, and pumps; the snapshot and document text
        // must equal those taken after the restore.
        open.editor->populateSongwriters();
        pumpMessages();

        EXPECT_EQ (refilled, describeSongwriters (open));
        EXPECT_EQ (documentAfterRestore, open.document().toString());
    }

    // A restore keeps the rows it can, and they write into the new document.
    firstRow = &open.songwriterRow (0);
    // A restore to two songwriters must keep the first row component alive. Typing Kit into row 1
    // then renames Kim in the new document.
    const auto block = stateOf (songwriterDocument ({ "Joe::Composer", "Kim::Lyricist" }));
    open.processor.setStateInformation (block.getData(), (int) block.getSize());
    pumpMessages();
    EXPECT_NE (firstRow, nullptr);

    auto& name = open.songwriterRow (1).nameField;
    name.showEditor();
    name.getCurrentTextEditor()->setText ("Kit", true);
    name.hideEditor (false);
    EXPECT_EQ (partyNames (open.document()), "Joe,Kit");
}

TEST (FormIntegrity, togglesReadXmlBooleansAndAreWrittenOnlyByAClick)
{
    // Stored text and the state expected from it. "true" in any letter case, and "1" even with
    // spaces, read as on; "yes", "0" and empty read as off.
    const struct { const char* stored; bool on; } cases[] =
    {
        { "true", true }, { "True", true }, { "TRUE", true }, { " 1 ", true }, { "1", true },
        { "false", false }, { "0", false }, { "", false }, { "yes", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // Only ContainsSamples is replaced in sharedReferences.
        const auto document = juce::String (sharedReferences).replace ("<ContainsSamples>1</ContainsSamples>",
                                                                       "<ContainsSamples>" + juce::String (c.stored) + "</ContainsSamples>");
        OpenEditor open (document);
        auto& toggle = open.widget<juce::ToggleButton> ("Recording Contains Samples");

        EXPECT_EQ (toggle.getToggleState(), c.on);
        // Showing the form leaves the stored text untouched, and IsDropFrame keeps its "True"
        // spelling.
        EXPECT_EQ (textAt (open.document(), "ResourceList/SoundRecording/ContainsSamples"), c.stored);
        EXPECT_EQ (textAt (open.document(), "SessionList/Session/Timecode/IsDropFrame"), "True");

        // Only a click writes, in lowercase, the opposite of the state that was read.
        clickOn (toggle);
        EXPECT_EQ (textAt (open.document(), "ResourceList/SoundRecording/ContainsSamples"), c.on ? "false" : "true");
    }
}

TEST (FormIntegrity, theListTitlesThePlusSquareAndTheTabsAnswerRealClicks)
{
    OpenEditor open (sharedReferences);

    // A title click adds a row: three songwriter rows where there were two, then four contributor
    // rows where there were three.
    clickOn (open.widget ("Songwriter Viewport Title"));
    EXPECT_EQ (open.songwriters().getNumCells(), 3);

    clickOn (open.widget ("Contributor Viewport Title"));
    EXPECT_EQ (open.contributors().getNumCells(), 4);

    // New Tab adds a session, selects it and shows no contributors.
    clickOn (open.widget ("New Tab Button"));
    pumpMessages();
    EXPECT_EQ (open.tabs().getNumTabs(), 2);
    EXPECT_EQ (open.tabs().getCurrentTabIndex(), 1);
    EXPECT_EQ (open.contributors().getNumCells(), 0);

    // Back on tab 0, all four rows show, including the added one. The session name shows the date
    // part of 2020-01-02T00:00:00.
    clickOn (*open.tabs().getTabButton (0));
    pumpMessages();
    EXPECT_EQ (open.tabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (open.contributors().getNumCells(), 4);
    EXPECT_EQ (shownText (open.widget ("Session Name")), "2020-01-02");
    EXPECT_EQ (boundOutsideTheDocument (open).joinIntoString (","), "");
}

TEST (FormIntegrity, aRestoreDuringAnEditLeavesNoWidgetInTheOldDocument)
{
    // Only the date differs, so the checks show which document the widgets read.
    const auto restored = juce::String (sharedReferences).replace ("2020-01-02", "2021-03-04");
    const auto block = stateOf (restored);

    // On the message thread the restore is direct; on another thread its refill waits for
    // pumpMessages.
    for (const auto onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "message thread" : "another thread");
        OpenEditor open (sharedReferences);
        auto& date = open.widget<FormField> ("Session Name");

        // The user is typing a date when the host restores a state.
        date.showEditor();
        ASSERT_NE (date.getCurrentTextEditor(), nullptr);
        // This text is still uncommitted when the restore arrives.
        date.getCurrentTextEditor()->setText ("1999-09-09", true);

        if (onMessageThread)
            open.processor.setStateInformation (block.getData(), (int) block.getSize());
        else
            std::thread ([&] { open.processor.setStateInformation (block.getData(), (int) block.getSize()); }).join();

        pumpMessages();

        // The editor is closed and the typed date dropped. The field, the document and the tab
        // name all show the restored date.
        EXPECT_FALSE (date.isBeingEdited());
        EXPECT_EQ (shownText (date), "2021-03-04");
        EXPECT_EQ (textAt (open.document(), "SessionList/Session/StartDateTime"), "2021-03-04T00:00:00");
        EXPECT_EQ (open.tabs().getTabNames().joinIntoString ("|"), "New Session (2021-03-04)");
        EXPECT_EQ (boundOutsideTheDocument (open).joinIntoString (","), "");
    }
}

TEST (FormIntegrity, oneThemeServesEveryInstanceWhileAnyLives)
{
    ScopedTemporaryHome home;

    // True while the default LookAndFeel is a ZarnTheme.
    auto isTheme = [] { return dynamic_cast<ZarnTheme*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr; };

    // Both orders of deletion are run.
    for (const auto deleteNewerFirst : { true, false })
    {
        SCOPED_TRACE (deleteNewerFirst ? "newer deleted first" : "older deleted first");

        auto older = std::make_unique<TalvenorAudioProcessor>();
        // The default installed once the first processor exists.
        auto* theme = &juce::LookAndFeel::getDefaultLookAndFeel();
        auto newer = std::make_unique<TalvenorAudioProcessor>();

        // The second instance makes no theme (and no typeface work) of its own.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), theme);

        (deleteNewerFirst ? newer : older).reset();
        // After either processor is deleted, the same theme is still the default.
        EXPECT_TRUE (isTheme());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), theme);

        auto& survivor = deleteNewerFirst ? older : newer;
        std::unique_ptr<juce::AudioProcessorEditor> editor (survivor->createEditorIfNeeded());
        EXPECT_EQ (&editor->getLookAndFeel(), theme);
        // The processor is told before its editor is deleted.
        survivor->editorBeingDeleted (editor.get());
        editor.reset();

        survivor.reset();
        // Once the last processor is gone, the default is no longer a ZarnTheme.
        EXPECT_FALSE (isTheme());
    }
}

TEST (FormIntegrity, whatIsTypedRightAfterAClickOpensAFieldIsKept)
{
    // An editor opened without a source document.
    OpenEditor open;
    auto& field = open.widget<FormField> ("Project Artist");

    // The keys arrive before the messages that opening the editor left behind.
    clickOn (field);
    ASSERT_NE (field.getCurrentTextEditor(), nullptr);
    // Keys typed before any messages are pumped.
    field.getCurrentTextEditor()->insertTextAtCaret ("Art");
    // The messages that opening left behind arrive now. The editor must still be open and hold
    // "Art".
    pumpMessages();

    ASSERT_NE (field.getCurrentTextEditor(), nullptr);
    field.getCurrentTextEditor()->insertTextAtCaret ("ist");
    // Committing gives "Artist" in ProjectArtist.
    field.hideEditor (false);

    EXPECT_EQ (textAt (open.document(), "ProjectList/Project/ProjectArtist"), "Artist");
}
