// Rewrites the arrays of JUCE's generated binary-data sources (juceaide binarydata) from lists of
// numbers into string literals holding the same bytes. GCC reads a literal more than ten times
// faster than a list of numbers, which matters for resources of several megabytes.
//
//     nimbral_binarydata_literals <BinaryData1.cpp> [<BinaryData2.cpp>...]
//
// juceaide ends every list with two zero bytes; the literal's own terminator stands for the
// last of them, so the array keeps its length and every byte. A list that does not read as
// expected is left as it is (it still compiles, only more slowly). Files are replaced only when
// something changed.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const std::string declarator = "[] =";
const std::string listEnd = " };";
constexpr size_t bytesPerLine = 64;

// Reads the numbers in [begin, end) ("82,73,70,\n70,..."): false unless every one is a byte.
bool readList (const std::string& text, size_t begin, size_t end, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    unsigned value = 0;
    bool inNumber = false;
    for (size_t i = begin; i < end; ++i)
    {
        const char c = text[i];
        if (c >= '0' && c <= '9')
        {
            value = value * 10 + unsigned (c - '0');
            if (value > 255)
                return false;
            inNumber = true;
        }
        else if (c == ',')
        {
            if (! inNumber)
                return false;
            bytes.push_back ((unsigned char) value);
            value = 0;
            inNumber = false;
        }
        else if (c != '\n' && c != '\r')
        {
            return false;
        }
    }
    if (! inNumber)
        return false;
    bytes.push_back ((unsigned char) value);
    return true;
}

// Printable characters stay as they are; the rest become three-digit octal escapes, which
// never swallow a digit that follows them.
void appendLiteral (std::string& out, const std::vector<unsigned char>& bytes, size_t count)
{
    static const char* digits = "01234567";
    out += '"';
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0 && i % bytesPerLine == 0)
            out += "\"\n\"";
        const unsigned char b = bytes[i];
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\' && b != '?')
        {
            out += (char) b;
        }
        else
        {
            out += '\\';
            out += digits[(b >> 6) & 7];
            out += digits[(b >> 3) & 7];
            out += digits[b & 7];
        }
    }
    out += '"';
}

bool rewrite (const std::string& text, std::string& out)
{
    out.clear();
    out.reserve (text.size());
    std::vector<unsigned char> bytes;
    bool changed = false;
    size_t copied = 0;
    size_t next = 0;
    for (size_t start; (start = text.find (declarator, next)) != std::string::npos;)
    {
        size_t begin = start + declarator.size();
        next = begin;
        while (begin < text.size() && (text[begin] == '\n' || text[begin] == '\r' || text[begin] == ' '))
            ++begin;
        if (begin + 1 >= text.size() || text[begin] != '{' || text[begin + 1] != ' ')
            continue;
        begin += 2;
        const size_t end = text.find (listEnd, begin);
        if (end == std::string::npos)
            break;
        if (! readList (text, begin, end, bytes) || bytes.back() != 0)
            continue;

        out.append (text, copied, start - copied);
        out += declarator;
        out += '\n';
        appendLiteral (out, bytes, bytes.size() - 1);
        out += ';';
        copied = next = end + listEnd.size();
        changed = true;
    }
    out.append (text, copied, std::string::npos);
    return changed;
}
} // namespace

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string path = argv[i];
        std::ifstream in (path, std::ios::binary);
        if (! in)
        {
            std::fprintf (stderr, "nimbral_binarydata_literals: cannot read %s\n", path.c_str());
            return 1;
        }
        const std::string text { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
        in.close();

        std::string out;
        if (! rewrite (text, out))
            continue;

        const std::string temporary = path + ".literals";
        {
            std::ofstream file (temporary, std::ios::binary | std::ios::trunc);
            file.write (out.data(), (std::streamsize) out.size());
            if (! file)
            {
                std::fprintf (stderr, "nimbral_binarydata_literals: cannot write %s\n", temporary.c_str());
                return 1;
            }
        }
        if (std::rename (temporary.c_str(), path.c_str()) != 0)
        {
            std::fprintf (stderr, "nimbral_binarydata_literals: cannot replace %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
