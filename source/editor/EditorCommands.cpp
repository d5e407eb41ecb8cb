#include "PluginEditor.h"

#include "ContributorCell.h"
#include "RinFile.h"
#include "SongwriterCell.h"
#include "report/CreditsReport.h"

#include <iostream>

namespace
{
    const char* const loginPageAddress = "https://zarnwave.com/login";

    const char* const unableToWriteMessage = "Unable to write file. You may not have permission to access the folder or the path was corrupt.";

    using EditorPointer = juce::Component::SafePointer<TalvenorAudioProcessorEditor>;

    void writeToStandardOutput (const juce::String& text)
    {
        std::cout << text << "\n" << std::flush;
    }

    void showDocumentChanged (TalvenorAudioProcessorEditor& editor)
    {
        editor.getUserPrompts().showMessage (juce::MessageBoxIconType::WarningIcon, "Document Changed",
                                             "The host replaced the document while it was being exported, so nothing "
                                             "was written. Check the form and export again.");
    }

    //==============================================================================
    // Every modal call below may return after the host closed the editor or
    // restored another document: the editor is checked through a SafePointer.
    // Only the document the form showed at the click, and that the form's
    // checks passed, is written: one replaced since (even by a restore whose
    // refill is still to come) stops the export.
    void exportDocument (TalvenorAudioProcessorEditor& editor, TalvenorAudioProcessor& processor)
    {
        EditorPointer safeEditor (&editor);
        const auto generation = editor.getBindingGeneration();

        const auto isSameDocument = [&editor, generation]
        {
            return editor.getBindingGeneration() == generation && editor.showsCurrentDocument();
        };

        // After each question: false when the editor is gone, or when the
        // document changed, which the user is told.
        const auto goOn = [&]
        {
            if (safeEditor == nullptr)
                return false;

            if (isSameDocument())
                return true;

            showDocumentChanged (editor);
            return false;
        };

        if (! goOn())
            return;

        const auto problems = editor.validateForm();

        if (! problems.isEmpty())
        {
            editor.getUserPrompts().showMessage (juce::MessageBoxIconType::WarningIcon, "Invalid Form",
                                                 "- " + problems.joinIntoString ("\n- "));
            return;
        }

        const auto format = editor.getUserPrompts().askThreeWay ("Export Document", "What format would you like to export in?",
                                                                 "RIN/XML", "PDF", {});

        if (safeEditor == nullptr || (format != 1 && format != 2) || ! goOn())
            return;

        const auto chosen = editor.getUserPrompts().chooseFileToSave ("Save File");

        if (safeEditor == nullptr || chosen == juce::File() || ! goOn())
            return;

        const bool asPdf = format == 2;
        const auto target = chosen.withFileExtension (asPdf ? ".pdf" : ".rin");

        // The dialog asked about the name chosen; the extension makes another
        // name, and a file of that name is replaced only when the user agrees.
        if (target != chosen && target.exists()
            && (! editor.getUserPrompts().confirmOverwrite (target) || safeEditor == nullptr))
            return;

        juce::String fileText;
        std::unique_ptr<juce::XmlElement> reportCopy;
        bool replaced = false;

        // Only the check and the preparation hold the lock: a host saving its
        // project from another thread must not wait while the file is written.
        {
            const juce::ScopedLock sl (processor.getDocumentLock());

            replaced = ! isSameDocument();

            if (! replaced)
            {
                // The preparation deletes elements that widgets are bound to.
                const auto tabShown = editor.getCurrentSessionIndex();
                editor.detachFromDocument();

                auto* document = processor.getDocument();
                document->readyDocumentForExport (target);

                if (asPdf)
                    reportCopy = std::make_unique<juce::XmlElement> (*document);
                else
                    fileText = RinFile::createFileText (*document);

                // Rebound at once, so that no widget points into what the
                // preparation deleted while the file is written and the box below
                // is open; the user stays on the session they were editing.
                editor.populateForm (tabShown);
            }
        }

        if (replaced)
        {
            showDocumentChanged (editor);
            return;
        }

        const auto report = asPdf ? writePDF (target, reportCopy.get()) : ReportResult();
        const auto written = asPdf ? report.written : RinFile::write (target, fileText);

        if (written)
            editor.getUserPrompts().showMessage (juce::MessageBoxIconType::InfoIcon, "Export Complete",
                                                 "Wrote document to " + target.getFileName() + report.describeWhatWasNotPrinted());
        else
            editor.getUserPrompts().showMessage (juce::MessageBoxIconType::WarningIcon, "ERROR", unableToWriteMessage);

        if (written && ! asPdf)
            writeToStandardOutput (fileText);
    }

