/*
 * These tests drive the editor's widgets the way a user does and then check what the document
 * stores. The helpers type, pick, click and pressKeys simulate input and pump the message loop, so
 * that asynchronous notifications arrive before any assertion. perform dispatches a table row to
 * the right helper by casting the widget to the type that action needs. Each test opens a fresh
 * OpenEditor, finds widgets by their names and reads values back with textAt at a path below the
 * document root. Some tests instead check screen state: tab titles, colours, enabled flags,
 * prompts, and what a save, restore or export keeps.
 */
#include "EditorTestFixture.h"
#include "ZarnTables.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
    /** Types into a field and commits with Return, as a user does. */
    void type (FormField& field, const juce::String& text)
    {
        // Opening the editor first gives getCurrentTextEditor something to return; if no editor
        // appears, nothing is typed.
        field.showEditor();

        // Passing true sends the text-changed message, as real keystrokes would.
        if (auto* editor = field.getCurrentTextEditor())
            editor->setText (text, true);

        // False keeps the typed text, so the field commits it as Return would rather than
        // discarding it.
        field.hideEditor (false);
    }

    /** Picks an item as a user does; "@n" picks item index n, any other text the
        first item showing it. The choice arrives through the message loop. */
    void pick (juce::ComboBox& box, const juce::String& item)
    {
        // -1 means "not found"; the loop condition index < 0 stops at the first item whose text
        // matches, so duplicate texts resolve to the earliest index.
        auto index = -1;

        // "@32" selects index 32 whatever its text is; the tests use "@0" to reach the first item,
        // for example the empty bit depth.
        if (item.startsWith ("@"))
            index = item.substring (1).getIntValue();
        else
            for (int i = 0; i < box.getNumItems() && index < 0; ++i)
                if (box.getItemText (i) == item)
                    index = i;

        // An ASSERT in a void helper returns from pick only, so an unknown item records a failure
        // and leaves the box unchanged.
        ASSERT_GE (index, 0) << "no item " << item;
        // With sendNotification the box reports the change asynchronously, so the listener has not
        // run yet when this returns.
        box.setSelectedItemIndex (index, juce::sendNotification);
        // Pumping delivers that change, so the document already holds the new value when the
        // caller reads it.
        pumpMessages();
    }

    // triggerClick posts the click rather than running it at once, so the pump is what makes the
    // button's handler run.
    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages();
    }

    /** Opens a box's list with a click and closes it with Escape, as a user does
        to reach the closed box; then presses Up for each '^' and Down for each
        'v' of keys. */
    void pressKeys (juce::ComboBox& box, const juce::String& keys)
    {
        // The click opens the list as a modal popup; the wait below lasts until that popup exists,
        // so it can be sent Escape.
        clickOn (box);
        ASSERT_TRUE (runMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
        // Escape goes to the popup's own peer, which closes the list without choosing an item.
        juce::Component::getCurrentlyModalComponent()->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        // The wait continues until the box no longer shows its list, so the keys below reach the
        // closed box.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! box.isPopupActive(); }));
        pumpMessages();

        for (auto key : keys)
        {
            // The tests share one display, whose keyboard focus another test's
            // window may take meanwhile: the box takes back what the click gave it.
            box.grabKeyboardFocus();
            ASSERT_TRUE (box.hasKeyboardFocus (false));

            // Any character other than '^' counts as Down. For example, "vvv" is three Downs, and
            // the table expects it to leave Session Type at the same value as picking Mixing.
            box.getPeer()->handleKeyPress (juce::KeyPress (key == '^' ? juce::KeyPress::upKey : juce::KeyPress::downKey));
            // Each key press is pumped before the next, so every change is stored in turn.
            pumpMessages();
        }
    }

    // Each value names one helper above, so a table row can say how its input is applied.
    enum class Action { type, pick, click, keys };

    void perform (Action action, juce::Component& widget, const juce::String& input)
    {
        switch (action)
        {
            // A widget of the wrong type makes the reference dynamic_cast throw std::bad_cast,
            // which gtest reports as a failure of the test.
            case Action::type:  type (dynamic_cast<FormField&> (widget), input); break;
            case Action::pick:  pick (dynamic_cast<juce::ComboBox&> (widget), input); break;
            // The input is a count. "2" clicks twice: n goes 2, 1, 0 and the loop stops at -1,
            // toggling ContainsSamples on and back off. Text that is not a number gives zero
            // clicks.
            case Action::click: for (auto n = input.getIntValue(); --n >= 0;) click (dynamic_cast<juce::Button&> (widget)); break;
            case Action::keys:  pressKeys (dynamic_cast<juce::ComboBox&> (widget), input); break;
        }
    }
}

