#include "tests/support/FormatChecks.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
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

void applyPlain (HostedPlugin& host, juce::AudioProcessor& product, const PlainSettings& settings)
{
    for (auto* p : host.plugin().getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());

    for (const auto& [id, plain] : settings)
    {
        auto* own = productParameter (product, id);
        auto* hosted = host.findParameter (id);
        ASSERT_TRUE (own != nullptr && hosted != nullptr) << id;
        hosted->setValueNotifyingHost (host.hostValueFor (*own, plain));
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



/** A host's transport, playing at 93 beats a minute in 4/4 from the first sample: products
    that follow the host's tempo (tempo-synced delays) hear it through both formats, and one
    that missed it would play at its own default of 120. */
struct SteadyTransport final : juce::AudioPlayHead
{
    explicit SteadyTransport (double rateIn) : rate (rateIn) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto beats = (double) samples / rate * bpm / 60.0;
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / rate);
        info.setPpqPosition (beats);
        info.setPpqPositionOfLastBarStart (std::floor (beats / 4.0) * 4.0);
        info.setBarCount ((juce::int64) (beats / 4.0));
        return info;
    }

    static constexpr double bpm = 93.0;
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

/** Silent blocks, the first ones each followed by the message loop until what the block and
    the settings started has been done. A hand-over (the audio thread's request, a timer's
    response, a loader's engine) then lands in the same block in every instance and engines
    start their schedules alike; the rest make the count of blocks before the render the same
    in every instance, as the frames of the products' periodic work follow the samples played
    since prepare. */
void settle (HostedPlugin& host)
{
    // Two waits are what the products take (a response, then the engine built from it); a
    // third for good measure.
    constexpr int blocks = 12, waitedBlocks = 3, blockSize = 512;
    juce::AudioBuffer<float> silence (2, blockSize);
    for (int i = 0; i < blocks; ++i)
    {
        silence.clear();
        host.process (silence);
        if (i < waitedBlocks)
            pumpMessagesUntilQuiet();
    }
}

Render renderFresh (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                    const PlainSettings& settings, double rate)
{
    // Every instance takes the lowest work phase free among the live ones, and its periodic work
    // (convolution stages, vocoder frames) falls at other places in the input at other phases:
    // each render's instance is alone. JUCE's LV2 host makes a new instance in each prepare
    // while the one before is alive; the first prepare makes two (PluginHost.h), so that the
    // one that plays takes the lowest phase again.
    Render result;
    HostedPlugin host (format, path);
    EXPECT_TRUE (host.isLoaded()) << host.error();
    if (! host.isLoaded())
        return result;

    // Offline, as a host bounces: the products finish what they hand to other threads before
    // the block that needs it.
    host.plugin().setNonRealtime (true);
    if (! host.prepare (rate, 512))
        return result;

    // JUCE's LV2 host restores the state into the instance it makes in prepare: the VST3
    // instance gets the same round trip.
    if (format == PluginFormat::vst3)
        host.restoreState (host.saveState());

    SteadyTransport transport (rate);
    host.plugin().setPlayHead (&transport);
    applyPlain (host, product, settings);
    settle (host);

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

        // A stepped parameter's steps by the names each host shows for them (an LV2 host
        // takes them from the scale points), a continuous one's ends by their values.
        if (throughLv2->isDiscrete())
        {
            const auto steps = throughVst3->getNumSteps();
            for (int step = 0; step < steps; ++step)
            {
                const auto plain = ranged->convertFrom0to1 ((float) step / (float) (steps - 1));
                EXPECT_EQ (throughLv2->getText (lv2.hostValueFor (*ranged, plain), 1024),
                           throughVst3->getText (vst3.hostValueFor (*ranged, plain), 1024)) << "step " << step;
            }
            EXPECT_EQ (throughLv2->getCurrentValueAsText(), throughVst3->getCurrentValueAsText());
        }
        else
        {
            for (const float end : { 0.0f, 1.0f })
                EXPECT_FLOAT_EQ (throughLv2->getText (end, 1024).getFloatValue(), ranged->convertFrom0to1 (end));
        }
    }

    // Beside them, only the host's bypass, which JUCE's LV2 host makes of the plug-in's
    // "enabled" port.
    for (auto* p : lv2.plugin().getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); p != lv2.plugin().getBypassParameter())
            EXPECT_TRUE (hosted != nullptr && ownNames.contains (hosted->getParameterID().fromLastOccurrenceOf (":", false, false)))
                << "the LV2 host sees " << p->getName (100) << ", which the product does not have";
    EXPECT_LE (lv2.plugin().getParameters().size(), own + 1);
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
            EXPECT_LE (worst, limit) << "the renders differ by " << dB (worst) << " dBFS at sample " << where;
        }
}

