#pragma once
// The streak burst: copies of the object's first child (the template) streak across a circle of
// radius 2.6 one after another, 0.1 s apart, then a last copy drops in from above.
//
// Started, the behaviour hides the template and makes `count` streaks. A streak takes the first
// inactive child of the behaviour's object (so the hidden template itself makes the first streak;
// a copy still streaking is active and never reused) or else a new copy of the template, clears the trail on the copy's second child, places it at the
// circle point 2.5 rad before `angle` and, a frame later, sends it from the circle point at
// `angle` through the centre to the opposite point at 50 units a second, facing its start point;
// `angle` then moves on by 4 rad, so successive streaks cross in widely different directions. A
// copy stays 0.5 s (`endWait`) where it arrived, then hides. Every streak sends the main camera the
// message `kStreakMessage` (no receiver needed). The final copy is made once under the object's
// parent (its first child hidden, its other children at their parent's origin) and drops from
// (0, 10, 0) to the origin. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
class ChildPopper final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char kStreakMessage[] = "OnStreakBurst";
    static constexpr float kRadius = 2.6f;
    static constexpr float kStreakSpeed = 50.0f;
    static constexpr float kStreakInterval = 0.1f;

    VexraEngine::Transform* root = nullptr;
    VexraEngine::Transform* templateChild = nullptr;
    VexraEngine::Transform* finalCopy = nullptr;
    int32_t count = 10;
    float angle = 0.0f;
    VexraEngine::WaitForSeconds* endWait = nullptr;

    void Awake();
    void Start();

    CV_CLASS(ChildPopper, VexraEngine::MonoBehaviour, CV_SERIALIZED(count),
             CV_NONSERIALIZED(root, templateChild, finalCopy, angle, endWait), CV_METHODS(Awake, Start));

private:
    cv::Coroutine Burst();
    void SpawnStreak();
    void FinalDrop();
    cv::Coroutine Streak(VexraEngine::Transform* copy, Vector3f from, Vector3f to);
};

// The movers' process-wide singleton; it holds nothing and nothing reads it yet.
class SceneMotionSingleton final : public Singleton<SceneMotionSingleton>
{
public:
    CV_CLASS(SceneMotionSingleton, Singleton<SceneMotionSingleton>);
};
}  // namespace Game
