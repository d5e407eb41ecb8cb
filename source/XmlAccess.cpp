#include "XmlAccess.h"

juce::XmlElement* accessTextElement (juce::XmlElement* parent, const juce::String& tag)
{
    jassert (parent != nullptr);

    auto* child = parent->getChildByName (tag);

    if (child == nullptr)
        child = parent->createNewChildElement (tag);

    if (child->getFirstChildElement() == nullptr)
        child->addTextElement ({});

    return child->getFirstChildElement();
}

juce::XmlElement* accessTextChild (juce::XmlElement* element)
{
    jassert (element != nullptr);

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

juce::XmlElement* appendNewProprietaryId (juce::XmlElement& parent)
{
    auto* id = parent.createNewChildElement ("ProprietaryId");
    id->setAttribute ("Namespace", "KVX");
    id->addTextElement (juce::Uuid().toString());
    return id;
}
