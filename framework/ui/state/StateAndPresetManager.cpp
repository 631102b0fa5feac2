/*
 * Turns a processor's parameter tree into saved state and back, for the host and for preset files,
 * and keeps the user preset list in step between instances that share a presets folder. getState
 * and setState serve both uses; loading and saving a user preset work out its name and file, then
 * go through them. Parameter changes may arrive on the audio thread, so they only move an atomic
 * mark and post a message there; the "*" joins the name when it is next read. Where both are held,
 * the shared list lock is taken before presetLock. User presets can be found only after
 * initialise.
 */
#include "framework/ui/state/StateAndPresetManager.h"

#include "framework/ui/presets/PresetManagerComponent.h"

#include "framework/ui/state/StateBlob.h"
#include "framework/ui/state/UserFolders.h"

#include <map>

namespace
{
const juce::Identifier presetNameId ("PresetName");
const juce::Identifier presetWasModifiedId ("presetWasModified");
const juce::Identifier lastUIWidthId ("lastUIWidth");
const juce::Identifier lastUIHeightId ("lastUIHeight");

/** Preset files larger than this are refused rather than read into memory. A state holding
    a long user impulse response as base-64 WAV stays far below it. */
constexpr juce::int64 maxPresetFileBytes = 64 * 1024 * 1024;

/** The user presets of one product (one presets folder) in this process: every preset file
    found, and every live store that shows them. */
struct SharedPresetList
{
    // A fresh scan is sorted, but a newly saved preset is appended at the end until the next
    // differing scan replaces the array. The manager pointers are not owned: each store adds
    // itself in initialise and takes itself out in its destructor.
    juce::StringArray paths;
    juce::Array<StateAndPresetManager*> managers;
};

// A juce::CriticalSection is re-entrant, which this code relies on: rebuildUserPresetList takes
// this lock again while initialise or rebuildAllManagers already holds it.
juce::CriticalSection& presetListLock()
{
    static juce::CriticalSection lock;
    return lock;
}

/** Guarded by presetListLock. Keyed by the presets folder's full path. */
std::map<juce::String, SharedPresetList>& sharedPresetLists()
{
    static std::map<juce::String, SharedPresetList> lists;
    return lists;
}

// With "A*B*", cutting at the first mark gives "A" and at the last gives "A*B"; a name without a
// mark comes back whole.
juce::String cutAtMark (const juce::String& name, bool atFirst)
{
    const auto mark = atFirst ? name.indexOfChar ('*') : name.lastIndexOfChar ('*');
    return mark >= 0 ? name.substring (0, mark) : name;
}

/** A preset or category name becomes one file or folder name directly inside its parent:
    separators and the two relative names would lead elsewhere. */
bool isUsableFileName (const juce::String& name)
{
    // trim() only tests for a blank name; outer spaces are not removed from the name that is used.
    return name.trim().isNotEmpty() && name != "." && name != ".."
        && ! name.containsAnyOf ("/\\") && ! name.containsChar (0);
}

juce::StringArray scanPresetFiles (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*.xml",
                                                juce::File::FollowSymlinks::noCycles))
        paths.add (f.getFullPathName());
    // Sorted without regard to case, so that initialise can compare a scan with the stored list
    // and find no difference when only the directory order changed.
    paths.sort (true);
    return paths;
}
}

