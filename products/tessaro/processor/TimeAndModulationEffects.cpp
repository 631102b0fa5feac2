/*
 * Turns the parameters of the delay, echo, reverb, flanger, chorus and phaser into settings of
 * their DSP objects, and works out how long each effect keeps ringing. connect must run first,
 * since the updaters and tail queries read through the pointers it fetches, and prepare must come
 * before the delay and echo updates, which convert seconds with its sample rate. Tempo changes,
 * updateAll and applyRequestedUpdates lead to the same update methods. The delay and echo updates
 * also publish their loop times in atomics, from which the tail queries work.
 */
#include "products/tessaro/processor/TimeAndModulationEffects.h"

#include "framework/dsp/NimbralTailTerms.h"

namespace tessaro
{
namespace
{
// Note lengths as k / T seconds (k / 60 beats): half, dotted quarter, quarter, quarter
// triplet, dotted eighth, eighth, eighth triplet, dotted sixteenth, sixteenth, sixteenth
// triplet.
constexpr double noteBeats[] = { 120.0, 90.0, 60.0, 40.0, 45.0, 30.0, 20.0, 22.5, 15.0, 10.0 };
// The phaser and flanger reach down to one cycle per 32 beats.
constexpr double lfoBeats[] = { 1920.0, 960.0, 480.0, 240.0, 120.0, 90.0, 60.0, 40.0, 45.0, 30.0, 20.0, 22.5, 15.0, 10.0 };

bool isOn (const std::atomic<float>* p) noexcept  { return p->load() != 0.0f; }
float get (const std::atomic<float>* p) noexcept  { return p->load(); }

/** The chorus (the flanger too) delays by up to its centre delay plus half its 20 ms of
    modulation at full depth. */
constexpr double chorusModulationSeconds = 0.01;
/** The phaser: six first-order all-passes whose corners the sweep keeps at 20 Hz or
    above (the most any one delays by is 1 / (pi x 20 Hz)), and a sample in its loop. */
constexpr int phaserStages = 6;
constexpr double phaserLowestCorner = 20.0;

// Peak gain in decibels of a feedback loop, 1 / (1 - g) at the frequencies where the repeats add
// up in phase: 0.5 gives about 6 dB, 0.9 gives 20 dB. The sign only moves those peaks, hence the
// absolute value. From 1.0 up the sum is not finite and the logarithm not usable, so the result is
// 0.
double resonanceOf (float feedback) noexcept
{
    const auto gain = std::abs ((double) feedback);
    return gain < 1.0 ? -20.0 * std::log10 (1.0 - gain) : 0.0;
}

// Reverb settings for the echo's space control. A negative value selects the fixed room set first,
// which prepare uses; 0 to 1 scales it, so 0.3 gives size 0.21, damping 0.55 and width 0.24, with
// wet and dry unchanged. updateEcho and echoTailSeconds both call this, so the tail is computed
// for the room that is set.
NimbralReverb::Parameters echoRoom (float space) noexcept
{
    NimbralReverb::Parameters room;
    room.roomSize = 0.2f;
    room.damping = 0.2f;
    room.wetLevel = 0.2f;
    room.dryLevel = 0.8f;
    room.width = 0.3f;
    if (space >= 0.0f)
    {
        room.roomSize = 0.7f * space;
        room.damping = 0.7f - 0.5f * space;
        room.width = 0.8f * space;
    }
    return room;
}
}

// The pointers belong to the parameter tree, which must outlive this object. Reading through them
// later needs no lookup by name.
void TimeAndModulationEffects::connect (juce::AudioProcessorValueTreeState& tree)
{
    const auto raw = [&] (const char* id)
    {
        // The tree returns null for an unknown ID. The assertion catches a misspelt one in debug
        // builds only.
        auto* value = tree.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    };
    p.algorithmRevSize = raw ("algorithmRevSize");
    p.algorithmRevWidth = raw ("algorithmRevWidth");
    p.algorithmRevDamping = raw ("algorithmRevDamping");
    p.reverbMix = raw ("reverbMix");
    p.delayTimeMode = raw ("delayTimeMode");
    p.delayFeedback = raw ("delayFeedback");
    p.delayType = raw ("delayType");
    p.delaySlapbackTime = raw ("delaySlapbackTime");
    p.delayNote = raw ("delayNote");
    p.delayTime = raw ("delayTime");
    p.echoTimeMode = raw ("echoTimeMode");
    p.echoFeedback = raw ("echoFeedback");
    p.echoNote = raw ("echoNote");
    p.echoTime = raw ("echoTime");
    p.echoSpace = raw ("echoSpace");
    p.phaserCenter = raw ("phaserCenter");
    p.phaserDepth = raw ("phaserDepth");
    p.phaserFeedback = raw ("phaserFeedback");
    p.phaserMix = raw ("phaserMix");
    p.phaserRateMode = raw ("phaserRateMode");
    p.phaserRateNote = raw ("phaserRateNote");
    p.phaserRate = raw ("phaserRate");
    p.chorusTime = raw ("chorusTime");
    p.chorusDepth = raw ("chorusDepth");
    p.chorusFeedback = raw ("chorusFeedback");
    p.chorusMix = raw ("chorusMix");
    p.chorusRateMode = raw ("chorusRateMode");
    p.chorusRateNote = raw ("chorusRateNote");
    p.chorusRate = raw ("chorusRate");
    p.flangerTime = raw ("flangerTime");
    p.flangerDepth = raw ("flangerDepth");
    p.flangerFeedback = raw ("flangerFeedback");
    p.flangerMix = raw ("flangerMix");
    p.flangerRateMode = raw ("flangerRateMode");
    p.flangerRateNote = raw ("flangerRateNote");
    p.flangerRate = raw ("flangerRate");
}

// Sizes and clears the effects for a new rate or block size. It does not set the delay times,
// which are held in samples, so the update methods must run afterwards for them to match the new
// rate.
void TimeAndModulationEffects::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    const int longest = (int) std::ceil (longestTimeSeconds * spec.sampleRate);

