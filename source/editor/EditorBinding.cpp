/*
 * Binds widgets to XML nodes by storing raw pointers as int64 values in each component's
 * properties: the value node under XML_REF, the AVS table under AVS_REF, and a row's
 * ContributorReference element under its own identifier. findBound walks component trees and
 * collects the components whose bound node or reference passes a test, and findBoundTo tests
 * against a node's whole subtree. Before nodes are deleted or the document is let go, release
 * first commits pending typing and picks, then cancels what is still pending and clears both
 * bindings. As a result, no widget is left pointing into freed XML.
 */
#include "PluginEditor.h"

#include "../ZarnConstants.h"

#include <typeinfo>
#include <unordered_set>

namespace
{
    // Kept separate from XML_REF so that a row can hold both its party node and the reference
    // naming it.
    const juce::Identifier contributorReferenceProperty { "ContributorReference" };

    juce::XmlElement* pointerIn (const juce::Component& component, const juce::Identifier& property)
    {
        // Undoes setPointer's casts in reverse order; an absent property means unbound and yields
        // nullptr.
        if (const auto* value = component.getProperties().getVarPointer (property))
            return reinterpret_cast<juce::XmlElement*> ((juce::pointer_sized_int) (juce::int64) *value);

        return nullptr;
    }

    void setPointer (juce::Component& component, const juce::Identifier& property, const void* pointer)
    {
        // Null removes the property instead of storing 0, so pointerIn's lookup finds nothing.
        if (pointer == nullptr)
            component.getProperties().remove (property);
        else
            component.getProperties().set (property, (juce::int64) (juce::pointer_sized_int) pointer);
    }

    template <typename Visit>
    void forEachComponentBelow (juce::Component& component, Visit&& visit)
    {
        // Pre-order: the root itself is visited before its descendants.
        visit (component);

        for (auto* child : component.getChildren())
            forEachComponentBelow (*child, visit);
    }

    void collectNodes (const juce::XmlElement& element, std::unordered_set<const juce::XmlElement*>& nodes)
    {
        // Every descendant is included, so a widget bound to a text node deep inside node is found
        // as well.
        nodes.insert (&element);

        for (auto* child : element.getChildIterator())
            collectNodes (*child, nodes);
    }
}

//==============================================================================
void TalvenorAudioProcessorEditor::bindNode (juce::Component& component, juce::XmlElement* node)
{
    // A FormComboBox passed through a juce::Component reference takes this overload, which leaves
    // its pending change alone.
    setPointer (component, XML_REF, node);
}

void TalvenorAudioProcessorEditor::unbindNode (juce::Component& component)
{
    setPointer (component, XML_REF, nullptr);
}

void TalvenorAudioProcessorEditor::bindNode (FormComboBox& box, juce::XmlElement* node)
{
    // Drops the box's pending change before the binding moves to another node.
    box.cancelPendingChange();
    setPointer (box, XML_REF, node);
}

void TalvenorAudioProcessorEditor::unbindNode (FormComboBox& box)
{
    bindNode (box, nullptr);
}

juce::XmlElement* TalvenorAudioProcessorEditor::boundNode (const juce::Component& component)
{
    return pointerIn (component, XML_REF);
}

void TalvenorAudioProcessorEditor::bindTable (juce::Component& component, const juce::StringArray& table)
{
    // Only the address is kept, so the table must outlive the binding; the tables bound in this
    // editor are the ZARN_ tables.
    setPointer (component, AVS_REF, &table);
}

const juce::StringArray* TalvenorAudioProcessorEditor::boundTable (const juce::Component& component)
{
    return reinterpret_cast<const juce::StringArray*> (pointerIn (component, AVS_REF));
}

void TalvenorAudioProcessorEditor::bindContributorReference (juce::Component& row, juce::XmlElement* reference)
{
    setPointer (row, contributorReferenceProperty, reference);
}

juce::XmlElement* TalvenorAudioProcessorEditor::boundContributorReference (const juce::Component& row)
{
    return pointerIn (row, contributorReferenceProperty);
}

//==============================================================================
juce::Array<juce::Component*> TalvenorAudioProcessorEditor::findBound (std::initializer_list<juce::Component*> roots,
                                                                      const std::function<bool (const juce::XmlElement&)>& isWanted)
{
    juce::Array<juce::Component*> found;

    for (auto* root : roots)
    {
        forEachComponentBelow (*root, [&] (juce::Component& component)
        {
            // With no test, every component in the trees is collected, bound or not.
            if (isWanted == nullptr)
            {
                found.add (&component);
                return;
            }

            // A component is added once at most, even when both its node and its reference pass.
            for (auto* node : { boundNode (component), boundContributorReference (component) })
            {
                if (node != nullptr && isWanted (*node))
                {
                    found.add (&component);
                    return;
                }
            }
        });
    }

    return found;
}

