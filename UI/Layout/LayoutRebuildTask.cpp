// The layout rebuild task and the four passes over a layout root.
#include "UI/Layout/LayoutRebuildTask.h"

#include "UI/Core/Pools.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
namespace
{
// Queues layout work per root and carries it out. A mark climbs from the changed rect to its root,
// takes a task from the pool and registers it; in the Layout stage Rebuild makes its four passes
// inside one component cache, and LayoutRebuildDone gives the task back. The dictionary of queued
// roots has to agree with the canvas queue: a root goes in only after its registration succeeds,
// and comes out before its task returns to the pool.
struct LayoutTaskState
{
    RecyclePool<LayoutRebuildTask>* pool = nullptr;
    // The roots whose task waits in the layout queue.
    cv::Dictionary<RectTransform*, LayoutRebuildTask*>* queued = nullptr;
};

LayoutTaskState& TaskState()
{
    LayoutTaskState& state = cv::Statics<LayoutTaskState>();
    if (state.pool == nullptr)
    {
        state.pool = RecyclePool<LayoutRebuildTask>::Create(
            nullptr, cv::Delegate<void(LayoutRebuildTask*)>::FromLambda([](LayoutRebuildTask* task) { task->Reset(); }));
        state.queued = cv::New<cv::Dictionary<RectTransform*, LayoutRebuildTask*>>();
        // Subscribed in the branch that creates the state, so later calls add no second handler
        // for the same event.
        RectTransform::add_reapplyDrivenProperties(RectTransform::ReapplyDrivenProperties::FromLambda(
            [](RectTransform* rect) { LayoutRebuildTask::OnDrivenPropertiesReapplied(rect); }));
    }
    return state;
}

void RunComputeHorizontal(ILayoutSizeSource* source) { source->ComputeInputHorizontal(); }
void RunComputeVertical(ILayoutSizeSource* source) { source->ComputeInputVertical(); }
void RunApplyHorizontal(ILayoutDriver* driver) { driver->ApplyLayoutHorizontal(); }
void RunApplyVertical(ILayoutDriver* driver) { driver->ApplyLayoutVertical(); }

void TruncateComponents(cv::List<Component*>* list, int32_t count)
{
    // Removes from the end, so the kept components do not move.
    while (list->get_Count() > count)
        list->RemoveAt(list->get_Count() - 1);
}

// The components of the rect's object that are an I.
template <class I>
void FillImplementing(RectTransform* rect, cv::List<Component*>* list)
{
    rect->get_gameObject()->GetComponents<Component>(list);
    // Compacts in place; kept never passes i, so no unread component is overwritten. If the first
    // and third of three match, the third moves to index 1, kept ends at 2 and the tail is cut
    // off.
    int32_t kept = 0;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (cv::As<I>((*list)[i]) != nullptr)
            (*list)[kept++] = (*list)[i];
    TruncateComponents(list, kept);
}

}  // namespace

void LayoutRebuildTask::Initialize(RectTransform* root)
{
    m_Root = root;
    // Copied from the root, so that the hash stays the same even after the root is destroyed.
    m_CachedHash = root != nullptr ? root->GetInstanceID() : 0;
}

void LayoutRebuildTask::Reset()
{
    m_Root = nullptr;
    m_CachedHash = 0;
}

cv::Str LayoutRebuildTask::ToString()
{
    if (cv::Ref<RectTransform>(m_Root) == nullptr)
        return CV_LIT(u"(Layout Rebuilder for) null");
    return cv::Format(CV_LIT(u"(Layout Rebuilder for) {0}"), m_Root->get_name());
}

bool LayoutRebuildTask::IsQueued(RectTransform* root)
{
    return root != nullptr && TaskState().queued->ContainsKey(root);
}

void LayoutRebuildTask::DropInactive(cv::List<Component*>* list)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        Component* component = (*list)[i];
        if (Behaviour* behaviour = cv::As<Behaviour>(component);
            behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
            continue;
        (*list)[kept++] = component;
    }
    TruncateComponents(list, kept);
}

// A null rect answers false, which ends MarkForRebuild's climb at the top of the hierarchy.
bool LayoutRebuildTask::HasChildArranger(RectTransform* rect, cv::List<Component*>* list)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return false;
    FillImplementing<ILayoutChildArranger>(rect, list);
    DropInactive(list);
    return list->get_Count() > 0;
}

bool LayoutRebuildTask::HasDriver(RectTransform* rect, cv::List<Component*>* list)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return false;
    FillImplementing<ILayoutDriver>(rect, list);
    DropInactive(list);
    return list->get_Count() > 0;
}

void LayoutRebuildTask::MarkForRebuild(RectTransform* rect)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return;
    cv::List<Component*>* list = ListRecycler<Component*>::Obtain();
    RectTransform* layoutRoot = rect;
    for (;;)
    {
        // A parent that is no RectTransform becomes null here and ends the climb like a missing
        // one.
        RectTransform* parent = cv::As<RectTransform>(layoutRoot->get_parent());
        if (!HasChildArranger(parent, list))
            break;
        layoutRoot = parent;
    }
    // After a climb the root is known to have an active child arranger, so a driver has to be
    // looked for only when the rect itself stayed the root. Without one there is nothing to place,
    // and no task is queued.
    if (layoutRoot == rect && !HasDriver(rect, list))
    {
        ListRecycler<Component*>::Recycle(list);
        return;
    }
    MarkRootForRebuild(layoutRoot);
    ListRecycler<Component*>::Recycle(list);
}

