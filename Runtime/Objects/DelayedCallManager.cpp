#include "Runtime/Objects/DelayedCallManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(DelayedCallManager)

namespace
{
DelayedCallClock ZeroClock()
{
    return DelayedCallClock{0.0, 0.0, 0.0, 0};
}
constinit DelayedCallClockSource gClockSource = &ZeroClock;
// The manager of slot 8 while its walk is calling an entry (see GetCallingDelayedCallManager).
constinit DelayedCallManager* gCalling = nullptr;

// The batch stepper of the entries of one step (see SetDelayedCallNextFrameBatch).
constinit DelayedCallFunction gBatchStep = nullptr;
constinit DelayedCallNextFrameBatchFunction gBatchStepper = nullptr;

// How far ahead in a run the walk asks for entries, and for what their calls read.
constexpr uint32_t kFetchAhead = 8;
constexpr uint32_t kFetchThroughAhead = 4;

// The clock an entry's delay counts from.
inline double BaseTime(uint32_t mode, const DelayedCallClock& clock)
{
    if (mode & kRunFixedFrameRate)
        return (mode & kRunDynamicFrameRate) ? (clock.fixedTime < clock.frameTime ? clock.fixedTime : clock.frameTime)
                                             : clock.fixedTime;
    if (mode & kRunDynamicFrameRate)
        return clock.frameTime;
    return clock.currentTime;
}

int32_t DestroyDelayedCallback(Object* object, void*)
{
    DestroyObject(object, false);
    return 0;
}

// A run and the next-frame list keep their items alike: the items from head to count are in use,
// those before head are holes (their slot field is kHole); at(i) is the item of index i.
constexpr uint32_t kHole = 0xFFFFFFFFu;

// Leaves a hole at item index and moves the head past the holes it starts with (only when the
// item was the head: the head is never a hole otherwise).
template <class List, class Item, class At>
inline void TakeListItem(List& list, uint32_t Item::*slotOf, At at, decltype(List::head) index)
{
    at(index).*slotOf = kHole;
    --list.live;
    if (list.head == index)
    {
        auto head = index + 1;
        while (head < list.count && at(head).*slotOf == kHole)
            ++head;
        list.head = head;
    }
}

// Squeezes out the holes once they outnumber the entries by more than 64, keeping the order;
// place(slot, index) notes an entry's new index.
template <class List, class Item, class At, class Place>
void SqueezeHoles(List& list, uint32_t Item::*slotOf, At at, Place place)
{
    if ((list.count - list.head) - list.live <= list.live + 64)
        return;
    auto kept = list.head;
    for (auto i = list.head; i < list.count; ++i)
    {
        const Item item = at(i);
        if (item.*slotOf == kHole)
            continue;
        place(item.*slotOf, kept);
        at(kept++) = item;
    }
    list.count = kept;
}
}  // namespace

void SetDelayedCallClockSource(DelayedCallClockSource source)
{
    gClockSource = source != nullptr ? source : &ZeroClock;
}

void SetDelayedCallNextFrameBatch(DelayedCallFunction step, DelayedCallNextFrameBatchFunction batch)
{
    gBatchStep = batch != nullptr ? step : nullptr;
    gBatchStepper = step != nullptr ? batch : nullptr;
}

// The two keys the map reserves are never chained: entries naming them are found by a walk of
// the whole pool (no object has either id).
struct DelayedCallManager::ObjectIndex
{
    static constexpr int32_t kEmptyKey = std::numeric_limits<int32_t>::min();
    static constexpr int32_t kDeletedKey = kEmptyKey + 1;
    static bool Chained(int32_t id) { return id != kEmptyKey && id != kDeletedKey; }
    core::IntHashMap<uint32_t> heads{kEmptyKey, kDeletedKey, MemLabel::Manager};
};

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Slots(MemLabel::Manager),
      m_ByObject(VEXRA_NEW(ObjectIndex, MemLabel::Manager)()),
      m_Heap(MemLabel::Manager),
      m_SetAside(MemLabel::Manager),
      m_LastRun(nullptr),
      m_UsedRuns(0),
      m_FreeHead(kNone),
      m_LiveCount(0),
      m_NextSequence(0),
      m_UpdateCount(0),
      m_WalkDepth(0),
      m_WalkEpoch(0),
      m_RunningID(0),
      m_RunningObject(nullptr),
      m_RunningStamp(0),
      m_RunningSlot(kNone),
      m_RunningPassedOn(false),
      m_RunningRun(nullptr),
      m_InNextFrameBatch(false),
      m_BatchInPlace(false),
      m_BatchFirst(0),
      m_BatchItem(nullptr),
      m_BatchAt(0),
      m_Taken{}
{
}

DelayedCallManager::~DelayedCallManager()
{
    VEXRA_DELETE(m_ByObject, MemLabel::Manager);
}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    Super::MainThreadCleanup();
}

// --- Slots and the structures that order them ------------------------------------------------------

void DelayedCallManager::LinkToObject(uint32_t index)
{
    Slot& slot = m_Slots[index];
    slot.objectPrev = kNone;
    slot.objectNext = kNone;
    const int32_t id = slot.entry.objectInstanceID;
    if (!ObjectIndex::Chained(id))
        return;
    const auto inserted = m_ByObject->heads.insert(std::make_pair(id, index));
    if (!inserted.second)
    {
        slot.objectNext = inserted.first->second;
        m_Slots[inserted.first->second].objectPrev = index;
        inserted.first->second = index;
    }
}

void DelayedCallManager::UnlinkFromObject(uint32_t index)
{
    const Slot& slot = m_Slots[index];
    const int32_t id = slot.entry.objectInstanceID;
    if (!ObjectIndex::Chained(id))
        return;
    if (slot.objectNext != kNone)
        m_Slots[slot.objectNext].objectPrev = slot.objectPrev;
    if (slot.objectPrev != kNone)
        m_Slots[slot.objectPrev].objectNext = slot.objectNext;
    else if (slot.objectNext != kNone)
        m_ByObject->heads[id] = slot.objectNext;
    else
        m_ByObject->heads.erase(id);
}

template <class Fn>
void DelayedCallManager::ForEachSlotOf(int32_t objectInstanceID, Fn&& visit) const
{
    if (!ObjectIndex::Chained(objectInstanceID))
    {
        for (uint32_t i = 0; i < m_Slots.size(); ++i)
            if (m_Slots[i].where != kFree)
                visit(i);
        return;
    }
    const auto found = m_ByObject->heads.find(objectInstanceID);
    if (found == m_ByObject->heads.end())
        return;
    for (uint32_t i = found->second; i != kNone; i = m_Slots[i].objectNext)
        visit(i);
}

DelayedCallManager::Key DelayedCallManager::KeyOf(uint32_t index) const
{
    const Slot& slot = m_Slots[index];
    if (slot.where == kNextFrame)
    {
        const NextFrameItem& item = m_NextFrame.items[slot.position];
        return Key{item.time, item.sequence};
    }
    return Key{slot.entry.time, slot.sequence};
}

// The heap's order: its entries' keys are their slots'.
inline bool DelayedCallManager::SlotBefore(uint32_t a, uint32_t b) const
{
    const Slot& x = m_Slots[a];
    const Slot& y = m_Slots[b];
    return x.entry.time < y.entry.time || (x.entry.time == y.entry.time && x.sequence < y.sequence);
}

bool DelayedCallManager::Before(uint32_t a, uint32_t b) const
{
    const Key x = KeyOf(a);
    const Key y = KeyOf(b);
    return x.time < y.time || (x.time == y.time && x.sequence < y.sequence);
}

bool DelayedCallManager::BeforeKey(uint32_t a, double time, uint64_t sequence) const
{
    const Key x = KeyOf(a);
    return x.time < time || (x.time == time && x.sequence < sequence);
}

uint32_t DelayedCallManager::AllocateSlot()
{
    uint32_t index = m_FreeHead;
    if (index != kNone)
        m_FreeHead = m_Slots[index].nextFree;
    else
    {
        index = static_cast<uint32_t>(m_Slots.size());
        m_Slots.push_back(Slot{});
    }
    return ClaimSlot(index);
}

