/*
 * Keeps a linked queue of entries with a position in it, and starts at most one cycle call or
 * entry per Update. Begin links the deferred copies, sorts the cycle calls and sets the state;
 * Step then drains those calls, respects the busy count and the lock, and lets RunNext pick an
 * entry. A successful start clears AdvanceRequested, and Finish sets it again through
 * OnEntryFinished, which also frees a cut-in slot or moves the position. Past the last node the
 * position is null: RunNext flags CycleOver and the next step resets the entries in StartCycle.
 */
#include "Game/Battle/Flow/ActionSequencer.h"

#include <algorithm>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Scanned.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// The unit's position in its side's list, 0 when absent: an enemy-side unit's among the engaged
// enemies, any other's among the player's units.
int32_t SequencerSidePosition(BattleUnit* unit)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    const int32_t index = (unit->IsOpposing() ? list->EngagedEnemies : list->PlayerUnits)->IndexOf(unit);
    return index < 0 ? 0 : index;
}

bool SequencerIsEngaged(BattleUnit* unit) { return BattleUnitList::get_Instance()->EngagedEnemies->Contains(unit); }

// Equal callbacks: both null, or the same targets and methods in the same order.
bool SameCallback(cv::DelegateBase* a, cv::DelegateBase* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->EntryCount() != b->EntryCount())
        return false;
    for (int32_t i = 0; i < a->EntryCount(); ++i)
        if (!a->Entry(i)->EqualsSingle(b->Entry(i)))
            return false;
    return true;
}
}  // namespace

// --- SequenceEntry ---------------------------------------------------------------------------------

SequenceEntry* SequenceEntry::CopyOf(SequenceEntry* other)
{
    if (other == nullptr)
        cv::ThrowNullReference();
    // Priority, Argument and the run state keep their defaults, and the caller sets Kind. A copy
    // is therefore not ranked by the priority of the entry it was made from.
    auto* copy = cv::New<SequenceEntry>();
    copy->UnitKey = other->UnitKey;
    copy->DisplayName = other->DisplayName;
    copy->Label = other->Label;
    copy->Actor = other->Actor;
    return copy;
}

void SequenceEntry::Finish()
{
    ActionSequencer* sequencer = ActionSequencer::get_Instance();
    // Looked up before IsDone is set, because ActingEntryFor passes over a copy that is already
    // done.
    SequenceEntry* finished = sequencer->ActingEntryFor(this);
    finished->IsDone = true;
    sequencer->OnEntryFinished(finished);
}

bool SequenceEntry::TryStart()
{
    if (Actor == nullptr)
        cv::ThrowNullReference();
    if (!Actor->CanAct(this))
    {
        Actor->OnCannotAct();
        return false;
    }
    // Cleared before Start: an action may finish inside Execute, and its Finish sets the flag
    // again. Clearing it afterwards would lose that request and the sequence would stand still.
    ActionSequencer::get_Instance()->AdvanceRequested = false;
    Start();
    return true;
}

void SequenceEntry::Start()
{
    // Set before Execute, because an action that finishes inside that call goes through
    // ActingEntryFor, which accepts a copy only while IsRunning is set.
    IsRunning = true;
    ++RunCount;
    if (Actor == nullptr)
        cv::ThrowNullReference();
    Actor->Execute(Kind, Argument);
}

// RunCount carries over from cycle to cycle. An entry without an actor is accepted here, while
// TryStart and Start throw for one.
void SequenceEntry::ResetForCycle()
{
    IsDone = false;
    IsRunning = false;
    if (Actor != nullptr)
        Actor->OnCycleReset();
}

void SequenceEntry::Reset(bool full)
{
    IsDone = false;
    IsRunning = false;
    if (full)
        RunCount = 0;
}

// With IsDone set, ActingEntryFor no longer takes a copy for the one acting, and OnEntryFinished
// may move the position past this entry even when another one finishes.
void SequenceEntry::MarkDoneAndRunning()
{
    IsDone = true;
    IsRunning = true;
}

// --- The queue ------------------------------------------------------------------------------------

ActionSequencer::ActionSequencer()
    : Entries(cv::New<cv::List<SequenceEntry*>>()),
      Deferred(cv::New<cv::List<SequenceEntry*>>()),
      CycleCalls(cv::New<cv::List<CycleCall*>>()),
      CallQueue(cv::New<cv::List<CycleCall*>>()),
      Stack(cv::Stack<SequenceEntry*>::New(4))
{
}

