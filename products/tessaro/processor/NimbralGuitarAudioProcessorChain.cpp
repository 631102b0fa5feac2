// Tessaro's block processing (audio thread): the chain from the channel set-up to the
// output stage, and the display data it publishes.

#include "framework/dsp/NimbralOversamplerOnePass.h"
#include "products/tessaro/processor/DriveShapers.h"
#include "products/tessaro/processor/FastTanh.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/processor/NimbralGuitarBlockParameters.h"

#if defined (__x86_64__)
 #include <immintrin.h>
 // Defined where the compiler announces 64-bit x86 in the GCC and Clang spelling. Without it the
 // vector shapers are left out and the scalar loop in model3ShapeInPlace does the whole job.
 #define TESSARO_CHAIN_X86 1
#endif

namespace tessaro
{
namespace
{
using Block = juce::dsp::AudioBlock<float>;
using Context = juce::dsp::ProcessContextReplacing<float>;

// Parameters arrive as floats, so a switch counts as on for whatever value is not exactly zero.
bool on (float v) noexcept { return v != 0.0f; }
float dB (float decibels) noexcept { return decibelsToGainOrSilence (decibels); }

// Linear peak level, equal to -80 dB. At or below it a chunk counts as silent for the waveform
// display and the gain-reduction meter.
constexpr float silenceThreshold = 1.0e-4f;

/** RMS of channel 0 in dB, not below -100. */
float level (const juce::AudioBuffer<float>& b) noexcept
{
    return juce::Decibels::gainToDecibels (b.getRMSLevel (0, 0, b.getNumSamples()), -100.0f);
}

// Largest absolute sample over all channels of the buffer, whereas level() looks at channel 0
// alone. A buffer without samples gives 0.
float peak (const juce::AudioBuffer<float>& b) noexcept
{
    float p = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        p = juce::jmax (p, b.getMagnitude (ch, 0, b.getNumSamples()));
    return p;
}

void gain (juce::AudioBuffer<float>& b, float g) noexcept
{
    b.applyGain (g);
}

// Moves the gain towards the target over the block. The stored gain is passed by reference and
// carries over to the next chunk, so every ramp in the chain needs a variable of its own; sharing
// one would make two stages start from each other's gain.
void ramp (juce::AudioBuffer<float>& b, float target, float& stored) noexcept
{
    applyBlockGainRamp (Block (b), target, stored);
}

/** Copies every channel of the source into the destination (sized for it beforehand). */
void copyAll (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    // Channels that only one of the buffers has are left alone. The length comes from the source,
    // so the destination must hold at least that many samples; resizeWorkBuffers sees to this for
    // the work buffers.
    for (int ch = 0; ch < juce::jmin (destination.getNumChannels(), source.getNumChannels()); ++ch)
        destination.copyFrom (ch, 0, source, ch, 0, source.getNumSamples());
}

/** Adds source channel 0, and channel 1 when there are two output channels. */
void addOutputs (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, int outputs) noexcept
{
    // The length comes from the destination, so the source must be at least as long. With one
    // output, channel 1 of the destination keeps what it had.
    const int n = destination.getNumSamples();
    destination.addFrom (0, 0, source, 0, 0, n);
    if (outputs > 1 && destination.getNumChannels() > 1 && source.getNumChannels() > 1)
        destination.addFrom (1, 0, source, 1, 0, n);
}

// Moves the entries one place towards the front. The last one keeps its old value until the caller
// stores the new reading in back(), so a shift has to be followed by such a store or the newest
// reading shows twice.
void shift (NimbralGuitarAudioProcessor::MeterHistory& history) noexcept
{
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty history.
    for (size_t i = 0; i + 1 < history.size(); ++i)
        history[i].store (history[i + 1].load (std::memory_order_relaxed), std::memory_order_relaxed);
}

/** Shapes every sample of the first `channels` channels of an oversampled block. */
template <typename Shaper>
void shape (const Block& block, int channels, Shaper&& shaper) noexcept
{
    for (size_t ch = 0; ch < juce::jmin (block.getNumChannels(), (size_t) channels); ++ch)
        shaper (block.getChannelPointer (ch), block.getNumSamples());
}

/** Up through the oversampler, every sample of the first `channels` channels shaped, and down
    again: in one pass where the oversampler has one and every channel it carries is shaped
    (the same bits), else in three. */
template <typename Shaper>
void oversampleShaped (NimbralOversampler& oversampler, Block& block, int channels, const Shaper& shaper) noexcept
{
    // The one-pass route has no channel limit to pass on, so it is taken only when no carried
    // channel has to stay unshaped. If processShaped returns false, the same block goes through
    // the three separate steps below.
    if ((size_t) channels >= juce::jmin (block.getNumChannels(), oversampler.numChannels)
        && oversampler.processShaped (block, shaper))
        return;

    shape (oversampler.processSamplesUp (block), channels, shaper);
    oversampler.processSamplesDown (block);
}

}

//==============================================================================
#if TESSARO_CHAIN_X86
namespace
{
// Handles as many whole groups of eight as fit and returns the number of samples done, leaving the
// rest to the caller. It is compiled for AVX whatever the build's own target is, so it may be
// called only after cpuHasAvx has been checked.
__attribute__ ((target ("avx"))) size_t model3ShapeEights (float* x, size_t n, float drive) noexcept
{
    const __m256 d = _mm256_set1_ps (drive), zero = _mm256_setzero_ps();
    // The driven sample is held to -1.7..1.1 and the knees begin at -0.3 and 0.9; between the
    // knees it passes unchanged. The divisors are twice the knee widths (1.4 and 0.2), which
    // brings the slope to zero at the limits.
    const __m256 lower = _mm256_set1_ps (-1.7f), upper = _mm256_set1_ps (1.1f);
    const __m256 lowKnee = _mm256_set1_ps (0.3f), highKnee = _mm256_set1_ps (0.9f);
    const __m256 lowDivisor = _mm256_set1_ps (2.8f), highDivisor = _mm256_set1_ps (0.4000001f);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 y = _mm256_mul_ps (_mm256_loadu_ps (x + i), d);
        // The sample is the second operand of both max and min, and these instructions return the
        // second operand when a comparison involves a NaN, so a NaN stays a NaN instead of turning
        // into a limit.
        const __m256 c = _mm256_min_ps (upper, _mm256_max_ps (lower, y));
        // Zero unless the sample lies below its knee, so one formula serves all three regions
        // without a branch. At the limits: -1.7 gives tLow -1.4 and -1.7 + 1.96 / 2.8 = -1.0; 1.1
        // gives tHigh 0.2 and 1.1 - 0.04 / 0.4 = 1.0.
        const __m256 tLow = _mm256_min_ps (zero, _mm256_add_ps (c, lowKnee));
        const __m256 tHigh = _mm256_max_ps (zero, _mm256_sub_ps (c, highKnee));
        const __m256 r = _mm256_sub_ps (_mm256_add_ps (c, _mm256_div_ps (_mm256_mul_ps (tLow, tLow), lowDivisor)),
                                        _mm256_div_ps (_mm256_mul_ps (tHigh, tHigh), highDivisor));
        _mm256_storeu_ps (x + i, r);
    }
    return i;
}

// The same curve four samples at a time. SSE belongs to the x86-64 baseline, so this needs no
// processor check. Constants and order of operations must stay in step with the AVX version, or
// the sound would depend on where a sample falls in the block.
size_t model3ShapeFours (float* x, size_t n, float drive) noexcept
{
    const __m128 d = _mm_set1_ps (drive), zero = _mm_setzero_ps();
    const __m128 lower = _mm_set1_ps (-1.7f), upper = _mm_set1_ps (1.1f);
    const __m128 lowKnee = _mm_set1_ps (0.3f), highKnee = _mm_set1_ps (0.9f);
    const __m128 lowDivisor = _mm_set1_ps (2.8f), highDivisor = _mm_set1_ps (0.4000001f);
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 y = _mm_mul_ps (_mm_loadu_ps (x + i), d);
        const __m128 c = _mm_min_ps (upper, _mm_max_ps (lower, y));
        const __m128 tLow = _mm_min_ps (zero, _mm_add_ps (c, lowKnee));
        const __m128 tHigh = _mm_max_ps (zero, _mm_sub_ps (c, highKnee));
        const __m128 r = _mm_sub_ps (_mm_add_ps (c, _mm_div_ps (_mm_mul_ps (tLow, tLow), lowDivisor)),
                                     _mm_div_ps (_mm_mul_ps (tHigh, tHigh), highDivisor));
        _mm_storeu_ps (x + i, r);
    }
    return i;
}
}
#endif