//==============================================================================
TEST (EditorWriting, storesEveryEditAtOnceInTheFormTheDocumentKeeps)
{
    // For dates that cannot be read or that lie out of range, the tests expect today's date at
    // midnight to be stored.
    const auto bareDate = today() + "T00:00:00";

    // Each row names a widget, an action, its input, the path it writes and the text expected
    // there. For example, "01:02:03" becomes "PT01H02M03S", "1:2:3" without two-digit parts
    // becomes "PT00H00M00S", "US-1" stores nothing, and a leap day is kept only in a leap year.
    const struct
    {
        const char* widget;
        Action action;
        const char* input;          // for clicks: how many; for keys: '^' Up, 'v' Down
        const char* path;           // below the document's root
        // This is a juce::String rather than const char* so that rows can hold the runtime
        // bareDate next to literals; "" means the element's text is expected empty.
        juce::String stored;
    } cases[] =
    {
        { "Project Artist",      Action::type, "Band",           "ProjectList/Project/ProjectArtist", "Band" },
        { "Project Label",       Action::type, "Label Co",       "PartyList/Party/PartyName/FullName", "Label Co" },
        { "Project ID",          Action::type, "ID-1",           "ProjectList/Project/ProjectId/ProprietaryId", "ID-1" },
        { "Recording Title",     Action::type, "Song",           "ResourceList/SoundRecording/Title/TitleText", "Song" },
        { "Recording Duration",  Action::type, "01:02:03",       "ResourceList/SoundRecording/Duration", "PT01H02M03S" },
        { "Recording Duration",  Action::type, "1:2:3",          "ResourceList/SoundRecording/Duration", "PT00H00M00S" },
        { "Recording Duration",  Action::type, "",               "ResourceList/SoundRecording/Duration", "" },
        { "Recording ISRC",      Action::type, "USABC1234567",   "ResourceList/SoundRecording/SoundRecordingId/ISRC", "USABC1234567" },
        { "Recording ISRC",      Action::type, "US-1",           "ResourceList/SoundRecording/SoundRecordingId/ISRC", "" },
        { "Session Name",        Action::type, "2018-06-01",     "SessionList/Session/StartDateTime", "2018-06-01T00:00:00" },
        { "Session Name",        Action::type, "2018-06-01T10:30:00+01:00:00", "SessionList/Session/StartDateTime", "2018-06-01T10:30:00+01:00:00" },
        { "Session Name",        Action::type, "01/06/2018",     "SessionList/Session/StartDateTime", bareDate },
        { "Session Name",        Action::type, "2024-02-29",     "SessionList/Session/StartDateTime", "2024-02-29T00:00:00" },
        { "Session Name",        Action::type, "2023-02-29",     "SessionList/Session/StartDateTime", bareDate },
        { "Session Name",        Action::type, "2024-13-45",     "SessionList/Session/StartDateTime", bareDate },
        { "Session Name",        Action::type, "2026-04-31",     "SessionList/Session/StartDateTime", bareDate },
        { "Session Name",        Action::type, "0000-01-01",     "SessionList/Session/StartDateTime", bareDate },
        { "Session Name",        Action::type, "2026-12-31T23:59:59-05:00:00", "SessionList/Session/StartDateTime", "2026-12-31T23:59:59-05:00:00" },
        { "Session Name",        Action::type, "2026-01-01T25:61:00", "SessionList/Session/StartDateTime", bareDate },
        { "Session Name",        Action::type, "2026-01-01T10:00:60", "SessionList/Session/StartDateTime", bareDate },
        { "Session Name",        Action::type, "2026-01-01T10:00:00+24:00:00", "SessionList/Session/StartDateTime", bareDate },
        { "Session Name",        Action::type, "",               "SessionList/Session/StartDateTime", "" },
        { "Session Venue",       Action::type, "Hall",           "SessionList/Session/VenueName", "Hall" },
        { "Session Comments",    Action::type, "ok",             "SessionList/Session/Comment", "ok" },
        { "Session Bit Depth",   Action::pick, "32-bit",         "SessionList/Session/BitDepth", "32" },
        { "Session Bit Depth",   Action::pick, "@0",             "SessionList/Session/BitDepth", "" },
        { "Session Sample Rate", Action::pick, "44.1kHz",        "SessionList/Session/SamplingRate", "44.1" },
        { "Session Sample Rate", Action::pick, "176.4kHz",       "SessionList/Session/SamplingRate", "176.4" },
        { "Session Frame Rate",  Action::pick, "29.97fps",       "SessionList/Session/Timecode/FrameRate", "29.97" },
        { "Session Type",        Action::pick, "Mixing",         "SessionList/Session/SessionType", "Mixing" },
        { "Session Type",        Action::keys, "vvv",            "SessionList/Session/SessionType", "Mixing" },
        { "Session Sample Rate", Action::keys, "vv^^v",          "SessionList/Session/SamplingRate", "32" },
        { "Session Country",     Action::pick, "Australia",      "SessionList/Session/TerritoryCode", "AU" },
        { "Session Country",     Action::pick, "@32",            "SessionList/Session/TerritoryCode", "AU" },
        { "Session Country",     Action::pick, "Netherlands",    "SessionList/Session/TerritoryCode", "NL" },
        { "Session Country",     Action::pick, "Cabo Verde",     "SessionList/Session/TerritoryCode", "CV" },
        { "Session Country",     Action::pick, "- no choice -",  "SessionList/Session/TerritoryCode", "" },
        { "Session Data Carrier", Action::pick, "Cassette",      "DataCarrierList/DataCarrier/DataCarrierType", "CompactCassetteAnalogAudioTape" },
        { "Session Data Carrier", Action::pick, "Cassette",      "SessionList/Session/IsAnalogSession", "false" },
        { "Session Data Carrier", Action::pick, "1/4\" Analog Open Reel Tape", "SessionList/Session/IsAnalogSession", "true" },
        { "Recording Contains Samples", Action::click, "1",      "ResourceList/SoundRecording/ContainsSamples", "true" },
        { "Recording Contains Samples", Action::click, "2",      "ResourceList/SoundRecording/ContainsSamples", "false" },
        { "Session Drop Frame",  Action::click, "1",             "SessionList/Session/Timecode/IsDropFrame", "true" },
    };

    // Every case gets its own OpenEditor, so no edit carries over. The two Cassette rows check two
    // different paths written by the same pick.
    for (auto& c : cases)
    {
        // The trace puts the widget and its input in any failure message, since the rows share one
        // line of code.
        SCOPED_TRACE (juce::String (c.widget) + " <- " + c.input);
        OpenEditor open;
        auto& widget = open.widget (c.widget);

        perform (c.action, widget, c.input);

        // textAt reads the element at the path below the root, so a value written elsewhere does
        // not satisfy the case.
        EXPECT_EQ (textAt (open.document(), c.path), c.stored);
    }
}

