#include "PluginEditor.h"

#include "../References.h"
#include "../XmlAccess.h"
#include "ContributorCell.h"
#include "SongwriterCell.h"

//==============================================================================
bool TalvenorAudioProcessorEditor::writeBoundValue (juce::Component& component, const juce::String& value)
{
    if (populating)
        return false;

    auto* node = boundNode (component);

    if (node == nullptr && value.isEmpty())
        return false;

    // An invalid text stays on screen, red; the document keeps its old value.
    if (auto* field = dynamic_cast<FormField*> (&component))
        if (! field->validateInput())
            return false;

    if (node == nullptr)
        node = createNodeFor (component);

    // Every node the form binds is text (see accessValueNode).
    if (node == nullptr || ! node->isTextElement())
        return false;

    node->setText (value);
    return true;
}

juce::XmlElement* TalvenorAudioProcessorEditor::createNodeFor (juce::Component& component)
{
    if (&component == &projectLabel)
    {
        // The project names no party as its label (or none at all): the label
        // party is made as a new document has it, under the name the project
        // gives, or under a new reference that the project then gives.
        auto* labelReference = accessValueNode (getCurrentProject(), "Label");
        auto* parties = findOrCreateList ("PartyList");
        auto* party = parties->createNewChildElement ("Party");
        appendNewProprietaryId (*party->createNewChildElement ("PartyId"));

        auto reference = labelReference->getText();

        if (reference.isEmpty())
        {
            reference = makeNewReference (*parties, "P-", "PartyReference");
            labelReference->setText (reference);
        }

        party->createNewChildElement ("PartyReference")->addTextElement (reference);
        auto* name = party->createNewChildElement ("PartyName")->createNewChildElement ("FullName");
        name->addTextElement ({});
        party->createNewChildElement ("IsOrganization")->addTextElement ("true");

        bindNode (projectLabel, name->getFirstChildElement());
        return name->getFirstChildElement();
    }

    if (&component == &sessionDataCarrier)
    {
        // The document has no data carrier: it gets the one a new document has.
        auto* carriers = findOrCreateList ("DataCarrierList");
        auto* carrier = carriers->createNewChildElement ("DataCarrier");
        appendNewProprietaryId (*carrier->createNewChildElement ("DataCarrierId"));
        carrier->createNewChildElement ("DataCarrierReference")
               ->addTextElement (makeNewReference (*carriers, "D-", "DataCarrierReference"));

        auto* type = accessValueNode (carrier, "DataCarrierType");
        bindNode (sessionDataCarrier, type);
        return type;
    }

    return nullptr;
}

//==============================================================================
void TalvenorAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    auto* field = dynamic_cast<FormField*> (label);

    if (field == nullptr)
        return;

    // A fill (or detaching from a document) clears fields with an edit open,
    // which commits it: nothing is written, and the tabs are not retitled
    // from a document that may be on its way out.
    if (populating)
        return;

    const juce::ScopedLock sl (processorRef.getDocumentLock());

    const auto text = field->getText (false);

    if (! field->hasInput())
    {
        writeBoundValue (*field, {});
    }
    else if (field == &recordingDuration)
    {
        const auto value = ("PT" + text + "S").replaceFirstOccurrenceOf (":", "H")
                                              .replaceFirstOccurrenceOf (":", "M");
        writeBoundValue (*field, value);
    }
    else if (field == &sessionDate)
    {
        writeBoundValue (*field, text.contains ("T") ? text : text + "T00:00:00");
    }
    else
    {
        writeBoundValue (*field, text);
    }

    // The tab shows the session's date, emptied or not.
    if (field == &sessionDate)
        updateSessionTitles();
}

void TalvenorAudioProcessorEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* box = dynamic_cast<FormComboBox*> (comboBox);

    if (box == nullptr)
        return;

    const juce::ScopedLock sl (processorRef.getDocumentLock());

    const auto text = box->getText();

    // A contributor's instrument is only kept while its role is "Musician".
    if (auto* row = dynamic_cast<ContributorCell*> (box->getParentComponent());
        row != nullptr && box->getName().contains ("Contributor Role"))
    {
        const auto name = box->getName();
        auto& instrument = name.endsWith ("2") ? row->instrumentBox2
                         : name.endsWith ("3") ? row->instrumentBox3
                         : name.endsWith ("4") ? row->instrumentBox4
                                               : row->instrumentBox1;

        if (box->hasInput() && text == "Musician")
        {
            instrument.setEnabled (true);
        }
        else
        {
            instrument.setEnabled (false);
            instrument.clear();
            writeBoundValue (instrument, {});
        }
    }

    // The tab shows the session's type, "- no choice -" included.
    if (box == &sessionType)
    {
        writeBoundValue (*box, box->hasInput() ? text : juce::String());
        updateSessionTitles();
        return;
    }

    if (! box->hasInput())
    {
        writeBoundValue (*box, {});
        return;
    }

    if (box == &sessionBitDepth)   { writeBoundValue (*box, text.replace ("-bit", {})); return; }
    if (box == &sessionSampleRate) { writeBoundValue (*box, text.replace ("kHz", {}));  return; }
    if (box == &sessionFrameRate)  { writeBoundValue (*box, text.replace ("fps", {}));  return; }

    if (auto* table = boundTable (*box))
    {
        const auto row = box->getSelectedItemIndex() - 1;
        const auto written = writeBoundValue (*box, juce::isPositiveAndBelow (row, table->size()) ? (*table)[row] : juce::String());

        // The data carrier is the document's, but whether it is analog belongs
        // to the session shown, and follows only a carrier that was stored.
        if (box == &sessionDataCarrier && written && sessionShown != nullptr)
            accessValueNode (sessionShown, "IsAnalogSession")->setText (text.contains ("Analog") ? "true" : "false");

        return;
    }

    writeBoundValue (*box, text);
}

void TalvenorAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // The removals ask first and take the lock themselves, never across the box.
    if (auto* songwriter = dynamic_cast<SongwriterCell*> (button->getParentComponent());
        songwriter != nullptr && button->getName() == "Remove Songwriter Button")
    {
        removeSongwriter (songwriter);
        return;
    }

    if (auto* contributor = dynamic_cast<ContributorCell*> (button->getParentComponent());
        contributor != nullptr && button->getName() == "Remove Contributor Button")
    {
        removeContributor (contributor);
        return;
    }

    const juce::ScopedLock sl (processorRef.getDocumentLock());
    writeBoundValue (*button, button->getToggleState() ? "true" : "false");
}
