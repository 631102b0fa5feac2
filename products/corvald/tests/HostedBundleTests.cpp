// The built "Mr Corvald.vst3" in JUCE's VST3 host: its parameters, silence and tails,
// finite output under sweeps and automation at every rate, block size and layout, and the
// state round trip.

#include "products/corvald/processor/PelmarkParameters.h"

#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using namespace nimbral::test;
namespace ids = pelmark::ids;

namespace
{
juce::AudioProcessorParameter& parameter (HostedPlugin& host, const juce::String& id)
{
    auto* p = host.findParameter (id);
    EXPECT_NE (p, nullptr) << id;
    static juce::AudioParameterFloat dummy { juce::ParameterID { "dummy", 1 }, "dummy", 0.0f, 1.0f, 0.0f };
    return p != nullptr ? *p : dummy;
}

float normalisedDefault (const pelmark::ParameterSpec& row)
{
    switch (row.kind)
    {
        case pelmark::ParameterKind::switchParameter: return row.defaultValue;
        case pelmark::ParameterKind::floatParameter:  return (row.defaultValue - row.start) / (row.end - row.start);
        case pelmark::ParameterKind::choiceParameter:
            return row.defaultValue / (float) (pelmark::getChoiceItems (row.choices).size() - 1);
    }
    return 0.0f;
}

/** Renders silence for a while and pumps the message loop, so the cabinet's timer mixes its
    slots and the convolutions take their responses. */
void settle (HostedPlugin& host, int blockSize, double rate)
{
    for (int i = 0; i < 12; ++i)
    {
        juce::AudioBuffer<float> silence (2, (int) (rate * 0.02));
        silence.clear();
        host.render (silence, blockSize);
        pumpMessages (25);
    }
}

void renderInChunks (HostedPlugin& host, juce::AudioBuffer<float>& signal, int blockSize, int chunk,
                     const std::function<void()>& betweenChunks)
{
    for (int start = 0; start < signal.getNumSamples(); start += chunk)
    {
        betweenChunks();
        const int n = juce::jmin (chunk, signal.getNumSamples() - start);
        juce::AudioBuffer<float> part (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        host.render (part, blockSize);
    }
}
}

TEST (CorvaldBundle, HostSeesTheEightyFourParametersWithIdsNamesAndDefaults)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    EXPECT_EQ (host.plugin().getName(), "Mr Corvald");

    for (const auto& row : pelmark::parameterTable)
    {
        auto& p = parameter (host, row.id);
        EXPECT_EQ (p.getName (100), juce::String (row.storedName).replace ("-", " ")) << row.id;
        EXPECT_NEAR (p.getDefaultValue(), normalisedDefault (row), 1.0e-5f) << row.id;
    }

    EXPECT_EQ (parameter (host, ids::channel).getName (100), "Amp: Channel");
    EXPECT_EQ (parameter (host, ids::cab1Speaker412).getCurrentValueAsText(), "SPK2");

    // Besides the product's own, the wrapper adds only its bypass and the parameters through
    // which VST3 hosts deliver MIDI controllers (MIDI learn needs those).
    int own = 0;
    for (const auto& info : host.parameters())
        if (! info.name.startsWith ("MIDI CC ") && info.name != "Bypass")
            ++own;
    EXPECT_EQ (own, 84);
}

