// Real-time factor of the whole Tessaro processor at 48 kHz: the default state; the heaviest
// reasonable setting (every section on: push and scream pedals into the fourth preamp model
// with its dry blend, chorus, ping-pong delay, convolution reverb with a 3 s response, the
// tone-match filter, tight compressor and limiter); and, for reference, everything at once
// (all four pedals, all three modulation effects, the octaver). Also the preamp's 16x
// oversampler (the framework's) against juce::dsp::Oversampling with the same filters.

#include "bench/Bench.h"

#include "framework/dsp/NimbralOversampler.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/tests/EverySectionOn.h"


namespace
{
using tessaro::NimbralGuitarAudioProcessor;

void set (NimbralGuitarAudioProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

enum class Setting { defaults, heaviestReasonable, everything };

std::unique_ptr<nimbral::bench::Subject> processor (Setting setting)
{
    auto p = std::make_shared<NimbralGuitarAudioProcessor>();
    if (setting != Setting::defaults)
    {
        for (auto* id : { "pushOn", "screamOn", "chorusOn", "delayOn", "reverbOn", "reverbMode", "toneMatchingOn",
                          "outputBassCompOn", "outputLimiterOn", "delayMode" })
            set (*p, id, 1.0f);
        set (*p, "screamAmount", 7.0f);
        set (*p, "pushAmount", 4.0f);
        set (*p, "preamp", 3.0f);
        set (*p, "preampMix", 80.0f);
        set (*p, "delayType", 2.0f);

        // Stock reverb 10 ("Hall / Stereo", 3.0 s) and a tone-match filter designed from a flat
        // capture; the subject's prepare then builds both before the timed run.
        p->prepareToPlay (48000.0, 256);
        p->selectStockReverbImpulseResponse (10);
        p->toneMatch.toneMatchSignalSpectrum.fill (1.0f);
        p->finishToneMatchCapture();
    }
    if (setting == Setting::everything)
    {
        for (auto* id : { "bruteOn", "fuzzOn", "flangerOn", "phaserOn" })
            set (*p, id, 1.0f);
        set (*p, "bruteAmount", 5.0f);
        set (*p, "fuzzAmount", 5.0f);
        set (*p, "tessaro", 30.0f);
    }
    return nimbral::bench::makeProcessorSubject (p);
}

NIMBRAL_BENCH ("Tessaro: default", [] { return processor (Setting::defaults); }, false, true);
NIMBRAL_BENCH ("Tessaro: default, block 64", [] { return processor (Setting::defaults); }, false, true, 64);
// The default state with the equaliser's four bands moved before every block, as a host's
// automation moves them: every band glides all the time.
NIMBRAL_BENCH ("Tessaro: default, equaliser moving every block", []
{
    auto p = std::make_shared<NimbralGuitarAudioProcessor>();
    std::shared_ptr<nimbral::bench::Subject> whole = nimbral::bench::makeProcessorSubject (p);
    std::vector<juce::RangedAudioParameter*> moving;
    for (auto* id : { "eq1Frequency", "eq2Frequency", "eq3Frequency", "eq4Frequency", "eq1Gain", "eq2Gain", "eq3Gain", "eq4Gain" })
        moving.push_back (p->parameters.getParameter (id));
    auto position = std::make_shared<float> (0.0f);
    return nimbral::bench::makeSubject (
        [whole] (double rate, int channels, int block) { whole->prepare (rate, channels, block); },
        [whole, moving, position] (juce::AudioBuffer<float>& buffer)
        {
            *position = std::fmod (*position + 0.013f, 1.0f);
            for (size_t i = 0; i < moving.size(); ++i)
                moving[i]->setValueNotifyingHost (std::fmod (*position + 0.3f * (float) i, 1.0f));
            whole->process (buffer);
        });
}, false, true);
NIMBRAL_BENCH ("tessaro processor, heaviest reasonable (every section, 3 s convolution reverb)",
               [] { return processor (Setting::heaviestReasonable); }, false, true);
NIMBRAL_BENCH ("tessaro processor, everything on (all pedals and modulation, octaver)",
               [] { return processor (Setting::everything); }, false, true);

// Up and down through 16x, nothing in between.
template <typename Oversampler>
std::unique_ptr<nimbral::bench::Subject> oversampling (std::function<std::unique_ptr<Oversampler>()> make)
{
    auto o = std::make_shared<std::unique_ptr<Oversampler>>();
    return nimbral::bench::makeSubject (
        [o, make] (double, int, int block) { *o = make(); (*o)->initProcessing ((size_t) block); },
        [o] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block (b);
            (*o)->processSamplesUp (block);
            (*o)->processSamplesDown (block);
        });
}

NIMBRAL_BENCH ("framework NimbralOversampler 16x", []
{
    return oversampling<NimbralOversampler> ([] { return std::make_unique<NimbralOversampler> (2, 4); });
}, false, true);
NIMBRAL_BENCH ("juce Oversampling 16x polyphase IIR, maximum quality", []
{
    using OS = juce::dsp::Oversampling<float>;
    return oversampling<OS> ([] { return std::make_unique<OS> (2, 4, OS::filterHalfBandPolyphaseIIR, true, false); });
}, false, true);
}

NIMBRAL_WORST_BLOCK_BENCH ("Tessaro: default", nimbral::bench::processorFactory<tessaro::NimbralGuitarAudioProcessor>());
NIMBRAL_WORST_BLOCK_BENCH ("Tessaro: every section on",
                           nimbral::bench::processorFactory<tessaro::NimbralGuitarAudioProcessor> (tessaro::test::everySectionOn));