void model3ShapeInPlace (float* x, size_t n, float drive) noexcept
{
    size_t i = 0;
#if TESSARO_CHAIN_X86
    // Widest step first, each taking up where the last one stopped. With AVX, 23 samples split
    // into 16 in eights, 4 in fours and 3 in the scalar loop; without it, into 20 in fours and 3
    // scalar.
    i = cpuHasAvx ? model3ShapeEights (x, n, drive) : 0;
    i += model3ShapeFours (x + i, n - i, drive);
#endif
    for (; i < n; ++i)
        x[i] = model3Shaper (drive * x[i]);
}

//==============================================================================
double NimbralGuitarAudioProcessor::hostTempo() const noexcept
{
    // A host may offer no play head, no position or no tempo; in each of these cases the result is
    // 120 BPM.
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto hostBpm = position->getBpm())
                return *hostBpm;
    return 120.0;
}

void NimbralGuitarAudioProcessor::followHostTempo() noexcept
{
    // The synced delay and echo times are part of the tail.
    if (effects.setHostTempo (hostTempo()))
        tailWatch.wake();
}

void NimbralGuitarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    // The tail watch sees the raw input before the early return below, and its answer decides
    // whether the chain runs at all.
    const auto watchedBlock = tailWatch.beginBlock (buffer, ins);
    if (currentSampleRate.load() <= 0 || ins < 1 || outs < 1)
        return;

    // A sleeping block skips the parameter updates and the stages altogether; sleepThrough keeps
    // just the tempo and the displays going.
    if (watchedBlock.sleeps())
    {
        sleepThrough (buffer);
        return;
    }

    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    // Output channels without an input hold whatever the host left there. They have to be cleared
    // before the set-up below adds to channel 1.
    for (int ch = ins; ch < outs; ++ch)
        buffer.clear (ch, 0, n);
    if (n == 0)
        return;

    // This comes before every filter and feedback path: a single NaN or infinity in a recursive
    // state or a delay line would keep coming back long after the input had recovered.
    removeNonFiniteInput (buffer, ins);
    if (editorOpen)
        collectTunerSamples (buffer);

    followHostTempo();

    // Offline rendering calls followResponses here, ahead of the take-over on the next line, so
    // that what it hands over can be used in this same block.
    if (watchedBlock.rendersOffline())
        followResponses();
    takeHandedOverResponses();
    watchParameters();
    // The exchange reads and clears the request bits in one step, so a request raised by another
    // thread meanwhile is kept for the next block and not wiped.
    applyUpdates (requestedUpdates.exchange (0));
    effects.applyRequestedUpdates();

    // Read once per host block, so all pieces of a long block run with the same settings.
    BlockParameters p;
    blockParameterPointers->read (p);

    // Channel set-up.
    if (ins == 1 && outs == 2 && buffer.getNumChannels() > 1)
        buffer.addFrom (1, 0, buffer, 0, 0, n);
    if (ins == 2 && outs == 1)
    {
        // Two inputs into one output: the sum lands in channel 0 and is raised by 3 dB (10^0.15 is
        // about 1.41).
        buffer.addFrom (0, 0, buffer, 1, 0, n);
        buffer.applyGain (0, 0, n, std::pow (10.0f, 0.15f));
    }
    if (on (p.monoOn) && buffer.getNumChannels() > 1)
    {
        buffer.addFrom (0, 0, buffer, 1, 0, n);
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
    }

    // Stages are sized for the prepared block; a longer host block runs in pieces.
    const int piece = juce::jmax (1, preparedBlockSize);
    for (int start = 0; start < n; start += piece)
    {
        const int length = juce::jmin (piece, n - start);
        // Refers to the host's samples from "start" on without copying them, so the chunk is
        // processed in place.
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processChunk (part, p);
    }

    // Cleaned before the tail watch measures the output, so its decision about sleeping rests on
    // finite values.
    clearNonFiniteOutput (buffer, outs);
    watchedBlock.end (buffer, outs);

    if (hostIsFlStudio)
    {
        // processChunk resets this sum at its start, so after the loop it holds the latency of the
        // last piece alone. It is posted only when it differs from the latency the host has been
        // told.
        const int latency = lastBlockLatency.load();
        if (latency != getLatencySamples())
            latencyChanges.post (latency);
    }
}

