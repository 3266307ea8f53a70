#pragma once
// What the reference-table tests share with the scripts that wrote their tables
// (ReferenceDraws.py): the SplitMix64 draws of the random cases and the 32-bit FNV-1a hash of a
// run of answers (each followed by a line feed).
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
}  // namespace unicode::tests