// Committing the placeholder caption as text is treated like clearing the field.
TEST (EditorWriting, aCommittedCaptionCountsAsNoInputAndEmptiesTheValue)
{
    OpenEditor open;

    for (auto [name, path] : { std::pair { "Project Artist", "ProjectList/Project/ProjectArtist" },
                               std::pair { "Recording Duration", "ResourceList/SoundRecording/Duration" } })
    {
        auto& field = open.widget<FormField> (name);
        // Each field is given a value its own format accepts, and the ASSERT confirms the value
        // landed, so the later emptying is a real change.
        type (field, juce::String (name) == "Project Artist" ? "Band" : "00:01:00");
        ASSERT_NE (textAt (open.document(), path), "") << name;

        type (field, field.getPlaceholder());
        EXPECT_EQ (textAt (open.document(), path), "") << name;
        // hasInput goes false along with the stored value, so the field shows as unfilled.
        EXPECT_FALSE (field.hasInput()) << name;
    }
}

TEST (EditorWriting, anInvalidTextStaysRedOnScreenAndTheDateAndTypeRetitleTheirTabAtOnce)
{
    OpenEditor open;
    auto& duration = open.widget<FormField> ("Recording Duration");

    // "1:2:3" fails the duration format: the field keeps showing what was typed and turns red,
    // while the table above expects "PT00H00M00S" in the document.
    type (duration, "1:2:3");
    EXPECT_EQ (duration.getText(), "1:2:3");
    EXPECT_EQ (duration.findColour (juce::Label::backgroundColourId), juce::Colours::red);

    type (open.widget<FormField> ("Session Name"), "2018-06-01");
    // With a date and no type, the first tab reads "New Session (date)". A chosen type replaces
    // "New Session", the empty choice restores it, and with no date only the type remains.
    EXPECT_EQ (open.tabs().getTabNames()[0], "New Session (2018-06-01)");

    pick (open.widget<juce::ComboBox> ("Session Type"), "Demo");
    EXPECT_EQ (open.tabs().getTabNames()[0], "Demo (2018-06-01)");

    pick (open.widget<juce::ComboBox> ("Session Type"), "@0");
    EXPECT_EQ (textAt (open.document(), "SessionList/Session/SessionType"), "");
    EXPECT_EQ (open.tabs().getTabNames()[0], "New Session (2018-06-01)");

    pick (open.widget<juce::ComboBox> ("Session Type"), "Demo");
    type (open.widget<FormField> ("Session Name"), "");
    EXPECT_EQ (textAt (open.document(), "SessionList/Session/StartDateTime"), "");
    EXPECT_EQ (open.tabs().getTabNames()[0], "Demo");
}