void NimbralGuitarAudioProcessor::sleepThrough (juce::AudioBuffer<float>& buffer) noexcept
{
    // What a block of silence shows the editor: the tuner's feed, the meters' levels and
    // the analysers' input; the waveform takes no silent block.
    const bool editorShown = editorOpen.load();
    if (editorShown)
        collectTunerSamples (buffer);
    followHostTempo();

    const bool inputMeters = on (inputSectionOnValue->load()), outputMeters = on (outputSectionOnValue->load());
    const int n = buffer.getNumSamples();
    // Cut into the same pieces as in processBlock, so the meter histories advance as many steps as
    // they would awake and the display keeps its speed.
    const int piece = juce::jmax (1, preparedBlockSize);
    for (int start = 0; start < n; start += piece)
    {
        if (inputMeters)
        {
            shift (inputLevelHistory);
            shift (gatedLevelHistory);
            // -100 dB is the floor that level() returns for silence. The gain reduction further
            // down gets 0 dB, which means none.
            inputLevelHistory.back().store (-100.0f, std::memory_order_relaxed);
            gatedLevelHistory.back().store (-100.0f, std::memory_order_relaxed);
        }
        if (outputMeters)
        {
            shift (outputLevelHistory);
            shift (gainReductionHistory);
            outputLevelHistory.back().store (-100.0f, std::memory_order_relaxed);
            gainReductionHistory.back().store (0.0f, std::memory_order_relaxed);
        }
        if (editorShown)
        {
            const juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                                 juce::jmin (piece, n - start));
            preEqAnalyser.pushSamples (part, 0, juce::jmin (getTotalNumInputChannels(), part.getNumChannels()));
            postEqAnalyser.pushSamples (part, 0, juce::jmin (getTotalNumOutputChannels(), part.getNumChannels()));
        }
    }
    // processOutputSection looks at this flag before it is renewed, so the first chunk after
    // waking adds nothing to the waveform.
    outputWasSilent = true;
}

void NimbralGuitarAudioProcessor::countWhileAsleep (int numSamples) noexcept
{
    // Glides end where they would have: the sections design their settings on waking.
    forEachGlidingFilterGroup ([numSamples] (auto& filters) { filters.skip ((size_t) numSamples); });

    // The LFOs of the effects that run go on as if the silence had run through them.
    BlockParameters p;
    blockParameterPointers->read (p);
    // With the section off, processChunk does not run these effects either and their LFOs stand
    // still, so there is nothing to make up for.
    if (on (p.modFXSectionOn))
        effects.skipModulation (on (p.flangerOn), on (p.chorusOn), on (p.phaserOn), numSamples);
}

// Gives the work buffers the length of the chunk. The old contents are not kept, so a stage has to
// fill a buffer before it reads it. The last flag lets a shorter chunk reuse the memory it has;
// growing beyond that allocates.
void NimbralGuitarAudioProcessor::resizeWorkBuffers (int numChannels, int numSamples)
{
    if (numSamples != lastBlockSize)
    {
        lastBlockSize = numSamples;
        for (auto* b : { &octaveDry, &bruteBuffer, &screamDry, &screamBuffer, &fuzzBuffer, &preampDry, &reverbDry, &tightLow,
                         &tightMid, &tightHigh })
            b->setSize (numChannels, numSamples, false, false, true);
        modulationLeft.setSize (1, numSamples, false, false, true);
        modulationRight.setSize (1, numSamples, false, false, true);
    }
}

