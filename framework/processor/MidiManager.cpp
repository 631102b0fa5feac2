/*
 * Keeps a two-way map between targets and MIDI keys, stored as the attributes of one XML element
 * and shared by reference count among holders of the same file path. An edit changes the look-up
 * maps, the document, the file and the registered displays under mapLock, then publishes a freshly
 * built dispatch table. Readers of that table take no lock: they count themselves in, load the
 * pointer and count themselves out. Replaced tables wait in a retired list until no reader is
 * counted.
 */
#include "framework/processor/MidiManager.h"

#include "framework/ui/state/StateBlob.h"
#include "framework/ui/state/UserFolders.h"

namespace
{
/** A map file larger than this is not a map this product wrote: it is left alone, unread. */
constexpr juce::int64 maxMapFileBytes = 4 * 1024 * 1024;

// Marks an attribute name whose remainder is the target's UTF-8 bytes in hex. A target that itself
// begins with this prefix is encoded too, so that reading it back is unambiguous.
const juce::String encodedPrefix ("_hex_");

// "My Synth" becomes "My_Synth_MidiMap", since an XML element name cannot hold a blank.
juce::String defaultRootName (const juce::String& productName)
{
    return productName.replaceCharacter (' ', '_') + "_MidiMap";
}

bool isPlainNameStart (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isPlainNameBody (juce::juce_wchar c)
{
    return isPlainNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/** Names that both JUCE's writer and its reader take as they are (ASCII only: the reader's
    idea of a letter beyond ASCII depends on the C locale). */
bool isPlainAttributeName (const juce::String& name)
{
    if (name.isEmpty() || ! isPlainNameStart (name[0]))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isPlainNameBody (*p))
            return false;

    return true;
}

/** "C" or "P" followed by 0 to 127 written the way the dispatch writes it; -1 otherwise. */
int numberOfCanonicalKey (const juce::String& key, juce::juce_wchar kind)
{
    if (key.length() < 2 || key.length() > 4 || key[0] != kind)
        return -1;

    const auto digits = key.substring (1);
    if (! digits.containsOnly ("0123456789"))
        return -1;

    // At most three digits get this far, so the conversion cannot overflow. Writing the number
    // back rejects leading zeros: "C07" reads as 7, which is written "7" and not "07".
    const auto n = digits.getIntValue();
    return (n >= 0 && n <= 127 && juce::String (n) == digits) ? n : -1;
}

//==============================================================================
struct HolderEntry
{
    std::unique_ptr<MidiManager> manager;
    int count = 0;
};

juce::SpinLock& holderLock()
{
    static juce::SpinLock lock;
    return lock;
}

/** Guarded by holderLock. Keyed by the map file's full path. */
std::map<juce::String, HolderEntry>& holderEntries()
{
    static std::map<juce::String, HolderEntry> entries;
    return entries;
}

juce::File mapFileFor (const MidiMapSetup& setup)
{
    return nimbral::productDocumentsFolder (setup.productName).getChildFile ("MidiMap.xml");
}

MidiManager* acquireManager (const MidiMapSetup& setup)
{
    // Held while the manager is built, file reading included, so that two holders arriving
    // together cannot both build one. Later holders of the path share the first one's manager,
    // whatever root element name their own setup gives.
    const juce::SpinLock::ScopedLockType sl (holderLock());
    auto& entry = holderEntries()[mapFileFor (setup).getFullPathName()];
    if (entry.count++ == 0)
        entry.manager = std::make_unique<MidiManager> (setup);
    return entry.manager.get();
}

void acquireExisting (MidiManager* manager)
{
    // The caller already has a live holder of this manager, so the entry exists and only its count
    // moves.
    const juce::SpinLock::ScopedLockType sl (holderLock());
    ++holderEntries()[manager->getMapFile().getFullPathName()].count;
}

void releaseManager (MidiManager* manager)
{
    // Declared outside the locked scope so that the manager is destroyed after the lock is
    // released. By then its entry is gone, and a new holder of the same path builds a fresh
    // manager.
    std::unique_ptr<MidiManager> toDelete;
    {
        const juce::SpinLock::ScopedLockType sl (holderLock());
        auto& entries = holderEntries();
        auto it = entries.find (manager->getMapFile().getFullPathName());
        if (it == entries.end())
            return;
        if (--it->second.count == 0)
        {
            toDelete = std::move (it->second.manager);
            entries.erase (it);
        }
    }
}
}

//==============================================================================
MidiManager::Holder::Holder (const MidiMapSetup& setup) : manager (acquireManager (setup)) {}

MidiManager::Holder::Holder (const Holder& other) : manager (other.manager)
{
    acquireExisting (manager);
}

MidiManager::Holder& MidiManager::Holder::operator= (const Holder& other)
{
    // Assigning a holder of the same manager, itself included, leaves the count as it is.
    if (manager != other.manager)
    {
        acquireExisting (other.manager);
        releaseManager (manager);
        manager = other.manager;
    }
    return *this;
}

MidiManager::Holder::~Holder()
{
    releaseManager (manager);
}

//==============================================================================
MidiManager::MidiManager (const MidiMapSetup& setup)
    : rootElementName (setup.rootElementName.isNotEmpty() ? setup.rootElementName
                                                           : defaultRootName (setup.productName)),
      folder (nimbral::productDocumentsFolder (setup.productName)),
      mapFile (mapFileFor (setup))
{
    // The order matters: readMappings walks the document parsed here. It also publishes the first
    // dispatch table, even when the file gave no mappings.
    loadMidiMapFile();
    readMappings();
}

MidiManager::~MidiManager()
{
    // No DispatchView may be alive at this point: it would be left with a freed table and would
    // count itself out of a destroyed manager.
    delete currentTable.exchange (nullptr);
    retiredTables.clear();
}

void MidiManager::loadMidiMapFile()
{
    const juce::ScopedLock sl (mapLock);

    if (! folder.isDirectory())
        folder.createDirectory();

    // An empty map is written only where nothing has this path. A folder of that name is left
    // alone, and the map then ends up unusable.
    if (! mapFile.existsAsFile() && ! mapFile.exists())
        juce::XmlElement (rootElementName).writeTo (mapFile);

    document.reset();
    juce::MemoryBlock data;
    if (mapFile.existsAsFile() && mapFile.getSize() <= maxMapFileBytes && mapFile.loadFileAsData (data))
        document = nimbral::parseUntrustedXml (data.getData(), data.getSize());

    // An unusable map is not written back, so a file that is too large or cannot be parsed keeps
    // its contents. Keys can still be learned, but they last only as long as this manager.
    unusable = (document == nullptr);
}

void MidiManager::readMappings()
{
    {
        const juce::ScopedLock sl (mapLock);

        if (! mapFile.existsAsFile())
            unusable = true;

        if (! unusable && document != nullptr)
        {
            for (int i = 0; i < document->getNumAttributes(); ++i)
                targetList.add (attributeNameToTarget (document->getAttributeName (i)));

            for (int i = 0; i < targetList.size(); ++i)
            {
                // If the file gives one key to two targets, both keep it in targetToKey while
                // keyToTarget holds the later one. The empty key of an unmapped target is entered
                // too, but publishDispatchTable passes over it.
                const auto& target = targetList[i];
                const auto key = document->getStringAttribute (targetToAttributeName (target));
                keyToTarget[key] = target;
                targetToKey[target] = key;
            }
        }
    }

    publishDispatchTable();
}

void MidiManager::writeDocument()
{
    if (! unusable && document != nullptr)
        document->writeTo (mapFile);
}

void MidiManager::setMapping (const juce::String& target, const juce::String& key)
{
    if (target.isEmpty())
        return;

    const juce::ScopedLock sl (mapLock);
    if (unusable || document == nullptr)
        return;

    // Only the document and the file change here; the look-up maps are the caller's part. An empty
    // key keeps its attribute, so the target is still listed at the next load.
    document->setAttribute (targetToAttributeName (target), key);
    writeDocument();
}

void MidiManager::clearMapping (const juce::String& target)
{
    {
        const juce::ScopedLock sl (mapLock);

        if (auto t = targetToKey.find (target); t != targetToKey.end())
        {
            // The key may belong to another target by now. With A and B both on C7 in the file, C7
            // leads to B, and clearing A must leave that alone.
            if (auto k = keyToTarget.find (t->second); k != keyToTarget.end() && k->second == target)
                k->second.clear();
            t->second.clear();
        }

        // setMapping takes mapLock again, which works because a juce::CriticalSection is
        // re-entrant.
        setMapping (target, {});
        showKeyOnDisplays (target, "---");
    }

    publishDispatchTable();
}

void MidiManager::releaseKey (const juce::String& key)
{
    if (key.isEmpty())
        return;

    {
        const juce::ScopedLock sl (mapLock);

        // Collected from targetToKey because several targets can share a key, while keyToTarget
        // knows only one of them.
        juce::StringArray losers;
        for (auto& [target, k] : targetToKey)
            if (k == key)
                losers.add (target);

        for (const auto& target : losers)
        {
            targetToKey[target].clear();
            setMapping (target, {});
            showKeyOnDisplays (target, "---");
        }

        if (auto k = keyToTarget.find (key); k != keyToTarget.end() && losers.contains (k->second))
            k->second.clear();
    }

    publishDispatchTable();
}

void MidiManager::learnKey (const juce::String& target, const juce::String& key)
{
    if (target.isEmpty() || key.isEmpty())
        return;

    {
        const juce::ScopedLock sl (mapLock);

        // Taking the key from its holders and then dropping the target's old key leaves the two
        // pointing only at each other. With gain on C7 and pan on C10, learning C10 for gain
        // clears pan, then empties C7's entry, then joins C10 and gain. releaseKey publishes as
        // well, so readers may briefly find the key without a target.
        releaseKey (key);

        if (auto t = targetToKey.find (target); t != targetToKey.end() && t->second.isNotEmpty())
            if (auto k = keyToTarget.find (t->second); k != keyToTarget.end() && k->second == target)
                k->second.clear();

        keyToTarget[key] = target;
        targetToKey[target] = key;
        setMapping (target, key);
        showKeyOnDisplays (target, key);
    }

    publishDispatchTable();
}

juce::String MidiManager::getMidiKeyText (const juce::String& target) const
{
    const auto key = getKeyForTarget (target);
    return key.isEmpty() ? juce::String ("---") : key;
}

juce::String MidiManager::getTargetForKey (const juce::String& key) const
{
    const juce::ScopedLock sl (mapLock);
    // A released key keeps an entry with an empty target, so it gives the same answer as a key
    // never seen.
    auto it = keyToTarget.find (key);
    return it != keyToTarget.end() ? it->second : juce::String();
}

juce::String MidiManager::getKeyForTarget (const juce::String& target) const
{
    const juce::ScopedLock sl (mapLock);
    auto it = targetToKey.find (target);
    return it != targetToKey.end() ? it->second : juce::String();
}

juce::StringArray MidiManager::getTargetList() const
{
    const juce::ScopedLock sl (mapLock);
    return targetList;
}

bool MidiManager::isUnusable() const
{
    const juce::ScopedLock sl (mapLock);
    return unusable;
}

void MidiManager::registerMenu (const juce::String& target, MidiKeyDisplay* display)
{
    if (display == nullptr)
        return;

    const juce::ScopedLock sl (mapLock);
    // A target may have several displays, and a display several targets, but each pair is entered
    // once so that a change is shown once. The pointers are not owned: a display must be
    // unregistered before it is destroyed.
    const auto range = menuRegistry.equal_range (target);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == display)
            return;
    menuRegistry.emplace (target, display);
}

