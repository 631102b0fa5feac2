#include "tests/support/HostedChecks.h"

#include "framework/ui/state/StateBlob.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <memory>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <tuple>
#include <vector>

namespace nimbral::test
{
juce::AudioProcessorParameter& hostedParameter (HostedPlugin& host, const juce::String& parameterId)
{
    auto* p = host.findParameter (parameterId);
    EXPECT_NE (p, nullptr) << parameterId;
    static juce::AudioParameterFloat standIn { juce::ParameterID { "missing", 1 }, "missing", 0.0f, 1.0f, 0.0f };
    return p != nullptr ? *p : standIn;
}

void expectSilenceStaysSilent (HostedPlugin& host, const std::vector<double>& rates, const std::vector<int>& blocks,
                               float maximumPeak, double seconds)
{
    for (double rate : rates)
        for (int block : blocks)
        {
            ASSERT_TRUE (host.prepare (rate, block)) << rate << " / " << block;
            juce::AudioBuffer<float> silence (2, (int) (rate * seconds));
            silence.clear();
            host.render (silence, block);
            EXPECT_TRUE (allFiniteAndNormal (silence)) << rate << " / " << block;
            EXPECT_LE (peak (silence), maximumPeak) << rate << " / " << block;
        }
}

void expectSweepsSurviveRandomAutomation (HostedPlugin& host, const juce::StringArray& parameterIds,
                                          const std::vector<double>& rates, const std::vector<int>& blocks,
                                          const std::vector<std::pair<int, int>>& layouts, float maximumPeak,
                                          double seconds, int movesPerChunk, juce::int64 seed)
{
    ASSERT_FALSE (parameterIds.isEmpty());
    juce::Random random (seed);

    for (double rate : rates)
        for (int block : blocks)
            for (auto [inputs, outputs] : layouts)
            {
                if (! host.supportsLayout (inputs, outputs))
                    continue;   // an LV2 bundle has its default layout's ports only

                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block) + ", "
                              + juce::String (inputs) + " in " + juce::String (outputs) + " out");
                ASSERT_TRUE (host.prepare (rate, block, inputs, outputs));

                const auto signal = makeSweep (2, (int) (rate * seconds), rate, 0.9f);
                const int chunk = juce::jmax (block, 2048);

                for (int start = 0; start < signal.getNumSamples(); start += chunk)
                {
                    // A host replaying a few automation lanes.
                    for (int k = 0; k < movesPerChunk; ++k)
                        hostedParameter (host, parameterIds[random.nextInt (parameterIds.size())])
                            .setValueNotifyingHost (random.nextFloat());

                    const int n = juce::jmin (chunk, signal.getNumSamples() - start);
                    juce::AudioBuffer<float> part (2, n);
                    for (int ch = 0; ch < 2; ++ch)
                        part.copyFrom (ch, 0, signal, ch, start, n);
                    host.render (part, block);
                    ASSERT_TRUE (allFiniteAndNormal (part)) << "from sample " << start;
                    ASSERT_LT (peak (part), maximumPeak) << "from sample " << start;
                }
            }
}

void expectStateRoundTrip (HostedPlugin& host, const std::vector<std::pair<juce::String, float>>& changes)
{
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> moved;
    for (const auto& [id, value] : changes)
    {
        auto& p = hostedParameter (host, id);
        p.setValueNotifyingHost (value);
        moved.emplace_back (&p, value);
    }

    auto expectRestored = [&] (const char* what)
    {
        for (const auto& [p, value] : moved)
            EXPECT_NEAR (p->getValue(), value, 0.01f) << what << ": " << p->getName (100);
    };

    const auto state = host.saveState();
    ASSERT_GT (state.getSize(), 8u);

    for (const auto& [p, value] : moved)
        p->setValueNotifyingHost (p->getDefaultValue());

    host.restoreState (state);
    expectRestored ("after the round trip");

    host.restoreState (juce::MemoryBlock ("not a state at all", 18));
    host.restoreState (juce::MemoryBlock (state.getData(), state.getSize() / 2));
    expectRestored ("after garbage and a truncated state");
}
}

namespace nimbral::test
{
namespace
{
constexpr float hostedNaN = std::numeric_limits<float>::quiet_NaN();

/** A steady chord of three sines (82, 165 and 330 Hz, 0.1 each): a held note that keeps
    gates open and compressors settled. */
juce::AudioBuffer<float> makeSteadyTone (int samples, double rate, int offset = 0)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const double t = (offset + i) / rate;
        double v = 0.0;
        for (const double f : { 82.41, 164.81, 329.63 })
            v += 0.1 * std::sin (juce::MathConstants<double>::twoPi * f * t);
        b.setSample (0, i, (float) v);
        b.setSample (1, i, (float) v);
    }
    return b;
}

/** Renders a signal block by block, running the message loop for `pumpMs` between blocks. */
void renderWithMessages (HostedPlugin& host, juce::AudioBuffer<float>& signal, int blockSize, int pumpMs)
{
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, signal.getNumSamples() - start);
        juce::AudioBuffer<float> part (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        host.render (part, blockSize);
        if (pumpMs > 0)
            pumpMessages (pumpMs);
    }
}

void renderSilence (HostedPlugin& host, double seconds, int blockSize)
{
    juce::AudioBuffer<float> silence (2, (int) (host.plugin().getSampleRate() * seconds));
    silence.clear();
    host.render (silence, blockSize);
}

