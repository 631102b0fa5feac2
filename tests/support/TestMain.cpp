// The main of every test executable: a private HOME so that no test ever reads or writes the
// user's real Documents or settings, a private temporary folder in it (TMPDIR, which JUCE's
// tempDirectory follows) so that test processes run side by side never share a scratch file,
// and a JUCE GUI initialiser so that the main thread is the message thread (editors render
// headless into images; JUCE carries on without a display).

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/TestHome.h"

#include <cstdlib>
#include <unistd.h>

int main (int argc, char** argv)
{
    char templ[] = "/tmp/nimbral-test-home-XXXXXX";
    const char* home = ::mkdtemp (templ);
    if (home == nullptr)
        return 2;

    ::setenv ("HOME", home, 1);
    const auto temp = juce::File (home).getChildFile ("tmp");
    if (temp.createDirectory().failed())
        return 2;
    ::setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);
    for (auto* var : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_CACHE_HOME" })
        ::unsetenv (var);

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
