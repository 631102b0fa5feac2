#include "tests/support/FormatChecks.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace nimbral::test
{
namespace
{
const juce::RangedAudioParameter* productParameter (juce::AudioProcessor& product, const juce::String& id)
{
    for (auto* p : product.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
            return ranged;
    return nullptr;
}

/** The normalised value through which the host sets the product's parameter to `plain`: a VST3
    host's value is the product's own, an LV2 host's lies linearly on the plain range. */
float hostValueFor (PluginFormat format, const juce::RangedAudioParameter& p, float plain)
{
    const auto& range = p.getNormalisableRange();
    return format == PluginFormat::vst3 ? p.convertTo0to1 (plain) : (plain - range.start) / (range.end - range.start);
}

void applyPlain (HostedPlugin& host, juce::AudioProcessor& product, const PlainSettings& settings)
{
    for (auto* p : host.plugin().getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());

    for (const auto& [id, plain] : settings)
    {
        auto* own = productParameter (product, id);
        auto* hosted = host.findParameter (id);
        ASSERT_TRUE (own != nullptr && hosted != nullptr) << id;
        hosted->setValueNotifyingHost (hostValueFor (host.format(), *own, plain));
    }
}

/** Block lengths from 1 to 512, the same sequence every time. */
std::vector<int> varyingBlockLengths (int total)
{
    std::vector<int> lengths;
    juce::Random random (66);
    for (int done = 0; done < total;)
    {
        const auto n = juce::jmin (total - done, random.nextInt (4) == 0 ? 512 : 1 + random.nextInt (512));
        lengths.push_back (n);
        done += n;
    }
    return lengths;
}



/** A host's transport, playing at 120 beats a minute in 4/4 from the first sample: products
    that follow the host's tempo hear the same tempo through both formats. */
struct SteadyTransport final : juce::AudioPlayHead
{
    explicit SteadyTransport (double rateIn) : rate (rateIn) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / rate);
        info.setPpqPosition ((double) samples / rate * 2.0);
        info.setPpqPositionOfLastBarStart (std::floor ((double) samples / rate * 0.5) * 4.0);
        info.setBarCount ((juce::int64) ((double) samples / rate * 0.5));
        return info;
    }

    double rate;
    juce::int64 samples = 0;
};

struct Render
{
    juce::AudioBuffer<float> audio;
    int latency = -1;
};

void renderInBlocks (HostedPlugin& host, juce::AudioBuffer<float>& signal, const std::vector<int>& lengths,
                     SteadyTransport& transport)
{
    int start = 0;
    for (const auto n : lengths)
    {
        juce::AudioBuffer<float> part (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        host.process (part);
        start += n;
        transport.samples += n;
    }
}

Render renderFresh (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                    const PlainSettings& settings, double rate)
{
    Render result;
    HostedPlugin host (format, path);
    EXPECT_TRUE (host.isLoaded()) << host.error();
    if (! host.isLoaded() || ! host.prepare (rate, 512))
        return result;

    SteadyTransport transport (rate);
    host.plugin().setPlayHead (&transport);
    applyPlain (host, product, settings);
    for (int i = 0; i < 5; ++i)
    {
        pumpMessages (60);
        juce::AudioBuffer<float> silence (2, (int) (rate * 0.2));
        silence.clear();
        renderInBlocks (host, silence, varyingBlockLengths (silence.getNumSamples()), transport);
    }

    result.audio = makeRiff (rate);
    renderInBlocks (host, result.audio, varyingBlockLengths (result.audio.getNumSamples()), transport);
    result.latency = host.plugin().getLatencySamples();
    host.plugin().setPlayHead (nullptr);
    return result;
}
}

void expectLv2ParametersMatchVst3 (const juce::String& vst3Binary, const juce::String& lv2Bundle, juce::AudioProcessor& product)
{
    HostedPlugin vst3 (PluginFormat::vst3, vst3Binary), lv2 (PluginFormat::lv2, lv2Bundle);
    ASSERT_TRUE (vst3.isLoaded()) << vst3.error();
    ASSERT_TRUE (lv2.isLoaded()) << lv2.error();
    EXPECT_EQ (lv2.plugin().getName(), vst3.plugin().getName());

    int own = 0;
    juce::StringArray ownNames;
    for (auto* p : product.getParameters())
    {
        auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        ++own;
        ownNames.add (lv2ParameterName (ranged->paramID));
        SCOPED_TRACE (ranged->paramID);
        auto* throughVst3 = vst3.findParameter (ranged->paramID);
        auto* throughLv2 = lv2.findParameter (ranged->paramID);
        ASSERT_NE (throughVst3, nullptr);
        ASSERT_NE (throughLv2, nullptr);

        EXPECT_EQ (throughLv2->getName (1024), throughVst3->getName (1024));
        EXPECT_EQ (throughLv2->getNumSteps(), throughVst3->getNumSteps());
        EXPECT_EQ (throughLv2->isDiscrete(), throughVst3->isDiscrete());

        const auto& range = ranged->getNormalisableRange();
        const auto plainDefault = ranged->convertFrom0to1 (throughVst3->getDefaultValue());
        EXPECT_NEAR (range.start + throughLv2->getDefaultValue() * (range.end - range.start), plainDefault,
                     1.0e-5f * juce::jmax (1.0f, std::abs (plainDefault)));

        // The ends of the range as each host shows them: the same values, or the same names.
        for (const float end : { 0.0f, 1.0f })
        {
            const auto shown = throughLv2->getText (end, 1024);
            if (throughLv2->isDiscrete())
                EXPECT_EQ (shown, throughVst3->getText (end, 1024));
            else
                EXPECT_FLOAT_EQ (shown.getFloatValue(), ranged->convertFrom0to1 (end));
        }
    }

    // Beside them, only the host's bypass, which JUCE's LV2 host makes of the plug-in's
    // "enabled" port.
    for (auto* p : lv2.plugin().getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); p != lv2.plugin().getBypassParameter())
            EXPECT_TRUE (hosted != nullptr && ownNames.contains (hosted->getParameterID().fromLastOccurrenceOf (":", false, false)))
                << "the LV2 host sees " << p->getName (100) << ", which the product does not have";
    EXPECT_LE (lv2.plugin().getParameters().size(), own + 1);

    // JUCE's LV2 client deletes the processor on the host's thread while the plug-in's own
    // message thread may be running the timers a new processor starts (Mr Corvald's first grid
    // load): an instance unloaded within moments of its creation can crash. Hosts keep an
    // instance longer than that; so does this check, until that is mended.
    juce::Thread::sleep (500);
}