namespace
{
/** What one play of a bundle called, by function; counting allocates nothing. */
struct CountedCalls
{
    std::vector<std::size_t> byFunction = std::vector<std::size_t> ((size_t) ScopedAllocationCounter::numFunctions());

    void add (const ScopedAllocationCounter& counter) noexcept
    {
        for (size_t f = 0; f < byFunction.size(); ++f)
            byFunction[f] += counter.callsOfFunction ((int) f);
    }

    std::size_t byKindOtherThan (RealTimeCall kind) const noexcept
    {
        std::size_t n = 0;
        for (size_t f = 0; f < byFunction.size(); ++f)
            n += ScopedAllocationCounter::functionKind ((int) f) != kind ? byFunction[f] : 0;
        return n;
    }

    /** "operator new 2; pthread_mutex_lock 40; " for the functions of the kinds wanted. */
    std::string list (const std::function<bool (RealTimeCall)>& wanted) const
    {
        std::string s;
        for (size_t f = 0; f < byFunction.size(); ++f)
            if (byFunction[f] > 0 && wanted (ScopedAllocationCounter::functionKind ((int) f)))
                s += std::string (ScopedAllocationCounter::functionName ((int) f)) + " " + std::to_string (byFunction[f]) + "; ";
        return s.empty() ? std::string ("nothing") : s;
    }
};

/** What the blocks played with the settings held called, and what the deliveries of new values
    and the blocks among them called. */
struct CountedPlay
{
    CountedCalls steady, moving;
};

CountedPlay playCounted (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                         const PlainSettings& settings)
{
    CountedPlay calls;
    HostedPlugin host (format, path);
    EXPECT_TRUE (host.isLoaded()) << host.error();
    if (! host.isLoaded() || ! host.prepare (48000.0, 512))
        return calls;

    // The product's parameters in its own order, so that both formats' plays move the same
    // ones alike. A product's own bypass moves as the host's bypass: an LV2 host's is the
    // "enabled" port, which JUCE's wrapper writes into that parameter before every block.
    std::vector<std::pair<juce::AudioProcessorParameter*, const juce::RangedAudioParameter*>> parameters;
    for (auto* p : product.getParameters())
        if (auto* own = dynamic_cast<const juce::RangedAudioParameter*> (p))
            if (auto* hosted = p == product.getBypassParameter() ? host.plugin().getBypassParameter() : host.findParameter (own->paramID))
                parameters.emplace_back (hosted, own);

    std::vector<float> plainSettings;
    std::vector<juce::AudioProcessorParameter*> targets;
    for (const auto& [id, plain] : settings)
        if (auto* own = productParameter (product, id); own != nullptr && host.findParameter (id) != nullptr)
        {
            targets.push_back (host.findParameter (id));
            plainSettings.push_back (host.hostValueFor (*own, plain));
        }

    const auto source = makePluck (2, 48000, 48000.0, 110.0, 0.5f);
    juce::AudioBuffer<float> work (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        juce::Random random (7);
        int position = 0;
        const auto block = [&] (CountedCalls* counted)
        {
            const int n = random.nextInt (4) == 0 ? 512 : 1 + random.nextInt (512);
            for (int ch = 0; ch < 2; ++ch)
                work.copyFrom (ch, 0, source, ch, position, n);
            position = (position + n) % (source.getNumSamples() - 512);
            juce::AudioBuffer<float> part (work.getArrayOfWritePointers(), 2, n);
            // The host's own lock around the call, as JUCE's players take it, is not the plug-in's.
            const juce::ScopedLock sl (host.plugin().getCallbackLock());
            const ScopedLoadedCodeCallsOnly plugInsCallsOnly;
            ScopedAllocationCounter counter;
            host.plugin().processBlock (part, midi);
            if (counted != nullptr)
                counted->add (counter);
        };
        const auto change = [&] (juce::AudioProcessorParameter& p, float value)
        {
            const ScopedLoadedCodeCallsOnly plugInsCallsOnly;
            ScopedAllocationCounter counter;
            p.setValueNotifyingHost (value);
            calls.moving.add (counter);
        };

        // The first blocks after a prepare may settle what the prepare left to them. One of
        // them delivers a parameter change: the first use of a bundle's thread-local storage on
        // a thread allocates it (the C library does so for every library loaded at run time),
        // once, as a host's audio thread does in its first blocks.
        for (int i = 0; i < 12; ++i)
        {
            if ((i == 4 || i == 5) && ! parameters.empty())
            {
                auto& p = *parameters.front().first;
                p.setValueNotifyingHost (i == 4 ? (p.getValue() < 0.5f ? 1.0f : 0.0f) : p.getDefaultValue());
            }
            block (nullptr);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

        for (int i = 0; i < 32; ++i)
            block (&calls.steady);
        for (size_t i = 0; i < targets.size(); ++i)
            change (*targets[i], plainSettings[i]);
        block (&calls.moving);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        for (int i = 0; i < 32; ++i)
            block (&calls.steady);
        for (int i = 0; i < 400; ++i)
        {
            for (auto [hosted, own] : parameters)
                if (random.nextInt (8) == 0)
                    change (*hosted, host.hostValueFor (*own, own->convertFrom0to1 (random.nextFloat())));
            block (&calls.moving);
        }
        done = true;
    });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    audio.join();

    return calls;
}
}