uint32_t DelayedCallManager::ClaimSlot(uint32_t index)
{
    Slot& slot = m_Slots[index];
    slot.where = kDetached;
    slot.checked = 0;
    slot.step = nullptr;
    slot.object = nullptr;
    slot.unmapStamp = 0;
    ++m_LiveCount;
    return index;
}

void DelayedCallManager::ReleaseRunningSlot()
{
    const uint32_t index = m_RunningSlot;
    if (index == kNone)
        return;
    m_RunningSlot = kNone;
    UnlinkFromObject(index);
    Slot& slot = m_Slots[index];
    slot.where = kFree;
    slot.nextFree = m_FreeHead;
    m_FreeHead = index;
}

void DelayedCallManager::FreeSlot(uint32_t index)
{
    UnlinkFromObject(index);
    Slot& slot = m_Slots[index];
    slot.where = kFree;
    slot.nextFree = m_FreeHead;
    m_FreeHead = index;
    --m_LiveCount;
}

void DelayedCallManager::HeapPlace(uint32_t position, uint32_t index)
{
    m_Heap[position] = index;
    m_Slots[index].position = position;
}

void DelayedCallManager::HeapSiftUp(uint32_t position)
{
    const uint32_t moving = m_Heap[position];
    for (uint32_t parent; position > 0 && SlotBefore(moving, m_Heap[parent = (position - 1) / 2]); position = parent)
        HeapPlace(position, m_Heap[parent]);
    HeapPlace(position, moving);
}

void DelayedCallManager::HeapSiftDown(uint32_t position)
{
    const uint32_t count = static_cast<uint32_t>(m_Heap.size());
    const uint32_t moving = m_Heap[position];
    for (uint32_t child; (child = 2 * position + 1) < count; position = child)
    {
        if (child + 1 < count && SlotBefore(m_Heap[child + 1], m_Heap[child]))
            ++child;
        if (!SlotBefore(m_Heap[child], moving))
            break;
        HeapPlace(position, m_Heap[child]);
    }
    HeapPlace(position, moving);
}

void DelayedCallManager::HeapPush(uint32_t index)
{
    m_Slots[index].where = kInHeap;
    m_Heap.push_back(index);
    HeapSiftUp(static_cast<uint32_t>(m_Heap.size() - 1));
}

void DelayedCallManager::HeapRemoveAt(uint32_t position)
{
    const uint32_t last = m_Heap.back();
    m_Heap.pop_back();
    if (position == m_Heap.size())
        return;
    HeapPlace(position, last);
    if (position > 0 && SlotBefore(last, m_Heap[(position - 1) / 2]))
        HeapSiftUp(position);
    else
        HeapSiftDown(position);
}

void DelayedCallManager::Insert(uint32_t index, float delay)
{
    Slot& slot = m_Slots[index];
    slot.sequence = m_NextSequence++;
    const DelayedCall& entry = slot.entry;
    // A next-frame entry with a step joins the next-frame list while that stays in due order.
    if (slot.step != nullptr && entry.mode == (kRunDynamicFrameRate | kWaitForNextFrame) &&
        std::bit_cast<uint32_t>(delay) == 0 && entry.time >= m_NextFrame.lastTime)
    {
        AppendNextFrame(index);
        return;
    }
    // Entries of one mode and delay are made in due order as long as the clocks do not go back:
    // they join that kind's run. A repeating entry's next time, or one that would come before its
    // run's last entry, goes to the heap.
    if (!std::isnan(delay))
    {
        Run* target = nullptr;
        auto matches = [&](const Run& run) {
            return run.used && run.mode == entry.mode && std::memcmp(&run.delay, &delay, sizeof delay) == 0;
        };
        if (m_LastRun != nullptr && matches(*m_LastRun))
            target = m_LastRun;
        else
        {
            Run* unused = nullptr;
            for (Run& run : m_Runs)
            {
                if (matches(run))
                {
                    target = &run;
                    break;
                }
                if (!run.used && unused == nullptr)
                    unused = &run;
            }
            if (target == nullptr && unused != nullptr)
            {
                target = unused;
                target->used = true;
                m_UsedRuns |= 1u << (target - m_Runs);
                target->mode = entry.mode;
                target->delay = delay;
                target->lastTime = -std::numeric_limits<double>::infinity();
            }
        }
        if (target != nullptr && entry.time >= target->lastTime)
        {
            m_LastRun = target;
            slot.where = static_cast<uint8_t>(target - m_Runs);
            slot.position = target->base + target->count;
            if (target->count == target->slots.size())
                target->slots.resize(target->count < 16 ? 16 : 2 * target->count);
            target->slots[target->count++] = RunItem{entry.time, slot.sequence, index, entry.timeStamp};
            target->lastTime = entry.time;
            ++target->live;
            return;
        }
    }
    HeapPush(index);
}

void DelayedCallManager::Detach(uint32_t index)
{
    Slot& slot = m_Slots[index];
    const uint32_t position = slot.position;
    if (slot.where < kRunCount)
    {
        Run& run = m_Runs[slot.where];
        run.slots[position - run.base].index = kNone;
        --run.live;
        while (run.head < run.count && run.slots[run.head].index == kNone)
            ++run.head;
        slot.where = kDetached;
        // Holes left by cancellations between walks are squeezed out before they outgrow the run.
        if (m_WalkDepth == 0 && (run.count - run.head) - run.live > run.live + 64)
            SqueezeRuns();
        return;
    }
    if (slot.where == kNextFrame)
    {
        TakeFromNextFrame(m_NextFrame.Logical(position));
        slot.where = kDetached;
        NextFrameList& list = m_NextFrame;
        if (m_WalkDepth == 0 && (list.count - list.head) - list.live > list.live + 64)
            SqueezeRuns();
        return;
    }
    if (slot.where == kInHeap)
        HeapRemoveAt(position);
    else if (slot.where == kSetAside)
    {
        const uint32_t last = m_SetAside.back();
        m_SetAside.pop_back();
        if (position < m_SetAside.size())
        {
            m_SetAside[position] = last;
            m_Slots[last].position = position;
        }
    }
    slot.where = kDetached;
}

void DelayedCallManager::ReturnSetAside()
{
    while (!m_SetAside.empty())
    {
        const uint32_t index = m_SetAside.back();
        m_SetAside.pop_back();
        HeapPush(index);
    }
}

void DelayedCallManager::SqueezeRuns()
{
    static_assert(kNone == kHole);
    NextFrameList& list = m_NextFrame;
    if (list.live == 0)
    {
        // Empty: any next entry is in order, whatever its time.
        list.count = 0;
        list.head = 0;
        list.lastTime = -std::numeric_limits<double>::infinity();
    }
    else
        SqueezeHoles(list, &NextFrameItem::slot, [&list](uint64_t i) -> NextFrameItem& { return list.At(i); },
                     [&](uint32_t slot, uint64_t i) { m_Slots[slot].position = list.Physical(i); });
    for (Run& run : m_Runs)
    {
        if (!run.used)
            continue;
        if (run.live == 0)
        {
            run.count = 0;
            run.base = 0;
            run.head = 0;
            run.used = false;
            m_UsedRuns &= ~(1u << (&run - m_Runs));
            continue;
        }
        // The walked front of a run is all holes: dropping it moves no entry's position (base +
        // index). It is dropped once it is three times what follows it, so that a run whose
        // entries all move to its end every frame is copied every third frame only.
        if (run.head > 0 && run.head >= 3 * (run.count - run.head))
        {
            const uint32_t remaining = run.count - run.head;
            std::memmove(run.slots.data(), run.slots.data() + run.head, remaining * sizeof(RunItem));
            run.count = remaining;
            run.base += run.head;
            run.head = 0;
        }
        SqueezeHoles(run, &RunItem::index, [&run](uint32_t i) -> RunItem& { return run.slots[i]; },
                     [&](uint32_t slot, uint32_t i) { m_Slots[slot].position = run.base + i; });
    }
}

