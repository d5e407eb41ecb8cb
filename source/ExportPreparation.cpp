/*
 * Prepares the document for writing to a file. It fills the file header's name and creation time,
 * ties the project's artist to a party, copies that party's reference into the project and the
 * sound recording, and copies the recording's title to the musical work. Optional elements are
 * looked up with findOrCreateChild and then removed when they carry no text, so afterwards each
 * one is either missing or filled. Children are walked with forEachChildTagged, whose visitors
 * here remove only their own children, never the element being visited.
 */
#include "RINDocument.h"
#include "References.h"
#include "XmlAccess.h"

namespace
{
    // A node that is an element rather than text reads as empty and takes no text.
    juce::String textOf (const juce::XmlElement* node)
    {
        // The node must not be null; it is dereferenced.
        return node->isTextElement() ? node->getText() : juce::String();
    }

    void setTextOf (juce::XmlElement* node, const juce::String& text)
    {
        if (node->isTextElement())
            node->setText (text);
    }

    void removeWhenNoText (juce::XmlElement& parent, juce::XmlElement* child)
    {
        // Passing true deletes the child, so the caller's pointer to it dangles afterwards.
        if (child->getAllSubText().isEmpty())
            parent.removeChildElement (child, true);
    }

    /*  Local time with milliseconds and the offset from UTC, "Z" at UTC. Built from integers
        rather than Time::toISO8601 so that the host's numeric locale cannot turn the decimal
        point into a comma, and so that an offset less than an hour west of UTC keeps its sign.
    */
    juce::String formatCreatedDateTime (const juce::Time& time)
    {
        // getMonth counts from zero, hence the + 1; milliseconds always take three digits.
        auto text = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                                             time.getYear(),
                                             time.getMonth() + 1,
                                             time.getDayOfMonth(),
                                             time.getHours(),
                                             time.getMinutes(),
                                             time.getSeconds(),
                                             time.getMilliseconds());

        // Whole minutes of offset. For UTC+5:30, 19800 / 60 = 330 gives "+05:30". Thirty minutes
        // west gives -30, so the sign is '-' with 0 hours and 30 minutes: "-00:30".
        const auto offsetMinutes = time.getUTCOffsetSeconds() / 60;

        if (offsetMinutes == 0)
            return text + "Z";

        return text + juce::String::formatted ("%c%02d:%02d",
                                               offsetMinutes < 0 ? '-' : '+',
                                               std::abs (offsetMinutes) / 60,
                                               std::abs (offsetMinutes) % 60);
    }

    template <typename Visit>
    void forEachChildTagged (juce::XmlElement& parent, const juce::String& tag, Visit&& visit)
    {
        // The next sibling is read from the current child after visit returns, so a visitor that
        // deleted that child would leave the walk stepping from a freed element.
        for (auto* child = parent.getChildByName (tag); child != nullptr; child = child->getNextElementWithTagName (tag))
            visit (*child);
    }

    juce::XmlElement* appendArtistParty (juce::XmlElement& partyList, const juce::String& artist)
    {
        auto* party = partyList.createNewChildElement ("Party");

        appendNewProprietaryId (*party->createNewChildElement ("PartyId"));

        party->createNewChildElement ("PartyReference")->addTextElement (makeNewReference (partyList, "P-", "PartyReference"));
        party->createNewChildElement ("PartyName")->createNewChildElement ("FullName")->addTextElement (artist);
        party->createNewChildElement ("IsOrganization")->addTextElement ("false");

        return party;
    }

    void removeEmptyContributorRoles (juce::XmlElement& contributorReference)
    {
        // Empty elements are gathered first and removed only after both walks, because removing
        // during forEachChildTagged would free the element the walk steps from.
        juce::Array<juce::XmlElement*> emptyRoles, emptyInstruments;

        forEachChildTagged (contributorReference, "Role", [&] (juce::XmlElement& role)
        {
            if (role.getAllSubText().isEmpty())
                emptyRoles.add (&role);
        });

        forEachChildTagged (contributorReference, "InstrumentType", [&] (juce::XmlElement& instrument)
        {
            if (instrument.getAllSubText().isEmpty())
                emptyInstruments.add (&instrument);
        });

        for (auto* element : emptyRoles)
            contributorReference.removeChildElement (element, true);

        for (auto* element : emptyInstruments)
            contributorReference.removeChildElement (element, true);
    }

    void tidySession (juce::XmlElement& session)
    {
        // Created when absent and removed again when empty, so afterwards BitDepth and
        // SamplingRate are either missing or hold text.
        removeWhenNoText (session, findOrCreateChild (&session, "BitDepth"));
        removeWhenNoText (session, findOrCreateChild (&session, "SamplingRate"));

        auto* timecode = findOrCreateChild (&session, "Timecode");

        // The whole Timecode goes when its FrameRate has no text, whatever else it holds.
        if (textOf (accessTextElement (timecode, "FrameRate")).isEmpty())
            session.removeChildElement (timecode, true);

        auto* territoryCode = findOrCreateChild (&session, "TerritoryCode");

        if (textOf (accessTextChild (territoryCode)).isEmpty())
            session.removeChildElement (territoryCode, true);

        forEachChildTagged (session, "ContributorReference", removeEmptyContributorRoles);
    }
}

