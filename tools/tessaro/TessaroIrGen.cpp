// Writes Tessaro's embedded impulse responses (all mono, 16-bit PCM, 44100 Hz):
//  - three cabinet packs of four responses each (RHYTHM, CLEANS, LEADS), as XML documents
//    whose attributes hold the WAV files in JUCE's base-64 form;
//  - the pre- and post-gain sets of seventeen tone responses that follow the preamp gain,
//    in the same document form;
//  - three tone-match target recordings;
//  - the twelve start/mid/end tone responses of the fifth preamp model (normal and bright).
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

        return ok && writePreamp5 (dir);
    });
}
