/*
 * Runs Velmar's signal path and connects it to the parameters, the meters and the saved state.
 * prepareToPlay designs the fixed shelves and loads the current settings. processBlock then copies
 * the input to a work buffer, redesigns only what has changed, and runs low cuts, equaliser,
 * drive, restoring shelves and output gain in that order. In standby it only meters the input and
 * folds it to mono where needed. Meter peaks go to the editor through atomics. The tail watch asks
 * this class how long the settings ring and how quiet an input is inaudible, and lets silent
 * blocks be skipped.
 */
#include "products/velmar/VelmarAudioProcessor.h"

#include "products/velmar/VelmarAudioProcessorEditor.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/processor/NimbralTailWatch.h"
#include "framework/ui/state/StateBlob.h"

namespace
{
// Fixed shelving around the drive: the lows are taken down before the equaliser and the
// drive and given back after them, so the drive works mostly on mids and highs.
constexpr float shelfQ = 0.7f;
// Each shelf is used twice with opposite sign. At the very bottom the two cuts add up to -24 dB
// before the drive, and the two boosts return 24 dB after it.
constexpr float shelf80Hz = 80.0f, shelf80Decibels = 9.0f;
constexpr float shelf250Hz = 250.0f, shelf250Decibels = 15.0f;
constexpr float driveShelfHz = 4800.0f;

/** The treble cut that follows the drive: 0 dB at drive 0, -5 dB at full drive (20). */
constexpr float driveShelfDecibels (float drive) noexcept  { return -drive / 4.0f; }

/** How far above its output level the output can stand: the drive's rails raised by
    neighbouring bands at full boost and by the low shelves given back after the drive. */
constexpr double loudestAboveOutputLevel = 30.0;
/** For the inaudible input: more than the drive's shaper rises by at rest, in dB. */
constexpr double shaperAllowance = 24.0;
}

VelmarAudioProcessor::VelmarAudioProcessor()
    : NimbralLegacyUpdatedProcessor (Form::busesOnly ("Velmar")),
      parameters (*this, nullptr, "PARAMETERS", velmar::createParameterLayout())
{
    preamp.setWorkPhase (getWorkPhase());
    // The value pointers are looked up once here, so the audio thread reads atomics and never
    // searches by ID.
    onValue = parameters.getRawParameterValue (velmar::onParameterID);
    driveValue = parameters.getRawParameterValue (velmar::driveParameterID);
    outputLevelValue = parameters.getRawParameterValue (velmar::outLevelParameterID);

    for (size_t band = 0; band < velmar::numBands; ++band)
        bandValues[band] = parameters.getRawParameterValue (velmar::bandParameterIDs[band]);

    // Both callbacks capture this and read the parameters when called, so they follow later
    // setting changes.
    tailWatch.setTailOfSettings ([this] (double rate) { return tailSeconds (rate); });
    tailWatch.setInaudibleInputOfSettings ([this] (double) { return inaudibleInputLevel(); });
}

double VelmarAudioProcessor::inaudibleInputLevel() const noexcept
{
    // In standby the input passes unchanged. Switched on, the drive's slope at rest (drive
    // + 1), and the shelves and bands as the tail counts them, with room for the shaper.
    if (onValue->load() < 0.5f)
        return TailWatch::inaudibleThrough (0.0);

    // The gains of stages in series add up in dB. Output level 0 and drive 9 give 0 + 30 + 24 + 20
    // = 74 dB. The 1 added to the drive keeps the logarithm at 0 dB when the drive is 0.
    return TailWatch::inaudibleThrough (outputLevelValue->load() + loudestAboveOutputLevel + shaperAllowance
                                        + juce::Decibels::gainToDecibels (driveValue->load() + 1.0f));
}

double VelmarAudioProcessor::tailSeconds (double rate) const noexcept
{
    // In standby the input passes unchanged.
    if (onValue->load() < 0.5f)
        return 0.0;

    // A louder output has further to fall before it is inaudible, so the output level lengthens
    // the tail of each filter below.
    const auto fall = tail::fallFrom (outputLevelValue->load() + loudestAboveOutputLevel);
    const auto shelf = [rate, fall] (int type, float frequency, float decibels)
    {
        return tail::ofFilter (type, rate, frequency, decibels, shelfQ, fall);
    };

    // The stages run in series, so their tails are added rather than the longest being taken. A
    // shelf or band added to the signal path must be counted here too, or the sound could be cut
    // while it still rings.
    double seconds = shelf (IIRFilterType::lowShelf, shelf80Hz, -shelf80Decibels)
                   + shelf (IIRFilterType::lowShelf, shelf250Hz, -shelf250Decibels)
                   + shelf (IIRFilterType::highShelf, driveShelfHz, driveShelfDecibels (driveValue->load()))
                   + shelf (IIRFilterType::lowShelf, shelf250Hz, shelf250Decibels)
                   + shelf (IIRFilterType::lowShelf, shelf80Hz, shelf80Decibels)
                   + tail::ofOversampler (rate);

    for (size_t band = 0; band < velmar::numBands; ++band)
    {
        const auto shape = velmar::bandShapeFor (bandValues[band]->load());
        seconds += tail::ofFilter (IIRFilterType::peak, rate, velmar::EQ::bandFrequencies[band], shape.gainDecibels,
                                   shape.q, fall);
    }

    return seconds;
}

