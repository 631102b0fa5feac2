/*
 * Applies, saves, lists and deletes presets by exchanging the processor's whole parameter tree
 * with XML text. A choice in the box reaches applyPresetById, which hands factory IDs to
 * loadFactoryPreset and user IDs to loadUserPreset; both parse and check the text first, then
 * raise the loading flag, replace the tree and run the replacement hook. User IDs are positions in
 * userPresetNames, so a save or a removal has to scan the folder again before its IDs fit the
 * list. The mono switch is carried across every load.
 */
#include "products/tessaro/editor/TessaroPresets.h"

#include "framework/ui/state/UserFolders.h"
#include "products/tessaro/views/TessaroWidgets.h"

namespace tessaro
{
namespace
{
constexpr const char* monoID = "monoOn";
constexpr const char* skippedPresetName = "StandaloneState";

/** Raises the processor's preset-loading flag for its lifetime. */
struct PresetLoading
{
    // The exchange keeps the earlier value, so guards can nest: an inner one finds true and puts
    // true back, and the flag falls only when the outermost guard ends.
    explicit PresetLoading (NimbralGuitarAudioProcessor& p)
        : processor (p), previous (p.ignoreParameterChanges.exchange (true)) {}
    ~PresetLoading() { processor.ignoreParameterChanges = previous; }

    NimbralGuitarAudioProcessor& processor;
    const bool previous;
};
}

//==============================================================================
TessaroPresets::TessaroPresets (NimbralGuitarAudioProcessor& p, juce::File presetsFolder)
    : setParameter ([&p] (const juce::String& id, float value) { p.setParameterNotifyingHost (id, value); }),
      processor (p),
      folder (std::move (presetsFolder))
{
}

juce::File TessaroPresets::getPresetsFolder()
{
    return nimbral::productDocumentsFolder ("Tessaro").getChildFile ("Presets");
}

//==============================================================================
bool TessaroPresets::acceptsPresetBoxChange (const juce::String& displayedText) const
{
    // The flag test stops a load from starting another one through the box. The text test refuses
    // "Lead*", which is how the box shows a modified preset and not a new choice.
    return ! processor.ignoreParameterChanges.load() && ! displayedText.endsWithChar ('*');
}

// The IDs are stored before loading, so the replacement hook, which runs inside the loaders,
// already sees the new selection.
bool TessaroPresets::applyPresetById (int id, const juce::String& displayedText)
{
    currentPresetId = id;
    processor.selectedPresetId = id;

    // Read before a loader runs, since the loader replaces the tree behind this value.
    const float mono = processor.parameters.getRawParameterValue (monoID)->load();
    const bool monoOn = ! (mono == 0.0f);   // a value that is not a number counts as on

    if (isUserPresetId (id))
        loadUserPreset (displayedText);
    else
        loadFactoryPreset (id);

    // The loaders keep the switch already; this covers a tree that lost it. It is part of the
    // preset change, so it does not mark the preset as modified.
    if ((processor.parameters.getRawParameterValue (monoID)->load() != 0.0f) != monoOn)
    {
        // The loaders' own guards have ended by now, so the flag must be raised again around this
        // one change.
        const PresetLoading loading (processor);
        setParameter (monoID, monoOn ? 1.0f : 0.0f);
    }

    processor.isPresetModified = false;
    return isUserPresetId (id);
}

// Every check comes before the guard and the replacement, so a false return leaves the processor
// untouched.
bool TessaroPresets::loadFactoryPreset (int id)
{
    const auto& text = factoryPresetText (id);
    if (text.isEmpty())
        return false;

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->hasTagName (processor.parameters.state.getType()))
        return false;

    const PresetLoading loading (processor);
    replaceParameterState (juce::ValueTree::fromXml (*xml));
    notifyStateReplaced();
    return true;
}

// Only computes an ID and selects nothing. With two user presets the last ID is 38: forward from
// 38 gives 1, backward from 1 gives 38.
int TessaroPresets::stepPreset (bool forward) const
{
    const int last = getLastPresetId();
    const int s = processor.selectedPresetId.load();
    if (forward)
        return s == last ? 1 : s + 1;
    return s == 1 ? last : s - 1;
}

juce::ValueTree TessaroPresets::takePresetValuesSnapshot (const juce::String& displayedText) const
{
    const int s = processor.selectedPresetId.load();
    std::unique_ptr<juce::XmlElement> xml;

    // An ID of 0 takes this branch too, as everything below firstUserPresetId does.
    if (! isUserPresetId (s))
    {
        const auto& text = factoryPresetText (s);
        if (text.isNotEmpty())
            xml = juce::parseXML (text);
    }
    else if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles) > 0)
    {
        xml = readPresetFile (fileOf (presetNameFromBoxText (displayedText)));
    }

    // One test for both sources: no text, a failed parse and a foreign root tag all end as an
    // invalid tree.
    if (xml == nullptr || ! xml->hasTagName (processor.parameters.state.getType()))
        return {};
    return juce::ValueTree::fromXml (*xml);
}

//==============================================================================
void TessaroPresets::scanUserPresets()
{
    if (folder.getFullPathName().isEmpty())
        return;
    if (! folder.exists())
        folder.createDirectory();

    // The limit applies before the name filter below, so a name dropped there is not made up for
    // by a further file.
    const auto files = nimbral::listUserPresetFiles (folder, maximumUserPresets);
    userPresetNames.clearQuick();
    for (const auto& file : files)
    {
        // "StandaloneState", and a name the box could not show or load again, is left out.
        const auto name = file.getFileNameWithoutExtension();
        // Position n in this list is ID 37 + n. A skipped file leaves no gap: the next accepted
        // name takes its place.
        if (isAcceptablePresetName (name))
            userPresetNames.add (name);
    }
}

