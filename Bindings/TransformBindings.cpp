// The native side of VexraEngine.Transform and VexraEngine.RectTransform: every entry unwraps
// `this` (System.NullReferenceException with an empty message for a null or destroyed transform)
// and forwards to the transform hierarchy; struct values cross through their by-reference slots.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Takes the address of the entry's own `self` parameter, so callers write `&self`, not `self`. The
// unwrap raises for a null or destroyed transform, which is why a plain reference can be returned
// and no entry tests for null. In the getters this also means the output slot stays unwritten when
// the unwrap raises.
Transform& ThisTransform(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<Transform>(self);
}
// The same unwrap for the rectangle entries, typed to RectTransform so that the anchor, pivot and
// size calls can be reached.
RectTransform& SelfRect(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<RectTransform>(self);
}
// A transform's wrapper once made is held strongly by its object and read here without a call
// (a walk over a hierarchy asks for one a child); the first one is made by WrapperForObject.
ScriptingObject* Wrap(Transform* transform)
{
    // A null transform, such as the parent of one at the top of the hierarchy, has no handle to
    // read and goes straight to WrapperForObject.
    if (transform != nullptr)
    {
        const ScriptingObjectHandle& handle = transform->GetScriptingHandle();
        // Both tests are needed: the handle must be of the strong cached kind, and it must already
        // hold an object. A transform no script has asked for yet fails here and gets its wrapper
        // from the call below.
        if (handle.kind == kScriptingHandleStrongCached && handle.object != nullptr)
            return static_cast<ScriptingObject*>(handle.object);
    }
    return Scripting::WrapperForObject(transform);
}
}  // namespace

void Transform_INTERNAL_get_position(ScriptingObject* self, Vector3f* value) { *value = ThisTransform(&self).GetPosition(); }
void Transform_INTERNAL_set_position(ScriptingObject* self, const Vector3f* value) { ThisTransform(&self).SetPosition(*value); }
void Transform_INTERNAL_get_localPosition(ScriptingObject* self, Vector3f* value)
{
    *value = ThisTransform(&self).GetLocalPosition();
}
void Transform_INTERNAL_set_localPosition(ScriptingObject* self, const Vector3f* value)
{
    ThisTransform(&self).SetLocalPosition(*value);
}
void Transform_INTERNAL_get_rotation(ScriptingObject* self, Quaternionf* value) { *value = ThisTransform(&self).GetRotation(); }
void Transform_INTERNAL_set_rotation(ScriptingObject* self, const Quaternionf* value)
{
    ThisTransform(&self).SetRotation(*value);
}
void Transform_INTERNAL_get_localRotation(ScriptingObject* self, Quaternionf* value)
{
    *value = ThisTransform(&self).GetLocalRotation();
}
void Transform_INTERNAL_set_localRotation(ScriptingObject* self, const Quaternionf* value)
{
    ThisTransform(&self).SetLocalRotation(*value);
}
void Transform_INTERNAL_get_localScale(ScriptingObject* self, Vector3f* value) { *value = ThisTransform(&self).GetLocalScale(); }
void Transform_INTERNAL_set_localScale(ScriptingObject* self, const Vector3f* value)
{
    ThisTransform(&self).SetLocalScale(*value);
}
void Transform_INTERNAL_get_lossyScale(ScriptingObject* self, Vector3f* value) { *value = ThisTransform(&self).GetLossyScale(); }
void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObject* self, Matrix4x4f* value)
{
    *value = ThisTransform(&self).GetWorldToLocalMatrix();
}
void Transform_INTERNAL_get_localToWorldMatrix(ScriptingObject* self, Matrix4x4f* value)
{
    *value = ThisTransform(&self).GetLocalToWorldMatrix();
}

ScriptingObject* Transform_get_parentInternal(ScriptingObject* self) { return Wrap(ThisTransform(&self).GetParent()); }

// The property form of reparenting: the same steps as Transform_SetParent with the world position
// always kept.
void Transform_set_parentInternal(ScriptingObject* self, ScriptingObject* parent)
{
    Transform& transform = ThisTransform(&self);
    // The parent is read with NativePointerOfWrapper, not with the raising unwrap used for `this`,
    // because a null parent is a valid request to unparent. The cast is unchecked, so the wrapper
    // passed must be that of a transform.
    transform.SetParent(static_cast<Transform*>(Scripting::NativePointerOfWrapper(parent)), kWorldPositionStays);
}