juce::String describe (const std::vector<float>& levels)
{
    juce::String s;
    for (size_t i = 0; i < levels.size(); ++i)
        s << juce::String (octaveBandCentres()[i], 0) << " Hz " << juce::String (levels[i], 1) << " dB  ";
    return s;
}

/** Expects the two sets of band levels to agree within the tolerance, skipping bands more
    than 30 dB below the loudest band of the reference. */
void expectBandsMatch (const std::vector<float>& reference, const std::vector<float>& levels, float toleranceDb,
                       const juce::String& what)
{
    const auto loudest = *std::max_element (reference.begin(), reference.end());
    EXPECT_GT (loudest, -80.0f) << what << ": the reference is silent";

    juce::String differing;
    for (size_t band = 0; band < reference.size(); ++band)
        if (reference[band] > loudest - 30.0f && std::abs (levels[band] - reference[band]) > toleranceDb)
            differing << juce::String (octaveBandCentres()[band], 0) << " Hz by "
                      << juce::String (levels[band] - reference[band], 1) << " dB  ";

    if (differing.isNotEmpty())
        ADD_FAILURE() << what << ": bands beyond " << toleranceDb << " dB: " << differing
                      << "\n  reference " << describe (reference) << "\n  measured  " << describe (levels);
}

std::vector<float> allValues (HostedPlugin& host)
{
    std::vector<float> values;
    for (auto* p : host.plugin().getParameters())
        values.push_back (p->getValue());
    return values;
}
}

juce::MemoryBlock unmendedStateBlob (const juce::XmlElement& root)
{
    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine());
    juce::MemoryBlock blob;
    blob.append ("DA2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8());
    blob.append (&length, 4);
    blob.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return blob;
}

namespace
{
bool everySampleFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

/** A damaged copy of a plug-in state, as a broken file or a foreign host hands one over: in
    the product's own blob bytes changed, cut short, one to three attributes (of the root or
    of a child) replaced by odd values or removed, or noise instead. What JUCE's wrapper
    appends to the product's blob (its own data, their size and a marker) is kept as it was:
    JUCE 7.0.5 trusts that size and reads out of bounds where it is damaged, before the
    product sees anything. */
juce::MemoryBlock mutatedState (const juce::MemoryBlock& state, juce::Random& random)
{
    static const char* const oddValues[] { "", "0", "1", "4", "13", "-1", "0.5", "2147483647", "-2147483648",
                                           "1e38", "nan", "inf", "-inf", "text", "file:///nowhere/ir.wav", "1.2.3" };

    juce::uint32 textBytes = 0;
    if (state.getSize() > StateBlob::headerSize)
        std::memcpy (&textBytes, static_cast<const char*> (state.getData()) + 4, 4);
    const auto ownSize = juce::jmin ((size_t) juce::ByteOrder::swapIfBigEndian (textBytes) + StateBlob::headerSize + 1,
                                     state.getSize());
    const juce::MemoryBlock own (state.getData(), ownSize);
    const juce::MemoryBlock wrappers (static_cast<const char*> (state.getData()) + ownSize, state.getSize() - ownSize);

    const auto withWrappers = [&wrappers] (juce::MemoryBlock blob)
    {
        blob.append (wrappers.getData(), wrappers.getSize());
        return blob;
    };

    switch (random.nextInt (5))
    {
        case 0:
        {
            auto copy = own;
            for (int k = 1 + random.nextInt (8); --k >= 0;)
                copy[(size_t) random.nextInt ((int) copy.getSize())] = (char) random.nextInt (256);
            return withWrappers (copy);
        }
        case 1:
            return withWrappers (juce::MemoryBlock (own.getData(), (size_t) random.nextInt ((int) own.getSize())));
        case 2:
        {
            juce::MemoryBlock noise ((size_t) random.nextInt (512));
            random.fillBitsRandomly (noise.getData(), noise.getSize());
            return withWrappers (noise);
        }
        default:
            break;
    }

    auto xml = StateBlob::read (own.getData(), own.getSize());
    if (xml == nullptr)
        return state;

    for (int k = 1 + random.nextInt (3); --k >= 0;)
    {
        auto* element = xml.get();
        if (const int children = xml->getNumChildElements(); children > 0 && random.nextBool())
            element = xml->getChildElement (random.nextInt (children));
        if (element->getNumAttributes() == 0)
            continue;

        const auto name = element->getAttributeName (random.nextInt (element->getNumAttributes()));
        if (random.nextInt (4) == 0)
            element->removeAttribute (name);
        else
            element->setAttribute (name, oddValues[random.nextInt ((int) std::size (oddValues))]);
    }
    return withWrappers (unmendedStateBlob (*xml));
}

/** Runs `work` on a thread of its own while this thread runs the message loop, which a JUCE
    host's state calls from another thread need (they lock it). `work` is given a flag that
    asks it to stop early. False when it had not finished within the time. */
bool runBesideTheMessageLoop (const std::function<void (const std::atomic<bool>& stop)>& work, int timeoutMs)
{
    std::atomic<bool> done { false }, stop { false };
    std::thread worker ([&]
    {
        work (stop);
        done = true;
    });
    const bool finished = pumpMessagesUntil ([&] { return done.load(); }, timeoutMs);
    stop = true;
    while (! done.load())
        pumpMessages (5);
    worker.join();
    return finished;
}
}

