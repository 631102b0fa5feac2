/*
 * Loads a built VST3 or LV2 bundle through JUCE's hosting classes and drives it as a host does. A
 * failed load leaves an error message and no instance, so callers check that first; playing,
 * listing parameters and handling state all need the instance. A prepare fixes the channel counts
 * that the process and render calls rely on. The formats differ mainly in parameter IDs, value
 * scaling and state wrapping, and LV2 also needs empty process calls to deliver pending parameter
 * values around prepares, saves and restores.
 */
#include "tests/support/PluginHost.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace nimbral::test
{
juce::uint32 vst3ParamIdFor (const juce::String& parameterId)
{
    // This has to give the number JUCE's VST3 wrapper derives from the string ID, or findParameter
    // finds nothing. The mask clears the sign bit: a hash of -1 becomes 0x7fffffff.
    return static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu;
}

juce::File bundleFromBinary (const juce::String& binaryPath)
{
    auto f = juce::File (binaryPath);
    // Climbs from the binary inside the bundle to the folder ending in .vst3. A path that does not
    // exist is returned as it is, and the constructor then reports it.
    while (f.exists() && ! f.getFileName().endsWithIgnoreCase (".vst3"))
        f = f.getParentDirectory();
    return f;
}

juce::String formatName (PluginFormat format)
{
    return format == PluginFormat::vst3 ? "VST3" : "LV2";
}

juce::String lv2ParameterName (const juce::String& parameterId)
{
    juce::String name;
    // Escaping comes first, then each character left that is not a letter, digit, underscore,
    // hyphen or dot turns into an underscore: "a/b" becomes "a%2Fb" and then "a_2Fb".
    for (const auto c : juce::URL::addEscapeChars (parameterId, true))
        name << (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == '.' ? juce::String::charToString (c) : "_");
    return name;
}

juce::String lv2PluginUri (const juce::File& bundle)
{
    // JUCE's helper writes the plug-in's subject on a line of its own, its type on the next.
    const auto lines = juce::StringArray::fromLines (bundle.getChildFile ("manifest.ttl").loadFileAsString());
    // The loop stops one line early because it reads the line after. Dropping the first and last
    // characters removes the angle brackets, so "<urn:x>" gives "urn:x"; a missing or empty
    // manifest gives an empty string.
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith ("<") && lines[i].trim().endsWith (">") && lines[i + 1].trim() == "a lv2:Plugin ;")
            return lines[i].trim().substring (1).dropLastCharacters (1);
    return {};
}

HostedPlugin::HostedPlugin (const juce::String& binaryPath) : HostedPlugin (PluginFormat::vst3, binaryPath) {}

HostedPlugin::HostedPlugin (PluginFormat formatToLoad, const juce::String& path) : pluginFormat (formatToLoad)
{
    juce::OwnedArray<juce::PluginDescription> types;

    if (pluginFormat == PluginFormat::vst3)
    {
        juce::VST3PluginFormat format;
        const auto bundle = bundleFromBinary (path);

        if (! bundle.exists())
        {
            errorMessage = "No bundle at " + path;
            return;
        }

        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
        {
            errorMessage = "No plug-in types in " + bundle.getFullPathName();
            return;
        }

        // The rate and block size here merely serve to create the instance; prepare sets the ones
        // used for playing. On failure the call fills the error message.
        instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, errorMessage);
        return;
    }

    const juce::File bundle (path);
    lv2Uri = bundle.isDirectory() ? lv2PluginUri (bundle) : juce::String();

    if (lv2Uri.isEmpty())
    {
        errorMessage = "No LV2 bundle with a plug-in at " + path;
        return;
    }

    // The format's world reads the user's and the system's plug-in folders; the bundle's own
    // folder is read on top.
    juce::LV2PluginFormat format;
    // An LV2 plug-in is looked up by its URI, not by a path, so its bundle must have been read
    // before the next call. The search looks for bundles inside a folder, hence the parent.
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    format.findAllTypesForFile (types, lv2Uri);

    if (types.isEmpty())
    {
        errorMessage = "No plug-in " + lv2Uri + " in " + path;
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

    // JUCE's LV2 host carries the state, not its own parameter values, over to the instance it
    // makes in prepare, and sends them in a process call only: what it has not yet sent, a
    // playing host would have sent by now, and a host that loads a session gives the plug-in
    // its values before it activates it. The first prepare makes an instance for them.
    if (pluginFormat == PluginFormat::lv2)
    {
        // An instance that is already prepared can take the pending values as it is, so the extra
        // prepare is for the first time only.
        if (! prepared && ! prepareOnce (sampleRate, blockSize, inputChannels, outputChannels))
            return false;

        processNothing();
    }

    return prepareOnce (sampleRate, blockSize, inputChannels, outputChannels);
}

