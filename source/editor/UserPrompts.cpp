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
            return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
        }

        juce::File chooseFileToSave (const juce::String& title) override
        {
            juce::FileChooser chooser (title, {}, {});
            return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
        }
    };
}

std::unique_ptr<UserPrompts> UserPrompts::createDefault()
{
    return std::make_unique<ModalPrompts>();
}
