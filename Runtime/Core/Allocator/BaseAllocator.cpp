/*
 * Numbers allocators from 1 in construction order and supplies a default ownership-checked free
 * that leaves foreign blocks untouched.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"

namespace
{
constinit std::atomic<uint32_t> s_NextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1))
{
}

bool BaseAllocator::DeallocateIfOwned(void* block)
{
    if (!Owns(block))
        return false;
    Deallocate(block);
    return true;
}
