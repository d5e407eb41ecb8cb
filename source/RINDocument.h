#pragma once

#include <juce_core/juce_core.h>

/** The maker's DDEX party identifier: the file creator of every new document. */
inline constexpr const char* ZARN_DPID = "PADPIDA2026121401R";

/** The root tag of a DDEX RIN 10 document. */
inline constexpr const char* RIN_ROOT_TAG = "rin:RecordingInformationNotification";

//==============================================================================
/** The credits document: one DDEX RIN 10 element tree whose root is this object.
    The editor binds its widgets straight to the nodes of this tree. */
class RINDocument final : public juce::XmlElement
{
public:
    /** Builds the default template, dated today: no session yet. */
    RINDocument();

    /** Builds the default template, dated as made at the given time. */
    explicit RINDocument (juce::Time created);

    /** A deep copy of source (tag, attributes in order, every descendant node),
        whatever its tag. */
    explicit RINDocument (const juce::XmlElement* source);

    /** Takes over source's tag, attributes and children without copying them;
        source is left empty. */
    explicit RINDocument (juce::XmlElement&& source) noexcept;

    /** Stamps the file header, makes sure the artist party exists and is the
        main artist, copies the recording title into the work and removes
        optional elements that hold nothing. */
    void readyDocumentForExport (const juce::File& target);

private:
    JUCE_LEAK_DETECTOR (RINDocument)
};
