/*
 * Builds credits documents from one shared DDEX RIN template that is assembled once and then
 * copied for each new document. buildTemplate lays out the tree, findStamps records the
 * child-index paths of the nodes that must differ per copy, and getTemplate keeps both in one
 * static. The dated constructor copies the template root, then walks each recorded path to write a
 * fresh UUID into each ProprietaryId that holds text and the creation date into each CreationDate.
 * The copying and moving constructors take an existing element as it is and stamp nothing.
 */
#include "RINDocument.h"
#include "XmlAccess.h"

#include <vector>

namespace
{
    juce::String dateOf (juce::Time time)
    {
        // Year, month and day joined by hyphens; every CreationDate of one document receives this
        // same string.
        return time.formatted ("%Y-%m-%d");
    }

    juce::XmlElement* addText (juce::XmlElement& parent, const juce::String& tag, const juce::String& text)
    {
        auto* element = parent.createNewChildElement (tag);
        // The text child is added even when the text is empty, which gives the constructor a node
        // whose text it can overwrite.
        element->addTextElement (text);
        return element;
    }

    juce::XmlElement* addEmpty (juce::XmlElement& parent, const juce::String& tag)
    {
        return parent.createNewChildElement (tag);
    }

    /** The default document; every copy gets UUIDs and dates of its own. */
    juce::XmlElement buildTemplate()
    {
        juce::XmlElement root (RIN_ROOT_TAG);

        root.setAttribute ("xmlns:rin", "http://ddex.net/xml/rin/10");
        root.setAttribute ("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
        root.setAttribute ("xsi:schemaLocation", "http://ddex.net/xml/rin/10 http://ddex.net/xml/rin/10/full-recording-information-notification.xsd");
        root.setAttribute ("SchemaVersionId", "rin/10");
        root.setAttribute ("LanguageAndScriptCode", "en");

        auto& header = *root.createNewChildElement ("FileHeader");
        addEmpty (header, "FileId");
        addText (header, "FileName", {});
        addText (header, "FileCreatedDateTime", {});
        addText (header, "FileControlType", "LiveMessage");
        addText (*header.createNewChildElement ("FileCreator")->createNewChildElement ("PartyId"), "DPID", ZARN_DPID);

        auto& label = *root.createNewChildElement ("PartyList")->createNewChildElement ("Party");
        appendNewProprietaryId (*label.createNewChildElement ("PartyId"));
        addText (label, "PartyReference", "P-00001");
        addText (*label.createNewChildElement ("PartyName"), "FullName", {});
        addText (label, "IsOrganization", "true");

        auto& work = *root.createNewChildElement ("MusicalWorkList")->createNewChildElement ("MusicalWork");
        appendNewProprietaryId (*work.createNewChildElement ("MusicalWorkId"));
        addText (work, "MusicalWorkReference", "W-00001");
        addEmpty (*work.createNewChildElement ("Title"), "TitleText");
        // Left empty here: each dated copy fills this from the recorded stamps.
        addText (work, "CreationDate", juce::String());
        addText (work, "MusicalWorkType", "OriginalMusicalWork");

        auto& recording = *root.createNewChildElement ("ResourceList")->createNewChildElement ("SoundRecording");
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
        addText (recording, "CreationDate", juce::String());

        auto& project = *root.createNewChildElement ("ProjectList")->createNewChildElement ("Project");
        // This ProprietaryId gets only a Namespace attribute and no text child, so findStamps
        // descends into it instead of recording it, and copies leave it without a UUID.
        project.createNewChildElement ("ProjectId")->createNewChildElement ("ProprietaryId")->setAttribute ("Namespace", "KVX");
        addText (project, "ProjectReference", "J-00001");
        addText (project, "MainArtist", {});
        addText (project, "ProjectArtist", {});
        addText (project, "Title", {});
        addText (project, "Label", "P-00001");
        addText (project, "CreationDate", juce::String());
        addText (project, "Comment", {});

        addEmpty (root, "SessionList");

        auto& carrier = *root.createNewChildElement ("DataCarrierList")->createNewChildElement ("DataCarrier");
        appendNewProprietaryId (*carrier.createNewChildElement ("DataCarrierId"));
        addText (carrier, "DataCarrierReference", "D-00001");
        addText (carrier, "DataCarrierType", {});

        return root;
    }

    /** Where a document made from the template takes a new UUID or date: the
        child indexes leading to each such text node, in document order. */
    struct Stamp
    {
        // Indexes count every child, text nodes included, as getChildElement does in the
        // constructor. For example, the MusicalWork's CreationDate is {2, 0, 3}: MusicalWorkList
        // is the root's third child, MusicalWork is its first, and CreationDate is the work's
        // fourth.
        std::vector<int> path;
        bool isDate;
    };

    void findStamps (const juce::XmlElement& element, std::vector<int>& path, std::vector<Stamp>& stamps)
    {
        auto index = 0;

        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement(), ++index)
        {
            path.push_back (index);
            const auto* text = child->getFirstChildElement();

            // A ProprietaryId counts only when its first child is text, since the constructor
            // overwrites that child. A CreationDate is taken without this check, which relies on
            // addText having given each one a text child.
            if (child->hasTagName ("ProprietaryId") && text != nullptr && text->isTextElement())
                stamps.push_back ({ path, false });
            else if (child->hasTagName ("CreationDate"))
                stamps.push_back ({ path, true });
            else
                findStamps (*child, path, stamps);

            // Restores the path to the parent's depth before the next sibling's index is pushed.
            path.pop_back();
        }
    }

    /** The default document, built once, and the places of its UUIDs and dates. */
    struct Template
    {
        Template() : root (buildTemplate())
        {
            std::vector<int> path;
            findStamps (root, path, stamps);
        }

        juce::XmlElement root;
        std::vector<Stamp> stamps;
    };

    const Template& getTemplate()
    {
        // A function-local static: built on first use and, by the language's rules, only once even
        // when threads make documents at the same time.
        static const Template shared;
        return shared;
    }
}

//==============================================================================
RINDocument::RINDocument()
    : RINDocument (juce::Time::getCurrentTime())
{
}

// Building the template element by element looks every tag up in the
// framework's string pool; a copy of one built template shares the tags.
RINDocument::RINDocument (juce::Time created)
    : juce::XmlElement (getTemplate().root)
{
    const auto date = dateOf (created);

    for (const auto& stamp : getTemplate().stamps)
    {
        juce::XmlElement* element = this;

        // The copy has the template's exact shape, so each recorded index is present.
        for (const auto index : stamp.path)
            element = element->getChildElement (index);

        // A new Uuid for every ProprietaryId, so no two IDs in one document or across documents
        // are made equal, while all dates share one string.
        element->getFirstChildElement()->setText (stamp.isDate ? date : juce::Uuid().toString());
    }
}

// A deep copy; source is dereferenced, so it must not be null.
RINDocument::RINDocument (const juce::XmlElement* source)
    : juce::XmlElement (*source)
{
}

RINDocument::RINDocument (juce::XmlElement&& source) noexcept
    : juce::XmlElement (std::move (source))
{
}