void MidiManager::unregisterMenu (MidiKeyDisplay* display)
{
    const juce::ScopedLock sl (mapLock);
    for (auto it = menuRegistry.begin(); it != menuRegistry.end();)
        it = (it->second == display) ? menuRegistry.erase (it) : std::next (it);
}

bool MidiManager::isRegistered (const MidiKeyDisplay* display) const
{
    const juce::ScopedLock sl (mapLock);
    for (const auto& entry : menuRegistry)
        if (entry.second == display)
            return true;
    return false;
}

void MidiManager::showKeyOnDisplays (const juce::String& target, const juce::String& keyText)
{
    // Called with mapLock held. A display must not unregister itself from showMidiKeyText, as that
    // would erase the entry this loop stands on.
    const auto range = menuRegistry.equal_range (target);
    for (auto it = range.first; it != range.second; ++it)
        it->second->showMidiKeyText (keyText);
}

//==============================================================================
void MidiManager::publishDispatchTable()
{
    auto table = std::make_unique<DispatchTable>();
    {
        const juce::ScopedLock sl (mapLock);
        for (const auto& [key, target] : keyToTarget)
        {
            // Keys in any other form, such as "C07" or "C128", stay in the maps and the file but
            // never reach the dispatch.
            if (const auto c = numberOfCanonicalKey (key, 'C'); c >= 0)
                table->controllerTargets[(size_t) c] = target;
            else if (const auto p = numberOfCanonicalKey (key, 'P'); p >= 0)
                table->programTargets[(size_t) p] = target;
        }
    }

    // The table is complete before the swap and is not altered after it. The old one is retired
    // rather than deleted because a reader may still be using it; if so, it waits for a later
    // publish or the destructor.
    if (auto* old = currentTable.exchange (table.release()))
        retiredTables.emplace_back (old);

    freeRetiredTables();
}