bool HostedPlugin::prepareOnce (double sampleRate, int blockSize, int inputChannels, int outputChannels)
{
    // Buses may change only while the plug-in is inactive, so the release comes before the new
    // layout.
    instance->releaseResources();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));

    if (! instance->setBusesLayout (layout))
        return false;

    // Stored after the layout is accepted: a refused layout leaves the earlier counts in place,
    // though the resources are released by then.
    numIn = inputChannels;
    numOut = outputChannels;
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    prepared = true;
    return true;
}

bool HostedPlugin::supportsLayout (int inputChannels, int outputChannels) const
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));
    return instance != nullptr && instance->checkBusesLayoutSupported (layout);
}

void HostedPlugin::processNothing()
{
    // For LV2 this prepare calls processNothing again, but by then the flag is set, so the nesting
    // ends there.
    if (! prepared)
        prepare (44100.0, 512, numIn, numOut);

    // No samples, yet still the full number of channels, which process asserts. The call exists
    // for what it delivers to the plug-in, not for audio.
    juce::AudioBuffer<float> nothing (juce::jmax (numIn, numOut), 0);
    juce::MidiBuffer midi;
    process (nothing, midi);
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    process (buffer, midi);
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    jassert (buffer.getNumChannels() >= juce::jmax (numIn, numOut));
    // JUCE hosts hold this lock around processBlock, so code that takes it cannot run in the
    // middle of a block.
    const juce::ScopedLock sl (instance->getCallbackLock());
    instance->processBlock (buffer, midi);
}

void HostedPlugin::render (juce::AudioBuffer<float>& signal, int blockSize)
{
    // The block must hold the plug-in's inputs and outputs even where the signal has fewer
    // channels: a mono signal through a stereo output needs two, of which the first is copied
    // back.
    const int channels = juce::jmax (numIn, numOut, signal.getNumChannels());
    juce::AudioBuffer<float> block (channels, blockSize);

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, signal.getNumSamples() - start);
        // The last block may be shorter, and the plug-in then sees its true length. The final
        // argument lets the buffer keep its memory instead of allocating again.
        block.setSize (channels, n, false, false, true);
        // Without this the previous block's output would stay in channels that the signal does not
        // fill.
        block.clear();

        for (int ch = 0; ch < juce::jmin (numIn, signal.getNumChannels()); ++ch)
            block.copyFrom (ch, 0, signal, ch, start, n);

        process (block);

        // The output replaces the input in `signal`. Channels beyond the last output repeat it, so
        // a stereo signal through a mono output gets the same audio twice.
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
        // A parameter without a hosted ID stays in the list with an empty hostId.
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

bool HostedPlugin::isWrapperParameter (const juce::AudioProcessorParameter& parameter) const
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
    // A parameter that carries no host ID cannot be matched to one of the product's, so it is not
    // counted as its own.
    if (hosted == nullptr)
        return true;

    const auto id = hosted->getParameterID();
    if (pluginFormat == PluginFormat::lv2)
        return ! id.startsWith ("des:");   // the plug-in's own are its patch properties

    // JUCE's VST3 wrapper: 'byps', and 'mdm' followed by the controller's index.
    const auto vst3Id = (juce::uint32) id.getLargeIntValue();
    constexpr juce::uint32 bypass = 0x62797073, controllers = 0x6d636d00, numControllers = 16 * 130;
    // The upper bound is exclusive: 16 * 130 is 2080, so the last ID counted is 0x6d63751f.
    return vst3Id == bypass || (vst3Id >= controllers && vst3Id < controllers + numControllers);
}

int HostedPlugin::numOwnParameters() const
{
    int own = 0;
    for (auto* p : instance->getParameters())
        own += isWrapperParameter (*p) ? 0 : 1;
    return own;
}

float HostedPlugin::hostValueFor (const juce::RangedAudioParameter& own, float plain) const
{
    const auto& range = own.getNormalisableRange();
    // VST3 carries the parameter's own normalised value, skew included, while the LV2 host scales
    // linearly between minimum and maximum. With a range of 0 to 10 and a skew of 0.5, a plain 2.5
    // is 0.5 for VST3 and 0.25 for LV2.
    return pluginFormat == PluginFormat::vst3 ? own.convertTo0to1 (plain) : (plain - range.start) / (range.end - range.start);
}

float HostedPlugin::plainValueFor (const juce::RangedAudioParameter& own, float hostValue) const
{
    const auto& range = own.getNormalisableRange();
    // The inverse of hostValueFor: in the same range a host value of 0.5 means 2.5 for VST3 and 5
    // for LV2. The LV2 branch neither clamps nor snaps to the range's step.
    return pluginFormat == PluginFormat::vst3 ? own.convertFrom0to1 (hostValue) : range.start + hostValue * (range.end - range.start);
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& parameterId) const
{
    // LV2: JUCE's client names each parameter's property <plug-in URI>:<escaped ID>, which its
    // host prefixes with "des:".
    const auto wanted = pluginFormat == PluginFormat::vst3
                            ? juce::String (vst3ParamIdFor (parameterId))
                            : "des:" + lv2Uri + ":" + lv2ParameterName (parameterId);

    // Returns null when no parameter has the ID, so callers must check.
    for (auto* p : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == wanted)
                return p;

    return nullptr;
}

