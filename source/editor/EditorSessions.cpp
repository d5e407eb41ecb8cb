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

    void addProprietaryId (juce::XmlElement& parent)
    {
        auto* id = parent.createNewChildElement ("ProprietaryId");
        id->setAttribute ("Namespace", "KVX");
        id->addTextElement (juce::Uuid().toString());
    }

    /** Reads a reference without creating anything: the text of parent's first
        child tagged tag, when that child begins with text. */
    juce::String readReference (const juce::XmlElement& parent, const juce::String& tag)
    {
        if (auto* child = parent.getChildByName (tag))
            if (auto* node = child->getFirstChildElement(); node != nullptr && node->isTextElement())
                return node->getText();

        return {};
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
        addProprietaryId (*partyId);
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

    juce::XmlElement* textNodeOf (juce::XmlElement& parent, const juce::String& path)
    {
        auto* element = &parent;

        for (auto& tag : juce::StringArray::fromTokens (path, "/", {}))
            element = element->getChildByName (tag);

        return element->getFirstChildElement();
    }
}

//==============================================================================
void TalvenorAudioProcessorEditor::newSession()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    tabBar.addTab ("New Session", ZARN_BLACK, -1);
    const auto tabIndex = tabBar.getNumTabs() - 1;
    const auto onlyTab = tabBar.getNumTabs() == 1;

    auto* sessions = findOrCreateList ("SessionList");
    auto* session = sessions->createNewChildElement ("Session");
    bindNode (*tabBar.getTabButton (tabIndex), session);

    addProprietaryId (*session->createNewChildElement ("SessionId"));
    const auto reference = makeNewReference (*sessions, "O-", "SessionReference");
    addTextChild (*session, "SessionReference", reference);

    // The first session's widgets are bound at once; later sessions keep their
    // value elements empty until their tab is shown.
    auto addValue = [onlyTab] (juce::XmlElement& parent, const juce::String& tag)
    {
        if (onlyTab)
            accessTextElement (&parent, tag);
        else
            parent.createNewChildElement (tag);
    };

    addValue (*session, "SessionType");
    addValue (*session, "StartDateTime");
    addValue (*session, "VenueName");
    addValue (*session, "VenueAddress");
    addValue (*session, "TerritoryCode");
    addValue (*session, "VenueRoom");
    addTextChild (*session, "IsAnalogSession", "false");
    addValue (*session, "BitDepth");
    addValue (*session, "SamplingRate");

    auto* timecode = session->createNewChildElement ("Timecode");
    addTextChild (*timecode, "TimecodeType", "SMPTE");
    addValue (*timecode, "FrameRate");
    addTextChild (*timecode, "IsDropFrame", "false");

    addValue (*session, "Comment");

    if (onlyTab)
    {
        const std::pair<juce::Component*, const char*> bindings[] =
        {
            { &sessionType, "SessionType" },       { &sessionName, "StartDateTime" },
            { &sessionVenue, "VenueName" },        { &sessionLocation, "VenueAddress" },
            { &sessionCountry, "TerritoryCode" },  { &sessionRoom, "VenueRoom" },
            { &sessionBitDepth, "BitDepth" },      { &sessionSampleRate, "SamplingRate" },
            { &sessionFrameRate, "Timecode/FrameRate" }, { &sessionDropFrame, "Timecode/IsDropFrame" },
            { &sessionComments, "Comment" }
        };

        for (auto& [widget, path] : bindings)
            bindNode (*widget, textNodeOf (*session, path));
    }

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
    addTextChild (*reference, "MusicalWorkContributorReference", readReference (*party, "PartyReference"));
    auto* role = addTextChild (*reference, "Role", {});

    bindNode (row->roleBox, role->getFirstChildElement());
    bindTable (row->roleBox, ZARN_SONGWRITERROLE_AVS);
    row->roleBox.addListener (this);
    row->removeButton.addListener (this);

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
    addTextChild (*reference, "SessionContributorReference", readReference (*party, "PartyReference"));
    insertAfterRun (*session, reference, "Comment", "ContributorReference");

    for (auto* box : { &row->roleBox1, &row->roleBox2, &row->roleBox3, &row->roleBox4 })
    {
        bindNode (*box, addTextChild (*reference, "Role", {})->getFirstChildElement());
        bindTable (*box, ZARN_CONTRIBUTORROLE_AVS);
        box->addListener (this);
    }

    for (auto* box : { &row->instrumentBox1, &row->instrumentBox2, &row->instrumentBox3, &row->instrumentBox4 })
    {
        bindNode (*box, addTextChild (*reference, "InstrumentType", {})->getFirstChildElement());
        bindTable (*box, ZARN_CONTRIBUTORINSTRUMENT_AVS);
        box->addListener (this);
    }

    row->removeButton.addListener (this);

    auto& nameField = row->nameField;
    contributorList.addNewCell (row.release());
    nameField.showEditor();
}

