#include "PluginEditor.h"

#include "../XmlAccess.h"
#include "../ZarnConstants.h"
#include "../ZarnTables.h"
#include "ContributorCell.h"
#include "SongwriterCell.h"

#include <array>
#include <unordered_set>
#include <vector>

namespace
{
    /** Turns the editor's populating flag on, and off again on the way out
        (not back to what it was): every fill ends with the flag off. */
    struct PopulatingOnThenOff
    {
        explicit PopulatingOnThenOff (bool& flagToUse) : flag (flagToUse)   { flag = true; }
        ~PopulatingOnThenOff()                                              { flag = false; }

        bool& flag;
    };

    /** xs:boolean: "true" or "1", blanks around it allowed; letter case is
        forgiven, as other software writes "True". */
    bool isStoredTrue (const juce::String& text)
    {
        const auto trimmed = text.trim();
        return trimmed.equalsIgnoreCase ("true") || trimmed == "1";
    }

    /** A songwriter or contributor row's fields that show its party. */
    template <typename Row>
    std::array<FormField*, 4> partyFieldsOf (Row& row)
    {
        return { &row.isniField, &row.publisherField, &row.proField, &row.nameField };
    }

    using ReferenceSet = std::unordered_set<juce::String>;

    /** Each ContributorReference of owner with the party reference it names. */
    std::vector<std::pair<juce::XmlElement*, juce::String>> contributorReferences (juce::XmlElement& owner,
                                                                                   const juce::String& tag,
                                                                                   ReferenceSet& named)
    {
        std::vector<std::pair<juce::XmlElement*, juce::String>> references;

        for (auto* reference : owner.getChildWithTagNameIterator ("ContributorReference"))
        {
            auto* node = accessTextElement (reference, tag);
            references.emplace_back (reference, node->isTextElement() ? node->getText() : juce::String());
            named.insert (references.back().second);
        }

        return references;
    }

    /** A row to show: a party and the ContributorReference naming it. */
    struct RowNodes
    {
        juce::XmlElement* party;
        juce::XmlElement* reference;
    };

    /** The rows that owner's ContributorReferences (their party reference under
        tag) show, in document order: one for each party carrying a reference. */
    std::vector<RowNodes> rowsNamedBy (juce::XmlElement& owner, const juce::String& tag, juce::XmlElement& parties)
    {
        ReferenceSet named;
        const auto references = contributorReferences (owner, tag, named);
        // Only the parties the owner names: a session names a few of many.
        const ReferenceIndex partiesOf (parties, "Party", "PartyReference", &named);
        std::vector<RowNodes> rows;

        for (auto& [reference, partyReference] : references)
            for (auto* party : partiesOf.find (partyReference))
                rows.push_back ({ party, reference });

        return rows;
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
    box.populate (stored.isEmpty() ? juce::String() : currentChoiceText (stored + unit));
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
    // Showing never rewrites the stored answer; only a click does.
    toggle.setToggleState (isStoredTrue (valueText (node)), juce::dontSendNotification);
    bindNode (toggle, node);
}

//==============================================================================
void TalvenorAudioProcessorEditor::populateForm (int tabToShow)
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    // The tabs are removed, added and titled, and laid out once.
    const SessionTabBar::ScopedBatch tabBatch (tabBar);

    // Bound to a document still (a refill without a replacement): what is
    // being typed or picked goes into it first.
    detachFromDocument();
    boundDocument = processorRef.getDocument();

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
    showText (projectArtist, accessValueNode (project, "ProjectArtist"));
    showText (projectTitle, accessValueNode (project, "Title"));
    bindLabelParty();
    showText (projectId, accessValueNode (findOrCreateChild (project, "ProjectId"), "ProprietaryId"));
    showText (projectComments, accessValueNode (project, "Comment"));

    auto* recording = getCurrentSoundRecording();
    auto* title = findOrCreateChild (recording, "Title");
    showText (recordingTitle, accessValueNode (title, "TitleText"));
    showText (recordingSubtitle, accessValueNode (title, "SubTitle"));

    auto* duration = accessValueNode (recording, "Duration");
    recordingDuration.populate (valueText (duration).replace ("PT", {}).replace ("H", ":").replace ("M", ":").replace ("S", {}));
    bindNode (recordingDuration, duration);

