#pragma once
// The battle's turn order: who acts next, and starting that action. Every battle unit is
// registered with one entry; the entries stand in a queue of descending priority, and a cycle walks
// it from the first entry to the last. Actions that cut in have slots of their own, and a list of
// per-cycle calls runs before the queue moves.
//
//     ActionSequencer* sequencer = ActionSequencer::get_Instance();
//     sequencer->RegisterUnit(unit, speed);          // unit->sequenceEntry, queued by priority
//     unit->sequenceEntry->Actor = actor;            // asked CanAct, told Execute
//     sequencer->Begin(0, listener, true);
//     sequencer->Update();                           // once a frame; an entry's Finish moves on
//
// The order of a step: the cycle calls first, one a step, each waiting for its RefreshCallState;
// then, unless the sequencer is busy (a nested count, BeginBusy/EndBusy, which a routine that holds
// the battle raises: no entry starts meanwhile, the cycle calls still run) or locked (Lock/Unlock count; while locked only the lock callback runs,
// once) or its gate says no, one entry: the special entry (kind 8) over the interrupt (a copy of
// kind 1, 2 or 7; a second replaces the first) over the top of the inserted stack (kind 5) over a
// takeover of the current entry's turn over the current entry. The entry's actor is asked CanAct;
// when it can, Execute starts it and the sequencer waits for SequenceEntry::Finish. Nothing
// advances on its own. After the last node a new cycle starts: every queued entry is reset and the
// listener told. Copies made by Enqueue (kinds 1 to 8, priority 0) are used once: the queue drops
// a copy once the position passes it. A unit's turn end finishes its registered entry; while a
// copy of it is the one acting, the copy finishes instead (else the copy would run again).
//
// An error raised by a cycle call, an actor or the listener during Update is caught and logged
// (the game's log), and the sequence goes on: the waiting cycle calls are dropped; when the
// listener's state is AdvanceStateName the entry at the position counts as finished and the next
// one comes, else the listener resumes the current entry (ResumeEntry with 0), or without one the
// position moves on. Errors of that recovery itself are not caught. Main thread only, one step a
// frame.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Battle/Support/HandlerTable.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
// A node of the turn queue.
class SequenceNode final : public System::Object
{
public:
    SequenceEntry* Value = nullptr;
    SequenceNode* Previous = nullptr;
    SequenceNode* Next = nullptr;
    // Whether the node stands in a queue (a removed node keeps its value, loses its links).
    bool Linked = false;
    CV_CLASS(SequenceNode, System::Object, CV_NONSERIALIZED(Value, Previous, Next, Linked));
};

// A per-unit callback run once at the start of every sequence.
class CycleCall final : public System::Object
{
public:
    UnitHandler* Callback = nullptr;
    BattleUnit* Unit = nullptr;
    int32_t Order = 0;
    CV_CLASS(CycleCall, System::Object, CV_NONSERIALIZED(Callback, Unit, Order));
};

class ActionSequencer final : public Singleton<ActionSequencer>
{
public:
    // The listener state in which the error recovery counts the current entry as finished.
    static cv::Str AdvanceStateName() { return CV_LIT(u"TargetAction"); }

    SequencerCallback* LockCallback = nullptr;
    cv::List<SequenceEntry*>* Entries = nullptr;
    // The turn queue: first and last node and the node count.
    SequenceNode* First = nullptr;
    SequenceNode* Last = nullptr;
    int32_t QueueCount = 0;
    SequenceNode* CurrentNode = nullptr;
    cv::List<SequenceEntry*>* Deferred = nullptr;
    bool IsLocked = false;
    SequenceEntry* TakeoverEntry = nullptr;
    SequenceEntry* TakeoverVictim = nullptr;
    cv::List<CycleCall*>* CycleCalls = nullptr;
    // First in, first out.
    cv::List<CycleCall*>* CallQueue = nullptr;
    bool CycleOver = false;
    SequenceEntry* Interrupt = nullptr;
    SequenceEntry* Special = nullptr;
    cv::Stack<SequenceEntry*>* Stack = nullptr;
    bool AdvanceRequested = false;
    int32_t CycleParameter = -1;
    int32_t CycleNumber = 0;
    SequencerGate* Gate = nullptr;
    SequencerCallback* BeforeEntryRuns = nullptr;
    int32_t LockCount = 0;
    bool IsRunning = false;
    ISequencerListener* Listener = nullptr;
    // 0 no cycle call pending, 1 calls waiting in CallQueue, 2 a call is running.
    int32_t CallState = 0;
    // The nested busy count: above 0 no entry starts. An end without a begin leaves it at 0.
    int32_t BusyCount = 0;
    void BeginBusy() { ++BusyCount; }
    void EndBusy()
    {
        if (BusyCount > 0)
            --BusyCount;
    }
    bool IsBusy() const { return BusyCount > 0; }

