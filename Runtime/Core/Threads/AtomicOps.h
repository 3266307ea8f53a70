#pragma once
// 128-bit atomic operations on (pointer-sized word, 64-bit tag) pairs, the basis of the
// lock-free stack, queue and tagged list heads.
//
// A pair is two 64-bit words, 16-byte aligned; word 0 (lower address) holds the pointer and
// word 1 the tag. The compare-and-exchange is one `lock cmpxchg16b`: the 128-bit __sync
// builtins compile inline to that instruction when -mcx16 is given (VexraCore sets it for
// everything that links it). The std::atomic / __atomic 16-byte forms are not used since they
// go through libatomic, which may take a lock.
#include <cstdint>

#include "Runtime/Core/Utilities/Sanitizers.h"

#if !defined(__x86_64__)
#error "The lock-free containers are written for x86-64 (cmpxchg16b)."
#endif
#if !defined(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16)
#error "Build with -mcx16: the 128-bit compare-and-swap must compile to an inline cmpxchg16b."
#endif

using AtomicWord128 = unsigned __int128;

// A processor yield hint for spin loops.
inline void CpuYield()
{
    __builtin_ia32_pause();
}

// A plain (not atomic) swap of a pointer field, for nodes only one thread touches.
template <class T>
inline T* ExchangePointer(T*& field, T* value)
{
    T* old = field;
    field = value;
    return old;
}

// Full memory barrier.
inline void AtomicMemoryBarrier()
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

namespace AtomicOps
{
inline AtomicWord128 Pack(uint64_t low, uint64_t high)
{
    return (static_cast<AtomicWord128>(high) << 64) | low;
}
inline uint64_t Low(AtomicWord128 value) { return static_cast<uint64_t>(value); }
inline uint64_t High(AtomicWord128 value) { return static_cast<uint64_t>(value >> 64); }

// pair: two 16-byte-aligned words. When the pair equals (expectedLow, expectedHigh) it
// becomes (newLow, newHigh) and the result is true; otherwise the expectation is updated with
// the pair's current value (read atomically) and the result is false. A full barrier.
inline bool CompareExchange128(uint64_t* pair, uint64_t& expectedLow, uint64_t& expectedHigh, uint64_t newLow,
                               uint64_t newHigh)
{
    const AtomicWord128 expected = Pack(expectedLow, expectedHigh);
    const AtomicWord128 previous =
        __sync_val_compare_and_swap(reinterpret_cast<AtomicWord128*>(pair), expected, Pack(newLow, newHigh));
    if (previous == expected)
        return true;
    expectedLow = Low(previous);
    expectedHigh = High(previous);
    return false;
}

// Reads both words in one atomic 128-bit access (a compare-and-exchange that stores back what
// it found, so the pair must be writable memory).
inline void Load128(const uint64_t* pair, uint64_t& outLow, uint64_t& outHigh)
{
    const AtomicWord128 value = __sync_val_compare_and_swap(
        reinterpret_cast<AtomicWord128*>(const_cast<uint64_t*>(pair)), AtomicWord128(0), AtomicWord128(0));
    outLow = Low(value);
    outHigh = High(value);
}

// The tag word (word 1) with acquire ordering. The thread sanitizer keys synchronisation on
// addresses and sees a pair's exchanges at word 0's, so under it the tag is read through the
// pair (the same value, at the pair's address) to keep the exchanges that publish it in view.
inline uint64_t LoadTagWord(const uint64_t* pair)
{
#if defined(VEXRA_THREAD_SANITIZER)
    uint64_t low, high;
    Load128(pair, low, high);
    return high;
#else
    return __atomic_load_n(&pair[1], __ATOMIC_ACQUIRE);
#endif
}

// Reads the two words separately (each atomically, with acquire ordering, which costs nothing
// extra on x86-64). The pair may be torn; callers use it only as the expectation of a following
// CompareExchange128, which then fails and retries.
inline void LoadSeparately(const uint64_t* pair, uint64_t& outLow, uint64_t& outHigh)
{
    outLow = __atomic_load_n(&pair[0], __ATOMIC_ACQUIRE);
    outHigh = __atomic_load_n(&pair[1], __ATOMIC_ACQUIRE);
}

// Out-of-line copy of CompareExchange128, so tests can check the machine code it compiles to.
bool CompareExchange128NoInline(uint64_t* pair, uint64_t& expectedLow, uint64_t& expectedHigh, uint64_t newLow,
                                uint64_t newHigh);
}
