#pragma once

#include <juce_core/juce_core.h>

/** Makes the reference for a Party or Session that was just appended to its list ("PartyList" or
    "SessionList"): the prefix followed by the list's number of child nodes, zero-padded to five
    digits. When another element of the list already holds that reference (an earlier element was
    removed), the next number above it that no element holds is taken instead, so references stay
    unique. Call it right after appending the new element, before giving it its reference.

    referenceTag names the child that holds each element's reference: "PartyReference" or
    "SessionReference".
*/
juce::String makeNewReference (const juce::XmlElement& list,
                               const juce::String& prefix,
                               const juce::String& referenceTag);
