#pragma once

#include "PluginProcessor.h"
#include "ScriptedPrompts.h"
#include "TestHelpers.h"
#include "editor/ContributorCell.h"
#include "editor/PluginEditor.h"
#include "editor/SongwriterCell.h"

#include <stdexcept>

namespace testing_helpers
{
    /** A processor whose editor is open, made as a host makes it, with scripted
        prompts. The document can be given as XML text. */
    struct OpenEditor
    {
        explicit OpenEditor (const juce::String& documentXml = {})
        {
            if (documentXml.isNotEmpty())
            {
                auto parsed = juce::parseXML (documentXml);

                if (parsed == nullptr)
                    throw std::runtime_error ("unparsable test document");

                processor.setDocument (std::make_unique<RINDocument> (parsed.get()));
            }

            open();
        }

        ~OpenEditor()
        {
            close();
        }

        /** On screen (under Xvfb), so that text editors can take the focus. */
        void open()
        {
            editor.reset (dynamic_cast<TalvenorAudioProcessorEditor*> (processor.createEditorIfNeeded()));

            if (editor == nullptr)
                throw std::runtime_error ("the processor made no Talvenor editor");

            prompts = installScriptedPrompts (*editor);
            editor->setVisible (true);
            editor->addToDesktop (0);
        }

        /** Closes the window as a host does. */
        void close()
        {
            if (editor != nullptr)
                processor.editorBeingDeleted (editor.get());

            editor.reset();
        }

        template <typename ComponentType = juce::Component>
        ComponentType& widget (const juce::String& name) const
        {
            if (auto* found = dynamic_cast<ComponentType*> (findChildByName (*editor, name)))
                return *found;

            throw std::runtime_error (("no widget " + name).toStdString());
        }

        juce::TabbedButtonBar& tabs() const     { return widget<juce::TabbedButtonBar> ("Tab Bar"); }
        FormViewport& songwriters() const       { return widget<FormViewport> ("Recording Viewport"); }
        FormViewport& contributors() const      { return widget<FormViewport> ("Contributor Viewport"); }

        SongwriterCell& songwriterRow (int index) const
        {
            if (auto* row = dynamic_cast<SongwriterCell*> (songwriters().getCell (index)))
                return *row;

            throw std::runtime_error ("no songwriter row");
        }

        ContributorCell& contributorRow (int index) const
        {
            if (auto* row = dynamic_cast<ContributorCell*> (contributors().getCell (index)))
                return *row;

            throw std::runtime_error ("no contributor row");
        }

        juce::XmlElement& document()            { return *processor.getDocument(); }

        /** Selects a tab as a click does and waits for the session to be shown. */
        void selectTab (int index)
        {
            tabs().setCurrentTabIndex (index, true);
            pumpMessages();
        }

        ScopedTemporaryHome home;
        TalvenorAudioProcessor processor;
        std::unique_ptr<TalvenorAudioProcessorEditor> editor;
        std::shared_ptr<PromptScript> prompts;
    };

    /** The element at a path of tags below parent ("SessionList/Session/BitDepth"),
        or null. */
    inline juce::XmlElement* elementAt (const juce::XmlElement& parent, const juce::String& path)
    {
        auto* element = const_cast<juce::XmlElement*> (&parent);

        for (auto& tag : juce::StringArray::fromTokens (path, "/", {}))
            if (element != nullptr)
                element = element->getChildByName (tag);

        return element;
    }

    /** The text under that path, or "<missing>". */
    inline juce::String textAt (const juce::XmlElement& parent, const juce::String& path)
    {
        if (auto* element = elementAt (parent, path))
            return element->getAllSubText();

        return "<missing>";
    }

    /** The tags of an element's child elements, in order. */
    inline juce::StringArray childTags (const juce::XmlElement& element)
    {
        juce::StringArray tags;

        for (auto* child : element.getChildIterator())
            if (! child->isTextElement())
                tags.add (child->getTagName());

        return tags;
    }

    /** What a value widget shows: a text, or "on"/"off" for a toggle. */
    inline juce::String shownText (juce::Component& widget)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&widget))
            return label->getText();

        if (auto* box = dynamic_cast<juce::ComboBox*> (&widget))
            return box->getText();

        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&widget))
            return toggle->getToggleState() ? "on" : "off";

        return "<not a value widget>";
    }

    /** Clicks a component as the user does: a move, a press and a release of
        the left button at its centre, sent through its window's peer. The
        framework finds the component under that screen position and delivers
        the events to it and to its mouse listeners. Throws when another
        component covers that position. */
    inline void clickOn (juce::Component& target, juce::ModifierKeys modifiers = {})
    {
        auto* peer = target.getPeer();

        if (peer == nullptr || ! target.isShowing())
            throw std::runtime_error (("not on screen: " + target.getName()).toStdString());

        auto& window = peer->getComponent();
        const auto centre = target.getLocalBounds().getCentre();
        const auto position = window.getLocalPoint (&target, centre).toFloat();

        auto* hit = window.getComponentAt (position.roundToInt());

        if (hit != &target && ! target.isParentOf (hit))
            throw std::runtime_error (("covered on screen: " + target.getName()).toStdString());

        // Far apart in time, so that no two clicks make a double click.
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += 10000;

        const auto type = juce::MouseInputSource::InputSourceType::mouse;
        const auto pressed = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
        const auto pressure = juce::MouseInputSource::defaultPressure;
        const auto orientation = juce::MouseInputSource::defaultOrientation;

        // Keys held come from the framework's record of the keyboard, as the
        // window system reports them there.
        const auto keysBefore = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = modifiers;

        peer->handleMouseEvent (type, position, modifiers, pressure, orientation, time);
        peer->handleMouseEvent (type, position, pressed, pressure, orientation, time + 100);

        // The press may have ended in a modal question that closed the window.
        if (auto* stillThere = juce::ComponentPeer::getPeerFor (&window); stillThere == peer)
            peer->handleMouseEvent (type, position, modifiers, pressure, orientation, time + 200);

        juce::ModifierKeys::currentModifiers = keysBefore;
    }

    /** Scrolls a row list so that the lower part of a row, where its remove
        button sits, is in view. */
    inline void scrollToBottomOf (juce::Viewport& list, juce::Component& row)
    {
        list.setViewPosition (0, juce::jmax (0, row.getBottom() - list.getMaximumVisibleHeight()));
    }

    inline juce::String today()
    {
        return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    }

    /** The state block a processor holding documentXml gives its host. */
    inline juce::MemoryBlock stateOf (const juce::String& documentXml)
    {
        ScopedTemporaryHome home;
        TalvenorAudioProcessor source;
        auto parsed = juce::parseXML (documentXml);
        source.setDocument (std::make_unique<RINDocument> (parsed.get()));

        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    }
}
