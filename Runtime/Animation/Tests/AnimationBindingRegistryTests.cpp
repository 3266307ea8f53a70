// The binding cache: registration of custom property bindings by class and type (a later one
// replaces), lookup, binding through the claim and bind steps; generic bindings of native fields
// through the class's property table, the active flag, custom types in registration order,
// reads and writes of bound values, unbinding when a target goes away, Euler angles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Serialize/TransferTypes.h"

// A component with one field of each kind the property table meets.
class BindingTestComponent : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(BindingTestComponent, Component)
public:
    BindingTestComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}

    // A nested struct, so its field is reached by the dotted path "m_Parameters.widthMultiplier"
    // and not by its own name.
    struct Parameters
    {
        float widthMultiplier = 2.0f;
        static const char* GetTypeString() { return "LineParameters"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(widthMultiplier, "widthMultiplier");
        }
    };

    // The defaults of this and the next fields are the values the read cases expect before
    // anything is written.
    float value = 1.5f;
    Parameters parameters;
    uint8_t flag = 1;      // a byte stored as a bool
    uint8_t raw = 3;       // a plain byte
    float locked = 4.0f;   // never animated
    bool on = false;
    PPtr<Transform> anchor;  // an object reference

    // The names given here are the ones bindings are looked up by, so renaming one breaks the
    // attributes in the tests below.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(parameters, "m_Parameters");
        // The flag is what separates this byte from m_Raw: both are uint8_t, but this one binds as
        // a bool and the other not at all.
        transfer.Transfer(flag, "m_Flag", kTreatIntegerValueAsBoolean);
        transfer.Transfer(raw, "m_Raw");
        transfer.Transfer(locked, "m_Locked", kDontAnimate);
        transfer.Transfer(on, "m_On");
        // Pads after the single-byte m_On, so that the reference starts aligned.
        transfer.Align();
        transfer.Transfer(anchor, "m_Anchor");
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS(BindingTestComponent)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(BindingTestComponent)

namespace
{
// Claims attributes starting with "ok" (the hash 7) and binds them with a fixed value type.
class StubBinding final : public IAnimationBinding
{
public:
    // A null value type makes BindValue fail after a successful claim, which is the second way a
    // bind can be refused.
    explicit StubBinding(const ClassType* valueType) : m_ValueType(valueType) {}
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool, GenericBinding& binding) const override
    {
        // Written even when the claim is refused, so a caller must go by the return value and not
        // by the attribute. The size test comes before the two characters are read, so an empty or
        // one-letter attribute is refused.
        binding.attribute = 7;
        return attribute.size() >= 2 && attribute[0] == 'o' && attribute[1] == 'k';
    }
    const ClassType* BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        // The hash serves as a marker in the pointer and is never dereferenced.
        bound.targetPtr = reinterpret_cast<void*>(uintptr_t(binding.attribute));
        return m_ValueType;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return {}; }
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return {}; }

private:
    const ClassType* m_ValueType;
};

