/*
 * Helpers turn file names and stored paths into what the panels show or open, and WavFolderScanner
 * lists a folder's WAV files on a single pool thread. Each call of list gives its job a cancel
 * flag of its own and a share of the scanner's state, so neither the job nor its callback touches
 * the scanner itself. The job reads only the flag; the alive mark and the outstanding count are
 * used on the message thread alone.
 */
#include "products/tessaro/editor/TessaroUserFiles.h"

#include <algorithm>

namespace tessaro
{
juce::String userFileDisplayName (const juce::File& file)
{
    const auto name = file.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

juce::String nameBeforeWavExtension (const juce::String& fileName)
{
    const auto extension = fileName.indexOfIgnoreCase (".wav");
    return extension >= 0 ? fileName.substring (0, extension) : fileName;
}

void sortFileNames (juce::StringArray& names)
{
    // Stable, so names that differ only in case keep the order they came in.
    std::stable_sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
                      { return a.toLowerCase().compare (b.toLowerCase()) < 0; });
}

juce::File fileFromPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool canOpenAsAudio (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr;
}

//==============================================================================
namespace
{
juce::StringArray listWavFiles (const juce::File& folder, WavFolderScanner::Length length, const std::atomic<bool>& cancelled)
{
    juce::StringArray names;
    if (! folder.isDirectory())
        return names;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        // The names found so far can be dropped, because the callback in list tests the same flag
        // and delivers nothing.
        if (cancelled.load())
            return {};

        const auto file = entry.getFile();
        if (! file.getFileName().endsWithIgnoreCase (".wav"))
            continue;

        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            continue;

        // The rate is tested first to keep zero out of the division. At 44100 Hz, 44099 samples
        // pass and 44100 do not.
        if (length == WavFolderScanner::Length::underOneSecond
            && ! (reader->sampleRate > 0.0 && (double) reader->lengthInSamples / reader->sampleRate < 1.0))
            continue;

        names.add (file.getFileName());
    }

    return names;
}
}

WavFolderScanner::WavFolderScanner() = default;

WavFolderScanner::~WavFolderScanner()
{
    // Callbacks already queued can outlive the scanner; they hold the shared state and stop at
    // this mark. The cancel flags are raised before the wait so that a running job ends at its
    // next file.
    shared->alive = false;
    for (auto& [key, flag] : cancelFlags)
        flag->store (true);

    if (pool != nullptr)
        pool->removeAllJobs (true, 10000);
}

void WavFolderScanner::list (int key, const juce::File& folder, Length length, Listed onListed)
{
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (1);

    if (auto previous = cancelFlags.find (key); previous != cancelFlags.end())
        previous->second->store (true);

    auto cancelled = std::make_shared<std::atomic<bool>> (false);
    cancelFlags[key] = cancelled;
    ++shared->outstanding;

    pool->addJob ([folder, length, cancelled, state = shared, done = std::move (onListed)]
    {
        auto names = listWavFiles (folder, length, *cancelled);

        juce::MessageManager::callAsync ([cancelled, state, done, names = std::move (names)]
        {
            if (! state->alive)
                return;

            // Cancelled listings are counted down too, or isBusy would stay true. The flag is
            // tested again here because a newer list call may have come after the job finished.
            --state->outstanding;
            if (! cancelled->load() && done != nullptr)
                done (names);
        });
    });
}

bool WavFolderScanner::isBusy() const noexcept
{
    return shared->outstanding > 0;
}
}
