// Legacy animation: 1,000 Animation components, each over a 20-bone hierarchy (a root with four
// limbs of five bones), cross-fading between two looping clips (position and rotation curves on
// every bone) once a second, advanced one 30 Hz frame per iteration; against evaluating the same
// curves at the same times, blending them with the same weights and writing the values through
// the transform setters directly, in the same run. The goal: at most 1.5 times the peer's time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// An iteration animates 1,000 components of 4 * 5 = 20 bones, so 20,000 transforms are written per
// frame on either side.
constexpr int kComponents = 1000;
constexpr int kLimbs = 4;
constexpr int kBonesPerLimb = 5;
constexpr double kFrame = 1.0 / 30.0;
constexpr float kFade = 0.3f;
// 30 frames of 1/30 s put the fade starts one second apart. A 0.3 s fade spans about 9 of them,
// and a single clip plays for the rest.
constexpr int kFramesPerFade = 30;

constexpr ClassListEntry kBenchmarkClasses[] = {
    {111, "Animation", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr, &Animation::MakeRegistration},
};
constinit ClassType gBenchmarkClassRecords[std::size(kBenchmarkClasses)];

const ClassList& BenchmarkClassList()
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid for every World.
    static const ClassList list = {kBenchmarkClasses, static_cast<int32_t>(std::size(kBenchmarkClasses)),
                                   gBenchmarkClassRecords, nullptr, 0, nullptr, &ClipTestClassList()};
    return list;
}

// Paths run limb by limb, parent before child. This order is the bone index shared by the clips'
// curve arrays and World::bones, so changing it must change both alike.
std::vector<std::string> BonePaths()
{
    std::vector<std::string> paths;
    for (int limb = 0; limb < kLimbs; ++limb)
    {
        std::string path;
        for (int bone = 0; bone < kBonesPerLimb; ++bone)
        {
            // path grows along the limb, so the third bone of limb 2 gives "L2B0/L2B1/L2B2". The
            // first bone takes no slash because paths are relative to the root.
            path += (bone == 0 ? "" : "/") + std::string("L") + std::to_string(limb) + "B" + std::to_string(bone);
            paths.push_back(path);
        }
    }
    return paths;
}

// A loop clip of one second: a position and a rotation curve of 10 keys on every bone.
AnimationClip* MakeClip(const char* name, float phase)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->SetName(name);
    clip->SetLegacy(true);
    clip->SetWrapMode(kWrapModeLoop);
    int b = 0;
    for (const std::string& path : BonePaths())
    {
        Vector3Curve position;
        position.path = path.c_str();
        QuaternionCurve rotation;
        rotation.path = path.c_str();
        for (int k = 0; k < 10; ++k)
        {
            // Ten keys make nine intervals, so the last key falls exactly on t = 1. The angle has
            // then made one full turn, and the pose there matches the one at t = 0, which lets the
            // loop wrap without a jump.
            const float t = static_cast<float>(k) / 9.0f;
            const float a = phase + 0.3f * static_cast<float>(b) + 6.2831853f * t;
            position.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(std::sin(a), 1.0f, std::cos(a))));
            rotation.curve.AddKey(KeyframeTpl<Quaternionf>(t, AxisAngleToQuaternion(Vector3f(0, 1, 0), a)));
        }
        clip->GetPositionCurves().push_back(position);
        clip->GetRotationCurves().push_back(rotation);
        ++b;
    }
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}

struct World
{
    std::vector<GameObject*> roots;
    std::vector<Animation*> components;
    std::vector<std::vector<Transform*>> bones;   // per component, in clip curve order
    AnimationClip* clips[2] = {nullptr, nullptr};