// Convolves in place. When "fl" is set, the latency of the convolution joins the chunk's running
// sum, which processBlock later reports; the same flag has to be used to pick the member of the
// pair.
void NimbralGuitarAudioProcessor::convolve (ResponseConvolution& convolution, juce::AudioBuffer<float>& buffer, bool fl) noexcept
{
    Block block (buffer);
    convolution.process (Context (block));
    if (fl)
        lastBlockLatency.fetch_add (convolution.getLatency(), std::memory_order_relaxed);
}

void NimbralGuitarAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    // Restarted for each chunk, since the convolutions that run add their latency to it. Without
    // this the sum would grow with every piece.
    lastBlockLatency.store (0, std::memory_order_relaxed);

    resizeWorkBuffers (buffer.getNumChannels(), buffer.getNumSamples());

    const auto n = (size_t) buffer.getNumSamples();
    if (on (p.inputSectionOn))
        processInputSection (buffer, p);
    else
        inputHighPass.skip (n);
    if (p.tessaro > 0.0f)
        processOctaver (buffer, p);
    if (on (p.preampSectionOn))
        processPreampSection (buffer, p);
    else
    {
        // Filters whose stage does not run glide on, to take up where they would be.
        bruteShelves.skip (n);
        screamPre.skip (n);
        screamFilters.skip (n);
        preampFilters.skip (n);
    }
    if (on (p.modFXSectionOn))
        processModulationSection (buffer, p);
    if (on (p.timeFXSectionOn))
        processTimeSection (buffer, p);
    // A fixed cut of 9 dB ahead of the power amp, cabinet and equaliser stages.
    gain (buffer, std::pow (10.0f, -0.45f));
    if (on (p.irSectionOn))
        processImpulseResponseSection (buffer, p);
    else
        powerAmpFilters.skip (n);
    if (editorOpen)
        preEqAnalyser.pushSamples (buffer, 0, juce::jmin (ins, buffer.getNumChannels()));
    if (on (p.eqSectionOn))
        processEqSection (buffer, p);
    else
        equaliser.skip (n);
    if (editorOpen)
        postEqAnalyser.pushSamples (buffer, 0, juce::jmin (outs, buffer.getNumChannels()));
    if (on (p.outputSectionOn))
        processOutputSection (buffer, p);

    // Measured after the output section but before the output level, so turning the level down
    // does not count as silence. The section above has used the value of the preceding chunk.
    outputWasSilent = peak (buffer) <= silenceThreshold;

    if (on (p.outputSectionOn))
        ramp (buffer, dB (p.outputLevel), gainRampState.outputLevel);
    gain (buffer, std::pow (10.0f, 0.5f));
}

void NimbralGuitarAudioProcessor::processInputSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    Block block (buffer);
    ramp (buffer, dB (p.inputGain), gainRampState.inputGain);

    // The slope setting selects 1, 2 or 3 by thresholds that are themselves excluded: 3 gives 1, 6
    // gives 2, and 6.1 gives 3.
    inputHighPass.process (block, p.inputFilterSlope > 6.0f ? 3 : p.inputFilterSlope > 3.0f ? 2 : 1);
    // The two filters exclude each other; with both switches on, "inputSmooth" wins.
    if (on (p.inputSmooth))
        processBiquads (block, { &smoothFilter });
    else if (on (p.inputHot))
        processBiquads (block, { &hotFilter });

    // Both histories move together, so entries at the same index belong to the same chunk. The
    // first reading is taken after gain and filters, the second after the gate; with the gate off
    // they are equal.
    shift (inputLevelHistory);
    shift (gatedLevelHistory);
    inputLevelHistory.back().store (level (buffer), std::memory_order_relaxed);

    if (on (p.inputGateOn))
        inputGate.process (Context (block));

    gatedLevelHistory.back().store (level (buffer), std::memory_order_relaxed);
}