Object* DelayedCallManager::ResolveObject(Slot& slot)
{
    const uint64_t unmapCount = Object::GetUnmapCount();
    if (slot.checked != 0 && slot.unmapStamp == unmapCount)
        return slot.object;
    Object* object = Object::IDToPointer(slot.entry.objectInstanceID);
    slot.object = object;
    slot.unmapStamp = unmapCount;
    slot.checked = object != nullptr ? 1 : 0;
    return object;
}

// --- Scheduling and cancelling ------------------------------------------------------------------

void DelayedCallManager::CallDelayed(DelayedCallFunction call, int32_t objectInstanceID, void* userData,
                                     DelayedCallCleanup cleanup, uint32_t mode, float delay, float repeatRate)
{
    LeaveNextFrameBatch();
    Schedule(call, objectInstanceID, userData, cleanup, mode, delay, repeatRate);
}

void DelayedCallManager::CallNextFrame(DelayedCallFunction call, DelayedCallFunction step, int32_t objectInstanceID,
                                       void* userData, DelayedCallCleanup cleanup)
{
    LeaveNextFrameBatch();
    Schedule(call, objectInstanceID, userData, cleanup, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, 0.0f, step);
}

uint32_t DelayedCallManager::Schedule(DelayedCallFunction call, int32_t objectInstanceID, void* userData,
                                      DelayedCallCleanup cleanup, uint32_t mode, float delay, float repeatRate,
                                      DelayedCallFunction step)
{
    const DelayedCallClock clock = gClockSource();
    const double base = BaseTime(mode, clock);
    uint32_t index;
    bool chained = false;
    if (m_RunningSlot != kNone && objectInstanceID != 0 && objectInstanceID == m_RunningID)
    {
        // The running entry's slot, still allocated (and chained to the same id): taken as
        // AllocateSlot would take it.
        index = ClaimSlot(m_RunningSlot);
        m_RunningSlot = kNone;
        chained = true;
    }
    else
        index = AllocateSlot();
    Slot& slot = m_Slots[index];
    DelayedCall& entry = slot.entry;
    entry.time = static_cast<double>(delay) + base;
    // A NaN time would break the order of the entries (and hold up every later one): such a call
    // is never due, which an infinite time says without breaking the order.
    if (std::isnan(entry.time))
        entry.time = std::numeric_limits<double>::infinity();
    entry.frame = (mode & kWaitForNextFrame) ? clock.frameCount + 1 : -1;
    entry.repeatRate = repeatRate;
    entry.repeat = repeatRate != 0.0f;
    entry.userData = userData;
    entry.call = call;
    entry.cleanup = cleanup;
    entry.objectInstanceID = objectInstanceID;
    entry.mode = mode;
    entry.timeStamp = m_UpdateCount;
    slot.step = step;
    if (!chained)
        LinkToObject(index);
    // Scheduled by the call of an entry of the same object (a coroutine's next step): that
    // entry's check holds for this one too.
    if (objectInstanceID != 0 && objectInstanceID == m_RunningID)
    {
        slot.object = m_RunningObject;
        slot.unmapStamp = m_RunningStamp;
        slot.checked = 1;
    }
    Insert(index, std::isnan(delay) ? std::numeric_limits<float>::infinity() : delay);
    return index;
}

// Appends the running entry's slot to the end of the run it came from, as CallDelayed would
// schedule it, writing only the fields that change: the slot is still chained to the id and its
// call, user data, clean-up and step stay. False, with nothing done, when its time would come
// before the run's last entry.
inline __attribute__((always_inline)) bool DelayedCallManager::AppendAgain(Run& run, uint32_t index)
{
    Slot& slot = m_Slots[index];
    DelayedCall& entry = slot.entry;
    const DelayedCallClock clock = gClockSource();
    const double time = static_cast<double>(run.delay) + BaseTime(run.mode, clock);
    if (!(time >= run.lastTime))   // false for NaN too
        return false;
    m_RunningSlot = kNone;
    ++m_LiveCount;
    const uint64_t sequence = m_NextSequence++;
    const int32_t timeStamp = m_UpdateCount;
    const uint32_t count = run.count;
    if (count == run.slots.size())
        run.slots.resize(count < 16 ? 16 : 2 * count);
    run.slots[count] = RunItem{time, sequence, index, timeStamp};
    run.count = count + 1;
    run.lastTime = time;
    ++run.live;
    m_LastRun = &run;
    entry.time = time;
    entry.frame = (run.mode & kWaitForNextFrame) ? clock.frameCount + 1 : -1;
    entry.timeStamp = timeStamp;
    slot.object = m_RunningObject;
    slot.unmapStamp = m_RunningStamp;
    slot.sequence = sequence;
    slot.position = run.base + count;
    slot.checked = 1;
    slot.where = static_cast<uint8_t>(&run - m_Runs);
    return true;
}

bool DelayedCallManager::CallDelayedAgain(DelayedCallFunction call, void* userData, uint32_t mode, float delay)
{
    LeaveNextFrameBatch();
    const uint32_t index = m_RunningSlot;
    if (index == kNone || m_RunningID == 0)
        return false;
    Slot& slot = m_Slots[index];
    DelayedCall& entry = slot.entry;
    if (entry.call != call || entry.userData != userData)
        return false;
    m_RunningPassedOn = true;
    // The common case, the entry joining the run it came from (a coroutine yielding null each
    // frame): where CallDelayed would put it (a kind has one run).
    Run* run = m_RunningRun;
    if (run != nullptr && entry.mode == mode && run->used && std::memcmp(&run->delay, &delay, sizeof delay) == 0 &&
        AppendAgain(*run, index))
        return true;
    // Elsewhere: a new entry (which takes the running slot when it is still free), keeping the
    // step of a next-frame entry.
    const DelayedCallFunction step =
        mode == (kRunDynamicFrameRate | kWaitForNextFrame) && delay == 0.0f ? slot.step : nullptr;
    Schedule(call, m_RunningID, userData, entry.cleanup, mode, delay, 0.0f, step);
    return true;
}

template <class Match>
void DelayedCallManager::CancelMatching(int32_t objectInstanceID, Match&& match)
{
    LeaveNextFrameBatch();
    struct Found
    {
        double time;
        uint64_t sequence;
        uint32_t index;
    };
    auto listed = [](const Slot& slot) {
        return slot.where < kRunCount || slot.where == kInHeap || slot.where == kSetAside || slot.where == kNextFrame;
    };
    dynamic_array<Found> found(MemLabel::TempAlloc);
    ForEachSlotOf(objectInstanceID, [&](uint32_t i) {
        if (listed(m_Slots[i]) && match(m_Slots[i].entry))
        {
            const Key key = KeyOf(i);
            found.push_back(Found{key.time, key.sequence, i});
        }
    });
    if (found.empty())
        return;
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time < b.time || (a.time == b.time && a.sequence < b.sequence);
    });
    const uint64_t sequenceBefore = m_NextSequence;
    double lastTime = -std::numeric_limits<double>::infinity();
    uint64_t lastSequence = 0;
    size_t next = 0;
    for (;;)
    {
        uint32_t index = kNone;
        if (m_NextSequence == sequenceBefore)
        {
            // Nothing was scheduled by the clean-ups so far: the list found first holds them all.
            while (next < found.size() && index == kNone)
            {
                const Found& f = found[next++];
                if (listed(m_Slots[f.index]) && KeyOf(f.index).sequence == f.sequence)
                    index = f.index;
            }
        }
        else
        {
            // A clean-up scheduled entries: the next match is looked for again, after the last one.
            ForEachSlotOf(objectInstanceID, [&](uint32_t i) {
                const Slot& slot = m_Slots[i];
                if (!listed(slot) || !match(slot.entry))
                    return;
                const Key key = KeyOf(i);
                if (BeforeKey(i, lastTime, lastSequence) || (key.time == lastTime && key.sequence == lastSequence))
                    return;
                if (index == kNone || Before(i, index))
                    index = i;
            });
        }
        if (index == kNone)
            return;
        const DelayedCall entry = m_Slots[index].entry;
        const Key key = KeyOf(index);
        lastTime = key.time;
        lastSequence = key.sequence;
        Detach(index);
        FreeSlot(index);
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
}

