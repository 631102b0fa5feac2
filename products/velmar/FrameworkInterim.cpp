#include "products/velmar/FrameworkInterim.h"

namespace velmar::interim
{
void addFloatParameter (ParameterList& list, const juce::String& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                                 name.replace ("-", " "), range, defaultValue));
}

void addBoolParameter (ParameterList& list, const juce::String& id, const juce::String& name, bool defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 },
                                                                name.replace ("-", " "), defaultValue));
}

static constexpr char stateMagic[4] = { 'D', 'A', '2', '!' };

void writeStateBlob (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    const auto text = xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto utf8 = text.toRawUTF8();
    const auto length = (juce::uint32) std::strlen (utf8);

    juce::MemoryOutputStream out (destination, false);
    out.write (stateMagic, 4);
    out.writeInt ((int) length);
    out.write (utf8, length);
    out.writeByte (0);
}

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || std::memcmp (data, stateMagic, 4) != 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto declared = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declared <= 0)
        return {};

    const auto length = juce::jmin (sizeInBytes - 8, declared);
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, length));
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

bool NimbralLegacyUpdatedProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainOutputChannels() <= 2 && layout.getMainInputChannels() <= 2;
}
}
