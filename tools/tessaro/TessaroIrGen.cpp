// Writes Tessaro's embedded impulse responses (all mono, 16-bit PCM, 44100 Hz):
//  - three cabinet packs of four responses each (RHYTHM, CLEANS, LEADS), as XML documents
//    whose attributes hold the WAV files in JUCE's base-64 form;
//  - the pre- and post-gain sets of seventeen tone responses that follow the preamp gain,
//    in the same document form;
//  - three tone-match target recordings;
//  - the twelve start/mid/end tone responses of the fifth preamp model (normal and bright);
//  - the partner's digital cabinet pack (four responses, same document form);
//  - the fixed voices of preamp models 1, 2 and 4, the fuzz pedal's two voices and the two
//    power-amp responses;
//  - the sixteen stock reverb responses (chambers, dense rooms, halls, plates, rooms).
// Usage: tessaro_irgen <output folder>

#include "tools/irgen/IrGen.h"

namespace
{
namespace ir = nimbral::irgen;
constexpr double rate = 44100.0;

bool writeDocument (const juce::File& dir, const juce::String& fileName, const juce::String& rootTag,
                    const juce::String& prefix, const std::vector<ir::Samples>& responses)
{
    juce::XmlElement root (rootTag);
    for (size_t i = 0; i < responses.size(); ++i)
        root.setAttribute (prefix + juce::String ((int) i), ir::juceBase64 (ir::wavBytes ({ responses[i] }, rate)));
    return dir.getChildFile (fileName).replaceWithText (root.toString());
}

// Each bank is a family of cabinets; its four slots are different boxes or microphone
// positions of that family.
std::vector<ir::Samples> cabinetPack (int bank)
{
    using Shape = ir::CabinetShape;
    // lowCut, resonance Hz/dB/Q, presence Hz/dB/Q, highCut, stages, brightness, mic distance, body
    const Shape rhythm[4] = {
        { 80, 105, 5.0, 1.4, 2200, 4.0, 1.2, 5200, 3, 0.0, 0.0, 6.0 },    // closed 4x12, on axis
        { 72, 96, 6.0, 1.6, 1800, 3.0, 1.0, 4500, 3, -2.0, 0.6, 7.0 },    // same box, off axis
        { 90, 120, 4.0, 1.2, 2800, 5.0, 1.3, 6000, 3, 2.0, 0.0, 5.0 },    // 2x12 closed, tight
        { 76, 110, 5.5, 1.5, 2400, 2.0, 1.1, 4800, 4, -1.0, 1.2, 8.0 },   // 4x12, room mic mixed in
    };
    const Shape cleans[4] = {
        { 110, 140, 2.5, 1.0, 3200, 4.0, 0.9, 7500, 2, 2.5, 0.0, 4.0 },   // open-back 2x12
        { 140, 170, 1.5, 0.9, 4200, 6.0, 1.0, 7000, 3, 4.5, 0.4, 3.0 },   // open-back 1x12, bright
        { 100, 130, 3.0, 1.1, 2800, 3.0, 0.8, 7000, 2, 1.0, 0.9, 5.0 },   // 2x10 combo
        { 95, 125, 3.5, 1.2, 3000, 2.5, 0.8, 6500, 3, 0.0, 1.6, 6.0 },    // open-back, distant
    };
    const Shape leads[4] = {
        { 65, 90, 6.5, 1.8, 1600, 5.0, 0.9, 4200, 4, -3.0, 0.0, 9.0 },    // large 4x12, warm
        { 68, 95, 6.0, 1.6, 1900, 6.0, 1.1, 4600, 4, -2.0, 0.3, 8.0 },    // 4x12, vintage speakers
        { 70, 100, 5.0, 1.5, 1400, 4.5, 0.8, 4000, 4, -4.0, 0.0, 10.0 },  // dark oversized box
        { 60, 85, 7.0, 2.0, 2100, 4.0, 1.2, 5000, 3, -1.0, 0.8, 9.0 },    // 4x12, back-wall reflection
    };
    const Shape* shapes = bank == 0 ? rhythm : bank == 1 ? cleans : leads;

    std::vector<ir::Samples> pack;
    for (int slot = 0; slot < 4; ++slot)
    {
        const int length = (bank == 0 && slot == 0) ? 6600 : 6615;
        pack.push_back (ir::cabinet (rate, length, shapes[slot], 1000u + (uint32_t) (bank * 10 + slot)));
    }
    return pack;
}

// Tone before (pre) or after (post) a preamp stage as the gain knob rises: the pre set
// tightens the lows and pushes the upper mids, the post set rounds off the fizz.
std::vector<ir::Samples> gainSet (bool pre)
{
    std::vector<ir::Samples> set;
    for (int k = 0; k < 17; ++k)
    {
        const double t = k / 16.0;
        auto s = pre ? ir::bandPassTone (rate, 2756, 60.0 + 90.0 * t, 9000.0 - 2000.0 * t, 1.5 * t)
                     : ir::bandPassTone (rate, 2756, 70.0, 8000.0 - 4000.0 * t, -1.0 - 3.0 * t);
        if (pre)
            ir::peak (s, rate, 900.0 + 600.0 * t, 0.8, 1.0 + 4.0 * t);
        else
            ir::peak (s, rate, 400.0, 0.7, -2.0 * t);
        ir::fadeOut (s, 0.05);
        ir::normalisePeak (s);
        set.push_back (std::move (s));
    }
    return set;
}

// Short recordings of three reference tones; only their spectra matter (575 samples).
std::vector<ir::Samples> toneMatchTargets()
{
    const ir::CabinetShape warm   { 70, 100, 4.0, 1.2, 1500, 2.0, 0.9, 3800, 3, -3.0, 0.0, 2.0 };
    const ir::CabinetShape modern { 85, 115, 3.0, 1.2, 2800, 5.0, 1.2, 6500, 3, 1.5, 0.0, 1.5 };
    const ir::CabinetShape mids   { 110, 140, 2.0, 1.0, 1100, 6.0, 0.7, 4500, 3, -1.0, 0.0, 1.8 };
    return { ir::cabinet (rate, 575, warm, 71u), ir::cabinet (rate, 575, modern, 72u), ir::cabinet (rate, 575, mids, 73u) };
}

bool writePreamp5 (const juce::File& dir)
{
    const char* names[3] = { "start", "mid", "end" };
    bool ok = true;
    for (int bright = 0; bright < 2; ++bright)
        for (int step = 0; step < 3; ++step)
        {
            const double t = step / 2.0;
            const double tilt = bright ? 4.0 : 0.0;
            auto pre = ir::bandPassTone (rate, 2205, 80.0 + 70.0 * t, 7000.0, tilt + 2.0 * t);
            ir::peak (pre, rate, 1200.0, 0.9, 2.0 + 3.0 * t);
            ir::normalisePeak (pre);
            auto post = ir::bandPassTone (rate, 2205, 70.0, (bright ? 10000.0 : 7500.0) - 3000.0 * t, tilt - 2.0 * t);
            ir::peak (post, rate, 500.0, 0.8, -1.5 * t);
            ir::normalisePeak (post);

            const juce::String suffix = juce::String (bright ? "_bright_" : "_") + names[step];
            ok = ok && ir::writeMonoWav (dir, "preamp5_pre" + suffix + ".wav", pre, rate)
                    && ir::writeMonoWav (dir, "preamp5_post" + suffix + ".wav", post, rate);
        }
    return ok;
}

// The partner's pack: modern closed 4x12 and 2x12 boxes with a tighter, brighter voice.
std::vector<ir::Samples> digitalPack()
{
    using Shape = ir::CabinetShape;
    const Shape shapes[4] = {
        { 85, 115, 4.5, 1.3, 2600, 5.5, 1.2, 5600, 3, 1.5, 0.0, 5.0 },   // 4x12, close and bright
        { 80, 108, 5.5, 1.5, 2200, 4.5, 1.0, 5200, 4, 0.5, 0.3, 6.0 },   // 4x12, fat
        { 95, 125, 3.5, 1.2, 3000, 6.0, 1.3, 6200, 3, 2.5, 0.0, 4.0 },   // 2x12, aggressive
        { 78, 104, 6.0, 1.6, 2000, 3.5, 0.9, 4800, 4, -0.5, 1.0, 7.0 },  // 4x12, room blend
    };
    std::vector<ir::Samples> pack;
    for (int slot = 0; slot < 4; ++slot)
        pack.push_back (ir::cabinet (rate, 6615, shapes[slot], 2000u + (uint32_t) slot));
    return pack;
}

// Fixed voices of the preamp models and the fuzz pedal. The second voices are brighter or
// pushed in the mids; the fourth model's second voice ("FIRE") is a scooped high-gain curve.
bool writeFixedVoices (const juce::File& dir)
{
    auto preamp1 = ir::bandPassTone (rate, 2756, 85.0, 6500.0, 1.0);
    ir::peak (preamp1, rate, 650.0, 0.7, 2.0);
    ir::fadeOut (preamp1, 0.05);
    ir::normalisePeak (preamp1);

    auto bright = ir::bandPassTone (rate, 1037, 120.0, 9500.0, 5.0);
    ir::fadeOut (bright, 0.05);
    ir::normalisePeak (bright);

    auto fuzz = ir::bandPassTone (rate, 1037, 100.0, 5200.0, -2.0);
    ir::peak (fuzz, rate, 900.0, 0.6, 3.0);
    ir::fadeOut (fuzz, 0.05);
    ir::normalisePeak (fuzz);

    // Loaded without normalisation: an impulse through the filters keeps unity gain in its
    // pass band, so the voice's level is that of the dry model.
    auto boost = ir::bandPassTone (rate, 2756, 110.0, 7500.0, 0.0);
    ir::peak (boost, rate, 800.0, 0.8, 6.0);
    ir::fadeOut (boost, 0.05);

    auto fire = ir::bandPassTone (rate, 2756, 75.0, 8000.0, 2.0);
    ir::peak (fire, rate, 500.0, 0.6, -5.0);
    ir::peak (fire, rate, 3200.0, 1.0, 4.0);
    ir::fadeOut (fire, 0.05);
    ir::normalisePeak (fire);

    const auto studio = ir::powerAmp (rate, 629, { 35.0, 12000.0, 95.0, 2.0, 0.0, 2.5 }, 301u);
    const auto live = ir::powerAmp (rate, 628, { 45.0, 9000.0, 80.0, 4.0, 2.5, 4.0 }, 302u);

    return ir::writeMonoWav (dir, "tessaro_preamp1_voice.wav", preamp1, rate)
        && ir::writeMonoWav (dir, "tessaro_preamp1_bright.wav", bright, rate)
        && ir::writeMonoWav (dir, "tessaro_fuzz.wav", fuzz, rate)
        && ir::writeMonoWav (dir, "tessaro_preamp2_boost.wav", boost, rate)
        && ir::writeMonoWav (dir, "tessaro_preamp4_fire.wav", fire, rate)
        && ir::writeMonoWav (dir, "tessaro_poweramp_studio.wav", studio, rate)
        && ir::writeMonoWav (dir, "tessaro_poweramp_live.wav", live, rate);
}

// The sixteen stock reverbs, in the order of the reverb list: Chamber (All Around, Excite,
// Mega Wide, Wide), Dense (1.5, 3 and 5 sec), Hall (All Around, Deep, Stereo), Plate
// (Bright, Long, Thin), Room (1, 2 and 3 sec). File lengths in seconds; each has its own
// seed, so equal lengths never mean equal content.
bool writeReverbs (const juce::File& dir)
{
    struct Reverb { double seconds; ir::RoomShape shape; };
    // rt60, pre-delay ms, early ms, early count, early level, damping, low cut, high cut, density
    const Reverb reverbs[16] = {
        { 2.523, { 1.2, 6.0, 45.0, 18, 0.55, 0.45, 80.0, 12000.0, 1.0 } },
        { 3.450, { 1.6, 4.0, 35.0, 22, 0.70, 0.25, 90.0, 15000.0, 1.0 } },
        { 2.399, { 1.3, 12.0, 70.0, 24, 0.60, 0.40, 70.0, 13000.0, 1.0 } },
        { 1.626, { 0.8, 9.0, 55.0, 16, 0.55, 0.50, 80.0, 12500.0, 1.0 } },
        { 9.200, { 1.5, 3.0, 20.0, 30, 0.40, 0.55, 60.0, 11000.0, 1.0 } },
        { 9.200, { 3.0, 3.0, 25.0, 30, 0.40, 0.50, 55.0, 11000.0, 1.0 } },
        { 9.200, { 5.0, 4.0, 30.0, 30, 0.40, 0.45, 50.0, 10500.0, 1.0 } },
        { 4.800, { 2.2, 18.0, 90.0, 20, 0.50, 0.45, 50.0, 11500.0, 1.0 } },
        { 2.850, { 2.6, 25.0, 110.0, 16, 0.45, 0.65, 40.0, 9000.0, 1.0 } },
        { 3.000, { 2.4, 20.0, 100.0, 22, 0.50, 0.40, 50.0, 12500.0, 1.0 } },
        { 2.080, { 1.8, 1.0, 8.0, 6, 0.30, 0.10, 120.0, 16000.0, 1.0 } },
        { 2.400, { 2.3, 1.0, 8.0, 6, 0.30, 0.25, 100.0, 14000.0, 1.0 } },
        { 3.269, { 1.5, 1.0, 6.0, 4, 0.25, 0.15, 250.0, 15000.0, 0.9 } },
        { 9.200, { 1.0, 2.0, 25.0, 14, 0.60, 0.50, 80.0, 12000.0, 1.0 } },
        { 9.200, { 2.0, 3.0, 35.0, 16, 0.60, 0.50, 75.0, 12000.0, 1.0 } },
        { 9.200, { 3.0, 4.0, 45.0, 18, 0.55, 0.50, 70.0, 11500.0, 1.0 } },
    };
    bool ok = true;
    for (int i = 0; i < 16; ++i)
    {
        const auto& r = reverbs[i];
        const auto channels = ir::room (rate, (int) std::lround (r.seconds * rate), 1, r.shape, 500u + (uint32_t) i);
        ok = ok && ir::writeMonoWav (dir, juce::String::formatted ("tessaro_reverb_%02d.wav", i + 1), channels.front(), rate);
    }
    return ok;
}
}

int main (int argc, char** argv)
{
    return ir::runGenerator (argc, argv, [] (const juce::File& dir)
    {
        bool ok = true;
        for (int bank = 0; bank < 3; ++bank)
        {
            const juce::String n (bank + 1);
            ok = ok && writeDocument (dir, "tessaro_pack" + n + ".xml", "pack_vals", "pack" + n + "_", cabinetPack (bank));
        }
        ok = ok && writeDocument (dir, "tessaro_pregain.xml", "corn_mod_vals", "mod_", gainSet (true));
        ok = ok && writeDocument (dir, "tessaro_postgain.xml", "kraken_mod_vals", "mod_", gainSet (false));

        const auto targets = toneMatchTargets();
        for (int i = 0; i < 3; ++i)
            ok = ok && ir::writeMonoWav (dir, "tessaro_tonematch_target" + juce::String (i + 1) + ".wav", targets[(size_t) i], rate);

        ok = ok && writeDocument (dir, "tessaro_digital_pack.xml", "pack_vals", "digital_", digitalPack());
        return ok && writePreamp5 (dir) && writeFixedVoices (dir) && writeReverbs (dir);
    });
}