    // The left and right lines carry twice the time in ping-pong mode.
    for (auto* line : { &delayLineLeft, &delayLineRight })
        line->setMaximumDelayInSamples (2 * longest);
    for (auto* line : { &pingPongDelayLine, &echoDelayLine })
        line->setMaximumDelayInSamples (longest);
    for (auto* line : { &delayLineLeft, &delayLineRight, &pingPongDelayLine, &echoDelayLine })
    {
        line->reset();
        line->prepare (spec);
    }

    echoReverb.reset();
    echoReverb.prepare (spec);
    // The negative value selects the fixed room, which stays until updateEcho reads the space
    // parameter.
    echoReverb.setParameters (echoRoom (-1.0f));

    algorithmicReverb.reset();
    algorithmicReverb.prepare (spec);

    // One instance per channel: each runs on a single channel.
    auto oneChannel = spec;
    oneChannel.numChannels = 1;
    for (auto* c : { &flangerLeft, &flangerRight, &chorusLeft, &chorusRight })
    {
        c->reset();
        c->prepare (oneChannel);
    }
    for (auto* ph : { &phaserLeft, &phaserRight })
    {
        ph->reset();
        ph->prepare (oneChannel);
    }
}

// Re-runs the updates that can depend on a note length; the algorithmic reverb has none and is
// left out. Returns whether the tempo counted as changed.
bool TimeAndModulationEffects::setHostTempo (double beatsPerMinute) noexcept
{
    // Only whole beats per minute count: a move from 120.2 to 120.7 updates nothing, which keeps
    // small tempo fluctuations from moving the delay times.
    const int whole = (int) beatsPerMinute;
    if (whole == cachedTempo)
        return false;
    cachedTempo = whole;
    updateEcho();
    updateDelay();
    updateFlanger();
    updateChorus();
    updatePhaser();
    return true;
}

double TimeAndModulationEffects::noteToSeconds (int index) const noexcept
{
    // At a table tempo of 120, index 2 (quarter) gives 60 / 120 = 0.5 s and index 4 (dotted
    // eighth) 0.375 s. An index outside the table gives 0.
    return juce::isPositiveAndBelow (index, (int) std::size (noteBeats)) ? noteBeats[index] / tableTempo() : 0.0;
}