// A null node means the end of the queue. AddAfter relies on this: behind the last node Next is
// null, so the entry is appended. First, Last and QueueCount change together here and in Unlink,
// so nodes should not be linked by hand.
SequenceNode* ActionSequencer::AddBefore(SequenceNode* node, SequenceEntry* entry)
{
    auto* made = cv::New<SequenceNode>();
    made->Value = entry;
    made->Linked = true;
    if (node == nullptr)  // an empty queue, or the end
    {
        made->Previous = Last;
        if (Last != nullptr)
            Last->Next = made;
        else
            First = made;
        Last = made;
    }
    else
    {
        made->Next = node;
        made->Previous = node->Previous;
        if (node->Previous != nullptr)
            node->Previous->Next = made;
        else
            First = made;
        node->Previous = made;
    }
    ++QueueCount;
    return made;
}

SequenceNode* ActionSequencer::AddAfter(SequenceNode* node, SequenceEntry* entry) { return AddBefore(node->Next, entry); }

void ActionSequencer::Unlink(SequenceNode* node)
{
    // A second call for the same node does nothing, so QueueCount drops once per node. RemoveEntry
    // passes null here when NextNode has already taken the node out.
    if (node == nullptr || !node->Linked)
        return;
    if (node->Previous != nullptr)
        node->Previous->Next = node->Next;
    else
        First = node->Next;
    if (node->Next != nullptr)
        node->Next->Previous = node->Previous;
    else
        Last = node->Previous;
    node->Previous = node->Next = nullptr;
    node->Linked = false;
    --QueueCount;
}

SequenceNode* ActionSequencer::FindNode(SequenceEntry* entry)
{
    for (SequenceNode* node = First; node != nullptr; node = node->Next)
        if (node->Value == entry)
            return node;
    return nullptr;
}

SequenceNode* ActionSequencer::FindNodeAfter(SequenceEntry* entry)
{
    SequenceNode* node = FindNode(entry);
    return node != nullptr ? node->Next : nullptr;
}

// Keeps priorities descending and puts a new entry ahead of those equal to it. Example: a 30 put
// into 50, 30, 10 is compared with the 50, finds that the next node is not above 30 and goes
// between them, giving 50, new 30, old 30, 10. A 5 walks to the last node and is appended.
void ActionSequencer::InsertSorted(SequenceEntry* entry)
{
    const int32_t p = entry->Priority;
    if (First == nullptr)
    {
        AddBefore(nullptr, entry);
        return;
    }
    for (SequenceNode* node = First; node != nullptr; node = node->Next)
    {
        const int32_t v = node->Value->Priority;
        if (node == First && v <= p)
        {
            AddBefore(node, entry);
            return;
        }
        if (v > p && node->Next == nullptr)
        {
            AddAfter(node, entry);
            return;
        }
        if (v <= p && node->Previous != nullptr && node->Previous->Value->Priority > p)
        {
            AddBefore(node, entry);
            return;
        }
        if (v > p && node->Next != nullptr && node->Next->Value->Priority <= p)
        {
            AddAfter(node, entry);
            return;
        }
    }
}

// Returns the node to go to but does not store it; the caller assigns CurrentNode. Without a
// position it gives the first node, behind the last one it gives null. Leaving a node of Kind 1 or
// more unlinks it, which is how a copy gets used once, while an entry of kind 0 stays for the next
// cycle.
SequenceNode* ActionSequencer::NextNode()
{
    if (CurrentNode == nullptr)
        return First;
    SequenceNode* current = CurrentNode;
    // Read before Unlink, which clears the node's links.
    SequenceNode* taken = current->Next;
    if (current->Value == nullptr || current->Value->Kind >= 1)
        Unlink(current);
    return taken;
}

void ActionSequencer::RemoveEntry(SequenceEntry* entry)
{
    if (FindNode(entry) == nullptr)
        return;
    // The position leaves the node before it is unlinked. Otherwise CurrentNode would sit on a
    // node without links and the walk would end there.
    if (CurrentNode != nullptr && CurrentNode->Value == entry)
        CurrentNode = NextNode();
    Unlink(FindNode(entry));
    // NextNode gives null when the removed entry stood last; the position then falls back to the
    // front of the queue.
    if (CurrentNode == nullptr)
        CurrentNode = First;
}