VelmarAudioProcessor::~VelmarAudioProcessor()
{
    holdMessageThread();
}

void VelmarAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Covers the wider side of the bus layout; the jmax calls below keep at least one channel and
    // one sample.
    const auto channels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock),
                                        (juce::uint32) juce::jmax (1, channels) };
    currentSampleRate = sampleRate;

    auto setShelf = [sampleRate] (auto& cascade, size_t section, int type, float frequency, float decibels)
    {
        // A design that fails leaves the section with the coefficients it had.
        if (const auto c = designIIRCoefficients (type, sampleRate, frequency, decibels, shelfQ))
            cascade.setSection (section, *c);
    };

    preShelves.prepare (spec.numChannels);
    postShelves.prepare (spec.numChannels);
    setShelf (preShelves, preShelf250, IIRFilterType::lowShelf, shelf250Hz, -shelf250Decibels);
    setShelf (postShelves, postShelf250, IIRFilterType::lowShelf, shelf250Hz, shelf250Decibels);

    preamp.configure (spec);
    // The last values are stored along with their settings, so the first block does not redesign
    // anything that has not changed since.
    lastDrive = driveValue->load();
    preamp.setDrive (lastDrive);
    setShelf (postShelves, driveShelf, IIRFilterType::highShelf, driveShelfHz, driveShelfDecibels (lastDrive));

    eq.prepareBands (spec);
    for (size_t band = 0; band < velmar::numBands; ++band)
    {
        lastBandGains[band] = bandValues[band]->load();
        eq.setBandGain ((int) band, lastBandGains[band]);
    }

    setShelf (preShelves, preShelf80, IIRFilterType::lowShelf, shelf80Hz, -shelf80Decibels);
    setShelf (postShelves, postShelf80, IIRFilterType::lowShelf, shelf80Hz, shelf80Decibels);

    // The audio thread then only ever shrinks the work buffer within this allocation.
    workBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, false, true);
    tailWatch.prepare (sampleRate);
}

// The peak is written before its flag, so an editor that sees the flag finds the peak already
// there. Between editor ticks the loudest block wins: magnitudes 0.2, 0.6 and 0.4 leave 0.6.
void VelmarAudioProcessor::raisePeak (std::atomic<float>& peak, std::atomic<bool>& newPeak, float magnitude) noexcept
{
    if (magnitude > peak.load())
    {
        peak.exchange (magnitude);
        newPeak.exchange (true);
    }
}

void VelmarAudioProcessor::setDriveShelf() noexcept
{
    if (const auto c = designIIRCoefficients (IIRFilterType::highShelf, currentSampleRate, driveShelfHz,
                                              driveShelfDecibels (lastDrive), shelfQ))
        postShelves.setSection (driveShelf, *c);
}

