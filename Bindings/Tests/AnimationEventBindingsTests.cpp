// Animation events reach script behaviours: the argument each parameter type gets, the
// signature error, and the behaviours that still run after one fails; and float curves write the
// float and bool fields of script behaviours.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
#include "Runtime/LegacyAnimation/AnimationScriptFieldBinding.h"
#include "Runtime/LegacyAnimation/AnimationEvents.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/ObjectDestruction.h"

#include <string>
#include <utility>
#include <vector>

namespace EventProbe
{
CV_NAMESPACE("Probe");

inline std::vector<std::string> gEventCalls;

class EventReceiver : public VexraEngine::MonoBehaviour
{
public:
    void Step() { gEventCalls.push_back("Step"); }
    void Speed(float value) { gEventCalls.push_back("Speed " + std::to_string(value)); }
    void Count(int32_t value) { gEventCalls.push_back("Count " + std::to_string(value)); }
    void Say(cv::Str text) { gEventCalls.push_back(std::string("Say ") + Scripting::StringToCoreString(text).c_str()); }
    void Level(VexraEngine::LogType type) { gEventCalls.push_back("Level " + std::to_string(static_cast<int32_t>(type))); }
    void Follow(VexraEngine::Transform* target) { gEventCalls.push_back(target != nullptr ? "Follow it" : "Follow null"); }
    void Pair(int32_t, int32_t) { gEventCalls.push_back("Pair"); }
    CV_CLASS(EventReceiver, VexraEngine::MonoBehaviour, CV_METHODS(Step, Speed, Count, Say, Level, Follow, Pair));
};

class OtherReceiver final : public VexraEngine::MonoBehaviour
{
public:
    void Pair() { gEventCalls.push_back("Other Pair"); }
    CV_CLASS(OtherReceiver, VexraEngine::MonoBehaviour, CV_METHODS(Pair));
};
class Dial final : public VexraEngine::MonoBehaviour
{
public:
    float level = 0.0f;
    bool lit = false;
    int32_t count = 0;
    float shadow = 0.0f;
    CV_CLASS(Dial, VexraEngine::MonoBehaviour, CV_SERIALIZED(level, lit, count), CV_NONSERIALIZED(shadow));
};
struct Needle
{
    int32_t ticks = 0;
    float angle = 0.0f;
    CV_STRUCT(Needle, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable), CV_SERIALIZED(ticks, angle));
};
struct Gauge
{
    int32_t pad = 0;
    float x = 0.0f;
    bool on = false;
    Needle needle;
    CV_STRUCT(Gauge, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
              CV_SERIALIZED(pad, x, on, needle));
};
class Reading final : public System::Object
{
public:
    float x = 0.0f;
    CV_CLASS(Reading, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(x));
};
class Meter final : public VexraEngine::MonoBehaviour
{
public:
    float level = 0.0f;
    Gauge gauge;
    Gauge spare;
    Reading* reading = nullptr;
    Gauge hidden;
    CV_CLASS(Meter, VexraEngine::MonoBehaviour, CV_SERIALIZED(level, gauge, spare, reading), CV_NONSERIALIZED(hidden));
};
}  // namespace EventProbe

void RegisterAnimationEventTestScripts(cv::Image* image)
{
    cv::RegisterClass<EventProbe::EventReceiver>(image);
    cv::RegisterClass<EventProbe::OtherReceiver>(image);
    cv::RegisterClass<EventProbe::Dial>(image);
    cv::RegisterClass<EventProbe::Needle>(image);
    cv::RegisterClass<EventProbe::Gauge>(image);
    cv::RegisterClass<EventProbe::Reading>(image);
    cv::RegisterClass<EventProbe::Meter>(image);
}

