/*
 * Adds and removes sessions, songwriters and contributors in the shared form document, keeping
 * parties and the references that name them consistent. Each add method takes the document lock,
 * builds the XML skeleton, binds widgets to the new nodes and hands the new row or tab to the
 * editor. The three remove methods ask for confirmation first, then recheck that the editor, row,
 * binding generation and document still match what was captured before the prompt, and only then
 * lock and delete. A party is deleted only when isPartyStillNeeded finds no widget bound to it and
 * no other element naming its PartyReference.
 */
#include "PluginEditor.h"

#include "../References.h"
#include "../XmlAccess.h"
#include "../ZarnConstants.h"
#include "../ZarnTables.h"
#include "ContributorCell.h"
#include "SongwriterCell.h"

namespace
{
    // Returns the new element, not its text node, so callers reach the text through
    // getFirstChildElement, as the role and instrument boxes do.
    juce::XmlElement* addTextChild (juce::XmlElement& parent, const juce::String& tag, const juce::String& text)
    {
        auto* child = parent.createNewChildElement (tag);
        child->addTextElement (text);
        return child;
    }

    /** True when an element below parent, other than a party's own
        PartyReference and the subtree skipped, holds exactly reference as its text. */
    bool namesReference (const juce::XmlElement& parent, const juce::String& reference, const juce::XmlElement* skipped)
    {
        // Walks the whole tree depth first; text nodes have no children to test, and the skipped
        // subtree is left out entirely, so the removed row's own reference cannot keep its party
        // alive.
        for (auto* child : parent.getChildIterator())
        {
            if (child->isTextElement() || child == skipped)
                continue;

            // Only the first child is tested. For "P-00003",
            // <SessionContributorReference>P-00003</...> matches, but
            // <PartyReference>P-00003</...> does not, since that is the party's own identifier
            // rather than a use of it.
            if (auto* text = child->getFirstChildElement();
                text != nullptr && text->isTextElement() && text->getText() == reference
                && ! child->hasTagName ("PartyReference"))
                return true;

            if (namesReference (*child, reference, skipped))
                return true;
        }

        return false;
    }

    /** Inserts element into parent right after the run of elements tagged runTag
        that follows the first element tagged leadTag; appends it when parent
        holds no such place. */
    void insertAfterRun (juce::XmlElement& parent, juce::XmlElement* element,
                         const juce::String& leadTag, const juce::String& runTag)
    {
        // Counts every child, text nodes included, matching how insertChildElement indexes its
        // position.
        auto index = 0;

        for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement(), ++index)
        {
            auto* next = child->getNextElement();

            // When the lead or run element is the last child, appending puts the element in the
            // same place an insert would.
            if (next == nullptr)
                break;

            // Trace with children Comment, ContributorReference, ContributorReference, X: the loop
            // passes Comment and the first ContributorReference, then stops at the second, whose
            // next sibling X ends the run, and inserts at index 3. With Comment followed directly
            // by X, the insert goes at index 1.
            if ((child->hasTagName (leadTag) || child->hasTagName (runTag)) && ! next->hasTagName (runTag))
            {
                parent.insertChildElement (element, index + 1);
                return;
            }
        }

        parent.addChildElement (element);
    }

    /** Appends the parts shared by songwriter and contributor parties; returns
        the new Party. */
    juce::XmlElement* appendNewParty (juce::XmlElement& partyList)
    {
        // The party is created before its reference is drawn from partyList, and the text values
        // are left empty for the bound fields to fill.
        auto* party = partyList.createNewChildElement ("Party");
        const auto reference = makeNewReference (partyList, "P-", "PartyReference");

        auto* partyId = party->createNewChildElement ("PartyId");
        addTextChild (*partyId, "ISNI", {});
        appendNewProprietaryId (*partyId);
        addTextChild (*party, "PartyReference", reference);
        addTextChild (*party->createNewChildElement ("PartyName"), "FullName", {});

        // Publisher and AuthorsSociety share one shape: a Worldwide territory and an empty company
        // name.
        for (auto* tag : { "Publisher", "AuthorsSociety" })
        {
            auto* company = party->createNewChildElement (tag);
            addTextChild (*company, "TerritoryCode", "Worldwide");
            addTextChild (*company, "CompanyName", {});
        }

        addTextChild (*party, "IsOrganization", "false");
        return party;
    }

}

