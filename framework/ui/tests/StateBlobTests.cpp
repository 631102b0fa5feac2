/*
 * Pins down the state blob format, which is four magic bytes, a four-byte little-endian length,
 * XML text and a closing zero, and what its reader accepts. The write tests take a blob apart by
 * hand and then read it back. The read tests build envelopes with envelope(), where the stated
 * length and the trailer can disagree with the text, and expect a null result for the broken ones.
 * The last two tests cover the XML parser and the base64 decoder on their own, with input that is
 * malformed, too deep or too large.
 */
#include <gtest/gtest.h>

#include "framework/ui/state/StateBlob.h"

#include <cstring>
#include <limits>

using nimbral::StateBlob;

namespace
{
// The stated length is separate from the number of bytes appended, so a test can make the header
// disagree with the data. The trailer has its own count because a zero byte cannot be measured as
// a string.
juce::MemoryBlock envelope (const void* text, size_t bytes, juce::uint32 storedLength, const char* trailer = "\0", size_t trailerBytes = 1)
{
    juce::MemoryBlock b;
    b.append ("DA2!", 4);
    // Puts the lowest byte first on any machine: a length of 20 is stored as 20, 0, 0, 0.
    const auto le = juce::ByteOrder::swapIfBigEndian (storedLength);
    b.append (&le, 4);
    b.append (text, bytes);
    b.append (trailer, trailerBytes);
    return b;
}

// For consistent envelopes only; the text ends at its first zero byte.
juce::MemoryBlock envelope (const char* text)
{
    return envelope (text, std::strlen (text), (juce::uint32) std::strlen (text));
}
}

TEST (StateBlob, WritesMagicLittleEndianLengthUtf8XmlAndATerminatingZero)
{
    juce::XmlElement root ("PARAMETERS");
    // The second letter takes two bytes in UTF-8, so a length counted in characters would come out
    // too short.
    root.setAttribute ("PresetName", juce::String::fromUTF8 ("D\xc3\xa4ngle"));
    root.createNewChildElement ("PARAM")->setAttribute ("id", "Gain");

    const auto blob = StateBlob::write (root);
    const auto* bytes = static_cast<const char*> (blob.getData());

    EXPECT_EQ (std::memcmp (bytes, "DA2!", 4), 0);
    // Each byte is made unsigned before it is widened; a signed char of 0x80 or more would
    // otherwise spread its sign bit over the higher bytes.
    const auto length = (juce::uint32) (juce::uint8) bytes[4] | (juce::uint32) (juce::uint8) bytes[5] << 8
                      | (juce::uint32) (juce::uint8) bytes[6] << 16 | (juce::uint32) (juce::uint8) bytes[7] << 24;
    // Eight header bytes, the text and the zero, which the length does not include. The test stops
    // on a mismatch because the length is used to read the text below.
    ASSERT_EQ (blob.getSize(), 8 + (size_t) length + 1);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    auto back = StateBlob::readWithRoot (blob.getData(), blob.getSize(), "PARAMETERS");
    ASSERT_NE (back, nullptr);
    // With false, the order of the attributes has to match too.
    EXPECT_TRUE (back->isEquivalentTo (&root, false));
}

TEST (StateBlob, WritesANonFiniteParameterWithoutItsValue)
{
    juce::XmlElement root ("PARAMETERS");
    for (const auto& [id, value] : { std::pair<const char*, double> { "a", 0.25 },
                                     { "b", std::numeric_limits<double>::quiet_NaN() },
                                     { "c", -std::numeric_limits<double>::infinity() } })
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    const auto blob = StateBlob::write (root);
    const auto back = StateBlob::read (blob.getData(), blob.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getChildByAttribute ("id", "a")->getDoubleAttribute ("value"), 0.25);
    // The attribute is absent rather than written as "nan", which the reader refuses. One bad
    // value therefore costs only itself and not the whole blob.
    EXPECT_FALSE (back->getChildByAttribute ("id", "b")->hasAttribute ("value"));
    EXPECT_FALSE (back->getChildByAttribute ("id", "c")->hasAttribute ("value"));
    EXPECT_TRUE (root.getChildByAttribute ("id", "b")->hasAttribute ("value")) << "the caller's element is left as it was";
}

