#pragma once
// The process-wide binding cache of animation curves: the custom property bindings the classes
// register (IAnimation::RegisterPropertyBinding) by class and binding type (20 to 30), and the
// binding of a curve's generic binding on the game object of a transform:
//
//   - CreateGenericBinding: the path's and attribute's CRC-32, the class id, and the custom type
//     of the first registration (in registration order) for the class or one of its bases whose
//     binding claims the attribute text.
//   - native component fields through a property table built once per class from the stored
//     layout with field offsets: each field under the CRC-32 of its whole dotted path
//     ("m_Parameters.widthMultiplier"), "float" as a float (bind type 5), "bool" as a byte bool
//     (6), "UInt8" as a byte bool only with the meta flag 0x100; fields with 0x800000 never bind.
//   - the game object's active flag ("m_IsActive" on GameObject below the root, bind type 7).
//   - custom bindings (BindCustom).
//
// Reads and writes of bound curves, the unbinding of the curves whose target goes away (their
// records become all zero, skipped from then on) and the quaternion-to-Euler conversion of the
// binding step live here too. Script fields (a behaviour of the binding's script, or any script
// when it names none) bind under the CRC-32 of their whole dotted path through the legacy
// component's script-field binder (Runtime/LegacyAnimation/AnimationScriptFieldBinding.h), which
// also writes them; an object-reference curve binds a top-level field of an engine class there.
// Main thread; bindings are
// static records of their modules and outlive the registry's entries.
//
// The legacy animation component's curves of other component classes reach the registered bindings
// through the animation module's generic curve binder (BindAnimatedComponentCurve): script fields
// first, then the first binding registered for the curve's class or a base.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class IAnimationBinding;
class MonoScript;
class Object;
class Transform;
struct AnimationBoundCurve;
struct BoundCurve;
struct ClassType;
struct GenericBinding;

class AnimationBindingRegistry
{
public:
    // A later registration of the same class and type replaces the earlier one.
    void Register(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding);
    void Unregister(const ClassType& type, int32_t bindingType);
    const IAnimationBinding* Find(const ClassType& type, int32_t bindingType) const;
    // The first registration for type or one of its bases (the class it was registered for and its
    // binding type in the out values), or null.
    const IAnimationBinding* FindForClass(const ClassType& type, const ClassType*& registeredType,
                                          int32_t& bindingType) const;
    // Claims and binds attribute on target through its class's binding of bindingType: fills
    // binding (its attribute) and bound (target word, binding type, the binding, the target), and
    // returns the value's class; null when no binding is registered, it does not claim the
    // attribute, or it cannot bind it (bound is then left unbound).
    const ClassType* Bind(Object& target, const ClassType& type, int32_t bindingType, const core::string& attribute,
                          bool isPPtrCurve, GenericBinding& binding, BoundCurve& bound) const;
    // Drops the registrations and the property tables.
    void Clear();

