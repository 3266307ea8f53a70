#pragma once
// What animation curves bind to: the curve's generic binding (transform path and attribute
// hashes), the bound curve record that remembers the target, and the interface through which a
// module exposes native properties of its classes as custom bindings.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class Object;
struct ClassType;

// A curve's address: hashes of the transform path and of the attribute.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;        // instance id of the script asset, for script fields
    int32_t typeID = 0;        // persistent class id of the target
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;   // the curve animates an object reference
};

// The result of binding one generic binding.
struct BoundCurve
{
    // The bound value's address inside the target; a custom binding stores its own word here
    // (GenericPropertyBinding: the property index).
    void* targetPtr = nullptr;
    int32_t bindType = 0;      // 0 unbound; 5 float; 6 byte bool; 7 active flag; 9 reference; 20..30 custom
    class IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
};

// A custom binding. No destructor: bindings are static records of their modules.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // Claims an attribute of a class this binding is registered for; may rewrite the binding's
    // attribute to its own code. False: not handled.
    virtual bool GenerateBinding(const core::string& attribute, bool isPPtrCurve, GenericBinding& binding) const = 0;
    // Binds a claimed binding on a target: fills the bound curve's target word and answers the
    // value's class (null: cannot bind).
    virtual const ClassType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    virtual core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const = 0;
    virtual core::string CurveAttributeToSerializedPath(const GenericBinding& binding) const = 0;

protected:
    ~IAnimationBinding() = default;
};