TEST (StateBlob, ReadsOnlyWellFormedEnvelopes)
{
    const char* xml = "<PARAMETERS a=\"1\"/>";
    const auto n = std::strlen (xml);

    // Bytes after the stated length are ignored (factory blobs end in a zero and a line feed).
    EXPECT_NE (StateBlob::read (envelope (xml, n, (juce::uint32) n, "\0\n", 2).getData(), 8 + n + 2), nullptr);
    // The closing zero is optional for the reader. The temporary envelope lives until the end of
    // the full expression, so its data stays valid during the call.
    EXPECT_NE (StateBlob::read (envelope (xml, n, (juce::uint32) n, "", 0).getData(), 8 + n), nullptr);

    struct Case { const char* what; juce::MemoryBlock blob; };
    auto wrongMagic = envelope (xml);
    static_cast<char*> (wrongMagic.getData())[3] = '?';
    // The first six break the header or its length. "past the data" states n + 2 because the
    // closing zero already makes n + 1 bytes available. In "truncated text" the length fits the
    // shortened text, so the refusal has to come from the XML. The next three are invalid UTF-8,
    // and the last four are well-formed envelopes refused for their content.
    const std::vector<Case> cases {
        { "header only", envelope ("", 0, 0, "", 0) },
        { "eight bytes", juce::MemoryBlock (envelope (xml).getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", envelope (xml, n, 0) },
        { "top bit", envelope (xml, n, 0x80000000u | (juce::uint32) n) },
        { "past the data", envelope (xml, n, (juce::uint32) n + 2) },
        { "truncated text", envelope (xml, n - 3, (juce::uint32) n - 3) },
        { "overlong UTF-8", envelope ("<PARAMETERS a=\"\xc0\xaf\"/>") },
        { "lone continuation", envelope ("<PARAMETERS a=\"\x80\"/>") },
        { "cut multibyte", envelope ("<PARAMETERS a=\"\xe2\x82") },
        { "DTD", envelope ("<!DOCTYPE P [<!ENTITY e \"&e;\">]><PARAMETERS a=\"&e;\"/>") },
        { "NaN value", envelope ("<PARAMETERS><PARAM id=\"a\" value=\"1\"/><PARAM id=\"b\" value=\"nan\"/></PARAMETERS>") },
        { "infinite value", envelope ("<PARAMETERS><PARAM id=\"a\" value=\"-inf\"/></PARAMETERS>") },
        { "value beyond a double", envelope ("<PARAMETERS><PARAM id=\"a\" value=\"1e999\"/></PARAMETERS>") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateBlob::read (c.blob.getData(), c.blob.getSize()), nullptr) << c.what;

    // Values that are no number read as 0, and attributes other than a PARAM's value are no
    // parameter: those blobs are read.
    const auto odd = envelope ("<PARAMETERS x=\"nan\"><PARAM id=\"a\" value=\"soft\"/><PARAM id=\"b\"/></PARAMETERS>");
    EXPECT_NE (StateBlob::read (odd.getData(), odd.getSize()), nullptr);

    EXPECT_EQ (StateBlob::read (nullptr, 100), nullptr);
    // Only the root's name is wrong here. The two temporaries are equal, so the size of one fits
    // the data of the other.
    EXPECT_EQ (StateBlob::readWithRoot (envelope (xml).getData(), envelope (xml).getSize(), "OTHER"), nullptr);
}

TEST (StateBlob, UntrustedXmlParserRefusesDeepNestingButNotQuotedMarkup)
{
    // A parser that calls itself for each level could run out of stack on this, so the depth has
    // to be limited.
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    EXPECT_EQ (nimbral::parseUntrustedXml (deep), nullptr);

    juce::String fine;
    for (int i = 0; i < 60; ++i)
        fine << "<a>";
    for (int i = 0; i < 60; ++i)
        fine << "</a>";
    // Sixty properly closed levels must still be accepted.
    EXPECT_NE (nimbral::parseUntrustedXml (fine), nullptr);

    // Quoted "/>" inside values must not hide nesting from the depth count ...
    const auto sneaky = juce::String::repeatedString ("<a v=\"/>\">", 1000);
    // The quoted "/>" looks like the end of a self-closed tag. A count that ignored quotes would
    // take each element as closed and never see the depth of 1000.
    EXPECT_EQ (nimbral::parseUntrustedXml (sneaky), nullptr);

    // ... and comments, CDATA and self-closed siblings are no nesting at all.
    juce::String flat ("<?xml version=\"1.0\"?><!-- <a><a><a> --><r>");
    // Counting the tags inside CDATA would add two levels per round, 2000 in all, and the ">"
    // within the value must not end its tag early.
    for (int i = 0; i < 1000; ++i)
        flat << "<p id=\"x\" value=\"1>0\"/><![CDATA[<b><b>]]>";
    flat << "</r>";
    auto parsed = nimbral::parseUntrustedXml (flat);
    ASSERT_NE (parsed, nullptr);
    // The CDATA sections become children as well, so only elements named "p" are counted.
    int paramChildren = 0;
    for (auto* child : parsed->getChildIterator())
        paramChildren += child->hasTagName ("p") ? 1 : 0;
    EXPECT_EQ (paramChildren, 1000);

    // A document cut off inside its root's start tag parses in JUCE, but is refused here.
    EXPECT_NE (juce::parseXML ("<r a=\"1\""), nullptr);
    EXPECT_EQ (nimbral::parseUntrustedXml ("<r a=\"1\""), nullptr);
    // Here the start tag is complete but the root is never closed; in the next line the root is
    // complete and a comment after it is left open.
    EXPECT_EQ (nimbral::parseUntrustedXml ("<r a=\"1\"><p/>"), nullptr);
    EXPECT_EQ (nimbral::parseUntrustedXml ("<r/><!-- open"), nullptr);
    EXPECT_EQ (nimbral::parseUntrustedXml ("no markup"), nullptr);
}

TEST (StateBlob, UntrustedBase64RefusesCountsTheTextCannotCarryAndForeignCharacters)
{
    const juce::MemoryBlock data ("some bytes to carry", 19);
    // JUCE's own form: the number of bytes in decimal, a dot, then the characters, so this text
    // begins with "19.".
    const auto text = data.toBase64Encoding();

    juce::MemoryBlock decoded;
    ASSERT_TRUE (nimbral::decodeUntrustedBase64 (text, decoded, 1000));
    EXPECT_EQ (decoded, data);

    // A count may be negative, above the limit, missing, zero or not plain digits. In "19.ABC"
    // three characters carry 18 bits, far too few for 19 bytes.
    for (const juce::String bad : { juce::String ("-5.AAAAAAAA"), juce::String ("99999999999.AAAA"),
                                    juce::String ("4000000000.AAAA"), juce::String ("19.ABC"), juce::String ("no dot"),
                                    juce::String (".AAAA"), juce::String ("0."), text.replaceCharacter ('A', '*'),
                                    juce::String ("1e3.AAAA") })
    {
        // Filled beforehand to show that a refused text leaves the output as it was.
        juce::MemoryBlock untouched ("kept", 4);
        EXPECT_FALSE (nimbral::decodeUntrustedBase64 (bad, untouched, 1000)) << bad;
        EXPECT_EQ (untouched, juce::MemoryBlock ("kept", 4)) << bad;
    }

    // The limit applies to the decoded size, 19 bytes here, not to the length of the text.
    EXPECT_FALSE (nimbral::decodeUntrustedBase64 (text, decoded, 18));   // more than allowed
}
