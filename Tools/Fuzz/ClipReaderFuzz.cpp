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
#include "Runtime/Core/Startup/LogCapture.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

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
    StartFuzzMainThread();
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

std::vector<std::string> Seeds()
{
    Start();
    std::vector<std::string> seeds;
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
        const TransferBytes swapped = SwappedClip(bytes, tree);
        seeds.emplace_back(bytes.begin(), bytes.end());
        seeds.emplace_back(swapped.begin(), swapped.end());
        Object::Delete(clip);
    }
    return seeds;
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    ReadClip(data, size);
}

const FuzzTarget kTarget{"clip reader", &Run, &Seeds, 1000, &MutateEdits, &StopClipObjectModel};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
