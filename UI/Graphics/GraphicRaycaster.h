#pragma once
// The raycaster of one canvas's graphics (menu "Event/Graphic Raycaster"; on the canvas's object).
//
// A cast remaps the pointer to a display (a canvas on another display reports nothing), keeps
// points inside the viewport (its edges included), collects the canvas's graphics under the point
// (not culled, drawn, hit targets, containing the point, accepted by their hit filters), highest
// drawing depth first, and appends those that face the viewer (unless ignoreReversedGraphics is
// off), lie in front of the camera and, with blockingObjects set, nearer than the first 2D or 3D
// physics object on blockerLayerMask. Overlay canvases (and canvases without a live camera) use
// screen or display size for the viewport and report distance 0.
//
//     raycaster->set_blockingObjects(BlockingKind::Physics3DOnly);
//
// The collection's sorted list is shared by every graphic raycaster: main thread only (asserted).
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/UIClasses.h"
#include "UI/EventSystems/EventData.h"
#include "UI/Graphics/Graphic.h"

namespace VexraEngine::UI
{
enum class BlockingKind : int32_t
{
    NoBlocking = 0,
    Physics2DOnly = 1,
    Physics3DOnly = 2,
    Physics2DAnd3D = 3,
};
CV_ENUM(BlockingKind)

class GraphicRaycaster final : public EventSystems::RaycasterBase
{
public:
    static constexpr int32_t kOverlay = 0;
    static constexpr int32_t kCameraSpace = 1;

    bool ignoreReversedGraphics = true;
    BlockingKind blockingObjects = BlockingKind::NoBlocking;
    int32_t blockerLayerMask = -1;
    Canvas* ownCanvas = nullptr;
    cv::List<Graphic*>* hitGraphics = nullptr;

    void Construct();
    bool get_ignoreReversedGraphics() const { return ignoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { ignoreReversedGraphics = value; }
    BlockingKind get_blockingObjects() const { return blockingObjects; }
    void set_blockingObjects(BlockingKind value) { blockingObjects = value; }
    // The canvas on the own object (looked up again once the cached one is gone; may be none).
    Canvas* get_ownCanvas();

    // None for overlay canvases and for camera-space canvases without a live camera; else the
    // canvas's camera, or the main camera.
    Camera* get_viewCamera() override;
    int32_t get_sortOrderPriority() override;
    int32_t get_renderOrderPriority() override;
    void CastPointer(EventSystems::PointerData* data, cv::List<EventSystems::RaycastResult>* results) override;
    // The canvas's graphics under the point, highest drawing depth first (equal depths in no
    // defined order), appended to results.
    static void CollectHitGraphics(Canvas* canvas, Camera* eventCamera, Vector2f point, cv::List<Graphic*>* results);
    static int32_t CompareByDepthDescending(Graphic* a, Graphic* b);

    CV_CLASS(GraphicRaycaster, EventSystems::RaycasterBase,
             CV_SERIALIZED(ignoreReversedGraphics, blockingObjects, blockerLayerMask),
             CV_NONSERIALIZED(ownCanvas, hitGraphics), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(CollectHitGraphics, CompareByDepthDescending),
             VEXRA_COMPONENT_MENU("Event/Graphic Raycaster", 0));

private:
    // The limit along the ray that blocking physics objects set (the largest float without one).
    float BlockingDistance(Camera* camera, Vector3f origin, Vector3f direction);
};
}  // namespace VexraEngine::UI
