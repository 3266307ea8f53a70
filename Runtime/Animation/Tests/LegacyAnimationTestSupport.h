#pragma once
// The legacy animation tests' world: the clip tests' classes with the Animation component, the
// time manager and a renderer stand-in; a cube with a three-bone child chain; clips built in code;
// the renderer services over the stand-in; and a recorder of fired events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationEvents.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/LegacyAnimation/Tests/ClipTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform/Transform.h"

// A renderer: visible flag and per-slot material values the animation writes.
class TestRenderer : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(TestRenderer, Component)
public:
    TestRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    bool visible = false;
    int32_t materialCount = 1;
    // A skinned renderer's mesh root-bone name hash (the services' getSkinnedRootBoneHash).
    bool skinned = false;
    uint32_t rootBoneHash = 0;
    struct Write
    {
        int32_t slot;
        int32_t property;
        int32_t kind;        // 10 float, 11 vector component, 12 scale-offset component
        int32_t component;
        float value;
    };
    std::vector<Write> writes;
};

// The renderer stand-in of the object model's list (no class of its own) is the listed base.
inline ClassRegistration MakeTestRendererRegistration(ClassID classID, bool isAbstract, const char* ns)
{
    ClassRegistration registration = TestRenderer::MakeRegistration(classID, isAbstract, ns);
    registration.base = FindClassListRecord(GetObjectModelTestClassList(), 25);
    return registration;
}

