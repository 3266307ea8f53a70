#pragma once
// A table-driven animation binding for native properties: a component class registers each
// animatable property by its serialized path ("m_Intensity", "m_Color.r") with a getter and a
// setter, and animation curves then read and write the property through the binding. Keys are
// the CRC-32 of the path, so a path must match byte for byte (case included).
//
// The light registers 14 properties, line and trail renderers "m_Parameters.widthMultiplier",
// the renderer "m_ReceiveShadows".
#include <cstdint>

#include "Runtime/Objects/AnimationBinding.h"

class GenericPropertyBinding : public IAnimationBinding
{
public:
    using Getter = float (*)(Object* target, const BoundCurve& bound);
    using Setter = void (*)(Object* target, const BoundCurve& bound, float value);

    static constexpr int32_t kMaxProperties = 16;

    GenericPropertyBinding() = default;
    virtual ~GenericPropertyBinding() = default;

    // Appends a property; data is what BindValue answers for it (the value's class). A
    // registration beyond the capacity is reported and ignored.
    void Register(const char* name, const ClassType* data, Getter getter, Setter setter);
    int32_t GetPropertyCount() const { return m_Count; }

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // False for object-reference curves; otherwise stores the path's key in the binding and
    // answers whether a property has that key.
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    // The property's data for the binding's key, its index stored in the bound curve; null when
    // no property has the key or the binding is an object-reference curve.
    const ClassType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return core::string(); }

    // The key of a property path (the standard CRC-32 of its bytes).
    static uint32_t PropertyKey(const char* path, size_t length);

private:
    int32_t FindProperty(uint32_t key) const;
    // The property index a bound curve carries, or -1 when it is out of range.
    int32_t IndexOf(const BoundCurve& bound) const;

    uint32_t m_Keys[kMaxProperties] = {};
    Getter m_Getters[kMaxProperties] = {};
    Setter m_Setters[kMaxProperties] = {};
    const ClassType* m_Data[kMaxProperties] = {};
    int32_t m_Count = 0;
};