void DelayedCallManager::CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction call,
                                           DelayedCallPredicate predicate, void* userData)
{
    CancelMatching(objectInstanceID, [=](const DelayedCall& entry) {
        return entry.objectInstanceID == objectInstanceID && entry.call == call &&
               (predicate == nullptr || predicate(entry.userData, userData));
    });
}

void DelayedCallManager::CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction a, DelayedCallFunction b)
{
    CancelMatching(objectInstanceID, [=](const DelayedCall& entry) {
        return entry.objectInstanceID == objectInstanceID && (entry.call == a || entry.call == b);
    });
}

bool DelayedCallManager::HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction call,
                                        DelayedCallPredicate predicate, void* userData) const
{
    // The entry a batch is stepping is not scheduled during its step: it is taken out first, as
    // the general walk takes it (the manager's state, not what the query answers, changes).
    const_cast<DelayedCallManager*>(this)->LeaveNextFrameBatch();
    bool found = false;
    ForEachSlotOf(objectInstanceID, [&](uint32_t i) {
        const Slot& slot = m_Slots[i];
        if (!found && (slot.where < kRunCount || slot.where == kInHeap || slot.where == kSetAside || slot.where == kNextFrame) &&
            slot.entry.objectInstanceID == objectInstanceID && slot.entry.call == call &&
            (predicate == nullptr || predicate(slot.entry.userData, userData)))
            found = true;
    });
    return found;
}

// --- The walk -----------------------------------------------------------------------------------

bool DelayedCallManager::NextCandidate(Cursor& cursor, const Key& key, Candidate* out, Key* next)
{
    auto less = [](const Key& a, const Key& b) {
        return a.time < b.time || (a.time == b.time && a.sequence < b.sequence);
    };
    if (m_Heap.empty() && m_UsedRuns != 0 && (m_UsedRuns & (m_UsedRuns - 1)) == 0)
    {
        // One run and nothing else (every coroutine waiting for the next frame, say): its first
        // entry not before the key, and the one after it.
        const uint32_t r = static_cast<uint32_t>(__builtin_ctz(m_UsedRuns));
        const Run& run = m_Runs[r];
        const RunItem* items = run.slots.data();
        uint32_t& c = cursor.run[r];
        if (c < run.head)
            c = run.head;
        while (c < run.count && (items[c].index == kNone || less(Key{items[c].time, items[c].sequence}, key)))
            ++c;
        if (c >= run.count)
            return false;
        *out = Candidate{Key{items[c].time, items[c].sequence}, items[c].index, r, items[c].timeStamp, false, Key{}};
        *next = Key{std::numeric_limits<double>::quiet_NaN(), 0};
        for (uint32_t i = c + 1; i < run.count; ++i)
            if (items[i].index != kNone)
            {
                *next = Key{items[i].time, items[i].sequence};
                break;
            }
        return true;
    }
    bool found = false;
    bool haveSecond = false;
    Key second{};   // the least of the other sources' candidates
    auto consider = [&](const Key& candidate, uint32_t index, uint32_t source, int32_t timeStamp) {
        if (!found || less(candidate, out->key))
        {
            if (found && (!haveSecond || less(out->key, second)))
            {
                second = out->key;
                haveSecond = true;
            }
            *out = Candidate{candidate, index, source, timeStamp, false, Key{}};
            found = true;
        }
        else if (!haveSecond || less(candidate, second))
        {
            second = candidate;
            haveSecond = true;
        }
    };
    for (uint32_t used = m_UsedRuns; used != 0; used &= used - 1)
    {
        const uint32_t r = static_cast<uint32_t>(__builtin_ctz(used));
        Run& run = m_Runs[r];
        uint32_t& c = cursor.run[r];
        if (c < run.head)
            c = run.head;
        const uint32_t size = run.count;
        const RunItem* items = run.slots.data();
        while (c < size && (items[c].index == kNone || less(Key{items[c].time, items[c].sequence}, key)))
            ++c;
        if (c < size)
            consider(Key{items[c].time, items[c].sequence}, items[c].index, r, items[c].timeStamp);
    }
    // Heap entries before the key were made by this walk's calls behind its position: they wait.
    auto heapKey = [this](uint32_t index) { return Key{m_Slots[index].entry.time, m_Slots[index].sequence}; };
    while (!m_Heap.empty() && less(heapKey(m_Heap[0]), key))
    {
        const uint32_t index = m_Heap[0];
        HeapRemoveAt(0);
        m_Slots[index].where = kSetAside;
        m_Slots[index].position = static_cast<uint32_t>(m_SetAside.size());
        m_SetAside.push_back(index);
    }
    if (!m_Heap.empty())
        consider(heapKey(m_Heap[0]), m_Heap[0], kInHeap, m_Slots[m_Heap[0]].entry.timeStamp);
    if (!found)
        return false;
    out->hasOther = haveSecond;
    out->other = second;
    // The successor: the least of the other candidates and the next entry of the best's source.
    auto take = [&](const Key& candidate) {
        if (!haveSecond || less(candidate, second))
        {
            second = candidate;
            haveSecond = true;
        }
    };
    if (out->source == kInHeap)
    {
        for (uint32_t child = 1; child <= 2 && child < m_Heap.size(); ++child)
            take(heapKey(m_Heap[child]));
    }
    else
    {
        const Run& run = m_Runs[out->source];
        for (uint32_t i = cursor.run[out->source] + 1; i < run.count; ++i)
            if (run.slots[i].index != kNone)
            {
                take(Key{run.slots[i].time, run.slots[i].sequence});
                break;
            }
    }
    *next = haveSecond ? second : Key{std::numeric_limits<double>::quiet_NaN(), 0};
    return true;
}

// Leaves a hole at item at of the run and moves the run's head past the holes it starts with
// (only when the item was the head: the head is never a hole otherwise).
inline void DelayedCallManager::TakeFromRun(Run& run, uint32_t at)
{
    TakeListItem(run, &RunItem::index, [&run](uint32_t i) -> RunItem& { return run.slots[i]; }, at);
}

// The running entry's state while its call or step runs (what the entries it schedules inherit),
// and its end: the slot is freed unless the call took it for its next entry; true when the call
// passed its clean-up on.
inline void DelayedCallManager::BeginCall(uint32_t index, Run* from, int32_t id, Object* object, uint64_t stamp)
{
    // Out of the pool's count as if freed, but kept for the call's next entry.
    --m_LiveCount;
    m_RunningSlot = index;
    m_RunningRun = from;
    m_RunningID = object != nullptr ? id : 0;
    m_RunningObject = object;
    m_RunningStamp = stamp;
    m_RunningPassedOn = false;
}

inline bool DelayedCallManager::EndCall()
{
    const bool passedOn = m_RunningPassedOn;
    m_RunningPassedOn = false;
    m_RunningID = 0;
    m_RunningObject = nullptr;
    m_RunningRun = nullptr;
    if (m_RunningSlot != kNone)
        ReleaseRunningSlot();
    return passedOn;
}

// Calls a one-shot entry taken out of its place (from: the run it was in, or null). Its slot
// stays allocated for the call's next entry and is freed after the call otherwise; its clean-up
// runs when the call returns 1 unless the call passed it on. False when the walk was ended.
inline __attribute__((always_inline)) bool DelayedCallManager::CallOneShot(uint32_t index, Object* object,
                                                                           uint64_t stamp, Run* from, uint32_t epoch)
{
    const DelayedCall& visited = m_Slots[index].entry;
    const int32_t id = visited.objectInstanceID;
    const DelayedCallFunction call = visited.call;
    const DelayedCallFunction step = m_Slots[index].step;
    void* const userData = visited.userData;
    const DelayedCallCleanup cleanup = visited.cleanup;
    BeginCall(index, from, id, object, stamp);
    int32_t result;
    if (step == nullptr)
        result = call(object, userData);
    else if ((result = step(object, userData)) == kCallAgainNextFrame)
    {
        // The step asked for the next frame (an entry with a step is visited here only when it
        // could not join the next-frame list): scheduled again as the call would have done it.
        if (!CallDelayedAgain(call, userData, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f))
        {
            m_RunningPassedOn = true;
            CallNextFrame(call, step, id, userData, cleanup);
        }
    }
    const bool passedOn = EndCall();
    if (cleanup != nullptr && result == 1 && !passedOn)
        cleanup(userData);
    return m_WalkEpoch == epoch;
}