void VelmarAudioProcessor::foldIntoMono (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept
{
    // Two input channels into a one-channel output: the host reads channel 0 only, so it
    // must carry both sides.
    if (getTotalNumOutputChannels() == 1 && workBuffer.getNumChannels() >= 2)
        buffer.addFrom (0, 0, buffer, 1, 0, numSamples);
}

void VelmarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int ins = getTotalNumInputChannels();
    const int outs = getTotalNumOutputChannels();

    // Asleep the meters' peaks stay where silence leaves them: not raised.
    const auto watchedBlock = tailWatch.beginBlock (buffer, ins);
    if (watchedBlock.sleeps())
        return;

    juce::ScopedNoDenormals noDenormals;

    if (ins < 1 || outs < 1)
    {
        inputPeak.exchange (0.0f);
        outputPeak.exchange (0.0f);
        return;
    }

    // Outputs without a matching input can arrive holding old data, so they are cleared even if
    // the block is then left early.
    for (int ch = ins; ch < outs; ++ch)
        buffer.clear (ch, 0, n);

    if (n == 0)
        return;

    // Comes before the copy because the filters feed their output back: one NaN in their state
    // would persist through later blocks.
    removeNonFiniteInput (buffer, ins);
    // The last argument keeps the existing allocation while the block fits the prepared size; a
    // larger one would allocate on the audio thread.
    workBuffer.setSize (ins, n, false, false, true);
    workBuffer.clear();
    workBuffer.copyFrom (0, 0, buffer, 0, 0, n);
    if (workBuffer.getNumChannels() >= 2)
        workBuffer.copyFrom (1, 0, buffer, 1, 0, n);

    if (onValue->load() < 0.5f)
    {
        // Nothing is processed in standby, so one magnitude serves both meters.
        const float m = workBuffer.getMagnitude (0, n);
        raisePeak (inputPeak, inputNewPeak, m);
        raisePeak (outputPeak, outputNewPeak, m);
        foldIntoMono (buffer, n);
        watchedBlock.end (buffer, outs);
        return;
    }

    raisePeak (inputPeak, inputNewPeak, workBuffer.getMagnitude (0, n));

    for (size_t band = 0; band < velmar::numBands; ++band)
    {
        const float value = bandValues[band]->load();
        // Each band is redesigned only when its value differs, and the new value holds from the
        // first sample of this block.
        if (value != lastBandGains[band])
        {
            lastBandGains[band] = value;
            eq.setBandGain ((int) band, value);
        }
    }

    // The drive and its treble shelf change together, before any audio runs: drive 12 sets the
    // shelf to -3 dB.
    if (const float drive = driveValue->load(); drive != lastDrive)
    {
        lastDrive = drive;
        preamp.setDrive (lastDrive);
        setDriveShelf();
    }

    // The block refers to the work buffer's samples without copying them, so each stage below
    // overwrites its input in place. The order matters, since the drive is not linear: shelves
    // moved across it would change the distortion.
    juce::dsp::AudioBlock<float> work (workBuffer);
    preShelves.process (work);
    eq.process (juce::dsp::ProcessContextReplacing<float> (work));
    preamp.process (juce::dsp::ProcessContextReplacing<float> (work));
    postShelves.process (work);

    if (const float level = outputLevelValue->load(); level != lastOutputLevel)
        lastOutputLevel = level;

    // The ramp starts from the level the previous processed block ended on, which avoids a step
    // when the output level moves. That level starts at -100 dB, so the first processed block
    // fades in. rampGain is only a local start value; currentOutputLevel carries the level to the
    // next block, in dB.
    float rampGain = decibelsToGainOrSilence (currentOutputLevel);
    applyBlockGainRamp (work, decibelsToGainOrSilence (lastOutputLevel), rampGain);
    currentOutputLevel = lastOutputLevel;

    raisePeak (outputPeak, outputNewPeak, workBuffer.getMagnitude (0, n));

    buffer.copyFrom (0, 0, workBuffer, 0, 0, n);

    // One work channel feeds both outputs. Two work channels going to a single output are summed,
    // at the same level as in standby.
    if (outs >= 2)
        buffer.copyFrom (1, 0, workBuffer, workBuffer.getNumChannels() >= 2 ? 1 : 0, 0, n);
    else if (workBuffer.getNumChannels() >= 2)
        buffer.addFrom (0, 0, workBuffer, 1, 0, n);

    clearNonFiniteOutput (buffer, outs);
    watchedBlock.end (buffer, outs);
}

juce::AudioProcessorEditor* VelmarAudioProcessor::createEditor()
{
    return new VelmarAudioProcessorEditor (*this);
}

void VelmarAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto state = parameters.copyState();

    if (auto xml = state.createXml())
    {
        // The width is written to the XML only, so saving does not alter the live parameter tree.
        xml->setAttribute ("uiWidth", editorWidth.load());
        nimbral::StateBlob::write (*xml, destination);
    }
}

void VelmarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // The expected root is the parameter tree's own type. Data that gives no such XML leaves the
    // current settings and width as they are.
    const auto xml = nimbral::StateBlob::readWithRoot (data, (size_t) sizeInBytes, parameters.state.getType().toString());

    if (xml == nullptr)
        return;

    // A state without the attribute sets the width to 700. An editor that is already open is not
    // resized from here; the next one to open reads the value.
    editorWidth = xml->getIntAttribute ("uiWidth", 700);
    parameters.replaceState (juce::ValueTree::fromXml (*xml));
    // Comes after the replacement, so that processing resumes with the restored settings even if
    // the watch had been asleep.
    tailWatch.wake();
}
