#pragma once

#include "editor/UserPrompts.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

/** What a test wants the editor's boxes and dialogs to answer, and a record of
    what they showed. Shared with the ScriptedPrompts that the editor owns, so it
    outlives the editor. An unscripted question is answered as the Escape key or
    a cancelled dialog would answer it. */
struct PromptScript
{
    struct Shown
    {
        juce::String kind;      // "message", "confirm", "threeWay", "open", "save" or "overwrite"
        juce::MessageBoxIconType icon;
        juce::String title, message;
        juce::StringArray buttons;
    };

    std::deque<bool> confirmations;
    std::deque<int> threeWayAnswers;
    std::deque<juce::File> filesToOpen, filesToSave;
    std::deque<bool> overwrites;

    /** Runs inside every box before it answers, as the host's messages may run
        inside a real modal loop (closing the window, restoring a state...). */
    std::function<void()> whileOpen;

    std::vector<Shown> shown;

    int count (const juce::String& kind) const
    {
        int n = 0;

        for (auto& s : shown)
            n += s.kind == kind ? 1 : 0;

        return n;
    }
};

class ScriptedPrompts final : public UserPrompts
{
public:
    explicit ScriptedPrompts (std::shared_ptr<PromptScript> scriptToUse)
        : script (std::move (scriptToUse)) {}

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) override
    {
        auto s = script;
        record (*s, "message", icon, title, message, { "OK" });
    }

    bool confirm (const juce::String& title, const juce::String& message) override
    {
        auto s = script;
        record (*s, "confirm", juce::MessageBoxIconType::QuestionIcon, title, message, { "Yes", "Cancel" });
        return take (s->confirmations, false);
    }

    int askThreeWay (const juce::String& title, const juce::String& message,
                     const juce::String& button1, const juce::String& button2, const juce::String& button3) override
    {
        auto s = script;
        record (*s, "threeWay", juce::MessageBoxIconType::QuestionIcon, title, message,
                { button1, button2, button3.isEmpty() ? juce::String ("Cancel") : button3 });
        return take (s->threeWayAnswers, 0);
    }

    juce::File chooseFileToOpen (const juce::String& title, const juce::String& filePatterns) override
    {
        auto s = script;
        record (*s, "open", juce::MessageBoxIconType::NoIcon, title, filePatterns, {});
        return take (s->filesToOpen, juce::File());
    }

    juce::File chooseFileToSave (const juce::String& title) override
    {
        auto s = script;
        record (*s, "save", juce::MessageBoxIconType::NoIcon, title, {}, {});
        return take (s->filesToSave, juce::File());
    }

    bool confirmOverwrite (const juce::File& existingFile) override
    {
        auto s = script;
        record (*s, "overwrite", juce::MessageBoxIconType::WarningIcon, overwriteTitle(),
                overwriteMessage (existingFile), { "Overwrite", "Cancel" });
        return take (s->overwrites, false);
    }

private:
    // Each answer holds its own reference to the script: whileOpen may delete
    // the editor, and this object with it.
    static void record (PromptScript& s, const juce::String& kind, juce::MessageBoxIconType icon,
                        const juce::String& title, const juce::String& message, const juce::StringArray& buttons)
    {
        s.shown.push_back ({ kind, icon, title, message, buttons });

        if (auto hook = s.whileOpen)
            hook();
    }

    template <typename T>
    static T take (std::deque<T>& answers, T fallback)
    {
        if (answers.empty())
            return fallback;

        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::shared_ptr<PromptScript> script;
};

/** Gives the editor scripted prompts; the returned script stays valid after the
    editor is gone. */
template <typename Editor>
std::shared_ptr<PromptScript> installScriptedPrompts (Editor& editor)
{
    auto script = std::make_shared<PromptScript>();
    editor.setUserPrompts (std::make_unique<ScriptedPrompts> (script));
    return script;
}
