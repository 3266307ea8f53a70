#pragma once
// DelayedCallManager (manager slot 8): callbacks that belong to an object and run later, once or
// repeatedly: delayed destruction, timed invocations and the continuations of coroutines. Every
// entry names its object by instance id; an entry whose object is gone is dropped (with its
// clean-up) instead of called. Each player stage passes a mode mask, and an entry runs only in
// stages whose mask shares a bit with its mode. Main thread only.
//
// Entries are due in order of time, entries of equal time in order of scheduling. They live in a
// pool of slots that is reused, never freed per entry: an entry whose time is not before the last
// one of its kind (same mode and delay, the common case: every coroutine yielding null each frame)
// is appended to a first-in first-out run of that kind, which is therefore in due order; any other
// goes to a binary heap. A walk merges the runs and the heap. An entry keeps the object it was
// last found to name, with the object model's unmap count of that moment: while the count is
// unchanged no instance id has stopped naming its object, so the stored pointer is used without
// a lookup; otherwise the id is looked up again (the pointer itself is never read to check it).
// The slots of each instance id are chained, so that cancelling and asking for an object's entries
// visit only that object's slots, not the whole pool.
//
// Entries made by CallNextFrame (a coroutine waiting for the next frame) are kept apart, in one
// plain ring of what their step reads (its object as last checked, user data, step, key), in due
// order: a walk steps them in batches between the other entries by the same order, and a step
// that asks for the next frame again is appended at the ring's end as a copy (the walked front is
// left behind, never copied). Such an entry keeps its slot only as its handle for finding,
// cancelling and clearing (the slot holds its call, clean-up and position in the ring); the walk
// touches the slot only to note the new position. (A step whose entry would come before the
// ring's last one, the clocks having gone back, is scheduled as other entries are.)
// Such a batch steps its entries in one tight loop while each is due, its object unchanged by the
// unmap count and its step answers kCallAgainNextFrame without asking the manager anything: the
// running entry's state is then not written per entry, and the clocks are read once a batch (they
// do not move during a walk). When no entry in use follows the batch in the ring (the steady
// frame), a re-yield keeps its place, with its new key, stamp and frame written there; should an
// entry with an older key be left after the stepped ones (the batch stops short of its end, or a
// step asks the manager something), the stepped ones are first copied to the ring's end, where
// the copying form would have put them, so the ring stays in due order. The first scheduling, cancelling, query, nested walk or ClearAll
// that a step makes, and an exception leaving a step, first sets that entry's state as the
// general walk would have set it before the step; the entry then ends as any other, and the batch
// with it. Where the area that owns a step has installed a batch stepper for it
// (SetDelayedCallNextFrameBatch), the in-place batch hands it each run of entries instead of
// calling the step of each: it steps them in its own loop under the same rules.
//
// Mode bits: 1 fixed step (delay from the fixed time), 2 after the script updates (delay from the
// frame time), 4 the early stage, 8 not before the next frame, 16 after a single-mode scene load,
// 32 the end-of-frame stage, 64 still called on ClearAll when the object is alive.
#include <cstdint>
#include <limits>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/GameManager.h"

// Returns the call's result; a one-shot entry whose call returns 1 gets its clean-up run.
using DelayedCallFunction = int32_t (*)(Object* object, void* userData);
using DelayedCallCleanup = void (*)(void* userData);
using DelayedCallPredicate = bool (*)(void* entryUserData, void* userData);
// What the step of an entry made by CallNextFrame returns to be called again the next frame.
constexpr int32_t kCallAgainNextFrame = 2;

enum DelayedCallMode : uint32_t
{
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kWaitForNextFrame = 8,
    kAfterLoadingCompleted = 16,
    kEndOfFrame = 32,
    kCallOnClearAll = 64,
    kDelayedDestructionMode = kRunFixedFrameRate | kRunDynamicFrameRate | kCallOnClearAll,
};

// The clocks the manager reads: fixed-step time, frame time, the time scripts read (the fixed
// time inside a fixed step) and the frame count. The time manager installs its own source;
// until then every clock reads 0.
struct DelayedCallClock
{
    double fixedTime;
    double frameTime;
    double currentTime;
    int32_t frameCount;
};
using DelayedCallClockSource = DelayedCallClock (*)();
void SetDelayedCallClockSource(DelayedCallClockSource source);

