/*
 * Derives a rectangle and the local x and y from layout values and the parent's rectangle, and
 * rewrites the anchored position when the transform is moved from outside. A setter stores its
 * value through SetLayoutValue, then UpdateRectTransform recomputes this transform with
 * UpdateCachedRect and walks down to the children. In the other direction, the transform-changed
 * message enters at OnTransformChanged. Loading and resetting set m_RectDirty, and GetRect updates
 * first when it finds it set. The rest supplies sprite-based defaults and an animation binding for
 * the local z.
 */
#include "Runtime/Objects/Transform/RectTransform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(RectTransform)

namespace
{
constinit RectTransformSpriteQuery gSpriteQuery = nullptr;

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.GetInt()));
}

const Vector2f kDefaultAnchor(0.5f, 0.5f);
const Vector2f kDefaultSizeDelta(100.0f, 100.0f);
const Vector2f kDefaultPivot(0.5f, 0.5f);
}  // namespace

void SetRectTransformSpriteQuery(RectTransformSpriteQuery query)
{
    gSpriteQuery = query;
}


VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(RectTransform)

void RectTransform::InitializeClass()
{
    // Older data stores the anchored position as "m_Position".
    RegisterFieldNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    // The rectangle transform handles "OnTransformChanged", so its entry is a message receiver.
    MessageHandler& handler = MessageHandler::Get();
    // Registers in the window after the messages are set up and before the classes are; outside it
    // the handler is left as it is.
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnTransformChanged, &HandleTransformChanged,
                                        GetClassRecord(100000));
}

void RectTransform::CleanupClass()
{
}

// Starts dirty, so the zero rectangle is replaced on the first GetRect instead of being handed
// out.
RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Rect{0.0f, 0.0f, 0.0f, 0.0f},
      m_AnchorMin(kDefaultAnchor),
      m_AnchorMax(kDefaultAnchor),
      m_AnchoredPosition(Vector2f::zero),
      m_SizeDelta(kDefaultSizeDelta),
      m_Pivot(kDefaultPivot),
      m_RectDirty(true)
{
}

// Adjacent floats of one sign have adjacent bit patterns, so the distance between the patterns
// read as integers counts the representable steps between the values. Near 100 a step is 2^-17, so
// the default of ten steps allows about 0.000076.
bool CompareApproximatelyULPs(const Vector2f& a, const Vector2f& b, int32_t maximum)
{
    auto close = [maximum](float x, float y) {
        int32_t ix, iy;
        std::memcpy(&ix, &x, 4);
        std::memcpy(&iy, &y, 4);
        if ((ix < 0) != (iy < 0))
            return x == y;
        const int64_t difference = static_cast<int64_t>(ix) - static_cast<int64_t>(iy);
        return std::llabs(difference) <= maximum;
    };
    return close(a.x, b.x) && close(a.y, b.y);
}

// The result is measured from the parent's pivot, because the parent's cached rectangle is. With a
// parent of x -100 and width 200, anchors 0 and 1, size delta -20, pivot 0.5 and anchored position
// 0: ex is -100, the width 200 - 20 = 180, and x is -100 + 10 = -90.
RectTransformRect RectTransform::CalculateRectInParentSpace()
{
    RectTransformRect parent{0.0f, 0.0f, 0.0f, 0.0f};
    Transform* father = GetParent();
    // Under a plain transform, or none, the parent rectangle stays zero: the anchors then have no
    // effect and the size is the size delta.
    if (father != nullptr && father->Is<RectTransform>())
        parent = static_cast<RectTransform*>(father)->GetRect();
    const float ex = parent.x + parent.width * m_AnchorMin.x;
    const float ey = parent.y + parent.height * m_AnchorMin.y;
    RectTransformRect r;
    r.width = (parent.x + parent.width * m_AnchorMax.x) - ex + m_SizeDelta.x;
    r.height = (parent.y + parent.height * m_AnchorMax.y) - ey + m_SizeDelta.y;
    r.x = ex + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    r.y = ey + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    return r;
}