void MidiManager::freeRetiredTables()
{
    // A reader announces itself before it loads the table pointer, so once the count reads
    // zero after the swap, no reader can hold a retired table.
    if (activeReaders.load() == 0)
        retiredTables.clear();
}

MidiManager::DispatchView::DispatchView (const MidiManager& m) noexcept : owner (m)
{
    // Loading first would let the table be retired and freed before this reader is counted. The
    // default sequentially consistent order matters too: with a weaker one the publisher could
    // read zero while this reader still gets the old pointer.
    owner.activeReaders.fetch_add (1);
    table = owner.currentTable.load();
}

MidiManager::DispatchView::~DispatchView()
{
    owner.activeReaders.fetch_sub (1);
}

namespace
{
/** The target of a key nothing is learned for. Made as the library loads: a static of the
    look-ups themselves would be made on the audio thread's first look-up, and registering its
    destructor there may allocate. */
const juce::String noDispatchTarget;
}

const juce::String& MidiManager::DispatchView::controllerTarget (int n) const noexcept
{
    // The reference into the table is good only while the view lives. A number out of range gives
    // the shared empty target, which the dispatch treats as unmapped.
    return (table != nullptr && n >= 0 && n < 128) ? table->controllerTargets[(size_t) n] : noDispatchTarget;
}

