// Velmar's whole processor (shelves, ten bands, 8x oversampled drive, output level) and its
// drive stage alone, at default settings and at full drive.

#include "bench/Bench.h"

#include "products/velmar/VelmarAudioProcessor.h"
#include "products/velmar/tests/EverySectionOn.h"

namespace
{
using namespace nimbral::bench;

// Runs the whole processor, held by value. The constructor only stores the drive; prepare applies
// it.
struct VelmarSubject final : Subject
{
    explicit VelmarSubject (float driveSetting) : drive (driveSetting) {}

    void prepare (double rate, int channels, int blockSize) override
    {
        // Input and output get the same set, since processBlock works in place on one buffer.
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);

        // Set before prepareToPlay, so preparation already sees them. convertTo0to1 turns the
        // plain value into the 0 to 1 range the host call expects. Both ids must exist, as the
        // pointer is used unchecked.
        for (auto [id, value] : { std::pair { "on", 1.0f }, std::pair { "drive", drive } })
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // Comes first so that getSampleRate and getBlockSize are already right inside
        // prepareToPlay.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void process (juce::AudioBuffer<float>& block) override  { processor.processBlock (block, midi); }

    VelmarAudioProcessor processor;
    juce::MidiBuffer midi;
    float drive;
};

// Runs the drive stage without the processor around it. At equal drive, the gap to VelmarSubject
// shows what the rest of the processor costs.
struct PreampSubject final : Subject
{
    explicit PreampSubject (float driveSetting) : drive (driveSetting) {}

    void prepare (double rate, int channels, int blockSize) override
    {
        preamp.configure ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
        preamp.setDrive (drive);
    }

    void process (juce::AudioBuffer<float>& block) override
    {
        juce::dsp::AudioBlock<float> b (block);
        preamp.process (juce::dsp::ProcessContextReplacing<float> (b));
    }

    velmar::Preamp preamp;
    float drive;
};
}

NIMBRAL_BENCH ("Velmar: default", [] { return std::make_unique<VelmarSubject> (2.0f); });
// The two flags are written out only because the block size comes after them.
NIMBRAL_BENCH ("Velmar: default, block 64", [] { return std::make_unique<VelmarSubject> (2.0f); }, true, true, 64);
NIMBRAL_BENCH ("velmar full drive", [] { return std::make_unique<VelmarSubject> (20.0f); });
NIMBRAL_BENCH ("velmar preamp default", [] { return std::make_unique<PreampSubject> (2.0f); });
NIMBRAL_BENCH ("velmar preamp full drive", [] { return std::make_unique<PreampSubject> (20.0f); });

// These cases go through processorFactory, so VelmarSubject's "on" and "drive" settings do not
// apply.
NIMBRAL_WORST_BLOCK_BENCH ("Velmar: default", nimbral::bench::processorFactory<VelmarAudioProcessor>());
NIMBRAL_WORST_BLOCK_BENCH ("Velmar: every section on", nimbral::bench::processorFactory<VelmarAudioProcessor> (velmar::test::everySectionOn));