juce::Array<juce::Component*> TalvenorAudioProcessorEditor::findBoundTo (const juce::XmlElement& node)
{
    std::unordered_set<const juce::XmlElement*> nodes;
    collectNodes (node, nodes);

    // Only this editor's own tree is searched.
    return findBound ({ this }, [&nodes] (const juce::XmlElement& bound) { return nodes.count (&bound) != 0; });
}

/** The form's fields and combo boxes among components: the only widgets the
    user types or picks in. Both classes are final, so comparing the type is
    exact, and far cheaper than a cast through a list of thousands. */
struct TalvenorAudioProcessorEditor::InputWidgets
{
    explicit InputWidgets (const juce::Array<juce::Component*>& components)
    {
        for (auto* component : components)
        {
            if (typeid (*component) == typeid (FormField))
                fields.add (static_cast<FormField*> (component));
            else if (typeid (*component) == typeid (FormComboBox))
                boxes.add (static_cast<FormComboBox*> (component));
        }
    }

    juce::Array<FormField*> fields;
    juce::Array<FormComboBox*> boxes;
};

void TalvenorAudioProcessorEditor::commitPendingInput (const juce::Array<juce::Component*>& components)
{
    // Sorted out first: closing a field's editor deletes that editor, which
    // may be among the components.
    commitPendingInput (InputWidgets (components));
}

void TalvenorAudioProcessorEditor::commitPendingInput (const InputWidgets& widgets)
{
    // Inside a fill (populateForm or a PopulatingOnThenOff scope), nothing is committed, but
    // release still cancels and unbinds.
    if (populating)
        return;

    // Each goes through the listeners, as if the user had pressed Return or
    // the pick had arrived; they delete no field and no box.
    for (auto* field : widgets.fields)
        if (field->isBeingEdited())
            field->hideEditor (false);

    // Boxes come after fields, so a field's committed text is written before any pending pick.
    for (auto* box : widgets.boxes)
        box->deliverPendingChange();
}

void TalvenorAudioProcessorEditor::release (const juce::Array<juce::Component*>& components)
{
    const InputWidgets widgets (components);
    // Committing happens while the bindings still point at live nodes; the cancel loop then drops
    // anything left pending, for instance when the commit was skipped during a fill.
    commitPendingInput (widgets);

    for (auto* box : widgets.boxes)
        box->cancelPendingChange();

    for (auto* component : components)
    {
        // The static type here is juce::Component, so the plain overload runs; that is why the
        // pending box changes were cancelled above.
        unbindNode (*component);
        bindContributorReference (*component, nullptr);
    }
}

void TalvenorAudioProcessorEditor::deleteNode (juce::XmlElement& parent, juce::XmlElement& node)
{
    jassert (parent.containsChildElement (&node));

    // Must run before the removal below, which deletes the node together with its subtree.
    release (findBoundTo (node));

    // Cleared so that changeListenerCallback never compares the current session against a deleted
    // one.
    if (sessionShown == &node)
        sessionShown = nullptr;

    parent.removeChildElement (&node, true);
}

void TalvenorAudioProcessorEditor::releaseSessionPart()
{
    const auto anyNode = [] (const juce::XmlElement&) { return true; };

    // The data carrier box and the contributor rows are only committed and keep their bindings;
    // populateSession rebinds them.
    commitPendingInput (findBound ({ &sessionDataCarrier, &contributorList }, anyNode));

    release (findBound ({ &sessionDate, &sessionVenue, &sessionLocation, &sessionBitDepth, &sessionSampleRate,
                          &sessionType, &sessionRoom, &sessionCountry, &sessionFrameRate, &sessionDropFrame,
                          &sessionComments },
                        anyNode));

    // The next tab-change notification then always shows the current session anew.
    sessionShown = nullptr;
}

bool TalvenorAudioProcessorEditor::showsCurrentDocument()
{
    // The lock keeps the document from being replaced between the two reads.
    const juce::ScopedLock sl (processorRef.getDocumentLock());
    return boundDocument != nullptr && boundDocument == processorRef.getDocument();
}

void TalvenorAudioProcessorEditor::detachFromDocument()
{
    const juce::ScopedLock sl (processorRef.getDocumentLock());

    if (boundDocument == nullptr)
        return;

    // What is being typed goes into the document it was typed for, even in a
    // field bound to nothing yet (a first label makes its party there).
    commitPendingInput (findBound ({ this }, nullptr));
    // Only bound components are released; the commit above covered unbound ones too.
    release (findBound ({ this }, [] (const juce::XmlElement&) { return true; }));

    // The songwriter rows stay, bound to nothing, for the next fill to bind anew.
    clearForm (true);

    boundDocument = nullptr;
    // exportDocument compares this counter, so a detach and refill counts as a change even when
    // the same document pointer is bound again.
    ++bindingGeneration;
}
