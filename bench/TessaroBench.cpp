// Real-time factor of the whole Tessaro processor at 48 kHz: the default state, and the
// heaviest reasonable setting (every section and effect on, tight compressor and limiter,
// tone-match filter, convolution reverb with a 3 s response).

#include "bench/Bench.h"

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
using tessaro::NimbralGuitarAudioProcessor;

void set (NimbralGuitarAudioProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** Lets the convolutions' loader thread install the responses handed over in prepare. */
void settle (NimbralGuitarAudioProcessor& p, int channels, int block)
{
    juce::AudioBuffer<float> b (channels, block);
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
    {
        b.clear();
        p.processBlock (b, midi);
        juce::Thread::sleep (5);
    }
}

std::unique_ptr<nimbral::bench::Subject> processor (bool heaviest)
{
    auto p = std::make_shared<NimbralGuitarAudioProcessor>();
    return nimbral::bench::makeSubject (
        [p, heaviest] (double rate, int channels, int block)
        {
            p->setPlayConfigDetails (channels, channels, rate, block);
            if (heaviest)
            {
                for (auto* id : { "bruteOn", "pushOn", "screamOn", "fuzzOn", "flangerOn", "chorusOn", "phaserOn", "delayOn",
                                  "reverbOn", "reverbMode", "toneMatchingOn", "outputBassCompOn", "outputLimiterOn",
                                  "delayMode" })
                    set (*p, id, 1.0f);
                for (auto* id : { "bruteAmount", "fuzzAmount", "screamAmount", "pushAmount" })
                    set (*p, id, 5.0f);
                set (*p, "preamp", 3.0f);
                set (*p, "preampMix", 80.0f);
                set (*p, "tessaro", 30.0f);
                set (*p, "delayType", 2.0f);
            }
            p->prepareToPlay (rate, block);
            if (heaviest)
            {
                // Stock reverb 10 ("Hall / Stereo") is 3.0 s long; a tone-match filter from a
                // flat capture.
                p->selectStockReverbImpulseResponse (10);
                p->toneMatch.toneMatchSignalSpectrum.fill (1.0f);
                p->finishToneMatchCapture();
                p->updateToneMatchFilter();
            }
            settle (*p, channels, block);
        },
        [p] (juce::AudioBuffer<float>& b)
        {
            juce::MidiBuffer midi;
            p->processBlock (b, midi);
        });
}

NIMBRAL_BENCH ("tessaro processor, default state", [] { return processor (false); }, false, true);
NIMBRAL_BENCH ("tessaro processor, heaviest (all sections, 3 s convolution reverb)", [] { return processor (true); }, false, true);
}
namespace
{
std::unique_ptr<nimbral::bench::Subject> tmpVariant (std::vector<std::pair<const char*, float>> settings)
{
    auto p = std::make_shared<NimbralGuitarAudioProcessor>();
    return nimbral::bench::makeSubject (
        [p, settings] (double rate, int channels, int block)
        {
            p->setPlayConfigDetails (channels, channels, rate, block);
            for (auto& [id, v] : settings) set (*p, id, v);
            p->prepareToPlay (rate, block);
            settle (*p, channels, block);
        },
        [p] (juce::AudioBuffer<float>& b) { juce::MidiBuffer midi; p->processBlock (b, midi); });
}
NIMBRAL_BENCH ("tmpv all off", [] { return tmpVariant ({ {"inputSectionOn",0},{"preampSectionOn",0},{"eqSectionOn",0},{"modFXSectionOn",0},{"timeFXSectionOn",0},{"irSectionOn",0},{"outputSectionOn",0} }); }, false, true);
NIMBRAL_BENCH ("tmpv input only", [] { return tmpVariant ({ {"preampSectionOn",0},{"eqSectionOn",0},{"modFXSectionOn",0},{"timeFXSectionOn",0},{"irSectionOn",0},{"outputSectionOn",0} }); }, false, true);
NIMBRAL_BENCH ("tmpv preamp only", [] { return tmpVariant ({ {"inputSectionOn",0},{"eqSectionOn",0},{"modFXSectionOn",0},{"timeFXSectionOn",0},{"irSectionOn",0},{"outputSectionOn",0} }); }, false, true);
NIMBRAL_BENCH ("tmpv preamp only no scream", [] { return tmpVariant ({ {"screamOn",0},{"inputSectionOn",0},{"eqSectionOn",0},{"modFXSectionOn",0},{"timeFXSectionOn",0},{"irSectionOn",0},{"outputSectionOn",0} }); }, false, true);
NIMBRAL_BENCH ("tmpv ir only", [] { return tmpVariant ({ {"inputSectionOn",0},{"preampSectionOn",0},{"eqSectionOn",0},{"modFXSectionOn",0},{"timeFXSectionOn",0},{"outputSectionOn",0} }); }, false, true);
NIMBRAL_BENCH ("tmpv output only", [] { return tmpVariant ({ {"inputSectionOn",0},{"preampSectionOn",0},{"eqSectionOn",0},{"modFXSectionOn",0},{"timeFXSectionOn",0},{"irSectionOn",0} }); }, false, true);
NIMBRAL_BENCH ("tmpv eq+mod", [] { return tmpVariant ({ {"inputSectionOn",0},{"preampSectionOn",0},{"timeFXSectionOn",0},{"irSectionOn",0},{"outputSectionOn",0} }); }, false, true);
}
#include "products/tessaro/processor/PolyphaseOversampler.h"
namespace
{
template <int Order>
std::unique_ptr<nimbral::bench::Subject> tmpMine()
{
    auto o = std::make_shared<std::unique_ptr<tessaro::PolyphaseOversampler>>();
    return nimbral::bench::makeSubject (
        [o] (double, int, int block) { *o = std::make_unique<tessaro::PolyphaseOversampler> (2, Order); (*o)->initProcessing ((size_t) block); },
        [o] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> blk (b);
            (*o)->processSamplesUp (blk);
            (*o)->processSamplesDown (blk);
        });
}
template <int Order>
std::unique_ptr<nimbral::bench::Subject> tmpJuce()
{
    auto o = std::make_shared<std::unique_ptr<juce::dsp::Oversampling<float>>>();
    return nimbral::bench::makeSubject (
        [o] (double, int, int block) { *o = std::make_unique<juce::dsp::Oversampling<float>> (2, Order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false); (*o)->initProcessing ((size_t) block); },
        [o] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> blk (b);
            (*o)->processSamplesUp (blk);
            (*o)->processSamplesDown (blk);
        });
}
NIMBRAL_BENCH ("tmpo mine16", tmpMine<4>, false, true);
NIMBRAL_BENCH ("tmpo juce16", tmpJuce<4>, false, true);
}
