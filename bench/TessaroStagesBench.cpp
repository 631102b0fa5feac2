// Real-time factors of Tessaro's DSP stages at 48 kHz, and the framework's response
// convolution (Tessaro's reverb and cabinet form) against juce::dsp::Convolution
// configurations with the same or a lower latency.

#include "bench/Bench.h"

#include "framework/dsp/NimbralResponseConvolution.h"

#include "products/tessaro/processor/Analyser.h"
#include "products/tessaro/processor/Preamp5.h"
#include "products/tessaro/processor/TessaroParameters.h"
#include "products/tessaro/processor/TimeAndModulationEffects.h"
#include "products/tessaro/tests/TessaroTestTree.h"

#include <juce_dsp/juce_dsp.h>

#include <thread>

namespace
{
constexpr double reverbSeconds = 3.0;

// A stereo 3 s decaying noise response at the running rate.
juce::AudioBuffer<float> longResponse (double rate)
{
    // At 48 kHz this is 48000 * 3 = 144000 samples per channel.
    const int n = (int) (rate * reverbSeconds);
    juce::AudioBuffer<float> ir (2, n);
    // The fixed seed gives every engine the same noise, so differences between the cases come from
    // the engines. One generator runs on through both channels, which makes left and right differ.
    juce::Random random (9);
    // Noise in -1 to 1 under an exponential that falls from 1 to about e^-6.9 = 0.001, or -60 dB,
    // at the last sample.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ir.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-6.9f * (float) i / (float) n));
    return ir;
}

// Lets the framework's engine and JUCE's run through the same code, so a type used here needs
// JUCE's Stereo, Trim and Normalise enums and the same load, prepare and process calls.
template <typename Convolution>
std::unique_ptr<nimbral::bench::Subject> convolutionSubject (std::function<std::unique_ptr<Convolution>()> make)
{
    // Both lambdas hold a share of the one engine, which therefore lives as long as the subject
    // does.
    auto conv = std::shared_ptr<Convolution> (make());
    return nimbral::bench::makeSubject (
        [conv] (double rate, int channels, int block)
        {
            // Loading comes before prepare because JUCE's prepare takes in a response that is
            // already queued; one loaded afterwards is built in the background, and the first
            // blocks could run without it. Trim::no keeps the full 3 s, so no engine gets a
            // shorter response.
            conv->loadImpulseResponse (longResponse (rate), rate, Convolution::Stereo::yes,
                                       Convolution::Trim::no, Convolution::Normalise::yes);
            conv->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
        },
        [conv] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block (b);
            conv->process (juce::dsp::ProcessContextReplacing<float> (block));
        });
}

NIMBRAL_BENCH ("ResponseConvolution 3 s, latency 32", []
{
    return convolutionSubject<ResponseConvolution> ([] { return std::make_unique<ResponseConvolution> (32, 4096); });
});

NIMBRAL_BENCH ("ResponseConvolution 3 s, zero latency", []
{
    return convolutionSubject<ResponseConvolution> ([] { return std::make_unique<ResponseConvolution> (0, 0); });
});

// JUCE's configurations whose latency at block 256 is no more than ours (256 samples).
NIMBRAL_BENCH ("juce Convolution 3 s uniform, zero latency", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution>(); });
});
NIMBRAL_BENCH ("juce Convolution 3 s latency 256", []
{
    // 256 samples is one block at block size 256, about 5.3 ms at 48 kHz.
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::Latency { 256 }); });
});
NIMBRAL_BENCH ("juce Convolution 3 s non-uniform head 2048", []
{
    // The head is the early part of the response, kept in short partitions for zero latency, while
    // the rest uses longer, cheaper ones. 2048 of 144000 samples is about 1.4 %; the next cases
    // double the head each time, since the cheapest split depends on the machine.
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 2048 }); });
});
NIMBRAL_BENCH ("juce Convolution 3 s non-uniform head 4096", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 4096 }); });
});
NIMBRAL_BENCH ("juce Convolution 3 s non-uniform head 8192", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 8192 }); });
});
NIMBRAL_BENCH ("juce Convolution 3 s non-uniform head 16384", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 16384 }); });
});
}

namespace
{
// For reference only: JUCE with more latency than ours trades delay for CPU.
NIMBRAL_BENCH ("juce Convolution 3 s latency 4096 (16x our latency)", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::Latency { 4096 }); });
});
}

namespace
{
NIMBRAL_BENCH ("tessaro Preamp5 (gain 7)", []
{
    auto p = std::make_shared<tessaro::Preamp5>();
    return nimbral::bench::makeSubject (
        [p] (double rate, int channels, int block)
        {
            // The gain is set here rather than in the process lambda, so the blocks carry only the
            // cost of process itself.
            p->configure ({ rate, (juce::uint32) block, (juce::uint32) channels });
            p->setPreampGain (7.0f, 0.7f);
        },
        [p] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block (b);
            p->process (juce::dsp::ProcessContextReplacing<float> (block));
        });
});

