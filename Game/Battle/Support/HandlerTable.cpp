/*
 * Event handlers sit in an array indexed by kind, and kind 4 has a queue besides. The header's
 * templates add, remove and raise; the code here runs the queue, empties slots and reports what is
 * subscribed. Queueing appends to the list and taking out advances queueHead, so the two must be
 * changed together. Emptying the slots does not touch handlers already queued.
 */
#include "Game/Battle/Support/HandlerTable.h"

#include "Game/Battle/BattleUnit.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Metadata.h"

namespace Game
{
HandlerTable::HandlerTable()
    : handlers(cv::Array<cv::DelegateBase*>::New(kUnitEventKindCount)),
      queuedHandlers(cv::New<cv::List<UnitHandler*>>())
{
}

// RaiseOnSelf calls this only once it has found a handler, so raising an empty kind never reaches
// the cast.
BattleUnit* HandlerTable::Self() { return cv::Cast<BattleUnit>(this); }

cv::DelegateBase* HandlerTable::GetHandler(UnitEventKind kind)
{
    // Valid indexes run from 0 to 26; 27 throws.
    const auto index = static_cast<int32_t>(kind);
    if (index < 0 || index >= kUnitEventKindCount)
        cv::ThrowArgumentOutOfRange("kind");
    return handlers->Elements()[index];
}

void HandlerTable::QueueKind4Handlers(BattleUnit* unused)
{
    (void)unused;
    UnitHandler* handler = GetHandlerOf<4>();
    if (handler == nullptr)
        return;
    // The queue is a snapshot: a handler removed from the slot afterwards still comes out, and
    // queueing twice delivers each method twice.
    for (int32_t i = 0; i < handler->EntryCount(); ++i)
        queuedHandlers->Add(static_cast<UnitHandler*>(handler->Entry(i)));
}

UnitHandler* HandlerTable::DequeueKind4Handler()
{
    if (queueHead >= queuedHandlers->get_Count())
        return nullptr;
    // Taking out nulls the entry instead of shifting the list. With two queued, the first call
    // moves queueHead from 0 to 1; the second makes it 2, equal to the count, so the list is
    // cleared and the head returns to 0.
    UnitHandler* next = (*queuedHandlers)[queueHead];
    (*queuedHandlers)[queueHead++] = nullptr;
    if (queueHead == queuedHandlers->get_Count())
    {
        queuedHandlers->Clear();
        queueHead = 0;
    }
    return next;
}

void HandlerTable::ClearKinds1And2()
{
    // The atomic store works with Swap's compare-and-exchange: a swap that read the old value
    // fails and recomputes from null rather than restoring the old handlers.
    std::atomic_ref<cv::DelegateBase*>(handlers->Elements()[1]).store(nullptr);
    std::atomic_ref<cv::DelegateBase*>(handlers->Elements()[2]).store(nullptr);
}

void HandlerTable::ClearAllKinds()
{
    for (int32_t kind = 0; kind < kUnitEventKindCount; ++kind)
        std::atomic_ref<cv::DelegateBase*>(handlers->Elements()[kind]).store(nullptr);
}

cv::List<UnitCycleRegistration*>* HandlerTable::GetRegistrations()
{
    // The list is made on first request; GetRegistrationCount reads a null list as 0 and creates
    // nothing.
    if (registrations == nullptr)
        registrations = cv::New<cv::List<UnitCycleRegistration*>>();
    return registrations;
}

cv::List<int32_t>* HandlerTable::GetHandlerCounts()
{
    auto* counts = cv::New<cv::List<int32_t>>();
    for (int32_t kind = 0; kind < kUnitEventKindCount; ++kind)
    {
        cv::DelegateBase* handler = handlers->Elements()[kind];
        counts->Add(handler != nullptr ? handler->EntryCount() : 0);
    }
    return counts;
}

cv::List<cv::Str>* HandlerTable::DescribeHandlers()
{
    auto* texts = cv::New<cv::List<cv::Str>>();
    for (int32_t kind = 0; kind < kUnitEventKindCount; ++kind)
    {
        cv::DelegateBase* handler = handlers->Elements()[kind];
        cv::Str text = cv::EmptyString();
        // The null test in the loop condition lets an empty slot still add its empty text, so list
        // positions keep matching kind numbers.
        for (int32_t i = 0; handler != nullptr && i < handler->EntryCount(); ++i)
        {
            cv::DelegateBase* entry = handler->Entry(i);
            const cv::Method* method = cv::DelegateMethod(entry);
            text = cv::Concat({text, System::Convert::ToString(entry->BoundTarget()), CV_LIT(u"::"),
                               method != nullptr && method->name != nullptr ? cv::Str(method->name) : cv::Str(CV_LIT(u"?")),
                               CV_LIT(u";")});
        }
        texts->Add(text);
    }
    return texts;
}
}  // namespace Game