    World()
    {
        // The object model has to run before clips or game objects are produced. The destructor
        // takes things down in the opposite order.
        StartClipObjectModel(BenchmarkClassList());
        InitializeAnimationModule();
        clips[0] = MakeClip("A", 0.0f);
        clips[1] = MakeClip("B", 1.0f);
        const std::vector<std::string> paths = BonePaths();
        for (int c = 0; c < kComponents; ++c)
        {
            GameObject* root = CreateGameObject("Root");
            Transform* rootTransform = root->QueryComponent<Transform>();
            for (int limb = 0; limb < kLimbs; ++limb)
            {
                Transform* parent = rootTransform;
                for (int bone = 0; bone < kBonesPerLimb; ++bone)
                {
                    // These names must match the path segments from BonePaths(), or the lookup by
                    // path below finds no bone.
                    GameObject* go = CreateGameObject(("L" + std::to_string(limb) + "B" + std::to_string(bone)).c_str());
                    Transform* t = go->QueryComponent<Transform>();
                    t->SetParent(parent);
                    parent = t;
                }
            }
            // Transforms are looked up once here, so the peer's timed loop indexes them directly,
            // with bones[b] belonging to curve b.
            std::vector<Transform*> ordered;
            for (const std::string& path : paths)
                ordered.push_back(rootTransform->FindRelativeTransformWithPath(path.c_str()));
            Animation* a = static_cast<Animation*>(AddComponent(*root, Animation::GetClassTypeStatic()));
            a->AddClip(*clips[0]);
            a->AddClip(*clips[1]);
            // Clip A plays from the start, so the fade to B on frame 0 has a clip to fade from.
            a->Play("A", kPlayStopSameLayer);
            roots.push_back(root);
            components.push_back(a);
            bones.push_back(ordered);
        }
    }
    ~World()
    {
        // The components go before the two clips that they all share.
        for (GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        Object::Delete(clips[0]);
        Object::Delete(clips[1]);
        CleanupAnimationModule();
        StopClipObjectModel();
    }
};

void BM_AnimationComponentsCrossFading(benchmark::State& state)
{
    World world;
    double time = 0.0;
    int frame = 0;
    for (auto _ : state)
    {
        if (frame % kFramesPerFade == 0)
        {
            // Frame 0 fades to B, frame 30 to A, frame 60 to B again.
            const char* next = (frame / kFramesPerFade) % 2 == 0 ? "B" : "A";
            for (Animation* a : world.components)
                a->CrossFade(next, kFade, kPlayStopSameLayer);
        }
        time += kFrame;
        for (Animation* a : world.components)
            a->UpdateAnimation(time);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

// The peer: the same two clips at the same times and weights, blended and written by hand.
void BM_DirectCurveEvaluationAndSetters(benchmark::State& state)
{
    // The same world is built here, but its Animation components are never updated, so the setters
    // below are what move the bones.
    World world;
    const size_t boneCount = world.bones[0].size();
    double time = 0.0;
    double fadeStart = 0.0;
    int frame = 0;
    int target = 0;
    for (auto _ : state)
    {
        // No fade starts on frame 0: the first 30 frames run clip 0 alone at full weight.
        if (frame % kFramesPerFade == 0 && frame != 0)
        {
            target = 1 - target;
            fadeStart = time;
        }
        time += kFrame;
        // On frame 30 fadeStart is 1.0 and time is 31/30, so in is about 0.033 / 0.3 = 0.11 and
        // the weights are about 0.89 and 0.11. They add up to 1 throughout.
        const float in = frame < kFramesPerFade ? 1.0f : std::fmin(1.0f, static_cast<float>((time - fadeStart) / kFade));
        const float weights[2] = {target == 0 ? in : 1.0f - in, target == 1 ? in : 1.0f - in};
        // The clips last one second, so the remainder does the looping: 1.5 s samples at 0.5.
        const float t = static_cast<float>(std::fmod(time, 1.0));
        for (const std::vector<Transform*>& bones : world.bones)
            for (size_t b = 0; b < boneCount; ++b)
            {
                Vector3f position(0, 0, 0);
                Quaternionf rotation(0, 0, 0, 0);
                for (int c = 0; c < 2; ++c)
                {
                    // Outside a fade one weight is zero, and skipping it saves evaluating that
                    // clip's curves.
                    if (weights[c] <= 0.0f)
                        continue;
                    position += world.clips[c]->GetPositionCurves()[b].curve.EvaluateClamp(t) * weights[c];
                    const Quaternionf q = world.clips[c]->GetRotationCurves()[b].curve.EvaluateClamp(t);
                    // q and -q are the same rotation, so a negative dot product flips the sign to
                    // keep the two from cancelling out. For the first clip added the sum is still
                    // zero, the dot product is 0 and the weight stays positive.
                    rotation = rotation + q * (Dot(rotation, q) < 0.0f ? -weights[c] : weights[c]);
                }
                bones[b]->SetLocalPosition(position);
                // A weighted sum of unit quaternions is generally shorter than one, so it is
                // normalized before it is written.
                bones[b]->SetLocalRotation(Normalize(rotation));
            }
        ++frame;
    }
    // Items are components here too, so the two items-per-second figures compare directly.
    state.SetItemsProcessed(state.iterations() * kComponents);
}

BENCHMARK(BM_AnimationComponentsCrossFading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectCurveEvaluationAndSetters)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
