#include "PluginEditor.h"

#include "../XmlAccess.h"
#include "../ZarnConstants.h"
#include "../ZarnTables.h"
#include "ContributorCell.h"
#include "SongwriterCell.h"

#include <map>
#include <vector>

namespace
{
    /** Scoped setting of the editor's populating flag; clears it on the way out,
        as every fill ends with the flag off. */
    struct PopulatingScope
    {
        explicit PopulatingScope (bool& flagToUse) : flag (flagToUse)   { flag = true; }
        ~PopulatingScope()                                              { flag = false; }

        bool& flag;
    };

    /** Each reference's parties in document order, from one walk over the party
        list, so that filling n rows does not walk it n times. Reads every party's
        reference as accessTextElement does, which adds the missing ones. */
    std::map<juce::String, std::vector<juce::XmlElement*>> partiesByReference (juce::XmlElement& parties)
    {
        std::map<juce::String, std::vector<juce::XmlElement*>> byReference;

        for (auto* party : parties.getChildWithTagNameIterator ("Party"))
        {
            const auto* reference = accessTextElement (party, "PartyReference");
            byReference[reference->isTextElement() ? reference->getText() : juce::String()].push_back (party);
        }

        return byReference;
    }
}

//==============================================================================
juce::String TalvenorAudioProcessorEditor::valueText (const juce::XmlElement* node)
{
    return node != nullptr && node->isTextElement() ? node->getText() : juce::String();
}

juce::String TalvenorAudioProcessorEditor::dateOnly (const juce::String& storedDate)
{
    return storedDate.upToFirstOccurrenceOf ("T", false, true);
}

void TalvenorAudioProcessorEditor::showText (FormField& field, juce::XmlElement* node)
{
    field.populate (valueText (node));
    bindNode (field, node);
}

void TalvenorAudioProcessorEditor::showText (FormComboBox& box, juce::XmlElement* node)
{
    box.populate (valueText (node));
    bindNode (box, node);
}

void TalvenorAudioProcessorEditor::showWithUnit (FormComboBox& box, juce::XmlElement* node, const juce::String& unit)
{
    const auto stored = valueText (node);
    box.populate (stored.isEmpty() ? juce::String() : stored + unit);
    bindNode (box, node);
}

void TalvenorAudioProcessorEditor::showCode (FormComboBox& box, juce::XmlElement* node, const juce::StringArray& table)
{
    const auto stored = valueText (node);
    const auto row = stored.isEmpty() ? -1 : table.indexOf (stored);

    if (row >= 0)
        box.setSelectedItemIndex (row + 1, juce::dontSendNotification);
    else
        box.clear();

    bindNode (box, node);
}

void TalvenorAudioProcessorEditor::showToggle (juce::ToggleButton& toggle, juce::XmlElement* node)
{
    const auto on = valueText (node) == "true";

    if (! on && node != nullptr && node->isTextElement())
        node->setText ("false");

    toggle.setToggleState (on, juce::dontSendNotification);
    bindNode (toggle, node);
}