    void dumpDocument (TalvenorAudioProcessor& processor)
    {
        juce::String text;

        {
            const juce::ScopedLock sl (processor.getDocumentLock());
            text = RinFile::createWriterText (*processor.getDocument());
        }

        writeToStandardOutput (text);
    }

    void importDocument (TalvenorAudioProcessorEditor& editor, TalvenorAudioProcessor& processor)
    {
        EditorPointer safeEditor (&editor);

        const auto file = editor.getUserPrompts().chooseFileToOpen ("Open File", {});

        if (safeEditor == nullptr || file == juce::File())
            return;

        auto result = RinFile::import (file);

        // A file that cannot be imported costs nothing: the current document
        // and the form stay as they are.
        if (result.document == nullptr)
        {
            editor.getUserPrompts().showMessage (juce::MessageBoxIconType::WarningIcon, "ERROR", result.errorMessage);

            if (result.parserError.isNotEmpty())
                writeToStandardOutput (result.parserError);

            return;
        }

        if (result.fromAnotherCreator)
        {
            editor.getUserPrompts().showMessage (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                 "This imported file originates from another software. Its structure is not "
                                                 "guaranteed to be valid and may not conform to the RIN specification.");

            if (safeEditor == nullptr)
                return;
        }

        // setDocument takes the document lock itself, after asking for the open
        // editor, which is never asked for under that lock.
        processor.setDocument (std::move (result.document));

        const juce::ScopedLock sl (processor.getDocumentLock());
        editor.populateForm();
    }
}

//==============================================================================
void TalvenorAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    const auto* control = event.eventComponent;

    if (control == &newTabButton)
    {
        if (tabBar.getNumTabs() <= 5)
            newSession();
    }
    else if (control == &songwriterListTitle)
    {
        newSongwriter();
    }
    else if (control == &contributorListTitle)
    {
        newContributor();
    }
    else if (control == &importButton)
    {
        importDocument (*this, processorRef);
    }
    else if (control == &exportButton)
    {
        if (event.mods.isCommandDown())
            dumpDocument (processorRef);
        else
            exportDocument (*this, processorRef);
    }
    else if (control == &removeSessionButton)
    {
        removeSession();
    }
    else if (control == &logoButton)
    {
        juce::URL (loginPageAddress).launchInDefaultBrowser();
    }
}

juce::StringArray TalvenorAudioProcessorEditor::validateForm()
{
    juce::StringArray messages;

    const auto requireInput = [&messages] (const FormField& field, const char* message)
    {
        if (! field.hasInput())
            messages.add (message);
    };

    const auto requirePattern = [&messages] (FormField& field, const char* message)
    {
        if (! field.validateInput())
            messages.add (message);
    };

    requireInput (projectArtist, "Project artist is required");
    requireInput (projectTitle, "Project title is required");
    requireInput (projectLabel, "Project label is required");
    requireInput (recordingTitle, "Recording title is required");
    requirePattern (recordingDuration, "Invalid recording duration, format as HH:MM:SS");
    requirePattern (recordingIsrc, "Recording ISRC is invalid");
    requirePattern (sessionDate, "Invalid session date, format as YYYY-MM-DD");

    // Both lists hold only their own kind of row, walked in order of addition;
    // the contributor list shows the current session's contributors only.
    for (int i = 0; i < songwriterList.getNumCells(); ++i)
        if (auto* row = dynamic_cast<SongwriterCell*> (songwriterList.getCell (i)))
            messages.addArray (row->validateCell());

    for (int i = 0; i < contributorList.getNumCells(); ++i)
        if (auto* row = dynamic_cast<ContributorCell*> (contributorList.getCell (i)))
            messages.addArray (row->validateCell());

    return messages;
}