void NimbralGuitarAudioProcessor::processOctaver (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();
    // Percent to a share: 30 gives 0.3 of the shifted signal and 0.7 of the dry one.
    const float a = p.tessaro * 0.01f;

    // The shifter overwrites the buffer, so the dry signal has to be saved first.
    copyAll (octaveDry, buffer);
    auto inputs = Block (buffer).getSubsetChannelBlock (0, (size_t) juce::jmin (ins, buffer.getNumChannels()));
    // The shifter is chosen by sample rate: 44100 Hz takes the first, 48000 Hz and above the
    // second.
    if (currentSampleRate.load() < 48000)
        octaveShifter.process (Context (inputs));
    else
        octaveShifterHighRate.process (Context (inputs));

    ramp (octaveDry, 1.0f - a, gainRampState.octaveDry);
    ramp (buffer, a, gainRampState.octaveWet);
    addOutputs (buffer, octaveDry, outs);

    // With one input only channel 0 went through the shifter, so channel 1 is replaced by the
    // finished mix of channel 0.
    if (ins == 1 && outs == 2 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void NimbralGuitarAudioProcessor::processPreampSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const int outs = getTotalNumOutputChannels();
    const float P = p.preampGain;
    // A gain of 0..10 gives D from 1 to 21. D sets both the drive into the shapers and the
    // attenuation behind them, so the level is taken back as the drive goes up: 1 - D / 40 falls
    // from 0.975 to 0.475.
    const float D = 2.0f * P + 1.0f;
    const auto n = (size_t) buffer.getNumSamples();

    // Taken ahead of the pedals, so the dry part of "preampMix" at the end bypasses the brute,
    // push, scream and fuzz stages as well as the model.
    copyAll (preampDry, buffer);

    if (on (p.bruteOn))
    {
        copyAll (bruteBuffer, buffer);
        Block block (bruteBuffer);
        processBiquads (block, { &brutePre });
        const float k = (p.bruteLevel + 1.0f) * 2.0f;
        oversampleShaped (bruteOversampler, block, outs, TanhDrive { k });
        bruteShelves.process (block);
        // Crossfade on a scale of ten: an amount of 3 mixes 0.3 of the driven copy with 0.7 of the
        // signal.
        const float b = p.bruteAmount / 10.0f;
        ramp (bruteBuffer, b, gainRampState.brute);
        ramp (buffer, 1.0f - b, gainRampState.bruteDry);
        addOutputs (buffer, bruteBuffer, outs);
    }
    else
        bruteShelves.skip (n);

    if (on (p.pushOn))
    {
        Block block (buffer);
        pushCompressor.process (Context (block));
        const float g = dB (1.2f * p.pushAmount);
        // The make-up gain goes in twice (a ramp to g, then g once more): settled, 2.4 dB per
        // unit of "pushAmount".
        ramp (buffer, g, gainRampState.push);
        gain (buffer, g);
    }

    const bool scream = on (p.screamOn);
    const bool fuzz = on (p.fuzzOn);

    if (scream)
    {
        copyAll (screamDry, buffer);
        // The scream and the fuzz both start from the signal as it stands here, and the buffer
        // itself stays untouched until the blend below. They therefore run side by side, not one
        // into the other.
        copyAll (screamBuffer, buffer);
        Block block (screamBuffer);
        screamPre.process (block);
        const float k = (p.screamGain + 1.0f) * 4.0f;
        oversampleShaped (screamOversampler, block, outs, TanhDrive { k });
        ramp (screamBuffer, 1.0f - D / 40.0f, gainRampState.screamAttenuation);
        screamFilters.process (block);

        // The two ramps multiply: at a preamp gain of 6 the settled dry share is 1 x 0.2, and at 0
        // about 0.5 x 0.2 = 0.1. It joins the driven copy, held at 0.8, before the pedal's level
        // is applied.
        ramp (screamDry, dB (P - 6.0f), gainRampState.screamDryFirst);
        ramp (screamDry, 0.2f, gainRampState.screamDrySecond);

        ramp (screamBuffer, 0.8f, gainRampState.scream08);
        addOutputs (screamBuffer, screamDry, outs);
        ramp (screamBuffer, dB (p.screamLevel), gainRampState.screamLevel);
        gain (screamBuffer, std::pow (10.0f, 0.05f));
    }
    else
    {
        screamPre.skip (n);
        screamFilters.skip (n);
    }

    if (fuzz)
    {
        copyAll (fuzzBuffer, buffer);
        Block block (fuzzBuffer);
        const float k = (p.fuzzGain + 1.0f) * 4.0f;
        oversampleShaped (fuzzOversampler, block, outs, TanhDrive { k });
        convolve (fuzzPost.member (hostIsFlStudio), fuzzBuffer, hostIsFlStudio);
        gain (fuzzBuffer, std::pow (10.0f, 0.25f) * normalisedResponseGain);
        ramp (fuzzBuffer, 1.0f - D / 40.0f, gainRampState.fuzzAttenuation);
    }

    if (scream || fuzz)
    {
        const float f = p.fuzzAmount / 10.0f;
        const float s = p.screamAmount / 10.0f;
        const float R = (scream ? s : 0.0f) + (fuzz ? f : 0.0f);
        const float N = (scream ? 1.0f : 0.0f) + (fuzz ? 1.0f : 0.0f);
        // With no amount set the signal stays as it is, which also keeps the divisions by R away
        // from zero.
        if (R > 0.0f)
        {
            // Q is the mean amount of the pedals that are on, and the shares add up to 1. Scream 6
            // and fuzz 2: s = 0.6, f = 0.2, R = 0.8, N = 2, Q = 0.4, so 0.6 of the signal, 0.3
            // scream and 0.1 fuzz. Scream 6 alone: 0.4 and 0.6.
            const float Q = R / N;
            gain (buffer, 1.0f - Q);
            if (scream)
            {
                gain (screamBuffer, s / R * Q);
                addOutputs (buffer, screamBuffer, outs);
            }
            if (fuzz)
            {
                gain (fuzzBuffer, f / R * Q);
                addOutputs (buffer, fuzzBuffer, outs);
            }
        }
    }

    processPreampModel (buffer, p);

    // At 100 the dry copy is left out altogether. Below that it is first set to the preamp gain
    // less 6 dB, then crossfaded with the model's output.
    if (p.preampMix < 100.0f)
    {
        const float m = p.preampMix / 100.0f;
        ramp (preampDry, dB (P - 6.0f), gainRampState.preampDryFirst);
        ramp (preampDry, 1.0f - m, gainRampState.preampDrySecond);
        ramp (buffer, m, gainRampState.preampWet);
        addOutputs (buffer, preampDry, outs);
    }

    preampFilters.process (Block (buffer));
    gain (buffer, std::pow (10.0f, -0.45f));
    ramp (buffer, dB (p.preampOutputGain), gainRampState.preampOutputGain);
}

void NimbralGuitarAudioProcessor::processPreampModel (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const int outs = getTotalNumOutputChannels();
    const bool fl = hostIsFlStudio;
    const float P = p.preampGain;
    const float D = 2.0f * P + 1.0f;
    Block block (buffer);

    // tanh (k x) at 16x, then the model's attenuation ramp 1 - D / divisor.
    const auto tanhDrive = [&] (float k, float divisor, float& storedGain)
    {
        // The drive is a constant over the chunk, while the attenuation glides. Each model passes
        // its own stored gain, so switching models does not disturb another model's ramp.
        oversampleShaped (preampOversampler, block, outs, TanhDrive { k });
        ramp (buffer, 1.0f - D / divisor, storedGain);
    };
    // The model's voice: the second one (its G2 switch) with its extra gain, or the normal
    // one, each with the level correction for the rate that its kind of response needs.
    const auto voice = [&] (float secondOn, CabSimPair& second, CabSimPair& normal, float secondGain,
                            float secondRateGain, float normalRateGain)
    {
        if (on (secondOn))
        {
            convolve (second.member (fl), buffer, fl);
            gain (buffer, secondGain * secondRateGain);
        }
        else
        {
            convolve (normal.member (fl), buffer, fl);
            gain (buffer, normalRateGain);
        }
    };

    // The value is cut to a whole number. One outside 0..4 leaves the signal as it came.
    switch ((int) p.preamp)
    {
        case 0:
        {
            // Enters 15 dB down (-18 and +3 dB) and leaves 12 dB up after the voice; the second
            // voice has 12 dB more of its own. The drive runs from 2 to 42 over the gain range.
            gain (buffer, std::pow (10.0f, -0.9f) * std::pow (10.0f, 0.15f));
            tanhDrive (2.0f * D, 40.0f, gainRampState.model[0]);
            voice (p.preamp1G2, preamp1Second, preamp1Normal, std::pow (10.0f, 0.6f), normalisedResponseGain,
                   normalisedResponseGain);
            gain (buffer, std::pow (10.0f, 0.15f) * std::pow (10.0f, 0.45f));
            processBiquads (block, { &filterA });
            break;
        }
        case 1:
        {
            gain (buffer, std::pow (10.0f, 0.15f));
            processBiquads (block, { &filterB, &filterC });
            tanhDrive (10.0f * D, 80.0f, gainRampState.model[1]);
            // The boost response is not normalised, and JUCE keeps its level at every rate.
            voice (p.preamp2G2, preamp2Second, preamp2Normal, std::pow (10.0f, 0.15f), 1.0f, resampledResponseGain);
            gain (buffer, std::pow (10.0f, -0.15f));
            break;
        }
        case 2:
        {
            processBiquads (block, { &filterC, &filterE1, &filterE2, &filterE3 });
            // Here the G2 switch changes the drive (30 or 45 times D) and no response is
            // convolved. The attenuation comes after the second set of filters, which is why this
            // model does not go through tanhDrive.
            const float drive = (on (p.preamp3G2) ? 45.0f : 30.0f) * D;
            oversampleShaped (preampOversampler, block, outs, Model3Drive { drive });
            processBiquads (block, { &filterE4, &filterE5, &filterE6 });
            ramp (buffer, 1.0f - D / 40.0f, gainRampState.model[2]);
            gain (buffer, std::pow (10.0f, -0.15f));
            break;
        }
        case 3:
        {
            processBiquads (block, { &filterF1, &filterF2, &filterF3 });
            tanhDrive (24.0f * D, 55.0f, gainRampState.model[3]);
            voice (p.preamp4G2, preamp4Second, preamp4Normal, std::pow (10.0f, 0.75f), normalisedResponseGain,
                   resampledResponseGain);
            processBiquads (block, { &filterF4 });
            break;
        }
        case 4:
        {
            bool voiceChanged = false;
            // The cached parameter value avoids asking the model in each chunk. The model's voice
            // is set only when its on or off state really differs.
            if (p.preamp5G2 != preamp5BrightCache)
            {
                preamp5BrightCache = p.preamp5G2;
                if (on (p.preamp5G2) != preamp5.isBright())
                {
                    preamp5.setBright (on (p.preamp5G2));
                    voiceChanged = true;
                }
            }
            // A change of voice sets the gain again even if the knob has not moved. Otherwise the
            // setter is called only when the gain changes.
            if (2.0f * P != preamp5GainCache || voiceChanged)
            {
                preamp5GainCache = 2.0f * P;
                // "preampGain" runs linearly over 0..10, so its normalised form is P / 10.
                preamp5.setPreampGain (P, P / 10.0f);
            }
            gain (buffer, std::pow (10.0f, -0.6f));
            preamp5.process (Context (block));
            gain (buffer, std::pow (10.0f, 0.9f));
            break;
        }
        default:
            break;
    }
}

void NimbralGuitarAudioProcessor::processModulationSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const int outs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    // Takes one channel through its own mono effects in the fixed order flanger, chorus, phaser.
    // The effects keep state from chunk to chunk, so left and right need separate instances.
    const auto run = [&] (juce::AudioBuffer<float>& channel, int source, NimbralChorus& flanger, NimbralChorus& chorus,
                          NimbralPhaser& phaser)
    {
        channel.copyFrom (0, 0, buffer, source, 0, n);
        Block block (channel);
        if (on (p.flangerOn))
            flanger.process (Context (block));
        if (on (p.chorusOn))
            chorus.process (Context (block));
        if (on (p.phaserOn))
            phaser.process (Context (block));
        buffer.copyFrom (source, 0, channel, 0, 0, n);
    };

    run (modulationLeft, 0, effects.flangerLeft, effects.chorusLeft, effects.phaserLeft);
    // With one output the right-hand effects do not run at all.
    if (outs >= 2 && buffer.getNumChannels() >= 2)
        run (modulationRight, 1, effects.flangerRight, effects.chorusRight, effects.phaserRight);
}

