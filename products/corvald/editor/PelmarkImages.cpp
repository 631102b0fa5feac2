/*
 * Serves the editor's pictures and vector drawings out of the data compiled into the binary.
 * getImage checks the name against one table and then hands over to a single getter, and
 * getBackgroundImage is a fixed-name call of it. createDrawing goes round both: it has its own two
 * names, reads the embedded bytes directly and parses a new drawing on each successful call.
 */
#include "products/corvald/editor/PelmarkImages.h"

#include "framework/ui/ColourPalette.h"
#include "framework/ui/EmbeddedImages.h"
#include "framework/ui/FontSet.h"

#include "CorvaldImageData.h"

namespace pelmark
{
namespace
{
const nimbral::ui::EmbeddedImageGetter& imageGetter()
{
    // A function-local static is built once, at the first call, so static initialisation in
    // another file cannot meet it half made.
    static const nimbral::ui::EmbeddedImageGetter getter ("pelmark", { NIMBRAL_EMBEDDED_FILES (CorvaldImageData) });
    return getter;
}
}

const juce::StringArray& imageNames()
{
    static const juce::StringArray names {
        "background_gradient", "nimbral_logo", "corvald_logo",
        "amp_knob_strip", "overdrive_knob_strip", "tone_shaper_knob_strip", "tc_knob_strip", "limiter_knob_strip",
        "fx_big_knob_strip", "fx_small_knob_strip", "tube_animation_900", "amp_empty_1800", "amp_face",
        "stomp_808", "stomp_tone_shaper", "stomp_tc", "fx_delay", "fx_eq", "fx_limiter", "fx_reverb",
        "cab_2x12", "cab_4x12", "amp_switch_on", "amp_switch_off", "amp_red_switch_on", "amp_red_switch_off",
        "amp_black_switch_on", "amp_black_switch_off", "silver_switch_on", "silver_switch_off", "fx_led_on",
        "fx_led_off", "delay_switch_on", "delay_switch_off", "stomp_led_on", "stomp_led_off", "diode_on",
        "diode_off", "eq_fader_white", "eq_fader_red"
    };
    return names;
}

juce::int64 imageCacheHash (const juce::String& name)
{
    return imageGetter().cacheHash (name);
}

juce::Image getImage (const juce::String& name)
{
    // The table decides, not the embedded files: a name outside it is refused even where a
    // file of that name exists, and letter case counts.
    if (! imageNames().contains (name, false))
        return {};

    return imageGetter().getImage (name);
}

juce::Image getBackgroundImage()
{
    return getImage ("background_gradient");
}

std::unique_ptr<juce::Drawable> createDrawing (const juce::String& name)
{
    if (name != "tuner_icon" && name != "folder_icon")
        return {};

    int size = 0;
    // "tuner_icon" is looked up as "tuner_icon_svg". The joined string is a temporary that lives
    // to the end of the statement, long enough for the raw pointer taken from it.
    const auto* data = CorvaldImageData::getNamedResource ((name + "_svg").toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};

    return juce::Drawable::createFromImageData (data, (size_t) size);
}

void useCorvaldLook()
{
    nimbral::ui::FontSet::selectLayout (nimbral::ui::FontSet::Layout::corvald);
    nimbral::ui::ColourPalette::selectTable (nimbral::ui::ColourPalette::Table::corvald);
}
}
