// The canvas rebuild queue and its per-frame pass.
#include "Kits/Corvic/Format.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/ClipperTable.h"

namespace VexraEngine::UI
{
namespace
{
struct RebuildQueueSlot
{
    CanvasRebuildQueue* instance = nullptr;
};

// The element's name when it is a live engine object, else its class's name.
cv::Str ElementText(ICanvasRebuildTarget* element)
{
    System::Object* object = element->CvObject();
    if (Object* engineObject = cv::As<Object>(object); cv::Ref<Object>(engineObject) != nullptr)
        return engineObject->get_name();
    return cv::Str(object->GetClass()->name);
}

void ReportRefusedRemoval(ICanvasRebuildTarget* element)
{
    Debug::LogError(cv::Format(CV_LIT(u"Cannot remove {0} from the rebuild queue while the pass rebuilds it"),
                               ElementText(element)));
}
}  // namespace

CanvasRebuildQueue* CanvasRebuildQueue::get_Instance()
{
    // A null slot marks the first use. The handler is added only in that branch, since a second
    // one would run the pass twice per frame.
    RebuildQueueSlot& slot = cv::Statics<RebuildQueueSlot>();
    if (slot.instance == nullptr)
    {
        CanvasRebuildQueue* queue = cv::New<CanvasRebuildQueue>();
        queue->m_LayoutQueue = OrderedSetList<ICanvasRebuildTarget*>::Create();
        queue->m_GraphicQueue = OrderedSetList<ICanvasRebuildTarget*>::Create();
        slot.instance = queue;
        Canvas::add_willRenderCanvases(
            Canvas::WillRenderCanvases::FromLambda([]() { get_Instance()->RunRebuilds(); }));
    }
    return slot.instance;
}

bool CanvasRebuildQueue::TryRegisterForLayoutRebuild(ICanvasRebuildTarget* element)
{
    return get_Instance()->m_LayoutQueue->AddIfAbsent(element);
}

bool CanvasRebuildQueue::TryRegisterForGraphicRebuild(ICanvasRebuildTarget* element)
{
    CanvasRebuildQueue* queue = get_Instance();
    // Elements are refused here because the queue is cleared at the end of the pass: one added
    // during LateBeforeRender would be dropped without its BeforeRender stage.
    if (queue->m_PerformingGraphics)
    {
        Debug::LogError(cv::Format(CV_LIT(u"Cannot queue {0} for a graphic rebuild while the graphics rebuild"),
                                   ElementText(element)));
        return false;
    }
    return queue->m_GraphicQueue->AddIfAbsent(element);
}

void CanvasRebuildQueue::UnregisterFromRebuild(ICanvasRebuildTarget* element)
{
    // The test comes first because both sides below call into the element.
    if (element == nullptr)
        cv::ThrowByName("System", "NullReferenceException", "the element to unregister is null");
    CanvasRebuildQueue* queue = get_Instance();
    // Removing an entry while RunStages walks the queue would shift the later ones down and make
    // the loop skip one. The two sides are judged separately, so during the layout stages the
    // graphic removal still goes through.
    if (queue->m_PerformingLayout)
        ReportRefusedRemoval(element);
    else
    {
        element->LayoutRebuildDone();
        queue->m_LayoutQueue->Remove(element);
    }
    if (queue->m_PerformingGraphics)
        ReportRefusedRemoval(element);
    else
    {
        element->GraphicRebuildDone();
        queue->m_GraphicQueue->Remove(element);
    }
}

bool CanvasRebuildQueue::IsValidForRebuild(ICanvasRebuildTarget* element)
{
    if (element == nullptr)
        return false;
    // A target that is not an engine object fails this cast and counts as valid; for one that is,
    // the cv::Ref comparison also catches a destroyed object behind a non-null pointer.
    if (Object* engineObject = cv::As<Object>(element->CvObject()))
        return cv::Ref<Object>(engineObject) != nullptr;
    return true;
}

int32_t CanvasRebuildQueue::CountAncestors(Transform* transform)
{
    if (cv::Ref<Transform>(transform) == nullptr)
        return 0;
    int32_t count = 0;
    // The transform itself is not counted: a root gives 0, its child 1, its grandchild 2.
    for (Transform* parent = transform->get_parent(); cv::Ref<Transform>(parent) != nullptr;
         parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CanvasRebuildQueue::CompareByDepth(ICanvasRebuildTarget* a, ICanvasRebuildTarget* b)
{
    // Negative when a is nearer the root: depths 1 and 3 give -2, so a is rebuilt first. Equal
    // depths give 0.
    return CountAncestors(a->GetTransform()) - CountAncestors(b->GetTransform());
}

void CanvasRebuildQueue::DropInvalidEntries()
{
    // Walking backwards keeps the index right after RemoveAt: removing entry 2 of 4 moves entry 3
    // into its place, and that one has already been checked.
    for (int32_t i = m_LayoutQueue->get_Count() - 1; i >= 0; --i)
    {
        ICanvasRebuildTarget* element = m_LayoutQueue->get_Item(i);
        if (element == nullptr)
            m_LayoutQueue->RemoveAt(i);
        else if (element->WasDestroyed())
        {
            // The entry leaves the queue before its notification, so that call runs with the
            // element no longer queued.
            m_LayoutQueue->RemoveAt(i);
            element->LayoutRebuildDone();
        }
    }
    for (int32_t i = m_GraphicQueue->get_Count() - 1; i >= 0; --i)
    {
        ICanvasRebuildTarget* element = m_GraphicQueue->get_Item(i);
        if (element == nullptr)
            m_GraphicQueue->RemoveAt(i);
        else if (element->WasDestroyed())
        {
            m_GraphicQueue->RemoveAt(i);
            element->GraphicRebuildDone();
        }
    }
}

void CanvasRebuildQueue::RunStages(OrderedSetList<ICanvasRebuildTarget*>* queue, RebuildStage first,
                                   RebuildStage last)
{
    // Stages are stepped through by number with last included, so the enum values must stay
    // consecutive and in running order: 0 to 2 for layout, 3 to 4 for graphics.
    for (int32_t stage = static_cast<int32_t>(first); stage <= static_cast<int32_t>(last); ++stage)
    {
        // The count is read on each turn so that elements appended during a layout stage are
        // reached. One added during Layout gets Layout and AfterLayout, but has missed
        // BeforeLayout.
        for (int32_t j = 0; j < queue->get_Count(); ++j)
        {
            ICanvasRebuildTarget* element = queue->get_Item(j);
            // Checked again at every stage, since the rebuild of one element can destroy another
            // after DropInvalidEntries has run.
            if (!IsValidForRebuild(element))
                continue;
            // The try surrounds a single call, so a failure costs that element only this stage;
            // its later stages and the other elements still run.
            try
            {
                element->Rebuild(static_cast<RebuildStage>(stage));
            }
            catch (System::Exception* exception)
            {
                Debug::LogException(exception, element->GetTransform());
            }
        }
    }
}

void CanvasRebuildQueue::RunRebuilds()
{
    // This must precede the sort, because CompareByDepth calls GetTransform on each entry without
    // a null test.
    DropInvalidEntries();
    m_PerformingLayout = true;
    m_LayoutQueue->Sort([](ICanvasRebuildTarget* a, ICanvasRebuildTarget* b) { return CompareByDepth(a, b); });
    RunStages(m_LayoutQueue, RebuildStage::BeforeLayout, RebuildStage::AfterLayout);
    // The flag is still set here, so a LayoutRebuildDone that unregisters an element is refused
    // and cannot shift the entries under this loop.
    for (int32_t i = 0; i < m_LayoutQueue->get_Count(); ++i)
        if (ICanvasRebuildTarget* element = m_LayoutQueue->get_Item(i))
            element->LayoutRebuildDone();
    m_LayoutQueue->Clear();
    m_PerformingLayout = false;

    // Both flags are down at this point, so an element that clipping queues for graphics is
    // accepted and rebuilt by the stages below.
    ClipperTable::get_Instance()->RunClipping();

    m_PerformingGraphics = true;
    // The graphic queue is not sorted; its elements are rebuilt in queue order.
    RunStages(m_GraphicQueue, RebuildStage::BeforeRender, RebuildStage::LateBeforeRender);
    for (int32_t i = 0; i < m_GraphicQueue->get_Count(); ++i)
        if (ICanvasRebuildTarget* element = m_GraphicQueue->get_Item(i))
            element->GraphicRebuildDone();
    // Only the graphic queue is cleared, so a layout registration made during the graphic stages
    // waits for the next pass.
    m_GraphicQueue->Clear();
    m_PerformingGraphics = false;
}
}  // namespace VexraEngine::UI