//==============================================================================
void TalvenorAudioProcessorEditor::newSession()
{
    // Held for the whole build, so the processor never sees a half-built session.
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    tabBar.addTab ("New Session", ZARN_BLACK, -1);
    // The new tab is always appended, so its index is the last one.
    const auto tabIndex = tabBar.getNumTabs() - 1;

    auto* sessions = findOrCreateList ("SessionList");
    auto* session = sessions->createNewChildElement ("Session");
    // The tab button carries the session node, which ties this tab to this session.
    bindNode (*tabBar.getTabButton (tabIndex), session);

    appendNewProprietaryId (*session->createNewChildElement ("SessionId"));
    const auto reference = makeNewReference (*sessions, "O-", "SessionReference");
    addTextChild (*session, "SessionReference", reference);

    // The value elements stay without content here: showing the new session
    // below gives them their text nodes and binds the session widgets to them.
    for (auto* tag : { "SessionType", "StartDateTime", "VenueName", "VenueAddress", "TerritoryCode", "VenueRoom" })
        session->createNewChildElement (tag);

    addTextChild (*session, "IsAnalogSession", "false");
    session->createNewChildElement ("BitDepth");
    session->createNewChildElement ("SamplingRate");

    auto* timecode = session->createNewChildElement ("Timecode");
    addTextChild (*timecode, "TimecodeType", "SMPTE");
    timecode->createNewChildElement ("FrameRate");
    addTextChild (*timecode, "IsDropFrame", "false");

    session->createNewChildElement ("Comment");

    // Today's date with the time fixed at midnight, written in the ISO form with a T separator.
    accessTextElement (session, "StartDateTime")->setText (juce::Time::getCurrentTime().formatted ("%Y-%m-%dT00:00:00"));

    // Fixed literal references to the first project, data carrier and sound recording entries.
    addTextChild (*session, "SessionProjectReference", "J-00001");
    addTextChild (*session, "SessionDataCarrierReference", "D-00001");
    addTextChild (*session, "SessionSoundRecordingReference", "A-00001");

    // The recording gains a link back to the new session. insertAfterRun places it after the
    // recording's project reference and any existing session references, so earlier links keep
    // their order.
    auto* recordingReference = new juce::XmlElement ("SoundRecordingSessionReference");
    recordingReference->addTextElement (reference);
    insertAfterRun (*getCurrentSoundRecording(), recordingReference,
                    "SoundRecordingProjectReference", "SoundRecordingSessionReference");

    tabBar.setCurrentTabIndex (tabIndex, true);

    // Bind the session widgets to the new session now rather than when the tab
    // bar's notification arrives, so no edit can reach the previous session.
    clearForm (false);
    populateSession();

    // Runs last, once the session holds its reference and is bound to its tab.
    updateSessionTitles();
}

//==============================================================================
void TalvenorAudioProcessorEditor::newSongwriter()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    // The row stays owned here until addNewCell takes it.
    auto row = std::make_unique<SongwriterCell>();
    auto* party = appendNewParty (*findOrCreateList ("PartyList"));
    bindNode (*row, party);

    bindPartyFields (*party, row->nameField, row->isniField, row->publisherField, row->proField);

    // The musical work names the party through the party's reference text, and Role starts empty.
    auto* reference = getCurrentMusicalWork()->createNewChildElement ("ContributorReference");
    addTextChild (*reference, "MusicalWorkContributorReference", readChildText (*party, "PartyReference"));
    auto* role = addTextChild (*reference, "Role", {});
    bindContributorReference (*row, reference);

    // The box binds to Role's text node, not to the Role element.
    bindNode (row->roleBox, role->getFirstChildElement());
    bindTable (row->roleBox, ZARN_SONGWRITERROLE_AVS);
    listenToRow (*row);

    // Taken before release, because row is null once ownership passes to the list.
    auto& nameField = row->nameField;
    songwriterList.addNewCell (row.release());
    nameField.showEditor();
}

void TalvenorAudioProcessorEditor::newContributor()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* session = getCurrentSession();

    // Without a current session there is nowhere to attach the contributor, so nothing is created.
    if (session == nullptr)
        return;

    auto row = std::make_unique<ContributorCell>();
    auto* party = appendNewParty (*findOrCreateList ("PartyList"));
    bindNode (*row, party);

    bindPartyFields (*party, row->nameField, row->isniField, row->publisherField, row->proField);

    auto* reference = new juce::XmlElement ("ContributorReference");
    addTextChild (*reference, "SessionContributorReference", readChildText (*party, "PartyReference"));
    // Placed after Comment and any existing ContributorReference elements in the session.
    insertAfterRun (*session, reference, "Comment", "ContributorReference");
    bindContributorReference (*row, reference);

    // Four Role children are created, then four InstrumentType children, each bound to one box and
    // given its value table.
    for (auto* box : { &row->roleBox1, &row->roleBox2, &row->roleBox3, &row->roleBox4 })
    {
        bindNode (*box, addTextChild (*reference, "Role", {})->getFirstChildElement());
        bindTable (*box, ZARN_CONTRIBUTORROLE_AVS);
    }

    for (auto* box : { &row->instrumentBox1, &row->instrumentBox2, &row->instrumentBox3, &row->instrumentBox4 })
    {
        bindNode (*box, addTextChild (*reference, "InstrumentType", {})->getFirstChildElement());
        bindTable (*box, ZARN_CONTRIBUTORINSTRUMENT_AVS);
    }

    listenToRow (*row);

    auto& nameField = row->nameField;
    contributorList.addNewCell (row.release());
    nameField.showEditor();
}

