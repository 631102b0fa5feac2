#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace nimbral
{
/** The binary envelope of every plug-in state, factory preset and newer-generation user preset
    file: the four bytes "DA2!", the byte length of the XML text as a 32-bit little-endian
    number, the UTF-8 XML text (with its declaration, on one line) and a terminating zero.
    JUCE's own copyXmlToBinary writes another magic, so every product reads and writes
    through this one helper.

    Reading treats the data as outside input: anything but a well-formed envelope around
    well-formed XML gives nullptr, never a crash or a partial document. */
struct StateBlob
{
    /** Writes the element as a blob, replacing the block's content. A PARAM child of the
        root whose value is not a finite number (a host may set a parameter to NaN) is
        written without its value, so the state reads back with that parameter at its
        default instead of being refused as a whole. */
    static void write (const juce::XmlElement& root, juce::MemoryBlock& destination);
    static juce::MemoryBlock write (const juce::XmlElement& root);

    /** The XML inside a blob, or nullptr when the data is 8 bytes or less, the magic is
        wrong, the stored length is zero, has its top bit set or runs past the data, the text
        is not valid UTF-8, the XML does not parse, or a PARAM child of the root holds a value
        that reads as a non-finite number ("nan", "inf", "1e999": a parameter would take it
        and hand it to the DSP). Bytes after the stored length (the terminating zero,
        padding) are ignored. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, size_t sizeInBytes);

    /** As read(), and nullptr unless the root element has the given tag. */
    static std::unique_ptr<juce::XmlElement> readWithRoot (const void* data, size_t sizeInBytes,
                                                           juce::StringRef rootTag);

    static constexpr size_t headerSize = 8;
};

/** True unless a PARAM child of the root has a "value" attribute that reads as a non-finite
    number. For the readers of parameter states in other envelopes (XML preset text). */
bool hasFiniteParameterValues (const juce::XmlElement& root);

/** Parses outside XML text defensively: refuses a DTD (JUCE expands DTD entities
    recursively and without limit), documents nested deeper than maxDepth elements (JUCE's
    parser recurses once per level) and documents cut off before their root is closed
    (which JUCE would accept), then parses with JUCE. nullptr on any refusal or error. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxDepth = 64);

/** JUCE's base-64 form of a memory block (MemoryBlock::toBase64Encoding: the byte count in
    decimal, a full stop, then JUCE's own 6-bit alphabet) decoded from outside text. Refused
    (false, destination untouched) unless the byte count is a plain decimal number from 1 to
    maximumBytes that the text after it can carry, and that text holds nothing but JUCE's
    alphabet. JUCE's own decoder sizes the block from whatever count the text claims (a
    negative or huge one allocates without bound) and skips foreign characters. */
bool decodeUntrustedBase64 (const juce::String& text, juce::MemoryBlock& destination, juce::int64 maximumBytes);

/** Strict UTF-8 check that never reads past the given length (JUCE's own check may peek a
    few bytes beyond it). Rejects overlong forms, surrogates and values above U+10FFFF. */
bool isValidUtf8 (const void* bytes, size_t sizeInBytes) noexcept;

/** The same for raw bytes of a file: a UTF-8 byte-order mark is skipped, and text that is not
    strictly valid UTF-8 is refused before JUCE decodes it. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const void* utf8, size_t sizeInBytes, int maxDepth = 64);
}
