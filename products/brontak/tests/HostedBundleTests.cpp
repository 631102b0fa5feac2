#include <gtest/gtest.h>

#include "framework/ui/state/StateBlob.h"
#include "products/brontak/BrontakParameters.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace nimbral::test;

namespace
{
juce::AudioProcessorParameter& parameter (HostedPlugin& host, const juce::String& id)
{
    auto* p = host.findParameter (id);
    EXPECT_NE (p, nullptr) << id;
    static juce::AudioParameterFloat dummy { juce::ParameterID { "dummy", 1 }, "dummy", 0.0f, 1.0f, 0.0f };
    return p != nullptr ? *p : dummy;
}
}

TEST (BrontakBundle, HostSeesEveryParameterByIdWithItsName)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    for (const auto& row : brontak::parameterTable())
        EXPECT_EQ (parameter (host, *row.id).getName (100), *row.name) << *row.id;

    EXPECT_EQ (parameter (host, "outputLevel").getName (100), "Output Gain");
    EXPECT_EQ (parameter (host, "ToneStackHighMid").getName (100), "Tone Stack  High Mid");
    EXPECT_EQ (parameter (host, "PreampModel").getCurrentValueAsText(), "Preamp 2");

    // Besides the product's own, the wrapper adds only its bypass and the parameters through
    // which VST3 hosts deliver MIDI controllers (the MIDI learn needs those).
    int own = 0;
    for (const auto& info : host.parameters())
        if (! info.name.startsWith ("MIDI CC ") && info.name != "Bypass")
            ++own;
    EXPECT_EQ (own, 37);
}

TEST (BrontakBundle, SilenceStaysSilentAndFiniteAtEveryRateAndBlockSize)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 64, 4096 })
        {
            ASSERT_TRUE (host.prepare (rate, block));
            juce::AudioBuffer<float> silence (2, (int) (rate * 0.15));
            silence.clear();
            host.render (silence, block);
            EXPECT_TRUE (allFiniteAndNormal (silence)) << rate << " / " << block;
            EXPECT_LT (peak (silence), 1.0e-4f) << rate << " / " << block;
        }
}

TEST (BrontakBundle, SweepsUnderRandomAutomationStayFiniteAndNormal)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    juce::Random random (7);
    const auto& table = brontak::parameterTable();

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 7, 256, 4096 })
            for (auto layout : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 2, 1 } })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block) + ", "
                              + juce::String (layout.first) + " in " + juce::String (layout.second) + " out");
                ASSERT_TRUE (host.prepare (rate, block, layout.first, layout.second));

                auto signal = makeSweep (2, (int) (rate * 0.2), rate, 0.9f);
                const int chunk = juce::jmax (block, 2048);

                for (int start = 0; start < signal.getNumSamples(); start += chunk)
                {
                    // Automate a few parameters between chunks, as a host replaying a lane.
                    for (int k = 0; k < 4; ++k)
                        parameter (host, *table[(size_t) random.nextInt ((int) table.size())].id)
                            .setValueNotifyingHost (random.nextFloat());

                    const int n = juce::jmin (chunk, signal.getNumSamples() - start);
                    juce::AudioBuffer<float> part (2, n);
                    for (int ch = 0; ch < 2; ++ch)
                        part.copyFrom (ch, 0, signal, ch, start, n);
                    host.render (part, block);
                    ASSERT_TRUE (allFiniteAndNormal (part)) << "from sample " << start;
                    ASSERT_LT (peak (part), 64.0f) << "from sample " << start;
                }
            }
}