// The size delta cancels out of x and y: they come to the anchor point plus the anchored position
// plus the pivot's share of the anchor span. z is no part of the layout.
Vector3f RectTransform::CalculatePivotLocalPosition()
{
    const RectTransformRect r = CalculateRectInParentSpace();
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
}

uint32_t RectTransform::UpdateCachedRect()
{
    uint32_t bits = 0;
    const RectTransformRect r = CalculateRectInParentSpace();
    const Vector3f local = GetLocalPosition();
    const float px = r.x + r.width * m_Pivot.x;
    const float py = r.y + r.height * m_Pivot.y;
    if (local.x != px || local.y != py)
    {
        // The announcing setter would send kPositionChanged, which OnTransformChanged takes for a
        // move from outside and answers by rewriting the anchored position.
        SetLocalPositionWithoutNotification(Vector3f(px, py, local.z));
        bits |= 1;
    }
    // Stored relative to the pivot: width 100 and pivot 0.5 give x = -50. A pure move therefore
    // leaves the cached rectangle equal and bit 2 clear.
    const RectTransformRect cached{-r.width * m_Pivot.x, -r.height * m_Pivot.y, r.width, r.height};
    if (!(cached == m_Rect))
    {
        m_Rect = cached;
        bits |= 2;
    }
    // Cleared before the children are visited; they call GetRect on this transform and must find
    // the new cached value, not start another update.
    m_RectDirty = false;
    return bits;
}

RectTransformRect RectTransform::GetRect()
{
    if (m_RectDirty)
        UpdateRectTransform(false);
    return m_Rect;
}

void RectTransform::UpdateRectTransform(bool announce)
{
    // Depth first over the rectangle-transform children whose parent rectangle changed; a game
    // object hears of its new dimensions after its children were updated. Iterative, so deep
    // layouts need no deep call stack.
    struct Frame
    {
        RectTransform* rt;
        size_t nextChild;
    };
    auto update = [announce](RectTransform& rt) {
        const uint32_t bits = rt.UpdateCachedRect();
        // kRectTransformChange marks the move as the layout's own doing: OnTransformChanged
        // returns early on it and leaves the anchored position alone.
        if ((bits & 1) && announce && rt.IsAttached())
        {
            TransformChanges::SendTransformChangedMessages(*rt.GetHierarchy(), rt.GetIndex(),
                                                           kRectTransformChange | kPositionChanged);
            if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
                if (rt.GetHierarchy() != nullptr)
                    dispatch->QueueTransformHierarchy(*rt.GetHierarchy());
        }
        // Children read the parent's rectangle and not its position, so the walk goes down on bit
        // 2 alone.
        return (bits & 2) != 0;
    };
    if (!update(*this))
        return;
    dynamic_array<Frame> stack(MemLabel::TempAlloc);
    stack.push_back(Frame{this, 0});
    while (!stack.empty())
    {
        // The reference holds until the next push, hence the copy of rt, which is still needed
        // after the pop.
        Frame& top = stack[stack.size() - 1];
        RectTransform* rt = top.rt;
        if (top.nextChild < rt->GetChildrenCount())
        {
            Transform* child = rt->GetChildren()[top.nextChild++];
            if (child != nullptr && child->GetParent() == rt && child->Is<RectTransform>())
            {
                RectTransform* childRect = static_cast<RectTransform*>(child);
                if (update(*childRect))
                    stack.push_back(Frame{childRect, 0});   // may move the storage
            }
            continue;
        }
        stack.pop_back();
        if (announce && rt->GetGameObjectPtr() != nullptr)
        {
            MessageData data;
            rt->GetGameObjectPtr()->SendMessage(kOnRectTransformDimensionsChange, data);
        }
    }
}

