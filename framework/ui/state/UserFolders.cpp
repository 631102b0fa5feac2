/*
 * Locates the products' Documents folders, vets preset names, and lists, reads and writes preset
 * files. Nothing is kept between calls: the product folder is derived from the maker's folder each
 * time. A listing is gathered up to its limit first and only then stamped and sorted, while a
 * write fills a temporary sibling that replaces the target at the end.
 */
#include "framework/ui/state/UserFolders.h"

#include <algorithm>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <sys/stat.h>
#endif

namespace nimbral
{
juce::File makerDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Nimbral DSP");
}

juce::File productDocumentsFolder (const juce::String& productName)
{
    return makerDocumentsFolder().getChildFile (productName);
}

//==============================================================================
bool isAcceptablePresetName (const juce::String& name)
{
    if (name.trim().isEmpty() || name == "." || name.contains ("..") || name.containsAnyOf ("/\\*"))
        return false;
    // Refuses the control range below 0x20 and DEL at 0x7f, so a name with a tab in it fails while
    // a plain space passes.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

juce::int64 presetCreationStamp (const juce::File& file)
{
   #if JUCE_LINUX && defined (STATX_BTIME)
    struct statx info {};
    if (statx (AT_FDCWD, file.getFullPathName().toRawUTF8(), 0, STATX_BTIME | STATX_CTIME, &info) != 0)
        return 0;
    // The returned mask has STATX_BTIME set only when the birth time was really filled in; asking
    // for it is no guarantee. A time of 2 s and 5 ns gives 2000000005.
    const auto& t = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime;
    return (juce::int64) t.tv_sec * 1000000000 + (juce::int64) t.tv_nsec;
   #else
    return file.getCreationTime().toMilliseconds() * 1000000;
   #endif
}

void sortPresetFilesByCreation (juce::Array<juce::File>& files, const std::function<juce::int64 (const juce::File&)>& stampOf)
{
    // Each file is stamped once, so the comparator works on stable keys without going back to the
    // disk.
    std::vector<std::pair<juce::int64, juce::File>> keyed;
    keyed.reserve ((size_t) files.size());
    for (const auto& f : files)
        keyed.emplace_back (stampOf (f), f);

    std::sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b)
    {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.getFileName() < b.second.getFileName();
    });

    files.clearQuick();
    for (const auto& k : keyed)
        files.add (k.second);
}

juce::Array<juce::File> listUserPresetFiles (const juce::File& folder, int maximum)
{
    juce::Array<juce::File> files;
    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.xml", juce::File::findFiles))
        {
            // The limit counts files in directory order, before sorting, so in a larger folder the
            // ones kept need not be the oldest.
            if (files.size() >= maximum)
                break;
            files.add (entry.getFile());
        }
    sortPresetFilesByCreation (files);
    return files;
}

std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file, juce::int64 maximumBytes)
{
    if (! file.existsAsFile() || file.getSize() > maximumBytes)
        return nullptr;
    return juce::parseXML (file);
}

bool writePresetText (const juce::File& file, const juce::String& text)
{
    // The hidden name does not end in ".xml", so a file left by a crash is never listed.
    const auto temporary = file.getSiblingFile ("." + file.getFileName() + ".part");
    if (temporary.existsAsFile() && ! temporary.deleteFile())
        return false;

    bool written = false;
    {
        // The inner scope closes the stream before the rename below. An existing file would be
        // opened at its end, hence the rewind and truncate.
        juce::FileOutputStream out (temporary);
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        {
            written = out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            // Bytes may still sit in the stream's buffer after write(), so the status is read
            // after the flush.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (written && temporary.replaceFileIn (file))
        return true;

    if (temporary.existsAsFile())
        temporary.deleteFile();
    return false;
}
}
