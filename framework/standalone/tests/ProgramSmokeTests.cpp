// Starts a built standalone program on a virtual display, starts it a second time while it
// runs, then asks it to quit the way the system does. nimbral_add_product registers one run
// of this test per program built with CUSTOM_STANDALONE and names the program in
// NIMBRAL_STANDALONE_PROGRAM; elsewhere the test skips.

#include "framework/standalone/NimbralStandaloneProgram.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// $0 is the program. The second copy must end by itself while the first runs on.
constexpr const char* sessionScript =
    "\"$0\" & first=$!\n"
    "sleep 3\n"
    "timeout 15 \"$0\"; second=$?\n"
    "kill -0 $first 2>/dev/null || exit 11\n"
    "kill -TERM $first\n"
    "wait $first; rc=$?\n"
    "[ $second -eq 0 ] || exit 12\n"
    "exit $rc\n";
}

TEST (StandaloneProgramSmoke, RunsAsOneCopyWithoutSoundCardAndQuitsCleanlyWhenAsked)
{
    const auto* programPath = std::getenv ("NIMBRAL_STANDALONE_PROGRAM");

    if (programPath == nullptr)
        GTEST_SKIP() << "no program named (NIMBRAL_STANDALONE_PROGRAM)";

    if (std::system ("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";

    const juce::File program (programPath);
    ASSERT_TRUE (program.existsAsFile()) << programPath;

    // A server number of its own, so that parallel runs do not race for one.
    const auto serverNumber = juce::String (100 + juce::Random::getSystemRandom().nextInt (20000));

    juce::ChildProcess session;
    ASSERT_TRUE (session.start (juce::StringArray { "timeout", "60", "xvfb-run", "-a", "-n", serverNumber,
                                                    "sh", "-c", sessionScript, program.getFullPathName() }));
    const auto output = session.readAllProcessOutput();
    EXPECT_EQ (session.getExitCode(), 0u) << output;

    // The settings file (in the test's private HOME) holds what the program saved on its way out.
    const auto options = NimbralStandaloneProgram::forProduct (program.getFileName(), {}, {}).settingsOptions();
    const auto settingsFile = options.getDefaultFile();
    ASSERT_TRUE (settingsFile.existsAsFile()) << settingsFile.getFullPathName();

    juce::PropertiesFile settings (settingsFile, options);

    for (const auto* key : { "shouldMuteInput", "windowX", "windowY", "filterState" })
        EXPECT_TRUE (settings.containsKey (key)) << key;

    juce::MemoryBlock state;
    EXPECT_TRUE (state.fromBase64Encoding (settings.getValue ("filterState")));
    EXPECT_GT (state.getSize(), 8u);
}
