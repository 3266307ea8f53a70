#pragma once
// What every fuzz target shares: its entry points, its command line, its starting corpus and the
// mutations of its own main.
//
// A target describes itself once and names the description in VEXRA_FUZZ_ENTRY_POINTS:
//
//     const FuzzTarget kTarget{"mesh reader", &ReadMesh, &Seeds, 1000};
//     VEXRA_FUZZ_ENTRY_POINTS(kTarget)
//
// Built with libFuzzer (VEXRA_LIBFUZZER) that gives LLVMFuzzerTestOneInput and LLVMFuzzerInitialize,
// which takes --write-seeds=DIR (libFuzzer passes arguments that start with "--" on to the
// target) and --sources=DIR; otherwise LLVMFuzzerTestOneInput and a main whose command line is:
//
//     --rounds N          mutation rounds (each a seed, mutated once, run once), after the empty
//                         input and each seed's prefixes of one to three bytes
//     --seed S            the mutations' random seed
//     --write-seeds DIR   write the seeds as DIR/seed-N (the starting corpus) and run nothing else
//     --replay DIR        run every file of DIR once, in name order, and no rounds; an empty or
//                         missing DIR fails (the corpus the build writes must exist)
//     --sources DIR       the folder a target reads its fixtures from (FuzzSourcesFolder)
//     FILE                run FILE's bytes once (a finding run again)
//
// The run function starts what it needs on its first call and keeps it for the process.
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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

// One to six edits of one kind (random bytes, flipped bits, a word of 0xFF or 0x00 bytes, inserted
// bytes), and one time in ten a cut.
inline void MutateEdits(std::string& bytes, std::mt19937& rng)
{
    if (bytes.empty())
        return;
    const int kind = static_cast<int>(rng() % 4);
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e)
    {
        const size_t at = rng() % bytes.size();
        if (kind == 0)
            bytes[at] = static_cast<char>(rng());
        else if (kind == 1)
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
        else if (kind == 2 && at + 4 <= bytes.size())
            std::memset(&bytes[at], rng() % 2 == 0 ? 0xFF : 0x00, 4);
        else
            bytes.insert(at, 1, static_cast<char>(rng()));
    }
    if (rng() % 10 == 0)
        bytes.resize(rng() % bytes.size());
}

// Mutate, keeping the first byte (a target's selector of what the rest is).
inline void MutateAfterSelector(std::string& bytes, std::mt19937& rng)
{
    if (bytes.size() < 2)
        return;
    std::string rest = bytes.substr(1);
    Mutate(rest, rng);
    bytes.resize(1);
    bytes += rest;
}

struct FuzzTarget
{
    const char* name;                                   // the closing line's "<name> fuzz: ..."
    void (*run)(const uint8_t* data, size_t size);      // one input
    std::vector<std::string> (*seeds)();                // the starting corpus, made by our writers
    long defaultRounds = 1000;
    void (*mutate)(std::string& bytes, std::mt19937& rng) = &Mutate;
    void (*stop)() = nullptr;                           // after the main's last input
};

// The folder of --sources (or the environment's VEXRA_BUNDLE_SOURCES).
inline std::string& FuzzSourcesFolder()
{
    static std::string folder = std::getenv("VEXRA_BUNDLE_SOURCES") != nullptr ? std::getenv("VEXRA_BUNDLE_SOURCES") : "";
    return folder;
}