namespace
{
/** The largest difference between two renders, and the sample where it is. */
std::pair<float, int> largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    std::pair<float, int> worst { 0.0f, 0 };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (const auto d = std::abs (a.getSample (ch, i) - b.getSample (ch, i)); ! (d <= worst.first))
                worst = { d, i };
    return worst;
}
}

void expectLv2RendersAsVst3 (const juce::String& vst3Binary, const juce::String& lv2Bundle, juce::AudioProcessor& product,
                             const std::vector<PlainSettings>& settings)
{
    const float limit = juce::Decibels::decibelsToGain (-120.0f, -200.0f);
    const auto dB = [] (float gain) { return juce::Decibels::gainToDecibels (gain, -200.0f); };

    for (size_t s = 0; s < settings.size(); ++s)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE ("settings " + juce::String ((int) s) + ", " + juce::String (rate) + " Hz");
            const auto vst3 = renderFresh (PluginFormat::vst3, vst3Binary, product, settings[s], rate);
            const auto lv2 = renderFresh (PluginFormat::lv2, lv2Bundle, product, settings[s], rate);
            ASSERT_EQ (lv2.audio.getNumSamples(), vst3.audio.getNumSamples());
            EXPECT_EQ (lv2.latency, vst3.latency);
            EXPECT_TRUE (allFiniteAndNormal (lv2.audio));

            const auto [worst, where] = largestDifference (lv2.audio, vst3.audio);
            if (worst <= limit)
                continue;

            // Some settings sound a little different in every instance (what background threads
            // hand over lands in another block): then a second VST3 instance's render says how
            // far the LV2 one may be, with 6 dB to spare.
            const auto again = renderFresh (PluginFormat::vst3, vst3Binary, product, settings[s], rate);
            const auto spread = largestDifference (again.audio, vst3.audio).first;
            EXPECT_LE (worst, 2.0f * juce::jmax (limit, spread))
                << "the renders differ by " << dB (worst) << " dBFS at sample " << where
                << ", two VST3 instances' by " << dB (spread) << " dBFS";
        }
}