//==============================================================================
void RINDocument::readyDocumentForExport (const juce::File& target)
{
    auto* fileHeader = findOrCreateChild (this, "FileHeader");
    setTextOf (accessTextElement (fileHeader, "FileName"), target.getFileName());
    setTextOf (accessTextElement (fileHeader, "FileCreatedDateTime"), formatCreatedDateTime (juce::Time::getCurrentTime()));

    auto* project = findOrCreateChild (findOrCreateChild (this, "ProjectList"), "Project");
    auto* partyList = findOrCreateChild (this, "PartyList");

    const auto artist = textOf (accessTextElement (project, "ProjectArtist"));
    juce::XmlElement* artistParty = nullptr;

    forEachChildTagged (*partyList, "Party", [&] (juce::XmlElement& party)
    {
        auto* fullName = accessTextElement (findOrCreateChild (&party, "PartyName"), "FullName");

        // Each of these is removed when it is empty or reads "Worldwide"; any other text keeps it.
        for (auto* tag : { "Publisher", "AuthorsSociety" })
        {
            auto* element = findOrCreateChild (&party, tag);
            const auto text = element->getAllSubText();

            if (text.isEmpty() || text == "Worldwide")
                party.removeChildElement (element, true);
        }

        // Several parties can carry the artist's name; the last one is the artist.
        if (textOf (fullName) == artist)
            artistParty = &party;
    });

    // No party's FullName matched exactly, so a new party is appended. With an empty
    // ProjectArtist, a party whose FullName is empty or not a text element counts as a match.
    if (artistParty == nullptr)
        artistParty = appendArtistParty (*partyList, artist);

    // artistParty is still valid here because the walk above removed only children of parties,
    // never a party.
    const auto artistReference = textOf (accessTextElement (artistParty, "PartyReference"));

    setTextOf (accessTextElement (project, "MainArtist"), artistReference);

    auto* soundRecording = findOrCreateChild (findOrCreateChild (this, "ResourceList"), "SoundRecording");
    setTextOf (accessTextElement (soundRecording, "MainArtist"), artistReference);
    removeWhenNoText (*soundRecording, findOrCreateChild (soundRecording, "Duration"));

    forEachChildTagged (*findOrCreateChild (this, "SessionList"), "Session", tidySession);

    auto* musicalWork = findCurrentMusicalWork (*this);

    // Without a current musical work, the MusicalWork found or created under MusicalWorkList is
    // used instead.
    if (musicalWork == nullptr)
        musicalWork = findOrCreateChild (findOrCreateChild (this, "MusicalWorkList"), "MusicalWork");

    auto* workTitle = findOrCreateChild (musicalWork, "Title");
    auto* recordingTitle = findOrCreateChild (soundRecording, "Title");
    auto* workTitleText = accessTextElement (workTitle, "TitleText");
    // The work's title follows the recording's, so an empty recording TitleText also empties the
    // work's.
    setTextOf (workTitleText, textOf (accessTextElement (recordingTitle, "TitleText")));

    forEachChildTagged (*musicalWork, "ContributorReference", [] (juce::XmlElement& contributorReference)
    {
        auto* role = findOrCreateChild (&contributorReference, "Role");

        // Only the Role that findOrCreateChild returns is checked; any further empty Role elements
        // stay.
        if (textOf (accessTextChild (role)).isEmpty())
            contributorReference.removeChildElement (role, true);
    });
}