inline constexpr ClassListEntry kLegacyAnimationTestClasses[] = {
    {111, "Animation", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr, &Animation::MakeRegistration},
    {5, "TimeManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &TimeManager::MakeRegistration},
    {1900023, "TestRenderer", "", 25, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
     &MakeTestRendererRegistration},
};
inline constinit ClassType gLegacyAnimationTestClassRecords[std::size(kLegacyAnimationTestClasses)];

inline const ClassList& LegacyAnimationTestClassList()
{
    static const ClassList list = {kLegacyAnimationTestClasses,
                                   static_cast<int32_t>(std::size(kLegacyAnimationTestClasses)),
                                   gLegacyAnimationTestClassRecords, nullptr, 0, nullptr, &ClipTestClassList()};
    return list;
}

// One fired event as the recorder saw it.
struct FiredEvent
{
    std::string function;
    float time;
    std::string state;
    bool operator==(const FiredEvent&) const = default;
};

class LegacyAnimationTest : public ::testing::Test
{
protected:
    static inline double s_Now = 0.0;
    static inline std::vector<FiredEvent>* s_Fired = nullptr;
    // Called after each recorded event (null: nothing).
    static inline void (*s_OnEvent)(const AnimationEvent& event, AnimationState* state) = nullptr;

    // The classes of the test's object model.
    virtual const ClassList& Classes() const { return LegacyAnimationTestClassList(); }

    void SetUp() override
    {
        StartClipObjectModel(Classes());
        s_Now = 0.0;
        TimeManager::SetClock([] { return s_Now; });
        m_Time = Object::Produce<TimeManager>();
        SetGameManager(kTimeManager, m_Time);
        m_Time->ResetTime(true);
        m_Time->SetMaximumTimestep(1000.0f);
        // Past the first frames after a reset (0, then a 0.02 step): from here game time follows
        // the clock the test moves.
        Step(0.01);
        Step(0.01);
        InitializeAnimationModule();
        SetAnimationRendererServices(&kRendererServices);
        s_Fired = &m_Fired;
        s_OnEvent = nullptr;
        SetAnimationEventDispatcher(&RecordEvent);
    }
    void TearDown() override
    {
        SetAnimationEventDispatcher(nullptr);
        SetAnimationRendererServices(nullptr);
        SetAnimationStageQueries(nullptr);
        for (size_t i = 0; i < m_Roots.size(); ++i)
            if (Object::IDToPointer(m_RootIDs[i]) != nullptr)
                DestroyGameObjectHierarchy(*m_Roots[i]);
        for (AnimationClip* clip : m_Clips)
            Object::Delete(clip);
        CleanupAnimationModule();
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(m_Time);
        TimeManager::SetClock(nullptr);
        StopClipObjectModel();
    }

    static void RecordEvent(const AnimationEvent& event, GameObject&, AnimationState* state)
    {
        s_Fired->push_back(FiredEvent{event.functionName.c_str(), event.time, state != nullptr ? state->GetName().c_str() : ""});
        if (s_OnEvent != nullptr)
            s_OnEvent(event, state);
    }

    // A cube with the chain Bone1/Bone2/Bone3 below it and an Animation on the cube.
    Animation& MakeCube()
    {
        GameObject* cube = CreateGameObject("Cube");
        m_Roots.push_back(cube);
        m_RootIDs.push_back(cube->GetInstanceID());
        Transform* parent = cube->QueryComponent<Transform>();
        for (const char* name : {"Bone1", "Bone2", "Bone3"})
        {
            GameObject* bone = CreateGameObject(name);
            Transform* t = bone->QueryComponent<Transform>();
            t->SetParent(parent);
            parent = t;
        }
        m_Cube = cube;
        return *static_cast<Animation*>(AddComponent(*cube, Animation::GetClassTypeStatic()));
    }
    Transform& Bone(const char* path) { return *m_Cube->QueryComponent<Transform>()->FindRelativeTransformWithPath(path); }
    Transform& CubeTransform() { return *m_Cube->QueryComponent<Transform>(); }

    AnimationClip& NewLegacyClip(const char* name, int32_t wrapMode = 0)
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        m_Clips.push_back(clip);
        clip->SetName(name);
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        return *clip;
    }
    // Moves the clock and updates the frame clock: the new current time.
    double Step(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
        return m_Time->GetCurTime();
    }
    // Moves the clock and advances the component to the new time.
    void Advance(Animation& animation, double seconds) { animation.UpdateAnimation(Step(seconds)); }

    // What loading does once the clip's curves are in place (the range is taken again).
    static void Loaded(AnimationClip& clip) { clip.AwakeFromLoad(kDefaultAwakeFromLoad); }
    // A linear position curve from a to b over [0, length] on path.
    static Vector3Curve LinearPosition(const char* path, Vector3f a, Vector3f b, float length)
    {
        Vector3Curve curve;
        curve.path = path;
        const Vector3f slope = (b - a) / length;
        KeyframeTpl<Vector3f> first(0.0f, a);
        first.inSlope = first.outSlope = slope;
        KeyframeTpl<Vector3f> last(length, b);
        last.inSlope = last.outSlope = slope;
        curve.curve.AddKey(first);
        curve.curve.AddKey(last);
        return curve;
    }
    static AnimationEvent Event(float time, const char* function)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        return event;
    }
    // A clip of the given range (one position key at each end) with events.
    AnimationClip& ClipWithEvents(const char* name, int32_t wrapMode, float length, std::initializer_list<float> times)
    {
        AnimationClip& clip = NewLegacyClip(name, wrapMode);
        clip.GetPositionCurves().push_back(LinearPosition("", Vector3f(0, 0, 0), Vector3f(1, 0, 0), length));
        for (float t : times)
            clip.GetEvents().push_back(Event(t, ("At" + std::to_string(t)).c_str()));
        Loaded(clip);
        return clip;
    }

    static Object* FindRenderer(GameObject& go) { return go.QueryComponent<TestRenderer>(); }
    static bool IsVisible(Object& r) { return static_cast<TestRenderer&>(r).visible; }
    static int32_t MaterialCount(Object& r) { return static_cast<TestRenderer&>(r).materialCount; }
    static void SetFloat(Object& r, int32_t slot, int32_t id, float v)
    {
        static_cast<TestRenderer&>(r).writes.push_back({slot, id, 10, 0, v});
    }
    static void SetVector(Object& r, int32_t slot, int32_t id, int32_t c, float v)
    {
        static_cast<TestRenderer&>(r).writes.push_back({slot, id, 11, c, v});
    }
    static void SetScaleOffset(Object& r, int32_t slot, int32_t id, int32_t c, float v)
    {
        static_cast<TestRenderer&>(r).writes.push_back({slot, id, 12, c, v});
    }
    static bool SkinnedRootBoneHash(GameObject& go, uint32_t& hash)
    {
        const TestRenderer* r = go.QueryComponent<TestRenderer>();
        if (r == nullptr || !r->skinned)
            return false;
        hash = r->rootBoneHash;
        return true;
    }
    static constexpr AnimationRendererServices kRendererServices = {&FindRenderer, &IsVisible,      &MaterialCount,      &SetFloat,
                                                                    &SetVector,    &SetScaleOffset, &SkinnedRootBoneHash};

    TimeManager* m_Time = nullptr;
    GameObject* m_Cube = nullptr;
    std::vector<GameObject*> m_Roots;
    std::vector<int32_t> m_RootIDs;
    std::vector<AnimationClip*> m_Clips;
    std::vector<FiredEvent> m_Fired;
};