void NimbralGuitarAudioProcessor::processTimeSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const int outs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    if (on (p.delayOn))
    {
        const float m = p.delayMix / 100.0f;
        const auto line = [m, n] (juce::dsp::DelayLine<float>& delayLine, int lineChannel, float* x, float feedback)
        {
            for (int i = 0; i < n; ++i)
            {
                // The delayed sample is read before the new one is written, and the push uses x[i]
                // before the mix overwrites it. Otherwise the output mix would leak into the
                // feedback path.
                const float d = delayLine.popSample (lineChannel);
                delayLine.pushSample (lineChannel, x[i] + d * feedback);
                x[i] = (1.0f - m) * x[i] + m * d;
            }
        };

        if (on (p.delayMode))
        {
            const float feedback = effects.delayFeedback;
            // With one channel the left line is used whatever the delay type, as ping-pong needs
            // two.
            if (outs == 1 || buffer.getNumChannels() < 2)
            {
                line (effects.delayLineLeft, 0, buffer.getWritePointer (0), feedback);
            }
            else if ((int) p.delayType == 2)
            {
                auto* left = buffer.getWritePointer (0);
                auto* right = buffer.getWritePointer (1);
                auto& pingPong = effects.pingPongDelayLine;
                for (int i = 0; i < n; ++i)
                {
                    const float dL = pingPong.popSample (0);
                    const float dR = pingPong.popSample (1);
                    pingPong.pushSample (0, left[i] + right[i] + dR * feedback);
                    pingPong.pushSample (1, dL * feedback);
                    left[i] = (1.0f - m) * left[i] + m * dL;
                    right[i] = (1.0f - m) * right[i] + m * dR;
                }
            }
            else
            {
                line (effects.delayLineLeft, 0, buffer.getWritePointer (0), feedback);
                line (effects.delayLineRight, 0, buffer.getWritePointer (1), feedback);
            }
        }
        else
        {
            // The echo uses one delay line with a channel for each output, and its reverb then
            // works on the dry and delayed mix together.
            for (int ch = 0; ch < juce::jmin (outs, buffer.getNumChannels()); ++ch)
                line (effects.echoDelayLine, ch, buffer.getWritePointer (ch), effects.echoFeedback);
            Block block (buffer);
            effects.echoReverb.process (Context (block));
        }
    }

    if (on (p.reverbOn))
    {
        const float m = p.reverbMix / 100.0f;
        const bool fl = hostIsFlStudio;
        if (on (p.reverbMode))
        {
            const int size = fl ? reverbConvolutionFL.getCurrentIRSize() : reverbConvolution.getCurrentIRSize();
            // Without a response the convolution and the dry/wet mix are skipped, so the signal
            // passes at full level whatever "reverbMix" says; the cut at the end of the section
            // still applies.
            if (size > 0)
            {
                copyAll (reverbDry, buffer);
                Block block (buffer);
                if (fl)
                {
                    reverbConvolutionFL.process (Context (block));
                    lastBlockLatency.fetch_add (reverbConvolutionFL.getLatency(), std::memory_order_relaxed);
                }
                else
                {
                    reverbConvolution.process (Context (block));
                }
                gain (buffer, normalisedResponseGain);
                ramp (buffer, m, gainRampState.reverbWet);
                // These 21 dB apply to the wet signal alone, so they have to come before the dry
                // part is added.
                if (! on (p.revActiveIR))
                    gain (buffer, std::pow (10.0f, 1.05f));
                ramp (reverbDry, 1.0f - m, gainRampState.reverbDryRamp);
                addOutputs (buffer, reverbDry, outs);
            }
        }
        else
        {
            Block block (buffer);
            effects.algorithmicReverb.process (Context (block));
        }
        // A cut of 6 dB for both kinds of reverb.
        gain (buffer, std::pow (10.0f, -0.3f));
    }
}