// --- The next-frame list ------------------------------------------------------------------------

void DelayedCallManager::AppendNextFrame(uint32_t index)
{
    Slot& slot = m_Slots[index];
    const DelayedCall& entry = slot.entry;
    NextFrameList& list = m_NextFrame;
    const bool checked = slot.checked != 0;
    const uint32_t at = PlaceNextFrame();   // (the slot pool does not move)
    list.items[at] = NextFrameItem{entry.time,
                                           slot.sequence,
                                           checked ? slot.object : nullptr,
                                           checked ? slot.unmapStamp : kUncheckedStamp,
                                           entry.userData,
                                           slot.step,
                                           index,
                                           entry.timeStamp,
                                           entry.frame,
                                           entry.objectInstanceID};
    slot.where = kNextFrame;
    slot.position = at;
    ++list.live;
    list.lastTime = entry.time;
}

inline void DelayedCallManager::TakeFromNextFrame(uint64_t at)
{
    NextFrameList& list = m_NextFrame;
    TakeListItem(list, &NextFrameItem::slot, [&list](uint64_t i) -> NextFrameItem& { return list.At(i); }, at);
}

void DelayedCallManager::GrowNextFrame()
{
    // A ring twice the size, each entry at its index's place in it (its slot notes it).
    NextFrameList& list = m_NextFrame;
    const size_t size = list.items.size() < 16 ? 16 : 2 * list.items.size();
    dynamic_array<NextFrameItem> grown(MemLabel::Manager);
    grown.resize(size);
    const uint32_t mask = static_cast<uint32_t>(size - 1);
    for (uint64_t i = list.head; i < list.count; ++i)
    {
        const NextFrameItem& item = list.At(i);
        grown[static_cast<uint32_t>(i) & mask] = item;
        if (item.slot != kNone)
            m_Slots[item.slot].position = static_cast<uint32_t>(i) & mask;
    }
    list.items.swap(grown);
    list.mask = mask;
}

inline uint32_t DelayedCallManager::PlaceNextFrame()
{
    NextFrameList& list = m_NextFrame;
    if (list.count - list.head == list.items.size())
        GrowNextFrame();
    return list.Physical(list.count++);
}

inline const DelayedCallManager::NextFrameItem* DelayedCallManager::NextFrameAt(uint64_t& cursor) const
{
    const NextFrameList& list = m_NextFrame;
    uint64_t c = cursor < list.head ? list.head : cursor;
    while (c < list.count && list.At(c).slot == kNone)
        ++c;
    cursor = c;
    return c < list.count ? &list.At(c) : nullptr;
}

bool DelayedCallManager::StepNextFrameEntries(uint64_t& cursor, double now, int32_t frame, uint32_t epoch,
                                              const Key* bound, bool calling)
{
    NextFrameList& list = m_NextFrame;
    uint64_t c = cursor < list.head ? list.head : cursor;
    bool batchTried = false;   // the batch stopped at entry c at once
    for (;;)
    {
        // Read again for every entry: a step may grow the list or cancel entries.
        const NextFrameItem* items = list.items.data();
        const uint32_t mask = list.mask;
        const uint64_t count = list.count;
        while (c < count && items[static_cast<uint32_t>(c) & mask].slot == kNone)
            ++c;
        if (c >= count)
            break;
        const NextFrameItem& item = items[static_cast<uint32_t>(c) & mask];
        if (bound != nullptr)
        {
            if (!(item.time < bound->time || (item.time == bound->time && item.sequence < bound->sequence)))
                break;
        }
        else if (item.timeStamp == m_UpdateCount || item.time > now)
            break;   // in due order: it and all after it wait (made during this walk, or not due)
        if (!calling || item.timeStamp == m_UpdateCount || frame < item.frame)
        {
            ++c;   // passed: not this stage's, made during this walk or waiting for its frame
            continue;
        }
        // Asks for what the steps a few entries ahead read first (the list itself is read in
        // order, which the processor fetches ahead by itself).
        if (c + kFetchThroughAhead < count)
        {
            const NextFrameItem& ahead = items[static_cast<uint32_t>(c + kFetchThroughAhead) & mask];
            __builtin_prefetch(ahead.userData);
            __builtin_prefetch(ahead.object);
        }
        Object* object = item.object;
        uint64_t stamp = item.unmapStamp;
        const uint64_t unmapCount = Object::GetUnmapCount();
        if (stamp == unmapCount && !batchTried)
        {
            // The common case: this entry and those after it stepped in one loop.
            bool ended = false;
            const uint64_t after = StepNextFrameBatch(c, now, frame, epoch, bound, &ended);
            if (ended)
            {
                cursor = after;
                return false;
            }
            batchTried = after == c;   // it stopped at once: the entry takes the general way
            c = after;
            continue;
        }
        batchTried = false;
        if (stamp != unmapCount)
        {
            // Some id stopped naming its object since the entry was checked: looked up again.
            const int32_t id = item.objectInstanceID;
            object = id != 0 ? Object::IDToPointer(id) : nullptr;
            stamp = unmapCount;
            if (id != 0 && object == nullptr)
            {
                // Its object is gone: dropped, with its clean-up, in its place in the order.
                const uint32_t index = item.slot;
                TakeFromNextFrame(c);
                m_Slots[index].where = kDetached;
                const DelayedCallCleanup cleanup = m_Slots[index].entry.cleanup;
                void* const userData = m_Slots[index].entry.userData;
                FreeSlot(index);
                ++c;
                if (cleanup != nullptr)
                    cleanup(userData);
                if (m_WalkEpoch != epoch)
                {
                    cursor = c;
                    return false;
                }
                continue;
            }
        }
        if (!CallNextFrameEntry(c, object, stamp, epoch))
        {
            cursor = c + 1;
            return false;
        }
        ++c;
    }
    cursor = c;
    return true;
}

// Takes the entry out of the list and calls its step, as CallOneShot calls a one-shot entry: its
// slot is kept for the step's next entry, and a step answering kCallAgainNextFrame appends the
// entry again at the list's end (or, when it cannot go there, schedules it as the call would).
inline __attribute__((always_inline)) bool DelayedCallManager::CallNextFrameEntry(uint64_t at, Object* object,
                                                                                  uint64_t stamp, uint32_t epoch)
{
    const uint32_t index = TakeNextFrameForCall(at, object, stamp);
    const int32_t result = m_Taken.step(object, m_Taken.userData);
    return EndNextFrameCall(index, result, epoch);
}

inline uint32_t DelayedCallManager::TakeNextFrameForCall(uint64_t at, Object* object, uint64_t stamp)
{
    NextFrameList& list = m_NextFrame;
    NextFrameItem& taken = list.At(at);
    const uint32_t index = taken.slot;
    const int32_t id = taken.objectInstanceID;
    // A hole; the head moves past it (the walk passes the holes after it).
    taken.slot = kNone;
    --list.live;
    if (list.head == at)
        list.head = at + 1;
    Slot& slot = m_Slots[index];
    slot.where = kDetached;
    m_Taken = TakenEntry{object, stamp, taken.userData, taken.step, slot.entry.call, slot.entry.cleanup, id, index};
    BeginCall(index, nullptr, id, object, stamp);
    return index;
}

