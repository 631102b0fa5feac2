/*
 * Ties the user impulse-response buttons to a file chooser, the store and a background listing of
 * the file's folder. A chosen file is opened as a test, loaded into the store, shown on its toggle
 * and switched on, then its folder is scanned; stepping walks the finished list and reloads the
 * store. The scan job touches no button or list: it queues its result under resultsLock, and the
 * message thread applies it only while its generation is current. The editor manager keeps
 * references to the buttons manager and the store, so both must outlive it.
 */
#include "products/brontak/editor/ExternalIRManagers.h"

namespace brontak
{
ExternalIRButtonsManager::ExternalIRButtonsManager (juce::Array<GlommetCabButton*> toggles,
                                                    juce::Array<GlommetIRLoaderButton*> loaders,
                                                    juce::Array<BrontakIRPreviousNextButton*> previous,
                                                    juce::Array<BrontakIRPreviousNextButton*> next)
    : irToggles (std::move (toggles)), loadButtons (std::move (loaders)),
      previousButtons (std::move (previous)), nextButtons (std::move (next))
{
    // Toggle, previous and next stay disabled until a name or a scan result enables them; the load
    // button is left alone, being the way in. An array shorter than slotCount yields null for the
    // slot, which is skipped.
    for (int slot = 0; slot < slotCount; ++slot)
        for (auto* button : { static_cast<juce::Button*> (irToggles[slot]), static_cast<juce::Button*> (previousButtons[slot]),
                              static_cast<juce::Button*> (nextButtons[slot]) })
            if (button != nullptr)
                button->setEnabled (false);

    connectButtons();
}

ExternalIRButtonsManager::~ExternalIRButtonsManager() = default;

void ExternalIRButtonsManager::connectButtons()
{
    for (int slot = 0; slot < slotCount; ++slot)
    {
        if (auto* load = loadButtons[slot])
            load->onClick = [this, slot] { onLoadButtonClicked (slot); };
        if (auto* toggle = irToggles[slot])
            toggle->onStateChange = [this, slot] { notifyButtonClicked (slot); };
        if (auto* next = nextButtons[slot])
            next->onClick = [this, slot] { onSwitchButtonClicked (slot, true); };
        if (auto* previous = previousButtons[slot])
            previous->onClick = [this, slot] { onSwitchButtonClicked (slot, false); };
    }
}

void ExternalIRButtonsManager::notifyButtonClicked (int slot)
{
    if (auto* toggle = irToggles[slot])
        onIRButtonStateChanged (slot, toggle->getToggleState());
}

void ExternalIRButtonsManager::setCustomIRButtonName (int slot, const juce::String& name)
{
    auto* toggle = irToggles[slot];
    if (! juce::isPositiveAndBelow (slot, slotCount) || toggle == nullptr)
        return;

    named = name.isNotEmpty();
    // The cut is at the first dot, not the last: "Room.v2" is shown as "Room". The stored name
    // keeps its full form, which applyScan needs to find the file in the list.
    toggle->setName (named ? name.upToFirstOccurrenceOf (".", false, false) : juce::String ("CUSTOM"));
    toggle->setEnabled (named && enabled);
    toggle->repaint();
}

void ExternalIRButtonsManager::setSwitchButtonsEnabled (int slot, bool several)
{
    if (! juce::isPositiveAndBelow (slot, slotCount))
        return;

    severalFiles = several;
    for (auto* button : { previousButtons[slot], nextButtons[slot] })
        if (button != nullptr)
            button->setEnabled (several && enabled);
}

void ExternalIRButtonsManager::clickIRButton (int slot)
{
    // A click flips the toggle, so one that is already on must be left alone or it would switch
    // off.
    if (auto* toggle = irToggles[slot]; juce::isPositiveAndBelow (slot, slotCount) && toggle != nullptr
                                        && ! toggle->getToggleState())
        toggle->triggerClick();
}

//==============================================================================
class ExternalIREditorManager::FolderScan : public juce::ThreadPoolJob
{
public:
    FolderScan (ExternalIREditorManager& m, int s, int g, juce::File f)
        : juce::ThreadPoolJob ("user impulse-response folder"), manager (m), slot (s), generation (g), folder (std::move (f))
    {
    }

