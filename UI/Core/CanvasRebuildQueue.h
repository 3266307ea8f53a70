#pragma once
// The canvas rebuild queue: the UI elements whose layout, or whose drawn geometry and material,
// must be rebuilt, all rebuilt in one pass just before the canvases of a frame render (the pass is
// a handler of the canvas will-render event, hooked when the queue is first used).
//
// The pass: queued entries found null or destroyed are dropped (a destroyed one still gets its
// done-notification); the layout queue is sorted root first and runs stages BeforeLayout, Layout
// and AfterLayout over every element (one stage for all before the next); the clipper table runs;
// the graphic queue runs BeforeRender and LateBeforeRender. Each element then gets its
// done-notification and both queues are empty. A rebuild that raises is logged with the
// element's transform as context and the pass goes on.
//
//     CanvasRebuildQueue::RegisterForGraphicRebuild(graphic);   // rebuilt in this frame's pass
//
// Elements registering for layout while the layout stages run are appended and rebuilt in the
// remaining stages of the pass; registering for graphics, or unregistering, while the matching
// stages run is refused with a logged error. Main thread only; the two flags are the only guard.
#include <cstdint>

#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/Core/Pools.h"

namespace VexraEngine::UI
{

enum class RebuildStage : int32_t
{
    BeforeLayout = 0,
    Layout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
};
CV_ENUM(RebuildStage)

class ICanvasRebuildTarget : public System::Interface
{
public:
    virtual void Rebuild(RebuildStage stage) = 0;
    // The element's transform: its depth orders the layout queue, and it is the context of a
    // logged rebuild failure.
    virtual Transform* GetTransform() = 0;
    virtual void LayoutRebuildDone() = 0;
    virtual void GraphicRebuildDone() = 0;
    virtual bool WasDestroyed() = 0;
    CV_INTERFACE(ICanvasRebuildTarget,
                 CV_METHODS(Rebuild, GetTransform, LayoutRebuildDone, GraphicRebuildDone, WasDestroyed));
};

class CanvasRebuildQueue final : public System::Object
{
public:
    bool m_PerformingLayout = false;
    bool m_PerformingGraphics = false;
    OrderedSetList<ICanvasRebuildTarget*>* m_LayoutQueue = nullptr;
    OrderedSetList<ICanvasRebuildTarget*>* m_GraphicQueue = nullptr;

    // The single queue, created (and hooked into the frame) on the first call.
    static CanvasRebuildQueue* get_Instance();
    static void RegisterForLayoutRebuild(ICanvasRebuildTarget* element) { TryRegisterForLayoutRebuild(element); }
    // False when the element is already queued.
    static bool TryRegisterForLayoutRebuild(ICanvasRebuildTarget* element);
    static void RegisterForGraphicRebuild(ICanvasRebuildTarget* element) { TryRegisterForGraphicRebuild(element); }
    // False when already queued, or (logged) while the graphic stages run.
    static bool TryRegisterForGraphicRebuild(ICanvasRebuildTarget* element);
    // The layout side, then the graphic side: each refused with a logged error while its stages
    // run, otherwise the element's done-notification (queued or not) and its removal. A null
    // element raises NullReferenceException.
    static void UnregisterFromRebuild(ICanvasRebuildTarget* element);
    static bool IsRebuildingLayout() { return get_Instance()->m_PerformingLayout; }
    static bool IsRebuildingGraphics() { return get_Instance()->m_PerformingGraphics; }
    // Not null, and for an engine object its native object alive.
    static bool IsValidForRebuild(ICanvasRebuildTarget* element);
    // Parents above the transform (0 for a null or destroyed one).
    static int32_t CountAncestors(Transform* transform);
    static int32_t CompareByDepth(ICanvasRebuildTarget* a, ICanvasRebuildTarget* b);
    // The pass (the will-render handler).
    void RunRebuilds();
    void DropInvalidEntries();
    int32_t get_layoutCount() const { return m_LayoutQueue->get_Count(); }
    int32_t get_graphicCount() const { return m_GraphicQueue->get_Count(); }

    CV_CLASS(CanvasRebuildQueue, System::Object,
             CV_NONSERIALIZED(m_PerformingLayout, m_PerformingGraphics, m_LayoutQueue, m_GraphicQueue),
             CV_METHODS(RunRebuilds));

private:
    void RunStages(OrderedSetList<ICanvasRebuildTarget*>* queue, RebuildStage first, RebuildStage last);
};
}  // namespace VexraEngine::UI
