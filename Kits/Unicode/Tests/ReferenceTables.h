#pragma once
// What the reference-table tests share: the SplitMix64 draws of the random cases and the 32-bit
// FNV-1a hash of a run of answers (each followed by a line feed), as the scripts that wrote the
// tables have them (ReferenceTables.py); the table reader; and the edge cases of the UTF-8/UTF-16
// conversion (UnicodeCases.txt), which the tests of every converter's caller run through it.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace unicode::tests
{
class SplitMix
{
public:
    explicit SplitMix(uint64_t seed) : m_State(seed) {}
    uint64_t Next()
    {
        m_State += 0x9E3779B97F4A7C15ULL;
        uint64_t z = m_State;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    uint64_t m_State;
};

inline uint32_t RunHash(const std::vector<std::string>& answers)
{
    uint32_t h = 0x811C9DC5u;
    for (const std::string& answer : answers)
    {
        for (unsigned char c : answer)
            h = (h ^ c) * 0x01000193u;
        h = (h ^ '\n') * 0x01000193u;
    }
    return h;
}
// Calls read(word, fields) for each line of the table at `path`: its first word, then the rest.
template <class Read>
void ReadTable(const char* path, Read read)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        read(word, fields);
    }
}

// The rest of a line after its separating space (a text that may hold spaces).
inline std::string RestOfLine(std::istream& fields)
{
    std::string rest;
    std::getline(fields, rest);
    return rest.empty() ? rest : rest.substr(1);
}

// A "runs" line's hashes after its key words.
inline std::vector<uint32_t> ReadRunHashes(std::istream& fields)
{
    std::vector<uint32_t> hashes;
    std::string hash;
    while (fields >> hash)
        hashes.push_back(static_cast<uint32_t>(std::stoul(hash, nullptr, 16)));
    return hashes;
}
inline std::string BytesOfHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Units written in hexadecimal, split by `separator` ("-" for none).
inline std::u16string UnitsOfHex(const std::string& hex, char separator)
{
    std::u16string out;
    std::istringstream in(hex);
    std::string unit;
    while (std::getline(in, unit, separator))
        if (!unit.empty() && unit != "-")
            out.push_back(static_cast<char16_t>(std::stoul(unit, nullptr, 16)));
    return out;
}

// One edge case of the conversion: UTF-8 bytes and the UTF-16 units they decode to ("utf8"
// lines), or UTF-16 units and the UTF-8 bytes they encode to ("utf16" lines).
struct CodecCase
{
    std::string bytes;
    std::u16string units;
};

// The table's edge cases of one direction ("utf8" or "utf16"); the path is UnicodeCases.txt's.
inline std::vector<CodecCase> ReadCodecCases(const char* path, const std::string& kind)
{
    std::vector<CodecCase> cases;
    ReadTable(path, [&](const std::string& word, std::istream& fields) {
        if (word != kind)
            return;
        std::string input;
        fields >> input;
        const std::string answer = RestOfLine(fields);
        if (kind == "utf8")
            cases.push_back({BytesOfHex(input), UnitsOfHex(answer, ' ')});
        else
            cases.push_back({BytesOfHex(answer), UnitsOfHex(input, ',')});
    });
    return cases;
}
}  // namespace unicode::tests