TEST (BrontakBundle, StateRoundTripRestoresParameters)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 512));

    const std::pair<const char*, float> changes[] { { "inputGain", 0.3f }, { "PreampModel", 1.0f },
                                                     { "Bright", 1.0f }, { "CabX", 0.77f }, { "mono", 1.0f } };
    for (auto [id, value] : changes)
        parameter (host, id).setValueNotifyingHost (value);

    const auto state = host.saveState();
    ASSERT_GT (state.getSize(), 8u);

    for (auto [id, value] : changes)
        parameter (host, id).setValueNotifyingHost (parameter (host, id).getDefaultValue());

    host.restoreState (state);
    for (auto [id, value] : changes)
        EXPECT_NEAR (parameter (host, id).getValue(), value, 0.01f) << id;

    // A garbage blob is ignored: the restored values stay.
    juce::MemoryBlock junk ("not a state at all", 18);
    host.restoreState (junk);
    EXPECT_NEAR (parameter (host, "CabX").getValue(), 0.77f, 0.01f);
}

// The user's cabinet response travels in the host's state through the real VST3 wrapper, and
// the loaded bundle plays it once the custom switch is on.
TEST (BrontakBundle, UserResponseInTheStateSurvivesTheHostAndPlays)
{
    juce::WavAudioFormat format;
    juce::MemoryBlock wav;
    {
        juce::AudioBuffer<float> response (1, 1200);
        for (int i = 0; i < 1200; ++i)
            response.setSample (0, i, 0.7f * std::exp (-i / 80.0f) * std::sin (i * 0.2f));
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (wav, false), 48000.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (response, 0, 1200);
    }

    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("irNameID0", "fridge");
    xml.setAttribute ("irDirectoryID0", "/cabs");
    xml.setAttribute ("irSampleRateID0", 48000.0);
    xml.setAttribute ("irBufferID0", wav.toBase64Encoding());
    auto* custom = xml.createNewChildElement ("PARAM");
    custom->setAttribute ("id", "CabCustomIR");
    custom->setAttribute ("value", 1.0);

    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 256));
    host.restoreState (hostStateHolding (nimbral::StateBlob::write (xml)));
    EXPECT_GT (parameter (host, "CabCustomIR").getValue(), 0.5f);

    const auto savedBlob = pluginStateIn (host.saveState());
    auto back = nimbral::StateBlob::read (savedBlob.getData(), savedBlob.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getStringAttribute ("irNameID0"), "fridge");
    EXPECT_EQ (back->getStringAttribute ("irDirectoryID0"), "/cabs");
    EXPECT_EQ (back->getDoubleAttribute ("irSampleRateID0"), 48000.0);
    juce::MemoryBlock wavBack;
    ASSERT_TRUE (wavBack.fromBase64Encoding (back->getStringAttribute ("irBufferID0")));
    auto samplesOf = [&format] (const juce::MemoryBlock& image)
    {
        juce::AudioBuffer<float> audio;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (image, false), true));
        if (reader != nullptr)
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }
        return audio;
    };
    const auto sent = samplesOf (wav), kept = samplesOf (wavBack);
    ASSERT_EQ (kept.getNumSamples(), sent.getNumSamples());
    for (int i = 0; i < sent.getNumSamples(); ++i)
        ASSERT_NEAR (kept.getSample (0, i), sent.getSample (0, i), 2.0f / 32768.0f) << i;

    // Let the cabinet's timer hand the response over, then play a tone through it; with the
    // switch off the pad's mix plays instead, which sounds different.
    auto play = [&host]
    {
        juce::AudioBuffer<float> silence (2, 256);
        for (int i = 0; i < 60; ++i)
        {
            silence.clear();
            host.render (silence, 256);
            if (i < 40)
                pumpMessages (5);
        }
        auto tone = makeSine (2, 9600, 48000.0, 110.0, 0.3f);
        host.render (tone, 256);
        return tone;
    };

    const auto user = play();
    parameter (host, "CabCustomIR").setValueNotifyingHost (0.0f);
    const auto pad = play();

    EXPECT_TRUE (allFiniteAndNormal (user));
    EXPECT_GT (rms (user), 1.0e-3f);
    auto difference = user;
    difference.addFrom (0, 0, pad, 0, 0, pad.getNumSamples(), -1.0f);
    EXPECT_GT (rms (difference, 0), 0.1f * rms (pad, 0));
}
