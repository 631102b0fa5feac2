#pragma once

// The user's own impulse-response files as the sections show them: display names, the sort
// order of a folder's files, and listing a folder's WAV files without blocking the message
// thread.
//
// A folder named by a state or dropped by the user is outside input: it may be missing,
// huge, on a slow drive or full of files that are not audio. Listing opens every candidate
// to measure it, so it runs on a background thread; the result comes back on the message
// thread, and only the newest listing of each kind is delivered.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace tessaro
{
/** A file's name without its last extension ("Big Cab.new.wav" gives "Big Cab.new"); a name
    whose only dot is its first character stays whole. */
juce::String userFileDisplayName (const juce::File& file);

/** The part of a file name before its first ".wav" (any case); the whole name without one. */
juce::String nameBeforeWavExtension (const juce::String& fileName);

/** Sorts file names ascending by their lower-case forms, code point by code point. */
void sortFileNames (juce::StringArray& names);

/** The file of a stored or dropped path; an empty or relative path gives no file. */
juce::File fileFromPath (const juce::String& path);

/** Whether a format manager can open the file (a plain file that it reads as audio). */
bool canOpenAsAudio (juce::AudioFormatManager& formats, const juce::File& file);

//==============================================================================
class WavFolderScanner
{
public:
    enum class Length
    {
        any,
        underOneSecond
    };

    using Listed = std::function<void (const juce::StringArray& fileNames)>;

    WavFolderScanner();
    /** Stops any listing (waiting for the file being opened) and delivers nothing more. */
    ~WavFolderScanner();

    /** Lists in the background the files directly in the folder whose names end in ".wav"
        (any case) and that open as audio (and last under one second, if asked), by file
        name in the order the folder yields them; a missing folder lists nothing. onListed
        runs later on the message thread, unless a newer listing under the same key was
        asked for meanwhile. Message thread. */
    void list (int key, const juce::File& folder, Length length, Listed onListed);

    /** Whether a listing is running or waiting to be delivered. Message thread. */
    bool isBusy() const noexcept;

private:
    struct Shared
    {
        bool alive = true;
        int outstanding = 0;
    };

    std::unique_ptr<juce::ThreadPool> pool;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::map<int, std::shared_ptr<std::atomic<bool>>> cancelFlags;

    JUCE_DECLARE_NON_COPYABLE (WavFolderScanner)
};
}
