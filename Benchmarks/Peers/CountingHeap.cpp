/*
 * Counts operator new calls while the flag is set, with malloc and free underneath.
 */
#include "Benchmarks/Peers/CountingHeap.h"

#include <cstdlib>
#include <new>

namespace CountingHeap
{
std::atomic<bool> counting{false};
std::atomic<int64_t> calls{0};
}  // namespace CountingHeap

void* operator new(std::size_t size)
{
    if (CountingHeap::counting.load(std::memory_order_relaxed))
        CountingHeap::calls.fetch_add(1, std::memory_order_relaxed);
    // A zero size asks for one byte, because malloc(0) may return null and would throw here.
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
