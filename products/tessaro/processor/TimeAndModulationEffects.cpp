#include "products/tessaro/processor/TimeAndModulationEffects.h"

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
}

void TimeAndModulationEffects::connect (juce::AudioProcessorValueTreeState& tree)
{
    const auto raw = [&] (const char* id)
    {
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
    NimbralReverb::Parameters echo;
    echo.roomSize = 0.2f;
    echo.damping = 0.2f;
    echo.wetLevel = 0.2f;
    echo.dryLevel = 0.8f;
    echo.width = 0.3f;
    echoReverb.setParameters (echo);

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

bool TimeAndModulationEffects::setHostTempo (double beatsPerMinute) noexcept
{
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
    return juce::isPositiveAndBelow (index, (int) std::size (noteBeats)) ? noteBeats[index] / tableTempo() : 0.0;
}

double TimeAndModulationEffects::noteToChorusRate (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) std::size (noteBeats))
               ? juce::jmin (100.0, tableTempo() / noteBeats[index]) * 0.5
               : 0.5;
}

double TimeAndModulationEffects::noteToLfoRate (int index) const noexcept
{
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

    if (type == 1)   // slapback
    {
        const auto d = (float) (get (p.delaySlapbackTime) / 1000.0 * sampleRate);
        delayLineLeft.setDelay (d);
        delayLineRight.setDelay (d);
        return;
    }

    const auto d = (float) (syncedOrFreeSeconds (p.delayTimeMode, p.delayNote, p.delayTime) * sampleRate);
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
    echoDelayLine.setDelay ((float) (syncedOrFreeSeconds (p.echoTimeMode, p.echoNote, p.echoTime) * sampleRate));

    const float space = get (p.echoSpace);
    auto settings = echoReverb.getParameters();
    settings.roomSize = 0.7f * space;
    settings.damping = 0.7f - 0.5f * space;
    settings.width = 0.8f * space;
    echoReverb.setParameters (settings);
}

void TimeAndModulationEffects::updatePhaser() noexcept
{
    const auto rate = isOn (p.phaserRateMode) ? (float) noteToLfoRate ((int) get (p.phaserRateNote)) : get (p.phaserRate);
    for (auto* ph : { &phaserLeft, &phaserRight })
    {
        ph->setCentreFrequency (get (p.phaserCenter));
        ph->setDepth (get (p.phaserDepth) * 0.9f);
        ph->setRate (rate);
        ph->setFeedback (get (p.phaserFeedback));
        ph->setMix (get (p.phaserMix) / 100.0f);
    }
}

void TimeAndModulationEffects::setModulation (juce::dsp::Chorus<float>& left, juce::dsp::Chorus<float>& right,
                                              float centreDelayMs, float depth, float rate, float feedback,
                                              float mix) noexcept
{
    for (auto* c : { &left, &right })
    {
        c->setCentreDelay (juce::jlimit (1.0f, 100.0f, centreDelayMs));
        c->setDepth (depth);
        c->setRate (rate);
        c->setFeedback (feedback);
        c->setMix (mix);
    }
}

void TimeAndModulationEffects::updateChorus() noexcept
{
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
    for (auto* c : { &flangerLeft, &flangerRight, &chorusLeft, &chorusRight })
        c->reset();
    for (auto* ph : { &phaserLeft, &phaserRight })
        ph->reset();
}

void TimeAndModulationEffects::applyRequestedUpdates() noexcept
{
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