    ActionSequencer();

    // Registration. RegisterUnit: a new entry (the unit's key, queued by priority, kept in Entries)
    // stored as the unit's sequence entry; InsertUnit the same without Entries.
    SequenceEntry* RegisterUnit(BattleUnit* unit, int32_t priority);
    SequenceEntry* InsertUnit(BattleUnit* unit, int32_t priority);
    void AddEntry(SequenceEntry* entry);
    // Out of the queue and Entries; the special entry, the interrupt of the same unit and any
    // pending takeover are dropped.
    void Unregister(SequenceEntry* entry);
    // Out of the queue only (nothing for null): the interrupt of the same unit and any takeover
    // are dropped, Entries and the special entry are kept.
    void RemoveFromQueue(SequenceEntry* entry);

    // Scheduling.
    void Enqueue(SequenceEntry* entry, int32_t kind);
    void EnqueueRelative(SequenceEntry* anchor, SequenceEntry* entry, int32_t kind);
    void SetTakeover(SequenceEntry* taker, SequenceEntry* victim)
    {
        TakeoverEntry = taker;
        TakeoverVictim = victim;
    }
    void AddCycleCall(UnitHandler* callback, BattleUnit* unit, int32_t order);
    // The last call of the unit whose callback equals the given one (same targets and methods).
    void RemoveCycleCall(UnitHandler* callback, BattleUnit* unit);
    // Every cycle callback calls it when its work is done.
    void RefreshCallState() { CallState = CallQueue->get_Count() > 0 ? 1 : 0; }

    // Running.
    void Begin(int32_t parameter, ISequencerListener* listener, bool resetPosition);
    void Update();
    void Lock(SequencerCallback* callback);
    void Unlock();
    void StartCycle();
    void RunNext();
    bool OnEntryFinished(SequenceEntry* entry);
    // The entry a Finish of the given one finishes: a unit ends its turn through its registered
    // entry, so while a copy of it acts (the interrupt, or the copy at the current node, started
    // and not done) that copy; else the entry itself.
    SequenceEntry* ActingEntryFor(SequenceEntry* entry);
    void RestartCycle();
    void ResetEntries();
    // Drops the copies and the entries no longer registered from the queue and stops.
    void Prune();
    // Empties everything and stops (leaving the battle).
    void Clear();

    // Queries.
    SequenceNode* get_Current() { return CurrentNode; }
    void set_Current(SequenceNode* node) { CurrentNode = node; }
    SequenceEntry* CurrentEntry() { return CurrentNode != nullptr ? CurrentNode->Value : nullptr; }
    // The queued entries in order (a new list).
    cv::List<SequenceEntry*>* GetQueueEntries();
    int32_t CycleCallCount() { return CycleCalls != nullptr ? CycleCalls->get_Count() : 0; }
    // The labels of the queued entries of kind 0 or less, in queue order.
    cv::List<cv::Str>* GetQueueLabels();
    // The node after the entry's node; null when it is last or not queued.
    SequenceNode* FindNodeAfter(SequenceEntry* entry);
    // The first node holding the entry; null when none.
    SequenceNode* FindNode(SequenceEntry* entry);
    void SortEntries();
    SequenceNode* NextNode();

    CV_CLASS(ActionSequencer, Singleton<ActionSequencer>,
             CV_NONSERIALIZED(LockCallback, Entries, First, Last, QueueCount, CurrentNode, Deferred, IsLocked, TakeoverEntry,
                              TakeoverVictim, CycleCalls, CallQueue, CycleOver, Interrupt, Special, Stack, AdvanceRequested,
                              CycleParameter, CycleNumber, Gate, BeforeEntryRuns, LockCount, IsRunning, Listener, CallState),
             CV_NONSERIALIZED(BusyCount));

private:
    void InsertSorted(SequenceEntry* entry);
    void RemoveEntry(SequenceEntry* entry);
    void CancelTakeover(SequenceEntry* entry);
    void Step();
    void Recover(System::Exception* error);
    SequenceNode* AddBefore(SequenceNode* node, SequenceEntry* entry);
    SequenceNode* AddAfter(SequenceNode* node, SequenceEntry* entry);
    void Unlink(SequenceNode* node);
};
}  // namespace Game