void NimbralGuitarAudioProcessor::processImpulseResponseSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const bool fl = hostIsFlStudio;
    // The studio voice wins if both switches are on. With neither, the signal goes straight to the
    // filters below, which run in every case so that their glides go on.
    if (on (p.powerampStudio))
    {
        convolve (powerAmpStudio.member (fl), buffer, fl);
        gain (buffer, std::pow (10.0f, 0.75f) * normalisedResponseGain);
    }
    else if (on (p.powerampLive))
    {
        convolve (powerAmpLive.member (fl), buffer, fl);
        gain (buffer, std::pow (10.0f, 0.9f) * normalisedResponseGain);
    }

    powerAmpFilters.process (Block (buffer));

    // The cabinet needs its main switch and at least one of the four slots.
    if (on (p.test1) && (on (p.irOn1) || on (p.irOn2) || on (p.irOn3) || on (p.irOn4)))
    {
        convolve (cabinet.member (fl), buffer, fl);
        gain (buffer, std::pow (10.0f, 0.45f) * normalisedResponseGain);
    }
}

void NimbralGuitarAudioProcessor::processEqSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const int outs = getTotalNumOutputChannels();
    equaliser.process (Block (buffer));

    if (on (p.toneMatchingOn))
    {
        // Captured after the equaliser but before the matching convolution, so the measurement
        // does not contain the correction it is meant to produce.
        if (toneMatch.toneMatchCaptureActive.load (std::memory_order_relaxed) && editorOpen)
        {
            toneMatchAnalyser.pushSamples (buffer, 0, juce::jmin (outs, buffer.getNumChannels()));
            toneMatch.capture (buffer.getReadPointer (0), buffer.getNumSamples());
        }

        auto& convolution = toneMatchConvolution.member (hostIsFlStudio);
        convolve (convolution, buffer, hostIsFlStudio);
        // The convolution runs either way, but the 24 dB of make-up belong to a loaded response;
        // one of a single sample or none gets no boost.
        if (toneMatchFilterLoaded && convolution.getCurrentIRSize() > 1)
            gain (buffer, std::pow (10.0f, 1.2f) * normalisedResponseGain);
    }

    ramp (buffer, dB (p.eqOutGain), gainRampState.eqOutGain);
}

