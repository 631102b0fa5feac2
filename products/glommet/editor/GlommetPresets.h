#pragma once

// Glommet's presets as data and files: the twelve factory presets, the user presets folder,
// its listing in order of creation, and the reading and writing of user preset files (XML
// text). The editor carries out the preset operations with these.
//
// Files are outside input: a listing is bounded, a file too large or not a preset is refused,
// and a parameter value that is not a finite number is dropped (the parameter then takes its
// default, as an unlisted one does). Message thread.

#include "framework/ui/state/UserFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace glommet
{
/** The parameters a factory preset may list, in the parameter table's order ("tuner-pitch"
    is never listed). */
inline constexpr int numPresetParameters = 19;

struct FactoryPreset
{
    int id;
    /** UTF-8. */
    const char* name;
    /** One value a parameter; NaN: not listed (the parameter takes its default). */
    std::array<float, numPresetParameters> values;
    /** The embedded cabinet response that belongs to it, or "" (the picked name). */
    const char* responseName;
};

inline constexpr int numFactoryPresets = 12;
const std::array<FactoryPreset, numFactoryPresets>& factoryPresets();

/** The factory preset's text as a PARAMETERS element (one PARAM a listed parameter); none
    for an ID outside 1-12. */
std::unique_ptr<juce::XmlElement> createFactoryPresetXml (int id);

/** Documents/"Nimbral DSP"/"Glommet"/"Presets", created (with its parents) when it is not an
    existing folder. */
juce::File getPresetsFolder();

/** The user presets: the folder's files matching "*.xml" (no folders, not recursive), oldest
    first by creation, then by name; at most 2000 (the framework's listing). Names are
    accepted as the framework's preset files accept them. */
using nimbral::listUserPresetFiles;
using nimbral::isAcceptablePresetName;

/** The name a preset file stands for: its file name without the extension. */
juce::String presetNameOf (const juce::File& presetFile);

/** The file's PARAMETERS element: none when it is missing, larger than maximumPresetBytes
    or not XML. Parameter values that are not finite numbers are removed. */
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);
inline constexpr juce::int64 maximumPresetBytes = juce::int64 (128) << 20;

/** Writes the element as XML text (default header, line width 60, CR LF), replacing the file
    as a whole. */
bool writePresetFile (const juce::XmlElement& preset, const juce::File& file);
}
