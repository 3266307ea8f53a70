#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

void ThreadSharedObject::Release(MemoryLabel label)
{
    // Release ordering publishes this holder's writes; the last holder's acquire makes all of
    // them visible to the destructor.
    if (__atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    // The block starts at the most-derived object, which differs from this base when the
    // class has several bases.
    void* block = dynamic_cast<void*>(this);
    this->~ThreadSharedObject();
    MemoryFree(block, label);
}