// A new parent keeps the layout values and recomputes the position; a plain move keeps the
// position and recomputes the anchored position.
void RectTransform::OnTransformChanged(uint32_t flags)
{
    if (flags & kParentingChanged)
    {
        UpdateRectTransform(true);
        return;
    }
    if ((flags & (kPositionChanged | kRectTransformChange | kSiblingOrderChanged)) != kPositionChanged)
        return;
    const RectTransformRect r = CalculateRectInParentSpace();
    const Vector3f local = GetLocalPosition();
    // The pivot position follows the anchored position one to one, so the distance moved is added
    // to it. Anchor point -100 and anchored position 30 put the pivot at -70; a move to -50 gives
    // -50 + 30 + 70 = 50, and -100 + 50 is -50 again.
    const Vector2f anchored(local.x + m_AnchoredPosition.x - (r.x + r.width * m_Pivot.x),
                            local.y + m_AnchoredPosition.y - (r.y + r.height * m_Pivot.y));
    if (flags & kRectTransformStoreOnly)
        m_AnchoredPosition = anchored;
    else
        SetAnchoredPosition(anchored);
}

// Values within the tolerance are dropped without being stored, so rounding in the trip from
// position to anchored position starts no new update.
void RectTransform::SetLayoutValue(Vector2f& field, const Vector2f& value)
{
    if (CompareApproximatelyULPs(field, value))
        return;
    field = value;
    UpdateRectTransform(true);
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetLayoutValue(m_AnchorMin, value);
}
void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetLayoutValue(m_AnchorMax, value);
}
void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetLayoutValue(m_AnchoredPosition, value);
}
// The pivot point stays and the rectangle grows around it: 20 more width at pivot 0.25 moves the
// left edge by -5.
void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetLayoutValue(m_SizeDelta, value);
}
// With both anchors together the local position stays and the rectangle shifts around it: at width
// 100, a pivot of 0 instead of 0.5 moves the cached x from -50 to 0.
void RectTransform::SetPivot(const Vector2f& value)
{
    SetLayoutValue(m_Pivot, value);
}

void RectTransform::GetWorldPositionAndRectSize(Vector3f& worldPosition, Vector2f& size)
{
    // The update comes first because it also sets the local x and y from which the world position
    // follows.
    if (m_RectDirty)
        UpdateRectTransform(false);
    size = Vector2f(m_Rect.width, m_Rect.height);
    worldPosition = TransformWorldPosition(*this);
}

void RectTransform::RestoreWorldPositionAndRectSize(const Vector3f& worldPosition, const Vector2f& size, bool announce)
{
    const RectTransformRect r = CalculateRectInParentSpace();
    // Width is anchor span plus size delta, so adding the shortfall gives the wanted size: span
    // 200, delta -20 and a wanted 150 make -20 + (150 - 180) = -50.
    m_SizeDelta.x += size.x - r.width;
    m_SizeDelta.y += size.y - r.height;
    UpdateCachedRect();
    const Vector3f d = worldPosition - TransformWorldPosition(*this);
    if (IsAttached())
    {
        const Transform* basis = GetParent() != nullptr ? GetParent() : this;
        const Matrix4x4f x =
            TransformHierarchyOps::CalculateWorldToLocalMatrix(*basis->GetHierarchy(), basis->GetIndex());
        // An offset takes the 3x3 part without the translation. The z row is left out, as the
        // anchored position has no z.
        m_AnchoredPosition.x += x.Get(0, 0) * d.x + x.Get(0, 1) * d.y + x.Get(0, 2) * d.z;
        m_AnchoredPosition.y += x.Get(1, 0) * d.x + x.Get(1, 1) * d.y + x.Get(1, 2) * d.z;
    }
    UpdateRectTransform(announce);
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The base call comes first: it creates the hierarchy entry whose local position the layout
    // then writes.
    Super::AwakeFromLoad(mode);
    const bool announce = (static_cast<int32_t>(mode) & (1 | 4 | 8)) == 0;
    UpdateRectTransform(announce);
}

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
    m_AnchoredPosition = Vector2f::zero;
    // The members were written without the setters' updates and messages; the flag leaves the
    // recomputation to the next reader.
    m_RectDirty = true;
}

// Unlike Reset, keeps the anchored position and the Transform values, then lets SmartReset fit the
// size to a sprite.
void RectTransform::ResetAfterReplace()
{
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
    m_RectDirty = true;
    SmartReset();
}

