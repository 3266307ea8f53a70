#pragma once
// General-purpose allocator over the system heap. Each instance keeps an ownership map of its
// live blocks, so the memory manager can ask it about any pointer.
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"

class VexraDefaultAllocator : public BaseAllocator
{
public:
    // Bookkeeping bytes counted per block (header and the largest gap of a 16-byte block).
    enum { kBlockOverhead = 23 };

    // systemHeapBlocks: every block is an exact-size system block (posix_memalign) without a
    // header, so that memory checkers see each block as it was asked for. The sanitizer builds
    // (VEXRA_SYSTEM_HEAP) use this form.
    explicit VexraDefaultAllocator(const char* name, bool systemHeapBlocks = kSystemHeapDefault);
    ~VexraDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool DeallocateIfOwned(void* block) override;
    bool Owns(const void* block) const override;
    size_t BlockSize(const void* block) const override;

    size_t ReservedBytes() const override;
    size_t OverheadBytes() const override;

    bool UsesSystemHeapBlocks() const { return m_SystemHeapBlocks; }
    size_t MapBytes() const { return m_Map.TableBytes(); }

#if defined(VEXRA_SYSTEM_HEAP)
    static constexpr bool kSystemHeapDefault = true;
#else
    static constexpr bool kSystemHeapDefault = false;
#endif

private:
    void FreeOwned(void* block);

    bool m_SystemHeapBlocks;
    AddressBitmap m_Map;
};
