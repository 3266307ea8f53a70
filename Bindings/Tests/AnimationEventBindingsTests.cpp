// Animation events reach script behaviours: the argument each parameter type gets, the
// signature error, and the behaviours that still run after one fails; float curves write the
// float and bool fields of script behaviours; object-reference curves swap their top-level fields
// of engine classes, through the binding cache and an animator's clip.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/ClipSource/AnimationClipSource.h"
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
struct Frame
{
    VexraEngine::Sprite* sprite = nullptr;
    CV_STRUCT(Frame, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable), CV_SERIALIZED(sprite));
};
// Reference fields of each kind the binding cache meets.
class Swapper final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Sprite* sprite = nullptr;
    VexraEngine::Material* material = nullptr;
    VexraEngine::GameObject* target = nullptr;
    VexraEngine::Object* anything = nullptr;  // the root class
    Dial* dial = nullptr;                      // a script class
    Frame frame;                               // a reference inside a struct
    float level = 0.0f;
    VexraEngine::Sprite* hidden = nullptr;     // not stored
    CV_CLASS(Swapper, VexraEngine::MonoBehaviour, CV_SERIALIZED(sprite, material, target, anything, dial, frame, level),
             CV_NONSERIALIZED(hidden));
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
    cv::RegisterClass<EventProbe::Frame>(image);
    cv::RegisterClass<EventProbe::Swapper>(image);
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

// An object-reference curve of a script binds a top-level stored field whose type is an engine
// class (not the root Object, not a script class, not inside a struct) and reads it as the
// instance id of its object. A write takes null or a live object of the field's class; another
// class (also when the caller does not check it) or a destroyed object leaves the field as it
// was, and so does a behaviour running another script since the bind. The behaviour's destruction unbinds the curve.
TEST_F(AnimationEventBindingsTest, ObjectReferenceCurvesBindTopLevelScriptFieldsOfEngineClasses)
{
    AddScript(*m_Object, EventProbe::Swapper::StaticClass());
    EventProbe::Swapper* swapper = ScriptOf<EventProbe::Swapper>();
    ASSERT_NE(swapper, nullptr);
    AnimationBindingRegistry& cache = GetAnimationBindingRegistry();
    Transform& transform = TransformOf(m_Object);
    auto binding = [&](const char* attribute, bool isPPtrCurve) {
        GenericBinding made;
        cache.CreateGenericBinding("", *MonoBehaviour::GetClassTypeStatic(), 0, attribute, isPPtrCurve, made);
        return made;
    };
    const struct
    {
        const char* attribute;
        const char* referenceClass;  // null: binds nothing
    } binds[] = {
        {"sprite", "Sprite"}, {"material", "Material"}, {"target", "GameObject"},
        {"anything", nullptr}, {"dial", nullptr}, {"frame.sprite", nullptr}, {"frame", nullptr},
        {"level", nullptr}, {"hidden", nullptr}, {"missing", nullptr},
    };
    for (const auto& b : binds)
    {
        BoundCurve bound;
        const ClassType* referenced = cache.BindObjectCurve(binding(b.attribute, true), transform, bound);
        EXPECT_EQ(referenced, b.referenceClass != nullptr ? FindTypeByName(b.referenceClass) : nullptr) << b.attribute;
        EXPECT_EQ(bound.bindType != 0, b.referenceClass != nullptr) << b.attribute;
    }
    BoundCurve asFloat;
    EXPECT_EQ(cache.BindFloatCurve(binding("sprite", false), transform, asFloat), nullptr);

    const ClassType* spriteClass = FindTypeByName("Sprite");
    auto make = [&](const char* className) {
        Object* made = Object::Produce(FindTypeByName(className), 0, MemLabel::BaseObject, kCreateObjectDefault);
        m_Made.push_back(made->GetInstanceID());
        return made->GetInstanceID();
    };
    const int32_t first = make("Sprite"), second = make("Sprite"), material = Native(NewMaterial("Skin"))->GetInstanceID();
    Object* gone = Object::Produce(spriteClass, 0, MemLabel::BaseObject, kCreateObjectDefault);
    const int32_t dead = gone->GetInstanceID();
    DestroyObject(gone);

    BoundCurve sprite;
    ASSERT_EQ(cache.BindObjectCurve(binding("sprite", true), transform, sprite), spriteClass);
    EXPECT_EQ(GetBoundReferenceValue(sprite), 0);
    const struct
    {
        int32_t id;
        const ClassType* checked;  // the class the caller checks (null: none)
        int32_t after;
    } writes[] = {
        {first, spriteClass, first},    {second, spriteClass, second},
        {material, spriteClass, second}, {material, nullptr, second},  // another class
        {dead, spriteClass, second},     {dead, nullptr, second},      // destroyed
        {0, spriteClass, 0},            {first, nullptr, first},
    };
    for (const auto& w : writes)
    {
        SetBoundReferenceValue(sprite, w.id, w.checked);
        EXPECT_EQ(GetBoundReferenceValue(sprite), w.after) << w.id;
        EXPECT_EQ(swapper->sprite != nullptr ? Native(swapper->sprite)->GetInstanceID() : 0, w.after) << w.id;
    }

    // A behaviour that runs another script since the bind is not written through the old field.
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*sprite.targetObject);
    behaviour.SetScriptClass(EventProbe::OtherReceiver::StaticClass());
    SetBoundReferenceValue(sprite, second, spriteClass);
    EXPECT_EQ(Native(swapper->sprite)->GetInstanceID(), first);
    EXPECT_EQ(GetBoundReferenceValue(sprite), 0);
    EXPECT_EQ(UnbindCurvesOf(behaviour, &sprite, 1), 1u);
    EXPECT_EQ(sprite.bindType, 0);
}