void LayoutRebuildTask::MarkRootForRebuild(RectTransform* root)
{
    if (cv::Ref<RectTransform>(root) == nullptr)
        return;
    LayoutTaskState& state = TaskState();
    // Ten marks that reach the same root before its pass yield one task.
    if (state.queued->ContainsKey(root))
        return;
    LayoutRebuildTask* task = state.pool->Obtain();
    task->Initialize(root);
    // Registration can be refused; the task then goes straight back, and the root stays unlisted
    // so that a later mark can try again.
    if (!CanvasRebuildQueue::TryRegisterForLayoutRebuild(task))
    {
        state.pool->Recycle(task);
        return;
    }
    state.queued->Add(root, task);
}

// The task is not entered in queued, so one already waiting for the same root stays there and is
// still run by the queue.
void LayoutRebuildTask::RebuildNow(RectTransform* root)
{
    LayoutTaskState& state = TaskState();
    LayoutRebuildTask* task = state.pool->Obtain();
    task->Initialize(root);
    task->Rebuild(RebuildStage::Layout);
    state.pool->Recycle(task);
}

void LayoutRebuildTask::LayoutRebuildDone()
{
    LayoutTaskState& state = TaskState();
    LayoutRebuildTask* queuedTask = nullptr;
    // Ignores a task that is not the queued one for its root. m_Root is tested as a bare pointer,
    // so the entry of a destroyed root is still removed.
    if (m_Root == nullptr || !state.queued->TryGetValue(m_Root, queuedTask) || queuedTask != this)
        return;
    // Comes before recycling, because Reset, the pool's callback, clears the key used here.
    state.queued->Remove(m_Root);
    state.pool->Recycle(this);
}

void LayoutRebuildTask::Rebuild(RebuildStage stage)
{
    if (stage != RebuildStage::Layout)
        return;
    // One Begin around all four passes lets the later ones reuse the components looked up in the
    // first.
    LayoutComponentCache::Begin();
    ComputeInputs(m_Root, &RunComputeHorizontal);
    ApplyDrivers(m_Root, &RunApplyHorizontal);
    // Vertical inputs wait until the widths are applied, because a height can depend on the width,
    // as with wrapped text.
    ComputeInputs(m_Root, &RunComputeVertical);
    ApplyDrivers(m_Root, &RunApplyVertical);
    LayoutComponentCache::End();
}

void LayoutRebuildTask::ComputeInputs(RectTransform* rect, SizeOperation operation)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return;
    LayoutRectComponents* components = LayoutComponentCache::Find(rect);
    // A call made outside a rebuild opens the cache for itself and starts over; Find then gives an
    // entry, so this happens once for the whole walk.
    if (components == nullptr)
    {
        LayoutComponentCache::Begin();
        ComputeInputs(rect, operation);
        LayoutComponentCache::End();
        return;
    }
    cv::List<ILayoutSizeSource*>* sources = components->activeSizeSources;
    // Ends the descent at a rect that has no active size source and no child arranger; sources
    // below it are not computed from here.
    if (sources->get_Count() == 0 && !components->hasChildArranger)
        return;
    // Children come first, so that a group can build its own inputs from theirs.
    const int32_t children = rect->get_childCount();
    for (int32_t i = 0; i < children; ++i)
        ComputeInputs(cv::As<RectTransform>(rect->GetChild(i)), operation);
    for (int32_t i = 0; i < sources->get_Count(); ++i)
        operation((*sources)[i]);
}

void LayoutRebuildTask::ApplyDrivers(RectTransform* rect, DriverOperation operation)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return;
    LayoutRectComponents* components = LayoutComponentCache::Find(rect);
    if (components == nullptr)
    {
        LayoutComponentCache::Begin();
        ApplyDrivers(rect, operation);
        LayoutComponentCache::End();
        return;
    }
    cv::List<ILayoutDriver*>* self = components->activeSelfDrivers;
    cv::List<ILayoutDriver*>* others = components->activeOtherDrivers;
    // A rect without active drivers ends the walk, and its children are not visited.
    if (self->get_Count() + others->get_Count() == 0)
        return;
    // Self drivers go first, so that the arrangers work with the size these have given the rect.
    for (int32_t i = 0; i < self->get_Count(); ++i)
        operation((*self)[i]);
    for (int32_t i = 0; i < others->get_Count(); ++i)
        operation((*others)[i]);
    // Children follow once the parent's drivers have run, since their own drivers start from that
    // result.
    const int32_t children = rect->get_childCount();
    for (int32_t i = 0; i < children; ++i)
        ApplyDrivers(cv::As<RectTransform>(rect->GetChild(i)), operation);
}
}  // namespace VexraEngine::UI
