#pragma once

#include <juce_core/juce_core.h>

/** Returns the first child node of parent's first child element tagged `tag`
    (tags compared ignoring case). A missing element is appended as parent's last
    child, and an element without any child node gets an empty text node, so
    reading through this helper can change the document. The result is the text
    node when the element begins with text, otherwise its first child element. */
juce::XmlElement* accessTextElement (juce::XmlElement* parent, const juce::String& tag);

/** Returns element's first text node, appending an empty one when it has none. */
juce::XmlElement* accessTextChild (juce::XmlElement* element);

/** parent's first child element tagged `tag` (tags compared ignoring case),
    appended as parent's last child, without content, when there is none. */
juce::XmlElement* findOrCreateChild (juce::XmlElement* parent, const juce::String& tag);

/** The text of parent's first child tagged `tag` when that child begins with
    text; empty otherwise. Reads without creating anything: the reader for
    reference texts ("PartyReference", "SessionContributorReference"...). */
juce::String readChildText (const juce::XmlElement& parent, const juce::String& tag);

/** Appends a "ProprietaryId" in the "KVX" namespace holding a newly generated
    UUID (32 lower-case hexadecimal digits) to parent, and returns it. */
juce::XmlElement* appendNewProprietaryId (juce::XmlElement& parent);