//==============================================================================
StateAndPresetManager::StateAndPresetManager (juce::AudioProcessor& processorToUse,
                                              juce::AudioProcessorValueTreeState& parameterTree,
                                              const juce::StringArray& ids,
                                              juce::UndoManager* undo,
                                              Options optionsToUse)
    : lastUIWidth (optionsToUse.defaultUIWidth),
      defaultUIWidth (optionsToUse.defaultUIWidth),
      lastUIHeight (optionsToUse.defaultUIHeight),
      defaultUIHeight (optionsToUse.defaultUIHeight),
      undoManager (undo),
      processor (processorToUse),
      parameters (parameterTree),
      parameterIDs (ids),
      options (std::move (optionsToUse)),
      presetsFolder (nimbral::productDocumentsFolder (options.productFolderName.isNotEmpty()
                                                          ? options.productFolderName
                                                          : processorToUse.getName())
                         .getChildFile ("Presets")),
      browserUpdates ([this] (const BrowserMessage& m) { applyBrowserUpdate (m); })
{
    // Parameter callbacks can arrive from here on, so this comes after the members they use are
    // initialised.
    for (const auto& id : parameterIDs)
        parameters.addParameterListener (id, this);
}

StateAndPresetManager::~StateAndPresetManager()
{
    {
        // Leaving the list under its lock comes first: rebuildAllManagers holds the same lock for
        // its whole loop, so it cannot call a store that is being destroyed. find() is used
        // because operator[] would create an entry for a store that was never initialised.
        const juce::ScopedLock sl (presetListLock());
        auto& lists = sharedPresetLists();
        if (auto it = lists.find (presetsFolder.getFullPathName()); it != lists.end())
            it->second.managers.removeAllInstancesOf (this);
    }

    for (const auto& id : parameterIDs)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
void StateAndPresetManager::initialise()
{
    addFactoryPresetNames();

    if (! presetsFolder.isDirectory())
        presetsFolder.createDirectory();

    // The disk is scanned before the list lock is taken, so other instances do not wait for it.
    const auto found = presetsFolder.isDirectory() ? scanPresetFiles (presetsFolder) : juce::StringArray();
    const auto key = presetsFolder.getFullPathName();

    const juce::ScopedLock sl (presetListLock());
    auto& shared = sharedPresetLists()[key];

    // Stores already registered are rebuilt only when the folder's content differs from what they
    // show. This store is rebuilt at the end in either case, since its own list may still be
    // empty.
    if (found != shared.paths)
    {
        shared.paths = found;
        for (auto* m : shared.managers)
            m->rebuildUserPresetList();
    }

    if (! registered)
    {
        shared.managers.addIfNotAlreadyThere (this);
        registered = true;
    }

    rebuildUserPresetList();
}

// Copies the shared paths under one lock and fills userPresets under the other, then notifies
// after presetLock is released. A path ending in "Bass/Deep.xml" becomes the name "Deep"; the
// folder stays readable from the path.
void StateAndPresetManager::rebuildUserPresetList()
{
    juce::StringArray paths;
    {
        const juce::ScopedLock sl (presetListLock());
        paths = sharedPresetLists()[presetsFolder.getFullPathName()].paths;
    }

    {
        const juce::ScopedLock sl (presetLock);
        userPresets.clearQuick();
        for (const auto& path : paths)
            userPresets.add ({ juce::File (path).getFileNameWithoutExtension(), path });
    }

    notifyBrowser (BrowserUpdate::refresh);
}

void StateAndPresetManager::rebuildAllManagers (const juce::String& folderKey)
{
    // Held across the whole loop so that no store can unregister, and be destroyed, between being
    // read from the array and being called.
    const juce::ScopedLock sl (presetListLock());
    for (auto* m : sharedPresetLists()[folderKey].managers)
        m->rebuildUserPresetList();
}

//==============================================================================
void StateAndPresetManager::getState (juce::MemoryBlock& destination, bool forHost)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock sl (stateLock);
        copy = parameters.copyState();   // flushes and copies under the tree's own lock
    }

    // The name is written without its modified mark, replacing any name the tree kept from an
    // earlier load. Only the copy is changed, and no undo step is recorded.
    copy.setProperty (presetNameId, storedPresetName(), nullptr);

    auto xml = copy.createXml();
    if (xml == nullptr)
        return;

    if (forHost)
    {
        xml->setAttribute (lastUIWidthId, lastUIWidth.load());
        if (options.keepsUIHeight)
            xml->setAttribute (lastUIHeightId, lastUIHeight.load());
        // The mark travels as its own attribute: "Warm*" is stored as the name "Warm" with 1, and
        // setState joins the two again.
        xml->setAttribute (presetWasModifiedId, isPresetModified() ? 1 : 0);
    }
    else
    {
        // A preset carries no editor or modified attributes, even when the tree held some.
        xml->removeAttribute (lastUIWidthId);
        xml->removeAttribute (lastUIHeightId);
        xml->removeAttribute (presetWasModifiedId);
    }

    writeProductState (*xml);
    nimbral::StateBlob::write (*xml, destination);
}