//==============================================================================
bool TalvenorAudioProcessorEditor::isPartyReferenced (const juce::String& reference, const juce::XmlElement* skipped)
{
    auto* root = &formDocument();

    // A non-empty reference counts when any element anywhere in the document holds it as its text.
    if (reference.isNotEmpty())
        return namesReference (*root, reference, skipped);

    // An empty reference names nothing, except through a contributor reference
    // that is empty too: that one still matches the party when the form is filled.
    auto anyEmptyReferenceIn = [skipped] (const juce::XmlElement& holder, const juce::String& tag)
    {
        // Only ContributorReference elements directly under a MusicalWork or Session are checked
        // on this path.
        for (auto* contributor : holder.getChildWithTagNameIterator ("ContributorReference"))
            if (contributor != skipped && readChildText (*contributor, tag).isEmpty())
                return true;

        return false;
    };

    if (auto* works = root->getChildByName ("MusicalWorkList"))
        for (auto* work : works->getChildWithTagNameIterator ("MusicalWork"))
            if (anyEmptyReferenceIn (*work, "MusicalWorkContributorReference"))
                return true;

    if (auto* sessions = root->getChildByName ("SessionList"))
        for (auto* session : sessions->getChildWithTagNameIterator ("Session"))
            if (anyEmptyReferenceIn (*session, "SessionContributorReference"))
                return true;

    return false;
}

bool TalvenorAudioProcessorEditor::isPartyStillNeeded (const juce::XmlElement& party, const juce::XmlElement* skipped)
{
    // Either condition keeps the party. A bound widget keeps it even when no reference names it.
    return ! findBoundTo (party).isEmpty() || isPartyReferenced (readChildText (party, "PartyReference"), skipped);
}

void TalvenorAudioProcessorEditor::removeRow (FormViewport& list, juce::Component& row, juce::XmlElement& owner)
{
    // Read before the row is removed, while its bindings can still be found.
    auto* parties = findOrCreateList ("PartyList");
    auto* party = boundNode (row);
    auto* reference = boundContributorReference (row);

    // The row goes first: nothing of it counts as still using what it showed.
    list.removeCell (&row);

    // The row's own reference goes, not the first that names its party; one
    // that another row was built from too stays, as that row is bound into it.
    if (reference != nullptr && owner.containsChildElement (reference) && findBoundTo (*reference).isEmpty())
    {
        // After deletion the pointer is cleared, so the skip argument below never refers to a
        // freed node. A reference that is kept is passed as skipped instead, so it alone does not
        // keep the party.
        deleteNode (owner, *reference);
        reference = nullptr;
    }

    // The party stays while anything else uses it: a widget bound into it (the
    // label field, a songwriter row), or another reference naming it.
    if (party != nullptr && parties->containsChildElement (party) && ! isPartyStillNeeded (*party, reference))
        deleteNode (*parties, *party);
}

bool TalvenorAudioProcessorEditor::rowStillShows (const juce::Component& row, const juce::XmlElement* party,
                                                  const juce::XmlElement* reference, int generation) const
{
    // A changed bindingGeneration means the form was rebound during the prompt. The pointers are
    // then stale even if they compare equal.
    return generation == bindingGeneration && party != nullptr
        && boundNode (row) == party && boundContributorReference (row) == reference;
}

void TalvenorAudioProcessorEditor::removeSongwriter (SongwriterCell* row)
{
    if (row == nullptr)
        return;

    // Everything the check after the prompt needs is captured before the modal loop runs.
    juce::Component::SafePointer<TalvenorAudioProcessorEditor> safeThis (this);
    juce::Component::SafePointer<SongwriterCell> safeRow (row);
    const auto generation = bindingGeneration;
    auto* party = boundNode (*row);
    auto* reference = boundContributorReference (*row);

    if (! prompts->confirm ("Remove Songwriter", "Are you sure you want to remove this songwriter from the project?"))
        return;

    // The box ran a modal loop: the window, the row or the document may be
    // gone, or the row bound to another songwriter.
    if (safeThis == nullptr || safeRow == nullptr || ! rowStillShows (*row, party, reference, generation))
        return;

    const juce::ScopedLock sl (processorRef.getDocumentLock());

    // The party may have been deleted while the prompt was open, for example by another row's
    // removal.
    if (! findOrCreateList ("PartyList")->containsChildElement (party))
        return;

    removeRow (songwriterList, *row, *getCurrentMusicalWork());
}

