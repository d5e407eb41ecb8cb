#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
    // Outside a JUCE application nothing installs an X error handler, and Xlib's
    // default one ends the process on harmless errors.
    int ignoreXError (Display*, XErrorEvent*)    { return 0; }
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    if (testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    XSetErrorHandler (ignoreXError);

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
