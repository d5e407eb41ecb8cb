#include "RINDocument.h"
#include "XmlAccess.h"

namespace
{
    juce::String today()
    {
        return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    }

    juce::XmlElement* addText (juce::XmlElement& parent, const juce::String& tag, const juce::String& text)
    {
        auto* element = parent.createNewChildElement (tag);
        element->addTextElement (text);
        return element;
    }

    juce::XmlElement* addEmpty (juce::XmlElement& parent, const juce::String& tag)
    {
        return parent.createNewChildElement (tag);
    }

}

//==============================================================================
RINDocument::RINDocument()
    : juce::XmlElement (RIN_ROOT_TAG)
{
    setAttribute ("xmlns:rin", "http://ddex.net/xml/rin/10");
    setAttribute ("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    setAttribute ("xsi:schemaLocation", "http://ddex.net/xml/rin/10 http://ddex.net/xml/rin/10/full-recording-information-notification.xsd");
    setAttribute ("SchemaVersionId", "rin/10");
    setAttribute ("LanguageAndScriptCode", "en");

    auto& header = *createNewChildElement ("FileHeader");
    addEmpty (header, "FileId");
    addText (header, "FileName", {});
    addText (header, "FileCreatedDateTime", {});
    addText (header, "FileControlType", "LiveMessage");
    addText (*header.createNewChildElement ("FileCreator")->createNewChildElement ("PartyId"), "DPID", ZARN_DPID);

    auto& label = *createNewChildElement ("PartyList")->createNewChildElement ("Party");
    appendNewProprietaryId (*label.createNewChildElement ("PartyId"));
    addText (label, "PartyReference", "P-00001");
    addText (*label.createNewChildElement ("PartyName"), "FullName", {});
    addText (label, "IsOrganization", "true");

    auto& work = *createNewChildElement ("MusicalWorkList")->createNewChildElement ("MusicalWork");
    appendNewProprietaryId (*work.createNewChildElement ("MusicalWorkId"));
    addText (work, "MusicalWorkReference", "W-00001");
    addEmpty (*work.createNewChildElement ("Title"), "TitleText");
    addText (work, "CreationDate", today());
    addText (work, "MusicalWorkType", "OriginalMusicalWork");

    auto& recording = *createNewChildElement ("ResourceList")->createNewChildElement ("SoundRecording");
    addText (recording, "SoundRecordingType", "MusicalWorkSoundRecording");
    addText (recording, "MainArtist", {});
    auto& recordingId = *recording.createNewChildElement ("SoundRecordingId");
    addEmpty (recordingId, "ISRC");
    appendNewProprietaryId (recordingId);
    addText (recording, "ResourceReference", "A-00001");
    auto& recordingTitle = *recording.createNewChildElement ("Title");
    addEmpty (recordingTitle, "TitleText");
    addEmpty (recordingTitle, "SubTitle");
    addText (recording, "Duration", "PT00H00M00S");
    addEmpty (recording, "Comment");
    addText (recording, "SoundRecordingMusicalWorkReference", "W-00001");
    addText (recording, "SoundRecordingProjectReference", "J-00001");
    addText (recording, "ContainsSamples", "false");
    addText (recording, "CreationDate", today());

    auto& project = *createNewChildElement ("ProjectList")->createNewChildElement ("Project");
    project.createNewChildElement ("ProjectId")->createNewChildElement ("ProprietaryId")->setAttribute ("Namespace", "KVX");
    addText (project, "ProjectReference", "J-00001");
    addText (project, "MainArtist", {});
    addText (project, "ProjectArtist", {});
    addText (project, "Title", {});
    addText (project, "Label", "P-00001");
    addText (project, "CreationDate", today());
    addText (project, "Comment", {});

    addEmpty (*this, "SessionList");

    auto& carrier = *createNewChildElement ("DataCarrierList")->createNewChildElement ("DataCarrier");
    appendNewProprietaryId (*carrier.createNewChildElement ("DataCarrierId"));
    addText (carrier, "DataCarrierReference", "D-00001");
    addText (carrier, "DataCarrierType", {});
}

RINDocument::RINDocument (const juce::XmlElement* source)
    : juce::XmlElement (*source)
{
}

RINDocument::RINDocument (juce::XmlElement&& source) noexcept
    : juce::XmlElement (std::move (source))
{
}
