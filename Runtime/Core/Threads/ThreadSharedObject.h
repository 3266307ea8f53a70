#pragma once
// Base of objects shared between threads: a virtual destructor and a 32-bit reference count
// that starts at 1. Each new holder calls Retain; each holder that lets go calls Release,
// and the release that brings the count to zero runs the virtual destructor and frees the
// object with its memory label. Objects are made with VEXRA_NEW(T, label)(...).
#include <cstdint>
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
    // Atomic decrement; at zero destroys the object and frees it with the given label.
    void Release(MemoryLabel label);
    // The same with the label recorded at construction.
    void Release() { Release(m_MemLabel); }

    int32_t GetRefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_ACQUIRE); }
    MemoryLabel GetMemoryLabel() const { return m_MemLabel; }

private:
    int32_t m_RefCount;   // accessed atomically
    MemoryLabel m_MemLabel;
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