// Everything at once, as the time and modulation sections would run with all effects on:
// flanger, chorus and phaser per channel, a synced delay with feedback, the echo room and the
// algorithmic reverb.
NIMBRAL_BENCH ("tessaro time and modulation effects, all on", []
{
    struct State
    {
        // Declared before fx and so destroyed after it: fx is connected to this tree and must not
        // outlive it.
        tessaro::test::TreeOwner host;
        tessaro::TimeAndModulationEffects fx;
        // One-channel scratch buffer that carries each side in turn through the per-channel
        // effects.
        juce::AudioBuffer<float> channel;
    };
    auto s = std::make_shared<State>();
    return nimbral::bench::makeSubject (
        [s] (double rate, int channels, int block)
        {
            s->fx.connect (s->host.tree);
            s->fx.prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
            s->fx.updateAll();
            // Must match the length of the blocks that follow: the copy below covers b's samples,
            // but the mono block spans this whole buffer.
            s->channel.setSize (1, block);
        },
        [s] (juce::AudioBuffer<float>& b)
        {
            auto& fx = s->fx;
            // Update handling and the tempo call run once per block, so their cost is part of the
            // figure. At 120 beats per minute a beat lasts 0.5 s, 24000 samples at 48 kHz.
            fx.applyRequestedUpdates();
            fx.setHostTempo (120.0);
            // The modulation effects and delay lines come as left and right objects, so at most
            // two channels pass through this loop.
            for (int ch = 0; ch < juce::jmin (2, b.getNumChannels()); ++ch)
            {
                s->channel.copyFrom (0, 0, b, ch, 0, b.getNumSamples());
                juce::dsp::AudioBlock<float> mono (s->channel);
                juce::dsp::ProcessContextReplacing<float> context (mono);
                (ch == 0 ? fx.flangerLeft : fx.flangerRight).process (context);
                (ch == 0 ? fx.chorusLeft : fx.chorusRight).process (context);
                (ch == 0 ? fx.phaserLeft : fx.phaserRight).process (context);
                // Each side has its own delay line, read at channel 0, whereas the echo line is
                // one object indexed by ch.
                auto& line = ch == 0 ? fx.delayLineLeft : fx.delayLineRight;
                auto* x = s->channel.getWritePointer (0);
                for (int i = 0; i < b.getNumSamples(); ++i)
                {
                    // The delayed sample is read first because the value pushed contains it: with
                    // x = 1, d = 0.5 and a feedback of 0.4, 1.2 goes into the line. x[i] is
                    // overwritten only after both lines have been fed, so both receive the same
                    // input. The mix weights 0.6, 0.2 and 0.2 add up to 1.
                    const float d = line.popSample (0);
                    line.pushSample (0, x[i] + d * fx.delayFeedback);
                    const float e = fx.echoDelayLine.popSample (ch);
                    fx.echoDelayLine.pushSample (ch, x[i] + e * fx.echoFeedback);
                    x[i] = 0.6f * x[i] + 0.2f * d + 0.2f * e;
                }
                b.copyFrom (ch, 0, s->channel, 0, 0, b.getNumSamples());
            }
            // The reverbs take all channels together, so they wait until both sides are back in b,
            // then run one after the other in place.
            juce::dsp::AudioBlock<float> block (b);
            juce::dsp::ProcessContextReplacing<float> context (block);
            fx.echoReverb.process (context);
            fx.algorithmicReverb.process (context);
        });
});

// The four analysers' whole cost: the audio thread's FIFO copies and the transforms on the
// analysers' own threads (process CPU time counts both). The bench waits for each transform
// as real time would, so that no block is dropped for running faster than real time.
NIMBRAL_BENCH ("tessaro four analysers (push and transform)", []
{
    struct State
    {
        std::array<tessaro::Analyser<float>, 4> analysers;
        // Samples per channel counted towards the next wait, carried from block to block.
        int pushed = 0;
    };
    auto s = std::make_shared<State>();
    return nimbral::bench::makeSubject (
        [s] (double rate, int, int)
        {
            for (auto& a : s->analysers)
                a.configure ((int) rate, rate, 0.9f, -80.0f, 0.0f, false);
            // Restarts the count with the newly configured analysers, so a second prepare does not
            // wait too early.
            s->pushed = 0;
        },
        [s] (juce::AudioBuffer<float>& b)
        {
            for (auto& a : s->analysers)
                a.pushSamples (b, 0, b.getNumChannels());
            s->pushed += b.getNumSamples();
            // Until a full transform length has been pushed there is no spectrum to wait for.
            if (s->pushed < tessaro::Analyser<float>::fftSize)
                return;
            // Taking off only numBins leaves the overlap counted. If fftSize were 1024 and numBins
            // 512, the waits would fall at 1024, 1536 and 2048 samples.
            s->pushed -= tessaro::Analyser<float>::numBins;
            // Sleeping rather than spinning keeps the wait itself nearly free of CPU time, which
            // is what is measured. The limit of 20000 sleeps of at least 20 microseconds, 0.4 s or
            // more per analyser, stops a spectrum that never arrives from hanging the run.
            for (auto& a : s->analysers)
                for (int wait = 0; wait < 20000 && ! a.takeSpectrumReady(); ++wait)
                    std::this_thread::sleep_for (std::chrono::microseconds (20));
        });
});
}