cv::List<SequenceEntry*>* ActionSequencer::GetQueueEntries()
{
    auto* entries = cv::New<cv::List<SequenceEntry*>>();
    for (SequenceNode* node = First; node != nullptr; node = node->Next)
        entries->Add(node->Value);
    return entries;
}

cv::List<cv::Str>* ActionSequencer::GetQueueLabels()
{
    auto* labels = cv::New<cv::List<cv::Str>>();
    for (SequenceNode* node = First; node != nullptr; node = node->Next)
        if (node->Value->Kind <= 0)
            labels->Add(node->Value->Label);
    return labels;
}

// Orders the registered list only, highest priority first. The turn queue is left as it stands.
void ActionSequencer::SortEntries()
{
    Entries->Sort([](SequenceEntry* a, SequenceEntry* b) { return a->Priority > b->Priority; });
}

// --- Registration and scheduling ---------------------------------------------------------------------

SequenceEntry* ActionSequencer::InsertUnit(BattleUnit* unit, int32_t priority)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    auto* entry = cv::New<SequenceEntry>();
    unit->sequenceEntry = entry;
    entry->UnitKey = unit->key;
    entry->Priority = priority;
    InsertSorted(entry);
    return entry;
}

SequenceEntry* ActionSequencer::RegisterUnit(BattleUnit* unit, int32_t priority)
{
    SequenceEntry* entry = InsertUnit(unit, priority);
    // Being in Entries keeps the entry in the queue through Prune and lets ResetEntries reach it.
    // InsertUnit alone gives neither.
    Entries->Add(entry);
    return entry;
}

void ActionSequencer::AddEntry(SequenceEntry* entry)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    InsertSorted(entry);
    Entries->Add(entry);
}

void ActionSequencer::CancelTakeover(SequenceEntry* entry)
{
    if (TakeoverEntry != nullptr || (TakeoverVictim != nullptr && TakeoverVictim->UnitKey == entry->UnitKey))
        TakeoverEntry = TakeoverVictim = nullptr;
}

void ActionSequencer::Unregister(SequenceEntry* entry)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    RemoveEntry(entry);
    if (Special != nullptr && Special->UnitKey == entry->UnitKey)
        Special = nullptr;
    // Compared by UnitKey, because the interrupt made by EnqueueRelative is a copy and a pointer
    // comparison with the registered entry would not match.
    if (Interrupt != nullptr && Interrupt->UnitKey == entry->UnitKey)
        Interrupt = nullptr;
    CancelTakeover(entry);
    Entries->Remove(entry);
}

void ActionSequencer::RemoveFromQueue(SequenceEntry* entry)
{
    if (entry == nullptr)
        return;
    RemoveEntry(entry);
    if (Interrupt != nullptr && Interrupt->UnitKey == entry->UnitKey)
        Interrupt = nullptr;
    CancelTakeover(entry);
}

void ActionSequencer::Enqueue(SequenceEntry* entry, int32_t kind)
{
    if (kind == 8)
    {
        if (entry == nullptr)
            cv::ThrowNullReference();
        Special = entry;
        return;
    }
    EnqueueRelative(entry, entry, kind);
}

void ActionSequencer::EnqueueRelative(SequenceEntry* anchor, SequenceEntry* entry, int32_t kind)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    // A copy has running and done flags of its own, so the unit can act an extra time without
    // using up its registered turn.
    auto copy = [&] {
        SequenceEntry* made = SequenceEntry::CopyOf(entry);
        made->Kind = kind;
        return made;
    };
    switch (kind)
    {
    case 1:
    case 2:
    case 7:
        Interrupt = copy();
        break;
    case 3:
    case 4:
        // The copy goes directly behind the anchor, so two calls with the same anchor leave the
        // later copy first: anchor, second copy, first copy. When the anchor is not queued, the
        // copy goes where its own priority puts it.
        if (SequenceNode* node = FindNode(anchor))
            AddAfter(node, copy());
        else
            InsertSorted(copy());
        break;
    case 5:
        Stack->Push(entry);
        break;
    case 6:
        // Waits outside the queue until the next Begin links it at the front.
        Deferred->Add(copy());
        break;
    case 8:
        entry->Kind = 8;
        Special = entry;
        break;
    default:
        break;
    }
}