// A next-frame entry as the walk keeps it: everything its step reads, in one cache line.
// unmapStamp is ~0 until its object has been looked up; slot is ~0u for a hole.
struct DelayedCallNextFrameItem
{
    double time;
    uint64_t sequence;
    Object* object;
    uint64_t unmapStamp;
    void* userData;
    DelayedCallFunction step;
    uint32_t slot;
    int32_t timeStamp;
    int32_t frame;
    int32_t objectInstanceID;
};
constexpr uint32_t kDelayedCallNextFrameHole = 0xFFFFFFFFu;
constexpr int32_t kDelayedCallNotStepped = -1;

// A run of due next-frame entries handed to the batch stepper of one step function (the area
// that owns the step installs it), to be stepped in one loop where the walk would call the step
// of each. The stepper goes from item towards end, passing holes, and for each entry of its step
// that it can finish the simple way (its frame come, its object unchanged by the unmap count,
// the step answering kCallAgainNextFrame without asking the manager anything: *inBatch still set
// after it) it sets *current to the entry before the step and writes the re-yield in place: time,
// the next of *sequence, updateCount as its stamp and nextFrame as its frame. It stops at the
// first entry it cannot: item is then that entry (end: none) and result kDelayedCallNotStepped
// when it did not step it (the walk takes it the general way), else the step's result (the walk
// ends the entry as after a general step, and must not read item: the ring may have moved).
// reYielded: an entry was written again. An exception leaving the stepper leaves it as it leaves
// a general step.
struct DelayedCallNextFrameBatch
{
    DelayedCallNextFrameItem* item;
    DelayedCallNextFrameItem* end;
    DelayedCallNextFrameItem** current;
    const bool* inBatch;
    uint64_t* sequence;
    double time;
    int32_t updateCount;
    int32_t nextFrame;
    int32_t frame;
    int32_t result;
    bool reYielded;
};
using DelayedCallNextFrameBatchFunction = void (*)(DelayedCallNextFrameBatch& batch);
// Installs the batch stepper of the entries whose step is step (one pair; null: none, every
// entry is stepped through its step pointer).
void SetDelayedCallNextFrameBatch(DelayedCallFunction step, DelayedCallNextFrameBatchFunction batch);

class DelayedCallManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
public:
    // Pointers first, then the 4-byte fields: no padding, so that a slot with its object fills
    // whole cache lines (what a call reads sits in its first line).
    struct DelayedCall
    {
        double time;
        void* userData;
        DelayedCallFunction call;
        DelayedCallCleanup cleanup;
        int32_t frame;
        float repeatRate;
        int32_t objectInstanceID;
        uint32_t mode;
        int32_t timeStamp;
        bool repeat;
    };

    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    ~DelayedCallManager() override;
    void MainThreadCleanup() override;

    static ClassID GetClassIDStatic() { return 98; }

    void CallDelayed(DelayedCallFunction call, int32_t objectInstanceID, void* userData, DelayedCallCleanup cleanup,
                     uint32_t mode, float delay, float repeatRate);
    // Called from the call of a one-shot entry: schedules that entry once more, for the same object
    // with the same call, user data and clean-up, as CallDelayed would, and hands the new entry what
    // the running one holds: the running entry's clean-up is not run after its call (the new
    // entry's runs when that one ends). False, with nothing done, when the entry being called is
    // not a one-shot entry of this call and user data naming a live object, or was taken already.
    bool CallDelayedAgain(DelayedCallFunction call, void* userData, uint32_t mode, float delay);
    // Schedules call for the next frame after the script updates, as CallDelayed with mode
    // kRunDynamicFrameRate | kWaitForNextFrame and no delay would (the entry is found, cancelled
    // and cleared as such), but has the walk call step in its place. step does what call does,
    // except that where call would schedule the same entry again for the next frame, step may
    // return kCallAgainNextFrame instead: the entry is then scheduled again, with its step, as if
    // the call had ended with CallDelayedAgain (its clean-up passes on to the next entry), without
    // the call going through the manager's interface.
    void CallNextFrame(DelayedCallFunction call, DelayedCallFunction step, int32_t objectInstanceID, void* userData,
                       DelayedCallCleanup cleanup);
    void CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallPredicate predicate = nullptr,
                           void* userData = nullptr);
    void CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction a, DelayedCallFunction b);
    bool HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallPredicate predicate = nullptr,
                        void* userData = nullptr) const;
    // Runs the due entries whose mode shares a bit with the mask.
    virtual void Update(uint32_t modeMask);
    void ClearAll();
    size_t GetEntryCount() const { return m_LiveCount; }

