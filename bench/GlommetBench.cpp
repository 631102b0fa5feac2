// The whole Glommet processor at its default settings and in HQ mode (4x oversampled slew
// limiter and drive), with the slew limiter engaged by a hotter treble drive.

#include "bench/Bench.h"

#include "products/glommet/NimbralBassAudioProcessor.h"

#include <memory>

namespace
{
nimbral::bench::SubjectFactory glommetCase (bool highQuality)
{
    return [highQuality]
    {
        auto processor = std::make_shared<glommet::NimbralBassAudioProcessor>();

        if (highQuality)
        {
            namespace id = glommet::ParameterIDs;
            for (auto [parameterId, value] : { std::pair { id::hQValue, 1.0f }, { id::trebleGain, 8.0f }, { id::bassGrowl, 5.0f } })
                if (auto* p = processor->parameters.getParameter (parameterId))
                    p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        return nimbral::bench::makeProcessorSubject (processor);
    };
}
}

NIMBRAL_BENCH ("Glommet: default settings", glommetCase (false), false, true);
NIMBRAL_BENCH ("Glommet: HQ mode", glommetCase (true), false, true);
