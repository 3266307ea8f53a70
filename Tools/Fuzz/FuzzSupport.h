#pragma once
// What the fuzz targets' own mains (built without libFuzzer) share: their command line and the
// mutation of a seed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

struct FuzzRounds
{
    long rounds;
    unsigned seed = 1;
};

// Reads the command line: --rounds N and --seed S set the mutation rounds, --write-seeds DIR
// writes the seeds there as files (a starting corpus for libFuzzer) and runs no rounds, any other
// argument is a file whose bytes are run at once.
inline FuzzRounds ReadFuzzCommandLine(int argc, char** argv, long defaultRounds, const std::vector<std::string>& seeds,
                                      void (*run)(const uint8_t* data, size_t size))
{
    FuzzRounds out{defaultRounds};
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            out.rounds = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            out.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--write-seeds") == 0 && i + 1 < argc)
        {
            for (size_t n = 0; n < seeds.size(); ++n)
            {
                std::ofstream file(std::string(argv[i + 1]) + "/seed-" + std::to_string(n), std::ios::binary);
                file.write(seeds[n].data(), static_cast<std::streamsize>(seeds[n].size()));
            }
            ++i;
            out.rounds = 0;
        }
        else
        {
            std::ifstream in(argv[i], std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
    }
    return out;
}

// One mutation of a seed: flipped bits, random bytes, a cut, a huge count or length written over
// four bytes, or a renamed type-tree field (a letter after "m_" changed, so a reader that matches
// fields by name no longer finds it).
inline void Mutate(std::string& bytes, std::mt19937& rng)
{
    if (bytes.empty())
        return;
    switch (rng() % 5)
    {
    case 0:
        for (int e = 1 + static_cast<int>(rng() % 4); e > 0; --e)
        {
            const size_t at = rng() % bytes.size();
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
        }
        break;
    case 1:
        for (int e = 1 + static_cast<int>(rng() % 4); e > 0; --e)
            bytes[rng() % bytes.size()] = static_cast<char>(rng());
        break;
    case 2:
        bytes.resize(rng() % bytes.size());
        break;
    case 3:
    {
        static const uint32_t kHuge[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x10000000u, 0xFFFFFFF0u};
        const uint32_t value = kHuge[rng() % (sizeof(kHuge) / sizeof(kHuge[0]))];
        const size_t at = (rng() % bytes.size()) & ~size_t(3);
        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        break;
    }
    default:
    {
        std::vector<size_t> names;
        for (size_t i = 0; i + 2 < bytes.size(); ++i)
            if (bytes[i] == 'm' && bytes[i + 1] == '_')
                names.push_back(i + 2);
        if (names.empty())
            bytes[rng() % bytes.size()] ^= 0x20;
        else
            bytes[names[rng() % names.size()]] = static_cast<char>('a' + rng() % 26);
        break;
    }
    }
}
