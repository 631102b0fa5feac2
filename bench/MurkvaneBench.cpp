// The Murkvane processor around its reverb, stereo at 48 kHz: the chain without the screamer
// branch (default settings), and with each screamer driven hard (Murk 18), the branch that
// adds an 8x oversampled shaper and its short convolutions.

#include "bench/Bench.h"

#include "products/murkvane/BrackwellProcessor.h"

#include <memory>

namespace
{
nimbral::bench::SubjectFactory murkvaneCase (float murk, float preamp)
{
    return [murk, preamp]
    {
        auto processor = std::make_shared<murkvane::BrackwellProcessor>();
        auto& tree = processor->getParameterTree();

        for (auto [parameterId, value] : { std::pair { &murkvane::ParameterIDs::murk, murk },
                                           std::pair { &murkvane::ParameterIDs::preamp, preamp } })
            if (auto* p = tree.getParameter (*parameterId))
                p->setValueNotifyingHost (p->convertTo0to1 (value));

        return nimbral::bench::makeProcessorSubject (processor);
    };
}
}

NIMBRAL_BENCH ("Murkvane chain: default settings", murkvaneCase (0.0f, 1.0f), false, true);
NIMBRAL_BENCH ("Murkvane chain: PelmarkScreamer at Murk 18", murkvaneCase (18.0f, 1.0f), false, true);
NIMBRAL_BENCH ("Murkvane chain: DSScreamer at Murk 18", murkvaneCase (18.0f, 0.0f), false, true);