//==============================================================================
void TalvenorAudioProcessorEditor::populateForm()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* sessions = findOrCreateList ("SessionList");

    // The tabs may still point into a replaced document: drop them before the
    // first session is added and the titles are read.
    if (sessions->getChildByName ("Session") == nullptr)
    {
        clearForm (true);
        newSession();
    }

    clearForm (true);
    populating = true;

    auto* project = getCurrentProject();
    showText (projectArtist, accessTextElement (project, "ProjectArtist"));
    showText (projectTitle, accessTextElement (project, "Title"));
    bindLabelParty();
    showText (projectId, accessTextElement (findOrAppendChild (*project, "ProjectId"), "ProprietaryId"));
    showText (projectComments, accessTextElement (project, "Comment"));

    auto* recording = getCurrentSoundRecording();
    auto* title = findOrAppendChild (*recording, "Title");
    showText (recordingTitle, accessTextElement (title, "TitleText"));
    showText (recordingSubtitle, accessTextElement (title, "SubTitle"));

    auto* duration = accessTextElement (recording, "Duration");
    recordingDuration.populate (valueText (duration).replace ("PT", {}).replace ("H", ":").replace ("M", ":").replace ("S", {}));
    bindNode (recordingDuration, duration);

    showText (recordingIsrc, accessTextElement (findOrAppendChild (*recording, "SoundRecordingId"), "ISRC"));
    showToggle (recordingContainsSamples, accessTextElement (recording, "ContainsSamples"));
    showText (recordingComments, accessTextElement (recording, "Comment"));

    auto index = 0;

    for (auto* session : sessions->getChildWithTagNameIterator ("Session"))
    {
        tabBar.addTab ("New Session", ZARN_BLACK, index);
        bindNode (*tabBar.getTabButton (index), session);
        ++index;
    }

    tabBar.setCurrentTabIndex (0, false);

    songwriterList.clearCells();
    populateSongwriters();
    populateSession();
    updateSessionTitles();

    populating = false;
}

void TalvenorAudioProcessorEditor::bindLabelParty()
{
    const auto reference = valueText (accessTextElement (getCurrentProject(), "Label"));
    juce::XmlElement* labelParty = nullptr;

    if (reference.isNotEmpty())
    {
        for (auto* party : findOrCreateList ("PartyList")->getChildWithTagNameIterator ("Party"))
        {
            if (valueText (accessTextElement (party, "PartyReference")) == reference)
            {
                labelParty = party;
                break;
            }
        }
    }

    if (labelParty == nullptr)
    {
        projectLabel.clear();
        unbindNode (projectLabel);
        return;
    }

    if (labelParty->getChildByName ("PartyId") == nullptr)
    {
        auto* id = labelParty->createNewChildElement ("PartyId")->createNewChildElement ("ProprietaryId");
        id->setAttribute ("Namespace", "KVX");
        id->addTextElement (juce::Uuid().toString());
    }

    showText (projectLabel, accessTextElement (findOrAppendChild (*labelParty, "PartyName"), "FullName"));
}

//==============================================================================
void TalvenorAudioProcessorEditor::clearForm (bool clearTabs)
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());
    const PopulatingScope scope (populating);

    contributorList.clearCells();

    for (auto* field : { &sessionName, &sessionVenue, &sessionLocation })
    {
        unbindNode (*field);
        field->clear();
    }

    for (auto* box : { &sessionBitDepth, &sessionSampleRate, &sessionType })
    {
        unbindNode (*box);
        box->clear();
    }

    unbindNode (sessionRoom);
    sessionRoom.clear();

    for (auto* box : { &sessionCountry, &sessionFrameRate })
    {
        unbindNode (*box);
        box->clear();
    }

    unbindNode (sessionDropFrame);
    sessionDropFrame.setToggleState (false, juce::dontSendNotification);

    unbindNode (sessionComments);
    sessionComments.clear();

    sessionShown = nullptr;

    if (clearTabs)
        tabBar.clearTabs();
}