// Data that cannot be read, or whose root tag is not the parameter tree's type, leaves the
// parameters and the name alone. For a preset the name is not set here: the caller has to set it
// beforehand.
void StateAndPresetManager::setState (const void* data, int sizeInBytes, bool fromHost)
{
    auto xml = sizeInBytes > 0 ? nimbral::StateBlob::read (data, (size_t) sizeInBytes) : nullptr;

    if (xml != nullptr)
    {
        // The flags are set and cleared under stateLock: a load on another thread (a host's
        // beside an editor's preset load) waits here and never clears them during this one.
        const juce::ScopedLock sl (stateLock);
        // Exactly one flag is raised, and it must be up before replaceState: the parameter
        // callbacks that causes would otherwise mark the freshly loaded state as modified.
        loadingHostState = fromHost;
        loadingPreset = ! fromHost;

        if (xml->hasTagName (parameters.state.getType()))
        {
            const auto storedName = xml->getStringAttribute (presetNameId);

            // Product data is read, and onStateLoaded runs, while the parameters still hold their
            // old values; replaceState comes last.
            readProductState (*xml);
            onStateLoaded();

            if (fromHost)
            {
                // A host state without a stored size falls back to the default size, not to the
                // size last used.
                lastUIWidth = xml->getIntAttribute (lastUIWidthId, defaultUIWidth);
                if (options.keepsUIHeight)
                    lastUIHeight = xml->getIntAttribute (lastUIHeightId, defaultUIHeight);

                // A stored "Warm" with mark 1 becomes "Warm*"; with no stored name it becomes
                // "Default" or "Default*". When the mark itself is absent, the product's option
                // decides.
                const auto modified = xml->getBoolAttribute (presetWasModifiedId,
                                                             options.missingModifiedMarkMeansModified);
                const auto name = storedName.isEmpty() ? juce::String ("Default") : storedName;
                setCurrentPresetName (modified ? name + "*" : name, modified);
            }
            else
            {
                notifyBrowser (BrowserUpdate::presetLoaded, ! isFixedPreset (storedName));
            }

            // The editor and modified attributes are ours, not parameters: keep them out of
            // the tree so that they never leak into a later preset.
            xml->removeAttribute (lastUIWidthId);
            xml->removeAttribute (lastUIHeightId);
            xml->removeAttribute (presetWasModifiedId);

            parameters.replaceState (juce::ValueTree::fromXml (*xml));
        }

        loadingHostState = false;
        loadingPreset = false;
    }

    notifyBrowser (BrowserUpdate::stateLoaded);
}

//==============================================================================
void StateAndPresetManager::parameterChanged (const juce::String&, float)
{
    if (! ignoreParameterChanges.load())
        setPresetModified();
}

// The state moves from notModified through modifiedMarkPending to modifiedMarkShown. Only the
// first step happens here, with no string work and no lock, because the caller may be the audio
// thread.
void StateAndPresetManager::setPresetModified()
{
    const auto loading = loadingHostState.load() || loadingPreset.load();

    if (modifiedState.load() != notModified)
    {
        // Already modified: the name needs no change, so an open browser is only asked to enable
        // UNDO, and not for changes that a load causes.
        if (! loading && presetComponent.load() != nullptr)
            notifyBrowser (BrowserUpdate::undo);
        return;
    }

    if (loading)
        return;

    auto expected = (int) notModified;
    // Two parameters may change at once on different threads; only the one that wins the exchange
    // goes on, so a single modified message is posted.
    if (! modifiedState.compare_exchange_strong (expected, modifiedMarkPending))
        return;

    if (presetComponent.load() != nullptr)
        browserUpdates.post ({ BrowserUpdate::modified, false });
}