    showText (recordingIsrc, accessValueNode (findOrCreateChild (recording, "SoundRecordingId"), "ISRC"));
    showToggle (recordingContainsSamples, accessValueNode (recording, "ContainsSamples"));
    showText (recordingComments, accessValueNode (recording, "Comment"));

    auto index = 0;

    for (auto* session : sessions->getChildWithTagNameIterator ("Session"))
    {
        tabBar.addTab ("New Session", ZARN_BLACK, index);
        bindNode (*tabBar.getTabButton (index), session);
        ++index;
    }

    tabBar.setCurrentTabIndex (juce::isPositiveAndBelow (tabToShow, index) ? tabToShow : 0, false);

    populateSongwriters();
    populateSession();
    updateSessionTitles();

    populating = false;
}

void TalvenorAudioProcessorEditor::bindLabelParty()
{
    const auto reference = valueText (accessValueNode (getCurrentProject(), "Label"));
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
        appendNewProprietaryId (*labelParty->createNewChildElement ("PartyId"));

    showText (projectLabel, accessValueNode (findOrCreateChild (labelParty, "PartyName"), "FullName"));
}

//==============================================================================
void TalvenorAudioProcessorEditor::clearForm (bool clearTabs)
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    releaseSessionPart();

    const PopulatingOnThenOff scope (populating);

    contributorList.clearCells();
    clearSessionWidgets();

    if (clearTabs)
        tabBar.clearTabs();
}

void TalvenorAudioProcessorEditor::clearSessionWidgets()
{
    for (auto* field : { &sessionDate, &sessionVenue, &sessionLocation })
        field->clear();

    for (auto* box : { &sessionBitDepth, &sessionSampleRate, &sessionType })
        box->clear();

    sessionRoom.clear();

    for (auto* box : { &sessionCountry, &sessionFrameRate })
        box->clear();

    sessionDropFrame.setToggleState (false, juce::dontSendNotification);
    sessionComments.clear();
}

void TalvenorAudioProcessorEditor::populateSession()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());
    const PopulatingOnThenOff scope (populating);

    auto* session = getCurrentSession();

    if (session == nullptr)
        return;

    showText (sessionType, accessValueNode (session, "SessionType"));

    auto* date = accessValueNode (session, "StartDateTime");
    sessionDate.populate (dateOnly (valueText (date)));
    bindNode (sessionDate, date);
    sessionDate.validateInput();

    showText (sessionVenue, accessValueNode (session, "VenueName"));
    showText (sessionLocation, accessValueNode (session, "VenueAddress"));
    showCode (sessionCountry, accessValueNode (session, "TerritoryCode"), ZARN_COUNTRY_AVS);
    showText (sessionRoom, accessValueNode (session, "VenueRoom"));
    showWithUnit (sessionBitDepth, accessValueNode (session, "BitDepth"), "-bit");
    showWithUnit (sessionSampleRate, accessValueNode (session, "SamplingRate"), "kHz");

    auto* timecode = findOrCreateChild (session, "Timecode");
    showWithUnit (sessionFrameRate, accessValueNode (timecode, "FrameRate"), "fps");
    showToggle (sessionDropFrame, accessValueNode (timecode, "IsDropFrame"));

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
        showCode (sessionDataCarrier, accessValueNode (carrier, "DataCarrierType"), ZARN_SESSIONDATACARRIER_AVS);
    }
    else
    {
        sessionDataCarrier.clear();
        unbindNode (sessionDataCarrier);
    }

    showText (sessionComments, accessValueNode (session, "Comment"));

    populateContributors();
    sessionShown = session;
}

void TalvenorAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    // The tab bar also notifies after a refill that already showed this session.
    if (getCurrentSession() == sessionShown && sessionShown != nullptr)
        return;

    // The contributor rows stay: populateSession binds them to the newly shown
    // session's references, which costs far less than building them again.
    releaseSessionPart();

    {
        const PopulatingOnThenOff scope (populating);
        clearSessionWidgets();
    }

    populateSession();
}