namespace
{
/** The plain values the plug-in's own state holds for the parameters (their PARAM elements),
    NaN for any it lacks: what the plug-in made of what it was given, as a host stores it. */
std::vector<float> plainValuesInState (HostedPlugin& host, const juce::StringArray& parameterIds)
{
    std::vector<float> values ((size_t) parameterIds.size(), std::numeric_limits<float>::quiet_NaN());
    const auto blob = host.pluginStateIn (host.saveState());
    if (auto xml = StateBlob::read (blob.getData(), blob.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (const auto i = parameterIds.indexOf (param->getStringAttribute ("id")); i >= 0)
                values[(size_t) i] = (float) param->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN());
    return values;
}

float plainValueInState (HostedPlugin& host, const juce::String& parameterId)
{
    return plainValuesInState (host, juce::StringArray (parameterId)).front();
}
}

void expectStatesLoadBesideTheMessageThread (HostedPlugin& host, const juce::StringArray& parameterIds,
                                             int fuzzedStates, juce::int64 seed)
{
    ASSERT_FALSE (parameterIds.isEmpty());
    ASSERT_EQ (host.plugin().getActiveEditor(), nullptr) << "with an editor open the plug-in's timers run on this thread";
    constexpr int blockSize = 256;
    ASSERT_TRUE (host.prepare (48000.0, blockSize));

    std::vector<juce::AudioProcessorParameter*> parameters;
    for (const auto& id : parameterIds)
        parameters.push_back (&hostedParameter (host, id));
    // A discrete parameter counts by its step: JUCE's switch keeps whatever value it was
    // given, and a state that holds the same setting leaves that value as it is.
    const auto valuesNow = [&parameters]
    {
        std::vector<float> values;
        for (auto* p : parameters)
        {
            const auto steps = p->isDiscrete() ? p->getNumSteps() - 1 : 0;
            values.push_back (steps > 0 ? (float) juce::roundToInt (p->getValue() * (float) steps) : p->getValue());
        }
        return values;
    };

    // The valid states, each with the values the host reads back once it has loaded it and
    // those the plug-in holds then. JUCE's LV2 host hears of a value only where a load changed
    // the plug-in's (its client reports no value the host set, nor what it made of it): there
    // what the plug-in holds counts alone.
    struct ValidState
    {
        juce::MemoryBlock blob;
        std::vector<float> values, plugInValues;
    };
    std::vector<ValidState> valid;
    juce::Random random (seed);
    for (int k = 0; k < 6; ++k)
    {
        for (auto* p : parameters)
            p->setValueNotifyingHost (random.nextFloat());
        auto blob = host.pluginStateIn (host.saveState());
        ASSERT_GT (blob.getSize(), StateBlob::headerSize);
        host.restoreState (host.hostStateHolding (blob));
        valid.push_back ({ std::move (blob), valuesNow(), plainValuesInState (host, parameterIds) });
    }

    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < fuzzedStates; ++i)
    {
        if (i % 10 == 0)
            states.push_back (host.hostStateHolding (valid[(size_t) (i / 10) % valid.size()].blob));
        states.push_back (host.hostStateHolding (mutatedState (valid[(size_t) random.nextInt ((int) valid.size())].blob, random)));
    }

    std::atomic<bool> loading { true };
    std::atomic<int> blocksPlayed { 0 }, firstNonFiniteBlock { -1 };
    std::thread audio ([&, audioSeed = random.nextInt64()]
    {
        juce::Random moves (audioSeed);
        const auto noise = makeNoise (2, blockSize, 0.5f, audioSeed);
        juce::AudioBuffer<float> block (2, blockSize);
        while (loading.load())
        {
            // As a host plays automation: the plug-in takes the values with the next block.
            for (int k = 0; k < 2; ++k)
                parameters[(size_t) moves.nextInt ((int) parameters.size())]->setValue (moves.nextFloat());
            block.makeCopyOf (noise, true);
            host.process (block);
            const int played = blocksPlayed++;
            if (! everySampleFinite (block) && firstNonFiniteBlock.load() < 0)
                firstNonFiniteBlock = played;
        }
    });

    const bool loaded = runBesideTheMessageLoop ([&] (const std::atomic<bool>& stop)
    {
        // Short pauses now and then, so the plug-in's timers meet the loads at every stage.
        juce::Random pauses (seed);
        for (size_t i = 0; i < states.size() && ! stop.load(); ++i)
        {
            host.restoreStateWhilePlaying (states[i]);
            juce::Thread::sleep (pauses.nextInt (3));
        }
    }, 10 * eventDeadlineMs);
    loading = false;
    audio.join();

    EXPECT_TRUE (loaded) << "the " << states.size() << " loads did not finish in time";
    EXPECT_GT (blocksPlayed.load(), 0);
    EXPECT_LT (firstNonFiniteBlock.load(), 0) << "a non-finite sample in block " << firstNonFiniteBlock.load()
                                              << " of " << blocksPlayed.load();

    // Nothing moves now (the state call first hands the host's last updates to the plug-in).
    for (size_t k = 0; k < valid.size(); ++k)
    {
        EXPECT_TRUE (runBesideTheMessageLoop ([&] (const std::atomic<bool>&) { host.restoreState (host.hostStateHolding (valid[k].blob)); },
                                              eventDeadlineMs));
        const auto values = valuesNow();
        const auto plugInValues = plainValuesInState (host, parameterIds);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            EXPECT_EQ (plugInValues[i], valid[k].plugInValues[i]) << "valid state " << k << ": " << parameterIds[(int) i];
            if (host.format() == PluginFormat::vst3)
                EXPECT_NEAR (values[i], valid[k].values[i], 1.0e-4f) << "valid state " << k << ": " << parameterIds[(int) i];
        }
    }

    auto after = makeNoise (2, 8 * blockSize, 0.5f, seed);
    host.render (after, blockSize);
    EXPECT_TRUE (everySampleFinite (after)) << "after the loads";
}