juce::String StateAndPresetManager::getCurrentPresetName() const
{
    const juce::ScopedLock sl (nameLock);

    // A read can change the name: the first one after a modification turns "Warm" into "Warm*".
    // The exchange succeeds once per pending mark, so later reads return "Warm*" without a second
    // star.
    auto expected = (int) modifiedMarkPending;
    if (modifiedState.compare_exchange_strong (expected, modifiedMarkShown))
        currentPresetName << "*";

    return currentPresetName;
}

juce::String StateAndPresetManager::storedPresetName() const
{
    return cutAtMark (getCurrentPresetName(), options.presetNameEndsAtFirstMark);
}

// Name and state change together under nameLock, so a mark still pending for the old name cannot
// end up on the new one. With modified true the name must already carry its "*", as none is added
// later.
void StateAndPresetManager::setCurrentPresetName (const juce::String& name, bool modified)
{
    const juce::ScopedLock sl (nameLock);
    currentPresetName = name;
    modifiedState = modified ? modifiedMarkShown : notModified;
}

void StateAndPresetManager::setPresetWasModified (bool modified)
{
    // Only the state changes; the text of the name, including a "*" already in it, stays as it is.
    const juce::ScopedLock sl (nameLock);
    modifiedState = modified ? modifiedMarkShown : notModified;
}

//==============================================================================
void StateAndPresetManager::loadPreset (const juce::String& presetName)
{
    const juce::ScopedLock sl (presetLock);

    // A factory name wins over a user preset of the same name. presetLock is taken again inside
    // loadUserPreset, which works because it is re-entrant.
    if (factoryPresetNames.contains (presetName))
    {
        setCurrentPresetName (presetName, false);
        loadFactoryPreset (presetName);
    }
    else
    {
        loadUserPreset (presetName);
    }
}

void StateAndPresetManager::loadUserPreset (const juce::String& presetName)
{
    const juce::ScopedLock sl (presetLock);

    // An unknown name or a file that has gone from the disk ends the load before the name, the
    // parameters or the browser are touched.
    const auto path = findPresetPath (presetName);
    if (path.isEmpty())
        return;

    const juce::File file (path);
    if (! file.existsAsFile())
        return;

    // Must precede setState, which asks isFixedPreset whether DELETE applies: with "Default" still
    // current, that would count every preset as fixed.
    setCurrentPresetName (presetName, false);

    juce::MemoryBlock data;
    // The limit also keeps the size within int for the cast below: 64 MiB is 67,108,864 bytes.
    if (file.getSize() <= maxPresetFileBytes)
        file.loadFileAsData (data);

    // The earlier value is put back rather than false, so a caller that already ignores changes
    // goes on ignoring them.
    const auto previous = ignoreParameterChanges.exchange (true);
    setState (data.getData(), (int) data.getSize(), false);
    ignoreParameterChanges = previous;
}