inline bool DelayedCallManager::EndNextFrameCall(uint32_t index, int32_t result, uint32_t epoch)
{
    NextFrameList& list = m_NextFrame;
    const TakenEntry taken = m_Taken;
    Object* const object = taken.object;
    void* const userData = taken.userData;
    const DelayedCallFunction step = taken.step;
    const DelayedCallCleanup cleanup = taken.cleanup;
    const int32_t id = taken.id;
    if (result == kCallAgainNextFrame)
    {
        const DelayedCallClock clock = gClockSource();
        const double time = clock.frameTime;   // a next-frame entry's time: the frame time, no delay
        if (m_RunningSlot == index && object != nullptr && time >= list.lastTime) [[likely]]
        {
            // Still its own slot: the same entry again at the list's end, object and check kept.
            // Its clean-up passes on with the slot, so the call ends here, with nothing to free.
            ++m_LiveCount;
            const uint32_t placed = PlaceNextFrame();
            list.items[placed] = NextFrameItem{time, m_NextSequence++, object, taken.stamp, userData, step, index,
                                               m_UpdateCount, clock.frameCount + 1, id};
            ++list.live;
            list.lastTime = time;
            Slot& again = m_Slots[index];
            again.where = kNextFrame;
            again.position = placed;
            m_RunningSlot = kNone;
            m_RunningPassedOn = false;
            m_RunningID = 0;
            m_RunningObject = nullptr;
            m_RunningRun = nullptr;
            return m_WalkEpoch == epoch;
        }
        m_RunningPassedOn = true;
        if (!CallDelayedAgain(taken.call, userData, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f))
            CallNextFrame(taken.call, step, id, userData, cleanup);
    }
    const bool passedOn = EndCall();
    if (cleanup != nullptr && result == 1 && !passedOn)
        cleanup(userData);
    return m_WalkEpoch == epoch;
}

void DelayedCallManager::TakeBatchEntry()
{
    m_InNextFrameBatch = false;
    NextFrameList& list = m_NextFrame;
    const uint64_t at = list.Logical(static_cast<uint32_t>(m_BatchItem - list.items.data()));
    m_BatchAt = at;
    if (m_BatchInPlace)
        MoveSteppedToEnd(m_BatchFirst, at);
    const NextFrameItem& item = list.At(at);
    ++m_LiveCount;   // the batch's one out of the count passes to the entry taken
    TakeNextFrameForCall(at, item.object, item.unmapStamp);
}

// A batch's step; an exception leaves it as it leaves a general step: taken, its state set for
// the walk's end.
inline int32_t DelayedCallManager::CallBatchStep(const NextFrameItem& item)
{
    try
    {
        return item.step(item.object, item.userData);
    }
    catch (...)
    {
        if (m_InNextFrameBatch)
            TakeBatchEntry();
        throw;
    }
}

// The installed batch stepper, left by an exception as a batch's step is.
inline void DelayedCallManager::CallBatchStepper(DelayedCallNextFrameBatch& batch)
{
    try
    {
        gBatchStepper(batch);
    }
    catch (...)
    {
        if (m_InNextFrameBatch)
            TakeBatchEntry();
        throw;
    }
}

// After a batch's step that did not only ask again (it asked the manager something, and so took
// its state then, or ends its entry): it ends as in the general walk, and the batch with it.
// False when the walk was ended.
bool DelayedCallManager::EndBatchStep(uint32_t index, int32_t result, uint32_t epoch)
{
    if (m_InNextFrameBatch)
        TakeBatchEntry();
    return EndNextFrameCall(index, result, epoch);
}

// The stepped entries of a batch that re-yields in place, [from, to), copied to the list's end in
// their order (holes where they were): where a copying batch would have put them, once an entry
// that keeps its older key is left after them (the batch stopped short, or a step asks the
// manager something, which may make entries that are to come after them).
void DelayedCallManager::MoveSteppedToEnd(uint64_t from, uint64_t to)
{
    NextFrameList& list = m_NextFrame;
    for (uint64_t i = from; i < to; ++i)
    {
        const NextFrameItem item = list.At(i);   // (placing may grow the ring)
        if (item.slot == kNone)
            continue;
        TakeFromNextFrame(i);
        const uint32_t placed = PlaceNextFrame();
        list.items[placed] = item;
        ++list.live;
        list.lastTime = item.time;
        m_Slots[item.slot].position = placed;
    }
}

// The common frame: every step resumes its coroutine, which yields null again. An entry is
// stepped here only when the general walk would step it with its stored check (due, of an earlier
// walk, its frame come, the unmap count unchanged). When no entry in use follows the batch in the
// list, a re-yield keeps its place and only its key, stamp and frame are written (its slot's
// position stays right): the list stays in due order as long as the batch runs to its end. Else,
// and when the batch stops short, each re-yield is a copy at the ring's end (the ring having room
// for it). The pool's count is one less for the whole batch, as for the entry being called.
uint64_t DelayedCallManager::StepNextFrameBatch(uint64_t c, double now, int32_t frame, uint32_t epoch, const Key* bound,
                                                bool* ended)
{
    NextFrameList& list = m_NextFrame;
    const DelayedCallClock clock = gClockSource();
    const double time = clock.frameTime;
    if (!(time >= list.lastTime))
        return c;   // the clocks went back: the general walk schedules the copies
    const int32_t nextFrame = clock.frameCount + 1;
    const int32_t updateCount = m_UpdateCount;
    // The ring moves only when it grows, which a copy never makes it do here (see below), and the
    // other entry points leave the batch first; so do its head and end.
    NextFrameItem* const items = list.items.data();
    const uint32_t mask = list.mask;
    uint64_t head = list.head;
    uint64_t count = list.count;
    // Copies the ring takes before it would have to grow (it does not here): one fewer for each
    // entry stepped behind the head.
    uint64_t room = list.items.size() - (count - head);
    // The entries of the batch end before the first one not due, not before the bound or made
    // during this walk; holes keep their keys and stamps, and the list is in due order and in
    // order of making, so it is found by halving (the copies made here go after all of them).
    auto inBatch = [&](const NextFrameItem& item) {
        return item.timeStamp != updateCount &&
               (bound != nullptr ? item.time < bound->time || (item.time == bound->time && item.sequence < bound->sequence)
                                 : !(item.time > now));
    };
    uint64_t end = count;
    if (c < end && !inBatch(items[static_cast<uint32_t>(end - 1) & mask]))
    {
        uint64_t low = c;
        while (low < end)
        {
            const uint64_t middle = low + (end - low) / 2;
            if (inBatch(items[static_cast<uint32_t>(middle) & mask]))
                low = middle + 1;
            else
                end = middle;
        }
    }
    uint64_t after = end;
    while (after < count && items[static_cast<uint32_t>(after) & mask].slot == kNone)
        ++after;
    const bool inPlace = after == count;
    const uint64_t first = c;
    bool stepped = false;
    --m_LiveCount;
    m_InNextFrameBatch = true;
    m_BatchInPlace = inPlace;
    m_BatchFirst = first;
    if (inPlace)
    {
        // Again next frame, each where it is: the ring walked as at most two runs of its array.
        NextFrameItem* const arrayEnd = items + list.items.size();
        // What the installed stepper reads; it stops at an entry it leaves to this loop, which
        // steps that one itself before handing it the rest.
        DelayedCallNextFrameBatch batch{nullptr, nullptr, &m_BatchItem, &m_InNextFrameBatch, &m_NextSequence,
                                        time, updateCount, nextFrame, frame, kDelayedCallNotStepped, false};
        const NextFrameItem* leftByStepper = nullptr;
        while (c < end)
        {
            NextFrameItem* const run = items + (static_cast<uint32_t>(c) & mask);
            NextFrameItem* const stop = end - c < static_cast<uint64_t>(arrayEnd - run) ? run + (end - c) : arrayEnd;
            NextFrameItem* item = run;
            while (item != stop)
            {
                const uint32_t index = item->slot;
                if (index == kNone)
                {
                    ++item;
                    continue;
                }
                if (frame < item->frame || item->unmapStamp != Object::GetUnmapCount()) [[unlikely]]
                {
                    // The general walk passes it or looks its object up again: the re-yields
                    // before it go after it.
                    c += static_cast<uint64_t>(item - run);
                    MoveSteppedToEnd(first, c);
                    goto left;
                }
                if (item->step == gBatchStep && item != leftByStepper) [[likely]]
                {
                    batch.item = item;
                    batch.end = stop;
                    CallBatchStepper(batch);
                    stepped |= batch.reYielded;
                    if (batch.result != kDelayedCallNotStepped) [[unlikely]]
                    {
                        *ended = !EndBatchStep(m_InNextFrameBatch ? batch.item->slot : m_Taken.slot, batch.result,
                                               epoch);   // (the ring may have moved)
                        return m_BatchAt + 1;
                    }
                    // The run's end, or an entry left to this loop, which steps it itself.
                    leftByStepper = item = batch.item;
                    continue;
                }
                if (arrayEnd - item > static_cast<ptrdiff_t>(kFetchThroughAhead))
                    __builtin_prefetch(item[kFetchThroughAhead].userData);
                m_BatchItem = item;
                const int32_t result = CallBatchStep(*item);
                if (result != kCallAgainNextFrame || !m_InNextFrameBatch) [[unlikely]]
                {
                    *ended = !EndBatchStep(index, result, epoch);   // (the ring may have moved)
                    return m_BatchAt + 1;
                }
                item->time = time;
                item->sequence = m_NextSequence++;
                item->timeStamp = updateCount;
                item->frame = nextFrame;
                stepped = true;
                ++item;
            }
            c += static_cast<uint64_t>(stop - run);
        }
    }
    else
    {
        for (; c < end; ++c)
        {
            NextFrameItem& item = items[static_cast<uint32_t>(c) & mask];
            const uint32_t index = item.slot;
            if (index == kNone)
                continue;
            if (frame < item.frame || item.unmapStamp != Object::GetUnmapCount() || room == 0) [[unlikely]]
                break;   // the general walk passes it, looks its object up again or grows the ring
            // Asks for what the step a few entries ahead reads first (the list itself is read in
            // order, which the processor fetches ahead by itself; past its end the pointer is only
            // asked for, never read).
            __builtin_prefetch(items[static_cast<uint32_t>(c + kFetchThroughAhead) & mask].userData);
            m_BatchItem = &item;
            const int32_t result = CallBatchStep(item);
            if (result != kCallAgainNextFrame || !m_InNextFrameBatch) [[unlikely]]
            {
                *ended = !EndBatchStep(index, result, epoch);   // (the item may have moved)
                return c + 1;
            }
            // Again next frame: the copy at the end (the ring had room, checked above), a hole here.
            const uint32_t placed = static_cast<uint32_t>(count) & mask;
            list.count = ++count;
            NextFrameItem& copy = items[placed];
            std::memcpy(&copy, &item, sizeof copy);
            copy.time = time;
            copy.sequence = m_NextSequence++;
            copy.timeStamp = updateCount;
            copy.frame = nextFrame;
            item.slot = kNone;
            if (head == c)
                list.head = head = c + 1;
            else
                --room;
            m_Slots[index].position = placed;
            list.lastTime = time;   // (also when a later step leaves the batch early)
        }
    }
left:
    if (stepped)
        list.lastTime = time;
    m_InNextFrameBatch = false;
    ++m_LiveCount;
    return c;
}

