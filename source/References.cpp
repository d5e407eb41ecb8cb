/*
 * Picks a reference for a list's newest element, starting at the list's child count and stepping
 * past numbers already held.
 */
#include "References.h"

juce::String makeNewReference (const juce::XmlElement& list,
                               const juce::String& prefix,
                               const juce::String& referenceTag)
{
    juce::StringArray referencesInUse;

    for (auto* child : list.getChildIterator())
        if (auto* reference = child->getChildByName (referenceTag))
            referencesInUse.add (reference->getAllSubText());

    auto makeReference = [&prefix] (int number)
    {
        return prefix + juce::String (number).paddedLeft ('0', 5);
    };

    // Example: two children holding P-00002 and P-00003 give 2, taken, then 3, taken, so P-00004.
    auto number = list.getNumChildElements();

    while (referencesInUse.contains (makeReference (number)))
        ++number;

    return makeReference (number);
}
