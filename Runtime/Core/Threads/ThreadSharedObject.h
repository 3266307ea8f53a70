#pragma once
// Base of objects shared between threads: a virtual destructor and a 32-bit reference count
// that starts at 1. Each new holder calls Retain; each holder that lets go calls Release,
// and the release that brings the count to zero runs the virtual destructor and frees the
// object with its memory label. Objects are made with VEXRA_NEW(T, label)(...).
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemoryLabel label = MemLabel::Default) : m_RefCount(1), m_MemLabel(label) {}
    virtual ~ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    // Atomic increment.
    void Retain() { __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_RELAXED); }
    // count holders at once (count >= 1), with one atomic add.
    void RetainMany(int32_t count) { __atomic_add_fetch(&m_RefCount, count, __ATOMIC_RELAXED); }
    // Atomic decrement; at zero destroys the object and frees it with the given label.
    void Release(MemoryLabel label) { ReleaseMany(1, label); }
    // The same with the label recorded at construction.
    void Release() { ReleaseMany(1, m_MemLabel); }
    // count holders let go at once (count >= 1), with one atomic subtraction.
    void ReleaseMany(int32_t count) { ReleaseMany(count, m_MemLabel); }

    int32_t GetRefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_ACQUIRE); }
    MemoryLabel GetMemoryLabel() const { return m_MemLabel; }

private:
    void ReleaseMany(int32_t count, MemoryLabel label);

    int32_t m_RefCount;   // accessed atomically
    MemoryLabel m_MemLabel;
};

// References that one thread takes to and lets go of a few shared records in a burst, counted
// here and applied with one atomic operation per record, so that threads doing so at the same
// time do not pass each record's count line between processors once per reference, and a thread
// letting go of thousands does not pay one locked instruction each.
//
//     ThreadSharedReferenceTally tally;
//     for (...) node.data = tally.Retain(mesh.m_Data);   // counted, not yet applied
//     tally.Apply();                                     // before anyone else may release them
//
// Until Apply the records' counts lag behind: a record the tally holds references for must stay
// alive by other means meanwhile (its owner keeps its own reference), and a record let go of here
// is destroyed (when the count reaches 0) only in Apply. Four records are counted at a time
// (up to kMaxSlots when made with more slots: a burst that cycles through more records, such as
// a scene's materials, would otherwise apply a count at nearly every reference); one record more
// applies the oldest slot's count. One thread only; the destructor applies what is left.
class ThreadSharedReferenceTally
{
public:
    enum { kDefaultSlots = 4, kMaxSlots = 16 };
    // slots: records counted at a time, clamped to 1..kMaxSlots.
    explicit ThreadSharedReferenceTally(int32_t slots = kDefaultSlots)
        : m_SlotCount(slots < 1 ? 1 : (slots > kMaxSlots ? kMaxSlots : slots))
    {
    }
    ~ThreadSharedReferenceTally() { Apply(); }
    ThreadSharedReferenceTally(const ThreadSharedReferenceTally&) = delete;
    ThreadSharedReferenceTally& operator=(const ThreadSharedReferenceTally&) = delete;

    // Counts one reference to record (null is ignored) and answers record.
    template <class T>
    T* Retain(T* record)
    {
        if (record != nullptr)
            Count(record, 1);
        return record;
    }
    // Counts one reference let go of (null is ignored).
    void Release(ThreadSharedObject* record)
    {
        if (record != nullptr)
            Count(record, -1);
    }
    // Adds every pending count to its record (destroying those it brings to 0).
    void Apply();

private:
    // The slots are found through a small open-addressed index (linear probing, at most half
    // full): a record already in a slot is counted after a probe or two, not a walk of the slots.
    // The rest takes a slot out of line.
    enum { kIndexSize = 2 * kMaxSlots };
    static_assert(kIndexSize == 32, "Bucket answers 5 bits");
    static uint32_t Bucket(const ThreadSharedObject* record)
    {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(record) * 0x9E3779B97F4A7C15ull) >> 59);
    }
    void Count(ThreadSharedObject* record, int32_t delta)
    {
        for (uint32_t bucket = Bucket(record);; bucket = (bucket + 1) & (kIndexSize - 1))
        {
            const uint32_t entry = m_Index[bucket];
            if (entry == 0)
                break;
            if (m_Records[entry - 1] == record)
            {
                m_Counts[entry - 1] += delta;
                return;
            }
        }
        TakeSlot(record, delta);
    }
    void TakeSlot(ThreadSharedObject* record, int32_t delta);
    void Unindex(int32_t slot);
    static void ApplyCount(ThreadSharedObject* record, int32_t count);

    ThreadSharedObject* m_Records[kMaxSlots] = {};
    int32_t m_Counts[kMaxSlots] = {};
    uint8_t m_Index[kIndexSize] = {};   // slot + 1 of the record hashed here, 0 for none
    int32_t m_SlotCount;
    int32_t m_NextEviction = 0;
};

// Copy-on-write for records shared this way: when others hold *record too (its count is not 1),
// replaces it with a private copy made with label (T's copy constructor) and releases the shared
// one; a record held once is left as it is. Answers the record to write to.
template <class T>
T* UnshareThreadSharedObject(T*& record, MemoryLabel label)
{
    if (record->GetRefCount() == 1)
        return record;
    T* copy = VEXRA_NEW(T, label)(*record);
    record->Release();
    record = copy;
    return copy;
}