double TimeAndModulationEffects::noteToChorusRate (int index) const noexcept
{
    // Half the reciprocal of the note's length, so one cycle lasts two notes: a quarter at 120
    // gives 2 x 0.5 = 1 Hz. The limit applies before halving, which makes 50 Hz the highest
    // result.
    return juce::isPositiveAndBelow (index, (int) std::size (noteBeats))
               ? juce::jmin (100.0, tableTempo() / noteBeats[index]) * 0.5
               : 0.5;
}

double TimeAndModulationEffects::noteToLfoRate (int index) const noexcept
{
    // One cycle per table length, not halved as for the chorus: index 0 at 120 gives 120 / 1920 =
    // 0.0625 Hz, a cycle of 16 s.
    return juce::isPositiveAndBelow (index, (int) std::size (lfoBeats)) ? juce::jmin (100.0, tableTempo() / lfoBeats[index])
                                                                        : 1.0;
}

double TimeAndModulationEffects::syncedOrFreeSeconds (std::atomic<float>* mode, std::atomic<float>* note,
                                                      std::atomic<float>* timeMs) const noexcept
{
    return isOn (mode) ? noteToSeconds ((int) get (note)) : get (timeMs) / 1000.0;
}

void TimeAndModulationEffects::updateAlgorithmicReverb() noexcept
{
    // Starts from the current settings so that fields not assigned below keep their values. Wet
    // and dry add up to 1: a mix of 30 gives 0.3 and 0.7.
    auto settings = algorithmicReverb.getParameters();
    settings.roomSize = get (p.algorithmRevSize);
    settings.damping = get (p.algorithmRevDamping);
    settings.wetLevel = get (p.reverbMix) / 100.0f;
    settings.dryLevel = 1.0f - get (p.reverbMix) / 100.0f;
    settings.width = get (p.algorithmRevWidth);
    algorithmicReverb.setParameters (settings);
}

void TimeAndModulationEffects::updateDelay() noexcept
{
    delayFeedback = get (p.delayFeedback);
    const int type = (int) get (p.delayType);

    // Slapback has its own time and ignores the sync switch, so it returns before the synced time
    // is worked out. 100 ms at 48 kHz gives 4800 samples.
    if (type == 1)   // slapback
    {
        const auto d = (float) (get (p.delaySlapbackTime) / 1000.0 * sampleRate);
        delayLineLeft.setDelay (d);
        delayLineRight.setDelay (d);
        delayLoopSeconds.store (get (p.delaySlapbackTime) / 1000.0, std::memory_order_relaxed);
        return;
    }

    const auto seconds = syncedOrFreeSeconds (p.delayTimeMode, p.delayNote, p.delayTime);
    // The single delay time is stored, also for ping-pong, where the left and right lines run at
    // twice that; delayTailSeconds does the doubling when it applies. Relaxed order is enough, as
    // no other data is published with the value.
    delayLoopSeconds.store (seconds, std::memory_order_relaxed);
    const auto d = (float) (seconds * sampleRate);
    if (type == 0)
    {
        delayLineLeft.setDelay (d);
        delayLineRight.setDelay (d);
    }
    else if (type == 2)   // ping-pong
    {
        delayLineLeft.setDelay (2.0f * d);
        delayLineRight.setDelay (2.0f * d);
        pingPongDelayLine.setDelay (d);
    }
}

void TimeAndModulationEffects::updateEcho() noexcept
{
    echoFeedback = get (p.echoFeedback);
    const auto echoSeconds = syncedOrFreeSeconds (p.echoTimeMode, p.echoNote, p.echoTime);
    echoLoopSeconds.store (echoSeconds, std::memory_order_relaxed);
    echoDelayLine.setDelay ((float) (echoSeconds * sampleRate));

    echoReverb.setParameters (echoRoom (get (p.echoSpace)));
}

