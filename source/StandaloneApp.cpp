// The Standalone app: JUCE's stock one (StandaloneFilterApp), with three
// changes. It says so plainly and stops when there is no display to open,
// where JUCE's would crash. The wrapper's own window, menu and Audio/MIDI
// settings dialog are drawn in JUCE's standard look: the plug-in's theme is the
// default look-and-feel, and its black-on-black labels would make the wrapper
// unreadable. The editor sets the theme on itself and keeps its look. And
// SIGTERM, SIGHUP and SIGINT (a logout, a service manager, a closed terminal,
// Ctrl-C) end it as its close button does, saving the document and settings.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// After JUCE's headers: Xlib's macros clash with JUCE's names.
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    /** Opens the display JUCE would open ($DISPLAY, else ":0.0") and closes it again. */
    bool canOpenDisplay()
    {
        const char* name = std::getenv ("DISPLAY");

        if (auto* display = XOpenDisplay (name != nullptr && *name != 0 ? name : ":0.0"))
        {
            XCloseDisplay (display);
            return true;
        }

        return false;
    }

    //==============================================================================
    /** Hands SIGTERM, SIGHUP and SIGINT to the message thread. The handler only
        writes a byte into a pipe, which the message loop watches; the callback
        runs there, once for the signals that came since it last ran. Replaces
        JUCE's own SIGINT handler while it lives, and puts the earlier handlers
        back when it goes. */
    class QuitSignals final
    {
    public:
        explicit QuitSignals (std::function<void()> onSignalToUse)
            : onSignal (std::move (onSignalToUse))
        {
            if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
            {
                jassertfalse;
                pipeEnds[0] = pipeEnds[1] = -1;
                return;
            }

            juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
            {
                char bytes[16];

                while (::read (fd, bytes, sizeof (bytes)) > 0) {}

                onSignal();
            });

            writeEnd = pipeEnds[1];

            struct sigaction action {};
            action.sa_handler = handleSignal;
            sigemptyset (&action.sa_mask);
            action.sa_flags = SA_RESTART;

            for (size_t i = 0; i < std::size (signals); ++i)
                sigaction (signals[i], &action, &previousActions[i]);
        }

        ~QuitSignals()
        {
            if (pipeEnds[0] < 0)
                return;

            for (size_t i = 0; i < std::size (signals); ++i)
                sigaction (signals[i], &previousActions[i], nullptr);

            writeEnd = -1;
            juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
            ::close (pipeEnds[0]);
            ::close (pipeEnds[1]);
        }

    private:
        // Runs on whichever thread the signal lands on: nothing but write().
        static void handleSignal (int)
        {
            const auto savedErrno = errno;

            if (const int fd = writeEnd; fd >= 0)
            {
                const char byte = 1;
                [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
            }

            errno = savedErrno;
        }

        static_assert (std::atomic<int>::is_always_lock_free, "the signal handler reads writeEnd");
        static inline std::atomic<int> writeEnd { -1 };
        static constexpr int signals[] { SIGTERM, SIGHUP, SIGINT };

        std::function<void()> onSignal;
        int pipeEnds[2] {};
        struct sigaction previousActions[std::size (signals)] {};

        JUCE_DECLARE_NON_COPYABLE (QuitSignals)
    };

    //==============================================================================
    class StandaloneWindow final : public juce::StandaloneFilterWindow
    {
    public:
        StandaloneWindow (const juce::String& title, juce::PropertySet* settings, juce::LookAndFeel& standardLookToUse)
            : StandaloneFilterWindow (title,
                                      standardLookToUse.findColour (juce::ResizableWindow::backgroundColourId),
                                      settings, false, {}, nullptr, {}),
              standardLook (standardLookToUse)
        {
            setLookAndFeel (&standardLook);
            listenToNotificationButton();
        }

        ~StandaloneWindow() override
        {
            if (notificationButton != nullptr)
                notificationButton->removeListener (&notificationListener);

            setLookAndFeel (nullptr);
        }

        /** Draws an open Audio/MIDI settings dialog in the standard look. */
        void useStandardLookOnSettingsDialog()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
            {
                if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                {
                    if (dialog->getName() == TRANS ("Audio/MIDI Settings") && &dialog->getLookAndFeel() != &standardLook)
                    {
                        dialog->setLookAndFeel (&standardLook);
                        dialog->setBackgroundColour (standardLook.findColour (juce::ResizableWindow::backgroundColourId));
                    }
                }
            }
        }

    private:
        // JUCE's Options menu, drawn in the standard look, and one more step
        // after its settings item and its reset.
        void buttonClicked (juce::Button*) override
        {
            juce::PopupMenu menu;
            menu.setLookAndFeel (&standardLook);
            menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
            menu.addSeparator();
            menu.addItem (2, TRANS ("Save current state..."));
            menu.addItem (3, TRANS ("Load a saved state..."));
            menu.addSeparator();
            menu.addItem (4, TRANS ("Reset to default state"));

            menu.showMenuAsync (juce::PopupMenu::Options(),
                                [safeThis = SafePointer<StandaloneWindow> (this)] (int result)
                                {
                                    if (safeThis != nullptr && result != 0)
                                        safeThis->menuItemChosen (result);
                                });
        }

        void menuItemChosen (int result)
        {
            if (notificationButton != nullptr && result == 4)
                notificationButton->removeListener (&notificationListener);

            handleMenuResult (result);

            if (result == 1)
                useStandardLookOnSettingsDialog();

            if (result == 4)
                listenToNotificationButton();
        }

        // The "Settings..." button of the muted-input notice opens the same
        // dialog; its own listener runs after this one, so the dialog is
        // restyled once the click has been handled.
        void listenToNotificationButton()
        {
            notificationButton = nullptr;

            if (auto* content = getContentComponent())
                for (auto* area : content->getChildren())
                    if (dynamic_cast<juce::AudioProcessorEditor*> (area) == nullptr)
                        for (auto* child : area->getChildren())
                            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                                notificationButton = button;

            if (notificationButton != nullptr)
                notificationButton->addListener (&notificationListener);
        }

        struct NotificationListener final : public juce::Button::Listener
        {
            explicit NotificationListener (StandaloneWindow& w) : window (w) {}

            void buttonClicked (juce::Button*) override
            {
                juce::MessageManager::callAsync ([safeWindow = SafePointer<StandaloneWindow> (&window)]
                {
                    if (safeWindow != nullptr)
                        safeWindow->useStandardLookOnSettingsDialog();
                });
            }

            StandaloneWindow& window;
        };

        juce::LookAndFeel& standardLook;
        NotificationListener notificationListener { *this };
        juce::Component::SafePointer<juce::Button> notificationButton;
    };

    //==============================================================================
    class StandaloneApp final : public juce::JUCEApplication
    {
    public:
        StandaloneApp()
        {
            // The settings file is the stock app's: ~/.config/<plug-in name>.settings.
            juce::PropertiesFile::Options options;
            options.applicationName     = getApplicationName();
            options.filenameSuffix      = ".settings";
            options.osxLibrarySubFolder = "Application Support";
            options.folderName          = "~/.config";
            appProperties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override              { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override           { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override                    { return true; }
        void anotherInstanceStarted (const juce::String&) override    {}

        void initialise (const juce::String&) override
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            {
                std::cerr << noDisplayMessage << std::endl;
                setApplicationReturnValue (1);
                quit();
                return;
            }

            quitSignals = std::make_unique<QuitSignals> ([]
            {
                // A field being typed in keeps its text when it loses the focus,
                // which it hears one message later; a click on the close button
                // takes the focus too. The quit follows that message.
                juce::Component::unfocusAllComponents();

                juce::MessageManager::callAsync ([]
                {
                    if (auto* app = JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            });

            mainWindow = std::make_unique<StandaloneWindow> (getApplicationName(), appProperties.getUserSettings(), standardLook);
            mainWindow->setVisible (true);
        }

        void shutdown() override
        {
            mainWindow = nullptr;
            appProperties.saveIfNeeded();
            quitSignals = nullptr;

            // A settings dialog still open is deleted after this app, and with it its look.
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* component = desktop.getComponent (i); &component->getLookAndFeel() == &standardLook)
                    component->setLookAndFeel (nullptr);
        }

        void systemRequestedQuit() override
        {
            if (mainWindow != nullptr)
                mainWindow->pluginHolder->savePluginState();

            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, []
                {
                    if (auto app = JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
            else
            {
                quit();
            }
        }

        static constexpr const char* noDisplayMessage =
            JucePlugin_Name ": no graphical display could be opened (DISPLAY is unset or its X server cannot be reached); "
            "run it on a desktop, or under a virtual one: xvfb-run -a <path to " JucePlugin_Name ">";

    private:
        juce::LookAndFeel_V4 standardLook;
        juce::ApplicationProperties appProperties;
        std::unique_ptr<StandaloneWindow> mainWindow;
        std::unique_ptr<QuitSignals> quitSignals;
    };
}

//==============================================================================
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()    { return new StandaloneApp(); }

// JUCE's own entry point, after one check: without a display JUCE would stop
// on assertions and then crash.
int main (int argc, char* argv[])
{
    if (! canOpenDisplay())
    {
        std::cerr << StandaloneApp::noDisplayMessage << std::endl;
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
