/*
 * Turns an XML tree into a framed binary block and back, and screens outside text before JUCE's
 * parser sees it. The block holds four magic bytes, a little-endian 32-bit byte count, the UTF-8
 * text and a closing zero. Reading works from the outside in: frame, encoding, markup limits,
 * parser, then parameter values, and the first failed step yields a null pointer, so callers get a
 * complete tree or nothing. The base64 decoder is independent of that path but also reports
 * failure without touching its destination.
 */
#include "framework/ui/state/StateBlob.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace nimbral
{
namespace
{
constexpr char magic[4] = { 'D', 'A', '2', '!' };

/** True when the text holds no DTD or other markup declaration (our formats never have one),
    no element nests deeper than maxDepth, and every comment, instruction, section and tag
    that is opened is closed by the end (JUCE's parser quietly accepts a document cut off
    in the middle of its root). A small scanner that understands comments, processing
    instructions, CDATA sections and quoted attribute values; the parser checks the rest. */
bool isWithinMarkupLimits (juce::String::CharPointerType p, int maxDepth)
{
    // Counts the elements open at the current position: "<a><b/></a>" moves it through 1, 2, 1 and
    // 0.
    int depth = 0;
    bool sawElement = false;

    // Moves the shared position p just behind the terminator. Returning false means the text ended
    // first, so the construct was never closed.
    auto skipPast = [&p] (const char* terminator)
    {
        const auto len = (int) std::strlen (terminator);
        while (! p.isEmpty())
        {
            if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (terminator), len) == 0)
            {
                p += len;
                return true;
            }
            ++p;
        }
        return false;
    };

    auto startsWith = [&p] (const char* text)
    {
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (text), (int) std::strlen (text)) == 0;
    };

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;

        if (startsWith ("?"))
        {
            if (! skipPast ("?>"))
                return false;
        }
        else if (startsWith ("!--"))
        {
            if (! skipPast ("-->"))
                return false;
        }
        else if (startsWith ("![CDATA["))
        {
            if (! skipPast ("]]>"))
                return false;
        }
        else if (startsWith ("!"))
        {
            // The tests for comments and CDATA must come before this one, since both also start
            // with "!"; what is left is a DOCTYPE or another declaration.
            return false;
        }
        else if (startsWith ("/"))
        {
            // A closing tag with nothing open takes the depth to -1 and is refused. Tag names are
            // not compared here.
            if (--depth < 0 || ! skipPast (">"))
                return false;
        }
        else
        {
            // The depth is tested before the tag is known to close itself, so with maxDepth 2 even
            // "<a><b><c/>" is refused at c.
            if (++depth > maxDepth)
                return false;
            sawElement = true;

            // Walk the start tag, honouring quotes, to see whether it closes itself.
            juce::juce_wchar quote = 0, last = 0;
            bool closed = false;
            while (! p.isEmpty())
            {
                const auto c = p.getAndAdvance();
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    // Because last also follows quoted characters, the tag <a b="/"> ends with a
                    // quote before ">" and counts as open; only a slash directly before ">" undoes
                    // the increment.
                    if (last == '/')
                        --depth;
                    closed = true;
                    break;
                }
                last = c;
            }

            if (! closed)
                return false;
        }
    }

    // Text without an element fails, and a positive depth means the document was cut off inside an
    // element.
    return sawElement && depth == 0;
}

bool isStrictUtf8 (const unsigned char* s, size_t length)
{
    size_t i = 0;
    while (i < length)
    {
        const auto c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra;
        juce::uint32 value;
        if ((c & 0xe0) == 0xc0)      { extra = 1; value = c & 0x1fu; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; value = c & 0x0fu; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; value = c & 0x07u; }
        else                         return false;

        // The remaining length includes the lead byte, so a three-byte sequence (extra 2) with
        // only two bytes left is refused before the loop could read past the end.
        if (length - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: 0xc3 0xa9 starts with 3 and becomes 0xe9.
            value = (value << 6) | (s[i + k] & 0x3fu);
        }

        static constexpr juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };
        // Refuses code points written longer than necessary (0xc0 0x80 decodes to 0, below 0x80),
        // surrogates, and values above the Unicode range.
        if (value < smallest[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += extra + 1;
    }
    return true;
}
}

bool isValidUtf8 (const void* bytes, size_t sizeInBytes) noexcept
{
    return bytes != nullptr && isStrictUtf8 (static_cast<const unsigned char*> (bytes), sizeInBytes);
}

