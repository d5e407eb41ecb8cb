#include "PluginEditor.h"

#include "../References.h"
#include "../XmlAccess.h"
#include "../ZarnConstants.h"
#include "../ZarnTables.h"
#include "ContributorCell.h"
#include "SongwriterCell.h"

namespace
{
    juce::XmlElement* addTextChild (juce::XmlElement& parent, const juce::String& tag, const juce::String& text)
    {
        auto* child = parent.createNewChildElement (tag);
        child->addTextElement (text);
        return child;
    }

    /** True when an element below parent, other than a party's own
        PartyReference, holds exactly reference as its text. */
    bool namesReference (const juce::XmlElement& parent, const juce::String& reference)
    {
        for (auto* child : parent.getChildIterator())
        {
            if (child->isTextElement())
                continue;

            if (auto* text = child->getFirstChildElement();
                text != nullptr && text->isTextElement() && text->getText() == reference
                && ! child->hasTagName ("PartyReference"))
                return true;

            if (namesReference (*child, reference))
                return true;
        }

        return false;
    }

    bool isBuiltFrom (const FormViewport& list, const juce::Component& exceptRow, const juce::XmlElement* reference)
    {
        for (int i = 0; i < list.getNumCells(); ++i)
            if (auto* row = list.getCell (i); row != &exceptRow
                && TalvenorAudioProcessorEditor::boundContributorReference (*row) == reference)
                return true;

        return false;
    }

    bool showsParty (const FormViewport& list, const juce::XmlElement* party)
    {
        for (int i = 0; i < list.getNumCells(); ++i)
            if (TalvenorAudioProcessorEditor::boundNode (*list.getCell (i)) == party)
                return true;

        return false;
    }

    /** Inserts element into parent right after the run of elements tagged runTag
        that follows the first element tagged leadTag; appends it when parent
        holds no such place. */
    void insertAfterRun (juce::XmlElement& parent, juce::XmlElement* element,
                         const juce::String& leadTag, const juce::String& runTag)
    {
        auto index = 0;

        for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement(), ++index)
        {
            auto* next = child->getNextElement();

            if (next == nullptr)
                break;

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
        auto* party = partyList.createNewChildElement ("Party");
        const auto reference = makeNewReference (partyList, "P-", "PartyReference");

        auto* partyId = party->createNewChildElement ("PartyId");
        addTextChild (*partyId, "ISNI", {});
        appendNewProprietaryId (*partyId);
        addTextChild (*party, "PartyReference", reference);
        addTextChild (*party->createNewChildElement ("PartyName"), "FullName", {});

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
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    tabBar.addTab ("New Session", ZARN_BLACK, -1);
    const auto tabIndex = tabBar.getNumTabs() - 1;

    auto* sessions = findOrCreateList ("SessionList");
    auto* session = sessions->createNewChildElement ("Session");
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

    accessTextElement (session, "StartDateTime")->setText (juce::Time::getCurrentTime().formatted ("%Y-%m-%dT00:00:00"));

    addTextChild (*session, "SessionProjectReference", "J-00001");
    addTextChild (*session, "SessionDataCarrierReference", "D-00001");
    addTextChild (*session, "SessionSoundRecordingReference", "A-00001");

    auto* recordingReference = new juce::XmlElement ("SoundRecordingSessionReference");
    recordingReference->addTextElement (reference);
    insertAfterRun (*getCurrentSoundRecording(), recordingReference,
                    "SoundRecordingProjectReference", "SoundRecordingSessionReference");

    tabBar.setCurrentTabIndex (tabIndex, true);

    // Bind the session widgets to the new session now rather than when the tab
    // bar's notification arrives, so no edit can reach the previous session.
    clearForm (false);
    populateSession();

    updateSessionTitles();
}

//==============================================================================
void TalvenorAudioProcessorEditor::newSongwriter()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto row = std::make_unique<SongwriterCell>();
    auto* party = appendNewParty (*findOrCreateList ("PartyList"));
    bindNode (*row, party);

    bindPartyFields (*party, row->nameField, row->isniField, row->publisherField, row->proField);

    auto* reference = getCurrentMusicalWork()->createNewChildElement ("ContributorReference");
    addTextChild (*reference, "MusicalWorkContributorReference", readChildText (*party, "PartyReference"));
    auto* role = addTextChild (*reference, "Role", {});
    bindContributorReference (*row, reference);

    bindNode (row->roleBox, role->getFirstChildElement());
    bindTable (row->roleBox, ZARN_SONGWRITERROLE_AVS);
    listenToRow (*row);

    auto& nameField = row->nameField;
    songwriterList.addNewCell (row.release());
    nameField.showEditor();
}