juce::StringArray HostedPlugin::programNames() const
{
    if (pluginFormat == PluginFormat::lv2)
    {
        juce::StringArray names;
        for (int i = 0; i < instance->getNumPrograms(); ++i)
            names.add (instance->getProgramName (i));
        return names;
    }

    juce::StringArray names;
    auto* component = vst3Component();
    Steinberg::Vst::IUnitInfo* units = nullptr;

    // A successful query hands over a reference, which the release at the end gives back; each
    // return before that point holds none.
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
            // Zeroed first, so the text has a terminator for the conversion below.
            Steinberg::Vst::String128 name {};
            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }

    units->release();
    return names;
}

Steinberg::Vst::IComponent* HostedPlugin::vst3Component() const
{
    // JUCE hands out the component through a visitor callback, so a local one catches the pointer.
    // It stays null for LV2. No reference is added: the instance keeps ownership and callers must
    // not release it.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;

    if (pluginFormat == PluginFormat::vst3)
        instance->getExtensions (finder);

    return finder.component;
}

juce::MemoryBlock HostedPlugin::saveState()
{
    // Parameter values the host has set but not yet sent would otherwise be missing from the saved
    // state.
    if (pluginFormat == PluginFormat::lv2)
        processNothing();

    juce::MemoryBlock block;
    instance->getStateInformation (block);
    return block;
}

void HostedPlugin::restoreState (const juce::MemoryBlock& state)
{
    // A playing host has sent its earlier changes before it loads a state.
    if (pluginFormat == PluginFormat::lv2)
        processNothing();

    restoreStateWhilePlaying (state);

    // Lets the plug-in and its host exchange what is still pending after the load, before the
    // caller looks at any values.
    if (pluginFormat == PluginFormat::lv2)
        processNothing();
}

void HostedPlugin::restoreStateWhilePlaying (const juce::MemoryBlock& state)
{
    // Makes no process call of its own, unlike restoreState, so it can be used while another
    // thread plays the audio.
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

namespace
{
/** JUCE's LV2 client keeps its processor's state blob, base-64 encoded, as the one string
    property <plug-in URI>:StateString of the state; lilv writes it as a quoted literal. */
juce::Range<int> lv2StateStringIn (const juce::String& hostState)
{
    // Each search starts where the last one ended, and a miss carries -1 through to an empty
    // range. In `:StateString> "abcd"` the quotes are at 14 and 19, so the range is 15 to 19,
    // without the quotes.
    const auto property = hostState.indexOf (":StateString>");
    const auto start = property < 0 ? -1 : hostState.indexOfChar (property, '"');
    const auto end = start < 0 ? -1 : hostState.indexOfChar (start + 1, '"');
    return end < 0 ? juce::Range<int>() : juce::Range<int> (start + 1, end);
}

/** JUCE's VST3 hosting keeps the plug-in's own state blob, base-64 encoded, in the
    "IComponent" element of the host state it saves. */
juce::MemoryBlock vst3PluginStateIn (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock blob;
    // Data that is not JUCE's binary XML, or has no such element, gives an empty block.
    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = head->getChildByName ("IComponent"))
            blob.fromBase64Encoding (component->getAllSubText());
    return blob;
}

juce::MemoryBlock vst3HostStateHolding (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement head ("VST3PluginState");
    // MemoryBlock's text form begins with the byte count and a dot and uses its own alphabet, so
    // it must be read back with fromBase64Encoding of the same class, not with a standard base-64
    // decoder.
    head.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (head, state);
    return state;
}
}

juce::MemoryBlock HostedPlugin::pluginStateIn (const juce::MemoryBlock& hostState) const
{
    if (pluginFormat == PluginFormat::vst3)
        return vst3PluginStateIn (hostState);

    const auto text = hostState.toString();
    const auto range = lv2StateStringIn (text);
    juce::MemoryBlock blob;
    // Without the property the block stays empty, which callers can test for.
    if (! range.isEmpty())
        blob.fromBase64Encoding (text.substring (range.getStart(), range.getEnd()));
    return blob;
}

juce::MemoryBlock HostedPlugin::hostStateHolding (const juce::MemoryBlock& pluginState)
{
    if (pluginFormat == PluginFormat::vst3)
        return vst3HostStateHolding (pluginState);

    // LV2 state is text with more in it than the blob, so the instance's current state serves as
    // the template and only the quoted section is swapped. This runs an empty process call and may
    // prepare the instance; the VST3 branch leaves the instance alone.
    const auto text = saveState().toString();
    const auto range = lv2StateStringIn (text);
    jassert (! range.isEmpty());
    const auto replaced = text.replaceSection (range.getStart(), range.getLength(), pluginState.toBase64Encoding());
    // The byte count leaves out the terminating zero, so the block holds the text alone.
    return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
}

}
