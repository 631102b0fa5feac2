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

void renderInBlocks (HostedPlugin& host, juce::AudioBuffer<float>& signal, const std::vector<int>& lengths)
{
    int start = 0;
    for (const auto n : lengths)
    {
        juce::AudioBuffer<float> part (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        host.process (part);
        start += n;
    }
}

struct Render
{
    juce::AudioBuffer<float> audio;
    int latency = -1;
};

Render renderFresh (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                    const PlainSettings& settings, double rate)
{
    Render result;
    HostedPlugin host (format, path);
    EXPECT_TRUE (host.isLoaded()) << host.error();
    if (! host.isLoaded() || ! host.prepare (rate, 512))
        return result;

    applyPlain (host, product, settings);
    for (int i = 0; i < 5; ++i)
    {
        pumpMessages (60);
        juce::AudioBuffer<float> silence (2, (int) (rate * 0.2));
        silence.clear();
        renderInBlocks (host, silence, varyingBlockLengths (silence.getNumSamples()));
    }

    result.audio = makeRiff (rate);
    renderInBlocks (host, result.audio, varyingBlockLengths (result.audio.getNumSamples()));
    result.latency = host.plugin().getLatencySamples();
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
    for (auto* p : product.getParameters())
    {
        auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        ++own;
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
            EXPECT_TRUE (hosted != nullptr
                         && productParameter (product, juce::URL::removeEscapeChars (hosted->getParameterID().fromLastOccurrenceOf (":", false, false))) != nullptr)
                << "the LV2 host sees " << p->getName (100) << ", which the product does not have";
    EXPECT_LE (lv2.plugin().getParameters().size(), own + 1);
}

void expectLv2RendersAsVst3 (const juce::String& vst3Binary, const juce::String& lv2Bundle, juce::AudioProcessor& product,
                             const std::vector<PlainSettings>& settings)
{
    const float limit = juce::Decibels::decibelsToGain (-120.0f);

    for (size_t s = 0; s < settings.size(); ++s)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE ("settings " + juce::String ((int) s) + ", " + juce::String (rate) + " Hz");
            const auto vst3 = renderFresh (PluginFormat::vst3, vst3Binary, product, settings[s], rate);
            const auto lv2 = renderFresh (PluginFormat::lv2, lv2Bundle, product, settings[s], rate);
            ASSERT_EQ (lv2.audio.getNumSamples(), vst3.audio.getNumSamples());
            EXPECT_EQ (lv2.latency, vst3.latency);
            EXPECT_TRUE (allFiniteAndNormal (lv2.audio));
            EXPECT_GT (peak (vst3.audio), 1.0e-3f) << "the VST3 render is silent";

            float worst = 0.0f;
            int where = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < vst3.audio.getNumSamples(); ++i)
                    if (const auto d = std::abs (lv2.audio.getSample (ch, i) - vst3.audio.getSample (ch, i)); ! (d <= worst))
                    {
                        worst = d;
                        where = i;
                    }
            EXPECT_LE (worst, limit) << "the renders differ by " << juce::Decibels::gainToDecibels (worst) << " dBFS at sample " << where;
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
