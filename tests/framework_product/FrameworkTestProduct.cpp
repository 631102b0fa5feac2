/*
 * Builds the small gain product that the framework tests run against: its parameters, its factory
 * presets, one extra state attribute and the processor that applies the gain. A factory preset is
 * made as the same kind of blob as a saved state, so loading one goes through setState. The
 * constructor flag picks which store class goes into the form handed to the base, the plain one or
 * the one with the older options. The audio path reads the gain through an atomic pointer fetched
 * once at construction.
 */
#include "FrameworkTestProduct.h"
#include "FrameworkTestEditor.h"

#include "framework/ui/state/StateBlob.h"

namespace frameworkproduct
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    nimbral::ParameterList list;
    nimbral::addFloatParameter (list, gainId, "Output-Gain", { -24.0f, 24.0f, 0.1f }, 0.0f);
    nimbral::addFloatParameter (list, driveId, "Drive", { 0.0f, 10.0f }, 2.0f);
    nimbral::addBoolParameter (list, boostId, "Boost", false);
    nimbral::addBoolParameter (list, diodeTubeId, "Diode-|-Tube", false);
    nimbral::addBoolParameter (list, monoId, "Mono", false);
    nimbral::addFloatParameter (list, tunerPitchId, "Tuner-Pitch", { 370.0f, 520.0f, 1.0f }, 440.0f);
    return { list.begin(), list.end() };
}

// Lists the same six ids that createParameterLayout registers. The host state test expects one
// child element per entry, so a parameter added there belongs here too.
juce::StringArray getAllParameterIDs()
{
    return { gainId, driveId, boostId, diodeTubeId, monoId, tunerPitchId };
}

juce::MemoryBlock factoryPresetBlob (const juce::String& name)
{
    struct Values { float gain, drive, boost; };
    Values values;
    if (name == factoryClean)      values = { -3.0f, 0.5f, 0.0f };
    else if (name == factoryDrive) values = { 6.0f, 8.0f, 1.0f };
    else                           return {};

    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("PresetName", name);
    root.setAttribute ("productNote", "");
    // Values go in as plain units, not on a 0 to 1 scale: Factory Drive stores 6 for the gain and
    // 8 for the drive. The diode, mono and tuner pitch parameters are left out of the blob.
    auto addParam = [&root] (const juce::String& id, float value)
    {
        auto* p = root.createNewChildElement ("PARAM");
        p->setAttribute ("id", id);
        p->setAttribute ("value", value);
    };
    addParam (gainId, values.gain);
    addParam (driveId, values.drive);
    addParam (boostId, values.boost);
    return nimbral::StateBlob::write (root);
}

//==============================================================================
PluginStateAndPresetManager::PluginStateAndPresetManager (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& t,
                                                          const juce::StringArray& ids, juce::UndoManager* u,
                                                          Options options)
    : StateAndPresetManager (p, t, ids, u, std::move (options))
{
}

void PluginStateAndPresetManager::addFactoryPresetNames()
{
    factoryPresetNames.add (factoryClean);
    factoryPresetNames.add (factoryDrive);
}

void PluginStateAndPresetManager::loadFactoryPreset (const juce::String& presetName)
{
    const auto blob = factoryPresetBlob (presetName);
    // An unknown name gives an empty block, and the current state then stays as it is.
    if (! blob.isEmpty())
        setState (blob.getData(), (int) blob.getSize(), false);
}

void PluginStateAndPresetManager::writeProductState (juce::XmlElement& root)
{
    root.setAttribute ("productNote", productNote);
}

void PluginStateAndPresetManager::readProductState (const juce::XmlElement& root)
{
    // A root without the attribute reads as an empty string, so the old note is cleared and not
    // carried over into the new state.
    productNote = root.getStringAttribute ("productNote");
}

namespace
{
StateAndPresetManager::Options olderOptions()
{
    StateAndPresetManager::Options o;
    o.defaultUIWidth = 1350;
    o.keepsUIHeight = false;
    o.missingModifiedMarkMeansModified = false;
    o.presetNameEndsAtFirstMark = true;
    return o;
}
}

OlderFormStateManager::OlderFormStateManager (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& t,
                                              const juce::StringArray& ids, juce::UndoManager* u)
    : PluginStateAndPresetManager (p, t, ids, u, olderOptions())
{
}

//==============================================================================
FrameworkTestProcessor::FrameworkTestProcessor (const juce::String& productName, bool olderStore)
    : NimbralLegacyUpdatedProcessor (Form::newerProduct (productName, createParameterLayout, getAllParameterIDs,
                                                         olderStore ? Form::store<OlderFormStateManager>()
                                                                    : Form::store<PluginStateAndPresetManager>())),
      gainValue (getParameterTree().getRawParameterValue (gainId))
{
}

void FrameworkTestProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    prepareFrameworkState (sampleRate, samplesPerBlock);
}

void FrameworkTestProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // Outputs without a matching input may hold leftover data, so they are silenced before
    // anything else reads the buffer.
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // MIDI comes first, so a controller mapped to the gain already counts in this block. The tuner
    // is fed before the gain, which keeps its input independent of the gain setting.
    handleMidiLearnMessages (midi);
    collectTunerSamples (buffer);

    // The gain is in decibels: 6 gives a factor of about 2, and the lowest setting of -24 about
    // 0.063. The -100 floor lies below the parameter's range, so the gain never reaches full
    // silence.
    buffer.applyGain (juce::Decibels::decibelsToGain (gainValue->load(), -100.0f));
}

juce::AudioProcessorEditor* FrameworkTestProcessor::createEditor()
{
    return new FrameworkTestEditor (*this);
}
}