void expectInstancesComeAndGoWhileTheirTimersRun (PluginFormat format, const juce::String& path,
                                                  const juce::StringArray& parameterIds, int instances)
{
    ASSERT_FALSE (parameterIds.isEmpty());
    juce::Random random (instances);
    for (int i = 0; i < instances; ++i)
    {
        SCOPED_TRACE ("instance " + juce::String (i));
        HostedPlugin host (format, path);
        ASSERT_TRUE (host.isLoaded()) << host.error();
        ASSERT_TRUE (host.prepare (48000.0, 256));

        for (int k = 0; k < 4; ++k)
            hostedParameter (host, parameterIds[random.nextInt (parameterIds.size())]).setValueNotifyingHost (random.nextFloat());

        auto noise = makeNoise (2, 1024, 0.3f, i);
        host.render (noise, 256);
        EXPECT_TRUE (allFiniteAndNormal (noise));

        // The timers' periods are tens of milliseconds: end at any moment of one.
        pumpMessages (random.nextInt (60));
        if (random.nextBool())
            ASSERT_TRUE (host.prepare (44100.0, 256));
    }
}

namespace
{
/** One process call's parameter changes, in or out, as a VST3 host keeps them: a queue of
    points for each parameter. It lives on the caller's stack: no reference counting. */
class DirectParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    struct Queue final : Steinberg::Vst::IParamValueQueue
    {
        explicit Queue (Steinberg::Vst::ParamID parameter) : id (parameter) {}

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override        { return (Steinberg::int32) points.size(); }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset,
                                                Steinberg::Vst::ParamValue& value) override
        {
            if (! juce::isPositiveAndBelow (index, points.size()))
                return Steinberg::kInvalidArgument;
            std::tie (offset, value) = points[(size_t) index];
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                                Steinberg::int32& index) override
        {
            index = (Steinberg::int32) points.size();
            points.emplace_back (offset, value);
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
        {
            *object = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID id;
        std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
    };

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return juce::isPositiveAndBelow (index, queues.size()) ? queues[(size_t) index].get() : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override
    {
        for (index = 0; index < (Steinberg::int32) queues.size(); ++index)
            if (queues[(size_t) index]->id == id)
                return queues[(size_t) index].get();
        queues.push_back (std::make_unique<Queue> (id));
        return queues.back().get();
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<std::unique_ptr<Queue>> queues;
};

/** One block of stereo silence through the prepared VST3 plug-in's own process call with the
    given parameter changes, on a thread of its own (as a player's: the wrapper reports the
    changes made off the message thread in the call's output changes). */
void processDirectly (HostedPlugin& host, DirectParameterChanges& in, DirectParameterChanges& out)
{
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    auto* component = host.vst3Component();
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)),
               Steinberg::kResultOk);

    constexpr int samples = 256;
    juce::AudioBuffer<float> audio (2, samples);
    audio.clear();
    Steinberg::Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = 2;
    float* channels[] { audio.getWritePointer (0), audio.getWritePointer (1) };
    input.channelBuffers32 = output.channelBuffers32 = channels;

    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = samples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = &in;
    data.outputParameterChanges = &out;

    Steinberg::tresult result = Steinberg::kResultFalse;
    std::thread ([&] { result = processor->process (data); }).join();
    processor->release();
    EXPECT_EQ (result, Steinberg::kResultTrue);
}

/** What a VST3 host is told of the controller's moves of `own` (through the controller
    parameters JUCE's wrapper adds for MIDI channel 1): each process call in which one moves it
    reports the value it was set to (value / 127, before any snapping to its steps) once, at
    the block's start; a call in which nothing moves reports nothing. */
void expectControllerMovesAreReportedToTheHost (HostedPlugin& host, const juce::RangedAudioParameter& own, int controller)
{
    constexpr Steinberg::Vst::ParamID firstControllerParameter = 0x6d636d00;
    const auto controllerParameter = firstControllerParameter + (Steinberg::Vst::ParamID) controller;
    const auto ownId = (Steinberg::Vst::ParamID) vst3ParamIdFor (own.paramID);

    for (const int value : { 127, 0, 90 })
    {
        SCOPED_TRACE ("controller " + juce::String (controller) + " at " + juce::String (value));
        DirectParameterChanges moves, reported, nothing, reportedAfter;
        Steinberg::int32 index = 0, point = 0;
        moves.addParameterData (controllerParameter, index)->addPoint (3, (double) value / 127.0, point);
        processDirectly (host, moves, reported);

        ASSERT_EQ (reported.queues.size(), (size_t) 1);
        EXPECT_EQ (reported.queues[0]->id, ownId);
        ASSERT_EQ (reported.queues[0]->points.size(), (size_t) 1);
        EXPECT_EQ (reported.queues[0]->points[0].first, 0);
        EXPECT_NEAR (reported.queues[0]->points[0].second, value / 127.0, 1.0e-6);

        processDirectly (host, nothing, reportedAfter);
        EXPECT_TRUE (reportedAfter.queues.empty()) << "reported again in a block with no move";
    }
}
}