void TalvenorAudioProcessorEditor::populateSession()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());
    const PopulatingScope scope (populating);

    auto* session = getCurrentSession();

    if (session == nullptr)
        return;

    showText (sessionType, accessTextElement (session, "SessionType"));

    auto* date = accessTextElement (session, "StartDateTime");
    sessionName.populate (dateOnly (valueText (date)));
    bindNode (sessionName, date);
    sessionName.validateInput();

    showText (sessionVenue, accessTextElement (session, "VenueName"));
    showText (sessionLocation, accessTextElement (session, "VenueAddress"));
    showCode (sessionCountry, accessTextElement (session, "TerritoryCode"), ZARN_COUNTRY_AVS);
    showText (sessionRoom, accessTextElement (session, "VenueRoom"));
    showWithUnit (sessionBitDepth, accessTextElement (session, "BitDepth"), "-bit");
    showWithUnit (sessionSampleRate, accessTextElement (session, "SamplingRate"), "kHz");

    auto* timecode = findOrAppendChild (*session, "Timecode");
    showWithUnit (sessionFrameRate, accessTextElement (timecode, "FrameRate"), "fps");
    showToggle (sessionDropFrame, accessTextElement (timecode, "IsDropFrame"));

    juce::XmlElement* carrier = nullptr;

    for (auto* child : findOrCreateList ("DataCarrierList")->getChildIterator())
    {
        if (! child->isTextElement())
        {
            carrier = child;
            break;
        }
    }

    if (carrier != nullptr)
    {
        showCode (sessionDataCarrier, accessTextElement (carrier, "DataCarrierType"), ZARN_SESSIONDATACARRIER_AVS);
    }
    else
    {
        sessionDataCarrier.clear();
        unbindNode (sessionDataCarrier);
    }

    showText (sessionComments, accessTextElement (session, "Comment"));

    populateContributors();
    sessionShown = session;
}

void TalvenorAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    // The tab bar also notifies after a refill that already showed this session.
    if (getCurrentSession() == sessionShown && sessionShown != nullptr)
        return;

    clearForm (false);
    populateSession();
}

void TalvenorAudioProcessorEditor::updateSessionTitles()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    for (auto i = 0; i < tabBar.getNumTabs(); ++i)
    {
        auto* session = boundNode (*tabBar.getTabButton (i));

        if (session == nullptr)
            continue;

        auto title = valueText (accessTextElement (session, "SessionType"));

        if (title.isEmpty())
            title = "New Session";

        const auto date = valueText (accessTextElement (session, "StartDateTime"));

        if (date.isNotEmpty())
            title << " (" << dateOnly (date) << ")";

        tabBar.setTabName (i, title);
    }
}

//==============================================================================
void TalvenorAudioProcessorEditor::bindPartyFields (juce::XmlElement& party, FormField& name, FormField& isni,
                                                    FormField& publisher, FormField& pro)
{
    showText (isni, accessTextElement (findOrAppendChild (party, "PartyId"), "ISNI"));
    showText (publisher, accessTextElement (findOrAppendChild (party, "Publisher"), "CompanyName"));
    showText (pro, accessTextElement (findOrAppendChild (party, "AuthorsSociety"), "CompanyName"));
    showText (name, accessTextElement (findOrAppendChild (party, "PartyName"), "FullName"));

    for (auto* field : { &isni, &publisher, &pro, &name })
        field->addListener (this);

    auto* isOrganization = findOrAppendChild (party, "IsOrganization");
    party.removeChildElement (isOrganization, false);
    party.addChildElement (isOrganization);
}

void TalvenorAudioProcessorEditor::populateSongwriters()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());
    const FormViewport::ScopedBatch batch (songwriterList);

    auto* work = getCurrentMusicalWork();
    auto* parties = findOrCreateList ("PartyList");

    if (work->getChildByName ("ContributorReference") == nullptr)
        return;

    const auto partiesOf = partiesByReference (*parties);

    for (auto* reference : work->getChildWithTagNameIterator ("ContributorReference"))
    {
        const auto partyReference = valueText (accessTextElement (reference, "MusicalWorkContributorReference"));

        if (const auto found = partiesOf.find (partyReference); found != partiesOf.end())
            for (auto* party : found->second)
                addSongwriterRow (*party, *reference);
    }
}

void TalvenorAudioProcessorEditor::addSongwriterRow (juce::XmlElement& party, juce::XmlElement& reference)
{
    auto row = std::make_unique<SongwriterCell>();
    bindNode (*row, &party);
    bindPartyFields (party, row->nameField, row->isniField, row->publisherField, row->proField);

    showCode (row->roleBox, accessTextElement (&reference, "Role"), ZARN_SONGWRITERROLE_AVS);
    bindTable (row->roleBox, ZARN_SONGWRITERROLE_AVS);
    row->roleBox.addListener (this);
    row->removeButton.addListener (this);

    songwriterList.addNewCell (row.release());
}

