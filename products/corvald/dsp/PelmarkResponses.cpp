/*
 * Pairs WAV images compiled into CorvaldData with their byte sizes for the preamps to load. The
 * three preamp voicings come back as references to sets built once, on the first call, that last
 * until the program ends; the single responses come back by value as a small pointer-and-size
 * pair. Nothing is decoded or copied here, and callers do not own the data.
 */
#include "products/corvald/dsp/PelmarkResponses.h"

#include "CorvaldData.h"

namespace pelmark::responses
{
// One name supplies both symbols: clean_pre_mid becomes clean_pre_mid_wav and
// clean_pre_mid_wavSize, so data and size cannot come from different responses.
#define PELMARK_RESPONSE(name) EmbeddedResponse { CorvaldData::name##_wav, CorvaldData::name##_wavSize }

const PreampResponseSet& leadHighGain()
{
    static const PreampResponseSet set {
        { PELMARK_RESPONSE (lead_hi_gain_pre_start), PELMARK_RESPONSE (lead_hi_gain_pre_mid),
          PELMARK_RESPONSE (lead_hi_gain_pre_end) },
        { PELMARK_RESPONSE (lead_hi_gain_post_start), PELMARK_RESPONSE (lead_hi_gain_post_mid),
          PELMARK_RESPONSE (lead_hi_gain_post_end) }
    };
    return set;
}

const PreampResponseSet& leadLowGain()
{
    static const PreampResponseSet set {
        { PELMARK_RESPONSE (lead_lo_gain_pre_start), PELMARK_RESPONSE (lead_lo_gain_pre_mid),
          PELMARK_RESPONSE (lead_lo_gain_pre_end) },
        { PELMARK_RESPONSE (lead_lo_gain_post_start), PELMARK_RESPONSE (lead_lo_gain_post_mid),
          PELMARK_RESPONSE (lead_lo_gain_post_end) }
    };
    return set;
}

const PreampResponseSet& clean()
{
    static const PreampResponseSet set {
        { PELMARK_RESPONSE (clean_pre_start), PELMARK_RESPONSE (clean_pre_mid), PELMARK_RESPONSE (clean_pre_end) },
        { PELMARK_RESPONSE (clean_post_start), PELMARK_RESPONSE (clean_post_mid), PELMARK_RESPONSE (clean_post_end) }
    };
    return set;
}

EmbeddedResponse unifiedPreEmphasis()  { return PELMARK_RESPONSE (tc_pre_emph); }
EmbeddedResponse unifiedPostEmphasis() { return PELMARK_RESPONSE (tc_post_emph); }
EmbeddedResponse midSwitch()           { return PELMARK_RESPONSE (mid_switch); }

#undef PELMARK_RESPONSE
}