void expectMidiMapMovesParameters (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                                   const juce::String& productFolder, const std::vector<MidiMapping>& mappings)
{
    const auto mapFile = testDocuments().getChildFile ("Nimbral DSP").getChildFile (productFolder).getChildFile ("MidiMap.xml");
    ASSERT_TRUE (mapFile.getParentDirectory().createDirectory());
    juce::XmlElement map ("Test_MidiMap");
    std::vector<bool> usedControllers (128, false), usedPrograms (128, false);
    for (const auto& m : mappings)
    {
        const auto isController = m.key == MidiMapping::Key::controller;
        map.setAttribute (m.parameterId, (isController ? "C" : "P") + juce::String (m.number));
        (isController ? usedControllers : usedPrograms)[(size_t) m.number] = true;
    }
    ASSERT_TRUE (mapFile.replaceWithText (map.toString()));
    const struct Removal { juce::File file; ~Removal() { file.deleteFile(); } } removal { mapFile };

    HostedPlugin host (format, path);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 256));

    const auto play = [&host] (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 3);
        juce::AudioBuffer<float> silence (2, 256);
        silence.clear();
        host.process (silence, midi);
    };

    // What the plug-in made of the messages is in the state a host saves. JUCE's LV2 host
    // hears of the change too; its VST3 host passes a plug-in's own changes from the process
    // call on to the plug-in's edit controller only, so its parameters do not show them.
    const auto expectPlainValue = [&host] (const juce::RangedAudioParameter& own, float expected, const juce::String& what)
    {
        const auto& range = own.getNormalisableRange();
        EXPECT_NEAR (plainValueInState (host, own.paramID), expected, 1.0e-4f * (range.end - range.start)) << what;
        if (host.format() == PluginFormat::lv2)
            EXPECT_NEAR (host.plainValueFor (own, hostedParameter (host, own.paramID).getValue()), expected,
                         1.0e-4f * (range.end - range.start)) << what << ", as the host sees it";
    };

    const auto unmappedController = (int) (std::find (usedControllers.begin() + 1, usedControllers.end(), false) - usedControllers.begin());
    const auto unmappedProgram = (int) (std::find (usedPrograms.begin(), usedPrograms.end(), false) - usedPrograms.begin());

    for (const auto& m : mappings)
    {
        SCOPED_TRACE (m.parameterId);
        const juce::RangedAudioParameter* own = nullptr;
        for (auto* p : product.getParameters())
            if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == m.parameterId)
                own = ranged;
        ASSERT_NE (own, nullptr);

        if (m.key == MidiMapping::Key::controller)
        {
            for (const int value : { 127, 0, 90 })
            {
                play (juce::MidiMessage::controllerEvent (1, m.number, value));
                expectPlainValue (*own, own->convertFrom0to1 ((float) value / 127.0f),
                                  "controller " + juce::String (m.number) + " at " + juce::String (value));
            }
        }
        else
        {
            const auto before = plainValueInState (host, m.parameterId) > 0.5f;
            for (int i = 1; i <= 2; ++i)
            {
                play (juce::MidiMessage::programChange (1, m.number));
                expectPlainValue (*own, before != (i % 2 == 1) ? 1.0f : 0.0f,
                                  "program " + juce::String (m.number) + ", change " + juce::String (i));
            }
        }
    }

    // Messages of keys the map lacks: every mapped parameter keeps its value.
    const auto kept = [&]
    {
        std::vector<float> values;
        for (const auto& m : mappings)
            values.push_back (plainValueInState (host, m.parameterId));
        return values;
    };
    const auto before = kept();
    play (juce::MidiMessage::controllerEvent (1, unmappedController, 120));
    play (juce::MidiMessage::programChange (1, unmappedProgram));
    EXPECT_EQ (kept(), before);

    // JUCE's VST3 host passes what the plug-in reports on to the edit controller alone: the
    // plug-in's own process calls show it.
    if (host.format() == PluginFormat::vst3)
        for (const auto& m : mappings)
            for (auto* p : product.getParameters())
                if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
                    m.key == MidiMapping::Key::controller && ranged != nullptr && ranged->paramID == m.parameterId)
                    expectControllerMovesAreReportedToTheHost (host, *ranged, m.number);
}

void applySettings (HostedPlugin& host, const ParameterSettings& settings)
{
    for (auto* p : host.plugin().getParameters())
    {
        const auto name = p->getName (100);
        if (! name.startsWith ("MIDI CC ") && name != "Bypass" && p->getValue() != p->getDefaultValue())
            p->setValueNotifyingHost (p->getDefaultValue());
    }

    for (const auto& [id, value] : settings)
        hostedParameter (host, id).setValueNotifyingHost (value);
}

void expectOneProgramNamed (HostedPlugin& host, const juce::String& expected)
{
    const auto names = host.programNames();
    ASSERT_EQ (names.size(), 1) << names.joinIntoString (", ");
    EXPECT_EQ (names[0], expected);
}

void expectNonFiniteStateRefused (HostedPlugin& host, const juce::StringArray& parameterIds, const juce::String& moved)
{
    ASSERT_TRUE (host.prepare (48000.0, 256));
    ASSERT_FALSE (parameterIds.isEmpty());

    auto& movedParameter = hostedParameter (host, moved);
    const auto before = allValues (host);
    const auto movedFrom = movedParameter.getValue();
    movedParameter.setValueNotifyingHost (movedFrom > 0.5f ? 0.1f : 0.9f);
    const auto state = host.pluginStateIn (host.saveState());
    movedParameter.setValueNotifyingHost (movedFrom);
    ASSERT_EQ (allValues (host), before);

    const char* const texts[] = { "nan", "inf", "-inf", "1e999" };
    int k = 0;

    for (const auto& id : parameterIds)
    {
        auto xml = StateBlob::read (state.getData(), state.getSize());
        ASSERT_NE (xml, nullptr);

        const auto* text = texts[k++ % (int) std::size (texts)];
        bool found = false;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
            {
                param->setAttribute ("value", text);
                found = true;
            }
        EXPECT_TRUE (found) << id << " is not in the state";

        host.restoreState (host.hostStateHolding (unmendedStateBlob (*xml)));
        const auto after = allValues (host);
        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_TRUE (std::isfinite (after[i])) << id << " = " << text;
            EXPECT_EQ (after[i], before[i]) << id << " = " << text << ": "
                                            << host.plugin().getParameters()[(int) i]->getName (100) << " changed";
        }
    }

    auto riff = makeRiff (48000.0, 0.05, 0.1);
    host.render (riff, 256);
    EXPECT_TRUE (allFiniteAndNormal (riff));
}