const juce::String& MidiManager::DispatchView::programTarget (int n) const noexcept
{
    return (table != nullptr && n >= 0 && n < 128) ? table->programTargets[(size_t) n] : noDispatchTarget;
}

//==============================================================================
juce::String MidiManager::targetToAttributeName (const juce::String& target)
{
    if (isPlainAttributeName (target) && ! target.startsWith (encodedPrefix))
        return target;

    // The target "a b" becomes "_hex_612062"; a group size of 0 keeps blanks out of the digits.
    return encodedPrefix + juce::String::toHexString (target.toRawUTF8(), (int) target.getNumBytesAsUTF8(), 0);
}

juce::String MidiManager::attributeNameToTarget (const juce::String& attributeName)
{
    if (! attributeName.startsWith (encodedPrefix))
        return attributeName;

    const auto hex = attributeName.substring (encodedPrefix.length());
    // A name that is not whole bytes of lower-case hex, as the writer produces, is taken as it
    // stands.
    if (hex.isEmpty() || hex.length() % 2 != 0 || ! hex.containsOnly ("0123456789abcdef"))
        return attributeName;

    juce::MemoryBlock bytes;
    bytes.loadFromHexString (hex);
    // A zero byte would end the string early, so such a name is left undecoded, as is one whose
    // bytes are not UTF-8.
    if (! nimbral::isValidUtf8 (bytes.getData(), bytes.getSize())
        || std::memchr (bytes.getData(), 0, bytes.getSize()) != nullptr)
        return attributeName;

    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}