// Goes through replacement, lookup, a full bind, both kinds of refusal and removal on a registry
// of its own.
TEST(AnimationBindingRegistry, RegistersByClassAndTypeAndBindsThroughTheBinding)
{
    // Any distinct addresses serve as class records: the registry only compares them.
    alignas(8) static const char records[3][8] = {};
    const ClassType& classA = *reinterpret_cast<const ClassType*>(records[0]);
    const ClassType& classB = *reinterpret_cast<const ClassType*>(records[1]);
    const ClassType* valueType = reinterpret_cast<const ClassType*>(records[2]);
    StubBinding first(valueType), second(valueType), unbindable(nullptr);
    AnimationBindingRegistry registry;
    registry.Register(classA, 27, first);
    // Same class and type as the line before: the later registration takes the place of the first,
    // as the lookup below shows.
    registry.Register(classA, 27, second);
    registry.Register(classB, 20, unbindable);
    EXPECT_EQ(registry.Find(classA, 27), &second);
    EXPECT_EQ(registry.Find(classA, 20), nullptr);

    // No Object lives at this address, so nothing on the bind path may look into it; the stub
    // ignores its object argument.
    Object* target = reinterpret_cast<Object*>(const_cast<char*>(records[0]));
    GenericBinding binding;
    BoundCurve bound;
    // "ok.value" is claimed with attribute 7, then BindValue returns the value type, and the curve
    // records the second binding, type 27 and the target.
    EXPECT_EQ(registry.Bind(*target, classA, 27, "ok.value", false, binding, bound), valueType);
    EXPECT_EQ(binding.attribute, 7u);
    EXPECT_EQ(bound.customBinding, &second);
    EXPECT_EQ(bound.bindType, 27);
    EXPECT_EQ(bound.targetObject, target);

    // One curve serves both refusals: "no.value" fails at the claim, while "ok" for classB is
    // claimed but gets a null value type. Neither may leave a binding in the curve.
    BoundCurve untouched;
    EXPECT_EQ(registry.Bind(*target, classA, 27, "no.value", false, binding, untouched), nullptr);
    EXPECT_EQ(untouched.customBinding, nullptr);
    EXPECT_EQ(registry.Bind(*target, classB, 20, "ok", false, binding, untouched), nullptr);
    EXPECT_EQ(untouched.customBinding, nullptr);
    registry.Unregister(classA, 27);
    EXPECT_EQ(registry.Find(classA, 27), nullptr);
}

// The class list is chained to the base fixture's list in Classes(), so this single entry extends
// it.
constexpr ClassListEntry kBindingTestClasses[] = {
    {1900051, "BindingTestComponent", "", 2, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
     &BindingTestComponent::MakeRegistration},
};
// One record per entry, sized from the array above so that the two cannot drift apart. Constant
// initialization makes the records usable before any run-time initializer.
constinit ClassType gBindingTestClassRecords[std::size(kBindingTestClasses)];

// The fixture is itself the owner of the bound curves: it watches their targets and is called back
// when one goes away.
class GenericBindingCacheTest : public LegacyAnimationTest, public IBoundCurveOwner
{
protected:
    const ClassList& Classes() const override
    {
        // Static because a reference to it is returned and used beyond this call.
        static const ClassList list = {kBindingTestClasses, static_cast<int32_t>(std::size(kBindingTestClasses)),
                                       gBindingTestClassRecords, nullptr, 0, nullptr, &LegacyAnimationTestClassList()};
        return list;
    }
    void SetUp() override
    {
        // The base set-up comes first: the cube, its bones and the component are objects and need
        // the object model it starts.
        LegacyAnimationTest::SetUp();
        MakeCube();
        component = static_cast<BindingTestComponent*>(AddComponent(Bone("Bone1").GetGameObject(), BindingTestComponent::GetClassTypeStatic()));
        ASSERT_NE(component, nullptr);
    }
    // Clears the curves that point at this target and leaves the others bound.
    void OnBoundTargetGone(Object& target) override { UnbindCurvesOf(target, curves, std::size(curves)); }

    // Makes an ordinary, not an object-reference, binding. The path enters it as a hash, so the
    // transform passed to a bind call is chosen separately and must match it by hand.
    GenericBinding Binding(const ClassType* type, const char* attribute, const char* path = "Bone1")
    {
        GenericBinding binding;
        registry.CreateGenericBinding(path, *type, 0, attribute, false, binding);
        return binding;
    }

    AnimationBindingRegistry registry;
    BindingTestComponent* component = nullptr;
    // A member rather than a local, since the callback above must reach the curves while a target
    // is being destroyed.
    BoundCurve curves[3];
};

