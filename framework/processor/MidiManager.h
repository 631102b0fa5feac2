#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

/** Something on screen that shows the MIDI key of one target (a control's MIDI menu label,
    a control wrapper). The MIDI manager updates it when an assignment is cleared or taken
    by another target. Message thread only; unregister before destruction. */
class MidiKeyDisplay
{
public:
    virtual ~MidiKeyDisplay() = default;
    /** Shows the key text ("C7", "P3" or "---"), without change notification. */
    virtual void showMidiKeyText (const juce::String& keyText) = 0;
};

/** Where a product keeps its MIDI map. */
struct MidiMapSetup
{
    /** The product folder under Documents/"Nimbral DSP" ("Brontak", "Mr Corvald"). */
    juce::String productName;
    /** The root element written to a new map file; empty gives the product name (blanks as
        "_") followed by "_MidiMap". Any root is accepted when reading. */
    juce::String rootElementName;
};

/** The product's MIDI map: which key (a controller "C<n>" or a program change "P<n>") drives
    which target (a parameter ID, "switch_preset_previous", "switch_preset_next", or
    "set_preset_" followed by a preset name with every blank written "-_-"), loaded from and
    saved to "MidiMap.xml" in the product folder.

    One manager exists per product and process, reached through a Holder. Its maps are
    changed and its file written on the message thread; the audio thread reads an immutable
    dispatch table through a DispatchView, which never locks, waits or allocates. A changed
    map is published by swapping in a new table; old tables are freed on the message thread
    once no reader can still hold them. */
class MidiManager
{
public:
    explicit MidiManager (const MidiMapSetup& setup);
    ~MidiManager();

    //==============================================================================
    /** A counted reference to the process-wide manager of one product. The first holder
        creates it (reading the map file), the last release deletes it. Acquisition takes a
        spin lock (20 tries, then yielding). */
    class Holder
    {
    public:
        explicit Holder (const MidiMapSetup& setup);
        Holder (const Holder& other);
        Holder& operator= (const Holder& other);
        ~Holder();

        MidiManager& operator*() const noexcept  { return *manager; }
        MidiManager* operator->() const noexcept { return manager; }
        MidiManager* get() const noexcept        { return manager; }

    private:
        MidiManager* manager = nullptr;
    };

    //==============================================================================
    // Message thread.

    /** Creates the folder and an empty map file when missing, then parses the file. */
    void loadMidiMapFile();
    /** Fills the target list and both maps from the parsed file. */
    void readMappings();

    /** Sets the file's attribute for the target to the key and rewrites the file (nothing
        while the map is unusable). The maps are not touched. */
    void setMapping (const juce::String& target, const juce::String& key);
    /** The target loses its key: maps, file attribute (kept, empty) and shown key. */
    void clearMapping (const juce::String& target);
    /** Every target that holds this key loses it, so that a key drives one target at a time. */
    void releaseKey (const juce::String& key);
    /** Completes MIDI learn: the key now drives the target, and only it. */
    void learnKey (const juce::String& target, const juce::String& key);

    /** The target's key, or "---" when it has none. */
    juce::String getMidiKeyText (const juce::String& target) const;
    juce::String getTargetForKey (const juce::String& key) const;
    juce::String getKeyForTarget (const juce::String& target) const;
    juce::StringArray getTargetList() const;

    /** True while the map file is missing or does not parse: nothing is written then. */
    bool isUnusable() const;
    juce::File getMapFile() const { return mapFile; }

    /** Displays register by target (several may show one target); the manager never owns
        them. A display must unregister before it is destroyed. */
    void registerMenu (const juce::String& target, MidiKeyDisplay* display);
    void unregisterMenu (MidiKeyDisplay* display);
    /** True while the display is registered for any target. */
    bool isRegistered (const MidiKeyDisplay* display) const;

    //==============================================================================
    // Audio thread.

    struct DispatchTable
    {
        std::array<juce::String, 128> controllerTargets;
        std::array<juce::String, 128> programTargets;
    };

    /** A scoped, lock-free read of the current dispatch table. Keep it only as long as the
        targets are used (one block); the strings it returns stay valid while it lives. */
    class DispatchView
    {
    public:
        explicit DispatchView (const MidiManager& owner) noexcept;
        ~DispatchView();
        DispatchView (const DispatchView&) = delete;
        DispatchView& operator= (const DispatchView&) = delete;

        /** The target of controller or program number n (0 to 127); empty when none. */
        const juce::String& controllerTarget (int n) const noexcept;
        const juce::String& programTarget (int n) const noexcept;

    private:
        const MidiManager& owner;
        const DispatchTable* table;
    };

    DispatchView readDispatchTable() const noexcept { return DispatchView (*this); }

    //==============================================================================
    static juce::String controllerKey (int controllerNumber) { return "C" + juce::String (controllerNumber); }
    static juce::String programKey (int programNumber)       { return "P" + juce::String (programNumber); }

    /** The preset action that selects a preset: "set_preset_" and the name with every blank
        written "-_-" (the dispatch writes them back). */
    static juce::String presetSelectionTarget (const juce::String& presetName)
    {
        return "set_preset_" + presetName.replace (" ", "-_-");
    }

    /** Targets become attribute names of the map file. A name that XML cannot hold as it is
        (a preset name with "&", ",", "|", a "diode-|-tube" style ID, non-ASCII text) is
        written as "_hex_" followed by the hexadecimal UTF-8 bytes of the target, and read
        back to the same target; plain names are written unchanged. */
    static juce::String targetToAttributeName (const juce::String& target);
    static juce::String attributeNameToTarget (const juce::String& attributeName);

private:
    void publishDispatchTable();
    void freeRetiredTables();
    void writeDocument();
    void showKeyOnDisplays (const juce::String& target, const juce::String& keyText);

    const juce::String rootElementName;
    const juce::File folder;
    const juce::File mapFile;

    mutable juce::CriticalSection mapLock;   // message-thread side only; the audio thread never takes it
    juce::StringArray targetList;
    std::map<juce::String, juce::String> keyToTarget;
    std::map<juce::String, juce::String> targetToKey;
    std::multimap<juce::String, MidiKeyDisplay*> menuRegistry;
    std::unique_ptr<juce::XmlElement> document;
    bool unusable = true;

    std::atomic<DispatchTable*> currentTable { nullptr };
    mutable std::atomic<int> activeReaders { 0 };
    std::vector<std::unique_ptr<DispatchTable>> retiredTables;

    JUCE_DECLARE_NON_COPYABLE (MidiManager)
};
