#pragma once
// Debug allocator: every block lives in its own anonymous mapping whose last page is a guard
// page, the block placed as late as its alignment allows, so an overrun faults at once.
// Regions are cut in rising order out of large inaccessible reservations of address space; a
// freed region is made inaccessible again rather than unmapped, so its addresses are never
// handed out again (a use after free faults too) and no other mapping can land there.
#include <atomic>
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

class DebugAllocator : public BaseAllocator
{
public:
    enum GuardMode : int32_t
    {
        kGuardNone = 0,        // guard page stays writable
        kGuardReadOnly = 1,    // writes past the block fault
        kGuardNoAccess = 2,    // any access past the block faults
    };
    enum : uint32_t { kGuardWord = 0x0D09F00D };

    explicit DebugAllocator(const char* name);
    ~DebugAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool DeallocateIfOwned(void* block) override;
    bool Owns(const void* block) const override;
    size_t BlockSize(const void* block) const override;

    void SetGuardMode(int32_t mode) { m_GuardMode = mode; }
    int32_t GetGuardMode() const { return m_GuardMode; }
    size_t PageSize() const { return m_PageSize; }

private:
    struct Header
    {
        uint64_t size;
        uint16_t offset;      // block - region start
        uint16_t slack;       // region size - size
        uint32_t guard;
    };
    static_assert(sizeof(Header) == 16);

    void* MapRegion(size_t regionSize);
    void ReleaseOwned(void* block);

    enum : size_t { kReservationBytes = size_t(16) << 30 };

    size_t m_PageSize;
    size_t m_Granularity;
    int32_t m_GuardMode = kGuardNoAccess;
    Mutex m_Mutex;
    uintptr_t m_NextAddress = 0;
    uintptr_t m_ReservationEnd = 0;
    AddressBitmap m_Map;
};