TEST_F(GenericBindingCacheTest, NativeFieldsBindByTheirWholeDottedPathAndTheirType)
{
    const ClassType* type = BindingTestComponent::GetClassTypeStatic();
    // The value types a bind reports are classes themselves, found by id: this one for floats, the
    // next for bools.
    const ClassType* floatClass = FindTypeByClassID(100002);
    const ClassType* boolClass = FindTypeByClassID(100001);
    ASSERT_NE(floatClass, nullptr);
    // Bind type 5 is a float field and 6 a bool. Rows with 0 expect a null value type and a curve
    // without a target.
    const struct
    {
        const char* attribute;
        int32_t bindType;  // 0: nothing binds
        float value;
    } cases[] = {
        {"m_Value", 5, 1.5f},
        {"m_Parameters.widthMultiplier", 5, 2.0f},
        {"widthMultiplier", 0, 0.0f},
        {"m_Flag", 6, 1.0f},    // a byte with the bool flag
        {"m_Raw", 0, 0.0f},     // a byte without it
        {"m_Locked", 0, 0.0f},  // never animated
        {"m_On", 6, 0.0f},
        {"m_Missing", 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        const GenericBinding binding = Binding(type, c.attribute);
        // The hash covers the whole dotted path, so "widthMultiplier" alone gives another number
        // than "m_Parameters.widthMultiplier" and matches no field.
        EXPECT_EQ(binding.attribute, CRC32::Compute(c.attribute, std::strlen(c.attribute)));
        EXPECT_EQ(binding.path, CRC32::Compute("Bone1", 5));
        EXPECT_EQ(binding.customType, 0);
        // A fresh curve for each case, so that a refusal is not judged by what an earlier bind
        // left behind.
        BoundCurve bound;
        const ClassType* valueType = registry.BindFloatCurve(binding, Bone("Bone1"), bound);
        EXPECT_EQ(bound.bindType, c.bindType);
        if (c.bindType == 0)
        {
            EXPECT_EQ(valueType, nullptr);
            EXPECT_EQ(bound.targetObject, nullptr);
            continue;
        }
        EXPECT_EQ(valueType, c.bindType == 5 ? floatClass : boolClass);
        EXPECT_EQ(bound.targetObject, component);
        EXPECT_EQ(GetBoundFloatValue(bound), c.value);
    }
    // Writes reach the fields; a byte bool takes 0 or 1.
    BoundCurve width, flag;
    registry.BindFloatCurve(Binding(type, "m_Parameters.widthMultiplier"), Bone("Bone1"), width);
    registry.BindFloatCurve(Binding(type, "m_Flag"), Bone("Bone1"), flag);
    // The result tells whether the field changed: 2.0 to 0.25 gives true, and the same write again
    // gives false.
    EXPECT_TRUE(SetBoundFloatValue(width, 0.25f));
    EXPECT_FALSE(SetBoundFloatValue(width, 0.25f));
    EXPECT_EQ(component->parameters.widthMultiplier, 0.25f);
    // Near-zero values count as false: 0.0005 turns the flag from 1 to 0, while -0.002 turns it
    // back to 1. The magnitude decides, not the sign, with the limit somewhere between the two.
    EXPECT_TRUE(SetBoundFloatValue(flag, 0.0005f));
    EXPECT_EQ(component->flag, 0);
    EXPECT_TRUE(SetBoundFloatValue(flag, -0.002f));
    EXPECT_EQ(component->flag, 1);
    // Another game object of the path has no such component.
    BoundCurve none;
    // The binding still names "Bone1", but the component is looked for on the game object passed
    // in, which has none.
    EXPECT_EQ(registry.BindFloatCurve(Binding(type, "m_Value"), Bone("Bone1/Bone2"), none), nullptr);
}

// A "PPtr<Class>" field binds only an object-reference curve, as its instance id; a write takes
// null or a live object of the field's class and refuses anything else, the field left as it was.
TEST_F(GenericBindingCacheTest, ObjectReferenceCurvesBindPPtrFieldsAndWriteOnlyObjectsOfTheirClass)
{
    const ClassType* type = BindingTestComponent::GetClassTypeStatic();
    BoundCurve asFloat;
    // The field exists, yet a float curve may not bind a reference.
    EXPECT_EQ(registry.BindFloatCurve(Binding(type, "m_Anchor"), Bone("Bone1"), asFloat), nullptr);
    EXPECT_EQ(asFloat.bindType, 0);
    GenericBinding binding = Binding(type, "m_Anchor");
    BoundCurve notAnObjectCurve;
    EXPECT_EQ(registry.BindObjectCurve(binding, Bone("Bone1"), notAnObjectCurve), nullptr) << "the binding's object flag is off";
    // The helper made the binding with this flag off; the same binding with it on succeeds below.
    binding.isPPtrCurve = 1;
    BoundCurve valueAsObject;
    EXPECT_EQ(registry.BindObjectCurve(Binding(type, "m_Value"), Bone("Bone1"), valueAsObject), nullptr);
    BoundCurve bound;
    // For a reference the value type is the class the field may point to, here Transform.
    EXPECT_EQ(registry.BindObjectCurve(binding, Bone("Bone1"), bound), Transform::GetClassTypeStatic());
    EXPECT_EQ(bound.bindType, 9);
    EXPECT_EQ(bound.targetObject, component);

    Transform& other = Bone("Bone1/Bone2");
    component->anchor = &other;
    EXPECT_EQ(GetBoundReferenceValue(bound), other.GetInstanceID());
    Transform& next = Bone("Bone1/Bone2/Bone3");
    GameObject* dead = CreateGameObject("Gone");
    // The id is read before the destruction, as the object cannot be asked afterwards.
    const int32_t deadID = dead->GetInstanceID();
    DestroyObject(dead);
    // The rows depend on their order, each starting from the reference the one before left. The
    // first sets the new transform, the next three give false and leave it in place, and id 0
    // clears it.
    const struct
    {
        int32_t id;
        bool changes;
        int32_t after;
    } writes[] = {
        {next.GetInstanceID(), true, next.GetInstanceID()},
        {next.GetInstanceID(), false, next.GetInstanceID()},
        {next.GetGameObject().GetInstanceID(), false, next.GetInstanceID()},  // another class
        {deadID, false, next.GetInstanceID()},                                // destroyed
        {0, true, 0},
    };
    for (const auto& w : writes)
    {
        // False covers both a refused write and one that changes nothing, so the field itself is
        // checked as well.
        EXPECT_EQ(SetBoundReferenceValue(bound, w.id, Transform::GetClassTypeStatic()), w.changes) << w.id;
        EXPECT_EQ(component->anchor.GetInstanceID(), w.after) << w.id;
    }
}

TEST_F(GenericBindingCacheTest, TheActiveFlagBindsBelowTheRootOnly)
{
    const ClassType* gameObjectType = FindTypeByClassID(1);
    ASSERT_NE(gameObjectType, nullptr);
    BoundCurve bound;
    ASSERT_NE(registry.BindFloatCurve(Binding(gameObjectType, "m_IsActive"), Bone("Bone1"), bound), nullptr);
    EXPECT_EQ(bound.bindType, 7);
    EXPECT_EQ(GetBoundFloatValue(bound), 1.0f);
    // The write goes through to the game object, whose own state is asked next, not just the
    // curve's value.
    SetBoundFloatValue(bound, 0.0f);
    EXPECT_FALSE(Bone("Bone1").GetGameObject().IsActive());
    BoundCurve root;
    // An empty path stands for the root, where the same attribute must not bind.
    EXPECT_EQ(registry.BindFloatCurve(Binding(gameObjectType, "m_IsActive", ""), CubeTransform(), root), nullptr);
    EXPECT_EQ(root.bindType, 0);
}

TEST_F(GenericBindingCacheTest, CustomTypesGoToTheFirstClaimingRegistration)
{
    const ClassType* type = BindingTestComponent::GetClassTypeStatic();
    const ClassType* valueType = FindTypeByClassID(100002);
    // 21 claims "ok..." only, 22 (registered later) everything; a Component registration covers
    // the class as a base.
    StubBinding picky(valueType);
    // Its 8.0 differs from the 1.5 in m_Value, so a read shows whether the value came from this
    // binding or from the field.
    class Greedy final : public IAnimationBinding
    {
    public:
        float GetFloatValue(const BoundCurve&) const override { return 8.0f; }
        void SetFloatValue(const BoundCurve&, float) const override {}
        void SetPPtrValue(const BoundCurve&, int32_t) const override {}
        int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
        bool GenerateBinding(const core::string&, bool, GenericBinding&) const override { return true; }
        const ClassType* BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return FindTypeByClassID(100002); }
        core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return {}; }
        core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return {}; }
    } greedy;
    // The order matters: the picky binding is asked first, and the greedy one would otherwise take
    // "ok.size" too.
    registry.Register(*type, 21, picky);
    // Registered for the base class, so it also shows that a derived component is covered.
    registry.Register(*Component::GetClassTypeStatic(), 22, greedy);
    const GenericBinding claimed = Binding(type, "ok.size");
    EXPECT_EQ(claimed.customType, 21);
    EXPECT_EQ(claimed.attribute, 7u);
    // The picky binding refuses "m_Value", so the claim falls to type 22, although the class has a
    // native field of that name.
    const GenericBinding other = Binding(type, "m_Value");
    EXPECT_EQ(other.customType, 22);
    BoundCurve bound;
    EXPECT_EQ(registry.BindFloatCurve(other, Bone("Bone1"), bound), valueType);
    EXPECT_EQ(bound.bindType, 22);
    EXPECT_EQ(bound.targetObject, component);
    EXPECT_EQ(GetBoundFloatValue(bound), 8.0f);
}