void Transform_SetParent(ScriptingObject* self, ScriptingObject* parent, int32_t worldPositionStays)
{
    Transform& transform = ThisTransform(&self);
    // Any non-zero flag keeps the world position; zero keeps the local one. The result of
    // SetParent is not passed back, so a script sees a refusal only by reading the parent again.
    transform.SetParent(static_cast<Transform*>(Scripting::NativePointerOfWrapper(parent)),
                        worldPositionStays != 0 ? kWorldPositionStays : kLocalPositionStays);
}

void Transform_INTERNAL_CALL_RotateAroundInternal(ScriptingObject* self, const Vector3f* axis, float angle)
{
    ThisTransform(&self).RotateAround(*axis, angle);
}

// Turns the transform so that its +z axis points at the target, with `up` settling the roll when a
// look rotation can be built from the two vectors.
void Transform_INTERNAL_CALL_LookAt(ScriptingObject* self, const Vector3f* target, const Vector3f* up)
{
    Transform& transform = ThisTransform(&self);
    // World space on both sides: the target is a world point, so it is compared with GetPosition
    // and not with the local position.
    const Vector3f direction = *target - transform.GetPosition();
    Quaternionf rotation;
    if (!LookRotationToQuaternion(direction, *up, rotation))
    {
        // Reached when direction and up give no look rotation. The shortest turn from +z to the
        // direction is used instead, and `up` no longer has a say.
        const float length = Magnitude(direction);
        // A target within 0.00001 units of the transform gives no usable heading, so the rotation
        // stays as it was. The test also keeps the division below away from zero.
        if (length <= 1e-5f)
            return;
        // The helper takes unit vectors, hence the division. A target 5 units straight above gives
        // direction (0, 5, 0), length 5, and the unit vector (0, 1, 0).
        rotation = FromToQuaternionUnit(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
    }
    transform.SetRotation(rotation);
}

void Transform_INTERNAL_CALL_SetForwardInternal(ScriptingObject* self, const Vector3f* forward)
{
    // The usual heading straight to its unit rotation; the rest as the look rotation takes it
    // (its log line included), normalised as any rotation written.
    Quaternionf rotation;
    if (HeadingToQuaternion(*forward, rotation))
    {
        // SetUnitRotation is used only on this path, where the heading conversion has reported
        // success; any other quaternion must go through SetRotation below.
        ThisTransform(&self).SetUnitRotation(rotation);
        return;
    }
    // With only a forward vector given, the roll is settled by the world's +y axis.
    const Vector3f up(0.0f, 1.0f, 0.0f);
    Quaternion_INTERNAL_CALL_LookRotation(forward, &up, &rotation);
    // `this` is unwrapped only now, after the look rotation, so a log line from that call can come
    // before the exception for a null transform.
    ThisTransform(&self).SetRotation(rotation);
}

void Transform_INTERNAL_CALL_TransformDirection(ScriptingObject* self, const Vector3f* in, Vector3f* out)
{
    *out = ThisTransform(&self).TransformDirection(*in);
}
void Transform_INTERNAL_CALL_InverseTransformDirection(ScriptingObject* self, const Vector3f* in, Vector3f* out)
{
    *out = ThisTransform(&self).InverseTransformDirection(*in);
}
void Transform_INTERNAL_CALL_TransformVector(ScriptingObject* self, const Vector3f* in, Vector3f* out)
{
    *out = ThisTransform(&self).TransformVector(*in);
}
void Transform_INTERNAL_CALL_TransformPoint(ScriptingObject* self, const Vector3f* in, Vector3f* out)
{
    *out = ThisTransform(&self).TransformPoint(*in);
}
void Transform_INTERNAL_CALL_InverseTransformPoint(ScriptingObject* self, const Vector3f* in, Vector3f* out)
{
    *out = ThisTransform(&self).InverseTransformPoint(*in);
}

// GetRoot returns a reference, so Wrap is never given null here, unlike in the parent getter
// above.
ScriptingObject* Transform_get_root(ScriptingObject* self) { return Wrap(&ThisTransform(&self).GetRoot()); }

int32_t Transform_get_childCount(ScriptingObject* self)
{
    return static_cast<int32_t>(ThisTransform(&self).GetChildrenCount());
}

// Unparents the children one at a time from the front, keeping their world positions. Each success
// shortens the list, so index 0 is the next child every time: three children take three passes.
void Transform_DetachChildren(ScriptingObject* self)
{
    Transform& transform = ThisTransform(&self);
    // A refused unparenting leaves the child in place: stop rather than loop on it.
    while (transform.GetChildrenCount() > 0)
    {
        Transform& child = transform.GetChild(0);
        // A refusal alone does not end the loop; the same child must also still be first. If the
        // list changed during the call, the loop goes on with whichever child is now at the front.
        // The count is tested again because GetChild(0) needs a child to exist.
        if (!child.SetParent(nullptr, kWorldPositionStays) && transform.GetChildrenCount() > 0 &&
            &transform.GetChild(0) == &child)
            break;
    }
}

void Transform_SetAsFirstSibling(ScriptingObject* self) { ThisTransform(&self).SetSiblingIndex(0); }
// The index is passed on unchecked, negative values included; any limit on it is the hierarchy's
// business.
void Transform_SetSiblingIndex(ScriptingObject* self, int32_t index) { ThisTransform(&self).SetSiblingIndex(index); }

int32_t Transform_GetSiblingIndex(ScriptingObject* self)
{
    Transform& transform = ThisTransform(&self);
    // A transform without a parent reports 0 and its own sibling index is not consulted.
    return transform.GetParent() != nullptr ? transform.GetSiblingIndex() : 0;
}

ScriptingObject* Transform_Find(ScriptingObject* self, ScriptingStringPtr name)
{
    Transform& transform = ThisTransform(&self);
    // Converted into a buffer on the stack, with no second copy into a string: a search through a
    // subtree by name calls this once a node.
    const ScriptingStringUTF8 path(name);
    // `path` is a named local because its buffer must stay alive until the search returns.
    return Wrap(transform.FindRelativeTransformWithPath(path.c_str(), false));
}

int32_t Transform_IsChildOf(ScriptingObject* self, ScriptingObject* parent)
{
    Transform& transform = ThisTransform(&self);
    // The ancestor goes through the raising unwrap, unlike the parent in the SetParent entries: a
    // null or destroyed argument raises System.NullReferenceException instead of answering false.
    Transform& ancestor = *ScriptingObjectToNative<Transform>(&parent);
    return transform.IsChildOf(ancestor) ? 1 : 0;
}

int32_t Transform_get_hasChanged(ScriptingObject* self) { return ThisTransform(&self).GetHasChanged() ? 1 : 0; }
// Scripts' booleans cross as 32-bit integers: any non-zero value sets the flag, and the getter
// above answers exactly 1 or 0.
void Transform_set_hasChanged(ScriptingObject* self, int32_t value) { ThisTransform(&self).SetHasChanged(value != 0); }

ScriptingObject* Transform_GetChild(ScriptingObject* self, int32_t index)
{
    Transform& transform = ThisTransform(&self);
    // With three children, 0 to 2 pass, while 3 and -1 raise. The sign is tested before the cast,
    // since -1 as a size_t would be a huge number. GetChild below relies on the raise not
    // returning.
    if (index < 0 || static_cast<size_t>(index) >= transform.GetChildrenCount())
        Scripting::RaiseVexraException("Transform child out of bounds");
    return Wrap(&transform.GetChild(static_cast<size_t>(index)));
}

// --- RectTransform ----------------------------------------------------------------------------------

void RectTransform_INTERNAL_get_rect(ScriptingObject* self, Rectf* value)
{
    // The rectangle is computed as the transform's own struct and copied field by field into the
    // Rectf that scripts receive.
    const RectTransformRect rect = SelfRect(&self).GetRect();
    *value = Rectf{rect.x, rect.y, rect.width, rect.height};
}

// Defines the getter and setter entries of one Vector2f property. Name is pasted onto the end of
// both function names, so it must be spelt as the script property is; Getter and Setter are the
// RectTransform methods called.
#define VEXRA_RECT_PROPERTY(Name, Getter, Setter)                                                  \
    void RectTransform_INTERNAL_get_##Name(ScriptingObject* self, Vector2f* value)                  \
    {                                                                                               \
        *value = SelfRect(&self).Getter();                                                          \
    }                                                                                               \
    void RectTransform_INTERNAL_set_##Name(ScriptingObject* self, const Vector2f* value)            \
    {                                                                                               \
        SelfRect(&self).Setter(*value);                                                             \
    }
// This line, for example, produces RectTransform_INTERNAL_get_anchorMin and
// RectTransform_INTERNAL_set_anchorMin. Searching for such a full name will not find its
// definition, only the property name here.
VEXRA_RECT_PROPERTY(anchorMin, GetAnchorMin, SetAnchorMin)
VEXRA_RECT_PROPERTY(anchorMax, GetAnchorMax, SetAnchorMax)
VEXRA_RECT_PROPERTY(anchoredPosition, GetAnchoredPosition, SetAnchoredPosition)
VEXRA_RECT_PROPERTY(sizeDelta, GetSizeDelta, SetSizeDelta)
VEXRA_RECT_PROPERTY(pivot, GetPivot, SetPivot)
#undef VEXRA_RECT_PROPERTY
