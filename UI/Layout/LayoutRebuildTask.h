#pragma once
// The layout pass: whatever changes a size or a layout setting marks its rect, the mark climbs to
// the layout root (the topmost rect of the chain of active layout groups directly above it) and
// queues one task for that root in the canvas rebuild queue. In the queue's Layout stage the task
// walks the root's hierarchy four times: horizontal inputs (children first), horizontal placement
// (parents first; self drivers before child arrangers), vertical inputs, vertical placement.
//
//     LayoutRebuildTask::MarkForRebuild(rect);   // laid out in this frame's pass, never at once
//
// A root has at most one queued task (the queued roots are kept with their tasks); tasks come from
// a pool and go back to it when the pass is done with them, and every component list from the
// list recycler. RebuildNow lays a root out at once, outside the queue. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
class LayoutRebuildTask final : public System::Object, public ICanvasRebuildTarget
{
public:
    using SizeOperation = void (*)(ILayoutSizeSource*);
    using DriverOperation = void (*)(ILayoutDriver*);
    RectTransform* m_Root = nullptr;
    int32_t m_CachedHash = 0;

    System::Object* CvObject() noexcept override { return this; }
    static void MarkForRebuild(RectTransform* rect);
    static void MarkRootForRebuild(RectTransform* root);
    static void RebuildNow(RectTransform* root);
    // Whether a task for the root waits in the layout queue.
    static bool IsQueued(RectTransform* root);
    void Initialize(RectTransform* root);
    void Reset();
    int32_t GetHashCode() const { return m_CachedHash; }
    bool Equals(LayoutRebuildTask* other) const { return other != nullptr && other->m_CachedHash == m_CachedHash; }
    cv::Str ToString();

    void Rebuild(RebuildStage stage) override;
    Transform* GetTransform() override { return m_Root; }
    void LayoutRebuildDone() override;
    void GraphicRebuildDone() override {}
    bool WasDestroyed() override { return cv::Ref<RectTransform>(m_Root) == nullptr; }

    // The passes' steps (a missing rect does nothing; a transform that is no rect counts as missing),
    // run inside the component cache of a rebuild (LayoutComponentCache::Begin).
    static void ComputeInputs(RectTransform* rect, SizeOperation operation);
    static void ApplyDrivers(RectTransform* rect, DriverOperation operation);
    // False for a missing rect; otherwise fills list with the rect's active child arrangers /
    // drivers and answers whether there are any.
    static bool HasChildArranger(RectTransform* rect, cv::List<Component*>* list);
    static bool HasDriver(RectTransform* rect, cv::List<Component*>* list);
    // Removes the behaviours that are not active and enabled; other components stay.
    static void DropInactive(cv::List<Component*>* list);
    static void OnDrivenPropertiesReapplied(RectTransform* rect) { MarkForRebuild(rect); }

    CV_CLASS(LayoutRebuildTask, System::Object, CV_NONSERIALIZED(m_Root, m_CachedHash),
             CV_INTERFACES(ICanvasRebuildTarget), CV_METHODS(GetHashCode, ToString));
};
}  // namespace VexraEngine::UI