// Begin builds CallQueue from this list, so a call added during a sequence does not run before the
// next Begin. The unit must be set because Begin asks for its side position without a check.
void ActionSequencer::AddCycleCall(UnitHandler* callback, BattleUnit* unit, int32_t order)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    if (CycleCalls == nullptr)
        CycleCalls = cv::New<cv::List<CycleCall*>>();
    auto* call = cv::New<CycleCall>();
    call->Callback = callback;
    call->Unit = unit;
    call->Order = order;
    CycleCalls->Add(call);
}

// Removal counts from the next Begin: a call already placed in CallQueue still runs.
void ActionSequencer::RemoveCycleCall(UnitHandler* callback, BattleUnit* unit)
{
    for (int32_t i = CycleCallCount() - 1; i >= 0; --i)
    {
        CycleCall* call = (*CycleCalls)[i];
        if (call->Unit == unit && SameCallback(call->Callback, callback))
        {
            CycleCalls->RemoveAt(i);
            return;
        }
    }
}

// --- Running -------------------------------------------------------------------------------------------

void ActionSequencer::Begin(int32_t parameter, ISequencerListener* listener, bool resetPosition)
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (Deferred->get_Count() > 0)
    {
        cv::ScannedVector<SequenceEntry*> deferred(Deferred->begin(), Deferred->end());
        // Sorted ascending because each entry is then put in front of the one before: priorities
        // 10, 30, 20 become 10, 20, 30 and stand in the queue as 30, 20, 10. With equal priorities
        // the entry deferred last comes first.
        std::stable_sort(deferred.begin(), deferred.end(),
                         [](SequenceEntry* a, SequenceEntry* b) { return a->Priority < b->Priority; });
        for (SequenceEntry* entry : deferred)
            AddBefore(First, entry);
        Deferred->Clear();
    }
    if (resetPosition)
    {
        // Done after the deferred copies are linked, so that the walk begins with them. Without
        // the reset, a position already set stays behind the copies.
        CurrentNode = First;
        AdvanceRequested = true;
    }
    if (CycleCalls == nullptr)
        CycleCalls = cv::New<cv::List<CycleCall*>>();
    struct Keyed
    {
        int32_t position, order;
        CycleCall* call;
    };
    cv::ScannedVector<Keyed> calls;
    for (CycleCall* call : *CycleCalls)
        calls.push_back({SequencerSidePosition(call->Unit), call->Order, call});
    // The position in the side's list decides, and Order only breaks ties: position 0 with order 5
    // runs before position 1 with order 0. Positions of both sides are compared with each other,
    // so a player's unit and an enemy at the same place are ranked by Order.
    std::stable_sort(calls.begin(), calls.end(), [](const Keyed& a, const Keyed& b) {
        return a.position != b.position ? a.position < b.position : a.order < b.order;
    });
    CallQueue->Clear();
    // A call that fails this test is left out of this sequence only. It stays in CycleCalls and is
    // tested again at the next Begin.
    for (const Keyed& keyed : calls)
        if (!keyed.call->Unit->get_IsKind2() || SequencerIsEngaged(keyed.call->Unit))
            CallQueue->Add(keyed.call);
    CallState = CallQueue->get_Count() > 0 ? 1 : 0;
    IsRunning = true;
    CycleParameter = parameter;
    CycleNumber = 0;
    Listener = listener;
    // An interrupt, stacked entry or takeover left from the sequence before would otherwise be
    // chosen over the current entry. Special is not touched here.
    Interrupt = nullptr;
    Stack->Clear();
    TakeoverEntry = TakeoverVictim = nullptr;
}

void ActionSequencer::Update()
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (!IsRunning)
        return;
    try
    {
        Step();
    }
    catch (System::Exception* error)
    {
        Recover(error);
    }
}