bool TessaroPresets::isAcceptablePresetName (const juce::String& name)
{
    return nimbral::isAcceptablePresetName (name) && name != skippedPresetName;
}

// An invalid File is the sign of refusal, which savePreset tests for by comparing with
// juce::File().
juce::File TessaroPresets::fileOf (const juce::String& name) const
{
    if (! isAcceptablePresetName (name) || folder.getFullPathName().isEmpty())
        return {};
    // The extension is appended, not exchanged, so "Lead 1.5" becomes "Lead 1.5.xml" and the scan
    // gets "Lead 1.5" back.
    return folder.getChildFile (name + ".xml");
}

std::optional<int> TessaroPresets::savePreset (const juce::String& name)
{
    const auto file = fileOf (name);
    if (file == juce::File() || ! folder.createDirectory().wasOk())
        return std::nullopt;

    if (! nimbral::writePresetText (file, createUserPresetText()))
        return std::nullopt;

    // The list is ordered by the files, so the new preset's ID is known only after a scan. Found
    // at index 3, it gets 37 + 3 = 40.
    scanUserPresets();
    const int index = userPresetNames.indexOf (name);
    if (index < 0)
        return std::nullopt;

    const int id = firstUserPresetId + index;
    currentPresetId = id;
    processor.selectedPresetId = id;
    processor.isPresetModified = false;
    return id;
}

juce::String TessaroPresets::createUserPresetText()
{
    const auto xml = processor.parameters.copyState().createXml();
    if (xml == nullptr)
        return {};
    // Added to the XML copy only; the live tree does not receive these attributes.
    processor.writeSoundAttributes (*xml);
    return xml->toString();
}

// The common gate for loading and for the snapshot, so both refuse the same files.
std::unique_ptr<juce::XmlElement> TessaroPresets::readPresetFile (const juce::File& file) const
{
    auto xml = nimbral::readPresetXml (file, maximumPresetFileBytes);
    if (xml == nullptr || ! NimbralGuitarAudioProcessor::allParameterValuesFinite (*xml))
        return nullptr;
    return xml;
}

bool TessaroPresets::loadUserPreset (const juce::String& name)
{
    const auto xml = readPresetFile (fileOf (name));
    if (xml == nullptr)
        return false;

    const PresetLoading loading (processor);
    // Comes before the parameter state, because updateAllFromParameters, which both branches below
    // reach, has to run with the new responses and tone match in place.
    processor.readSoundAttributes (*xml);

    if (xml->hasTagName (processor.parameters.state.getType()))
        replaceParameterState (juce::ValueTree::fromXml (*xml));
    else
        processor.updateAllFromParameters();   // the responses and tone match changed

    notifyStateReplaced();
    return true;
}

std::optional<int> TessaroPresets::removeCurrentPreset (const juce::String& displayedText)
{
    const auto file = fileOf (presetNameFromBoxText (displayedText));
    // Deleting is the last condition, so it is tried only once the folder and the file are known
    // to exist.
    if (! folder.isDirectory() || ! file.existsAsFile() || ! file.deleteFile())
        return std::nullopt;

    // Removing 39 selects 38. Removing 37 would give 36, a factory preset, so it gives 0 instead.
    const int id = currentPresetId - 1 < firstUserPresetId ? 0 : currentPresetId - 1;
    currentPresetId = id;
    processor.selectedPresetId = id;
    scanUserPresets();
    processor.isPresetModified = false;
    return id;
}

juce::String TessaroPresets::presetNameFromBoxText (const juce::String& displayedText)
{
    return displayedText.upToFirstOccurrenceOf ("*", false, false);
}

//==============================================================================
void TessaroPresets::replaceParameterState (juce::ValueTree state)
{
    // A parameter the preset does not store keeps its value (the tree would reset it to its
    // default). The mono switch belongs to the player's rig: it takes the current value
    // here, so it does not flip for a block between the replacement and its restoring.
    for (const auto& spec : parameterTable)
    {
        const juce::String id (spec.id);
        auto child = state.getChildWithProperty ("id", id);
        // A stored value other than mono's stands. Missing parameters and the mono switch go on to
        // take the current value below.
        if (child.isValid() && id != monoID)
            continue;
        if (! child.isValid())
        {
            child = juce::ValueTree ("PARAM");
            child.setProperty ("id", id, nullptr);
            state.appendChild (child, nullptr);
        }
        // The tree holds plain values, not normalised ones, and getRawParameterValue returns just
        // that.
        child.setProperty ("value", (double) processor.parameters.getRawParameterValue (id)->load(), nullptr);
    }

    processor.parameters.replaceState (state);
    processor.updateAllFromParameters();
}

void TessaroPresets::notifyStateReplaced()
{
    // Calling an empty std::function would throw, and the hook is optional.
    if (onStateReplaced)
        onStateReplaced();
}

//==============================================================================
void fillPresetList (TessaroPresetList& box, const juce::StringArray& userPresetNames)
{
    box.clear (juce::sendNotificationAsync);
    for (int bank = 0; bank < numFactoryBanks; ++bank)
        box.addCategory (factoryPresetBankNames[(size_t) bank], factoryPresetNamesOfBank (bank),
                         firstFactoryPresetIdOfBank (bank));
    box.fillCategorySubMenu (box.userSubMenu, userPresetNames.isEmpty() ? "User" : "User_category", userPresetNames,
                             TessaroPresets::firstUserPresetId);
}
}
