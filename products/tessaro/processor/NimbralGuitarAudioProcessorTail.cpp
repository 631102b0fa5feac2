// Tessaro's tail (any thread): how long the chain's output can go on sounding once its input
// falls silent, from the sections that are on and their settings, added up section by
// section in the chain's order.

#include "framework/dsp/NimbralTailTerms.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/processor/NimbralGuitarBlockParameters.h"

namespace tessaro
{
namespace
{
// Switches arrive as floats, so anything other than exactly zero counts as on: 1.0 and 0.3 are
// both on, 0.0 is off.
bool on (float v) noexcept { return v != 0.0f; }

double tailOf (const CabSimPair& pair) noexcept
{
    // Whichever of the two the host runs.
    return juce::jmax (pair.normal.getTailSeconds(), pair.fl.getTailSeconds());
}
}

// Stages that follow one another add their times, while alternatives of which one runs contribute
// just the longest. The rate is a divisor here, so it must be above zero. With every section off
// and the octave amount at zero, the result is 0.
double NimbralGuitarAudioProcessor::tailSeconds (double rate) const noexcept
{
    BlockParameters p;
    // The switches come from this one read, so later branches agree with each other; values
    // fetched through the lambda below are loaded at the moment of each call.
    blockParameterPointers->read (p);
    const auto setting = [this] (const char* id)
    {
        // An id the parameter tree doesn't know yields a null pointer, which becomes 0 rather than
        // a crash. Relaxed order is enough because each value is used by itself.
        const auto* raw = parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    };

    const bool modulation = on (p.modFXSectionOn), time = on (p.timeFXSectionOn);
    const bool echoes = time && on (p.delayOn);
    // This level must be complete before the fall is derived from it, since the filter,
    // modulation, echo and algorithmic reverb terms below all use that one fall. The echoes'
    // resonance is therefore added first.
    double loudest = loudestOutputBeforeEchoes + p.outputLevel - 6.0;
    if (echoes)
        loudest += effects.delayResonanceDecibels (! on (p.delayMode));
    const auto fall = tail::fallFrom (loudest);

    const auto limit = frequencyLimitAt (rate);
    const auto ringing = [rate, fall] (int type, float frequency, float gainDecibels, float q)
    {
        return tail::ofFilter (type, rate, frequency, gainDecibels, q, fall);
    };
    namespace F = IIRFilterType;

    double seconds = 0.0;

    if (on (p.inputSectionOn))
        seconds += 3.0 * ringing (F::highPass, setting ("inputFilter"), 0.0f, 1.0f);

    // Two frames, turned from samples into seconds. The shifter is picked by rate, with 48000 Hz
    // itself going to the high-rate one; a 2048-sample frame there would add 4096 / 48000, about
    // 0.085 s.
    if (p.tessaro > 0.0f)
        seconds += 2.0 * (rate < 48000.0 ? octaveShifter.getFrameSize() : octaveShifterHighRate.getFrameSize()) / rate;

    if (on (p.preampSectionOn))
    {
        // The models' fixed filters all in series, though one model runs: never too short.
        const auto designs = fixedFilterDesigns (limit);
        for (size_t k = 0; k < chainFilterDesigns; ++k)
            seconds += ringing (designs[k].type, designs[k].frequency, designs[k].gainDecibels, designs[k].q);
        seconds += tail::ofOversampler (rate);

        // The three pedals are independent: each one switched on adds its own oversampler and
        // filters, and none counts while the preamp section is off.
        if (on (p.bruteOn))
            seconds += tail::ofOversampler (rate) + ringing (F::lowShelf, 700.0f, setting ("bruteBass"), 0.8f)
                     + ringing (F::highShelf, 1200.0f, setting ("bruteTreble"), 0.8f);
        if (on (p.screamOn))
        {
            // A tone setting of 10 gives t = 150, so the high-pass sits at 400 Hz and the low-pass
            // at 3075 Hz. A gain setting of 10 gives g = 40, a shelf at 4080 Hz with about 6.7 dB.
            const float t = setting ("screamTone") * 15.0f;
            const float g = setting ("screamGain") * 3.0f + 10.0f;
            seconds += tail::ofOversampler (rate) + ringing (F::highPass, t + 250.0f, 0.0f, 0.3f)
                     + ringing (F::lowPass, juce::jmin (limit, 2.5f * t + 2700.0f), 0.0f, 0.3f)
                     + ringing (F::highShelf, juce::jmin (limit, 2.0f * g + 4000.0f), g / 6.0f, 1.0f);
        }
        if (on (p.fuzzOn))
            seconds += tail::ofOversampler (rate) + tailOf (fuzzPost);

        // One model runs: the longest of their voices.
        double voice = preamp5TailSeconds.load();
        for (const auto* pair : { &preamp1Normal, &preamp1Second, &preamp2Normal, &preamp2Second, &preamp4Normal,
                                  &preamp4Second })
            voice = juce::jmax (voice, tailOf (*pair));
        seconds += voice + ringing (F::highPass, setting ("preampHighPassFilter"), 0.0f, 1.0f)
                 + ringing (F::lowPass, juce::jmin (limit, setting ("preampLowPassFilter")), 0.0f, 1.0f)
                 + ringing (F::lowShelf, 120.0f, setting ("formLow"), 0.8f)
                 + ringing (F::peak, 700.0f, setting ("formMid"), 0.6f)
                 + ringing (F::peak, 2000.0f, setting ("formHigh"), 0.8f);
    }

    if (modulation)
        seconds += effects.modulationTailSeconds (on (p.flangerOn), on (p.chorusOn), on (p.phaserOn), rate, fall);

    // The echoes need both the time section and their own switch. The mode picks the same branch
    // here as in the resonance term above, so the two must change together.
    if (echoes)
        seconds += on (p.delayMode) ? effects.delayTailSeconds (getTotalNumOutputChannels() < 2, fall)
                                    : effects.echoTailSeconds (fall);
    if (time && on (p.reverbOn))
        seconds += on (p.reverbMode) ? juce::jmax (reverbConvolution.getTailSeconds(), reverbConvolutionFL.getTailSeconds())
                                     : effects.algorithmicReverbTailSeconds (fall);

    if (on (p.irSectionOn))
    {
        // Studio wins if both power amp switches are on; with neither on, only the filters below
        // add to this section.
        if (on (p.powerampStudio))
            seconds += tailOf (powerAmpStudio);
        else if (on (p.powerampLive))
            seconds += tailOf (powerAmpLive);

        // Resonance and presence take their parameter's linear factor as their gain in dB.
        seconds += ringing (F::peak, 70.0f, decibelsToGainOrSilence (setting ("resonance")), 0.7f)
                 + ringing (F::highShelf, 500.0f, setting ("pwrAmpHot"), 0.8f)
                 + ringing (F::peak, juce::jmin (limit, 5000.0f), decibelsToGainOrSilence (setting ("presence")), 0.5f);

        // The cabinet is counted once however many of the four slots are on, and not at all when
        // none is.
        if (on (p.test1) && (on (p.irOn1) || on (p.irOn2) || on (p.irOn3) || on (p.irOn4)))
            seconds += tailOf (cabinet);
    }

    if (on (p.eqSectionOn))
    {
        // Bands are numbered from 1, and one that yields no setting adds nothing.
        for (int band = 1; band <= 4; ++band)
            if (const auto s = eqBandSetting (band, limit))
                seconds += ringing (s->type, s->frequency, s->gainDecibels, s->q);
        if (on (p.toneMatchingOn))
            seconds += tailOf (toneMatchConvolution);
    }

    // The bass compressor's split: Linkwitz-Riley pairs at 80 and 250 Hz and the all-pass.
    if (on (p.outputSectionOn) && on (p.outputBassCompOn))
    {
        // 1/√2, about 0.707, is the Q of a second-order Butterworth filter; two of these in series
        // make one Linkwitz-Riley slope.
        const auto butterworth = juce::MathConstants<float>::sqrt2 * 0.5f;
        // Low and high paths run side by side, so each crossover takes the longer one. The factor
        // 2 covers the pair at 80 Hz, and 3 covers the pair at 250 Hz plus the all-pass.
        seconds += 2.0 * juce::jmax (ringing (F::lowPass, 80.0f, 0.0f, butterworth), ringing (F::highPass, 80.0f, 0.0f, butterworth))
                 + 3.0 * juce::jmax (ringing (F::lowPass, 250.0f, 0.0f, butterworth), ringing (F::highPass, 250.0f, 0.0f, butterworth));
    }

    return seconds;
}
}
