// The layout rebuild task and the four passes over a layout root.
#include "UI/Layout/LayoutRebuildTask.h"

#include "UI/Core/Pools.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
namespace
{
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
        RectTransform::add_reapplyDrivenProperties(RectTransform::ReapplyDrivenProperties::FromLambda(
            [](RectTransform* rect) { LayoutRebuildTask::OnDrivenPropertiesReapplied(rect); }));
    }
    return state;
}

void RunComputeHorizontal(Component* component) { cv::As<ILayoutSizeSource>(component)->ComputeInputHorizontal(); }
void RunComputeVertical(Component* component) { cv::As<ILayoutSizeSource>(component)->ComputeInputVertical(); }
void RunApplyHorizontal(Component* component) { cv::As<ILayoutDriver>(component)->ApplyLayoutHorizontal(); }
void RunApplyVertical(Component* component) { cv::As<ILayoutDriver>(component)->ApplyLayoutVertical(); }

void TruncateComponents(cv::List<Component*>* list, int32_t count)
{
    while (list->get_Count() > count)
        list->RemoveAt(list->get_Count() - 1);
}

// The components of the rect's object that are an I.
template <class I>
void FillImplementing(RectTransform* rect, cv::List<Component*>* list)
{
    rect->get_gameObject()->GetComponents<Component>(list);
    int32_t kept = 0;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (cv::As<I>((*list)[i]) != nullptr)
            (*list)[kept++] = (*list)[i];
    TruncateComponents(list, kept);
}

template <class I>
bool HasAnyImplementing(RectTransform* rect)
{
    cv::List<Component*>* list = ListRecycler<Component*>::Obtain();
    FillImplementing<I>(rect, list);
    const bool any = list->get_Count() > 0;
    ListRecycler<Component*>::Recycle(list);
    return any;
}
}  // namespace

void LayoutRebuildTask::Initialize(RectTransform* root)
{
    m_Root = root;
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
        RectTransform* parent = cv::As<RectTransform>(layoutRoot->get_parent());
        if (!HasChildArranger(parent, list))
            break;
        layoutRoot = parent;
    }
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
    if (state.queued->ContainsKey(root))
        return;
    LayoutRebuildTask* task = state.pool->Obtain();
    task->Initialize(root);
    if (!CanvasRebuildQueue::TryRegisterForLayoutRebuild(task))
    {
        state.pool->Recycle(task);
        return;
    }
    state.queued->Add(root, task);
}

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
    if (m_Root == nullptr || !state.queued->TryGetValue(m_Root, queuedTask) || queuedTask != this)
        return;
    state.queued->Remove(m_Root);
    state.pool->Recycle(this);
}

void LayoutRebuildTask::Rebuild(RebuildStage stage)
{
    if (stage != RebuildStage::Layout)
        return;
    ComputeInputs(m_Root, &RunComputeHorizontal);
    ApplyDrivers(m_Root, &RunApplyHorizontal);
    ComputeInputs(m_Root, &RunComputeVertical);
    ApplyDrivers(m_Root, &RunApplyVertical);
}

void LayoutRebuildTask::ComputeInputs(RectTransform* rect, Operation operation)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return;
    cv::List<Component*>* list = ListRecycler<Component*>::Obtain();
    FillImplementing<ILayoutSizeSource>(rect, list);
    DropInactive(list);
    if (list->get_Count() > 0 || HasAnyImplementing<ILayoutChildArranger>(rect))
    {
        const int32_t children = rect->get_childCount();
        for (int32_t i = 0; i < children; ++i)
            ComputeInputs(cv::As<RectTransform>(rect->GetChild(i)), operation);
        for (int32_t i = 0; i < list->get_Count(); ++i)
            operation((*list)[i]);
    }
    ListRecycler<Component*>::Recycle(list);
}

void LayoutRebuildTask::ApplyDrivers(RectTransform* rect, Operation operation)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return;
    cv::List<Component*>* list = ListRecycler<Component*>::Obtain();
    FillImplementing<ILayoutDriver>(rect, list);
    DropInactive(list);
    if (list->get_Count() > 0)
    {
        for (int32_t i = 0; i < list->get_Count(); ++i)
            if (cv::As<ILayoutSelfDriver>((*list)[i]) != nullptr)
                operation((*list)[i]);
        for (int32_t i = 0; i < list->get_Count(); ++i)
            if (cv::As<ILayoutSelfDriver>((*list)[i]) == nullptr)
                operation((*list)[i]);
        const int32_t children = rect->get_childCount();
        for (int32_t i = 0; i < children; ++i)
            ApplyDrivers(cv::As<RectTransform>(rect->GetChild(i)), operation);
    }
    ListRecycler<Component*>::Recycle(list);
}
}  // namespace VexraEngine::UI
