#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** Every modal question, message and file dialog of the editor goes through
    this seam, so that tests can answer them. The default implementation shows
    real JUCE alert windows and file choosers and runs their modal loops. */
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    /** A message box with one "OK" button. */
    virtual void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) = 0;

    /** A question box with "Yes" and "Cancel"; true only for "Yes". */
    virtual bool confirm (const juce::String& title, const juce::String& message) = 0;

    /** A question box with three buttons; returns 1 for the first, 2 for the
        second, 0 for the third or the Escape key. An empty caption shows the
        framework's default ("Cancel" for the third). */
    virtual int askThreeWay (const juce::String& title, const juce::String& message,
                             const juce::String& button1, const juce::String& button2, const juce::String& button3) = 0;

    /** An "Open File" dialog; a non-existent File when cancelled. */
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::String& filePatterns) = 0;

    /** A "Save File" dialog that warns before overwriting; a non-existent File when cancelled. */
    virtual juce::File chooseFileToSave (const juce::String& title) = 0;

    /** The save dialog's own question before an existing file is replaced ("File
        already exists", "Overwrite" or "Cancel"); true only for "Overwrite". */
    virtual bool confirmOverwrite (const juce::File& existingFile) = 0;

    /** The texts of that question, as the framework's file dialog words them. */
    static juce::String overwriteTitle();
    static juce::String overwriteMessage (const juce::File& existingFile);

    /** Alert windows and native file choosers. */
    static std::unique_ptr<UserPrompts> createDefault();
};