bool hasFiniteParameterValues (const juce::XmlElement& root)
{
    // Looks at direct children of the root only; a PARAM without a value attribute passes.
    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        if (param->hasAttribute ("value") && ! std::isfinite (param->getDoubleAttribute ("value")))
            return false;
    return true;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxDepth)
{
    // The scan has to come first: the parser recurses into nested elements, so the depth must be
    // bounded before it runs.
    if (! isWithinMarkupLimits (text.getCharPointer(), maxDepth))
        return nullptr;

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const void* utf8, size_t sizeInBytes, int maxDepth)
{
    auto* bytes = static_cast<const unsigned char*> (utf8);
    if (bytes == nullptr)
        return nullptr;

    // The byte order mark goes before the empty check, so a text consisting of nothing else is
    // refused as empty.
    if (sizeInBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        sizeInBytes -= 3;
    }

    // Zero is valid UTF-8 but would end the String early and silently drop the rest, hence the
    // separate search. The upper limit protects the cast to int below.
    if (sizeInBytes == 0 || sizeInBytes > (size_t) std::numeric_limits<int>::max()
        || std::memchr (bytes, 0, sizeInBytes) != nullptr || ! isValidUtf8 (bytes, sizeInBytes))
        return nullptr;

    return parseUntrustedXml (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) sizeInBytes), maxDepth);
}

void StateBlob::write (const juce::XmlElement& root, juce::MemoryBlock& destination)
{
    std::unique_ptr<juce::XmlElement> finiteCopy;
    if (! hasFiniteParameterValues (root))
    {
        // read() refuses a whole blob for one non-finite value, so only the offending attributes
        // are dropped, from a copy that leaves the caller's tree unchanged.
        finiteCopy = std::make_unique<juce::XmlElement> (root);
        for (auto* param : finiteCopy->getChildWithTagNameIterator ("PARAM"))
            if (param->hasAttribute ("value") && ! std::isfinite (param->getDoubleAttribute ("value")))
                param->removeAttribute ("value");
    }

    const auto& written = finiteCopy != nullptr ? *finiteCopy : root;
    const auto text = written.toString (juce::XmlElement::TextFormat().singleLine());
    const auto textBytes = text.getNumBytesAsUTF8();

    // The extra byte is for the closing zero, which the stored length does not count.
    destination.setSize (headerSize + textBytes + 1, false);
    auto* bytes = static_cast<char*> (destination.getData());

    std::memcpy (bytes, magic, 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) textBytes);
    std::memcpy (bytes + 4, &length, 4);
    std::memcpy (bytes + headerSize, text.toRawUTF8(), textBytes);
    bytes[headerSize + textBytes] = 0;
}

juce::MemoryBlock StateBlob::write (const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    write (root, block);
    return block;
}

std::unique_ptr<juce::XmlElement> StateBlob::read (const void* data, size_t sizeInBytes)
{
    // Requiring at least one byte after the header also keeps the subtraction in the length check
    // from wrapping around.
    if (data == nullptr || sizeInBytes <= headerSize)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (std::memcmp (bytes, magic, 4) != 0)
        return nullptr;

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The stated length may be smaller than what follows, so the closing zero and further trailing
    // bytes are tolerated; a length beyond the data is not.
    if (length == 0 || (length & 0x80000000u) != 0 || (size_t) length > sizeInBytes - headerSize)
        return nullptr;

    const auto* text = bytes + headerSize;

    // A zero inside the stated length ends the text, as the writer's terminator would.
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, length));
    // A zero in the very first byte gives length 0, which the parser function refuses.
    const auto textLength = zero != nullptr ? (size_t) (zero - text) : (size_t) length;

    auto xml = parseUntrustedXml (text, textLength);
    if (xml == nullptr || ! hasFiniteParameterValues (*xml))
        return nullptr;
    return xml;
}

std::unique_ptr<juce::XmlElement> StateBlob::readWithRoot (const void* data, size_t sizeInBytes,
                                                           juce::StringRef rootTag)
{
    auto xml = read (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return nullptr;
    return xml;
}

bool decodeUntrustedBase64 (const juce::String& text, juce::MemoryBlock& destination, juce::int64 maximumBytes)
{
    const int dot = text.indexOfChar ('.');
    // Covers a missing dot (-1) and an empty count, and limits the count to 12 digits so that
    // neither its conversion nor the multiplication by 8 can overflow.
    if (dot <= 0 || dot > 12)
        return false;

    const auto count = text.substring (0, dot);
    if (! count.containsOnly ("0123456789"))
        return false;

    const auto bytes = count.getLargeIntValue();
    const auto data = text.substring (dot + 1);
    // Each character carries six bits, rounded up: 10 bytes need (80 + 5) / 6 = 14 characters.
    // Checking this before decoding stops a short text from claiming a large allocation.
    if (bytes < 1 || bytes > maximumBytes || (juce::int64) data.length() < (bytes * 8 + 5) / 6)
        return false;

    for (auto p = data.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // JUCE's own base64 alphabet uses "." where the common one has "/", and has no "="
        // padding.
        const auto c = *p;
        const bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                             || c == '+' || c == '.';
        if (! inAlphabet)
            return false;
    }

    // Decoding into a local block and swapping at the end keeps the destination's old content if
    // decoding fails.
    juce::MemoryBlock decoded;
    if (! decoded.fromBase64Encoding (text))
        return false;

    destination.swapWith (decoded);
    return true;
}
}