void RectTransform::SmartReset()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    Component* spriteRenderer = go->QueryComponentByClassID(212);
    if (spriteRenderer == nullptr)
        return;
    RectTransformSpriteInfo info{};
    const bool hasSprite = gSpriteQuery != nullptr && gSpriteQuery(*spriteRenderer, info);
    // A sprite without a usable pixels-per-unit value (0, negative or not finite) has no size in
    // units: it is treated like no sprite instead of dividing by zero.
    if (!hasSprite || !(info.pixelsPerUnit > 0.0f) || !std::isfinite(info.pixelsPerUnit))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    const Vector2f size(info.widthInPixels / info.pixelsPerUnit, info.heightInPixels / info.pixelsPerUnit);
    SetSizeDelta(size);
    // Guards the division below; a sprite without width or height keeps the pivot already set.
    if (size.x != 0.0f && size.y != 0.0f)
    {
        // Puts the pivot on the origin of the bounds' space: a minimum of -0.5 and a size of 2
        // place it at 0.25 of the width.
        const Vector3f min = info.boundsCenter - info.boundsExtent;
        SetPivot(Vector2f(-min.x / size.x, -min.y / size.y));
    }
}

void RectTransform::Deactivate(int32_t deactivateMode)
{
    Super::Deactivate(deactivateMode);
    if (deactivateMode == 1)
    {
        MessageData data;
        SendMessageToHierarchy(kOnRectTransformRemoved, data);
    }
}

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kTransferAsCompactValue);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kTransferAsCompactValue);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kTransferAsCompactValue);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kTransferAsCompactValue);
    transfer.Transfer(m_Pivot, "m_Pivot", kTransferAsCompactValue);
    // m_Rect itself is not transferred; AwakeFromLoad or the next GetRect derives it from the
    // values just read.
    if (transfer.IsReading())
        m_RectDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Animation binding of the local z position

namespace
{
constexpr char kLocalPositionZ[] = "m_LocalPosition.z";

class RectTransformPropertyBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        Object* target = bound.targetObject;
        return target != nullptr && target->Is<RectTransform>()
                   ? static_cast<RectTransform*>(target)->GetLocalPosition().z
                   : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        Object* target = bound.targetObject;
        if (target == nullptr || !target->Is<RectTransform>())
            return;
        RectTransform& rt = *static_cast<RectTransform*>(target);
        const Vector3f position = rt.GetLocalPosition();
        // An unchanged z returns before the awake call and its layout update.
        if (position.z == value)
            return;
        rt.SetLocalPositionWithoutNotification(Vector3f(position.x, position.y, value));
        // Mode 16 has none of the bits 1, 4 and 8, so RectTransform::AwakeFromLoad announces what
        // the layout update changes.
        rt.AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
    }
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve, GenericBinding& binding) const override
    {
        if (isPPtrCurve || std::strcmp(attribute.c_str(), kLocalPositionZ) != 0)
            return false;
        binding.attribute = GetRectTransformLocalPositionZAttribute();
        return true;
    }
    const ClassType* BindValue(Object&, const GenericBinding& binding, BoundCurve&) const override
    {
        return binding.attribute == GetRectTransformLocalPositionZAttribute() ? GetClassRecord(100002) : nullptr;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char* propertyPath) const override
    {
        return propertyPath != nullptr && std::strcmp(propertyPath, kLocalPositionZ) == 0 ? core::string(kLocalPositionZ)
                                                                                         : core::string();
    }
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override
    {
        return core::string(kLocalPositionZ);
    }
};
constinit const RectTransformPropertyBinding gPropertyBinding;
}  // namespace

uint32_t GetRectTransformLocalPositionZAttribute()
{
    // Leaves out the terminating zero: the sum covers the 17 characters of the name.
    return CRC32::Compute(kLocalPositionZ, sizeof(kLocalPositionZ) - 1);
}

const IAnimationBinding& GetRectTransformPropertyBinding()
{
    return gPropertyBinding;
}