    JobStatus runJob() override
    {
        auto listing = listFolder (folder, [this] { return shouldExit(); });
        // A scan told to stop may hold only part of the folder, so it delivers nothing.
        if (shouldExit())
            return jobHasFinished;

        {
            const juce::ScopedLock sl (manager.resultsLock);
            manager.finishedScans.push_back ({ slot, generation, std::move (listing) });
        }
        // The result must be queued before this call. Several triggers can merge into one
        // callback, which is why handleAsyncUpdate takes the whole queue.
        manager.triggerAsyncUpdate();
        return jobHasFinished;
    }

private:
    ExternalIREditorManager& manager;
    const int slot, generation;
    const juce::File folder;
};

ExternalIREditorManager::ExternalIREditorManager (ExternalIRButtonsManager& buttons, ExternalIRStore& irStore)
    : buttonsManager (buttons), store (irStore)
{
    for (int slot = 0; slot < slotCount; ++slot)
    {
        fileLists.add ({});
        currentPositions.add (0);
        scanGenerations.add (0);
    }

    formatManager.registerBasicFormats();
    buttonsManager.onLoadButtonClicked = [this] (int slot) { chooseImpulseResponseFile (slot); };
    buttonsManager.onSwitchButtonClicked = [this] (int slot, bool next) { stepImpulseResponse (slot, next); };
}

ExternalIREditorManager::~ExternalIREditorManager()
{
    // The order matters. Running scans use this object and its lock, so they are stopped and
    // waited for without a time limit; only then can no new update be posted and the pending one
    // be cancelled. The callbacks are replaced because the buttons live on and would call into a
    // deleted manager.
    scanThread.removeAllJobs (true, -1);
    cancelPendingUpdate();
    buttonsManager.onLoadButtonClicked = [] (int) {};
    buttonsManager.onSwitchButtonClicked = [] (int, bool) {};
}

juce::String ExternalIREditorManager::storedFolder (int slot) const
{
    const juce::ScopedLock sl (store.lock);
    return store.folders[slot];
}

juce::String ExternalIREditorManager::storedName (int slot) const
{
    const juce::ScopedLock sl (store.lock);
    return store.names[slot];
}

bool ExternalIREditorManager::isUsableFolder (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File folder (path);
    return folder.isDirectory() && folder.isOnHardDisk();
}

void ExternalIREditorManager::chooseImpulseResponseFile (int slot)
{
    if (! juce::isPositiveAndBelow (slot, slotCount))
        return;

    juce::File start;
    if (const auto own = storedFolder (slot); isUsableFolder (own))
    {
        start = juce::File (own);
    }
    else
    {
        for (int other = 3; other >= 0 && start == juce::File(); --other)
            if (const auto folder = storedFolder (other); isUsableFolder (folder))
                start = juce::File (folder);

        if (start == juce::File())
            start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    // launchAsync returns at once, so the chooser is kept as a member to stay alive until its
    // callback. The editor may be closed while the dialog is open, hence the SafePointer.
    chooser = std::make_unique<juce::FileChooser> ("Choose a file to open...", start, "*.wav", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe = juce::Component::SafePointer<ExternalIREditorManager> (this), slot] (const juce::FileChooser& fc)
                          {
                              if (safe != nullptr)
                                  safe->onImpulseResponseFileChosen (slot, fc);
                          });
}

void ExternalIREditorManager::onImpulseResponseFileChosen (int slot, const juce::FileChooser& fileChooser)
{
    const auto results = fileChooser.getResults();
    if (results.isEmpty() || results.getFirst() == juce::File())
        return;

    loadChosenFile (slot, results.getFirst());
}

void ExternalIREditorManager::loadChosenFile (int slot, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (slot, slotCount))
        return;

    // The reader is opened only to prove that the file is audio, and is freed at once. Failing
    // here leaves store, caption, toggle and list as they were.
    if (std::unique_ptr<juce::AudioFormatReader> (formatManager.createReaderFor (file)) == nullptr)
        return;

    if (! store.loadExternalIRFile (slot, file))
        return;

    // Naming enables the toggle, which the click needs to take effect. The name and folder are
    // read back from the store, so all three calls follow the load.
    buttonsManager.setCustomIRButtonName (slot, storedName (slot));
    buttonsManager.clickIRButton (slot);
    refreshFolderFiles (slot);
}