void TalvenorAudioProcessorEditor::newContributor()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* session = getCurrentSession();

    if (session == nullptr)
        return;

    auto row = std::make_unique<ContributorCell>();
    auto* party = appendNewParty (*findOrCreateList ("PartyList"));
    bindNode (*row, party);

    bindPartyFields (*party, row->nameField, row->isniField, row->publisherField, row->proField);

    auto* reference = new juce::XmlElement ("ContributorReference");
    addTextChild (*reference, "SessionContributorReference", readChildText (*party, "PartyReference"));
    insertAfterRun (*session, reference, "Comment", "ContributorReference");
    bindContributorReference (*row, reference);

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
bool TalvenorAudioProcessorEditor::isPartyReferenced (const juce::String& reference) const
{
    auto* root = processorRef.getDocument();

    if (reference.isNotEmpty())
        return namesReference (*root, reference);

    // An empty reference names nothing, except through a contributor reference
    // that is empty too: that one still matches the party when the form is filled.
    auto anyEmptyReferenceIn = [] (const juce::XmlElement& holder, const juce::String& tag)
    {
        for (auto* contributor : holder.getChildWithTagNameIterator ("ContributorReference"))
            if (readChildText (*contributor, tag).isEmpty())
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

bool TalvenorAudioProcessorEditor::isPartyStillNeeded (const juce::XmlElement& party) const
{
    if (showsParty (songwriterList, &party) || showsParty (contributorList, &party))
        return true;

    const auto reference = readChildText (party, "PartyReference");

    // With another party of the same reference, whatever names the reference
    // still finds a party.
    if (auto* parties = processorRef.getDocument()->getChildByName ("PartyList"))
        for (auto* other : parties->getChildWithTagNameIterator ("Party"))
            if (other != &party && readChildText (*other, "PartyReference") == reference)
                return false;

    return isPartyReferenced (reference);
}

void TalvenorAudioProcessorEditor::removeRow (FormViewport& list, juce::Component& row, juce::XmlElement& owner)
{
    auto* parties = findOrCreateList ("PartyList");
    auto* party = boundNode (row);
    auto* reference = boundContributorReference (row);

    // The row's own reference goes, not the first that names its party; one
    // that another row was built from too stays, as that row is bound into it.
    if (reference != nullptr && owner.containsChildElement (reference)
        && ! isBuiltFrom (songwriterList, row, reference) && ! isBuiltFrom (contributorList, row, reference))
        owner.removeChildElement (reference, true);

    list.removeCell (&row);

    if (party != nullptr && parties->containsChildElement (party) && ! isPartyStillNeeded (*party))
        parties->removeChildElement (party, true);
}

void TalvenorAudioProcessorEditor::removeSongwriter (SongwriterCell* row)
{
    if (row == nullptr)
        return;

    juce::Component::SafePointer<TalvenorAudioProcessorEditor> safeThis (this);
    juce::Component::SafePointer<SongwriterCell> safeRow (row);

    if (! prompts->confirm ("Remove Songwriter", "Are you sure you want to remove this songwriter from the project?"))
        return;

    // The box ran a modal loop: the window, the row or the document may be gone.
    if (safeThis == nullptr || safeRow == nullptr)
        return;

    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* parties = findOrCreateList ("PartyList");
    auto* party = boundNode (*row);

    if (party == nullptr || ! parties->containsChildElement (party))
        return;

    removeRow (songwriterList, *row, *getCurrentMusicalWork());
}

void TalvenorAudioProcessorEditor::removeContributor (ContributorCell* row)
{
    if (row == nullptr)
        return;

    juce::Component::SafePointer<TalvenorAudioProcessorEditor> safeThis (this);
    juce::Component::SafePointer<ContributorCell> safeRow (row);
    auto* sessionAsked = getCurrentSession();

    if (! prompts->confirm ("Remove Contributor", "Are you sure you want to remove this contributor from the session?"))
        return;

    if (safeThis == nullptr || safeRow == nullptr)
        return;

    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* parties = findOrCreateList ("PartyList");
    auto* party = boundNode (*row);
    auto* session = getCurrentSession();

    if (party == nullptr || ! parties->containsChildElement (party)
        || session == nullptr || session != sessionAsked
        || ! findOrCreateList ("SessionList")->containsChildElement (session))
        return;

    removeRow (contributorList, *row, *session);
}

void TalvenorAudioProcessorEditor::removeSession()
{
    if (tabBar.getNumTabs() < 2)
        return;

    juce::Component::SafePointer<TalvenorAudioProcessorEditor> safeThis (this);
    auto* session = getCurrentSession();

    if (! prompts->confirm ("Remove Session", "Are you sure you want to remove this session from the project?"))
        return;

    if (safeThis == nullptr)
        return;

    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* sessions = findOrCreateList ("SessionList");
    auto* parties = findOrCreateList ("PartyList");
    const auto tabIndex = tabBar.getCurrentTabIndex();

    if (tabBar.getNumTabs() < 2 || session == nullptr || session != getCurrentSession()
        || ! sessions->containsChildElement (session))
        return;

    // No widget may stay bound into the session or the parties about to go.
    clearForm (false);

    const auto reference = readChildText (*session, "SessionReference");
    auto* recording = getCurrentSoundRecording();

    for (auto* sessionReference : recording->getChildWithTagNameIterator ("SoundRecordingSessionReference"))
    {
        if (valueText (accessTextChild (sessionReference)) == reference)
        {
            recording->removeChildElement (sessionReference, true);
            break;
        }
    }

    juce::StringArray contributorReferences;

    for (auto* contributor : session->getChildWithTagNameIterator ("ContributorReference"))
        contributorReferences.add (readChildText (*contributor, "SessionContributorReference"));

    sessions->removeChildElement (session, true);

    // A party that anything else in the document still names stays.
    for (auto& partyReference : contributorReferences)
    {
        if (isPartyReferenced (partyReference))
            continue;

        for (auto* party : parties->getChildWithTagNameIterator ("Party"))
        {
            if (readChildText (*party, "PartyReference") == partyReference)
            {
                if (showsParty (songwriterList, party))
                    break;

                parties->removeChildElement (party, true);
                break;
            }
        }
    }

    tabBar.removeTab (tabIndex, false);
    tabBar.setCurrentTabIndex (tabIndex == 0 ? 0 : tabIndex - 1, true);

    populateSession();
}