TEST (CorvaldBundle, SilenceInGivesSilenceOutAndTailsDieAway)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    // A loud note, then silence long enough for what rings on (the delay's echoes and the
    // reverb take longest).
    const auto noteThenSilence = [&host] (double rate, double seconds)
    {
        auto note = makePluck (2, (int) (rate * seconds), rate, 110.0, 0.8f);
        const auto noteLength = (int) (rate * 0.3);
        for (int ch = 0; ch < 2; ++ch)
            note.clear (ch, noteLength, note.getNumSamples() - noteLength);
        host.render (note, 512);
        EXPECT_TRUE (allFiniteAndNormal (note));
        EXPECT_GT (note.getMagnitude (0, noteLength), 0.01f);
        EXPECT_LT (note.getMagnitude (note.getNumSamples() - (int) (rate * 0.3), (int) (rate * 0.3)), 1.0e-4f);
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        ASSERT_TRUE (host.prepare (rate, 512));
        settle (host, 512, rate);

        juce::AudioBuffer<float> silence (2, (int) (rate * 0.3));
        silence.clear();
        host.render (silence, 512);
        EXPECT_TRUE (allFiniteAndNormal (silence));
        EXPECT_LT (peak (silence), 1.0e-4f);

        noteThenSilence (rate, 1.0);
    }

    for (const auto* id : { ids::fxDelayOn, ids::fxReverbOn, ids::overdriveOn, ids::transientShaperOn })
        parameter (host, id).setValueNotifyingHost (1.0f);
    ASSERT_TRUE (host.prepare (48000.0, 512));
    settle (host, 512, 48000.0);
    noteThenSilence (48000.0, 4.5);
}

TEST (CorvaldBundle, SweepsUnderRandomAutomationOfEveryParameterStayFiniteAndNormal)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    juce::Random random (17);
    const auto& table = pelmark::parameterTable;
    size_t next = 0;

    struct Run { double rate; int block; int in, out; };
    const Run runs[] = { { 44100.0, 1, 2, 2 }, { 48000.0, 7, 1, 2 }, { 96000.0, 256, 2, 1 },
                         { 48000.0, 4096, 2, 2 }, { 44100.0, 64, 1, 1 }, { 96000.0, 2048, 2, 2 } };

    for (const auto& run : runs)
    {
        SCOPED_TRACE (juce::String (run.rate) + " Hz, block " + juce::String (run.block) + ", "
                      + juce::String (run.in) + " in " + juce::String (run.out) + " out");
        ASSERT_TRUE (host.prepare (run.rate, run.block, run.in, run.out));

        auto signal = makeSweep (2, (int) (run.rate * (run.block == 1 ? 0.1 : 0.3)), run.rate, 0.9f);
        renderInChunks (host, signal, run.block, juce::jmax (run.block, 2048), [&]
        {
            // Every parameter in turn, a few per chunk, as a host replaying automation lanes.
            for (int k = 0; k < 6; ++k)
                parameter (host, table[next++ % table.size()].id).setValueNotifyingHost (random.nextFloat());
            pumpMessages (1);
        });

        EXPECT_TRUE (allFiniteAndNormal (signal));
        EXPECT_LT (peak (signal), 64.0f);
    }

    EXPECT_GE (next, table.size());
}

TEST (CorvaldBundle, StateRoundTripThroughTheHost)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 512));

    const std::pair<const char*, float> changes[] { { ids::inputGain, 0.3f }, { ids::channel, 0.0f },
                                                     { ids::cab1Mic, 1.0f }, { ids::cab2X, 0.25f },
                                                     { ids::fxDelayNote, 5.0f / 9.0f }, { ids::diodeTube, 1.0f },
                                                     { ids::fxEq2k, 0.8f } };
    for (auto [id, value] : changes)
        parameter (host, id).setValueNotifyingHost (value);

    const auto state = host.saveState();
    ASSERT_GT (state.getSize(), 8u);

    for (auto [id, value] : changes)
        parameter (host, id).setValueNotifyingHost (parameter (host, id).getDefaultValue());

    host.restoreState (state);
    for (auto [id, value] : changes)
        EXPECT_NEAR (parameter (host, id).getValue(), value, 0.01f) << id;

    // A broken blob is ignored: the restored values stay.
    juce::MemoryBlock junk ("DA2!\x05\x00\x00\x00<PAR", 13);
    host.restoreState (junk);
    EXPECT_NEAR (parameter (host, ids::cab2X).getValue(), 0.25f, 0.01f);

    juce::AudioBuffer<float> after (2, 4800);
    after.clear();
    host.render (after, 512);
    EXPECT_TRUE (allFiniteAndNormal (after));
}