bool StateAndPresetManager::writePresetFile (const juce::File& file, const juce::MemoryBlock& blob) const
{
    // Creates the category's folder on its first save; an existing folder counts as success.
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;

    // Written beside the target and moved over it, so a failed write never leaves a
    // truncated preset behind.
    juce::TemporaryFile temp (file);
    {
        // The inner scope closes the stream before the move, since some platforms refuse to move
        // an open file. On an early return the TemporaryFile destructor removes the partial file.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (blob.getData(), blob.getSize()))
            return false;
        // Writes are buffered, so a full disk may show only once the buffer is flushed; the status
        // is checked after that.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

bool StateAndPresetManager::savePreset (const juce::String& presetName, const juce::File& newFile, bool onlyIfNew)
{
    juce::String newPath;
    {
        const juce::ScopedLock sl (presetLock);

        // Saving is refused while the preset counts as modified, so that state has to be cleared
        // before the call.
        if (isPresetModified() || ! isUsableFileName (presetName))
            return false;

        const auto existing = findPresetPath (presetName);
        if (existing.isNotEmpty() && onlyIfNew)
            return false;

        const auto previousName = getCurrentPresetName();
        // Set before getState because the blob takes its stored name from the current one; a
        // failed write puts the previous name back.
        setCurrentPresetName (presetName, false);

        juce::MemoryBlock blob;
        getState (blob, false);

        // A known name is overwritten where it already lies, whatever folder newFile points to:
        // with "Bass/Warm.xml" listed, saving "Warm" under "Leads" rewrites the file in "Bass".
        const auto file = existing.isNotEmpty() ? juce::File (existing) : newFile;
        if (file.isDirectory() || ! writePresetFile (file, blob))
        {
            setCurrentPresetName (previousName, false);
            return false;
        }

        if (existing.isEmpty())
            newPath = file.getFullPathName();
    }

    // presetLock is released by now. rebuildAllManagers takes the list lock and then each store's
    // presetLock, so taking the list lock inside the block above could deadlock with another
    // instance. An overwritten file is already listed and needs no rebuild.
    if (newPath.isNotEmpty())
    {
        const auto key = presetsFolder.getFullPathName();
        {
            const juce::ScopedLock sl (presetListLock());
            sharedPresetLists()[key].paths.addIfNotAlreadyThere (newPath);
        }
        rebuildAllManagers (key);
    }

    return true;
}

bool StateAndPresetManager::saveUserPreset (const juce::String& presetName, bool onlyIfNew)
{
    return savePreset (presetName, presetsFolder.getChildFile (presetName + ".xml"), onlyIfNew);
}

bool StateAndPresetManager::saveUserPresetInCategory (const juce::String& category, const juce::String& presetName)
{
    // The category is checked here because savePreset checks only the preset's name. An empty
    // category is allowed and means the presets folder itself.
    if (category.isNotEmpty() && ! isUsableFileName (category))
        return false;

    const auto folder = category.isEmpty() ? presetsFolder : presetsFolder.getChildFile (category);
    return savePreset (presetName, folder.getChildFile (presetName + ".xml"), false);
}

bool StateAndPresetManager::deletePreset()
{
    juce::String path;
    {
        const juce::ScopedLock sl (presetLock);

        // The modified mark is not part of the file's name: a modified user preset is still
        // the preset the user asks to remove.
        const auto current = storedPresetName();
        path = findPresetPath (current);
        // A user preset that shares a factory preset's name counts as fixed and is kept.
        if (path.isEmpty() || isFixedPreset (current))
            return false;

        const juce::File file (path);
        // deleteFile also succeeds when the file no longer exists, so an entry whose file was
        // removed elsewhere still leaves the list.
        if (file.isDirectory() || ! file.deleteFile())
            return false;
    }

    const auto key = presetsFolder.getFullPathName();
    {
        const juce::ScopedLock sl (presetListLock());
        sharedPresetLists()[key].paths.removeString (path);
    }
    rebuildAllManagers (key);

    {
        const juce::ScopedLock nl (nameLock);
        // The parameters keep their values; only the name falls back.
        currentPresetName = "Default";
    }
    notifyBrowser (BrowserUpdate::deleted);
    return true;
}

bool StateAndPresetManager::isFixedPreset (const juce::String& presetName) const
{
    if (factoryPresetNames.contains (cutAtMark (presetName, false)))
        return true;

    // This test looks at the current preset, not at the argument, so the answer depends on the
    // name having been set first.
    return getCurrentPresetName() == "Default";
}

juce::String StateAndPresetManager::findPresetPath (const juce::String& presetName) const
{
    const juce::ScopedLock sl (presetLock);
    // The match is exact, including case. When two categories hold the same name, the earlier path
    // in the list is the one loaded, overwritten or deleted.
    for (const auto& p : userPresets)
        if (p.name == presetName)
            return p.path;
    return {};
}

juce::StringArray StateAndPresetManager::getPresetNamesInCategory (const juce::String& category) const
{
    const juce::ScopedLock sl (presetLock);
    juce::StringArray names;
    // Only the immediate parent folder counts: "Bass/Old/Deep.xml" belongs to "Old", not to
    // "Bass".
    for (const auto& p : userPresets)
        if (juce::File (p.path).getParentDirectory().getFileName() == category)
            names.add (p.name);
    return names;
}

juce::Array<StateAndPresetManager::UserPreset> StateAndPresetManager::getUserPresets() const
{
    const juce::ScopedLock sl (presetLock);
    return userPresets;
}

//==============================================================================
PresetManagerComponent* StateAndPresetManager::createPresetManagerComponent (juce::Component& parent, bool showUndoRedo)
{
    // The caller takes over the new component; the store keeps only a plain pointer, which
    // presetBrowserClosing clears.
    auto* browser = new PresetManagerComponent (&parent, *this, showUndoRedo);
    setPresetBrowser (browser);
    return browser;
}

void StateAndPresetManager::setPresetBrowser (PresetBrowser* browser)
{
    const juce::ScopedLock sl (presetLock);
    presetComponent = browser;
}

void StateAndPresetManager::presetBrowserClosing (PresetBrowser* browser)
{
    const juce::ScopedLock sl (presetLock);
    // A browser that closes after another has replaced it must not clear the newer one's pointer.
    if (presetComponent.load() == browser)
        presetComponent = nullptr;
}

void StateAndPresetManager::withPresetBrowser (const std::function<void (PresetBrowser&)>& fn)
{
    // The pointer is only set, cleared and followed on the message thread, so following it
    // needs no lock; holding presetLock here would let a browser action that saves (preset
    // lock, then the shared list lock) invert the lock order.
    jassert (nimbral::isMessageThread());
    if (auto* browser = presetComponent.load())
        fn (*browser);
}

void StateAndPresetManager::notifyBrowser (BrowserUpdate update, bool flag)
{
    if (presetComponent.load() == nullptr)
        return;

    // On the message thread the browser is called at once, inside whatever locks the caller holds,
    // such as stateLock during setState. Other threads only queue the update.
    if (nimbral::isMessageThread())
    {
        applyBrowserUpdate ({ update, flag });
        return;
    }

    // Automation repeats "enable UNDO" every block: one queued request stands for them all.
    if (update == BrowserUpdate::undo && undoUpdatePending.exchange (true))
        return;

    browserUpdates.post ({ update, flag });
}

void StateAndPresetManager::applyBrowserUpdate (const BrowserMessage& message)
{
    // Cleared before the browser is called, so a request arriving during the call is queued again,
    // and cleared even with no browser left, so later requests are not blocked.
    if (message.update == BrowserUpdate::undo)
        undoUpdatePending = false;

    withPresetBrowser ([&] (PresetBrowser& browser)
    {
        switch (message.update)
        {
            case BrowserUpdate::presetLoaded: browser.presetWasLoaded (message.flag); break;
            case BrowserUpdate::stateLoaded:  browser.stateWasLoaded(); break;
            // The name is read on delivery, not carried in the message, which must be trivially
            // copyable. This read also adds a pending "*".
            case BrowserUpdate::modified:     browser.presetBecameModified (getCurrentPresetName()); break;
            case BrowserUpdate::undo:         browser.enableUndo(); break;
            case BrowserUpdate::refresh:      browser.refreshBrowser(); break;
            case BrowserUpdate::deleted:      browser.presetWasDeleted(); break;
        }
    });
}