inline std::string ReadFuzzFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void RunFuzzBytes(const FuzzTarget& target, const std::string& bytes)
{
    target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Writes the seeds as folder/seed-N; false when a file cannot be written.
inline bool WriteFuzzSeeds(const FuzzTarget& target, const std::string& folder)
{
    const std::vector<std::string> seeds = target.seeds();
    for (size_t n = 0; n < seeds.size(); ++n)
    {
        std::ofstream file(folder + "/seed-" + std::to_string(n), std::ios::binary | std::ios::trunc);
        file.write(seeds[n].data(), static_cast<std::streamsize>(seeds[n].size()));
        if (!file)
        {
            std::fprintf(stderr, "%s fuzz: cannot write %s/seed-%zu\n", target.name, folder.c_str(), n);
            return false;
        }
    }
    std::printf("%s fuzz: %zu seeds written to %s\n", target.name, seeds.size(), folder.c_str());
    return !seeds.empty();
}

// Runs every regular file of the folder once, in name order; the number run, -1 when the folder
// cannot be read.
inline long ReplayFuzzFolder(const FuzzTarget& target, const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return -1;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        RunFuzzBytes(target, ReadFuzzFile(folder + "/" + name));
    return static_cast<long>(names.size());
}

// "--name value" or "--name=value" at argv[i]: the value (i moved past it), else null.
inline const char* FuzzOption(int argc, char** argv, int& i, const char* name)
{
    const size_t length = std::strlen(name);
    if (std::strncmp(argv[i], name, length) != 0)
        return nullptr;
    if (argv[i][length] == '=')
        return argv[i] + length + 1;
    if (argv[i][length] == '\0' && i + 1 < argc)
        return argv[++i];
    return nullptr;
}

// The main of a build without libFuzzer.
inline int FuzzMain(int argc, char** argv, const FuzzTarget& target)
{
    long rounds = target.defaultRounds;
    unsigned seed = 1;
    long replayed = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (const char* value = FuzzOption(argc, argv, i, "--rounds"))
            rounds = std::strtol(value, nullptr, 10);
        else if (const char* value = FuzzOption(argc, argv, i, "--seed"))
            seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (const char* value = FuzzOption(argc, argv, i, "--sources"))
            FuzzSourcesFolder() = value;
        else if (const char* value = FuzzOption(argc, argv, i, "--write-seeds"))
        {
            if (!WriteFuzzSeeds(target, value))
                return 1;
            rounds = 0;
        }
        else if (const char* value = FuzzOption(argc, argv, i, "--replay"))
        {
            const long count = ReplayFuzzFolder(target, value);
            if (count <= 0)
            {
                std::fprintf(stderr, "%s fuzz: no corpus in %s\n", target.name, value);
                return 1;
            }
            replayed += count;
            rounds = 0;
        }
        else
            RunFuzzBytes(target, ReadFuzzFile(argv[i]));
    }
    if (rounds > 0)
    {
        const std::vector<std::string> seeds = target.seeds();
        if (seeds.empty())
        {
            std::fprintf(stderr, "%s fuzz: no seeds\n", target.name);
            return 1;
        }
        // libFuzzer starts with the empty input, and mutations cut inputs down: the rounds start
        // with it and every seed's prefixes of one to three bytes.
        RunFuzzBytes(target, std::string());
        for (const std::string& bytes : seeds)
            for (size_t length = 1; length < 4 && length < bytes.size(); ++length)
                RunFuzzBytes(target, bytes.substr(0, length));
        std::mt19937 rng(seed);
        for (long round = 0; round < rounds; ++round)
        {
            std::string bytes = seeds[static_cast<size_t>(round) % seeds.size()];
            target.mutate(bytes, rng);
            RunFuzzBytes(target, bytes);
        }
        std::printf("%s fuzz: %ld rounds over %zu seeds ran clean\n", target.name, rounds, seeds.size());
    }
    if (replayed > 0)
        std::printf("%s fuzz: %ld corpus files replayed clean\n", target.name, replayed);
    if (target.stop != nullptr)
        target.stop();
    return 0;
}

// libFuzzer's initialisation: --sources=DIR names the fixtures' folder, --write-seeds=DIR writes the
// starting corpus and ends the process.
inline int FuzzInitialize(int* argc, char*** argv, const FuzzTarget& target)
{
    for (int i = 1; i < *argc; ++i)
    {
        const char* argument = (*argv)[i];
        if (std::strncmp(argument, "--sources=", 10) == 0)
            FuzzSourcesFolder() = argument + 10;
        else if (std::strncmp(argument, "--write-seeds=", 14) == 0)
            std::exit(WriteFuzzSeeds(target, argument + 14) ? 0 : 1);
    }
    return 0;
}

#ifdef VEXRA_LIBFUZZER
#define VEXRA_FUZZ_ENTRY_POINTS(target)                                                                \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return FuzzInitialize(argc, argv, target); } \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                          \
    {                                                                                                \
        (target).run(data, size);                                                                    \
        return 0;                                                                                    \
    }
#else
#define VEXRA_FUZZ_ENTRY_POINTS(target)                                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                          \
    {                                                                                                \
        (target).run(data, size);                                                                    \
        return 0;                                                                                    \
    }                                                                                                \
    int main(int argc, char** argv) { return FuzzMain(argc, argv, target); }
#endif