    // Fills out for a curve of the class at path naming attribute (script: a script asset's
    // instance id, 0 for none).
    void CreateGenericBinding(const core::string& path, const ClassType& type, int32_t script, const core::string& attribute,
                              bool isPPtrCurve, GenericBinding& out) const;
    // A float curve on the transform's game object: custom type first, then the active flag, then
    // the component of the binding's class (its first one). Answers the value's class (the float
    // or bool pseudo class; the binding's for a custom one); null and out untouched when nothing
    // binds.
    const ClassType* BindFloatCurve(const GenericBinding& binding, Transform& transform, BoundCurve& out);
    const ClassType* BindComponent(const GenericBinding& binding, Transform& transform, BoundCurve& out);
    const ClassType* BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& out) const;
    // An object-reference curve (isPPtrCurve) on the transform's game object: a custom binding
    // (its type), else for a script class a top-level reference field of a script behaviour
    // (BindScriptReference), else a "PPtr<Class>" field of the binding's component class (bind
    // type 9, the field's instance id). Answers the class the field refers to (the custom
    // binding's answer for one; null when nothing binds: out untouched then).
    const ClassType* BindObjectCurve(const GenericBinding& binding, Transform& transform, BoundCurve& out);
    // A float or bool field of a script behaviour (a class derived from MonoBehaviour).
    static const ClassType* BindScriptField(const GenericBinding& binding, Transform& transform, BoundCurve& out);
    // A top-level stored field of a script behaviour whose type is an engine class (not Object nor
    // a script class): read and written through the script-field binder as the instance id of the
    // object its managed reference stands for.
    static const ClassType* BindScriptReference(const GenericBinding& binding, Transform& transform, BoundCurve& out);

    // One bindable native field: the CRC-32 of its dotted path, its byte offset, 5, 6 or 9 (a
    // reference, with the class it refers to; only object-reference curves bind it).
    struct PropertyEntry
    {
        uint32_t hash;
        int32_t offset;
        int32_t bindType;
        const ClassType* referenceType = nullptr;
    };
    // The class's table (sorted by hash), built from this object when first asked for.
    const std::vector<PropertyEntry>& GetPropertyTable(Object& object);

private:
    struct Table
    {
        const ClassType* type;
        std::vector<PropertyEntry> entries;
    };
    std::vector<Table> m_Tables;

    struct Entry
    {
        const ClassType* type;
        int32_t bindingType;
        const IAnimationBinding* binding;
    };
    std::vector<Entry> m_Entries;
};

AnimationBindingRegistry& GetAnimationBindingRegistry();

// The animation module's generic curve binder: a curve of a script's field binds as the script
// field binder does; a curve of another component class binds through the binding registered for
// that class (the game object's first component of the curve's class, a float curve; the bound
// curve writes through the binding). False when neither binds it.
bool BindAnimatedComponentCurve(Transform& transform, const ClassType* type, const core::string& attribute,
                                MonoScript* script, AnimationBoundCurve& bound);
// The CRC-32 of "m_IsActive": a GameObject curve of that attribute below the root drives the
// active flag.
uint32_t GetActiveFlagAttributeHash();
// The value of a bound curve (bind type not 0): 5 the float, 6 the byte (1 when not 0), 7 the
// game object's own active flag, others the custom binding's.
float GetBoundFloatValue(const BoundCurve& bound);
// Writes it: a float as it is, a byte bool and the active flag on when the value is outside
// [-0.001, 0.001]. True when a field's value changed (the active flag and custom bindings report
// no change: they tell their own).
bool SetBoundFloatValue(const BoundCurve& bound, float value);
// An object-reference curve's value: the instance id of the field (a custom binding's own).
int32_t GetBoundReferenceValue(const BoundCurve& bound);
// Sets it to the object of instanceID (0: null) when that object is alive and of referenceType
// (or a class derived from it; null: any); another id is refused and nothing changes. True when a
// field's value changed (a custom binding reports no change: it tells its own).
bool SetBoundReferenceValue(const BoundCurve& bound, int32_t instanceID, const ClassType* referenceType);
// Every curve whose target is target becomes unbound (all zero); answers how many.
size_t UnbindCurvesOf(const Object& target, BoundCurve* curves, size_t count);
// What holds bound curves and is told when a target is being destroyed (it unbinds the curves
// that point at it, UnbindCurvesOf).
class IBoundCurveOwner
{
public:
    virtual void OnBoundTargetGone(Object& target) = 0;

protected:
    ~IBoundCurveOwner() = default;
};
// Registers the owner on the object events of every distinct target of the curves (once).
void WatchBoundTargets(const BoundCurve* curves, size_t count, IBoundCurveOwner& owner);
void UnwatchBoundTargets(const BoundCurve* curves, size_t count, IBoundCurveOwner& owner);
// Euler angles in radians (x, y, z) of a unit quaternion, gimbal lock handled.
void QuaternionToEuler(float x, float y, float z, float w, float euler[3]);
