// Animators: 1,000 generic animators over hierarchies of 30 bones (a root with five limbs of six
// bones), each playing the locomotion controller (idle, walk and run blended by its own Speed, a
// jump from any state by trigger) whose clips move every bone's position and rotation; one 30 Hz
// frame of the player's stages 2 to 5 through the director per iteration (the state machines, the
// batched evaluate and write passes):
// - BM_AnimatorsFourWorkers against BM_LegacyComponentsSameClips: the legacy component playing
//   the walk and run clips of the same curves on the same hierarchies, blended by the same Speed,
//   advanced one frame on the calling thread. Goal: at most 1.5x.
// - BM_AnimatorsFourWorkers against BM_AnimatorsOneWorker. Goal: at most 1/2.5 = 0.4x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/LocomotionController.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/ClipSource/AnimationClipSource.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr int kCharacters = 1000;
constexpr int kLimbs = 5;
// The limbs hang from the root side by side, so a character has 5 * 6 = 30 bones besides its root,
// and a muscle clip has 30 * 7 = 210 curves.
constexpr int kBonesPerLimb = 6;
// Both sides advance by this step: the director gets it as its frame time, and the legacy peer
// adds it to an absolute time.
constexpr float kFrame = 1.0f / 30.0f;

// Only the two component classes are listed here; the classes that clips and controllers need come
// from ControllerClassList, to which BenchmarkClassList links.
constexpr ClassListEntry kBenchmarkClasses[] = {
    {95, "Animator", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Animator::MakeRegistration},
    {111, "Animation", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr, &Animation::MakeRegistration},
};
// One record for each entry above. The size is taken from the same array, so adding a class there
// keeps the two in step.
constinit ClassType gBenchmarkClassRecords[std::size(kBenchmarkClasses)];

// The list is built on the first call, so ControllerClassList is also first asked for then and not
// during static initialization, where the order between source files is not fixed.
const ClassList& BenchmarkClassList()
{
    static const ClassList list = {kBenchmarkClasses, static_cast<int32_t>(std::size(kBenchmarkClasses)),
                                   gBenchmarkClassRecords, nullptr, 0, nullptr, &ControllerClassList()};
    return list;
}

// Paths are relative to the character's root, whose own name is left out, and grow along a limb:
// limb 1, bone 2 is "L1B0/L1B1/L1B2" at index 1 * 6 + 2 = 8. That index is the bone number given
// to PositionAt and RotationAt. The names must stay equal to those MakeCharacter gives its
// objects, or the curves would name bones that do not exist.
std::vector<std::string> BonePaths()
{
    std::vector<std::string> paths;
    for (int limb = 0; limb < kLimbs; ++limb)
    {
        std::string path;
        for (int bone = 0; bone < kBonesPerLimb; ++bone)
        {
            path += (bone == 0 ? "" : "/") + std::string("L") + std::to_string(limb) + "B" + std::to_string(bone);
            paths.push_back(path);
        }
    }
    return paths;
}

// One clip's content: per bone a position and a rotation, at the start and at the end.
struct ClipShape
{
    const char* name;
    float length;
    float swing;  // radians the bones turn about y over the clip
};
// AnimatorWorld adds the clips to the controller's list in this order.
constexpr ClipShape kShapes[] = {{"idle", 2.0f, 0.2f}, {"walk", 1.0f, 0.8f}, {"run", 0.5f, 1.4f}, {"jump", 1.2f, 0.4f}};

// Every bone starts at (0, 1, 1). At the end x depends on the bone and z only on the swing: for
// walk, bone 0 ends near (0.717, 1, 0.697). Both clip makers take their values from here and from
// RotationAt, which keeps the two sides' motion comparable.
Vector3f PositionAt(int bone, float swing, bool end)
{
    return Vector3f(end ? std::sin(swing + 0.1f * bone) : 0.0f, 1.0f, end ? std::cos(swing) : 1.0f);
}

// The start is a turn of zero. The end turn grows by 0.05 radians a bone, so in run it goes from
// 1.4 for bone 0 to 1.4 + 29 * 0.05 = 2.85 for bone 29.
Quaternionf RotationAt(int bone, float swing, bool end)
{
    return AxisAngleToQuaternion(Vector3f(0, 1, 0), end ? swing + 0.05f * static_cast<float>(bone) : 0.0f);
}

