/*
 * Gives each block a private region of pages, described by a 16-byte header just in front of the
 * block. Allocate sizes the region, MapRegion takes its addresses from the current reservation and
 * sets up the guard page, and the block's address then goes into m_Map. That map decides
 * ownership: a header is read only after the map has confirmed or given up the address. The mutex
 * covers only the handing out of addresses.
 */
#include "Runtime/Core/Allocator/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
inline size_t AlignUp(size_t x, size_t a) { return (x + a - 1) & ~(a - 1); }
inline size_t AlignDown(size_t x, size_t a) { return x & ~(a - 1); }
}

DebugAllocator::DebugAllocator(const char* name) : BaseAllocator(name)
{
    const long page = sysconf(_SC_PAGESIZE);
    m_PageSize = page > 0 ? size_t(page) : 4096;
    m_Granularity = m_PageSize;
}

// Live regions stay mapped for whoever still holds them.
DebugAllocator::~DebugAllocator() = default;

void* DebugAllocator::MapRegion(size_t regionSize)
{
    uintptr_t wanted = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        // One inaccessible page separates neighbouring regions, so an underrun faults as well.
        const size_t step = AlignUp(regionSize + m_PageSize, m_Granularity);
        if (m_NextAddress == 0 || m_ReservationEnd - m_NextAddress < step)
        {
            const size_t bytes = step > size_t(kReservationBytes) ? AlignUp(step, m_Granularity) : size_t(kReservationBytes);
            void* reservation = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (reservation == MAP_FAILED)
                return nullptr;
            // The first page is left out so that the first region also has an inaccessible page in
            // front.
            m_NextAddress = reinterpret_cast<uintptr_t>(reservation) + m_PageSize;
            m_ReservationEnd = reinterpret_cast<uintptr_t>(reservation) + bytes;
            if (m_ReservationEnd - m_NextAddress < step)
                return nullptr;
        }
        wanted = m_NextAddress;
        m_NextAddress += step;
    }
    // The range is already this call's alone, so no lock is needed; MAP_FIXED replaces that part
    // of the reservation with usable memory.
    void* region = mmap(reinterpret_cast<void*>(wanted), regionSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (region == MAP_FAILED)
        return nullptr;
    char* guard = static_cast<char*>(region) + regionSize - m_PageSize;
    if (m_GuardMode == kGuardNoAccess)
    {
        mprotect(guard, m_PageSize, PROT_NONE);
        madvise(guard, m_PageSize, MADV_DONTNEED);
    }
    else if (m_GuardMode == kGuardReadOnly)
        mprotect(guard, m_PageSize, PROT_READ);
    return region;
}

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    size_t regionSize;
    // With 4096-byte pages, 100 bytes at alignment 16 give 8323, cut to 8192 below. The cut still
    // leaves at least size + alignment + 16 bytes before the guard page, enough for the header and
    // for moving the block down to its alignment.
    if (__builtin_add_overflow(size, alignment + 2 * m_PageSize + 15, &regionSize))
        return nullptr;
    regionSize = AlignDown(regionSize, m_PageSize);
    // The header's 16-bit fields bound the slack in front of the block; larger alignments are
    // refused rather than recorded wrongly.
    if (regionSize - size >= 65536)
        return nullptr;
    char* region = static_cast<char*>(MapRegion(regionSize));
    if (region == nullptr)
        return nullptr;
    const uintptr_t end = AlignDown(reinterpret_cast<uintptr_t>(region) + regionSize, m_PageSize) - m_PageSize;
    // In that example end is 4096 bytes into the region and the block starts at 3984, so 12 bytes
    // lie between its end and the guard page.
    char* block = reinterpret_cast<char*>(AlignDown(end - size, alignment));
    Header header;
    header.size = size;
    header.offset = uint16_t(block - region);
    header.slack = uint16_t(regionSize - size);
    header.guard = kGuardWord;
    memcpy(block - sizeof(Header), &header, sizeof(Header));
    if (!m_Map.Insert(block))
    {
        mmap(region, regionSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
        return nullptr;
    }
    AtomicRegisterAllocation(size, regionSize - size, regionSize);
    return block;
}

void DebugAllocator::ReleaseOwned(void* block)
{
    // The header must be read before the remapping destroys it; size plus slack restores the
    // region size, 100 + 8092 = 8192.
    Header header;
    memcpy(&header, static_cast<char*>(block) - sizeof(Header), sizeof(Header));
    const size_t regionSize = header.size + header.slack;
    AtomicRegisterDeallocation(header.size, regionSize - header.size, regionSize);
    // Back to an inaccessible reservation: the memory goes back to the system, the addresses
    // stay ours.
    mmap(static_cast<char*>(block) - header.offset, regionSize, PROT_NONE,
         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
}

bool DebugAllocator::DeallocateIfOwned(void* block)
{
    if (block == nullptr)
        return true;
    // Remove fails for a block already freed, so a repeated free never reaches the header, which
    // is inaccessible by then.
    if (!m_Map.Remove(block))
        return false;
    ReleaseOwned(block);
    return true;
}

void DebugAllocator::Deallocate(void* block)
{
    if (!DeallocateIfOwned(block))
        GetMemoryManager().FreeWithOwnerLookup(block);
}

void* DebugAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (!Owns(block))
        return nullptr;
    // The block moves even when it shrinks, and the old one is freed last, so a failed allocation
    // leaves it intact.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    const size_t old = BlockSize(block);
    memcpy(fresh, block, old < size ? old : size);
    DeallocateIfOwned(block);
    return fresh;
}

bool DebugAllocator::Owns(const void* block) const
{
    // The map comes first because reading in front of an unknown address could fault. The guard
    // word is the header's last four bytes, so an underrun that damages it makes the block count
    // as not owned.
    if (!m_Map.Contains(block))
        return false;
    uint32_t guard;
    memcpy(&guard, static_cast<const char*>(block) - 4, 4);
    return guard == kGuardWord;
}

size_t DebugAllocator::BlockSize(const void* block) const
{
    if (!Owns(block))
        return 0;
    uint64_t size;
    memcpy(&size, static_cast<const char*>(block) - sizeof(Header), 8);
    return size_t(size);
}