void expectRecoversFromNonFiniteAudio (HostedPlugin& host, int blockSize, double settleSeconds,
                                       const juce::StringArray& poisonedIds)
{
    constexpr double rate = 48000.0;
    const int settle = (int) (rate * settleSeconds), window = (int) (rate * 0.2);
    const int lead = juce::roundToInt (rate * 0.2 / blockSize) * blockSize;
    const int length = lead + blockSize + settle + window;

    // The undisturbed run.
    applySettings (host, {});
    ASSERT_TRUE (host.prepare (rate, blockSize));
    const auto goodState = host.saveState();
    auto clean = makeSteadyTone (length, rate);
    renderWithMessages (host, clean, blockSize, 0);
    const auto expected = juce::Decibels::gainToDecibels (rms (juce::AudioBuffer<float> (clean.getArrayOfWritePointers(), 2,
                                                                                          length - window, window)), -200.0f);
    ASSERT_GT (expected, -60.0f) << "the steady tone is not heard";

    constexpr float toleranceDb = 1.5f;
    const auto tailLevel = [&] (juce::AudioBuffer<float>& out)
    {
        const juce::AudioBuffer<float> tail (out.getArrayOfWritePointers(), 2, out.getNumSamples() - window, window);
        return juce::Decibels::gainToDecibels (rms (tail), -200.0f);
    };

    const auto expectPlaysAgain = [&] (juce::AudioBuffer<float>& out, const juce::String& fault)
    {
        SCOPED_TRACE (fault);
        EXPECT_TRUE (allFiniteAndNormal (out));
        EXPECT_NEAR (tailLevel (out), expected, toleranceDb) << "not playing normally " << settleSeconds << " s after the fault";
    };

    // What brings an instance back from a non-finite parameter (its recovery after non-finite
    // output, a response hand-over) runs from the message thread's timers, which a loaded
    // machine delays by any amount of audio. So the tone plays on from `offset`, window by
    // window with the message loop running between blocks, until a window is back at the
    // level, for at most ten seconds of wall time; every window must be finite.
    const auto expectPlaysAgainWithMessages = [&] (juce::AudioBuffer<float>& out, int offset, const juce::String& fault)
    {
        SCOPED_TRACE (fault);
        EXPECT_TRUE (allFiniteAndNormal (out));

        auto level = tailLevel (out);
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        while (std::abs (level - expected) > toleranceDb && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            auto more = makeSteadyTone (window, rate, offset);
            offset += window;
            renderWithMessages (host, more, blockSize, 1);
            if (! allFiniteAndNormal (more))
            {
                ADD_FAILURE() << "a non-finite or denormal sample while waiting to play normally again";
                return;
            }
            level = tailLevel (more);
        }

        EXPECT_NEAR (level, expected, toleranceDb) << "not playing normally within ten seconds after the fault";
    };

    for (const float bad : { hostedNaN, std::numeric_limits<float>::infinity() })
    {
        ASSERT_TRUE (host.prepare (rate, blockSize));
        auto signal = makeSteadyTone (length, rate);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = lead; i < lead + blockSize; ++i)
                signal.setSample (ch, i, bad * (i % 2 == 0 ? 1.0f : -1.0f));
        renderWithMessages (host, signal, blockSize, 0);
        expectPlaysAgain (signal, std::isnan (bad) ? "a block of NaN input" : "a block of infinite input");
    }

    for (const auto& id : poisonedIds)
    {
        ASSERT_TRUE (host.prepare (rate, blockSize));
        host.restoreState (goodState);

        auto first = makeSteadyTone (lead, rate);
        renderWithMessages (host, first, blockSize, 0);
        hostedParameter (host, id).setValue (hostedNaN);
        auto poisoned = makeSteadyTone (lead, rate, lead);
        renderWithMessages (host, poisoned, blockSize, 1);
        EXPECT_TRUE (allFiniteAndNormal (poisoned)) << id << " set to NaN by the host";

        host.restoreState (goodState);
        auto rest = makeSteadyTone (settle + window, rate, 2 * lead);
        renderWithMessages (host, rest, blockSize, 1);
        expectPlaysAgainWithMessages (rest, 2 * lead + settle + window, id + " set to NaN, then the good state restored");
    }
}

void expectSameSoundAtEveryRate (HostedPlugin& host, const ParameterSettings& settings,
                                 const std::vector<double>& rates, float toleranceDb)
{
    const auto renderAt = [&] (double rate)
    {
        EXPECT_TRUE (host.prepare (rate, 256));
        applySettings (host, settings);
        for (int i = 0; i < 5; ++i)
        {
            pumpMessages (60);
            renderSilence (host, 0.2, 256);
        }
        auto riff = makeRiff (rate);
        host.render (riff, 256);
        EXPECT_TRUE (allFiniteAndNormal (riff)) << rate << " Hz";
        return octaveBandLevels (riff, rate);
    };

    const auto reference = renderAt (48000.0);
    for (const auto rate : rates)
        if (rate != 48000.0)
            expectBandsMatch (reference, renderAt (rate), toleranceDb, juce::String (rate) + " Hz against 48000 Hz");
}

