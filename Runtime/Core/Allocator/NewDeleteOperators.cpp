// The global allocation operators, every form, served by the memory manager under the
// NewDelete label. All forms live in this one unit so that the linker takes all or none.
#include <cstddef>
#include <new>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/Sanitizers.h"

#ifndef VEXRA_REPLACE_GLOBAL_OPERATORS
#define VEXRA_REPLACE_GLOBAL_OPERATORS 1
#endif

// Referenced by the memory manager so that this unit is always linked, even where a runtime
// library linked ahead of the engine (a sanitizer's) offers operators of its own.
int VexraGlobalOperatorsAnchor() { return VEXRA_REPLACE_GLOBAL_OPERATORS; }

#if VEXRA_REPLACE_GLOBAL_OPERATORS

// Weak, so that a program with operators of its own (a benchmark counting its heap calls) keeps
// them whatever the linker takes from the engine's archives; every other program has these alone,
// and they take the place of the C++ runtime's as before. clang links AddressSanitizer's runtime
// into the program, its operators weak too, and a tie goes to the first linked (the runtime's):
// there ours are strong (that build has no benchmarks).
#if defined(__clang__) && defined(VEXRA_ADDRESS_SANITIZER)
#define VEXRA_GIVES_WAY
#else
#define VEXRA_GIVES_WAY __attribute__((weak))
#endif

VEXRA_GIVES_WAY void* operator new(std::size_t size) { return MemoryOperatorNew(size); }
VEXRA_GIVES_WAY void* operator new[](std::size_t size) { return MemoryOperatorNewArray(size); }
VEXRA_GIVES_WAY void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return MemoryOperatorNewNoThrow(size); }
VEXRA_GIVES_WAY void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return MemoryOperatorNewNoThrow(size); }

VEXRA_GIVES_WAY void* operator new(std::size_t size, std::align_val_t alignment)
{
    return MemoryOperatorNewAligned(size, static_cast<std::size_t>(alignment), false);
}
VEXRA_GIVES_WAY void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return MemoryOperatorNewAligned(size, static_cast<std::size_t>(alignment), true);
}
VEXRA_GIVES_WAY void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return MemoryOperatorNewNoThrowAligned(size, static_cast<std::size_t>(alignment), false);
}
VEXRA_GIVES_WAY void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return MemoryOperatorNewNoThrowAligned(size, static_cast<std::size_t>(alignment), true);
}

VEXRA_GIVES_WAY void operator delete(void* block) noexcept { MemoryOperatorDelete(block); }
VEXRA_GIVES_WAY void operator delete[](void* block) noexcept { MemoryOperatorDeleteArray(block); }
VEXRA_GIVES_WAY void operator delete(void* block, std::size_t) noexcept { MemoryOperatorDelete(block); }
VEXRA_GIVES_WAY void operator delete[](void* block, std::size_t) noexcept { MemoryOperatorDeleteArray(block); }
VEXRA_GIVES_WAY void operator delete(void* block, const std::nothrow_t&) noexcept { MemoryOperatorDelete(block); }
VEXRA_GIVES_WAY void operator delete[](void* block, const std::nothrow_t&) noexcept { MemoryOperatorDeleteArray(block); }
VEXRA_GIVES_WAY void operator delete(void* block, std::align_val_t) noexcept { MemoryOperatorDelete(block); }
VEXRA_GIVES_WAY void operator delete[](void* block, std::align_val_t) noexcept { MemoryOperatorDeleteArray(block); }
VEXRA_GIVES_WAY void operator delete(void* block, std::size_t, std::align_val_t) noexcept { MemoryOperatorDelete(block); }
VEXRA_GIVES_WAY void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { MemoryOperatorDeleteArray(block); }
VEXRA_GIVES_WAY void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { MemoryOperatorDelete(block); }
VEXRA_GIVES_WAY void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { MemoryOperatorDeleteArray(block); }

#endif
