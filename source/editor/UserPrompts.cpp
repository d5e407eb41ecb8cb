/*
 * Supplies the default UserPrompts, in which every question becomes a synchronous alert box or
 * file chooser. Each method returns only after the user answers. The overwrite texts are static so
 * that other implementations can word the question the same way, and createDefault hands out a
 * fresh instance each time it is called.
 */
#include "UserPrompts.h"

namespace
{
    class ModalPrompts final : public UserPrompts
    {
    public:
        void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) override
        {
            juce::AlertWindow::showMessageBox (icon, title, message);
        }

        bool confirm (const juce::String& title, const juce::String& message) override
        {
            // The empty second caption leaves the framework's "Cancel". With no parent and no
            // callback, the box runs a modal loop and returns the answer directly.
            return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, "Yes", {}, nullptr, nullptr);
        }

        int askThreeWay (const juce::String& title, const juce::String& message,
                         const juce::String& button1, const juce::String& button2, const juce::String& button3) override
        {
            return juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                                          button1, button2, button3, nullptr, nullptr);
        }

        juce::File chooseFileToOpen (const juce::String& title, const juce::String& filePatterns) override
        {
            juce::FileChooser chooser (title, {}, filePatterns);
            // Cancelling returns a default File, which names no existing file.
            return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
        }

        juce::File chooseFileToSave (const juce::String& title) override
        {
            juce::FileChooser chooser (title, {}, {});
            // Passing true makes the chooser ask its own overwrite question, so confirmOverwrite
            // is not called on this path.
            return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
        }

        bool confirmOverwrite (const juce::File& existingFile) override
        {
            // This uses the same title and message as the chooser's own overwrite question, so
            // both questions read alike.
            return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, overwriteTitle(),
                                                       overwriteMessage (existingFile),
                                                       TRANS ("Overwrite"), TRANS ("Cancel"), nullptr, nullptr);
        }
    };
}

juce::String UserPrompts::overwriteTitle()
{
    return TRANS ("File already exists");
}

juce::String UserPrompts::overwriteMessage (const juce::File& existingFile)
{
    // FLNM is replaced after translation, so a translated text only has to keep the token. For
    // /a/b.rin the message begins "There's already a file called: /a/b.rin".
    return TRANS ("There's already a file called: FLNM").replace ("FLNM", existingFile.getFullPathName())
             + "\n\n"
             + TRANS ("Are you sure you want to overwrite it?");
}

std::unique_ptr<UserPrompts> UserPrompts::createDefault()
{
    return std::make_unique<ModalPrompts>();
}
