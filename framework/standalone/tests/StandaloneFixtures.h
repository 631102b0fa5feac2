/*
 * Builds a standalone program around a probe processor and a fake audio device, so a test can read
 * back what the processor was given. probeProgram fills in two factories: one makes probes
 * carrying the wanted editor shape, the other offers a device type driven by the test's control
 * object. While blocks run, the probe logs sizes and input levels in public members before it
 * alters the buffer in place; state loads are counted there too. The editor takes its size and
 * limits from the shape stored in the processor it is built on, so the shape must be set before
 * createEditor.
 */
#pragma once

// A probe processor that records what the shell hands it, and the programs built around it
// (with the fake audio device of the shared test support).

#include "framework/standalone/NimbralStandaloneProgram.h"
#include "framework/ui/state/StateBlob.h"
#include "tests/support/DisplayServer.h"
#include "tests/support/FakeAudioDevice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace nimbral::test
{
//==============================================================================
struct ProbeEditorShape
{
    int width = 0, height = 0; // height 0: the processor has no editor
    bool resizable = false;
    int minWidth = 200, minHeight = 150, maxWidth = 2000, maxHeight = 1500;
    double aspectRatio = 0.0; // width over height kept while resizing; 0: free
};

/** Stereo in and out; output = input + 0.5, so a silenced input shows as exactly 0.5. */
class ProbeProcessor : public juce::AudioProcessor
{
public:
    explicit ProbeProcessor (ProbeEditorShape shape = {})
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          editorShape (shape)
    {
        // The base class takes ownership of the parameter, so the raw pointer stays usable as long
        // as the processor lives. processBlock does not read the gain; it gives the state methods
        // a value to carry.
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.25f));
    }

    const juce::String getName() const override             { return "Probe"; }
    void prepareToPlay (double, int block) override         { preparedBlockSize = block; }
    void releaseResources() override                        {}
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        return layout.getMainInputChannels() <= 2 && layout.getMainOutputChannels() <= 2;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const auto n = buffer.getNumSamples();

        // Only the first 64 calls are logged, while blocks counts on: after 70 calls entries 0 to
        // 63 are filled and nothing was written past the arrays.
        if (blocks < (int) blockSizes.size())
        {
            blockSizes[(size_t) blocks] = n;
            firstInputs[(size_t) blocks] = n > 0 && buffer.getNumChannels() > 0 ? buffer.getSample (0, 0) : 0.0f;
        }

        ++blocks;

        for (int ch = 0; ch < juce::jmin (2, buffer.getNumChannels()); ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);

            for (int i = 0; i < n; ++i)
            {
                // Measured before the offset is added, because input and output share the buffer:
                // a sample of 0.2 counts as 0.2 and leaves as 0.7.
                largestInput = juce::jmax (largestInput, std::abs (samples[i]));
                samples[i] += 0.5f;
            }
        }
    }

    double getTailLengthSeconds() const override            { return 0.0; }
    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return false; }
    int getNumPrograms() override                           { return 1; }
    int getCurrentProgram() override                        { return 0; }
    void setCurrentProgram (int) override                   {}
    const juce::String getProgramName (int) override        { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        juce::XmlElement root ("PARAMETERS");
        root.setAttribute ("gain", (double) gain->get());
        StateBlob::write (root, destination);
    }

    void setStateInformation (const void* data, int size) override
    {
        // Counted before parsing, so a blob that cannot be read still shows as a load.
        ++stateLoads;

        // A negative size becomes 0 first, since the cast to size_t would turn -1 into a huge
        // length. Without a readable root the gain keeps its value; with the root but no attribute
        // it returns to its default, 0.25.
        if (auto xml = StateBlob::readWithRoot (data, (size_t) juce::jmax (0, size), "PARAMETERS"))
            *gain = (float) xml->getDoubleAttribute ("gain", 0.25);
    }

    bool hasEditor() const override                         { return editorShape.height > 0; }
    juce::AudioProcessorEditor* createEditor() override;

    // Resets the count, so logging starts again at entry 0. Old entries stay until overwritten,
    // which makes only the indices below blocks meaningful.
    void forgetBlocks()
    {
        blocks = 0;
        largestInput = 0.0f;
    }

    ProbeEditorShape editorShape;
    juce::AudioParameterFloat* gain = nullptr;
    int preparedBlockSize = 0;
    int stateLoads = 0;
    int blocks = 0;
    float largestInput = 0.0f;
    std::array<int, 64> blockSizes {};
    std::array<float, 64> firstInputs {};
};

class ProbeEditor : public juce::AudioProcessorEditor
{
public:
    explicit ProbeEditor (ProbeProcessor& p) : juce::AudioProcessorEditor (p)
    {
        const auto& shape = p.editorShape;

        if (shape.resizable)
        {
            setResizable (true, false);
            setResizeLimits (shape.minWidth, shape.minHeight, shape.maxWidth, shape.maxHeight);
            getConstrainer()->setFixedAspectRatio (shape.aspectRatio);
        }

        setSize (shape.width, shape.height);
    }

    void paint (juce::Graphics& g) override                 { g.fillAll (juce::Colours::darkgrey); }
};

inline juce::AudioProcessorEditor* ProbeProcessor::createEditor()
{
    return new ProbeEditor (*this);
}

/** A program running the probe on the fake device. */
inline NimbralStandaloneProgram probeProgram (FakeDeviceControl& control,
                                              NimbralStandaloneGeneration generation = NimbralStandaloneGeneration::newer,
                                              ProbeEditorShape shape = {})
{
    NimbralStandaloneProgram program;
    program.applicationName = "Probe";
    program.applicationVersion = "0.0.1";
    program.generation = generation;
    program.createPluginFilter = [shape] { return new ProbeProcessor (shape); };
    // Captures a reference, so the control must live as long as this factory may be called; the
    // shape above is copied instead.
    program.createDeviceTypes = [&control]
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back (std::make_unique<FakeAudioDeviceType> (control));
        return types;
    };
    return program;
}
}