void ActionSequencer::Step()
{
    if (CallState == 1 && CallQueue->get_Count() > 0)
    {
        CycleCall* call = (*CallQueue)[0];
        CallQueue->RemoveAt(0);
        // Set before the call: a callback that is done at once runs RefreshCallState inside
        // Invoke, and writing 2 afterwards would overwrite its result and leave Step waiting.
        CallState = 2;
        if (call->Callback == nullptr)
            cv::ThrowNullReference();
        call->Callback->Invoke(call->Unit);
        return;
    }
    // State 2 holds the queue back until the callback reports through RefreshCallState, even when
    // it was the last call and CallQueue is already empty.
    if (CallQueue->get_Count() > 0 || CallState == 2 || BusyCount > 0)
        return;
    if (IsLocked)
    {
        if (SequencerCallback* callback = LockCallback)
        {
            // Cleared before the call, so the callback runs once however long the lock lasts, and
            // a callback set by a Lock made inside it is kept.
            LockCallback = nullptr;
            callback->Invoke();
        }
        return;
    }
    // Starting a cycle takes a step of its own; its first entry can start in the step after.
    if (CycleOver)
        StartCycle();
    else if (AdvanceRequested)
        RunNext();
}

void ActionSequencer::Recover(System::Exception* error)
{
    GameLog::Error(cv::Concat({CV_LIT(u"The action sequence recovers from an error: "), error->get_Message()}));
    // The failed callback may never reach RefreshCallState, and a CallState left at 2 would block
    // each later step.
    CallQueue->Clear();
    CallState = 0;
    const cv::Str state = Listener != nullptr ? Listener->GetStateName() : cv::Str();
    if (state == AdvanceStateName())
    {
        SequenceNode* taken = NextNode();
        if (taken == nullptr)
        {
            StartCycle();
            return;
        }
        if (CurrentNode != nullptr)
        {
            // OnEntryFinished may move CurrentNode itself, and for a copy that NextNode has just
            // unlinked it arrives at null. The node fetched beforehand is therefore stored
            // afterwards, so the position moves on by exactly one.
            OnEntryFinished(CurrentNode->Value);
            AdvanceRequested = true;
        }
        CurrentNode = taken;
        return;
    }
    // An entry at the position is handed back to the listener and not counted as finished. Only
    // when there is no listener, or the node holds no entry, is the turn given up and the position
    // moved.
    if (CurrentNode == nullptr)
        CurrentNode = NextNode();
    else if (CurrentNode->Value != nullptr && Listener != nullptr)
        Listener->ResumeEntry(CurrentNode->Value, 0);
    else
    {
        AdvanceRequested = true;
        CurrentNode = NextNode();
        if (CurrentNode == nullptr)
            CycleOver = true;
    }
}

// Locks nest, but only the latest callback is kept: a second Lock replaces one that has not run
// yet, even with null. Two locks need two Unlocks, as the count goes 2, 1, 0 and the flag falls at
// 0.
void ActionSequencer::Lock(SequencerCallback* callback)
{
    IsLocked = true;
    LockCallback = callback;
    ++LockCount;
}

void ActionSequencer::Unlock()
{
    if (--LockCount <= 0)
        IsLocked = false;
}

void ActionSequencer::RestartCycle()
{
    // The link to the next node is read after the actor's OnCycleReset. That call must not take
    // its own entry out of the queue, or the node loses its link and the entries behind it miss
    // their reset.
    for (SequenceNode* node = First; node != nullptr; node = node->Next)
        node->Value->ResetForCycle();
    CurrentNode = First;
}

void ActionSequencer::StartCycle()
{
    RestartCycle();
    CycleOver = false;
    // Begin sets the number to 0, so the first cycle started after it reports 1. The listener is
    // told last and finds the position and flags of the new cycle in place.
    ++CycleNumber;
    AdvanceRequested = true;
    if (Listener != nullptr)
        Listener->OnCycleStarted(CycleNumber, CycleParameter);
}

