#pragma once

// The user's folders of the products, and the preset files the editors keep in them.
//
// Preset files are outside input: listings are bounded, reads are refused above a size, and
// a write goes to a hidden file beside the target first and then replaces the target in one
// rename, so a failed write leaves a previous file whole. Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace nimbral
{
/** The maker's folder under the user's Documents folder: Documents/"Nimbral DSP".
    Resolved at every call, never cached at load time, so that a HOME set by the process
    (tests, sandboxed hosts) is honoured. */
juce::File makerDocumentsFolder();

/** The product's own folder, Documents/"Nimbral DSP"/<productName>: it holds the MIDI map
    file, the manual and the "Presets" folder. */
juce::File productDocumentsFolder (const juce::String& productName);

//==============================================================================
/** A name that can be saved and found again as "<name>.xml" directly in a presets folder and
    shown in a preset box: not blank, not "." and without "..", without a path separator, a
    control character or "*" (the box's modified marker). */
bool isAcceptablePresetName (const juce::String& name);

/** When a file came to be, in nanoseconds since 1970: its birth time where the file system
    keeps one, else its status-change time (a file written whole and renamed into place
    takes that as it is saved). 0 when it cannot be read. */
juce::int64 presetCreationStamp (const juce::File& file);

/** Oldest first; files of the same stamp by name, so a listing is the same every time even
    where the file system's times are coarse. */
void sortPresetFilesByCreation (juce::Array<juce::File>& files,
                                const std::function<juce::int64 (const juce::File&)>& stampOf = presetCreationStamp);

/** The folder's files matching "*.xml" (no folders, not recursive), sorted as above. At most
    `maximum` files of the folder are looked at. */
juce::Array<juce::File> listUserPresetFiles (const juce::File& folder, int maximum = 2000);

/** The file's XML: none when it is missing, larger than maximumBytes or not XML. */
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file, juce::int64 maximumBytes);

/** Replaces the file with the text (UTF-8) as a whole; false, with a previous file left as
    it was, when it cannot be written. */
bool writePresetText (const juce::File& file, const juce::String& text);
}
