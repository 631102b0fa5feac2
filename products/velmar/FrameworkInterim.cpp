/*
 * Holds small helpers for a plug-in: parameter creation, a block gain ramp, XML state packing, and
 * an oversampled drive stage with its shaper. The drive stage must be configured before it
 * processes, since configure sizes the oversampler. setDrive then refreshes the make-up gain that
 * process reads once per block. The two blob functions are a pair and must agree on the byte
 * layout.
 */
#include "products/velmar/FrameworkInterim.h"

namespace velmar::interim
{
void addFloatParameter (ParameterList& list, const juce::String& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue)
{
    // Hyphens become spaces in the displayed name only; the ID stays as given, because saved
    // states and hosts find the parameter by it.
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                                 name.replace ("-", " "), range, defaultValue));
}

void addBoolParameter (ParameterList& list, const juce::String& id, const juce::String& name, bool defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 },
                                                                name.replace ("-", " "), defaultValue));
}

void applyBlockGainRamp (const juce::dsp::AudioBlock<float>& block, float target, float& stored) noexcept
{
    const auto n = block.getNumSamples();

    if (target != stored)
    {
        // The first sample gets the stored gain and the last stops one step short of the target,
        // where the next block begins. From 0 to 1 over 4 samples the gains are 0, 0.25, 0.5 and
        // 0.75.
        const float step = (target - stored) / (float) n;
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* d = block.getChannelPointer (ch);
            for (size_t i = 0; i < n; ++i)
                d[i] *= stored + (float) i * step;
        }
    }
    else if (stored != 1.0f)
    {
        block.multiplyBy (stored);
    }

    stored = target;
}

static constexpr char stateMagic[4] = { 'D', 'A', '2', '!' };

void writeStateBlob (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    // This string must outlive the write below, as utf8 points into its storage.
    const auto text = xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto utf8 = text.toRawUTF8();
    const auto length = (juce::uint32) std::strlen (utf8);

    // False makes the stream replace what the block held instead of appending to it.
    juce::MemoryOutputStream out (destination, false);
    out.write (stateMagic, 4);
    // The length leaves out the closing zero: 5 bytes of text are stored as 5 and make a blob of
    // 14 bytes.
    out.writeInt ((int) length);
    out.write (utf8, length);
    out.writeByte (0);
}

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || std::memcmp (data, stateMagic, 4) != 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    // Read as signed, so a length of 2^31 or more turns negative and is refused with zero.
    const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declared <= 0)
        return {};

    // A blob cut short is read only as far as its bytes go; parseXML returns null if the rest is
    // not well-formed.
    const auto length = juce::jmin (sizeInBytes - 8, declared);
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, length));
}

// Leaves -0.3 to 0.9 untouched and bends each side into its rail with a parabola. Value and slope
// meet at the joins: at -1.7, t is -1.4 and the result 0.7 - 1.4 - 0.3 = -1; at 1.1, t is 0.2 and
// the result 0.2 - 0.1 + 0.9 = 1.
float asymmetricSoftClip (float x) noexcept
{
    if (x <= -1.7f)
        return -1.0f;
    if (x < -0.3f)
    {
        const float t = x + 0.3f;
        return t * t / 2.8f + t - 0.3f;
    }
    if (x <= 0.9f)
        return x;
    if (x < 1.1f)
    {
        const float t = x - 0.9f;
        return t - t * t / 0.4000001f + 0.9f;
    }
    return 1.0f;
}

NimbralDistortion::NimbralDistortion()
    : oversampler (std::make_unique<juce::dsp::Oversampling<float>> (2, 3, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false))
{
}

// Returns the reduction k, not the gain. With the default members, drive 20 gives tanh (2.5) *
// 0.8, about 0.79, so the make-up gain is about 0.21; drive 0 leaves it at 1.
float NimbralDistortion::updateMakeUpGain()
{
    const float k = std::tanh (5.0f * drive / maxDrive) * makeUpDepth;
    makeUpGain = 1.0f - k;
    return k;
}

void NimbralDistortion::configure (const juce::dsp::ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = spec.sampleRate;
    // Rebuilt because the channel count is fixed at construction. The 3 is a power of two, hence 8
    // times the rate.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (juce::jmax<size_t> (1, numChannels), 3,
                                                                     juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing (spec.maximumBlockSize);
    loadImpulseResponses();
    loadImpulseResponses();
    updateMakeUpGain();
}

void NimbralDistortion::setDrive (float d)
{
    drive = d;
    updateMakeUpGain();
}

void NimbralDistortion::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The shaper runs at the raised rate so that fewer of the harmonics it creates fold back into
    // the audible range.
    auto up = oversampler->processSamplesUp (context.getInputBlock());
    const float pre = (drive + 1.0f) * preGainScale;
    const float post = makeUpOn ? makeUpGain : 1.0f;

    for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
    {
        auto* d = up.getChannelPointer (ch);
        for (size_t i = 0; i < up.getNumSamples(); ++i)
            d[i] = asymmetricSoftClip (d[i] * pre) * post;
    }

    auto out = context.getOutputBlock();
    oversampler->processSamplesDown (out);
}

void NimbralDistortion::reset()
{
    oversampler->reset();
}

NimbralLegacyUpdatedProcessor::NimbralLegacyUpdatedProcessor (const juce::String& productName)
    : AudioProcessor (createBusesProperties()), name (productName)
{
}

juce::AudioProcessor::BusesProperties NimbralLegacyUpdatedProcessor::createBusesProperties()
{
    return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// Accepts none, one or two channels each way, and the two sides may differ, such as mono in and
// stereo out.
bool NimbralLegacyUpdatedProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainOutputChannels() <= 2 && layout.getMainInputChannels() <= 2;
}
}