std::vector<std::pair<int, std::string>> Lines(const std::string& text)
{
    std::vector<std::pair<int, std::string>> lines;
    int number = 0;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(++number, text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The controller's muscle clip of the shape: 7 curves a bone, two frames.
AnimationClip* MakeMuscleClip(const ClipShape& shape)
{
    const std::vector<std::string> paths = BonePaths();
    const int curves = static_cast<int>(paths.size()) * 7;
    std::string frames[2];
    std::string deltas;
    std::string bindings;
    // Each frame holds 210 numbers, bone by bone: position x, y, z, then rotation x, y, z, w. The
    // deltas below are written in the same order, one line a curve with its start and end value,
    // so a change to one order must be made in both.
    for (int end = 0; end < 2; ++end)
        for (size_t b = 0; b < paths.size(); ++b)
        {
            const Vector3f p = PositionAt(static_cast<int>(b), shape.swing, end != 0);
            const Quaternionf q = RotationAt(static_cast<int>(b), shape.swing, end != 0);
            frames[end] += Format(" %g %g %g %g %g %g %g", p.x, p.y, p.z, q.x, q.y, q.z, q.w).c_str();
        }
    for (size_t b = 0; b < paths.size(); ++b)
    {
        const Vector3f p0 = PositionAt(static_cast<int>(b), shape.swing, false), p1 = PositionAt(static_cast<int>(b), shape.swing, true);
        const Quaternionf q0 = RotationAt(static_cast<int>(b), shape.swing, false), q1 = RotationAt(static_cast<int>(b), shape.swing, true);
        for (int c = 0; c < 3; ++c)
            deltas += Format("delta %g %g\n", p0[c], p1[c]).c_str();
        for (int c = 0; c < 4; ++c)
            deltas += Format("delta %g %g\n", q0[c], q1[c]).c_str();
        // The hash covers the whole path without a terminating zero. Both binding lines of a bone
        // carry it, and the bones come in the same order as their values.
        const uint32_t hash = CRC32::Compute(paths[b].data(), paths[b].size());
        bindings += Format("binding %u 1 4 0 0\nbinding %u 2 4 0 0\n", hash, hash).c_str();
    }
    // The two frames lie one clip length apart, hence the rate of 1 / length: 2 for run's 0.5
    // seconds.
    const std::string source = Format("name %s\nmuscle 0 %g\nloop 1\ndense 2 %d %g 0 %s %s\n", shape.name, shape.length, curves,
                                      1.0 / shape.length, frames[0].c_str(), frames[1].c_str())
                                   .c_str() +
                               deltas + bindings;
    AnimationClip* clip = Object::Produce<AnimationClip>();
    core::string error;
    // A failed read shows only as this message; the clip is returned either way.
    if (!ReadAnimationClipSource(Lines(source), *clip, error))
        std::fprintf(stderr, "clip %s: %s\n", shape.name, error.c_str());
    return clip;
}

// The legacy component's clip of the same shape: the same keys as curves.
AnimationClip* MakeLegacyClip(const ClipShape& shape)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->SetName(shape.name);
    clip->SetLegacy(true);
    // The peer's time only grows, so the clip has to loop to keep the bones moving.
    clip->SetWrapMode(kWrapModeLoop);
    const std::vector<std::string> paths = BonePaths();
    for (size_t b = 0; b < paths.size(); ++b)
    {
        Vector3Curve position;
        position.path = paths[b].c_str();
        QuaternionCurve rotation;
        rotation.path = paths[b].c_str();
        // Two keys, at 0 and at the clip's length, hold the same poses as the muscle clip's two
        // frames.
        for (int end = 0; end < 2; ++end)
        {
            const float t = end != 0 ? shape.length : 0.0f;
            position.curve.AddKey(KeyframeTpl<Vector3f>(t, PositionAt(static_cast<int>(b), shape.swing, end != 0)));
            rotation.curve.AddKey(KeyframeTpl<Quaternionf>(t, RotationAt(static_cast<int>(b), shape.swing, end != 0)));
        }
        clip->GetPositionCurves().push_back(position);
        clip->GetRotationCurves().push_back(rotation);
    }
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

// Builds the hierarchy BonePaths describes: each limb starts again at the root, and each further
// bone becomes the child of the one before. The caller destroys the returned root together with
// its hierarchy.
GameObject* MakeCharacter()
{
    GameObject* root = CreateGameObject("Character");
    Transform* rootTransform = root->QueryComponent<Transform>();
    for (int limb = 0; limb < kLimbs; ++limb)
    {
        Transform* parent = rootTransform;
        for (int bone = 0; bone < kBonesPerLimb; ++bone)
        {
            GameObject* go = CreateGameObject(("L" + std::to_string(limb) + "B" + std::to_string(bone)).c_str());
            Transform* t = go->QueryComponent<Transform>();
            t->SetParent(parent);
            parent = t;
        }
    }
    return root;
}

// Speeds run from 0 to 1 in steps of 0.01 and repeat after 101 characters: character 250 gets 250
// % 101 = 48, so 0.48. The animators take it as their Speed parameter, the legacy components as
// run's weight.
float SpeedOf(int character)
{
    return static_cast<float>(character % 101) / 100.0f;
}

// Holds what the animator benchmarks play: the clips, the one controller all characters share, and
// the characters. Its constructor already runs frames, so the job queue must exist before it is
// built and outlast it.
struct AnimatorWorld
{
    std::vector<AnimationClip*> clips;
    AnimatorController* controller = nullptr;
    std::vector<GameObject*> roots;

    AnimatorWorld()
    {
        for (const ClipShape& shape : kShapes)
            clips.push_back(MakeMuscleClip(shape));
        controller = MakeTestController("Locomotion", kLocomotion);
        for (AnimationClip* clip : clips)
            controller->GetClipList().push_back(PPtr<AnimationClip>(clip));
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The parameter's id is the CRC32 of its name, 5 being the length of "Speed". The setter
        // takes it as a signed number, hence the cast.
        const int32_t speed = static_cast<int32_t>(CRC32::Compute("Speed", 5));
        for (int c = 0; c < kCharacters; ++c)
        {
            GameObject* root = MakeCharacter();
            Animator* animator = static_cast<Animator*>(AddComponent(*root, Animator::GetClassTypeStatic()));
            animator->SetRuntimeAnimatorController(controller);
            animator->IsInitialized();
            animator->SetFloat(speed, SpeedOf(c));
            roots.push_back(root);
        }
        // Past the first frame's binding and allocation.
        RunFrame();
        RunFrame();
    }
    // Users go before what they use: the characters, then the director once it has processed its
    // pending commands, then the controller, and last the clips it refers to.
    ~AnimatorWorld()
    {
        for (GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        DirectorManager::Get().ProcessCommands();
        DirectorManager::Shutdown();
        Object::Delete(controller);
        for (AnimationClip* clip : clips)
            Object::Delete(clip);
    }
    // Needs no member of the world, since the director reaches the animators itself. Commands are
    // processed before the frame begins, and the stages run in rising order.
    static void RunFrame()
    {
        DirectorManager& director = DirectorManager::Get();
        director.ProcessCommands();
        director.BeginFrame(1.0f, kFrame, kFrame);
        for (int32_t stage = 2; stage <= 5; ++stage)
            director.RunStage(stage, true);
    }
};

// The inner block ends the world's life before the queue is destroyed. Only the loop is timed, so
// building and tearing down 1,000 characters does not count, though it is repeated on every call.
void RunAnimators(benchmark::State& state, int workers)
{
    CreateJobQueue(workers);
    {
        AnimatorWorld world;
        for (auto _ : state)
            AnimatorWorld::RunFrame();
        state.SetItemsProcessed(state.iterations() * kCharacters);
    }
    DestroyJobQueue();
}

void BM_AnimatorsFourWorkers(benchmark::State& state)
{
    RunAnimators(state, 4);
}

void BM_AnimatorsOneWorker(benchmark::State& state)
{
    RunAnimators(state, 1);
}

// The peer: the legacy component over the same hierarchies, walk and run of the same curves
// blended by the same Speed (run's weight).
void BM_LegacyComponentsSameClips(benchmark::State& state)
{
    std::vector<AnimationClip*> clips;
    for (const ClipShape& shape : kShapes)
        clips.push_back(MakeLegacyClip(shape));
    std::vector<GameObject*> roots;
    std::vector<Animation*> components;
    for (int c = 0; c < kCharacters; ++c)
    {
        GameObject* root = MakeCharacter();
        Animation* a = static_cast<Animation*>(AddComponent(*root, Animation::GetClassTypeStatic()));
        for (AnimationClip* clip : clips)
            a->AddClip(*clip);
        // Play stops the other clips of the layer, so run is blended in after it. The fade length
        // of 0 gives run its weight at once.
        a->Play("walk", kPlayStopSameLayer);
        a->Blend("run", SpeedOf(c), 0.0f);
        roots.push_back(root);
        components.push_back(a);
    }
    // UpdateAnimation takes an absolute time, not a step. A double keeps the rounding error of the
    // repeated additions small.
    double time = 0.0;
    for (auto _ : state)
    {
        time += kFrame;
        for (Animation* a : components)
            a->UpdateAnimation(time);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    for (GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    for (AnimationClip* clip : clips)
        Object::Delete(clip);
}
}  // namespace

// Wall time is measured because the work is spread over worker threads; by default the library
// counts the calling thread's CPU time, which would leave out theirs.
BENCHMARK(BM_AnimatorsFourWorkers)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatorsOneWorker)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyComponentsSameClips)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartClipObjectModel(BenchmarkClassList());
    InitializeAnimationModule();
    // The names must match the registered functions. The result is kept so that the shutdown
    // below, in the reverse order of the startup, runs before main returns.
    const int result = RunInterleavedComparisons("AnimatorBenchmark", argc, argv,
                                                 {{"BM_AnimatorsFourWorkers", "BM_LegacyComponentsSameClips"},
                                                  {"BM_AnimatorsFourWorkers", "BM_AnimatorsOneWorker"}});
    CleanupAnimationModule();
    StopClipObjectModel();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
