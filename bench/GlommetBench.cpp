// The whole Glommet processor: at its default settings (drive model 1, stock cabinet 1), in HQ
// mode (4x oversampled slew limiter and drive, with the slew limiter engaged by a hotter
// treble drive and the growl on), with the fourth drive model (Preamp4), with the five-band
// model in HQ mode, and with the longest preset cabinet response.

#include "bench/Bench.h"

#include "products/glommet/NimbralBassAudioProcessor.h"
#include "products/glommet/tests/EverySectionOn.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

nimbral::bench::SubjectFactory glommetCase (Settings settings, const char* pickedResponse = "")
{
    return [settings, pickedResponse]
    {
        auto processor = std::make_shared<glommet::NimbralBassAudioProcessor>();

        for (auto [parameterId, value] : settings)
            if (auto* p = processor->parameters.getParameter (parameterId))
                p->setValueNotifyingHost (p->convertTo0to1 (value));

        processor->pickedIRName = pickedResponse;
        return nimbral::bench::makeProcessorSubject (processor);
    };
}

namespace id = glommet::ParameterIDs;
}

NIMBRAL_BENCH ("Glommet: default", glommetCase ({}), false, true);
NIMBRAL_BENCH ("Glommet: default, block 64", glommetCase ({}), false, true, 64);
NIMBRAL_BENCH ("Glommet: HQ mode",
               glommetCase ({ { id::hQValue, 1.0f }, { id::trebleGain, 8.0f }, { id::bassGrowl, 5.0f } }), false, true);
NIMBRAL_BENCH ("Glommet: drive model 4 (Preamp4)",
               glommetCase ({ { id::driveModel, 4.0f }, { id::trebleGain, 8.0f } }), false, true);
NIMBRAL_BENCH ("Glommet: HQ five-band drive",
               glommetCase ({ { id::hQValue, 1.0f }, { id::driveModel, 2.0f }, { id::trebleGain, 8.0f },
                              { id::bruteDrive, 1.0f } }), false, true);
NIMBRAL_BENCH ("Glommet: long preset cabinet (Dangle)", glommetCase ({ { id::iRValue, 4.0f } }, "Dangle"), false, true);

NIMBRAL_WORST_BLOCK_BENCH ("Glommet: default", nimbral::bench::processorFactory<glommet::NimbralBassAudioProcessor>());
NIMBRAL_WORST_BLOCK_BENCH ("Glommet: every section on", nimbral::bench::processorFactory<glommet::NimbralBassAudioProcessor> (glommet::test::everySectionOn));
