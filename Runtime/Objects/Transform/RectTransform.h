#pragma once
// RectTransform (namespace "UI"): a transform laid out as a rectangle inside its parent's
// rectangle. It owns anchors, an anchored position, a size delta and a pivot, derives its local
// x and y and a cached rectangle from them and from the parent's rectangle, and keeps both sides
// consistent: setting layout values moves the transform, moving the transform through a
// Transform setter rewrites the anchored position, and a new parent recomputes the rectangle.
//
// Persistent layout: the Transform layout, then "m_AnchorMin", "m_AnchorMax",
// "m_AnchoredPosition", "m_SizeDelta", "m_Pivot" (each Vector2f). Reading marks the rectangle
// dirty.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Transform/Transform.h"

struct RectTransformRect
{
    float x, y, width, height;
    bool operator==(const RectTransformRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// What the rectangle transform needs of a sprite renderer on its game object: the sprite's
// rectangle in pixels, its pixels per unit and the centre and extent of its bounds. The sprite
// module installs the query; without one (or when it answers false) there is no sprite.
struct RectTransformSpriteInfo
{
    float widthInPixels;
    float heightInPixels;
    float pixelsPerUnit;
    Vector3f boundsCenter;
    Vector3f boundsExtent;
};
using RectTransformSpriteQuery = bool (*)(Component& spriteRenderer, RectTransformSpriteInfo& info);
void SetRectTransformSpriteQuery(RectTransformSpriteQuery query);

class RectTransform : public Transform
{
    VEXRA_DECLARE_OBJECT_CLASS(RectTransform, Transform)
public:
    RectTransform(MemoryLabel label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void ResetAfterReplace() override;
    void Deactivate(int32_t deactivateMode) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static ClassID GetClassIDStatic() { return 224; }
    static void InitializeClass();
    static void CleanupClass();

    RectTransformRect GetRect();
    Vector2f GetAnchorMin() const { return m_AnchorMin; }
    Vector2f GetAnchorMax() const { return m_AnchorMax; }
    Vector2f GetAnchoredPosition() const { return m_AnchoredPosition; }
    Vector2f GetSizeDelta() const { return m_SizeDelta; }
    Vector2f GetPivot() const { return m_Pivot; }
    bool IsRectDirty() const { return m_RectDirty; }

    // Nothing when the value agrees within 10 units in the last place; else store and update.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    void SetAnchoredPositionWithoutNotification(const Vector2f& value) { m_AnchoredPosition = value; }

    RectTransformRect CalculateRectInParentSpace();
    Vector3f CalculatePivotLocalPosition();
    void UpdateRectTransform(bool announce);
    void OnTransformChanged(uint32_t flags);
    void GetWorldPositionAndRectSize(Vector3f& worldPosition, Vector2f& size);
    void RestoreWorldPositionAndRectSize(const Vector3f& worldPosition, const Vector2f& size, bool announce);

    // Driven properties are not stored in the player.
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenByObject(Object*) {}
    void SetDrivenProperties(uint32_t) {}

private:
    // Bit 1: the local position moved; bit 2: the rectangle changed.
    uint32_t UpdateCachedRect();
    void SetLayoutValue(Vector2f& field, const Vector2f& value);

    RectTransformRect m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_RectDirty;
};

class IAnimationBinding;
// The animation binding of the one float property "m_LocalPosition.z" of rectangle transforms
// (their x and y come from the layout). The animation module registers it for the class.
const IAnimationBinding& GetRectTransformPropertyBinding();
// The CRC-32 of "m_LocalPosition.z", the binding's attribute code.
uint32_t GetRectTransformLocalPositionZAttribute();

// Both components within maximum units in the last place (+0 and -0 agree).
bool CompareApproximatelyULPs(const Vector2f& a, const Vector2f& b, int32_t maximum = 10);
