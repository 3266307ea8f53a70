#pragma once
// Screen-space GUI elements and the GUI layer that draws them. A GUIElement (abstract; GUI text
// and GUI textures derive from it) joins the process-wide element set while enabled; every camera
// whose game object carries an enabled GUILayer draws the set on top of its image, ordered by the
// local z of the elements' transforms (larger z on top), skipping elements whose layer the
// camera's culling mask leaves out. The same layer finds the element under a screen point.
//
//     GUIElementSet::Startup();                        // the GUILayer class's start-up does this
//     layer->Render(camera.GetCullingMask(), context, camera.GetScreenViewportRect());   // from the camera
//     GUIElement* hit = layer->HitTest(Vector2f(mouseX, mouseY));                       // null: none
//
// Elements join and leave the set only through a pending list applied before each render, so
// enabling or disabling elements while the set is walked never changes it. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Behaviour.h"

struct PassApplyContext;

class GUIElement : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(GUIElement, Vexra::Behaviour)
public:
    GUIElement(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Queue the element's joining and leaving of the element set.
    void AddToManager() override;
    void RemoveFromManager() override;
    // Draws the element into the camera's pixel rectangle.
    virtual void RenderGUIElement(const Rectf& cameraPixelRect, PassApplyContext& renderContext) = 0;
    // The element's rectangle in screen pixels.
    virtual Rectf GetScreenRect(const Rectf& cameraPixelRect) = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// The registered elements by ascending instance id, with the adds and removes not applied yet.
namespace GUIElementSet
{
void Startup();
void Cleanup();
// Queue an add (true) or a remove (false) of the instance id; nothing while the set is down.
void Queue(int32_t instanceID, bool add);
// Applies the queued operations in order and gives the ids, ascending.
const dynamic_array<int32_t>& Apply();
// The ids as they are, without applying the queue.
const dynamic_array<int32_t>& Current();
}  // namespace GUIElementSet

class GUILayer : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(GUILayer, Vexra::Behaviour)
public:
    GUILayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Starts and ends the element set with the class, and sets and clears the cameras' GUI pass
    // (CameraGUILayerHook), which renders the enabled GUI layer of a camera's game object.
    static void InitializeClass();
    static void CleanupClass();
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The camera's GUI pass: the elements on layers of cullingMask, smaller local z first, with the
    // device's sRGB writes off meanwhile.
    void Render(uint32_t cullingMask, PassApplyContext& renderContext, const Rectf& cameraPixelRect);
    // The element under a screen point (pixels of the camera's target, origin bottom-left) as the
    // camera on the layer's game object sees it: null without that camera or outside its viewport;
    // otherwise, of the elements on layers of the camera's culling mask (never layer 2) whose
    // screen rectangle contains the point taken to screen size through the viewport, the one with
    // the greatest local z (the lower instance id on equal z). Walks the set as it is: queued adds
    // and removes are not applied.
    GUIElement* HitTest(const Vector2f& screenPosition);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