namespace
{
class AnimationEventBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        EventProbe::gEventCalls.clear();
        m_Object = MakeGameObject("Dancer");
        AddScript(*m_Object, EventProbe::EventReceiver::StaticClass());
        AddScript(*m_Object, EventProbe::OtherReceiver::StaticClass());
        m_Animation = static_cast<Animation*>(AddComponent(*m_Object, Animation::GetClassTypeStatic()));
    }
    static void AddScript(GameObject& gameObject, ScriptingClassPtr klass)
    {
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetScriptClass(klass);
    }
    static AnimationEvent Event(const char* function)
    {
        AnimationEvent event;
        event.functionName = function;
        event.data = "hello";
        event.floatParameter = 1.5f;
        event.intParameter = 2;
        return event;
    }

    // A legacy clip of one constant float curve of class 114 per (attribute, value), played and
    // sampled once.
    AnimationClip* PlayConstantFloatClip(const char* name, const std::vector<std::pair<const char*, float>>& curves)
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        clip->SetName(name);
        clip->SetLegacy(true);
        clip->SetWrapMode(2);
        for (auto [attribute, value] : curves)
        {
            FloatCurve curve;
            curve.attribute = attribute;
            curve.classID = ResolveStoredClassID(114);
            curve.curve.AddKey(Keyframe(0.0f, value));
            curve.curve.AddKey(Keyframe(1.0f, value));
            clip->GetFloatCurves().push_back(curve);
        }
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Animation->AddClip(*clip);
        m_Animation->Play(name, kPlayStopSameLayer);
        m_Animation->Sample();
        return clip;
    }
    // The script instance of class T on the test's game object, or null.
    template <class T>
    T* ScriptOf() const
    {
        for (size_t i = 0; i < m_Object->GetComponentCount(); ++i)
            if (m_Object->GetComponentAtIndex(i).Is<MonoBehaviour>())
                if (auto* script =
                        dynamic_cast<T*>(static_cast<MonoBehaviour&>(m_Object->GetComponentAtIndex(i)).GetInstance()))
                    return script;
        return nullptr;
    }

    GameObject* m_Object = nullptr;
    Animation* m_Animation = nullptr;
};

TEST_F(AnimationEventBindingsTest, EachParameterTypeGetsItsField)
{
    struct Case
    {
        const char* function;
        int32_t reference;   // 0 none, 1 the game object's transform, 2 the game object itself
        const char* expected;
    };
    const Case cases[] = {
        {"Step", 0, "Step"},         {"Speed", 0, "Speed 1.500000"}, {"Count", 0, "Count 2"},
        {"Say", 0, "Say hello"},     {"Level", 0, "Level 2"},        {"Follow", 0, "Follow null"},
        {"Follow", 1, "Follow it"},  {"Missing", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        EventProbe::gEventCalls.clear();
        AnimationEvent event = Event(c.function);
        if (c.reference == 1)
            event.objectReferenceParameter = PPtr<Object>::FromInstanceID(TransformOf(m_Object).GetInstanceID());
        LogCapture log;
        EXPECT_TRUE(FireAnimationEvent(event, *m_Animation, nullptr));
        EXPECT_EQ(log.Count(), 0u) << c.function;
        if (c.expected == nullptr)
            EXPECT_TRUE(EventProbe::gEventCalls.empty()) << c.function;
        else
            EXPECT_EQ(EventProbe::gEventCalls, std::vector<std::string>{c.expected}) << c.function;
    }
}

TEST_F(AnimationEventBindingsTest, AWrongSignatureIsReportedAndTheOtherBehavioursStillRun)
{
    const char* const expected =
        "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
        "parameter can only be: string, float, int, enum, Object and AnimationEvent.";
    struct Case
    {
        const char* function;
        int32_t reference;   // instance id kind: 0 none, 2 an object of another class
    };
    for (const Case& c : {Case{"Pair", 0}, Case{"Follow", 2}})
    {
        EventProbe::gEventCalls.clear();
        AnimationEvent event = Event(c.function);
        if (c.reference == 2)
            event.objectReferenceParameter = PPtr<Object>::FromInstanceID(m_Object->GetInstanceID());
        LogCapture log;
        EXPECT_TRUE(FireAnimationEvent(event, *m_Animation, nullptr));
        const std::vector<CapturedMessage> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.function;
        EXPECT_EQ(messages[0].message, Format(expected, c.function, "EventReceiver").c_str());
        EXPECT_EQ(messages[0].instanceID, m_Object->GetInstanceID());
        if (std::string(c.function) == "Pair")
            EXPECT_EQ(EventProbe::gEventCalls, std::vector<std::string>{"Other Pair"});
        else
            EXPECT_TRUE(EventProbe::gEventCalls.empty());
    }
}

// Script-field curves find the first behaviour with a stored float or bool field of the name;
// int fields, fields serialization skips and unknown names bind nothing.
TEST_F(AnimationEventBindingsTest, FloatCurvesWriteTheStoredFloatAndBoolFieldsOfScriptBehaviours)
{
    SetAnimationGenericCurveBinder(&BindScriptFieldCurve);
    AddScript(*m_Object, EventProbe::Dial::StaticClass());
    const std::vector<std::pair<const char*, float>> curves = {
        {"level", 2.5f}, {"lit", 0.5f}, {"count", 7.0f}, {"shadow", 3.0f}, {"missing", 1.0f}};
    AnimationClip* clip = PlayConstantFloatClip("Dial", curves);
    EventProbe::Dial* dial = ScriptOf<EventProbe::Dial>();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->level, 2.5f);
    EXPECT_TRUE(dial->lit);
    EXPECT_EQ(dial->count, 0);
    EXPECT_EQ(dial->shadow, 0.0f);
    const auto& bound = m_Animation->GetBoundCurves();
    ASSERT_EQ(bound.size(), 5u);
    const uint32_t kinds[] = {kBoundFloat, kBoundBool, kBoundNone, kBoundNone, kBoundNone};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(bound[i].kind, kinds[i]) << curves[i].first;

    // A behaviour that runs another script since the bind is not written through the old field.
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*bound[0].target);
    behaviour.SetScriptClass(EventProbe::OtherReceiver::StaticClass());
    ASSERT_NE(behaviour.GetInstance(), static_cast<ScriptingObject*>(dial));
    dial->level = -1.0f;
    m_Animation->Sample();
    EXPECT_EQ(dial->level, -1.0f);
    SetAnimationGenericCurveBinder(nullptr);
    // The states let go of the clip with the component.
    DestroyObject(m_Animation);
    m_Animation = nullptr;
    Object::Delete(clip);
}

