#pragma once
// Rectangular clipping without the stencil. A RectMask2D (menu "UI/Rect Mask 2D") clips the clip
// targets below it (IRectClipTarget, normally masked graphics) to the intersection of the
// rectangles of every active rect mask above them, in the outermost canvas's space, and culls a
// target that lies wholly outside. The clipper table runs each mask's pass once a frame, between
// layout and the graphics' rebuild; a target that has not moved under an unchanged rectangle is
// not culled again.
//
//     object->AddComponent<RectMask2D>();   // children's graphics clipped from the next pass
//
// CanvasRectProjector expresses a rect transform's rectangle in a canvas's local space.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/UIClasses.h"
#include "UI/Core/ClipperTable.h"
#include "UI/Core/Pools.h"
#include "UI/EventSystems/EventData.h"
#include "UI/Graphics/Graphic.h"

namespace VexraEngine::UI
{
class IRectClipTarget : public System::Interface
{
public:
    virtual GameObject* GetGameObject() = 0;
    virtual void RefreshClipParent() = 0;
    virtual RectTransform* GetRectTransform() = 0;
    virtual void CullAgainst(Rectf clipRect, bool valid) = 0;
    virtual void ApplyClipRect(Rectf clipRect, bool valid) = 0;
    CV_INTERFACE(IRectClipTarget,
                 CV_METHODS(GetGameObject, RefreshClipParent, GetRectTransform, CullAgainst, ApplyClipRect));
};

class CanvasRectProjector final : public System::Object
{
public:
    cv::Array<Vector3f>* m_WorldCorners = nullptr;
    cv::Array<Vector3f>* m_CanvasCorners = nullptr;

    static CanvasRectProjector* Create();
    // The rect's rectangle in the canvas's local space; (0, 0, 0, 0) without a canvas.
    Rectf RectInCanvas(RectTransform* rect, Canvas* canvas);
    CV_CLASS(CanvasRectProjector, System::Object, CV_NONSERIALIZED(m_WorldCorners, m_CanvasCorners));
};

class RectMask2D final : public EventSystems::UIComponentBase, public IRectClipper, public ICanvasHitFilter
{
public:
    CanvasRectProjector* m_Projector = nullptr;
    RectTransform* m_OwnRect = nullptr;
    OrderedSetList<IRectClipTarget*>* clipTargets = nullptr;
    bool maskChainDirty = false;
    cv::List<RectMask2D*>* maskChain = nullptr;
    Rectf lastClipRect{0.0f, 0.0f, 0.0f, 0.0f};
    bool lastClipValid = false;
    bool forceClipResend = false;
    cv::List<Rectf>* m_ChainRects = nullptr;

    System::Object* CvObject() noexcept override { return this; }
    // In the outermost canvas's space; (0, 0, 0, 0) without a canvas.
    Rectf get_canvasSpaceRect();
    RectTransform* OwnRect();
    void AddClipTarget(IRectClipTarget* target);
    void RemoveClipTarget(IRectClipTarget* target);
    int32_t get_targetCount() { return Targets()->get_Count(); }
    bool IsHitLocationValid(Vector2f screenPoint, Camera* eventCamera) override;
    void ApplyClipping() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override { maskChainDirty = true; }
    void OnCanvasHierarchyChanged() override { maskChainDirty = true; }

    CV_CLASS(RectMask2D, EventSystems::UIComponentBase,
             CV_NONSERIALIZED(m_Projector, m_OwnRect, clipTargets, maskChainDirty, maskChain, lastClipRect,
                              lastClipValid, forceClipResend, m_ChainRects),
             CV_INTERFACES(IRectClipper, ICanvasHitFilter), VEXRA_COMPONENT_MENU("UI/Rect Mask 2D", 18));

private:
    OrderedSetList<IRectClipTarget*>* Targets();
};
}  // namespace VexraEngine::UI
