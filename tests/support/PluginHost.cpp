#include "tests/support/PluginHost.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace nimbral::test
{
juce::uint32 vst3ParamIdFor (const juce::String& parameterId)
{
    return static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu;
}

juce::File bundleFromBinary (const juce::String& binaryPath)
{
    auto f = juce::File (binaryPath);
    while (f.exists() && ! f.getFileName().endsWithIgnoreCase (".vst3"))
        f = f.getParentDirectory();
    return f;
}

HostedPlugin::HostedPlugin (const juce::String& binaryPath)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    const auto bundle = bundleFromBinary (binaryPath);

    if (! bundle.exists())
    {
        errorMessage = "No bundle at " + binaryPath;
        return;
    }

    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        errorMessage = "No plug-in types in " + bundle.getFullPathName();
        return;
    }

    instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, errorMessage);
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
}

bool HostedPlugin::prepare (double sampleRate, int blockSize, int inputChannels, int outputChannels)
{
    if (instance == nullptr)
        return false;

    instance->releaseResources();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));

    if (! instance->setBusesLayout (layout))
        return false;

    numIn = inputChannels;
    numOut = outputChannels;
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return true;
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    process (buffer, midi);
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    jassert (buffer.getNumChannels() >= juce::jmax (numIn, numOut));
    instance->processBlock (buffer, midi);
}

void HostedPlugin::render (juce::AudioBuffer<float>& signal, int blockSize)
{
    const int channels = juce::jmax (numIn, numOut, signal.getNumChannels());
    juce::AudioBuffer<float> block (channels, blockSize);

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, signal.getNumSamples() - start);
        block.setSize (channels, n, false, false, true);
        block.clear();

        for (int ch = 0; ch < juce::jmin (numIn, signal.getNumChannels()); ++ch)
            block.copyFrom (ch, 0, signal, ch, start, n);

        process (block);

        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            signal.copyFrom (ch, start, block, juce::jmin (ch, numOut - 1), 0, n);
    }
}

std::vector<HostedPlugin::ParameterInfo> HostedPlugin::parameters() const
{
    std::vector<ParameterInfo> result;

    for (auto* p : instance->getParameters())
    {
        ParameterInfo info;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            info.hostId = hosted->getParameterID();
        info.name = p->getName (1024);
        info.defaultValue = p->getDefaultValue();
        info.numSteps = p->getNumSteps();
        info.label = p->getLabel();
        result.push_back (info);
    }

    return result;
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& parameterId) const
{
    const auto wanted = juce::String (vst3ParamIdFor (parameterId));

    for (auto* p : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == wanted)
                return p;

    return nullptr;
}

juce::StringArray HostedPlugin::programNames() const
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::FUnknown* component = nullptr;
    } finder;
    instance->getExtensions (finder);

    juce::StringArray names;
    auto* component = finder.component;
    Steinberg::Vst::IUnitInfo* units = nullptr;

    if (component == nullptr
        || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk
        || units == nullptr)
        return names;

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;

        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};
            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }

    units->release();
    return names;
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock block;
    instance->getStateInformation (block);
    return block;
}

void HostedPlugin::restoreState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

juce::MemoryBlock pluginStateIn (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock blob;
    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = head->getChildByName ("IComponent"))
            blob.fromBase64Encoding (component->getAllSubText());
    return blob;
}

juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (head, state);
    return state;
}
}
