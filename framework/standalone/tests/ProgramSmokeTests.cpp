// Starts a built standalone program on a virtual display and asks it to quit the way the system
// does: once on its own (started a second time while it runs), once against a JACK server.
// nimbral_use_framework_standalone registers one run of each suite per program built with
// CUSTOM_STANDALONE and names the program in NIMBRAL_STANDALONE_PROGRAM; elsewhere they skip.

#include "framework/standalone/NimbralStandaloneProgram.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace
{
bool commandInstalled (const juce::String& command)
{
    return std::system (("command -v " + command + " > /dev/null 2>&1").toRawUTF8()) == 0;
}

/** Runs sessions of the program named in NIMBRAL_STANDALONE_PROGRAM, each on a virtual display
    of its own. The program file is named after its product. */
class StandaloneProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* programPath = std::getenv ("NIMBRAL_STANDALONE_PROGRAM");

        if (programPath == nullptr)
            GTEST_SKIP() << "no program named (NIMBRAL_STANDALONE_PROGRAM)";

        if (! commandInstalled ("xvfb-run"))
            GTEST_SKIP() << "xvfb-run is not installed";

        program = juce::File (programPath);
        ASSERT_TRUE (program.existsAsFile()) << programPath;
    }

    juce::String productName() const        { return program.getFileName(); }

    /** The settings-file options of the program's row of the program table. */
    juce::PropertiesFile::Options settingsOptions() const
    {
        return NimbralStandaloneProgram::forProduct (productName(), {}, {}).settingsOptions();
    }

    /** Runs the shell script with the program as $0 and the arguments as $1 ...; returns what
        it printed, its exit code in sessionExitCode. */
    juce::String runSession (const char* script, const juce::StringArray& arguments = {})
    {
        // A server number of its own, so that parallel runs do not race for one.
        const auto serverNumber = juce::String (100 + juce::Random::getSystemRandom().nextInt (20000));

        juce::StringArray command { "timeout", "60", "xvfb-run", "-a", "-n", serverNumber,
                                    "sh", "-c", script, program.getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess session;

        if (! session.start (command))
        {
            ADD_FAILURE() << "cannot start " << command.joinIntoString (" ");
            return {};
        }

        const auto output = session.readAllProcessOutput();
        sessionExitCode = session.getExitCode();
        return output;
    }

    juce::File program;
    juce::uint32 sessionExitCode = 0;
};

class StandaloneProgramSmoke : public StandaloneProgramTest {};
class StandaloneProgramOnJack : public StandaloneProgramTest {};

// $0 is the program. The second copy must end by itself while the first runs on.
constexpr const char* secondCopySession =
    "\"$0\" & first=$!\n"
    "sleep 3\n"
    "timeout 15 \"$0\"; second=$?\n"
    "kill -0 $first 2>/dev/null || exit 11\n"
    "kill -TERM $first\n"
    "wait $first; rc=$?\n"
    "[ $second -eq 0 ] || exit 12\n"
    "exit $rc\n";

// $0 is the program, $1 a JACK server name of this run's own (so that parallel runs and a
// user's server never meet), $2 the file that gets the server's ports and connections once the
// program has made its last connection (to the second playback port), or after 15 s. Exit 77:
// the server did not come up within 5 s. The server cannot outlive the session: it is stopped
// on the way out and, failing that, by its own timeout.
constexpr const char* jackSession =
    "export JACK_DEFAULT_SERVER=\"$1\" JACK_NO_START_SERVER=1\n"
    "timeout 50 jackd --no-realtime -n \"$1\" -d dummy -r 48000 -p 256 > /dev/null 2>&1 & server=$!\n"
    "trap 'kill -TERM $server 2>/dev/null; wait $server' EXIT\n"
    "up=1; for i in $(seq 50); do jack_lsp > /dev/null 2>&1 && up=0 && break; sleep 0.1; done\n"
    "[ $up -eq 0 ] || exit 77\n"
    "\"$0\" & program=$!\n"
    "for i in $(seq 150); do jack_lsp -c system:playback_2 | grep -q '^ ' && break; sleep 0.1; done\n"
    "jack_lsp -c > \"$2\"\n"
    "kill -TERM $program\n"
    "wait $program\n";

