// Fuzz target of the animation clip reader: any bytes read as an AnimationClip in the plain, the
// byte-swapped and the type-tree-checked kind (against the clip's own layout), each result
// written again. Built with clang's -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target;
// otherwise its own main runs the files named on the command line, then a number of random
// mutations of built-in seed clips (--rounds N, --seed S): a legacy clip with every curve kind and
// a muscle clip with its bindings, and a compressed clip, in both byte orders.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
struct Layout
{
    TypeTree tree;
};

Layout& ClipLayout()
{
    static Layout layout;
    return layout;
}

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartClipObjectModel();
    AnimationClip* clip = Object::Produce<AnimationClip>();
    AddLegacyCurves(*clip);
    AddMuscleClip(*clip);
    ClipTypeTree(*clip, ClipLayout().tree);
    Object::Delete(clip);
}

void ReadClip(const uint8_t* data, size_t size)
{
    // What the reader reports about bad input is expected here; it is kept off the console.
    LogCapture quiet;
    TransferBytes bytes(MemLabel::Test);
    bytes.assign(data, data + size);
    for (int kind = 0; kind < 3; ++kind)
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        if (kind == 2)
            ReadClipChecked(*clip, bytes, ClipLayout().tree);
        else
            ReadObjectBytes(*clip, bytes, kind == 1 ? kSwapEndianess : kNoTransferOptions);
        float start, end;
        clip->GetRange(start, end);
        clip->IsHumanMotion();
        WriteObjectBytes(*clip);
        Object::Delete(clip);
    }
}

std::vector<TransferBytes> Seeds()
{
    std::vector<TransferBytes> seeds;
    for (bool compressed : {false, true})
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        AddLegacyCurves(*clip);
        if (compressed)
            clip->SetCompressed(true);
        else
            AddMuscleClip(*clip);
        const TransferBytes bytes = WriteObjectBytes(*clip);
        TypeTree tree;
        ClipTypeTree(*clip, tree);
        seeds.push_back(bytes);
        seeds.push_back(SwappedClip(bytes, tree));
        Object::Delete(clip);
    }
    return seeds;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    ReadClip(data, size);
    return 0;
}

#ifndef VEXRA_LIBFUZZER
int main(int argc, char** argv)
{
    Start();
    long rounds = 1000;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--write-seeds") == 0 && i + 1 < argc)
        {
            const std::vector<TransferBytes> seeds = Seeds();
            for (size_t n = 0; n < seeds.size(); ++n)
            {
                std::ofstream out(std::string(argv[i + 1]) + "/seed-" + std::to_string(n), std::ios::binary);
                out.write(reinterpret_cast<const char*>(seeds[n].data()), static_cast<std::streamsize>(seeds[n].size()));
            }
            ++i;
            rounds = 0;
        }
        else
        {
            std::ifstream in(argv[i], std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ReadClip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
    }
    const std::vector<TransferBytes> seeds = Seeds();
    std::mt19937 rng(seed);
    for (long round = 0; round < rounds; ++round)
    {
        std::vector<uint8_t> bytes(seeds[static_cast<size_t>(round) % seeds.size()].begin(),
                                   seeds[static_cast<size_t>(round) % seeds.size()].end());
        const int kind = static_cast<int>(rng() % 4);
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e)
        {
            const size_t at = rng() % bytes.size();
            if (kind == 0)
                bytes[at] = static_cast<uint8_t>(rng());
            else if (kind == 1)
                bytes[at] = static_cast<uint8_t>(bytes[at] ^ (1 << (rng() % 8)));
            else if (kind == 2 && at + 4 <= bytes.size())
                std::memset(&bytes[at], rng() % 2 == 0 ? 0xFF : 0x00, 4);
            else
                bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
        }
        if (rng() % 10 == 0)
            bytes.resize(rng() % bytes.size());
        ReadClip(bytes.data(), bytes.size());
    }
    std::printf("clip reader fuzz: %ld rounds over %zu seeds ran clean\n", rounds, seeds.size());
    StopClipObjectModel();
    return 0;
}
#endif