void TalvenorAudioProcessorEditor::removeContributor (ContributorCell* row)
{
    if (row == nullptr)
        return;

    juce::Component::SafePointer<TalvenorAudioProcessorEditor> safeThis (this);
    juce::Component::SafePointer<ContributorCell> safeRow (row);
    const auto generation = bindingGeneration;
    auto* party = boundNode (*row);
    auto* reference = boundContributorReference (*row);
    // The contributor belongs to the session shown when asked. The removal goes ahead only if that
    // same session is still shown and still in the session list.
    auto* sessionAsked = sessionShown;

    if (! prompts->confirm ("Remove Contributor", "Are you sure you want to remove this contributor from the session?"))
        return;

    if (safeThis == nullptr || safeRow == nullptr || ! rowStillShows (*row, party, reference, generation)
        || sessionShown != sessionAsked || sessionShown == nullptr)
        return;

    const juce::ScopedLock sl (processorRef.getDocumentLock());

    if (! findOrCreateList ("PartyList")->containsChildElement (party)
        || ! findOrCreateList ("SessionList")->containsChildElement (sessionShown))
        return;

    removeRow (contributorList, *row, *sessionShown);
}

void TalvenorAudioProcessorEditor::removeSession()
{
    // At least one session tab always remains.
    if (tabBar.getNumTabs() < 2)
        return;

    juce::Component::SafePointer<TalvenorAudioProcessorEditor> safeThis (this);
    const auto generation = bindingGeneration;
    auto* session = getCurrentSession();

    if (! prompts->confirm ("Remove Session", "Are you sure you want to remove this session from the project?"))
        return;

    if (safeThis == nullptr || generation != bindingGeneration)
        return;

    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* sessions = findOrCreateList ("SessionList");
    auto* parties = findOrCreateList ("PartyList");
    // Read under the lock, after the prompt, so it reflects the tab bar as it is now.
    const auto tabIndex = tabBar.getCurrentTabIndex();

    // The prompt may have changed the tabs or the document, so every precondition is checked
    // again.
    if (tabBar.getNumTabs() < 2 || session == nullptr || session != getCurrentSession()
        || ! sessions->containsChildElement (session))
        return;

    // The contributor rows go with the session: nothing of them counts as
    // still using a party below.
    clearForm (false);

    const auto reference = readChildText (*session, "SessionReference");
    auto* recording = getCurrentSoundRecording();

    // Another tool may give two sessions one reference: the recording's
    // reference goes with the last session carrying it.
    bool carriedByAnother = false;

    // Example: if two sessions both carry "O-00002", removing one leaves the recording's "O-00002"
    // link for the survivor.
    for (auto* other : sessions->getChildWithTagNameIterator ("Session"))
        carriedByAnother = carriedByAnother || (other != session && readChildText (*other, "SessionReference") == reference);

    if (! carriedByAnother)
    {
        // Only the first matching link is deleted, since one link per session is expected.
        for (auto* sessionReference : recording->getChildWithTagNameIterator ("SoundRecordingSessionReference"))
        {
            if (valueText (accessTextChild (sessionReference)) == reference)
            {
                deleteNode (*recording, *sessionReference);
                break;
            }
        }
    }

    juce::StringArray contributorReferences;

    // Collected before the session is deleted; duplicates are dropped.
    for (auto* contributor : session->getChildWithTagNameIterator ("ContributorReference"))
        contributorReferences.addIfNotAlreadyThere (readChildText (*contributor, "SessionContributorReference"));

    // Deleted before the party check, so this session's own references no longer count as uses.
    deleteNode (*sessions, *session);

    // Every party the session named goes, unless something else still uses it.
    juce::Array<juce::XmlElement*> unused;

    // Parties are gathered first and deleted afterwards, so the list is not changed while it is
    // being iterated. No skip is needed because the session is already gone.
    for (auto* party : parties->getChildWithTagNameIterator ("Party"))
        if (contributorReferences.contains (readChildText (*party, "PartyReference")) && ! isPartyStillNeeded (*party, nullptr))
            unused.add (party);

    for (auto* party : unused)
        deleteNode (*parties, *party);

    tabBar.removeTab (tabIndex, false);
    // The previous tab is selected. For example, removing tab 2 selects tab 1, and removing tab 0
    // selects the new tab 0.
    tabBar.setCurrentTabIndex (tabIndex == 0 ? 0 : tabIndex - 1, true);

    // Rebinds the session widgets to the newly selected session.
    populateSession();
}