void expectFirstBlockSoundsSettled (HostedPlugin& host, const ParameterSettings& settings, float toleranceDb)
{
    constexpr double rate = 48000.0;
    applySettings (host, settings);
    ASSERT_TRUE (host.prepare (rate, 256));
    auto first = makeRiff (rate);
    host.render (first, 256);

    // Settled: timers and loader threads had their time, the audio ran on, and a new
    // prepare found everything in place.
    for (int i = 0; i < 10; ++i)
    {
        pumpMessages (50);
        renderSilence (host, 0.1, 256);
    }
    auto settled = makeRiff (rate);
    ASSERT_TRUE (host.prepare (rate, 256));
    host.render (settled, 256);

    EXPECT_TRUE (allFiniteAndNormal (first));
    expectBandsMatch (octaveBandLevels (settled, rate), octaveBandLevels (first, rate), toleranceDb,
                      "the first render after prepare against the settled one");
}

void expectSwapsLeaveNoSilentGap (HostedPlugin& host, const ParameterSettings& switches, float maximumDipDb)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    applySettings (host, {});
    ASSERT_TRUE (host.prepare (rate, block));
    renderSilence (host, 0.5, block);
    pumpMessages (100);

    for (const auto& [id, value] : switches)
    {
        SCOPED_TRACE ("moving " + id);
        auto noise = makeNoise (2, (int) (rate * 0.8), 0.25f, 3);
        const int switchAt = (int) (rate * 0.2);
        for (int start = 0; start < noise.getNumSamples(); start += block)
        {
            if (start <= switchAt && switchAt < start + block)
                hostedParameter (host, id).setValueNotifyingHost (value);
            juce::AudioBuffer<float> part (noise.getArrayOfWritePointers(), 2, start, juce::jmin (block, noise.getNumSamples() - start));
            host.render (part, block);
            pumpMessages (2);
        }

        EXPECT_TRUE (allFiniteAndNormal (noise));
        auto levels = windowLevels (noise, (int) (rate * 0.01));
        levels.erase (levels.begin(), levels.begin() + 10);
        auto sorted = levels;
        std::sort (sorted.begin(), sorted.end());
        const auto median = sorted[sorted.size() / 2];
        const auto quietest = std::min_element (levels.begin(), levels.end());
        EXPECT_GT (*quietest, median - maximumDipDb)
            << "the 10 ms window at " << (quietest - levels.begin() + 10) * 10 << " ms is at " << *quietest
            << " dB against a median of " << median << " dB; "
            << std::count_if (levels.begin(), levels.end(), [&] (float l) { return l <= median - maximumDipDb; })
            << " windows dip so far (the switch is at 200 ms)";
    }
}

namespace
{
/** Plays the noise of the hard automation checks at the rate and block size (prepared
    afresh), each of `parameters` taking a new value from `random` before every block; with
    none, whatever is set stays. Returns the output's peak in dBFS, after a failure for the
    first non-finite sample. */
float peakUnderHardAutomation (HostedPlugin& host, const std::vector<juce::AudioProcessorParameter*>& parameters,
                               juce::Random& random, double rate, int block, double noiseSeconds, juce::int64 seed)
{
    EXPECT_TRUE (host.prepare (rate, block));

    const int noiseLength = (int) (rate * noiseSeconds);
    auto signal = makeNoise (2, noiseLength + noiseLength / 2, 0.5f, seed);
    signal.clear (noiseLength, noiseLength / 2);

    for (int start = 0; start < signal.getNumSamples(); start += block)
    {
        for (auto* p : parameters)
            p->setValueNotifyingHost (random.nextFloat());

        juce::AudioBuffer<float> part (signal.getArrayOfWritePointers(), 2, start,
                                       juce::jmin (block, signal.getNumSamples() - start));
        host.render (part, block);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < part.getNumSamples(); ++i)
                if (! std::isfinite (part.getSample (ch, i)))
                {
                    ADD_FAILURE() << "non-finite output at sample " << start + i;
                    return std::numeric_limits<float>::infinity();
                }
    }

    return peakDecibels (signal);
}

/** The automation at every rate and block size: the output must stay below the peak that
    `maximumPeakDbAt` gives for the rate and block size. */
void expectPeaksUnderHardAutomation (HostedPlugin& host, const juce::StringArray& parameterIds,
                                     const std::vector<double>& rates, const std::vector<int>& blocks,
                                     double noiseSeconds, juce::int64 seed,
                                     const std::function<float (double rate, int block)>& maximumPeakDbAt)
{
    ASSERT_FALSE (parameterIds.isEmpty());
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (const auto& id : parameterIds)
        parameters.push_back (&hostedParameter (host, id));
    juce::Random random (seed);

    for (const auto rate : rates)
        for (const auto block : blocks)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
            const float maximumPeakDb = maximumPeakDbAt (rate, block);
            EXPECT_LT (peakUnderHardAutomation (host, parameters, random, rate, block, noiseSeconds, seed), maximumPeakDb);
        }
}
}

void expectBoundedUnderHardAutomation (HostedPlugin& host, const juce::StringArray& parameterIds,
                                       const std::vector<double>& rates, const std::vector<int>& blocks,
                                       double noiseSeconds, float maximumPeakDb, juce::int64 seed)
{
    expectPeaksUnderHardAutomation (host, parameterIds, rates, blocks, noiseSeconds, seed,
                                    [maximumPeakDb] (double, int) { return maximumPeakDb; });
}

