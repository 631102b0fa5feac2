#pragma once

// Mr Corvald's pictures and drawings, embedded at build time by the image generator. A
// picture is decoded on first use into JUCE's process-wide image cache under the hash of
// "<name>@pelmark_assets", so every editor of the process and every widget showing it shares
// one decoded image. Names are compared exactly. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pelmark
{
/** The editor's pictures by name ("amp_knob_strip", "fx_led_on", ...). A name that is not one
    of them, or data that does not decode, gives an invalid image and caches nothing. */
juce::Image getImage (const juce::String& name);

/** "background_gradient". */
juce::Image getBackgroundImage();

/** The cache key's hash of a picture name. */
juce::int64 imageCacheHash (const juce::String& name);

/** Every picture name, in the order of the product's image table. */
const juce::StringArray& imageNames();

/** The drawings: "tuner_icon" (view box 400 x 400) and "folder_icon" (24 x 24, black). Null
    for any other name. */
std::unique_ptr<juce::Drawable> createDrawing (const juce::String& name);

/** A picture fetched by name when it is first drawn: an editor opens without decoding the
    pictures of the sections it does not show. */
class LazyImage
{
public:
    LazyImage() = default;
    explicit LazyImage (juce::String pictureName) : name (std::move (pictureName)) {}

    void setName (const juce::String& pictureName)   { name = pictureName; image = {}; }
    const juce::String& getName() const noexcept     { return name; }

    /** The picture (invalid for an unknown name). */
    const juce::Image& get() const
    {
        if (! image.isValid() && name.isNotEmpty())
            image = getImage (name);
        return image;
    }

private:
    juce::String name;
    mutable juce::Image image;
};

/** Selects the older widget generation's fonts and colours that the editor draws with. Call
    before the first widget that holds the shared fonts or palette is built. */
void useCorvaldLook();
}