TEST (EditorWriting, aLabelOrCarrierWithoutItsElementGetsOneWithTheFirstValue)
{
    // Each label text names no existing party. The new party takes that name as its reference, or
    // a newly made "P-00003" that is also written into the project's Label.
    const struct { const char* label; const char* reference; } cases[] =
    {
        { "P-00404", "P-00404" },   // names no party: the party is made under that name
        { "",        "P-00003" },   // names nothing: a new reference, given to the project
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        OpenEditor open;
        // Emptying the carrier list makes the later carrier pick create the DataCarrier element
        // rather than reuse one.
        open.document().getChildByName ("DataCarrierList")->deleteAllChildElements();
        open.editor->newSongwriter();
        // This sets the project's Label text to an unmatched reference; populateForm then rebinds
        // the form, leaving the label field bound to no element.
        elementAt (open.document(), "ProjectList/Project/Label")->getFirstChildElement()->setText (c.label);
        open.editor->populateForm();

        auto& label = open.widget<FormField> ("Project Label");
        EXPECT_EQ (TalvenorAudioProcessorEditor::boundNode (label), nullptr);

        const auto before = open.document().toString();
        type (label, "");
        // Committing empty text into an unbound field must leave the document byte-for-byte
        // unchanged: no party is made for an empty name.
        EXPECT_EQ (open.document().toString(), before);

        type (label, "Somebody");
        EXPECT_EQ (textAt (open.document(), "ProjectList/Project/Label"), c.reference);
        // The new party is expected as the third child of PartyList, at index 2.
        auto* party = open.document().getChildByName ("PartyList")->getChildElement (2);
        ASSERT_NE (party, nullptr);
        // The joined tag order pins the order in which the new party's children are created.
        EXPECT_EQ (childTags (*party).joinIntoString (","), "PartyId,PartyReference,PartyName,IsOrganization");
        EXPECT_EQ (textAt (*party, "PartyReference"), c.reference);
        EXPECT_EQ (textAt (*party, "PartyName/FullName"), "Somebody");
        EXPECT_EQ (textAt (*party, "IsOrganization"), "true");

        type (label, "Somebody Else");
        EXPECT_EQ (textAt (*party, "PartyName/FullName"), "Somebody Else");
        // A second typing edits the party made by the first instead of adding another, so the
        // count stays at three.
        EXPECT_EQ (open.document().getChildByName ("PartyList")->getNumChildElements(), 3);

        // The carrier box tells the session whether it is analog, and makes the
        // document's data carrier to hold its code.
        pick (open.widget<juce::ComboBox> ("Session Data Carrier"), "2\" Analog Open Reel Tape");
        EXPECT_EQ (textAt (open.document(), "SessionList/Session/IsAnalogSession"), "true");
        auto* carriers = open.document().getChildByName ("DataCarrierList");
        ASSERT_EQ (carriers->getNumChildElements(), 1);
        EXPECT_EQ (childTags (*carriers->getFirstChildElement()).joinIntoString (","),
                   "DataCarrierId,DataCarrierReference,DataCarrierType");
        // The first carrier created gets the reference D-00001.
        EXPECT_EQ (textAt (*carriers->getFirstChildElement(), "DataCarrierReference"), "D-00001");
        // VALUES and AVS are parallel tables: the shown text's index in VALUES selects the code
        // the document stores from AVS.
        EXPECT_EQ (textAt (*carriers->getFirstChildElement(), "DataCarrierType"),
                   ZARN_SESSIONDATACARRIER_AVS[ZARN_SESSIONDATACARRIER_VALUES.indexOf ("2\" Analog Open Reel Tape")]);

        // Both reach the export.
        open.processor.getDocument()->readyDocumentForExport (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.rin"));
        open.editor->populateForm();
        EXPECT_EQ (shownText (label), "Somebody Else");
        EXPECT_EQ (shownText (open.widget ("Session Data Carrier")), "2\" Analog Open Reel Tape");
    }
}

TEST (EditorWriting, theDataCarrierSetsTheAnalogFlagOfTheCurrentSessionOnly)
{
    OpenEditor open;
    // newSession adds a second session and selects its tab, which the ASSERT confirms, so edits
    // below go to session 1.
    open.editor->newSession();
    pumpMessages();
    ASSERT_EQ (open.tabs().getCurrentTabIndex(), 1);

    auto& carrier = open.widget<juce::ComboBox> ("Session Data Carrier");
    pick (carrier, "1\" Analog Open Reel Tape");

    auto* sessions = open.document().getChildByName ("SessionList");
    // Only the current session's flag changes; session 0 stays false.
    EXPECT_EQ (textAt (*sessions->getChildElement (0), "IsAnalogSession"), "false");
    EXPECT_EQ (textAt (*sessions->getChildElement (1), "IsAnalogSession"), "true");
    EXPECT_EQ (textAt (open.document(), "DataCarrierList/DataCarrier/DataCarrierType"), "1InchAnalogAudioTape_10.5InchReel");

    // No choice empties the code and leaves the flag alone.
    pick (carrier, "- no choice -");
    // The empty choice stores an empty code and leaves the analog flag as it was, true here.
    EXPECT_EQ (textAt (open.document(), "DataCarrierList/DataCarrier/DataCarrierType"), "");
    EXPECT_EQ (textAt (*sessions->getChildElement (1), "IsAnalogSession"), "true");

    // The carrier is the document's: the first tab shows it too.
    pick (carrier, "DAT Tape");
    // After switching to the first tab, the same box shows the document's single carrier, and
    // session 0's flag is still false.
    open.selectTab (0);
    EXPECT_EQ (carrier.getText(), "DAT Tape");
    EXPECT_EQ (textAt (*sessions->getChildElement (0), "IsAnalogSession"), "false");
}

TEST (EditorWriting, aContributorRoleGovernsTheInstrumentOfTheSameNumber)
{
    OpenEditor open;
    open.editor->newContributor();
    auto& row = open.contributorRow (0);

    // Role box n governs instrument box n, so the arrays are indexed together.
    FormComboBox* roles[] = { &row.roleBox1, &row.roleBox2, &row.roleBox3, &row.roleBox4 };
    FormComboBox* instruments[] = { &row.instrumentBox1, &row.instrumentBox2, &row.instrumentBox3, &row.instrumentBox4 };

    // The lambda collects the text of every child with the given tag in the first
    // ContributorReference, empties included, so ",,," means four empty slots.
    auto storedTexts = [&open] (const juce::String& tag)
    {
        juce::StringArray texts;

        for (auto* element : elementAt (open.document(), "SessionList/Session/ContributorReference")->getChildWithTagNameIterator (tag))
            texts.add (element->getAllSubText());

        return texts.joinIntoString (",");
    };

    // The stored code "Bass" is looked up in AVS, and the text at the same index in VALUES is what
    // the box shows.
    const auto bass = ZARN_CONTRIBUTORINSTRUMENT_VALUES[ZARN_CONTRIBUTORINSTRUMENT_AVS.indexOf ("Bass")];

    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE (n + 1);
        // All four slots are expected empty except slot n, since every earlier slot was cleared by
        // its final "- no choice -".
        juce::StringArray expectedRoles ("", "", "", ""), expectedInstruments ("", "", "", "");

        pick (*roles[n], "Musician");
        EXPECT_TRUE (instruments[n]->isEnabled());

        pick (*instruments[n], bass);
        expectedRoles.set (n, "Musician");
        expectedInstruments.set (n, "Bass");
        EXPECT_EQ (storedTexts ("Role"), expectedRoles.joinIntoString (","));
        EXPECT_EQ (storedTexts ("InstrumentType"), expectedInstruments.joinIntoString (","));

        pick (*roles[n], "Engineer");
        EXPECT_FALSE (instruments[n]->isEnabled());
        // A disabled instrument box shows its "INSTRUMENT" caption, and its stored value is
        // emptied.
        EXPECT_EQ (instruments[n]->getText(), "INSTRUMENT");
        EXPECT_EQ (storedTexts ("InstrumentType"), ",,,");

        pick (*roles[n], "Musician");
        EXPECT_TRUE (instruments[n]->isEnabled());
        // Choosing Musician again re-enables the box but does not bring back the earlier Bass.
        EXPECT_FALSE (instruments[n]->hasInput());

        pick (*roles[n], "- no choice -");
        EXPECT_FALSE (instruments[n]->isEnabled());
        EXPECT_EQ (storedTexts ("Role"), ",,,");
    }
}

