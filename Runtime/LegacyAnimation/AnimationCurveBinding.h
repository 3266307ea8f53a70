#pragma once
// How the legacy component turns clip curves into writes: the key of one animated property
// (CurveID) and its hash, the built-in binder of Transform channels, the active flag and material
// properties, the write of a blended float into a bound curve, and the per-layer blend weights.
//
// Layer weights: states come sorted with the higher layers first; each layer takes what is still
// remaining in proportion to its weights (a layer whose weights reach 1 leaves nothing below),
// and the result is normalised to sum to 1. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/AnimationBinding.h"

class Object;
class AnimationState;
struct ClassType;
struct AnimationBoundCurve;

enum AnimationBoundKind : uint32_t
{
    kBoundNone = 0,
    kBoundPosition = 1,
    kBoundRotation = 2,
    kBoundScale = 3,
    kBoundEuler = 4,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundActive = 7,
    kBoundMaterialReference = 8,
    kBoundSpriteReference = 9,
    kBoundMaterialFloat = 10,
    kBoundMaterialVector = 11,
    kBoundMaterialScaleOffset = 12,
    // A script field holding an engine object (the generic binding cache's object-reference
    // curves; the legacy component never binds one).
    kBoundScriptReference = 13,
};

// The kind of a bound-curve kind word (material kinds carry property id and component).
inline uint32_t BoundKindOf(uint32_t kindWord)
{
    return kindWord >= 10 ? kindWord & 0xFu : kindWord;
}
inline uint32_t MakeMaterialKind(uint32_t kind, int32_t propertyID, int32_t component)
{
    return (static_cast<uint32_t>(component) << 28) | ((static_cast<uint32_t>(propertyID) & 0xFFFFFFu) << 4) | kind;
}
inline int32_t MaterialPropertyOf(uint32_t kindWord)
{
    return static_cast<int32_t>((kindWord >> 4) & 0xFFFFFFu);
}
inline int32_t MaterialComponentOf(uint32_t kindWord)
{
    return static_cast<int32_t>(kindWord >> 28);
}

// The custom bindings through which the legacy component writes floats it cannot write at an
// address (a transform's component, a script field): only the float operations do something.
class AnimationFloatBinding : public IAnimationBinding
{
public:
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string&, bool, GenericBinding&) const override { return false; }
    const ClassType* BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return nullptr; }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return core::string(); }

protected:
    ~AnimationFloatBinding() = default;
};

// hash = xxHash32(path) ^ xxHash32(attribute) ^ Transform's class id (seed 0x8F37154B); 0 and 1
// become 2.
uint32_t ComputeCurveIDHash(const core::string& path, const char* attribute);

// A material attribute ("_Color.r", "[1]._Color.a", "_MainTex_ST.sx", "_Glossiness"): the slot,
// the property name, the kind (10, 11 or 12) and the component. False when malformed.
struct MaterialAttribute
{
    int32_t slot = 0;
    core::string name;
    uint32_t kind = 0;
    int32_t component = 0;
};
bool ParseMaterialAttribute(const char* attribute, MaterialAttribute& out);

// Binds an attribute of a Transform, a GameObject or a renderer. Besides the built-in names
// ("m_LocalPosition", "m_IsActive", material properties), a Transform or GameObject attribute
// may name a stored field by its path ("m_LocalPosition.x"); such a field binds by its stored
// type (float, bool, material or sprite reference), and a Transform's position and scale
// components are written through the transform's setters; its rotation components are
// collected and set by `FlushAnimatedRotationComponents`. Fills value, kind and target; false
// when nothing bound.
bool BindBuiltinProperty(const ClassType* type, Object& target, const core::string& attribute,
                         AnimationBoundCurve& bound);

// Sets the rotation of each transform whose rotation components ("m_LocalRotation.x") were
// written since the last call: the written components over the rotation it had, normalised once.
// The change stays pending, like the other writes of a blend. Called after each blend.
void FlushAnimatedRotationComponents();

// Frees the stored layouts kept for stored-field bindings and the collected rotation writes
// (the animation module's clean-up).
void ClearAnimationTypeTreeCache();

// Writes a blended float through the bound curve (fields, active flag, custom bindings,
// materials); true when something was written.
bool ApplyFloatToBoundCurve(const AnimationBoundCurve& bound, float value);

// The blend weights of count states (sorted, higher layers first) of which takesPart says which
// animate the curve: weights[i], 0 for states that take no part.
void ComputeLayerWeights(AnimationState* const* states, const bool* takesPart, int32_t count, float* weights);
