// The whole Brontak processor, stereo at 48 kHz, at its default settings and at the heaviest
// ones (both octaves, drive model with hot drive and the bass bypass split, every filter,
// both band stages working); and the band and output stages on their own.

#include "bench/Bench.h"

#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/tests/EverySectionOn.h"
#include "products/brontak/tests/StageFixture.h"

#include <memory>

namespace
{
// Builds the timed subjects for the processor and for two of its inner stages. brontakCase and
// stageCase each return a factory, and every call of a factory makes fresh objects, so no state
// passes from one subject to another. Parameters go in while the subject is being made, before it
// can be prepared or fed audio. Values are written in the parameter's own units and converted to
// the 0 to 1 range that setValueNotifyingHost takes; an id the tree does not know is skipped
// without a message. The registrations at the end pair these factories with row names.
void setParameter (brontak::BrontakProcessor& p, const juce::String& id, float value)
{
    if (auto* param = p.getParameterTree().getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

nimbral::bench::SubjectFactory brontakCase (bool heaviest)
{
    // The flag is captured by value because the factory runs after brontakCase has returned.
    return [heaviest]
    {
        auto processor = std::make_shared<brontak::BrontakProcessor>();

        if (heaviest)
        {
            namespace id = brontak::ParameterIDs;
            // The first entry spells out std::pair so that the list has an element type; the plain
            // braces after it convert to that type. The ids are held by address, hence the
            // dereference in the call.
            for (auto [parameterId, value] : { std::pair { &id::octaverLowAmount, 100.0f }, { &id::octaverHighAmount, 100.0f },
                                               { &id::preampClean, 0.0f }, { &id::preampGain, 15.0f },
                                               { &id::preampHotDrive, 1.0f }, { &id::preampMix, 70.0f },
                                               { &id::bassPreampBypass, 1.0f }, { &id::toneStackLow, 6.0f },
                                               { &id::toneStackHigh, -4.0f }, { &id::brontakAmount, 5.0f },
                                               { &id::gentle, 1.0f }, { &id::bright, 1.0f },
                                               { &id::bassGrowl, 6.0f }, { &id::midGrowl, 6.0f },
                                               { &id::bassMaximizer, 5.0f }, { &id::midMaximizer, 5.0f },
                                               { &id::outputLimiterThreshold, -12.0f } })
                setParameter (*processor, *parameterId, value);
        }

        return nimbral::bench::makeProcessorSubject (processor);
    };
}

/** One band stage (growl and maximizer at mid settings), or the splitter feeding three bands. */
nimbral::bench::SubjectFactory stageCase (bool splitter)
{
    return [splitter]
    {
        // One shared object holds all that the two lambdas below use, so it lives as long as
        // either of them. The host is declared first because both processors are constructed from
        // its tree, and members are destroyed in reverse order, so the tree also outlives them.
        struct State
        {
            brontak::test::ParameterTreeHost host;
            brontak::BrontakSplitterProcessor split { host.tree };
            brontak::BrontakBassProcessor bass { host.tree };
            // Outputs of the splitter, one buffer per band. They are sized during prepare, which
            // keeps allocation out of the timed call.
            juce::AudioBuffer<float> bands[3];
        };
        auto s = std::make_shared<State>();
        for (auto [parameterId, value] : { std::pair { &brontak::ParameterIDs::bassGrowl, 5.0f },
                                           { &brontak::ParameterIDs::bassMaximizer, 5.0f } })
            if (auto* param = s->host.tree.getParameter (*parameterId))
                param->setValueNotifyingHost (param->convertTo0to1 (value));

        return nimbral::bench::makeSubject (
            [s] (double rate, int channels, int block)
            {
                // ProcessSpec takes rate, block size, channels, while the lambda receives channels
                // before block. The casts are needed because braces do not allow an int variable
                // to narrow to an unsigned one.
                const juce::dsp::ProcessSpec spec { rate, (juce::uint32) block, (juce::uint32) channels };
                s->split.prepareProcessor (spec);
                s->bass.prepareProcessor (spec);
                for (auto& b : s->bands)
                    b.setSize (channels, block);
            },
            [s, splitter] (juce::AudioBuffer<float>& buffer)
            {
                // The splitter reads the block and fills the three band buffers. The other case
                // hands the full-range block straight to the bass stage, so its row contains no
                // splitting cost.
                if (splitter)
                    s->split.bandSplitter.split (buffer, s->bands[0], s->bands[1], s->bands[2]);
                else
                    s->bass.processBand (buffer);
            });
    };
}
}

NIMBRAL_BENCH ("Brontak: default", brontakCase (false), false, true);
NIMBRAL_BENCH ("Brontak: default, block 64", brontakCase (false), false, true, 64);
NIMBRAL_BENCH ("Brontak: heaviest settings", brontakCase (true), false, true);
NIMBRAL_BENCH ("Brontak: bass band stage (growl 5, maximizer 5)", stageCase (false), false, true);
NIMBRAL_BENCH ("Brontak: band splitter", stageCase (true), false, true);

NIMBRAL_WORST_BLOCK_BENCH ("Brontak: default", nimbral::bench::processorFactory<brontak::BrontakProcessor>());
NIMBRAL_WORST_BLOCK_BENCH ("Brontak: every section on", nimbral::bench::processorFactory<brontak::BrontakProcessor> (brontak::test::everySectionOn));
// Only these three parameters are changed, so against the default row the difference comes from
// the octaver and the hot drive.
NIMBRAL_WORST_BLOCK_BENCH ("Brontak: both octaver amounts 100, hot drive",
                           nimbral::bench::processorFactory<brontak::BrontakProcessor> ({ { brontak::ParameterIDs::octaverLowAmount, 100.0f },
                                                                                         { brontak::ParameterIDs::octaverHighAmount, 100.0f },
                                                                                         { brontak::ParameterIDs::preampHotDrive, 1.0f } }));
