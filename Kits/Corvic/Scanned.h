#pragma once
// Native memory the collector scans, for native objects and standard containers that hold
// managed references. The collector looks for references on the stacks and in the registers of
// the threads it knows, in its own heap, in the program's static data and in its uncollectable
// blocks; memory from the global operator new (the memory manager), malloc or the standard
// allocator is out of its sight, so an object referenced only from there is collected at the next
// collection and the reference is read back as freed memory.
//
//     // A test fixture (made with new by the test framework) whose members hold managed objects:
//     class InventoryTest : public ::testing::Test, public cv::Scanned
//     {
//     protected:
//         Game::ItemInventory* items = nullptr;  // kept alive by the fixture itself
//     };
//
//     // A vector of managed references (its buffer scanned; the vector object itself is wherever
//     // it is declared: a local, a member of a scanned object):
//     cv::ScannedVector<Game::DataEntry*> pieces;
//
// cv::Scanned gives a class the operators new and delete (all their forms) of blocks that the
// collector scans and never frees itself; cv::ScannedAllocator<T> is the standard allocator over
// the same blocks. They cost more than the memory manager's blocks (the collector's lock), so they
// are for what holds managed references; only threads that may touch managed objects use them
// (the main thread, attached threads). The first block starts the collector when the runtime has
// not started it yet (a test fixture is made before its SetUp starts the runtime).
#include <cstddef>
#include <new>
#include <vector>

namespace cv
{
// A block of at least size bytes at the alignment (a power of two), scanned and never collected;
// std::bad_alloc when none is left.
void* AllocateScanned(size_t size, size_t alignment);
// Frees a block of AllocateScanned (null is ignored).
void FreeScanned(void* block) noexcept;

class Scanned
{
public:
    static void* operator new(size_t size) { return AllocateScanned(size, alignof(std::max_align_t)); }
    static void* operator new[](size_t size) { return AllocateScanned(size, alignof(std::max_align_t)); }
    static void* operator new(size_t size, std::align_val_t alignment)
    {
        return AllocateScanned(size, static_cast<size_t>(alignment));
    }
    static void* operator new[](size_t size, std::align_val_t alignment)
    {
        return AllocateScanned(size, static_cast<size_t>(alignment));
    }
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept { FreeScanned(block); }
    static void operator delete[](void* block) noexcept { FreeScanned(block); }
    static void operator delete(void* block, std::align_val_t) noexcept { FreeScanned(block); }
    static void operator delete[](void* block, std::align_val_t) noexcept { FreeScanned(block); }
    static void operator delete(void*, void*) noexcept {}
};

template <class T>
class ScannedAllocator
{
public:
    using value_type = T;
    ScannedAllocator() noexcept = default;
    template <class U>
    ScannedAllocator(const ScannedAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        if (count > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateScanned(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* block, size_t) noexcept { FreeScanned(block); }
    template <class U>
    bool operator==(const ScannedAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using ScannedVector = std::vector<T, ScannedAllocator<T>>;
}  // namespace cv
