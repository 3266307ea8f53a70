// The rect mask's clipping pass and the canvas rectangle projection.
#include "UI/Masking/RectMask.h"

#include "UI/Graphics/MaskedGraphic.h"
#include "UI/Masking/Mask.h"

namespace VexraEngine::UI
{
// Clips registered targets to the rectangle shared by the rect masks that enclose them. Targets
// join through AddClipTarget, and OnEnable puts the mask in the clipper table. ApplyClipping
// rebuilds the mask chain when maskChainDirty is set, projects each mask's rectangle through
// CanvasRectProjector, then hands the combined rectangle to the targets. Targets() creates the
// containers and the projector on first use, so it has to run before maskChain, m_ChainRects or
// m_Projector is touched.
CanvasRectProjector* CanvasRectProjector::Create()
{
    CanvasRectProjector* projector = cv::New<CanvasRectProjector>();
    projector->m_WorldCorners = cv::Array<Vector3f>::New(4);
    projector->m_CanvasCorners = cv::Array<Vector3f>::New(4);
    return projector;
}

Rectf CanvasRectProjector::RectInCanvas(RectTransform* rect, Canvas* canvas)
{
    if (cv::Ref<Canvas>(canvas) == nullptr || cv::Ref<RectTransform>(rect) == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    rect->GetWorldCorners(m_WorldCorners);
    Transform* space = canvas->get_transform();
    for (int32_t i = 0; i < 4; ++i)
        (*m_CanvasCorners)[i] = space->InverseTransformPoint((*m_WorldCorners)[i]);
    // Corners 0 and 2 are opposite, so they give origin and size: (-50, -20) and (50, 20) become x
    // -50, y -20, width 100, height 40.
    const Vector3f& low = (*m_CanvasCorners)[0];
    const Vector3f& high = (*m_CanvasCorners)[2];
    return Rectf(low.x, low.y, high.x - low.x, high.y - low.y);
}

RectTransform* RectMask2D::OwnRect()
{
    if (cv::Ref<RectTransform>(m_OwnRect) == nullptr)
        m_OwnRect = GetComponent<RectTransform>();
    return m_OwnRect;
}

OrderedSetList<IRectClipTarget*>* RectMask2D::Targets()
{
    // clipTargets stands for all four objects: they are created together, so one null test covers
    // them.
    if (clipTargets == nullptr)
    {
        clipTargets = OrderedSetList<IRectClipTarget*>::Create();
        maskChain = cv::New<cv::List<RectMask2D*>>();
        m_ChainRects = cv::New<cv::List<Rectf>>();
        m_Projector = CanvasRectProjector::Create();
    }
    return clipTargets;
}

Rectf RectMask2D::get_canvasSpaceRect()
{
    // Called for its side effect: m_Projector may not exist yet.
    Targets();
    cv::List<Canvas*>* canvases = ListRecycler<Canvas*>::Obtain();
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    // The last canvas found going up the parents is the outermost. It is read before the list goes
    // back to the recycler.
    Canvas* outermost = canvases->get_Count() > 0 ? (*canvases)[canvases->get_Count() - 1] : nullptr;
    ListRecycler<Canvas*>::Recycle(canvases);
    return m_Projector->RectInCanvas(OwnRect(), outermost);
}

void RectMask2D::AddClipTarget(IRectClipTarget* target)
{
    if (target == nullptr)
        return;
    maskChainDirty = true;
    Targets()->AddIfAbsent(target);
    forceClipResend = true;
}

void RectMask2D::RemoveClipTarget(IRectClipTarget* target)
{
    if (target == nullptr)
        return;
    maskChainDirty = true;
    // The target is told that no clip applies before it leaves the set, because later passes no
    // longer reach it.
    target->ApplyClipRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f), false);
    Targets()->Remove(target);
    forceClipResend = true;
}

bool RectMask2D::IsHitLocationValid(Vector2f screenPoint, Camera* eventCamera)
{
    // A disabled mask must not block hits, so it accepts every point.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(OwnRect(), screenPoint, eventCamera);
}

void RectMask2D::ApplyClipping()
{
    OrderedSetList<IRectClipTarget*>* targets = Targets();
    if (maskChainDirty)
    {
        MaskQueries::CollectRectMasks(this, maskChain);
        maskChainDirty = false;
    }
    m_ChainRects->Clear();
    for (int32_t i = 0; i < maskChain->get_Count(); ++i)
        m_ChainRects->Add((*maskChain)[i]->get_canvasSpaceRect());
    bool valid = true;
    const Rectf rect = ClipRectMath::CombinedClipRect(m_ChainRects, valid);
    const bool changed = !(rect == lastClipRect);
    if (changed || forceClipResend)
    {
        for (int32_t i = 0; i < targets->get_Count(); ++i)
            (*targets->m_Items)[i]->ApplyClipRect(rect, valid);
        lastClipRect = rect;
        lastClipValid = valid;
    }
    for (int32_t i = 0; i < targets->get_Count(); ++i)
    {
        IRectClipTarget* target = (*targets->m_Items)[i];
        // Only a MaskedGraphic can skip culling, and only when neither it nor the rectangle has
        // changed. Other targets are culled on every pass.
        if (MaskedGraphic* graphic = cv::As<MaskedGraphic>(target->CvObject());
            graphic != nullptr && !graphic->GetCanvasRenderer()->get_hasMoved() && !changed)
            continue;
        target->CullAgainst(lastClipRect, lastClipValid);
    }
}

void RectMask2D::OnEnable()
{
    Targets();
    maskChainDirty = true;
    ClipperTable::Register(this);
    MaskQueries::NotifyRectMaskChanged(this);
}

void RectMask2D::OnDisable()
{
    // Targets() also guarantees that maskChain exists for the next line.
    Targets()->Clear();
    maskChain->Clear();
    ClipperTable::Unregister(this);
    MaskQueries::NotifyRectMaskChanged(this);
}
}  // namespace VexraEngine::UI
