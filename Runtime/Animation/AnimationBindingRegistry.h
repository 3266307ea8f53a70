#pragma once
// The custom property bindings the classes register (IAnimation::RegisterPropertyBinding) by
// class and binding type, and the resolution of a curve's attribute through them: the binding
// claims the attribute text (rewriting the generic binding's attribute) and binds it on a target.
//
// This is the least form of the animator's binding registry until the animator is built: the
// animation interface's implementation forwards its registrations here. The legacy animation
// component's curves reach it through the animation module's generic curve binder
// (BindAnimatedComponentCurve): script fields first, then the registered bindings.
// Main thread; bindings are static records of their modules and outlive the registry's entries.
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
    void Clear() { m_Entries.clear(); }

private:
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