void TalvenorAudioProcessorEditor::updateSessionTitles()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());
    const SessionTabBar::ScopedBatch tabBatch (tabBar);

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
    // Tags made once: every row of every session switch reads them.
    static const juce::String partyIdTag ("PartyId"), isniTag ("ISNI"), publisherTag ("Publisher"),
                              companyNameTag ("CompanyName"), societyTag ("AuthorsSociety"), partyNameTag ("PartyName"),
                              fullNameTag ("FullName"), isOrganizationTag ("IsOrganization");

    showText (isni, accessValueNode (findOrCreateChild (&party, partyIdTag), isniTag));
    showText (publisher, accessValueNode (findOrCreateChild (&party, publisherTag), companyNameTag));
    showText (pro, accessValueNode (findOrCreateChild (&party, societyTag), companyNameTag));
    showText (name, accessValueNode (findOrCreateChild (&party, partyNameTag), fullNameTag));

    auto* isOrganization = findOrCreateChild (&party, isOrganizationTag);
    party.removeChildElement (isOrganization, false);
    party.addChildElement (isOrganization);
}

// The rows already in the list are bound anew in order; only the difference is
// built or deleted, and the list starts at its top as after a fill from scratch.
template <typename Row, typename Rows>
void TalvenorAudioProcessorEditor::showRows (FormViewport& list, const Rows& rows)
{
    {
        const FormViewport::ScopedBatch batch (list);
        auto shown = 0;

        for (const auto& nodes : rows)
        {
            if (auto* row = dynamic_cast<Row*> (list.getCell (shown)))
            {
                bindRow (*row, *nodes.party, *nodes.reference);
            }
            else
            {
                auto newRow = std::make_unique<Row>();
                bindRow (*newRow, *nodes.party, *nodes.reference);
                listenToRow (*newRow);
                list.addNewCell (newRow.release());
            }

            ++shown;
        }

        while (list.getNumCells() > shown)
            list.removeCell (list.getCell (list.getNumCells() - 1));
    }

    list.setViewPosition (0, 0);
}

template <typename Row>
void TalvenorAudioProcessorEditor::bindRowToParty (Row& row, juce::XmlElement& party, juce::XmlElement& reference)
{
    bindNode (row, &party);
    bindContributorReference (row, &reference);

    // A row shown before keeps nothing of it. A value equal to the one shown
    // before is no change of the text, so the check a new field makes when it
    // gets its text is made here.
    for (auto* field : partyFieldsOf (row))
        field->forgetShownValue();

    bindPartyFields (party, row.nameField, row.isniField, row.publisherField, row.proField);

    for (auto* field : partyFieldsOf (row))
        if (field->getValidator() != nullptr)
            field->validateInput();
}

void TalvenorAudioProcessorEditor::populateSongwriters()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* work = getCurrentMusicalWork();
    auto* parties = findOrCreateList ("PartyList");

    const auto rows = work->getChildByName ("ContributorReference") == nullptr
                          ? std::vector<RowNodes>()
                          : rowsNamedBy (*work, "MusicalWorkContributorReference", *parties);

    showRows<SongwriterCell> (songwriterList, rows);
}

void TalvenorAudioProcessorEditor::bindRow (SongwriterCell& row, juce::XmlElement& party, juce::XmlElement& reference)
{
    bindRowToParty (row, party, reference);
    showCode (row.roleBox, accessValueNode (&reference, "Role"), ZARN_SONGWRITERROLE_AVS);
    bindTable (row.roleBox, ZARN_SONGWRITERROLE_AVS);
}

void TalvenorAudioProcessorEditor::listenToRow (SongwriterCell& row)
{
    for (auto* field : partyFieldsOf (row))
        field->addListener (this);

    row.roleBox.addListener (this);
    row.removeButton.addListener (this);
}

void TalvenorAudioProcessorEditor::listenToRow (ContributorCell& row)
{
    for (auto* field : partyFieldsOf (row))
        field->addListener (this);

    for (auto* box : { &row.roleBox1, &row.roleBox2, &row.roleBox3, &row.roleBox4,
                       &row.instrumentBox1, &row.instrumentBox2, &row.instrumentBox3, &row.instrumentBox4 })
        box->addListener (this);

    row.removeButton.addListener (this);
}