void DelayedCallManager::Update(uint32_t modeMask)
{
    LeaveNextFrameBatch();
    const DelayedCallClock clock = gClockSource();
    const double now = clock.currentTime;
    const int32_t frame = clock.frameCount;
    ++m_UpdateCount;
    // A walk under way (this one is nested in one of its calls) ends when this one does; what it
    // set aside is back in the heap for this one to see.
    ReturnSetAside();
    const uint32_t epoch = ++m_WalkEpoch;
    struct WalkScope
    {
        DelayedCallManager& manager;
        int32_t runningID;
        Object* runningObject;
        uint64_t runningStamp;
        uint32_t runningSlot;
        bool runningPassedOn;
        Run* runningRun;
        TakenEntry taken;
        DelayedCallManager* calling;
        explicit WalkScope(DelayedCallManager& m)
            : manager(m),
              runningID(m.m_RunningID),
              runningObject(m.m_RunningObject),
              runningStamp(m.m_RunningStamp),
              runningSlot(m.m_RunningSlot),
              runningPassedOn(m.m_RunningPassedOn),
              runningRun(m.m_RunningRun),
              taken(m.m_Taken),
              calling(gCalling)
        {
            ++manager.m_WalkDepth;
            manager.m_RunningSlot = kNone;
            manager.m_RunningRun = nullptr;
            gCalling = GetDelayedCallManager() == &manager ? &manager : nullptr;
        }
        ~WalkScope()
        {
            manager.ReleaseRunningSlot();
            manager.m_RunningID = runningID;
            manager.m_RunningObject = runningObject;
            manager.m_RunningStamp = runningStamp;
            manager.m_RunningSlot = runningSlot;
            manager.m_RunningPassedOn = runningPassedOn;
            manager.m_RunningRun = runningRun;
            manager.m_Taken = taken;
            gCalling = calling;
            manager.ReturnSetAside();
            if (--manager.m_WalkDepth == 0)
                manager.SqueezeRuns();
        }
    } scope(*this);

    Cursor cursor;
    for (uint32_t r = 0; r < kRunCount; ++r)
        cursor.run[r] = m_Runs[r].head;
    // The walk visits the entries from the earliest on. Before each visit it notes the key of the
    // entry that follows; the next visit is the first entry not before that key, so entries that
    // the calls make behind it wait for a later walk, and cancelled ones are never visited.
    Key key{-std::numeric_limits<double>::infinity(), 0};
    // The next-frame list is merged in by the same order: its entries due before the other
    // entries' next candidate are stepped in one batch.
    const bool nextFrameDue = (modeMask & (kRunDynamicFrameRate | kWaitForNextFrame)) != 0;
    uint64_t nextFrameCursor = m_NextFrame.head;
    bool othersDone = false;   // no other entry is due in this walk any more
    for (;;)
    {
        if (othersDone || (m_Heap.empty() && m_UsedRuns == 0))
        {
            if (nextFrameDue)
                StepNextFrameEntries(nextFrameCursor, now, frame, epoch, nullptr, true);
            break;
        }
        // The next-frame entry not yet passed (due or not): it comes next when it is before the
        // other entries' candidate, and bounds the next visit after theirs as their own successor
        // does.
        Key nextFrameKey{std::numeric_limits<double>::quiet_NaN(), 0};
        if (const NextFrameItem* item = NextFrameAt(nextFrameCursor))
            nextFrameKey = Key{item->time, item->sequence};
        if (std::isnan(nextFrameKey.time) && m_Heap.empty() && m_UsedRuns != 0 &&
            (m_UsedRuns & (m_UsedRuns - 1)) == 0)
        {
            // One run and nothing else (every coroutine waiting for the next frame, say): the run
            // is in due order, so its entries are taken one after the other without the merge.
            // Entries made during this walk are at its end; the first of them ends the walk.
            const uint32_t r = static_cast<uint32_t>(__builtin_ctz(m_UsedRuns));
            Run& run = m_Runs[r];
            uint32_t c = cursor.run[r] < run.head ? run.head : cursor.run[r];
            {
                const RunItem* items = run.slots.data();
                while (c < run.count && (items[c].index == kNone || items[c].time < key.time ||
                                         (items[c].time == key.time && items[c].sequence < key.sequence)))
                    ++c;
            }
            bool ended = false;
            for (;;)
            {
                // Read again for every entry: a call may grow the run.
                const RunItem* items = run.slots.data();
                while (c < run.count && items[c].index == kNone)
                    ++c;
                cursor.run[r] = c;
                if (c >= run.count || items[c].time > now || items[c].timeStamp == m_UpdateCount)
                {
                    ended = true;
                    break;
                }
                // What follows the entry before its call. A hole keeps its key, and between it and
                // the next live entry of the run there is none, so the item after this one (hole
                // or not) bounds the merge as that live entry's key would (see above); with none,
                // nothing followed and the walk ends after this visit.
                const bool last = c + 1 >= run.count;
                FetchAhead(run, c);
                const uint32_t index = items[c].index;
                Slot& slot = m_Slots[index];
                const DelayedCall& visited = slot.entry;
                bool going;
                if ((visited.mode & modeMask) != 0 && visited.timeStamp != m_UpdateCount && frame >= visited.frame &&
                    !visited.repeat && visited.objectInstanceID != 0 && slot.checked != 0 &&
                    slot.unmapStamp == Object::GetUnmapCount())
                {
                    // The common visit, a due one-shot entry whose object is known alive: what Visit
                    // does for it, with the entry's place in the run known.
                    TakeFromRun(run, c);
                    slot.where = kDetached;
                    going = CallOneShot(index, slot.object, slot.unmapStamp, &run, epoch);
                }
                else
                    going = Visit(index, modeMask, frame, epoch, cursor);
                if (!going || last)
                {
                    ended = true;   // the walk was ended, or nothing followed the visited entry
                    break;
                }
                ++c;
                if (!(m_Heap.empty() && m_UsedRuns == (1u << r)))
                {
                    // The visit made entries elsewhere: the merge goes on.
                    key = Key{run.slots[c].time, run.slots[c].sequence};
                    break;
                }
            }
            if (ended)
                break;
            continue;
        }
        Candidate candidate;
        Key next;
        if (!NextCandidate(cursor, key, &candidate, &next) || candidate.key.time > now)
        {
            othersDone = true;
            continue;
        }
        if (!std::isnan(nextFrameKey.time) &&
            (nextFrameKey.time < candidate.key.time ||
             (nextFrameKey.time == candidate.key.time && nextFrameKey.sequence < candidate.key.sequence)))
        {
            if (!StepNextFrameEntries(nextFrameCursor, now, frame, epoch, &candidate.key, nextFrameDue))
                break;
            continue;
        }
        const uint32_t index = candidate.index;
        if (candidate.timeStamp == m_UpdateCount && candidate.source != kInHeap)
        {
            // Made during this walk, and so is everything after it in its run (runs grow at their
            // end): all of them are visited only to wait, so the walk passes every one before the
            // other sources' next candidate at once; with none, nothing more is due.
            if (!candidate.hasOther)
            {
                othersDone = true;
                continue;
            }
            Run& run = m_Runs[candidate.source];
            const RunItem* items = run.slots.data();
            uint32_t low = cursor.run[candidate.source];
            uint32_t high = run.count;
            while (low < high)
            {
                const uint32_t middle = low + (high - low) / 2;
                const RunItem& item = items[middle];
                if (item.time < candidate.other.time ||
                    (item.time == candidate.other.time && item.sequence < candidate.other.sequence))
                    low = middle + 1;
                else
                    high = middle;
            }
            cursor.run[candidate.source] = low;
            key = candidate.other;
            continue;
        }
        if (candidate.source != kInHeap)
            FetchAhead(m_Runs[candidate.source], cursor.run[candidate.source]);
        if (!Visit(index, modeMask, frame, epoch, cursor))
            break;   // a nested walk or ClearAll ended this walk
        if (!std::isnan(nextFrameKey.time) &&
            (std::isnan(next.time) || nextFrameKey.time < next.time ||
             (nextFrameKey.time == next.time && nextFrameKey.sequence < next.sequence)))
            next = nextFrameKey;
        if (std::isnan(next.time))
        {
            othersDone = true;   // nothing followed the visited entry
            continue;
        }
        key = next;
    }
}

