#pragma once

// Tessaro's presets as the editor uses them, without the widgets: the item IDs of the preset
// box (factory 1..36, user presets from 37 in list order, 0 for none), applying a chosen
// entry, stepping, the snapshot of the selected preset's values, and the user preset files.
//
// User presets are XML files lying directly in Documents/Nimbral DSP/Tessaro/Presets, one per
// preset, named after it with ".xml" (a file "StandaloneState.xml" is never listed). Each
// holds the parameter tree's state plus the user's impulse responses, reverb choice and
// tone-match capture as root attributes (NimbralGuitarAudioProcessor::writeSoundAttributes).
// They are listed oldest first by creation time, files of the same time by name, so the
// list, and with it the stored preset ID, is the same at every scan; a file whose name could
// not be typed as a preset name is not listed.
//
// Every preset file is outside input: a missing, unreadable, truncated, oversized or
// malformed file, or one whose values are not numbers, changes nothing.
//
// Thread: message thread only. Loading raises the processor's ignoreParameterChanges (the
// preset-loading flag) so that the resulting parameter changes do not count as edits.

#include "products/tessaro/editor/TessaroFactoryPresets.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

#include <functional>
#include <optional>

namespace tessaro
{
class TessaroPresetList;

class TessaroPresets
{
public:
    static constexpr int firstUserPresetId = numFactoryPresets + 1;
    /** Larger files are refused unread. A preset with four cabinet responses, a long reverb
        and the tone-match capture stays far below this. */
    static constexpr juce::int64 maximumPresetFileBytes = 64 * 1024 * 1024;
    /** At most this many files of the folder are listed. */
    static constexpr int maximumUserPresets = 2000;

    /** The folder is normally getPresetsFolder(); nothing is created until a scan or save. */
    explicit TessaroPresets (NimbralGuitarAudioProcessor& processor, juce::File presetsFolder = getPresetsFolder());

    /** Runs after every replacement of the parameter state, while the loading flag is still
        raised (the editor's refreshFromState). The DSP has been brought in line already. */
    std::function<void()> onStateReplaced;

    /** Sets a parameter from the editor inside one change gesture (the editor's
        setParameterFromEditor). The processor's setParameterNotifyingHost by default. */
    std::function<void (const juce::String& parameterID, float plainValue)> setParameter;

    /** Documents/Nimbral DSP/Tessaro/Presets; creates nothing. */
    static juce::File getPresetsFolder();
    const juce::File& getFolder() const noexcept { return folder; }

    //==============================================================================
    // The preset box.

    static bool isUserPresetId (int id) noexcept { return id >= firstUserPresetId; }
    /** The highest item ID in the box: 36 + the number of user presets. */
    int getLastPresetId() const noexcept { return firstUserPresetId - 1 + userPresetNames.size(); }
    /** The ID last chosen in the box. */
    int currentPresetId = 0;

    /** Whether a change the box reports is to be applied: not while a preset is loading, and
        never for a text ending in "*" (a modified preset's name, or "NEW PRESET*"). */
    bool acceptsPresetBoxChange (const juce::String& displayedText) const;

    /** Applies the chosen entry: stores the ID (here and as the processor's
        selectedPresetId), loads the factory preset or the user preset named by the box's
        text, keeps the mono switch as it was, and clears isPresetModified. Returns whether
        REMOVE is to be enabled (a user preset is chosen). An ID that stands for nothing
        changes nothing else. */
    bool applyPresetById (int id, const juce::String& displayedText);

    /** Replaces the parameter state with factory preset `id` (1..36). The tree keeps the
        root's attributes as properties; responses, reverb and tone match stay as they are.
        False (nothing changed) for another ID. */
    bool loadFactoryPreset (int id);

    /** The ID the box is to select (with an asynchronous notification) for "next" or
        "previous", from the processor's selectedPresetId: wraps from the last entry to 1 and
        from 1 to the last. From 0, forward gives 1 and backward -1 (no item). */
    int stepPreset (bool forward) const;

    /** The stored values of the processor's selected preset: its factory text, or the user
        file named by the box's text (up to a "*"). Invalid when there is none or it does not
        read as a "PARAMETERS" document. */
    juce::ValueTree takePresetValuesSnapshot (const juce::String& displayedText) const;

    //==============================================================================
    // User preset files.

    /** The names found by the last scan, in list order (the n-th has ID 37 + n). */
    const juce::StringArray& getUserPresetNames() const noexcept { return userPresetNames; }

    /** Creates the folder when it is missing and lists its presets. */
    void scanUserPresets();

    /** A name the user typed can name a preset file: one the framework's preset files
        accept (no path separator, "..", "*" or control character, not blank), and not
        "StandaloneState". */
    static bool isAcceptablePresetName (const juce::String& name);

    /** Writes the current sound as the user preset `name` (replacing a preset of that name),
        scans again and selects it: the returned ID is the processor's selectedPresetId and
        the one the box is to select (with an asynchronous notification, which then applies
        it); isPresetModified is cleared. A refused name or a failed write returns nothing
        and changes nothing: a file of that name stays as it was. */
    std::optional<int> savePreset (const juce::String& name);

    /** Applies the user preset file of that name: the sound attributes (responses, reverb
        choice, tone match), then, for a "PARAMETERS" document, the parameter state. False
        when the file is missing, refused or does not parse (nothing changed). */
    bool loadUserPreset (const juce::String& name);

    /** Deletes the user preset named by the box's text (up to a "*"). Returns the ID the box
        is to select next (the preceding user preset, or 0 after the first one), which is
        also the new selectedPresetId; nothing when there is no such file or it cannot be
        deleted. Scans again. */
    std::optional<int> removeCurrentPreset (const juce::String& displayedText);

    /** The text savePreset writes: the tree's state (its root properties first), the sound
        attributes, one PARAM per parameter; JUCE's default XML text format. */
    juce::String createUserPresetText();

    /** The box's text up to its first "*" (all of it when there is none). */
    static juce::String presetNameFromBoxText (const juce::String& displayedText);

private:
    /** The preset file of a name, or an invalid file for an unacceptable name. */
    juce::File fileOf (const juce::String& name) const;
    std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file) const;
    /** Makes `state` the tree's state, the mono switch kept, and brings the DSP in line. */
    void replaceParameterState (juce::ValueTree state);
    void notifyStateReplaced();

    NimbralGuitarAudioProcessor& processor;
    const juce::File folder;
    juce::StringArray userPresetNames;
};

/** Refills the preset box: clears it (asynchronous notification), adds the six factory banks
    with their first IDs, then the user presets as the "User" category from ID 37. */
void fillPresetList (TessaroPresetList& box, const juce::StringArray& userPresetNames);
}