void ActionSequencer::RunNext()
{
    // A refusal leaves AdvanceRequested set, so the gate is asked again at the next step that gets
    // this far.
    if (Gate != nullptr && !Gate->Invoke())
        return;
    // Tested before the cut-in slots: once the walk is past the last node, a special entry or an
    // interrupt also waits for the new cycle.
    if (CurrentNode == nullptr)
    {
        CycleOver = true;
        return;
    }
    SequenceEntry* chosen = nullptr;
    if (Special != nullptr)
        chosen = Special;
    else if (Interrupt != nullptr)
        chosen = Interrupt;
    else if (Stack->get_Count() > 0)
        chosen = Stack->Pop();
    else if (TakeoverEntry != nullptr && CurrentNode->Value == TakeoverVictim)
        chosen = TakeoverEntry;
    // An entry chosen out of turn may carry flags from an earlier run, which are cleared here
    // while RunCount is kept. The entry at the position gets this from ResetForCycle instead.
    if (chosen != nullptr)
        chosen->Reset(false);
    else
        chosen = CurrentNode->Value;
    // Invoked before CanAct is asked, so it also runs ahead of an entry that then refuses.
    if (BeforeEntryRuns != nullptr)
        BeforeEntryRuns->Invoke();
    // An interrupt left in its slot after a refusal would be chosen again at each step and hold up
    // the queue.
    if (!chosen->TryStart() && Interrupt != nullptr)
        Interrupt = nullptr;
}

SequenceEntry* ActionSequencer::ActingEntryFor(SequenceEntry* entry)
{
    VEXRA_ASSERT(entry != nullptr);
    if (entry->Kind != 0)
        return entry;
    // Example: a unit's registered entry waits in the queue while its interrupt copy runs. A
    // Finish on the registered entry matches the copy by UnitKey and ends that, so the unit's own
    // turn is still to come.
    const auto actsFor = [entry](SequenceEntry* copy) {
        return copy != nullptr && copy->Kind >= 1 && copy->UnitKey == entry->UnitKey && copy->IsRunning && !copy->IsDone;
    };
    // The interrupt is chosen over the current node, so it is the one acting when both run.
    if (actsFor(Interrupt))
        return Interrupt;
    if (SequenceEntry* current = CurrentEntry(); actsFor(current))
        return current;
    return entry;
}

bool ActionSequencer::OnEntryFinished(SequenceEntry* entry)
{
    AdvanceRequested = true;
    // The special and interrupt slots are freed without moving the position, so the entry that was
    // due still gets its turn.
    if (entry == Special)
    {
        Special = nullptr;
        return true;
    }
    if (entry == Interrupt)
    {
        Interrupt = nullptr;
        return true;
    }
    if (entry != nullptr && entry->Kind == 5)
        return true;
    SequenceEntry* current = CurrentEntry();
    // The taker has used the victim's turn, so the position moves past the victim as if it had
    // acted.
    if (entry == TakeoverEntry && CurrentNode != nullptr && current == TakeoverVictim)
    {
        TakeoverEntry = TakeoverVictim = nullptr;
        CurrentNode = NextNode();
        return true;
    }
    // The position moves when the current entry is the one finished, or is done already. A finish
    // from some other entry only requests the next step, so it cannot cost the current entry its
    // turn.
    if (CurrentNode == nullptr || current == nullptr || current == entry || current->IsDone)
        CurrentNode = NextNode();
    return true;
}

void ActionSequencer::ResetEntries()
{
    // Sets RunCount back to 0 as well, but reaches registered entries only; copies in the queue
    // keep their state.
    for (SequenceEntry* entry : *Entries)
        entry->Reset(true);
    CurrentNode = nullptr;
}

void ActionSequencer::Prune()
{
    // Collected first and removed afterwards, because unlinking a node clears its Next and would
    // break off the walk.
    cv::ScannedVector<SequenceEntry*> dropped;
    for (SequenceNode* node = First; node != nullptr; node = node->Next)
        if (node->Value->Kind >= 1 || !Entries->Contains(node->Value))
            dropped.push_back(node->Value);
    for (SequenceEntry* entry : dropped)
        RemoveEntry(entry);
    IsRunning = false;
}

void ActionSequencer::Clear()
{
    Entries->Clear();
    // Each Unlink moves First on, so the loop ends with First and Last null and QueueCount counted
    // down.
    while (First != nullptr)
        Unlink(First);
    Deferred->Clear();
    CallQueue->Clear();
    if (CycleCalls != nullptr)
        CycleCalls->Clear();
    CurrentNode = nullptr;
    LockCallback = nullptr;
    TakeoverEntry = TakeoverVictim = nullptr;
    BeforeEntryRuns = nullptr;
    // The cut-in slots go with the battle too, so that none acts first in the next one.
    Special = Interrupt = nullptr;
    Stack->Clear();
    CallState = 0;
    BusyCount = 0;
    IsRunning = false;
}
}  // namespace Game
