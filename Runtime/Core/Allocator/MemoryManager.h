#pragma once
// The process-wide memory manager: every allocation goes through a labelled allocator.
#include <cstddef>
#include <cstdint>
#include <new>
#include "Runtime/Core/Allocator/MemoryLabel.h"

void* MemoryAllocate(uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
void* MemoryAllocateWithLabel(uint64_t size, MemoryLabel label, uint64_t alignment, const char* file, int line);
void* MemoryReallocate(void* block, uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
void MemoryFree(void* block, MemoryLabel label) noexcept;
void MemoryFreeWithLabel(void* block, MemoryLabel label) noexcept;

#define VEXRA_MALLOC(label, size) MemoryAllocate((size), 16, (label), 0, __FILE__, __LINE__)
#define VEXRA_MALLOC_ALIGNED(label, size, align) MemoryAllocate((size), (align), (label), 0, __FILE__, __LINE__)
#define VEXRA_MALLOC_NULL(label, size, align) \
    MemoryAllocate((size), (align), (label), kAllocateOptionReturnNullOnFailure, __FILE__, __LINE__)
#define VEXRA_REALLOC(label, block, size, align) MemoryReallocate((block), (size), (align), (label), 0, __FILE__, __LINE__)
#define VEXRA_FREE(label, block) MemoryFree((block), (label))

// Constructs a T in a block of the label: VEXRA_NEW(Foo, MemLabel::Manager)(args...).
#define VEXRA_NEW(T, label) new (MemoryAllocate(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), (label), 0, __FILE__, __LINE__)) T
// Destroys and frees an object made with VEXRA_NEW; null is ignored.
template <class T>
inline void VexraDelete(T* object, MemoryLabel label)
{
    if (object == nullptr)
        return;
    object->~T();
    MemoryFree(const_cast<void*>(static_cast<const void*>(object)), label);
}
#define VEXRA_DELETE(object, label) VexraDelete((object), (label))
