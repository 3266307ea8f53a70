#pragma once
// VersionedHandleTable hands out 32-bit handles: a 24-bit index and, in the top byte, the slot's
// generation, which grows on every reuse so that a stale handle to a reused slot is rejected.
// Entry 0 is reserved. Generations wrap after 256 reuses of a slot. No lock.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class VersionedHandleTable
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint32_t kGenerationShift = 24;

    explicit VersionedHandleTable(MemoryLabel label = MemLabel::DynamicArray);
    ~VersionedHandleTable();
    VersionedHandleTable(const VersionedHandleTable&) = delete;
    VersionedHandleTable& operator=(const VersionedHandleTable&) = delete;

    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    void Free(uint32_t handle) { FreeIndex(handle & kIndexMask); }
    void FreeIndex(uint32_t index);
    // Frees every entry in use.
    void FreeAll();
    bool IsValid(uint32_t handle) const;

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