//==============================================================================
bool TalvenorAudioProcessorEditor::isPartyReferenced (const juce::String& reference) const
{
    auto* root = processorRef.getDocument();

    auto anyReferenceIn = [&reference] (const juce::XmlElement& holder, const juce::String& tag)
    {
        for (auto* contributor : holder.getChildWithTagNameIterator ("ContributorReference"))
            if (readReference (*contributor, tag) == reference)
                return true;

        return false;
    };

    if (auto* works = root->getChildByName ("MusicalWorkList"))
        for (auto* work : works->getChildWithTagNameIterator ("MusicalWork"))
            if (anyReferenceIn (*work, "MusicalWorkContributorReference"))
                return true;

    if (auto* sessions = root->getChildByName ("SessionList"))
        for (auto* session : sessions->getChildWithTagNameIterator ("Session"))
            if (anyReferenceIn (*session, "SessionContributorReference"))
                return true;

    if (auto* projects = root->getChildByName ("ProjectList"))
        for (auto* project : projects->getChildWithTagNameIterator ("Project"))
            if (readReference (*project, "Label") == reference)
                return true;

    return false;
}

void TalvenorAudioProcessorEditor::removePartyReference (juce::XmlElement& owner, const juce::String& referenceTag,
                                                         juce::XmlElement& party, juce::XmlElement& parties)
{
    const auto reference = valueText (accessTextElement (&party, "PartyReference"));

    for (auto* contributor : owner.getChildWithTagNameIterator ("ContributorReference"))
    {
        if (valueText (accessTextElement (contributor, referenceTag)) == reference)
        {
            owner.removeChildElement (contributor, true);
            break;
        }
    }

    // Another reference to the same party keeps it, or that reference would
    // point at nothing.
    if (! isPartyReferenced (reference))
        parties.removeChildElement (&party, true);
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

    removePartyReference (*getCurrentMusicalWork(), "MusicalWorkContributorReference", *party, *parties);
    songwriterList.removeCell (row);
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

    removePartyReference (*session, "SessionContributorReference", *party, *parties);
    contributorList.removeCell (row);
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

    const auto reference = valueText (accessTextElement (session, "SessionReference"));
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
        contributorReferences.add (valueText (accessTextElement (contributor, "SessionContributorReference")));

    sessions->removeChildElement (session, true);

    // A party that the work, another session or the label still refers to stays.
    for (auto& partyReference : contributorReferences)
    {
        if (isPartyReferenced (partyReference))
            continue;

        for (auto* party : parties->getChildWithTagNameIterator ("Party"))
        {
            if (valueText (accessTextElement (party, "PartyReference")) == partyReference)
            {
                parties->removeChildElement (party, true);
                break;
            }
        }
    }

    tabBar.removeTab (tabIndex, false);
    tabBar.setCurrentTabIndex (tabIndex == 0 ? 0 : tabIndex - 1, true);

    populateSession();
}