TEST_F(GenericBindingCacheTest, ADestroyedTargetUnbindsExactlyItsCurves)
{
    const ClassType* type = BindingTestComponent::GetClassTypeStatic();
    auto* second = static_cast<BindingTestComponent*>(AddComponent(Bone("Bone1/Bone2").GetGameObject(), type));
    ASSERT_NE(second, nullptr);
    // The first two curves share one target and the third has another, so the destruction below
    // must clear exactly two.
    registry.BindFloatCurve(Binding(type, "m_Value"), Bone("Bone1"), curves[0]);
    registry.BindFloatCurve(Binding(type, "m_On"), Bone("Bone1"), curves[1]);
    registry.BindFloatCurve(Binding(type, "m_Value", "Bone1/Bone2"), Bone("Bone1/Bone2"), curves[2]);
    ASSERT_EQ(curves[2].targetObject, second);
    WatchBoundTargets(curves, std::size(curves), *this);
    // A repeated watch must not add a second event: the single unwatch at the end would leave one
    // behind, and the last check would find it.
    WatchBoundTargets(curves, std::size(curves), *this);  // once per target
    // The destruction calls OnBoundTargetGone, which unbinds the curves before the checks below.
    DestroyObject(component);
    component = nullptr;
    EXPECT_EQ(curves[0].bindType, 0);
    EXPECT_EQ(curves[0].targetPtr, nullptr);
    EXPECT_EQ(curves[1].targetObject, nullptr);
    EXPECT_EQ(curves[2].targetObject, second);
    // A write through an unbound curve is refused without touching the freed component, while the
    // surviving curve still changes its field from 1.5 to 3.
    EXPECT_FALSE(SetBoundFloatValue(curves[0], 3.0f));
    EXPECT_TRUE(SetBoundFloatValue(curves[2], 3.0f));
    // Two of the curves have no target any more, so the call has to pass over them and remove the
    // event of the remaining one.
    UnwatchBoundTargets(curves, std::size(curves), *this);
    EXPECT_FALSE(Object::HasEvent(second, nullptr, this));
}

TEST(QuaternionToEuler, GivesTheAnglesAlsoAtGimbalLock)
{
    // The sine and cosine of 45 degrees. A quaternion holds half the angle, so h in one axis and
    // in w is a quarter turn, pi / 2 about that axis.
    const float h = std::sqrt(0.5f);
    const float pi = std::numbers::pi_v<float>;
    // Quaternions are in x, y, z, w order and angles in radians. In the last row the sine of the
    // middle angle is 2 * h * h = 1; there the x and z turns share an axis and only their
    // combination is fixed, and the expected split is zero for both.
    const struct
    {
        float q[4];
        float euler[3];
    } cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0}},
        {{h, 0, 0, h}, {pi / 2, 0, 0}},
        {{0, 0, h, h}, {0, 0, pi / 2}},
        {{0, h, 0, h}, {0, pi / 2, 0}},  // gimbal lock
    };
    for (const auto& c : cases)
    {
        float euler[3];
        QuaternionToEuler(c.q[0], c.q[1], c.q[2], c.q[3], euler);
        // The tolerance is wide because the arcsine is steep near 1: a rounding error of 6e-8 in
        // the sine already moves the angle by about 3.5e-4.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(euler[i], c.euler[i], 1e-3f) << i;
    }
}
}  // namespace