void TalvenorAudioProcessorEditor::populateContributors()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());
    const FormViewport::ScopedBatch batch (contributorList);

    auto* session = getCurrentSession();

    if (session == nullptr)
        return;

    auto* parties = findOrCreateList ("PartyList");

    if (session->getChildByName ("ContributorReference") == nullptr)
        return;

    const auto partiesOf = partiesByReference (*parties);

    for (auto* reference : session->getChildWithTagNameIterator ("ContributorReference"))
    {
        const auto partyReference = valueText (accessTextElement (reference, "SessionContributorReference"));

        if (const auto found = partiesOf.find (partyReference); found != partiesOf.end())
            for (auto* party : found->second)
                addContributorRow (*party, *reference);
    }
}

void TalvenorAudioProcessorEditor::addContributorRow (juce::XmlElement& party, juce::XmlElement& reference)
{
    auto row = std::make_unique<ContributorCell>();
    bindNode (*row, &party);
    bindPartyFields (party, row->nameField, row->isniField, row->publisherField, row->proField);

    FormComboBox* roleBoxes[] = { &row->roleBox1, &row->roleBox2, &row->roleBox3, &row->roleBox4 };
    FormComboBox* instrumentBoxes[] = { &row->instrumentBox1, &row->instrumentBox2, &row->instrumentBox3, &row->instrumentBox4 };

    // Every shown reference holds at least four roles; missing ones are added
    // right behind the roles that exist.
    juce::XmlElement* role = reference.getChildByName ("Role");

    if (role == nullptr)
        role = reference.createNewChildElement ("Role");

    juce::StringArray roleTexts;

    for (auto n = 1; n <= 4; ++n)
    {
        if (n > 1)
        {
            auto* next = role->getNextElementWithTagName ("Role");

            if (next == nullptr)
            {
                next = new juce::XmlElement ("Role");
                reference.insertChildElement (next, n + 1);
            }

            role = next;
        }

        auto* node = accessTextChild (role);
        roleTexts.add (valueText (node));

        auto& box = *roleBoxes[n - 1];
        showCode (box, node, ZARN_CONTRIBUTORROLE_AVS);
        bindTable (box, ZARN_CONTRIBUTORROLE_AVS);
        box.addListener (this);
    }

    // Instruments go, in order, to the roles that are "Musician"; the reference
    // ends with exactly four of them.
    juce::StringArray instruments;
    juce::Array<juce::XmlElement*> oldInstruments;

    for (auto* instrument : reference.getChildWithTagNameIterator ("InstrumentType"))
    {
        oldInstruments.add (instrument);

        if (instrument->getAllSubText().isNotEmpty())
            instruments.add (instrument->getAllSubText());
    }

    for (auto* instrument : oldInstruments)
        reference.removeChildElement (instrument, true);

    juce::Array<juce::XmlElement*> newInstruments;

    for (auto n = 0; n < 4; ++n)
        newInstruments.add (reference.createNewChildElement ("InstrumentType"));

    for (auto n = 0; n < 4; ++n)
    {
        auto* node = accessTextChild (newInstruments[n]);
        auto& box = *instrumentBoxes[n];

        if (roleTexts[n] == "Musician")
        {
            node->setText (instruments[0]);
            instruments.remove (0);
            showCode (box, node, ZARN_CONTRIBUTORINSTRUMENT_AVS);
            box.setEnabled (true);
        }
        else
        {
            box.clear();
            box.setEnabled (false);
            bindNode (box, node);
        }

        bindTable (box, ZARN_CONTRIBUTORINSTRUMENT_AVS);
        box.addListener (this);
    }

    row->removeButton.addListener (this);
    contributorList.addNewCell (row.release());
}