// Dotted attributes follow stored struct fields down to a float or bool field ("gauge.needle.
// angle"); a path through a reference field, a field serialization skips, a name the struct
// lacks, a path ending at a struct or a float followed by more names binds nothing.
TEST_F(AnimationEventBindingsTest, DottedAttributesWriteTheFieldsOfStoredStructs)
{
    SetAnimationGenericCurveBinder(&BindScriptFieldCurve);
    AddScript(*m_Object, EventProbe::Meter::StaticClass());
    struct Case
    {
        const char* attribute;
        float value;
        uint32_t kind;
    };
    const Case cases[] = {
        {"gauge.x", 2.5f, kBoundFloat},          {"gauge.on", 1.0f, kBoundBool},
        {"gauge.needle.angle", 30.0f, kBoundFloat}, {"spare.x", -4.0f, kBoundFloat},
        {"reading.x", 1.0f, kBoundNone},         {"hidden.x", 1.0f, kBoundNone},
        {"gauge.missing", 1.0f, kBoundNone},     {"gauge.needle", 1.0f, kBoundNone},
        {"gauge.needle.ticks", 1.0f, kBoundNone}, {"level.x", 1.0f, kBoundNone},
        {"gauge.", 1.0f, kBoundNone},            {".x", 1.0f, kBoundNone},
        {"gauge..x", 1.0f, kBoundNone},
    };
    std::vector<std::pair<const char*, float>> curves;
    for (const Case& c : cases)
        curves.emplace_back(c.attribute, c.value);
    AnimationClip* clip = PlayConstantFloatClip("Meter", curves);
    EventProbe::Meter* meter = ScriptOf<EventProbe::Meter>();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->gauge.x, 2.5f);
    EXPECT_TRUE(meter->gauge.on);
    EXPECT_EQ(meter->gauge.needle.angle, 30.0f);
    EXPECT_EQ(meter->gauge.pad, 0);
    EXPECT_EQ(meter->gauge.needle.ticks, 0);
    EXPECT_EQ(meter->spare.x, -4.0f);
    EXPECT_EQ(meter->level, 0.0f);
    EXPECT_EQ(meter->hidden.x, 0.0f);
    const auto& bound = m_Animation->GetBoundCurves();
    ASSERT_EQ(bound.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(BoundKindOf(bound[i].kind), cases[i].kind) << cases[i].attribute;
    SetAnimationGenericCurveBinder(nullptr);
    DestroyObject(m_Animation);
    m_Animation = nullptr;
    Object::Delete(clip);
}
// The binding cache binds script fields by the CRC-32 of their whole dotted path, nested struct
// fields included, and writes and reads them through the script-field binder; a top-level float
// (whose binder kind word is the cache's own float type) is written as the field, not through the
// binder's word; fields the binder refuses bind nothing; the behaviour's destruction unbinds.
TEST_F(AnimationEventBindingsTest, TheBindingCacheBindsScriptFieldsUnderTheirWholeDottedPath)
{
    AddScript(*m_Object, EventProbe::Meter::StaticClass());
    EventProbe::Meter* meter = ScriptOf<EventProbe::Meter>();
    ASSERT_NE(meter, nullptr);
    AnimationBindingRegistry& cache = GetAnimationBindingRegistry();
    Transform& transform = *m_Object->QueryComponent<Transform>();
    auto bind = [&](const char* attribute, BoundCurve& out) {
        GenericBinding binding;
        cache.CreateGenericBinding("", *MonoBehaviour::GetClassTypeStatic(), 0, attribute, false, binding);
        return cache.BindFloatCurve(binding, transform, out);
    };
    struct Case
    {
        const char* attribute;
        float value;
        const float* field;  // null: binds nothing
    };
    const Case cases[] = {
        {"level", 3.0f, &meter->level},
        {"gauge.x", 2.5f, &meter->gauge.x},
        {"gauge.needle.angle", 30.0f, &meter->gauge.needle.angle},
        {"spare.needle.angle", -4.0f, &meter->spare.needle.angle},
        {"gauge.needle.ticks", 1.0f, nullptr},
        {"hidden.x", 1.0f, nullptr},
        {"reading.x", 1.0f, nullptr},
        {"gauge.needle", 1.0f, nullptr},
        {"needle.angle", 1.0f, nullptr},
    };
    std::vector<BoundCurve> bound(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const ClassType* valueType = bind(c.attribute, bound[i]);
        ASSERT_EQ(valueType != nullptr, c.field != nullptr) << c.attribute;
        if (c.field == nullptr)
            continue;
        EXPECT_EQ(bound[i].targetObject->GetInstanceID(), m_Object->GetComponentAtIndex(m_Object->GetComponentCount() - 1).GetInstanceID());
        SetBoundFloatValue(bound[i], c.value);
        EXPECT_EQ(*c.field, c.value) << c.attribute;
        EXPECT_EQ(GetBoundFloatValue(bound[i]), c.value) << c.attribute;
    }
    EXPECT_EQ(meter->gauge.pad, 0);
    EXPECT_EQ(meter->gauge.needle.ticks, 0);

    BoundCurve on;
    ASSERT_NE(bind("gauge.on", on), nullptr);
    SetBoundFloatValue(on, 1.0f);
    EXPECT_TRUE(meter->gauge.on);
    EXPECT_EQ(GetBoundFloatValue(on), 1.0f);

    // A script asset id that names no script binds nothing.
    GenericBinding wrongScript;
    cache.CreateGenericBinding("", *MonoBehaviour::GetClassTypeStatic(), m_Object->GetInstanceID(), "level", false, wrongScript);
    BoundCurve none;
    EXPECT_EQ(cache.BindFloatCurve(wrongScript, transform, none), nullptr);

    Object& behaviour = *bound[0].targetObject;
    EXPECT_EQ(UnbindCurvesOf(behaviour, bound.data(), bound.size()), 4u);
    EXPECT_EQ(bound[1].bindType, 0);
    EXPECT_FALSE(SetBoundFloatValue(bound[1], 9.0f));
    EXPECT_EQ(meter->gauge.x, 2.5f);
}
}  // namespace