// An animator's clip swaps a script's sprite field by key time: the curve's value picks an entry
// of the clip's table, each from its own key on; an entry of another class (a material) is never
// written; the behaviour's destruction unbinds the curve before the next write.
TEST_F(AnimationEventBindingsTest, AnAnimatorsClipSwapsAScriptsSpriteFieldByKeyTime)
{
    InitializeAnimationModule();
    AddScript(*m_Object, EventProbe::Swapper::StaticClass());
    EventProbe::Swapper* swapper = ScriptOf<EventProbe::Swapper>();
    ASSERT_NE(swapper, nullptr);
    int32_t table[3] = {};
    for (int i = 0; i < 2; ++i)
    {
        Object* sprite = Object::Produce(FindTypeByName("Sprite"), 0, MemLabel::BaseObject, kCreateObjectDefault);
        m_Made.push_back(sprite->GetInstanceID());
        table[i] = sprite->GetInstanceID();
    }
    table[2] = Native(NewMaterial("Skin"))->GetInstanceID();
    // Keys every 0.25 s: entry 0 until 0.5 s, 1 from 0.5 s, the material (entry 2) at 1 s.
    const std::string source = Format("name swaps\nmuscle 0 1\nloop 0\ndense 5 1 4 0  0 0 1 1 2\ndelta 0 2\n"
                                      "binding 0 %u 114 0 1\nmapping 1\nmapping 2\nmapping 3\n",
                                      CRC32::Compute("sprite", 6))
                                   .c_str();
    std::vector<std::pair<int, std::string>> lines;
    for (size_t start = 0, n = 1; start < source.size(); ++n)
    {
        const size_t end = source.find('\n', start);
        lines.emplace_back(static_cast<int>(n), source.substr(start, end - start));
        start = end + 1;
    }
    auto resolve = [](int64_t pathID, void* user) { return pathID >= 1 && pathID <= 3 ? static_cast<int32_t*>(user)[pathID - 1] : 0; };
    AnimationClip* clip = Object::Produce<AnimationClip>();
    core::string error;
    ASSERT_TRUE(ReadAnimationClipSource(lines, *clip, resolve, table, error)) << error.c_str();
    AnimatorController* controller = Object::Produce<AnimatorController>();
    controller->SetName("Swaps");
    std::string controllerError;
    orvane::animation::ControllerConstant* constant = orvane::animation::ReadControllerSource(
        orvane::animation::SplitSourceLines("machine Base\n  state Play\n    tree\n      leaf 0\nlayer Base machine 0 weight 1\n"),
        controller->GetAllocator(), controllerError);
    ASSERT_NE(constant, nullptr) << controllerError;
    controller->SetControllerConstant(constant, 4096);
    controller->GetClipList().push_back(PPtr<AnimationClip>(clip));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);

    Animator& animator = *static_cast<Animator*>(AddComponent(*m_Object, Animator::GetClassTypeStatic()));
    animator.SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator.IsInitialized());
    ASSERT_EQ(animator.GetBoundObjectCurves().size(), 1u);
    EXPECT_NE(animator.GetBoundObjectCurves()[0].bindType, 0);
    auto shown = [&] { return swapper->sprite != nullptr ? Native(swapper->sprite)->GetInstanceID() : 0; };
    const struct
    {
        float delta;
        int32_t shown;
    } steps[] = {{0.1f, table[0]}, {0.3f, table[0]}, {0.2f, table[1]}, {0.6f, table[1]}};
    float time = 0.0f;
    for (const auto& step : steps)
    {
        animator.Update(step.delta);
        time += step.delta;
        EXPECT_EQ(shown(), step.shown) << "at " << time << " s";
    }

    DestroyObject(animator.GetBoundObjectCurves()[0].targetObject);
    EXPECT_EQ(animator.GetBoundObjectCurves()[0].bindType, 0);
    animator.Update(0.1f);
    animator.Rebind();
    DirectorManager::Shutdown();
    Object::Delete(controller);
    Object::Delete(clip);
    CleanupAnimationModule();
}
}  // namespace