void NimbralGuitarAudioProcessor::processOutputSection (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const int outs = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    if (on (p.outputBassCompOn))
    {
        // Each band filters its own copy of the signal. The sum of the three then replaces the
        // buffer, and only the middle band goes through the compressor.
        copyAll (tightLow, buffer);
        copyAll (tightMid, buffer);
        copyAll (tightHigh, buffer);
        const int channels = juce::jmin (2, outs, buffer.getNumChannels());
        auto low = Block (tightLow).getSubsetChannelBlock (0, (size_t) channels);
        auto mid = Block (tightMid).getSubsetChannelBlock (0, (size_t) channels);
        auto high = Block (tightHigh).getSubsetChannelBlock (0, (size_t) channels);
        processBiquads (low, { &tightLow80A, &tightLow80B, &tightAllPass250 });
        processBiquads (mid, { &tightHigh80A, &tightHigh80B, &tightLow250A, &tightLow250B });
        processBiquads (high, { &tightHigh250A, &tightHigh250B });
        auto wholeMid = Block (tightMid);
        tightCompressor.process (Context (wholeMid));
        for (int ch = 0; ch < channels; ++ch)
        {
            buffer.copyFrom (ch, 0, tightLow, ch, 0, n);
            buffer.addFrom (ch, 0, tightMid, ch, 0, n);
            buffer.addFrom (ch, 0, tightHigh, ch, 0, n);
        }
    }

    const bool limiterOn = on (p.outputLimiterOn);
    // The 9 dB cut comes before the level is read, so with the limiter on the output meter shows
    // the lowered level.
    if (limiterOn)
        gain (buffer, std::pow (10.0f, -0.45f));

    shift (outputLevelHistory);
    shift (gainReductionHistory);
    const float before = level (buffer);
    outputLevelHistory.back().store (before, std::memory_order_relaxed);

    float reduction = 0.0f;
    if (limiterOn)
    {
        Block block (buffer);
        outputLimiter.process (Context (block));
        const float after = level (buffer);
        // Takes the limiter's make-up out of the reading: 3.75 dB plus the negated threshold. At a
        // threshold of -10 dB that is 13.75 dB; with -12 dB before and -4 dB after, the reduction
        // is -12 - (-4 - 13.75) = 5.75 dB.
        const float makeUp = juce::Decibels::gainToDecibels (std::pow (10.0f, 0.1875f) * dB (-p.outputLimiterThreshold), -100.0f);
        // In silence both levels sit at the -100 dB floor and the formula would show the make-up
        // as reduction, so the meter gets 0 instead.
        reduction = peak (buffer) <= silenceThreshold ? 0.0f : before - (after - makeUp);
        gain (buffer, std::pow (10.0f, 0.15f));
    }
    gainReductionHistory.back().store (reduction, std::memory_order_relaxed);

    // The flag still describes the preceding chunk, as processChunk renews it after this section.
    if (! outputWasSilent)
        collectWaveform (buffer);
}

void NimbralGuitarAudioProcessor::collectWaveform (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Every s-th sample of channel 0, 128 a block at most; blocks shorter than 256 samples
    // are read at a stride of 1 as far as they reach, so no index leaves the block.
    const int n = buffer.getNumSamples();
    // A chunk of 512 samples gives a stride of 3 and reads up to index 381. One of 64 gives a
    // stride of 1 and 64 points, so two such chunks fill one picture; the count carries over
    // between calls.
    const int stride = juce::jmax (1, n / waveformPointsPerBlock - 1);
    const auto* samples = buffer.getReadPointer (0);

    for (int k = 0, i = 0; k < waveformPointsPerBlock && i < n; ++k, i += stride)
    {
        waveformCollector[(size_t) waveformCount++] = samples[i];
        if (waveformCount == waveformPointsPerBlock)
        {
            // The snapshot is written only while the flag is down, so a reader that lowers it when
            // done never sees a half-written picture. The release store publishes the copy made
            // before it. If the last picture has not been taken yet, this one is dropped and
            // collecting starts again.
            if (! waveformReady.load (std::memory_order_acquire))
            {
                waveformSnapshot = waveformCollector;
                waveformReady.store (true, std::memory_order_release);
            }
            waveformCount = 0;
        }
    }
}
}

#undef TESSARO_CHAIN_X86