void expectWithinStaticRangeUnderHardAutomation (HostedPlugin& host, const juce::StringArray& parameterIds,
                                                 const std::vector<double>& rates, const std::vector<int>& blocks,
                                                 double noiseSeconds, const ParameterSettings& loudest, float marginDb,
                                                 juce::int64 seed)
{
    expectPeaksUnderHardAutomation (host, parameterIds, rates, blocks, noiseSeconds, seed, [&] (double rate, int block)
    {
        applySettings (host, loudest);
        juce::Random unused;
        return peakUnderHardAutomation (host, {}, unused, rate, block, noiseSeconds, seed) + marginDb;
    });
}

namespace
{
/** The plug-in's editor in a window of the host's on the desktop. */
std::unique_ptr<juce::AudioProcessorEditor> openEditorWindow (HostedPlugin& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> window (plugin.plugin().createEditorIfNeeded());
    if (window != nullptr)
    {
        window->addToDesktop (0);
        window->setVisible (true);
        pumpMessages (100);
    }
    return window;
}

/** Runs the message loop until every message posted before this call has been delivered (or
    two seconds have passed). */
void pumpUntilPostedMessagesHaveRun()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });

    for (const auto end = juce::Time::getMillisecondCounter() + 2000;
         ! *delivered && juce::Time::getMillisecondCounter() < end;)
        pumpMessages (5);
}

/** Closes the host's window without leaving work queued for it. JUCE's X11 embedding (7.0.5)
    answers each ConfigureNotify of the plug-in's window with an async call holding a plain
    pointer to itself. After any resize such a notification can sit in Xlib's queue for a
    while (a round trip read it and the socket stays quiet), so its call may still be queued
    when the window is deleted, and would then run on a freed object. Detaching the plug-in's
    window first makes the embedding ignore later notifications; the calls already queued run
    while it exists; only then is the window deleted, which removes the plug-in's view. Every
    embedding in the window's tree is detached: JUCE's VST3 host makes it a child of its window,
    its LV2 host a child of a child. */
void closeEditorWindow (std::unique_ptr<juce::AudioProcessorEditor>& window)
{
    if (window == nullptr)
        return;

   #if JUCE_LINUX || JUCE_BSD
    const std::function<void (juce::Component&)> detachEmbeddings = [&detachEmbeddings] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
                embedding->removeClient();
            detachEmbeddings (*child);
        }
    };
    detachEmbeddings (*window);
    pumpUntilPostedMessagesHaveRun();
   #endif

    window.reset();
    pumpUntilPostedMessagesHaveRun();
}
}

bool expectHostedEditorResizesAndReopens (PluginFormat format, const juce::String& path, juce::Point<int> openingSize,
                                          const std::vector<EditorSizeStep>& steps, int heightTolerance,
                                          std::optional<juce::Point<int>> reopenedSize)
{
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const auto partsBefore = result->total_part_count();
    const auto noNewFailure = [&] { return result->total_part_count() == partsBefore; };

    // Both instances outlive the window (declared after them): a host closes the view first.
    HostedPlugin first (format, path), second (format, path);
    if (! first.isLoaded() || ! second.isLoaded())
    {
        ADD_FAILURE() << "the bundle did not load: " << first.error() << second.error();
        return false;
    }
    if (! first.prepare (48000.0, 256) || ! first.plugin().hasEditor())
    {
        ADD_FAILURE() << "the bundle did not prepare or offers no editor";
        return false;
    }

    auto window = openEditorWindow (first);
    if (window == nullptr)
    {
        ADD_FAILURE() << "no editor window";
        return false;
    }
    EXPECT_EQ (window->getWidth(), openingSize.x);
    EXPECT_EQ (window->getHeight(), openingSize.y);

    for (const auto& step : steps)
    {
        SCOPED_TRACE ("host proposes " + std::to_string (step.proposedWidth) + " x " + std::to_string (step.proposedHeight));
        window->setSize (step.proposedWidth, step.proposedHeight);

        // The editor may answer with a size of its own, which reaches the window a round trip
        // later: wait until the size has held for half a second (a busy machine is slow), at
        // most three seconds.
        pumpMessages (100);
        auto held = window->getBounds();
        for (int slice = 0, stable = 0; slice < 60 && stable < 10; ++slice)
        {
            pumpMessages (50);
            stable = window->getBounds() == held ? stable + 1 : 0;
            held = window->getBounds();
        }
        EXPECT_EQ (window->getWidth(), step.expectedWidth);
        EXPECT_NEAR (window->getHeight(), step.expectedHeight, heightTolerance);
    }

    const auto state = first.saveState();
    closeEditorWindow (window);

    EXPECT_TRUE (second.prepare (48000.0, 256));
    second.restoreState (state);
    window = openEditorWindow (second);
    if (window == nullptr)
    {
        ADD_FAILURE() << "no editor window for the restored instance";
        return false;
    }
    if (! reopenedSize.has_value() && ! steps.empty())
        reopenedSize = juce::Point<int> (steps.back().expectedWidth, steps.back().expectedHeight);
    if (reopenedSize.has_value())
    {
        SCOPED_TRACE ("reopened from the saved state");
        EXPECT_EQ (window->getWidth(), reopenedSize->x);
        EXPECT_NEAR (window->getHeight(), reopenedSize->y, heightTolerance);
    }
    closeEditorWindow (window);

    return noNewFailure();
}
}