private:
    // Where a slot's entry is: in run 0..kRunCount-1, in the heap, set aside by the walk, or free.
    enum : uint8_t
    {
        kNextFrame = 0xFB,
        kInHeap = 0xFC,
        kSetAside = 0xFD,
        kDetached = 0xFE,
        kFree = 0xFF,
    };
    static constexpr uint32_t kRunCount = 8;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Slot
    {
        DelayedCall entry;
        Object* object;           // the object its id named when last checked (with unmapStamp)
        uint64_t unmapStamp;
        uint64_t sequence;        // scheduling order: ties of equal time
        uint32_t position;        // index in its run, the heap or the set-aside list
        union
        {
            uint32_t nextFree;    // while free
            uint32_t objectNext;  // while taken: the next slot of the same instance id
        };
        uint32_t objectPrev;      // while taken: the previous slot of the same instance id
        uint8_t where;
        uint8_t checked;          // object and unmapStamp are set
        DelayedCallFunction step; // what the walk calls instead of the entry's call, or null
    };
    // A run of entries of one kind in due order; removed entries leave holes (kNone) that are
    // squeezed out when no walk is under way. An entry's position is base + its index, so that
    // dropping the run's leading holes moves no entry's position.
    // An entry of a run with the fields a walk reads of every entry it passes.
    struct RunItem
    {
        double time;
        uint64_t sequence;
        uint32_t index;   // kNone: a hole
        int32_t timeStamp;
    };
    struct Run
    {
        Run() : slots(MemLabel::Manager) {}
        dynamic_array<RunItem> slots;   // the first count items are the run's; it only grows
        uint32_t count = 0;
        uint32_t base = 0;
        uint32_t head = 0;
        uint32_t live = 0;
        uint32_t mode = 0;
        float delay = 0.0f;
        double lastTime = 0.0;
        bool used = false;
    };
    using NextFrameItem = DelayedCallNextFrameItem;
    static constexpr uint64_t kUncheckedStamp = ~uint64_t{0};
    // The next-frame entries, a ring: the entries of indices head to count (which only grow, so
    // that the walked front is left behind without copying) are in use, those before head are all
    // holes; index i is at item i & mask, the position its slot notes.
    struct NextFrameList
    {
        NextFrameList() : items(MemLabel::Manager) {}
        dynamic_array<NextFrameItem> items;   // a power of two of items, or none; only grows
        uint64_t head = 0;
        uint64_t count = 0;
        uint32_t live = 0;
        uint32_t mask = 0;
        double lastTime = -std::numeric_limits<double>::infinity();
        uint32_t Physical(uint64_t i) const { return static_cast<uint32_t>(i) & mask; }
        NextFrameItem& At(uint64_t i) { return items[Physical(i)]; }
        const NextFrameItem& At(uint64_t i) const { return items[Physical(i)]; }
        // The index of the entry at a position (the entries in use span less than the ring).
        uint64_t Logical(uint32_t position) const { return head + ((position - Physical(head)) & mask); }
    };
    struct Cursor
    {
        uint32_t run[kRunCount];
    };
    struct Key
    {
        double time;
        uint64_t sequence;
    };
    struct Candidate
    {
        Key key;
        uint32_t index;
        uint32_t source;   // its run, or kInHeap
        int32_t timeStamp;
        bool hasOther;     // the least candidate of the other sources, when there is one
        Key other;
    };

    // The key of a listed entry (its slot's, or its next-frame item's).
    Key KeyOf(uint32_t index) const;
    bool Before(uint32_t a, uint32_t b) const;
    bool SlotBefore(uint32_t a, uint32_t b) const;
    bool BeforeKey(uint32_t a, double time, uint64_t sequence) const;
    uint32_t AllocateSlot();
    // CallDelayed's scheduling; the index of the entry's slot.
    uint32_t Schedule(DelayedCallFunction call, int32_t objectInstanceID, void* userData, DelayedCallCleanup cleanup,
                      uint32_t mode, float delay, float repeatRate, DelayedCallFunction step = nullptr);
    // Chains a taken slot to the other slots of its entry's instance id, and takes it out again;
    // every taken slot is chained from when its entry names its id until it is freed.
    void LinkToObject(uint32_t index);
    void UnlinkFromObject(uint32_t index);
    // Calls visit(index) for every taken slot whose entry names objectInstanceID (and may call it
    // for others); visit must not change the pool.
    template <class Fn>
    void ForEachSlotOf(int32_t objectInstanceID, Fn&& visit) const;
    // Marks the slot taken (detached, its object unchecked) and counts it.
    uint32_t ClaimSlot(uint32_t index);
    void FreeSlot(uint32_t index);
    // Frees the running entry's slot unless the call took it for its next entry.
    void ReleaseRunningSlot();
    // Puts a scheduled entry in its place; delay names its kind (NaN: none, to the heap).
    void Insert(uint32_t index, float delay);
    // Takes the entry out of wherever it is; the slot stays allocated.
    void Detach(uint32_t index);
    void HeapPush(uint32_t index);
    void HeapPlace(uint32_t position, uint32_t index);
    void HeapRemoveAt(uint32_t position);
    void HeapSiftUp(uint32_t position);
    void HeapSiftDown(uint32_t position);
    void ReturnSetAside();
    void SqueezeRuns();
    // Appends a scheduled next-frame entry to the next-frame list.
    void AppendNextFrame(uint32_t index);
    // Takes the next index at the list's end (growing the ring when full); its position.
    uint32_t PlaceNextFrame();
    void GrowNextFrame();
    // Leaves a hole at index at of the next-frame list (moving its head past leading holes).
    void TakeFromNextFrame(uint64_t at);
    // The first next-frame item from the cursor on, or null; the cursor moves past holes.
    const NextFrameItem* NextFrameAt(uint64_t& cursor) const;
    // Visits the next-frame entries from the cursor on while they come before bound (null: while
    // they are due), stepping those due in this walk when calling (else passing them). False when
    // a nested walk or ClearAll ended the walk.
    bool StepNextFrameEntries(uint64_t& cursor, double now, int32_t frame, uint32_t epoch, const Key* bound,
                              bool calling);
    // Calls the step of the entry of index at (object checked); false when the walk was ended.
    bool CallNextFrameEntry(uint64_t at, Object* object, uint64_t stamp, uint32_t epoch);
    // Steps the due next-frame entries from c on in one loop, as StepNextFrameEntries would, while
    // nothing but their re-yield happens; the cursor after the last entry it handled (c: none).
    // ended: a nested walk or ClearAll ended the walk.
    uint64_t StepNextFrameBatch(uint64_t c, double now, int32_t frame, uint32_t epoch, const Key* bound, bool* ended);
    // The batch's entry being stepped takes its running state, as before a general step (the
    // step is about to ask the manager something, or has left by an exception).
    void LeaveNextFrameBatch()
    {
        if (m_InNextFrameBatch) [[unlikely]]
            TakeBatchEntry();
    }
    void TakeBatchEntry();
    int32_t CallBatchStep(const NextFrameItem& item);
    void CallBatchStepper(DelayedCallNextFrameBatch& batch);
    bool EndBatchStep(uint32_t index, int32_t result, uint32_t epoch);
    // Copies the entries of indices from to to (stepped in place by the batch) to the list's end.
    void MoveSteppedToEnd(uint64_t from, uint64_t to);
    // Takes the next-frame entry of index at out of the list for its step, notes it in m_Taken and
    // begins its call (BeginCall); its slot.
    uint32_t TakeNextFrameForCall(uint64_t at, Object* object, uint64_t stamp);
    // After a next-frame step that was taken for its call (what m_Taken notes): its result handled
    // as the walk does (scheduled again, cleaned up, freed); false when the walk was ended.
    bool EndNextFrameCall(uint32_t index, int32_t result, uint32_t epoch);
    // The object an entry names now (null when gone); refreshes the entry's check.
    Object* ResolveObject(Slot& slot);
    // The entry to visit next (the first not before the key); false when there is none. next
    // gets the key of the entry that follows it (time NaN: none).
    bool NextCandidate(Cursor& cursor, const Key& key, Candidate* out, Key* next);
    // Prefetches for the entries a few places after position c of the run.
    void FetchAhead(const Run& run, uint32_t c);
    // Visits a due entry: passes it when its mode, stamp or frame says it waits, else calls it
    // (or drops it when its object is gone). False when a nested walk or ClearAll ended the walk.
    bool Visit(uint32_t index, uint32_t modeMask, int32_t frame, uint32_t epoch, Cursor& cursor);
    void TakeFromRun(Run& run, uint32_t at);
    bool AppendAgain(Run& run, uint32_t index);
    bool CallOneShot(uint32_t index, Object* object, uint64_t stamp, Run* from, uint32_t epoch);
    void BeginCall(uint32_t index, Run* from, int32_t id, Object* object, uint64_t stamp);
    bool EndCall();
    // Cancels every entry of the id that match accepts, in due order, each one's clean-up after its
    // removal.
    template <class Match>
    void CancelMatching(int32_t objectInstanceID, Match&& match);

    struct ObjectIndex;
    dynamic_array<Slot> m_Slots;
    ObjectIndex* m_ByObject;   // instance id -> the first slot of its chain
    dynamic_array<uint32_t> m_Heap;
    dynamic_array<uint32_t> m_SetAside;
    Run m_Runs[kRunCount];
    NextFrameList m_NextFrame;
    Run* m_LastRun;      // the run the last entry joined, tried first
    uint32_t m_UsedRuns; // bit r: run r is in use
    uint32_t m_FreeHead;
    uint32_t m_LiveCount;
    uint64_t m_NextSequence;
    int32_t m_UpdateCount;
    int32_t m_WalkDepth;
    uint32_t m_WalkEpoch;   // changes when a nested walk or ClearAll ends the walk under way
    // The object of the entry being called: entries its call schedules for the same id inherit
    // its check.
    int32_t m_RunningID;
    Object* m_RunningObject;
    uint64_t m_RunningStamp;
    // The slot of the one-shot entry being called, kept out of the free list during its call: the
    // first entry the call schedules for the same object takes it (a coroutine's next step), and
    // it is freed after the call otherwise.
    uint32_t m_RunningSlot;
    // Set by CallDelayedAgain: the entry being called passed its clean-up on to its next entry.
    bool m_RunningPassedOn;
    // The run the entry being called came from (null: the heap), which its next entry of the
    // same kind joins.
    Run* m_RunningRun;
    // What the walk's end of a next-frame entry taken for its call reads, noted when it was taken
    // (its item and slot may change during the step; a nested walk keeps it).
    struct TakenEntry
    {
        Object* object;
        uint64_t stamp;
        void* userData;
        DelayedCallFunction step;
        DelayedCallFunction call;
        DelayedCallCleanup cleanup;
        int32_t id;
        uint32_t slot;
    };
    // While a batch steps next-frame entries without their running state: the item of the one
    // being stepped (the ring does not move until the batch is left), whether the batch
    // re-yields in place, and the index it began at. m_BatchAt: the index of the entry last taken
    // out of a batch for its step (where the walk goes on after it).
    bool m_InNextFrameBatch;
    bool m_BatchInPlace;
    uint64_t m_BatchFirst;
    NextFrameItem* m_BatchItem;
    uint64_t m_BatchAt;
    TakenEntry m_Taken;
};

// The manager of slot 8, or null.
DelayedCallManager* GetDelayedCallManager();
// The manager of slot 8 while its Update is under way (what a call it makes may ask it without
// the look-up), else null.
DelayedCallManager* GetCallingDelayedCallManager();
// Destroys the object after delay seconds (mode 67); the entry goes when the object does.
void DestroyObjectDelayed(Object* object, float delay = 0.0f);