TEST (EditorWriting, aRowsRemoveButtonAsksAndRemovesTheRow)
{
    OpenEditor open;
    open.editor->newSongwriter();
    open.editor->newContributor();

    // No answer is queued, so the prompt is counted but does not confirm, and the row stays.
    click (open.songwriterRow (0).removeButton);
    EXPECT_EQ (open.prompts->count ("confirm"), 1);
    EXPECT_EQ (open.songwriters().getNumCells(), 1);

    // Each queued true answers one confirmation, in order.
    open.prompts->confirmations.push_back (true);
    click (open.songwriterRow (0).removeButton);
    EXPECT_EQ (open.songwriters().getNumCells(), 0);

    open.prompts->confirmations.push_back (true);
    click (open.contributorRow (0).removeButton);
    EXPECT_EQ (open.contributors().getNumCells(), 0);
    EXPECT_EQ (open.prompts->shown.back().title, "Remove Contributor");
    // Removing the contributor row also removes a party, and the test expects one party to remain.
    EXPECT_EQ (open.document().getChildByName ("PartyList")->getNumChildElements(), 1);
}

TEST (EditorWriting, editsSurviveASaveAndARestore)
{
    // The state block outlives the first editor, so the restore below starts from a fresh
    // OpenEditor.
    juce::MemoryBlock state;

    {
        OpenEditor open;
        type (open.widget<FormField> ("Project Artist"), "Band");
        type (open.widget<FormField> ("Recording Duration"), "00:03:30");
        type (open.widget<FormField> ("Session Name"), "2020-01-02");
        pick (open.widget<juce::ComboBox> ("Session Country"), "Sweden");
        pick (open.widget<juce::ComboBox> ("Session Sample Rate"), "96kHz");
        click (open.widget<juce::Button> ("Session Drop Frame"));

        open.editor->newSongwriter();
        type (open.songwriterRow (0).nameField, "Ada");
        pick (open.songwriterRow (0).roleBox, "Lyricist");

        open.editor->newContributor();
        type (open.contributorRow (0).nameField, "Bo");
        pick (open.contributorRow (0).roleBox2, "Musician");
        pick (open.contributorRow (0).instrumentBox2, "Accordion");

        // The saved state holds every edit above, including both rows.
        open.processor.getStateInformation (state);
    }

    OpenEditor restored;
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());
    // The restored form is checked only after pumping, since setStateInformation is followed by
    // message-loop work before the widgets reflect it.
    pumpMessages();

    const struct { const char* widget; const char* shown; } shown[] =
    {
        { "Project Artist", "Band" },
        { "Recording Duration", "00:03:30" },
        { "Session Name", "2020-01-02" },
        { "Session Country", "Sweden" },
        { "Session Sample Rate", "96kHz" },
        { "Session Drop Frame", "on" },
    };

    // shownText reads what each widget displays; a drop-frame button that is on shows "on".
    for (auto& s : shown)
        EXPECT_EQ (shownText (restored.widget (s.widget)), s.shown) << s.widget;

    EXPECT_EQ (shownText (restored.songwriterRow (0).nameField), "Ada");
    EXPECT_EQ (shownText (restored.songwriterRow (0).roleBox), "Lyricist");

    auto& contributor = restored.contributorRow (0);
    EXPECT_EQ (shownText (contributor.nameField), "Bo");
    EXPECT_EQ (shownText (contributor.roleBox2), "Musician");
    EXPECT_EQ (shownText (contributor.instrumentBox2), "Accordion");
    EXPECT_TRUE (contributor.instrumentBox2.isEnabled());
    // textAt reads the first InstrumentType, which is slot 1 and empty, because Accordion went to
    // slot 2.
    EXPECT_EQ (textAt (restored.document(), "SessionList/Session/ContributorReference/InstrumentType"), "");
    // The duration is shown as typed, "00:03:30", but stored in the document's form,
    // "PT00H03M30S".
    EXPECT_EQ (textAt (restored.document(), "ResourceList/SoundRecording/Duration"), "PT00H03M30S");
}
