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
