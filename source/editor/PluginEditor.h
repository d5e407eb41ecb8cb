#pragma once

#include "../PluginProcessor.h"
#include "FormComboBox.h"
#include "FormField.h"
#include "FormViewport.h"
#include "SessionTabBar.h"
#include "UserPrompts.h"

#include <juce_audio_processors/juce_audio_processors.h>

class SongwriterCell;
class ContributorCell;

//==============================================================================
/** The credits form. Every widget that shows a value of the document is bound
    to the node that holds it (component property XML_REF) and writes its edits
    straight into that node; the editor keeps no model of its own.

    Every entry point that reads or changes the document holds the processor's
    document lock while it works, and never across a modal loop.

    Nodes of the document are deleted in one place, deleteNode, which first
    lets go of every widget, row and tab bound to the node or below it. */
class TalvenorAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                           public juce::Label::Listener,
                                           public juce::ComboBox::Listener,
                                           public juce::Button::Listener,
                                           public juce::ChangeListener
{
public:
    explicit TalvenorAudioProcessorEditor (TalvenorAudioProcessor& processorToEdit);
    ~TalvenorAudioProcessorEditor() override;

    //==============================================================================
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    /** The current document's ProjectList/Project, ResourceList/SoundRecording and
        MusicalWorkList/MusicalWork, created when missing; never null. Valid only
        until the processor replaces its document. */
    juce::XmlElement* getCurrentProject();
    juce::XmlElement* getCurrentSoundRecording();
    juce::XmlElement* getCurrentMusicalWork();

    //==============================================================================
    /** Fills and binds every widget anew from the processor's current
        document, showing the session of the given tab (the first when there
        is no such tab). Songwriter rows already in the list are kept and bound
        to the new values; only the difference is built or deleted. */
    void populateForm (int tabToShow = 0);

    /** Writes what is being typed or picked into the document the form is
        bound to, then lets go of every widget, row and tab bound into it, so
        that nothing points into it any more. The processor calls it right
        before it replaces the document (and the export before it prepares the
        document); populateForm binds everything again. */
    void detachFromDocument();

    /** Counts the detachments from a document: an action that began under
        another count began while the form showed another document, or
        another binding of it. */
    int getBindingGeneration() const noexcept                { return bindingGeneration; }

    /** True when the form is bound to the processor's current document; false
        between a restore on another thread and the refill that follows it. */
    bool showsCurrentDocument();

    /** The index of the session tab being shown. */
    int getCurrentSessionIndex() const noexcept                { return tabBar.getCurrentTabIndex(); }

    /** Empties and unbinds the session widgets and the contributor rows; with
        clearTabs also removes every session tab. */
    void clearForm (bool clearTabs);

    void populateSession();
    void populateSongwriters();
    void populateContributors();

    /** Titles every tab with its session's type (or "New Session") and date. */
    void updateSessionTitles();

    //==============================================================================
    void newSession();
    void newSongwriter();
    void newContributor();

    /** Each asks for confirmation first, and does nothing when the form no
        longer shows what it asked about once the answer comes (the row or
        session gone or bound elsewhere, another document restored meanwhile).
        The row must belong to this editor. */
    void removeSession();
    void removeSongwriter (SongwriterCell* row);
    void removeContributor (ContributorCell* row);

    //==============================================================================
    /** The messages of every check of the form that fails; empty when valid. */
    juce::StringArray validateForm();

    /** Replaces the seam through which every box and dialog is shown. */
    void setUserPrompts (std::unique_ptr<UserPrompts> newPrompts);
    UserPrompts& getUserPrompts() noexcept                   { return *prompts; }

    //==============================================================================
    /** Binding of a widget (or row, or tab button) to a node of the document. */
    static void bindNode (juce::Component& component, juce::XmlElement* node);
    static void unbindNode (juce::Component& component);
    static juce::XmlElement* boundNode (const juce::Component& component);

    /** A combo box bound anew or unbound drops a change still on its way to
        its listeners, which would otherwise be written into the new node. */
    static void bindNode (FormComboBox& box, juce::XmlElement* node);
    static void unbindNode (FormComboBox& box);

    /** The code table of a coded combo box (AVS_REF), or null. */
    static void bindTable (juce::Component& component, const juce::StringArray& table);
    static const juce::StringArray* boundTable (const juce::Component& component);

    /** The ContributorReference a songwriter or contributor row was built from. */
    static void bindContributorReference (juce::Component& row, juce::XmlElement* reference);
    static juce::XmlElement* boundContributorReference (const juce::Component& row);

private:
    //==============================================================================
    /** The Session bound to the current tab, or null when there is no tab. */
    juce::XmlElement* getCurrentSession() const;

    /** The document the form is bound to: the processor's, except between a
        restore on another thread and the refill that follows it, when it is
        the replaced one until then. Everything the form reads, adds and
        removes goes there, never half into each. */
    juce::XmlElement& formDocument();

    /** The root's first child tagged tag, appended when missing. */
    juce::XmlElement* findOrCreateList (const juce::String& tag);

    /** Writes value into the component's node under the write rule; true
        when it was written. */
    bool writeBoundValue (juce::Component& component, const juce::String& value);

    //==============================================================================
    /** The components below the roots (roots included) that carry a binding
        (a node, or a row's ContributorReference) passing isWanted; every
        component, bound or not, when isWanted is null. */
    static juce::Array<juce::Component*> findBound (std::initializer_list<juce::Component*> roots,
                                                   const std::function<bool (const juce::XmlElement&)>& isWanted);

    /** Every widget, row and tab of the form bound to node or to anything below it. */
    juce::Array<juce::Component*> findBoundTo (const juce::XmlElement& node);

    /** Writes what is being typed or picked in each component into the node it
        is bound to, while every node is still bound: a role picked also empties
        the instrument of its number. Nothing while filling. */
    void commitPendingInput (const juce::Array<juce::Component*>& components);

    struct InputWidgets;
    void commitPendingInput (const InputWidgets& widgets);

    /** commitPendingInput, then lets go of every binding of the components. */
    void release (const juce::Array<juce::Component*>& components);

    /** The one way the form deletes a node of the document: everything bound
        to it or below it is released first. */
    void deleteNode (juce::XmlElement& parent, juce::XmlElement& node);

    /** Releases the session widgets; what is being typed or picked in them,
        in the contributor rows and in the data carrier is written first, for
        the session shown. The rows stay bound until the list is filled anew. */
    void releaseSessionPart();

    /** The node that an unbound "Project Label" or "Session Data Carrier" writes
        to, made (a label party, a data carrier) and bound on its first value;
        null for every other widget. */
    juce::XmlElement* createNodeFor (juce::Component& component);

    /** The text of a value node; empty for a node that is not text. */
    static juce::String valueText (const juce::XmlElement* node);

    /** A stored date up to its first "T" (either case): the form shows no time. */
    static juce::String dateOnly (const juce::String& storedDate);

    // Each shows a node's value in its widget by the widget's conversion and binds it.
    void showText (FormField& field, juce::XmlElement* node);
    void showText (FormComboBox& box, juce::XmlElement* node);
    void showWithUnit (FormComboBox& box, juce::XmlElement* node, const juce::String& unit);
    void showCode (FormComboBox& box, juce::XmlElement* node, const juce::StringArray& table);
    void showToggle (juce::ToggleButton& toggle, juce::XmlElement* node);

    void bindLabelParty();

    /** Shows one row of the list for each entry of rows (each names a party
        and the ContributorReference naming it). */
    template <typename Row, typename Rows>
    void showRows (FormViewport& list, const Rows& rows);

    // Each binds a row, new or shown before, to a party and the
    // ContributorReference naming it, and shows their values as a new row would.
    void bindRow (SongwriterCell& row, juce::XmlElement& party, juce::XmlElement& reference);
    void bindRow (ContributorCell& row, juce::XmlElement& party, juce::XmlElement& reference);

    /** What binding either kind of row starts with: the row, its reference and its party's fields. */
    template <typename Row>
    void bindRowToParty (Row& row, juce::XmlElement& party, juce::XmlElement& reference);

    /** The editor listens to a row's widgets once, when the row is built. */
    void listenToRow (SongwriterCell& row);
    void listenToRow (ContributorCell& row);

    /** Empties the session widgets, released before; the rows aside. */
    void clearSessionWidgets();
    void bindInstruments (juce::XmlElement& reference, const juce::StringArray& roleTexts,
                          FormComboBox* const (&boxes)[4]);
    void bindPartyFields (juce::XmlElement& party, FormField& name, FormField& isni,
                          FormField& publisher, FormField& pro);

    /** True when anything in the form's document, other than the subtree
        skipped, still names reference: a contributor reference of the work or
        a session, the label, a main artist... */
    bool isPartyReferenced (const juce::String& reference, const juce::XmlElement* skipped = nullptr);

    /** True when a widget, row or tab is bound into the party, or anything in
        the document but the ContributorReference skipped names its reference. */
    bool isPartyStillNeeded (const juce::XmlElement& party, const juce::XmlElement* skipped);

    /** Removes a row, then the ContributorReference it was built from unless
        another row is built from it too, then its party unless still needed. */
    void removeRow (FormViewport& list, juce::Component& row, juce::XmlElement& owner);

    /** True when the row is still bound to the party and reference it was
        asked about, in the same binding of the form. */
    bool rowStillShows (const juce::Component& row, const juce::XmlElement* party,
                        const juce::XmlElement* reference, int generation) const;

    void addWidget (juce::Component& widget, const juce::String& name, int width, int height,
                    juce::FlexBox* box);

    //==============================================================================
    bool populating = true;

    FormField projectArtist, projectTitle, projectLabel, projectComments, projectId;
    SessionTabBar tabBar;
    juce::Component newTabButton;
    FormField recordingTitle, recordingSubtitle, recordingDuration, recordingIsrc, recordingComments;
    juce::ToggleButton recordingContainsSamples;
    FormViewport songwriterList;
    FormField sessionDate, sessionVenue, sessionRoom, sessionLocation;
    FormComboBox sessionBitDepth, sessionSampleRate, sessionType, sessionCountry, sessionFrameRate, sessionDataCarrier;
    juce::ToggleButton sessionDropFrame;
    FormViewport contributorList;
    FormField sessionComments;
    juce::Component buttonGroup;
    juce::TextButton importButton, exportButton, removeSessionButton;
    juce::Label versionLabel;
    juce::ImageButton logoButton;
    juce::FlexBox projectBox, recordingBox, sessionBox, footerBox;
    juce::Label contributorListTitle, songwriterListTitle;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    TalvenorAudioProcessor& processorRef;
    std::unique_ptr<UserPrompts> prompts;

    // The document every binding points into; null while detached.
    juce::XmlElement* boundDocument = nullptr;

    // Counts the detachments: an answer to a question asked before the form
    // was bound anew concerns nodes it no longer shows.
    int bindingGeneration = 0;

    // The Session the session widgets are bound to: a tab change that selects
    // it again (the tab bar notifies after every refill) needs no second fill.
    juce::XmlElement* sessionShown = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TalvenorAudioProcessorEditor)
};
