#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

/** Returns the first child node of parent's first child element tagged `tag`
    (tags compared ignoring case). A missing element is appended as parent's last
    child, and an element without any child node gets an empty text node, so
    reading through this helper can change the document. The result is the text
    node when the element begins with text, otherwise its first child element. */
juce::XmlElement* accessTextElement (juce::XmlElement* parent, const juce::String& tag);

/** As accessTextElement, but always a text node: an element that holds other
    elements and no text first (other software's document) gets an empty text
    node in front of them. What is written into it is then what every reader
    finds first, and the elements stay. */
juce::XmlElement* accessValueNode (juce::XmlElement* parent, const juce::String& tag);

/** Returns element's first text node, appending an empty one when it has none. */
juce::XmlElement* accessTextChild (juce::XmlElement* element);

/** parent's first child element tagged `tag` (tags compared ignoring case),
    appended as parent's last child, without content, when there is none. */
juce::XmlElement* findOrCreateChild (juce::XmlElement* parent, const juce::String& tag);

/** The text of parent's first child tagged `tag` when that child begins with
    text; empty otherwise. Reads without creating anything: the reader for
    reference texts ("PartyReference", "SessionContributorReference"...). */
juce::String readChildText (const juce::XmlElement& parent, const juce::String& tag);

/** The position of child among all of parent's child nodes (text nodes
    counted, as insertChildElement counts them); -1 when it is not one. */
int indexOfChild (const juce::XmlElement& parent, const juce::XmlElement& child);

/** Inserts child into parent right after sibling, one of parent's children. */
void insertChildAfter (juce::XmlElement& parent, juce::XmlElement* child, const juce::XmlElement& sibling);

/** The musical work of the document's sound recording (the first SoundRecording
    of the ResourceList): the MusicalWork whose MusicalWorkReference its
    SoundRecordingMusicalWorkReference names, or the first MusicalWork when it
    names none that exists; null when the document has none. Finds without
    creating anything. */
juce::XmlElement* findCurrentMusicalWork (const juce::XmlElement& root);

/** Appends a "ProprietaryId" in the "KVX" namespace holding a newly generated
    UUID (32 lower-case hexadecimal digits) to parent, and returns it. */
juce::XmlElement* appendNewProprietaryId (juce::XmlElement& parent);

/** The children of a list tagged itemTag (parties, data carriers) by the text of
    their child tagged referenceTag, each reference read once as accessTextElement
    reads it (which adds a missing one), so that looking one up does not walk the
    list again. Given wanted references, only the children holding one of them
    are kept. */
class ReferenceIndex
{
public:
    ReferenceIndex (juce::XmlElement& list, const juce::String& itemTag, const juce::String& referenceTag,
                    const std::unordered_set<juce::String>* wanted = nullptr);

    /** The children holding the reference, in document order. */
    const std::vector<juce::XmlElement*>& find (const juce::String& reference) const;

    /** The first of them, or null. */
    juce::XmlElement* findFirst (const juce::String& reference) const;

private:
    std::unordered_map<juce::String, std::vector<juce::XmlElement*>> items;
};
