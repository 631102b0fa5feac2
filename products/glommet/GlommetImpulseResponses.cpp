/*
 * Finds the cabinet response for a button number, preset or name, and converts responses between
 * WAV data, sample buffers and text. The selectors return a CabinetSource, which
 * embeddedResponseFor turns into a pointer and size that fit readWavImage. A file takes the same
 * path: readWavFile checks and loads its bytes, then hands them to readWavImage, so both sources
 * meet the same limits on size, rate and content. Failures are reported by a false result or an
 * empty value.
 */
#include "products/glommet/GlommetImpulseResponses.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

#include <GlommetBinary.h>

#include <sys/stat.h>

namespace glommet
{
EmbeddedResponse embeddedResponseFor (CabinetSource source) noexcept
{
    namespace bin = GlommetBinary;
    auto entry = [] (const char* data, int size) { return EmbeddedResponse { data, (size_t) size }; };

    switch (source)
    {
        case CabinetSource::stock610: return entry (bin::cab_610_wav, bin::cab_610_wavSize);
        case CabinetSource::stock412: return entry (bin::cab_412_wav, bin::cab_412_wavSize);
        case CabinetSource::stock810: return entry (bin::cab_810_wav, bin::cab_810_wavSize);
        case CabinetSource::godzilla: return entry (bin::Godzilla_wav, bin::Godzilla_wavSize);
        case CabinetSource::lambskin: return entry (bin::Lambskin_wav, bin::Lambskin_wavSize);
        case CabinetSource::piriPiri: return entry (bin::Piri_Piri_wav, bin::Piri_Piri_wavSize);
        case CabinetSource::dangle:   return entry (bin::Dangle_wav, bin::Dangle_wavSize);
        case CabinetSource::grind:    return entry (bin::Grind_wav, bin::Grind_wavSize);
        // Both leave the switch for the empty entry, which readWavImage refuses because its data
        // is null. Without a default label the compiler can warn when a new source has no case.
        case CabinetSource::none:
        case CabinetSource::user:     break;
    }

    return {};
}

CabinetSource stockResponse (int number) noexcept
{
    switch (number)
    {
        case 1:  return CabinetSource::stock610;
        case 2:  return CabinetSource::stock412;
        case 3:  return CabinetSource::stock810;
        default: return CabinetSource::none;
    }
}

CabinetSource presetResponse (int presetId) noexcept
{
    switch (presetId)
    {
        case 2:  return CabinetSource::godzilla;
        case 3:  return CabinetSource::lambskin;
        case 5:  return CabinetSource::piriPiri;
        case 11: return CabinetSource::dangle;
        case 12: return CabinetSource::grind;
        default: return CabinetSource::none;
    }
}

CabinetSource pickedResponse (const juce::String& name) noexcept
{
    const std::pair<const char*, CabinetSource> names[] { { "Godzilla", CabinetSource::godzilla },
                                                          { "Lambskin", CabinetSource::lambskin },
                                                          { "Piri Piri", CabinetSource::piriPiri },
                                                          { "Dangle", CabinetSource::dangle },
                                                          { "Grind", CabinetSource::grind } };
    for (const auto& [text, source] : names)
        if (name == text)
            return source;

    return CabinetSource::none;
}

//==============================================================================
bool readWavImage (const void* data, size_t sizeInBytes, juce::AudioBuffer<float>& destination,
                   double& destinationRate, double targetSampleRate, juce::AudioFormat& wavFormat)
{
    if (data == nullptr || sizeInBytes == 0 || (juce::int64) sizeInBytes > maximumImpulseResponseBytes)
        return false;

    // The first reader serves only to learn the file's rate, which is needed before the samples
    // are read. The stream refers to the caller's bytes without copying them, and the scope closes
    // the reader before the second pass.
    double fileRate = 0.0;
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            wavFormat.createReaderFor (new juce::MemoryInputStream (data, sizeInBytes, false), true));
        if (reader == nullptr)
            return false;
        fileRate = reader->sampleRate;
    }

    // Written as a negated range so that a NaN rate is refused too.
    if (! (fileRate >= 1000.0 && fileRate <= 768000.0))
        return false;

    const double rate = targetSampleRate > 0.0 ? targetSampleRate : fileRate;
    // Reads into a local buffer, so a failed read leaves the caller's current response intact; the
    // destination is replaced only after the checks have passed.
    juce::AudioBuffer<float> samples;
    readEmbeddedWav (data, sizeInBytes, samples, rate, wavFormat);

    if (samples.getNumChannels() == 0 || samples.getNumSamples() == 0)
        return false;

    destination = std::move (samples);
    destinationRate = rate;
    return true;
}

bool isRegularFile (const juce::File& file)
{
    // stat looks at the path without opening it, which matters because opening a pipe could block.
    // An empty path is refused first.
    struct stat info {};
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool readWavFile (const juce::File& file, juce::AudioBuffer<float>& destination, double& destinationRate,
                  double targetSampleRate, juce::AudioFormat& wavFormat)
{
    // Exactly 67108864 bytes (64 MiB) still passes; the size is tested before anything is loaded
    // into memory.
    if (! isRegularFile (file) || file.getSize() > maximumImpulseResponseBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // Read one byte more than allowed, so a file that grew since it was measured is refused.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maximumImpulseResponseBytes + 1);

    // A block of 67108865 bytes reveals a file over the limit, and the && then keeps it from being
    // parsed.
    return (juce::int64) bytes.getSize() <= maximumImpulseResponseBytes
        && readWavImage (bytes.getData(), bytes.getSize(), destination, destinationRate, targetSampleRate, wavFormat);
}

juce::File localFileOf (const juce::URL& url)
{
    // The empty File has an empty path, so isRegularFile and readWavFile both return false for it.
    return url.isLocalFile() ? url.getLocalFile() : juce::File();
}

//==============================================================================
juce::String wavAsBase64 (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return {};

    const auto image = writeMonoWavImage (buffer.getReadPointer (0), buffer.getNumSamples(), sampleRate);
    // An empty image must be caught here, since JUCE's encoding begins with the byte count and
    // would give "0." instead of empty text.
    return image.getSize() > 0 ? image.toBase64Encoding() : juce::String();
}
}