void TalvenorAudioProcessorEditor::populateContributors()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    auto* session = getCurrentSession();

    const auto rows = session == nullptr || session->getChildByName ("ContributorReference") == nullptr
                          ? std::vector<RowNodes>()
                          : rowsNamedBy (*session, "SessionContributorReference", *findOrCreateList ("PartyList"));

    showRows<ContributorCell> (contributorList, rows);
}

void TalvenorAudioProcessorEditor::bindRow (ContributorCell& row, juce::XmlElement& party, juce::XmlElement& reference)
{
    bindRowToParty (row, party, reference);

    FormComboBox* roleBoxes[] = { &row.roleBox1, &row.roleBox2, &row.roleBox3, &row.roleBox4 };
    FormComboBox* const instrumentBoxes[4] = { &row.instrumentBox1, &row.instrumentBox2, &row.instrumentBox3, &row.instrumentBox4 };

    // Every shown reference holds at least four roles, and roles come before
    // instruments: a missing one goes right behind the last role there is, or
    // before the first instrument when there is none.
    juce::XmlElement* role = reference.getChildByName ("Role");

    if (role == nullptr)
    {
        role = new juce::XmlElement ("Role");

        if (auto* instrument = reference.getChildByName ("InstrumentType"))
            reference.insertChildElement (role, indexOfChild (reference, *instrument));
        else
            reference.addChildElement (role);
    }

    juce::StringArray roleTexts;

    for (auto n = 1; n <= 4; ++n)
    {
        if (n > 1)
        {
            auto* next = role->getNextElementWithTagName ("Role");

            if (next == nullptr)
            {
                next = new juce::XmlElement ("Role");
                insertChildAfter (reference, next, *role);
            }

            role = next;
        }

        auto* node = accessTextChild (role);
        roleTexts.add (valueText (node));

        auto& box = *roleBoxes[n - 1];
        showCode (box, node, ZARN_CONTRIBUTORROLE_AVS);
        bindTable (box, ZARN_CONTRIBUTORROLE_AVS);
    }

    bindInstruments (reference, roleTexts, instrumentBoxes);
}

void TalvenorAudioProcessorEditor::bindInstruments (juce::XmlElement& reference, const juce::StringArray& roleTexts,
                                                    FormComboBox* const (&boxes)[4])
{
    // The k-th "Musician" role shows the k-th stored instrument that is not
    // empty, wherever it is stored. Nothing is moved or deleted: instruments
    // the form cannot show stay as they are, and the same reference shown in a
    // second row binds that row to the very same nodes.
    juce::Array<juce::XmlElement*> stored;

    for (auto* instrument : reference.getChildWithTagNameIterator ("InstrumentType"))
        stored.add (instrument);

    juce::Array<bool> taken;
    taken.insertMultiple (0, false, stored.size());
    juce::XmlElement* slots[4] = {};
    auto nextInstrument = 0;

    for (auto n = 0; n < 4; ++n)
    {
        if (roleTexts[n] != "Musician")
            continue;

        while (nextInstrument < stored.size() && stored[nextInstrument]->getAllSubText().isEmpty())
            ++nextInstrument;

        if (nextInstrument < stored.size())
        {
            slots[n] = stored[nextInstrument];
            taken.set (nextInstrument++, true);
        }
    }

    // Every other box gets an empty instrument of its own: an unused empty one
    // in stored order, else a new one after the last instrument.
    for (auto n = 0; n < 4; ++n)
    {
        if (slots[n] != nullptr)
            continue;

        for (auto i = 0; i < stored.size() && slots[n] == nullptr; ++i)
        {
            if (! taken[i] && stored[i]->getAllSubText().isEmpty())
            {
                slots[n] = stored[i];
                taken.set (i, true);
            }
        }

        if (slots[n] == nullptr)
        {
            auto* added = new juce::XmlElement ("InstrumentType");

            if (stored.isEmpty())
                reference.addChildElement (added);
            else
                insertChildAfter (reference, added, *stored.getLast());

            stored.add (added);
            taken.add (true);
            slots[n] = added;
        }
    }

    for (auto n = 0; n < 4; ++n)
    {
        auto* node = accessTextChild (slots[n]);
        auto& box = *boxes[n];

        if (roleTexts[n] == "Musician")
        {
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
    }
}
