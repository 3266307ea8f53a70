// The masked graphic: stencil testing under masks, rect clipping and culling.
#include "UI/Graphics/MaskedGraphic.h"

#include "UI/Core/Pools.h"
#include "UI/Masking/Mask.h"

namespace VexraEngine::UI
{
namespace
{
// AdjustMaterial asks for an active mask, since only then is the stencil test left off this
// graphic.
bool HasActiveMask(GameObject* object)
{
    Mask* mask = object->GetComponent<Mask>();
    return cv::Ref<Mask>(mask) != nullptr && mask->MaskActive();
}

// Here the component's presence is enough, active or not; OnEnable and OnDisable use it to decide
// whether to pass the change on.
bool HasMask(GameObject* object)
{
    return cv::Ref<Mask>(object->GetComponent<Mask>()) != nullptr;
}

// Rectangles overlap, each with a negative size turned around first.
bool RectsOverlap(Rectf a, Rectf b)
{
    const auto normalise = [](Rectf& r) {
        // An x of 10 with a width of -4 becomes an x of 6 with a width of 4. The rects were passed
        // by value, so the caller's stay as they were.
        if (r.width < 0.0f)
        {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0.0f)
        {
            r.y += r.height;
            r.height = -r.height;
        }
    };
    normalise(a);
    normalise(b);
    // The comparisons are strict: rects that only touch do not overlap, but one of zero size
    // strictly inside the other does.
    return b.x + b.width > a.x && b.x < a.x + a.width && b.y + b.height > a.y && b.y < a.y + a.height;
}
}  // namespace

void MaskedGraphic::Construct()
{
    stencilDirty = true;
    stencilTestMaterial = nullptr;
    clipParent = nullptr;
    takesMasks = true;
    cullStateChanged = cv::New<CullStateEvent>();
    stencilDepth = 0;
    // Reused by each RectInRootCanvas call, which saves an allocation per cull test.
    m_Corners = cv::Array<Vector3f>::New(4);
    Graphic::Construct();
}

void MaskedGraphic::set_takesMasks(bool value)
{
    if (takesMasks == value)
        return;
    takesMasks = value;
    stencilDirty = true;
    MarkMaterialDirty();
}

Material* MaskedGraphic::AdjustMaterial(Material* baseMaterial)
{
    // The depth is counted only when something has marked it stale, since the count looks at the
    // transforms above.
    if (stencilDirty)
    {
        Transform* own = get_transform();
        stencilDepth = takesMasks ? MaskQueries::StencilDepthOf(own, MaskQueries::SortingRootOf(own)) : 0;
        stencilDirty = false;
    }
    if (stencilDepth > 0 && !HasActiveMask(get_gameObject()))
    {
        // One low bit per mask level: a depth of 3 gives (1 << 3) - 1 = 7, so all three masks must
        // have marked a pixel.
        const int32_t value = (1 << stencilDepth) - 1;
        Material* tested =
            StencilMaterialCache::Acquire(baseMaterial, value, kStencilKeep, kStencilEqual, 15, value, 0);
        // The new variant is acquired before the old one is released, so if both are the same
        // entry it stays held throughout.
        StencilMaterialCache::Release(stencilTestMaterial);
        stencilTestMaterial = tested;
        return tested;
    }
    return baseMaterial;
}

void MaskedGraphic::RefreshStencil()
{
    stencilDirty = true;
    MarkMaterialDirty();
}

void MaskedGraphic::RefreshClipParent()
{
    RectMask2D* found = takesMasks && IsActive() ? MaskQueries::RectMaskFor(this) : nullptr;
    // If found equals the live clipParent it is not null, which is what allows the IsActive call
    // after the comparison.
    if (cv::Ref<RectMask2D>(clipParent) != nullptr && (found != clipParent || !found->IsActive()))
    {
        clipParent->RemoveClipTarget(this);
        // The old clipper no longer updates this graphic, so a cull it left behind would hide the
        // graphic for good.
        SetCulled(false);
    }
    if (cv::Ref<RectMask2D>(found) != nullptr && found->IsActive())
        found->AddClipTarget(this);
    clipParent = found;
}

void MaskedGraphic::ApplyClipRect(Rectf clipRect, bool valid)
{
    CanvasRenderer* renderer = GetCanvasRenderer();
    if (valid)
        renderer->EnableRectClipping(clipRect);
    else
        renderer->DisableRectClipping();
}

Rectf MaskedGraphic::RectInRootCanvas()
{
    Canvas* canvas = OwningCanvas();
    // Without a canvas there is no root space to measure in, and the rect is empty at the origin.
    if (cv::Ref<Canvas>(canvas) == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    Canvas* root = canvas->get_rootCanvas();
    GetRectTransform()->GetWorldCorners(m_Corners);
    Transform* space = root->get_transform();
    // Corners 0 and 2 are opposite, so they span the rect. A flipped transform can make the size
    // negative, which RectsOverlap turns around.
    const Vector3f low = space->InverseTransformPoint((*m_Corners)[0]);
    const Vector3f high = space->InverseTransformPoint((*m_Corners)[2]);
    return Rectf(low.x, low.y, high.x - low.x, high.y - low.y);
}

void MaskedGraphic::CullAgainst(Rectf clipRect, bool valid)
{
    // An invalid clip rect culls outright, without any overlap test.
    SetCulled(!valid || !RectsOverlap(clipRect, RectInRootCanvas()));
}

void MaskedGraphic::SetCulled(bool cull)
{
    CanvasRenderer* renderer = GetCanvasRenderer();
    // Read before the flag is set, so that listeners and the geometry mark run only on a real
    // change.
    const bool changed = renderer->get_cull() != cull;
    renderer->set_cull(cull);
    if (!changed)
        return;
    if (cullStateChanged != nullptr)
        cullStateChanged->Invoke(cull);
    MarkGeometryDirty();
}

void MaskedGraphic::OnEnable()
{
    Graphic::OnEnable();
    stencilDirty = true;
    RefreshClipParent();
    MarkMaterialDirty();
    // A Mask on the same object takes part in the stencil set-up, so the change is passed on
    // through MaskQueries.
    if (HasMask(get_gameObject()))
        MaskQueries::NotifyStencilChanged(this);
}

void MaskedGraphic::OnDisable()
{
    Graphic::OnDisable();
    stencilDirty = true;
    MarkMaterialDirty();
    RefreshClipParent();
    StencilMaterialCache::Release(stencilTestMaterial);
    // Cleared after the release, so that the next AdjustMaterial does not give the same material
    // back twice.
    stencilTestMaterial = nullptr;
    if (HasMask(get_gameObject()))
        MaskQueries::NotifyStencilChanged(this);
}

void MaskedGraphic::RestencilAndRefresh()
{
    // A disabled graphic can wait: OnEnable performs the same three steps.
    if (!get_isActiveAndEnabled())
        return;
    stencilDirty = true;
    RefreshClipParent();
    MarkMaterialDirty();
}

void MaskedGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    RestencilAndRefresh();
}

void MaskedGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    RestencilAndRefresh();
}
}  // namespace VexraEngine::UI