void expectHostedPlayIsRealTimeSafe (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                                     const PlainSettings& settings, const juce::String& vst3Binary)
{
    const auto play = playCounted (format, path, product, settings);
    const auto notLocks = [] (RealTimeCall k) { return k != RealTimeCall::lock; };
    EXPECT_EQ (play.steady.byKindOtherThan (RealTimeCall::lock), 0u) << "in the process calls: " << play.steady.list (notLocks);
    EXPECT_EQ (play.moving.byKindOtherThan (RealTimeCall::lock), 0u)
        << "in the process calls and parameter deliveries under automation: " << play.moving.list (notLocks);

    if (format == PluginFormat::vst3 || vst3Binary.isEmpty())
        return;

    // The locks of the LV2 path's steady blocks, function by function, against the VST3
    // path's. (Under automation the deliveries differ: an LV2 host sends plain values, which
    // the wrapper hands on again where the round trip leaves one a float step off the value
    // the plug-in holds.)
    const auto reference = playCounted (PluginFormat::vst3, vst3Binary, product, settings);
    const auto locks = [] (RealTimeCall k) { return k == RealTimeCall::lock; };
    for (int f = 0; f < ScopedAllocationCounter::numFunctions(); ++f)
        if (ScopedAllocationCounter::functionKind (f) == RealTimeCall::lock)
            EXPECT_LE (play.steady.byFunction[(size_t) f], reference.steady.byFunction[(size_t) f])
                << ScopedAllocationCounter::functionName (f) << ": LV2 " << play.steady.list (locks)
                << ", VST3 " << reference.steady.list (locks);
}
}