void ExternalIREditorManager::stepImpulseResponse (int slot, bool next)
{
    if (! juce::isPositiveAndBelow (slot, slotCount))
        return;

    const auto& list = fileLists.getReference (slot);
    auto& position = currentPositions.getReference (slot);
    // In a list of three, next from 2 gives 3 and wraps to 0; previous from 0 gives -1 and wraps
    // to 2. With an empty list previous leaves -1, but the isEmpty test below returns before it is
    // used as an index.
    position += next ? 1 : -1;
    if (position < 0)
        position = list.size() - 1;
    if (position >= list.size())
        position = 0;

    const auto folder = storedFolder (slot);
    if (list.isEmpty() || ! isUsableFolder (folder))
        return;

    store.loadExternalIRFile (slot, juce::File (folder).getChildFile (list[position] + ".wav"));
    buttonsManager.setCustomIRButtonName (slot, storedName (slot));
}

void ExternalIREditorManager::refreshFolderFiles (int slot)
{
    if (! juce::isPositiveAndBelow (slot, slotCount))
        return;

    const auto folder = storedFolder (slot);
    if (folder.isEmpty())
        return;

    // The old list goes at once, so stepping does nothing until the new one arrives. Raising the
    // generation makes any scan still queued or running for this slot outdated.
    fileLists.getReference (slot).clear();
    currentPositions.set (slot, 0);
    const auto generation = ++scanGenerations.getReference (slot);

    if (! isUsableFolder (folder))
    {
        // Gone, remote or never a folder: nothing to step through.
        buttonsManager.setSwitchButtonsEnabled (slot, false);
        return;
    }

    // The pool owns the job and deletes it when done. With a single thread, scans run one after
    // another.
    scanThread.addJob (new FolderScan (*this, slot, generation, juce::File (folder)), true);
}

ExternalIREditorManager::FolderListing ExternalIREditorManager::listFolder (const juce::File& folder,
                                                                            const std::function<bool()>& shouldStop)
{
    FolderListing listing;
    // A separate format manager, so that the scan thread does not share the member one with the
    // message thread.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.wav", juce::File::findFiles))
    {
        if (shouldStop() || listing.wavFileCount >= maximumListedFiles)
            break;

        // Counted before the checks below, so long or unreadable files count too: five WAV files
        // with two short ones give a count of 5 and two names.
        ++listing.wavFileCount;
        const auto file = entry.getFile();
        if (file.isDirectory())
            continue;

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader != nullptr && reader->sampleRate > 0.0
            && (double) reader->lengthInSamples / reader->sampleRate < 1.0)
            listing.names.add (file.getFileNameWithoutExtension());
    }

    std::sort (listing.names.begin(), listing.names.end(),
               [] (const juce::String& a, const juce::String& b) { return a.toLowerCase() < b.toLowerCase(); });
    return listing;
}

void ExternalIREditorManager::handleAsyncUpdate()
{
    std::vector<ScanResult> results;
    {
        // Swapping empties the queue and frees the lock before any button is touched, so a scan
        // never waits for the interface.
        const juce::ScopedLock sl (resultsLock);
        results.swap (finishedScans);
    }

    for (const auto& result : results)
        applyScan (result);
}

void ExternalIREditorManager::applyScan (const ScanResult& result)
{
    // A later refresh of the slot has started: its list is the one that counts.
    if (result.generation != scanGenerations[result.slot])
        return;

    buttonsManager.setSwitchButtonsEnabled (result.slot, result.listing.wavFileCount > 1);
    if (result.listing.wavFileCount <= 1)
        return;

    fileLists.set (result.slot, result.listing.names);

    // Stepping continues from the loaded file. If it is not listed, for example because it lasts a
    // second or more, the position is 0.
    const auto name = storedName (result.slot);
    auto position = 0;
    for (int i = 0; i < result.listing.names.size(); ++i)
        if (result.listing.names[i] == name)
            position = i;
    currentPositions.set (result.slot, position);
}

void ExternalIREditorManager::waitForFolderScans()
{
    // A job queues its result before it leaves the pool, so once the count is 0 the pending update
    // can be run here directly.
    while (scanThread.getNumJobs() > 0)
        juce::Thread::sleep (1);

    handleUpdateNowIfNeeded();
}
}