void DelayedCallManager::FetchAhead(const Run& run, uint32_t c)
{
    // Asks for the entries a few places ahead in the run, and for what their calls read first
    // (their user data and object), while this one is handled.
    const uint32_t size = run.count;
    if (c + kFetchAhead < size && run.slots[c + kFetchAhead].index != kNone)
        __builtin_prefetch(&m_Slots[run.slots[c + kFetchAhead].index]);
    if (c + kFetchThroughAhead < size && run.slots[c + kFetchThroughAhead].index != kNone)
    {
        const Slot& ahead = m_Slots[run.slots[c + kFetchThroughAhead].index];
        if (ahead.entry.userData != nullptr)
            __builtin_prefetch(ahead.entry.userData);
        if (ahead.checked != 0)
            __builtin_prefetch(ahead.object);
    }
}

bool DelayedCallManager::Visit(uint32_t index, uint32_t modeMask, int32_t frame, uint32_t epoch, Cursor& cursor)
{
    Slot& slot = m_Slots[index];
    const DelayedCall& visited = slot.entry;
    if ((visited.mode & modeMask) == 0 || visited.timeStamp == m_UpdateCount || frame < visited.frame)
    {
        if (slot.where == kInHeap)
        {
            HeapRemoveAt(slot.position);
            slot.where = kSetAside;
            slot.position = static_cast<uint32_t>(m_SetAside.size());
            m_SetAside.push_back(index);
        }
        else
            cursor.run[slot.where] = slot.position - m_Runs[slot.where].base + 1;
        return true;
    }
    if (!visited.repeat)
    {
        // A one-shot entry: only what its call needs is kept, as the call may reuse the slot.
        const int32_t id = visited.objectInstanceID;
        void* const userData = visited.userData;
        const DelayedCallCleanup cleanup = visited.cleanup;
        Object* object = id != 0 ? ResolveObject(slot) : nullptr;
        if (id != 0 && object == nullptr)
        {
            Detach(index);
            FreeSlot(index);
            if (cleanup != nullptr)
                cleanup(userData);
            return m_WalkEpoch == epoch;
        }
        const uint64_t stamp = slot.unmapStamp;
        Run* from = nullptr;
        if (slot.where < kRunCount)
        {
            // Detach from its run: a hole, the run's head moved past the holes it starts with
            // (only when the entry was the head: the head is never a hole otherwise).
            from = &m_Runs[slot.where];
            TakeFromRun(*from, slot.position - from->base);
            slot.where = kDetached;
        }
        else
            Detach(index);
        return CallOneShot(index, object, stamp, from, epoch);
    }
    const DelayedCall entry = visited;
    Object* object = entry.objectInstanceID != 0 ? ResolveObject(slot) : nullptr;
    const uint64_t stamp = slot.unmapStamp;
    if (entry.objectInstanceID != 0 && object == nullptr)
    {
        Detach(index);
        FreeSlot(index);
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
        return m_WalkEpoch == epoch;
    }
    // A repeating entry: its next time is a new entry, scheduled before this one's call.
    const uint32_t copy = AllocateSlot();
    Slot& updated = m_Slots[copy];   // the pool may have moved: no reference held across
    updated.entry = entry;
    updated.entry.time += entry.repeatRate;
    if (entry.mode & kWaitForNextFrame)
        updated.entry.frame = frame + 1;
    updated.object = object;
    updated.unmapStamp = stamp;
    updated.checked = object != nullptr ? 1 : 0;
    LinkToObject(copy);
    Insert(copy, std::numeric_limits<float>::quiet_NaN());
    Detach(index);
    FreeSlot(index);
    m_RunningID = object != nullptr ? entry.objectInstanceID : 0;
    m_RunningObject = object;
    m_RunningStamp = stamp;
    entry.call(object, entry.userData);
    m_RunningID = 0;
    m_RunningObject = nullptr;
    ReleaseRunningSlot();
    return m_WalkEpoch == epoch;
}

void DelayedCallManager::ClearAll()
{
    LeaveNextFrameBatch();
    dynamic_array<uint32_t> order(MemLabel::TempAlloc);
    for (uint32_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].where < kRunCount || m_Slots[i].where == kInHeap || m_Slots[i].where == kSetAside ||
            m_Slots[i].where == kNextFrame)
            order.push_back(i);
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return Before(a, b); });
    dynamic_array<DelayedCall> entries(MemLabel::TempAlloc);
    entries.reserve(order.size());
    for (const uint32_t index : order)
    {
        entries.push_back(m_Slots[index].entry);
        Detach(index);
        FreeSlot(index);
    }
    ++m_WalkEpoch;   // a walk under way ends here
    for (DelayedCall& entry : entries)
    {
        if (entry.mode & kCallOnClearAll)
        {
            Object* object = entry.objectInstanceID != 0 ? Object::IDToPointer(entry.objectInstanceID) : nullptr;
            if (object != nullptr)
                entry.call(object, entry.userData);
        }
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
}

DelayedCallManager* GetCallingDelayedCallManager()
{
    return gCalling;
}

DelayedCallManager* GetDelayedCallManager()
{
    Object* manager = GetGameManagerIfExists(kDelayedCallManager);
    return manager != nullptr && manager->Is<DelayedCallManager>() ? static_cast<DelayedCallManager*>(manager) : nullptr;
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return;
    manager->CallDelayed(&DestroyDelayedCallback, object != nullptr ? object->GetInstanceID() : 0, nullptr, nullptr,
                         kDelayedDestructionMode, delay, 0.0f);
}
