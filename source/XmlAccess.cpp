/*
 * Helpers for reading and editing a juce::XmlElement document tree. The access helpers and
 * findOrCreateChild create what they look for when it is missing. readChildText and
 * findCurrentMusicalWork only read. indexOfChild and insertChildAfter place new nodes by their
 * position among all child nodes. ReferenceIndex walks a list once and keeps a map from reference
 * text to the items that hold it, in document order.
 */
#include "XmlAccess.h"

juce::XmlElement* accessTextElement (juce::XmlElement* parent, const juce::String& tag)
{
    jassert (parent != nullptr);

    auto* child = parent->getChildByName (tag);

    if (child == nullptr)
        child = parent->createNewChildElement (tag);

    // Only a child with no child node at all gets text. A child that begins with an element keeps
    // it, so the returned node can be that element.
    if (child->getFirstChildElement() == nullptr)
        child->addTextElement ({});

    return child->getFirstChildElement();
}

juce::XmlElement* accessValueNode (juce::XmlElement* parent, const juce::String& tag)
{
    auto* node = accessTextElement (parent, tag);

    // The call above already filled an empty element, so this is false only when the element
    // begins with a child element.
    if (node->isTextElement())
        return node;

    // getChildByName returns the same first match that accessTextElement used. Inserting at 0
    // turns <Tag><X/></Tag> into <Tag>""<X/></Tag>.
    auto* element = parent->getChildByName (tag);
    element->insertChildElement (juce::XmlElement::createTextElement ({}), 0);
    return element->getFirstChildElement();
}

juce::XmlElement* accessTextChild (juce::XmlElement* element)
{
    jassert (element != nullptr);

    // Every child node is checked, not only the first, so text that follows child elements is
    // found.
    for (auto* node = element->getFirstChildElement(); node != nullptr; node = node->getNextElement())
        if (node->isTextElement())
            return node;

    auto* text = juce::XmlElement::createTextElement ({});
    element->addChildElement (text);
    return text;
}

juce::XmlElement* findOrCreateChild (juce::XmlElement* parent, const juce::String& tag)
{
    jassert (parent != nullptr);

    if (auto* child = parent->getChildByName (tag))
        return child;

    return parent->createNewChildElement (tag);
}

juce::String readChildText (const juce::XmlElement& parent, const juce::String& tag)
{
    if (auto* child = parent.getChildByName (tag))
        if (auto* node = child->getFirstChildElement(); node != nullptr && node->isTextElement())
            return node->getText();

    return {};
}

int indexOfChild (const juce::XmlElement& parent, const juce::XmlElement& child)
{
    auto index = 0;

    // For children text, A, B, this returns 2 for B, so insertChildAfter puts the new node at 3.
    for (auto* node = parent.getFirstChildElement(); node != nullptr; node = node->getNextElement(), ++index)
        if (node == &child)
            return index;

    return -1;
}

void insertChildAfter (juce::XmlElement& parent, juce::XmlElement* child, const juce::XmlElement& sibling)
{
    const auto index = indexOfChild (parent, sibling);
    jassert (index >= 0);
    parent.insertChildElement (child, index + 1);
}

juce::XmlElement* findCurrentMusicalWork (const juce::XmlElement& root)
{
    auto* works = root.getChildByName ("MusicalWorkList");
    auto* first = works != nullptr ? works->getChildByName ("MusicalWork") : nullptr;

    if (first == nullptr)
        return nullptr;

    const auto* resources = root.getChildByName ("ResourceList");
    const auto* recording = resources != nullptr ? resources->getChildByName ("SoundRecording") : nullptr;
    // The name is empty when the ResourceList, the recording or its reference is missing.
    const auto named = recording != nullptr ? readChildText (*recording, "SoundRecordingMusicalWorkReference") : juce::String();

    // With an empty name no search is made and the first work is returned.
    if (named.isNotEmpty())
        for (auto* work = first; work != nullptr; work = work->getNextElementWithTagName ("MusicalWork"))
            if (readChildText (*work, "MusicalWorkReference") == named)
                return work;

    // This is also reached when no work carries the named reference.
    return first;
}

juce::XmlElement* appendNewProprietaryId (juce::XmlElement& parent)
{
    auto* id = parent.createNewChildElement ("ProprietaryId");
    id->setAttribute ("Namespace", "KVX");
    // A new juce::Uuid is made on each call, so every appended id gets its own text.
    id->addTextElement (juce::Uuid().toString());
    return id;
}

//==============================================================================
ReferenceIndex::ReferenceIndex (juce::XmlElement& list, const juce::String& itemTag, const juce::String& referenceTag,
                                const std::unordered_set<juce::String>* wanted)
{
    for (auto* item : list.getChildWithTagNameIterator (itemTag))
    {
        // This goes through accessTextElement, so an item without a reference element gains one
        // holding empty text while the index is built.
        const auto* node = accessTextElement (item, referenceTag);
        // A reference element that begins with a child element is filed under the empty string.
        const auto reference = node->isTextElement() ? node->getText() : juce::String();

        if (wanted == nullptr || wanted->count (reference) != 0)
            items[reference].push_back (item);
    }
}

const std::vector<juce::XmlElement*>& ReferenceIndex::find (const juce::String& reference) const
{
    // A miss needs a returned reference that outlives the call, hence this function-local static
    // empty vector.
    static const std::vector<juce::XmlElement*> none;
    const auto found = items.find (reference);
    return found != items.end() ? found->second : none;
}

juce::XmlElement* ReferenceIndex::findFirst (const juce::String& reference) const
{
    const auto& found = find (reference);
    return found.empty() ? nullptr : found.front();
}