void TimeAndModulationEffects::updatePhaser() noexcept
{
    const auto rate = isOn (p.phaserRateMode) ? (float) noteToLfoRate ((int) get (p.phaserRateNote)) : get (p.phaserRate);
    for (auto* ph : { &phaserLeft, &phaserRight })
    {
        ph->setCentreFrequency (get (p.phaserCenter));
        // Full depth on the control reaches the phaser as 0.9.
        ph->setDepth (get (p.phaserDepth) * 0.9f);
        ph->setRate (rate);
        ph->setFeedback (get (p.phaserFeedback));
        ph->setMix (get (p.phaserMix) / 100.0f);
    }
}

void TimeAndModulationEffects::setModulation (NimbralChorus& left, NimbralChorus& right,
                                              float centreDelayMs, float depth, float rate, float feedback,
                                              float mix) noexcept
{
    for (auto* c : { &left, &right })
    {
        // The chorus (20 to 30 ms) and flanger (1 to 10 ms) parameters already lie within these
        // limits. modulationTailSeconds applies the same ones and has to follow a change here.
        c->setCentreDelay (juce::jlimit (1.0f, 100.0f, centreDelayMs));
        c->setDepth (depth);
        c->setRate (rate);
        c->setFeedback (feedback);
        c->setMix (mix);
    }
}

void TimeAndModulationEffects::updateChorus() noexcept
{
    // The synced chorus uses its own halved rate; the flanger and phaser use noteToLfoRate, whose
    // table has different indices.
    const auto rate = isOn (p.chorusRateMode) ? (float) noteToChorusRate ((int) get (p.chorusRateNote)) : get (p.chorusRate);
    setModulation (chorusLeft, chorusRight, get (p.chorusTime), get (p.chorusDepth), rate, get (p.chorusFeedback),
                   get (p.chorusMix) / 100.0f);
}

void TimeAndModulationEffects::updateFlanger() noexcept
{
    const auto rate = isOn (p.flangerRateMode) ? (float) noteToLfoRate ((int) get (p.flangerRateNote)) : get (p.flangerRate);
    setModulation (flangerLeft, flangerRight, get (p.flangerTime), get (p.flangerDepth), rate, get (p.flangerFeedback),
                   get (p.flangerMix) / 100.0f);
}

// Adds up the time each active effect needs to fall by `decibels`; an effect that is off adds
// nothing. `rate` is the sample rate, used only for the one-sample delay in the phaser's loop.
double TimeAndModulationEffects::modulationTailSeconds (bool flanger, bool chorus, bool phaser, double rate,
                                                       double decibels) const noexcept
{
    const auto chorusLoop = [decibels] (std::atomic<float>* centreMs, std::atomic<float>* feedback)
    {
        // The longest way round the loop: a centre of 25 ms plus 10 ms of modulation gives 35 ms.
        const auto period = juce::jlimit (1.0, 100.0, (double) get (centreMs)) / 1000.0 + chorusModulationSeconds;
        return tail::ofFeedbackLoop (period, get (feedback), decibels);
    };

    double seconds = 0.0;
    if (flanger)
        seconds += chorusLoop (p.flangerTime, p.flangerFeedback);
    if (chorus)
        seconds += chorusLoop (p.chorusTime, p.chorusFeedback);
    if (phaser)
    {
        // Each all-pass rings with a time constant of at most 1 / (2 pi x 20 Hz).
        const auto corner = 2.0 * juce::MathConstants<double>::pi * phaserLowestCorner;
        // Each all-pass delays by at most 2 / corner, about 15.9 ms, so six add about 95.5 ms to
        // the one sample. The lower limit on the rate avoids a division by zero.
        const auto loop = 1.0 / juce::jmax (1.0, rate) + phaserStages * 2.0 / corner;
        // The second term is the ringing of the stages themselves. One time constant is 20 log10
        // (e), about 8.69 dB, so 60 dB takes 6.9 of them at 1 / corner each: about 55 ms per stage
        // and 0.33 s for six.
        seconds += tail::ofFeedbackLoop (loop, get (p.phaserFeedback), decibels)
                 + phaserStages * (decibels / (20.0 * std::log10 (juce::MathConstants<double>::euler))) / corner;
    }
    return seconds;
}