namespace
{
/** What one play of a bundle called, by function. */
using CallsByFunction = std::map<std::string, std::size_t>;

/** Adds the counts of a counter's description ("posix_memalign 4, free 4"). */
void addCalls (CallsByFunction& calls, const std::string& described)
{
    for (const auto& item : juce::StringArray::fromTokens (juce::String (described), ",", ""))
    {
        const auto trimmed = item.trim();
        if (trimmed.isEmpty())
            continue;
        calls[trimmed.upToLastOccurrenceOf (" ", false, false).toStdString()]
            += (std::size_t) trimmed.fromLastOccurrenceOf (" ", false, false).getLargeIntValue();
    }
}

CallsByFunction playCounted (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                             const PlainSettings& settings)
{
    CallsByFunction calls;
    HostedPlugin host (format, path);
    EXPECT_TRUE (host.isLoaded()) << host.error();
    if (! host.isLoaded() || ! host.prepare (48000.0, 512))
        return calls;

    // The product's parameters in its own order, so that both plays move the same ones alike.
    std::vector<std::pair<juce::AudioProcessorParameter*, const juce::RangedAudioParameter*>> parameters;
    for (auto* p : product.getParameters())
        if (auto* own = dynamic_cast<const juce::RangedAudioParameter*> (p))
            if (auto* hosted = host.findParameter (own->paramID))
                parameters.emplace_back (hosted, own);

    std::vector<float> plainSettings;
    std::vector<juce::AudioProcessorParameter*> targets;
    for (const auto& [id, plain] : settings)
        if (auto* own = productParameter (product, id); own != nullptr && host.findParameter (id) != nullptr)
        {
            targets.push_back (host.findParameter (id));
            plainSettings.push_back (hostValueFor (format, *own, plain));
        }

    const auto source = makePluck (2, 48000, 48000.0, 110.0, 0.5f);
    juce::AudioBuffer<float> work (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    std::atomic<bool> done { false };
    std::string described;
    described.reserve (4096);

    std::thread audio ([&]
    {
        juce::Random random (7);
        int position = 0;
        const auto block = [&] (bool counted)
        {
            const int n = random.nextInt (4) == 0 ? 512 : 1 + random.nextInt (512);
            for (int ch = 0; ch < 2; ++ch)
                work.copyFrom (ch, 0, source, ch, position, n);
            position = (position + n) % (source.getNumSamples() - 512);
            juce::AudioBuffer<float> part (work.getArrayOfWritePointers(), 2, n);
            ScopedAllocationCounter counter;
            host.process (part, midi);
            if (counted && counter.total() > 0)
                described += counter.describe() + ",";
        };
        const auto change = [&] (juce::AudioProcessorParameter& p, float value)
        {
            ScopedAllocationCounter counter;
            p.setValueNotifyingHost (value);
            if (counter.total() > 0)
                described += counter.describe() + ",";
        };

        // The first blocks after a prepare may settle what the prepare left to them.
        for (int i = 0; i < 12; ++i)
            block (false);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

        for (int i = 0; i < 32; ++i)
            block (true);
        for (size_t i = 0; i < targets.size(); ++i)
            change (*targets[i], plainSettings[i]);
        for (int i = 0; i < 32; ++i)
            block (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        for (int i = 0; i < 400; ++i)
        {
            for (auto [hosted, own] : parameters)
                if (random.nextInt (8) == 0)
                    change (*hosted, hostValueFor (format, *own, own->convertFrom0to1 (random.nextFloat())));
            block (true);
        }
        done = true;
    });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    audio.join();

    addCalls (calls, described);
    return calls;
}
}

void expectLv2CallsNoMoreThanVst3 (const juce::String& vst3Binary, const juce::String& lv2Bundle,
                                   juce::AudioProcessor& product, const PlainSettings& settings)
{
    const auto vst3 = playCounted (PluginFormat::vst3, vst3Binary, product, settings);
    const auto lv2 = playCounted (PluginFormat::lv2, lv2Bundle, product, settings);

    const auto list = [] (const CallsByFunction& calls)
    {
        std::string s;
        for (const auto& [function, count] : calls)
            s += function + " " + std::to_string (count) + "; ";
        return s.empty() ? std::string ("nothing") : s;
    };

    for (const auto& [function, count] : lv2)
    {
        const auto it = vst3.find (function);
        EXPECT_LE (count, it != vst3.end() ? it->second : 0) << function << "\nLV2: " << list (lv2) << "\nVST3: " << list (vst3);
    }
}
}
