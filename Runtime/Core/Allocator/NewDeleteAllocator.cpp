/*
 * Serves each request from a size-class heap first and from the system heap when that gives
 * nothing. The two kinds of block are told apart by address: one inside the size-class heap's
 * range is checked by its tag, any other must be in m_Map. Freeing, resizing and size queries make
 * this test before they touch a block. The counters updated here follow system-heap blocks by
 * their usable size, read while the block is still live.
 */
#include "Runtime/Core/Allocator/NewDeleteAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include "Runtime/Core/Allocator/MemoryManager.h"

IphoneNewLabelAllocator::IphoneNewLabelAllocator(bool systemHeapBlocks, SizeClassHeap* sharedHeap)
    : BaseAllocator("IOS new_delete")
{
    m_Small = SizeClassHeap::Attach(systemHeapBlocks ? nullptr : sharedHeap, systemHeapBlocks, false, &m_Tag,
                                    &m_OwnsSmall);
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() { SizeClassHeap::Detach(m_Small, m_OwnsSmall); }

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    if (void* block = m_Small->Allocate(size, alignment, m_Tag))
        return block;
    void* block = alignment > 8 ? LowLevelAllocator::AllocateAligned(size, alignment) : malloc(size);
    if (block == nullptr)
        return nullptr;
    // A block that cannot be recorded would later be taken for a foreign one, so it is given back
    // and the request fails.
    if (!m_Map.Insert(block))
    {
        free(block);
        return nullptr;
    }
    AtomicRegisterAllocation(malloc_usable_size(block), 0, 0);
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block != nullptr && m_Small->InRange(block))
    {
        const size_t old = m_Small->TagOf(block) == m_Tag ? m_Small->BlockSize(block) : 0;
        // Zero here marks a block in the heap's range without this allocator's tag; it is refused
        // untouched.
        if (old == 0)
            return nullptr;
        if (size == 0)
        {
            m_Small->Free(block, m_Tag);
            return nullptr;
        }
        // A size of the block's own class at an alignment it has keeps the block where it is.
        if (size <= old && SizeClassHeap::ClassOf(size) == SizeClassHeap::ClassOf(old) &&
            (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0)
            return block;
        void* fresh = Allocate(size, alignment);
        if (fresh == nullptr)
            return nullptr;
        memcpy(fresh, block, old < size ? old : size);
        m_Small->Free(block, m_Tag);
        return fresh;
    }
    if (block != nullptr && !m_Map.Contains(block))
        return nullptr;
    // realloc promises no more than malloc's own alignment, so wider requests move to a fresh
    // block, which may come from the size classes.
    if (size != 0 && alignment > 8)
    {
        void* fresh = Allocate(size, alignment);
        if (fresh == nullptr)
            return nullptr;
        if (block != nullptr && m_Map.Remove(block))
        {
            const size_t old = malloc_usable_size(block);
            memcpy(fresh, block, old < size ? old : size);
            AtomicRegisterDeallocation(old, 0, 0);
            free(block);
        }
        return fresh;
    }
    const size_t oldCounted = block != nullptr ? malloc_usable_size(block) : 0;
    // The entry goes before realloc runs: once the old address is released, another thread may
    // receive and record it, and a later Remove would erase that thread's entry.
    if (block != nullptr)
        m_Map.Remove(block);
    void* resized = realloc(block, size);
    if (resized == nullptr)
    {
        // realloc to 0 frees; a failed resize keeps the old block.
        if (block != nullptr && size != 0)
            m_Map.Insert(block);
        else if (block != nullptr)
            AtomicRegisterDeallocation(oldCounted, 0, 0);
        return nullptr;
    }
    m_Map.Insert(resized);
    AtomicRegisterAllocation(malloc_usable_size(resized), 0, 0);
    if (block != nullptr)
        AtomicRegisterDeallocation(oldCounted, 0, 0);
    return resized;
}

bool IphoneNewLabelAllocator::DeallocateIfOwned(void* block)
{
    if (block == nullptr)
        return true;
    if (m_Small->InRange(block))
        return m_Small->Free(block, m_Tag);
    // Removing the entry doubles as the ownership test, so an unknown block is answered with false
    // and stays untouched.
    if (!m_Map.Remove(block))
        return false;
    AtomicRegisterDeallocation(malloc_usable_size(block), 0, 0);
    free(block);
    return true;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    // A block not owned here goes to the manager, which looks for its owner among the other
    // allocators.
    if (!DeallocateIfOwned(block))
        GetMemoryManager().FreeWithOwnerLookup(block);
}

bool IphoneNewLabelAllocator::Owns(const void* block) const
{
    if (m_Small->InRange(block))
        return m_Small->TagOf(block) == m_Tag;
    return m_Map.Contains(block);
}

size_t IphoneNewLabelAllocator::BlockSize(const void* block) const
{
    if (m_Small->InRange(block))
        return m_Small->TagOf(block) == m_Tag ? m_Small->BlockSize(block) : 0;
    return m_Map.Contains(block) ? malloc_usable_size(const_cast<void*>(block)) : 0;
}