double TimeAndModulationEffects::delayTailSeconds (bool oneChannelOutput, double decibels) const noexcept
{
    // Two channels pass each echo from one line of the ping-pong to the other, once a delay;
    // one channel runs the ping-pong's lines at twice the time instead.
    const auto period = delayLoopSeconds.load (std::memory_order_relaxed);
    // Ping-pong at 500 ms on one channel thus counts as a loop of 1 s.
    const bool doubled = oneChannelOutput && (int) get (p.delayType) == 2;
    return tail::ofFeedbackLoop (doubled ? 2.0 * period : period, get (p.delayFeedback), decibels);
}

double TimeAndModulationEffects::echoTailSeconds (double decibels) const noexcept
{
    // The last repeat still has to die away in the room, so the two times are added.
    return tail::ofFeedbackLoop (echoLoopSeconds.load (std::memory_order_relaxed), get (p.echoFeedback), decibels)
         + NimbralReverb::tailSeconds (echoRoom (get (p.echoSpace)), decibels);
}

double TimeAndModulationEffects::algorithmicReverbTailSeconds (double decibels) const noexcept
{
    // Built from the parameters, without touching the reverb object in use. The fields must be
    // kept the same as in updateAlgorithmicReverb.
    NimbralReverb::Parameters room;
    room.roomSize = get (p.algorithmRevSize);
    room.damping = get (p.algorithmRevDamping);
    room.wetLevel = get (p.reverbMix) / 100.0f;
    room.dryLevel = 1.0f - get (p.reverbMix) / 100.0f;
    room.width = get (p.algorithmRevWidth);
    return NimbralReverb::tailSeconds (room, decibels);
}

double TimeAndModulationEffects::delayResonanceDecibels (bool echo) const noexcept
{
    return resonanceOf (get (echo ? p.echoFeedback : p.delayFeedback));
}

void TimeAndModulationEffects::updateAll() noexcept
{
    updateEcho();
    updateDelay();
    updateAlgorithmicReverb();
    updateFlanger();
    updateChorus();
    updatePhaser();
}

void TimeAndModulationEffects::startModulationAtSettings() noexcept
{
    // Only the modulation effects are reset; the delay lines and reverbs keep what they hold.
    for (auto* c : { &flangerLeft, &flangerRight, &chorusLeft, &chorusRight })
        c->reset();
    for (auto* ph : { &phaserLeft, &phaserRight })
        ph->reset();
}

void TimeAndModulationEffects::skipModulation (bool flanger, bool chorus, bool phaser, int numSamples) noexcept
{
    // Left and right skip by the same number of samples, so the pair stays together.
    if (flanger)
        for (auto* c : { &flangerLeft, &flangerRight })
            c->skip (numSamples);
    if (chorus)
        for (auto* c : { &chorusLeft, &chorusRight })
            c->skip (numSamples);
    if (phaser)
        for (auto* ph : { &phaserLeft, &phaserRight })
            ph->skip (numSamples);
}

void TimeAndModulationEffects::clearHeldSound() noexcept
{
    for (auto* line : { &delayLineLeft, &delayLineRight, &pingPongDelayLine, &echoDelayLine })
        line->reset();
    echoReverb.reset();
    algorithmicReverb.reset();
    // The modulation effects get clearHeldSound here, not the full reset that
    // startModulationAtSettings gives them.
    for (auto* c : { &flangerLeft, &flangerRight, &chorusLeft, &chorusRight })
        c->clearHeldSound();
    for (auto* ph : { &phaserLeft, &phaserRight })
        ph->clearHeldSound();
}

void TimeAndModulationEffects::applyRequestedUpdates() noexcept
{
    // Takes and zeroes the flags in one atomic step. A request that arrives while the updates run
    // sets its bit again and is served by the next call; a separate load and store could lose it.
    // Several requests for one effect before a call lead to one update.
    const int pending = requestedUpdates.exchange (0);
    if (pending == 0)
        return;
    if (pending & echoEffect)               updateEcho();
    if (pending & delayEffect)              updateDelay();
    if (pending & algorithmicReverbEffect)  updateAlgorithmicReverb();
    if (pending & flangerEffect)            updateFlanger();
    if (pending & chorusEffect)             updateChorus();
    if (pending & phaserEffect)             updatePhaser();
}
}