/** jack_lsp -c's listing: each port at the line start, the ports connected to it indented. */
std::map<juce::String, juce::StringArray> parsePortListing (const juce::String& listing)
{
    std::map<juce::String, juce::StringArray> connections;
    juce::String port;

    for (const auto& line : juce::StringArray::fromLines (listing))
    {
        if (line.isEmpty())
            continue;

        if (line.startsWithChar (' '))
        {
            connections[port].add (line.trim());
        }
        else
        {
            port = line;
            connections[port];
        }
    }

    return connections;
}
}

TEST_F (StandaloneProgramSmoke, RunsAsOneCopyWithoutSoundCardAndQuitsCleanlyWhenAsked)
{
    const auto output = runSession (secondCopySession);
    EXPECT_EQ (sessionExitCode, 0u) << output;

    // The settings file (in the test's private HOME) holds what the program saved on its way out.
    const auto options = settingsOptions();
    const auto settingsFile = options.getDefaultFile();
    ASSERT_TRUE (settingsFile.existsAsFile()) << settingsFile.getFullPathName();

    juce::PropertiesFile settings (settingsFile, options);

    for (const auto* key : { "shouldMuteInput", "windowX", "windowY", "filterState" })
        EXPECT_TRUE (settings.containsKey (key)) << key;

    juce::MemoryBlock state;
    EXPECT_TRUE (state.fromBase64Encoding (settings.getValue ("filterState")));
    EXPECT_GT (state.getSize(), 8u);
}

TEST_F (StandaloneProgramOnJack, RegistersUnderItsProductNameAndConnectsToTheSystemPorts)
{
    if (! commandInstalled ("jackd") || ! commandInstalled ("jack_lsp"))
        GTEST_SKIP() << "jackd is not installed (Debian: jackd2)";

    // The setup a user who chose JACK has stored, so that a sound card of this machine, which
    // ALSA would offer first, cannot take the program's place on the server.
    {
        juce::PropertiesFile settings (settingsOptions());
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioOutputDeviceName", "system");
        setup.setAttribute ("audioInputDeviceName", "system");
        settings.setValue ("audioSetup", &setup);
        ASSERT_TRUE (settings.save());
    }

    const auto serverName = "nimbral" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const auto listingFile = nimbral::test::testHome().getChildFile ("jack-ports.txt");

    const auto output = runSession (jackSession, { serverName, listingFile.getFullPathName() });

    if (sessionExitCode == 77)
        GTEST_SKIP() << "the JACK server did not come up";

    EXPECT_EQ (sessionExitCode, 0u) << output;

    const auto listing = listingFile.loadFileAsString();
    const auto connections = parsePortListing (listing);

    juce::StringArray clients;

    for (const auto& [port, peers] : connections)
        clients.addIfNotAlreadyThere (port.upToFirstOccurrenceOf (":", false, false));

    // No "JUCEJack" beside it, nor any other name.
    clients.removeString ("system");
    EXPECT_EQ (clients.joinIntoString (", "), productName()) << listing;

    const std::pair<const char*, const char*> expectedConnections[] = {
        { "in_1", "system:capture_1" },
        { "in_2", "system:capture_2" },
        { "out_1", "system:playback_1" },
        { "out_2", "system:playback_2" },
    };

    for (const auto& [port, peer] : expectedConnections)
    {
        const auto found = connections.find (productName() + ":" + port);
        ASSERT_TRUE (found != connections.end()) << "no port " << port << "\n" << listing;
        EXPECT_EQ (found->second.joinIntoString (", "), peer) << port << "\n" << listing;
    }
}
