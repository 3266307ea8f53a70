#pragma once
// The process-wide memory manager: every allocation goes through a labelled allocator.
//
// The manager is created by the first allocation of the process (static initialisation, main
// thread) in a static arena; until the engine start-up attaches the main thread every request
// is served by a fallback heap. After the main thread attaches, requests are routed by label.
#include <cstddef>
#include <cstdint>
#include <new>
#include "Runtime/Core/Allocator/MemoryLabel.h"

class BaseAllocator;
class Mutex;

class MemoryManager
{
public:
    enum
    {
        kMaxRegisteredAllocators = 16,
        kCustomTableSize = MemLabel::CustomCount,
        kMainThreadStackSize = 1048576,
        kDefaultThreadStackSize = 65536,
    };

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
    void* Reallocate(void* block, uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options,
                     const char* file, int line);
    void Deallocate(void* block, MemoryLabel label) noexcept;

    // Thread life: the main thread's first attach sets the allocators up; its detach tears
    // them down for the rest of the process.
    void AttachMainThread();
    void AttachThread(size_t stackSize);
    void DetachThread();

    void RunFrameMaintenance(bool cleanup);
    void RunThreadFrameMaintenance();

    // The allocator that serves a label (never null).
    BaseAllocator* AllocatorForLabel(MemoryLabel label) const;
    // The label for data that an object of this label shares with other threads.
    MemoryLabel SharedLabelFor(MemoryLabel label) const;

    // The allocator owning a block, searched over every allocator; null when none does. Safe
    // for any pointer value.
    BaseAllocator* FindOwner(const void* block);
    void FreeWithOwnerLookup(void* block);

    void OnScanBegin() {}
    void OnScanEnd() {}

    // Custom labels: registration takes a free entry of the custom table and answers its label
    // (MemLabel::CustomFirst + index), or -1 when the table is full.
    MemoryLabel RegisterCustomAllocator(BaseAllocator* allocator);
    void UnregisterCustomAllocator(MemoryLabel label);

    // Introspection (reports and tests).
    int GetRegisteredAllocatorCount() const { return m_RegisteredCount; }
    BaseAllocator* GetRegisteredAllocator(int index) const;
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    BaseAllocator* GetThreadLocalAllocator() const { return m_ThreadLocalAllocator; }
    bool IsActive() const { return m_Active; }
    bool IsSetUp() const { return m_SetUp; }
    bool IsDebugAllocatorActive() const { return DebugAllocatorActive(); }

    // The working alignment of a request: at least 16, rounded up to a power of two; 0 when the
    // alignment cannot be represented.
    static uint64_t WorkingAlignment(uint64_t alignment)
    {
        if (alignment <= 16)
            return 16;
        if (alignment > (uint64_t(1) << 63))
            return 0;
        return uint64_t(1) << (64 - __builtin_clzll(alignment - 1));
    }

private:
    struct LabelEntry
    {
        BaseAllocator* allocator;
        MemoryLabel sharedLabel;
    };

    void SetUpAllocators();
    void SetUpDebugAllocator(int guardMode);
    void SetUpStandardAllocators();
    void SetUpThreadLocalAllocator();
    // retainAtTeardown: the allocator's blocks are system-heap blocks that it alone can give
    // back; teardown keeps it (unregistered) so later frees of its blocks still reach it.
    void RegisterAllocator(BaseAllocator* allocator, bool retainAtTeardown = false);
    void TearDown();
    BaseAllocator* ChooseAllocator(MemoryLabel label) const;
    bool CheckOverflow(uint64_t size, uint64_t workingAlignment, uint32_t options) const;
    void* ReportFailure(uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options, const char* file,
                        int line);
    void ReportForeignBlock(const void* block);

    int32_t m_RegisteredCount = 0;
    BaseAllocator* m_Registered[kMaxRegisteredAllocators] = {};
    bool m_RetainAtTeardown[kMaxRegisteredAllocators] = {};
    int32_t m_RetiredCount = 0;
    BaseAllocator* m_Retired[kMaxRegisteredAllocators] = {};
    bool m_SetUp = false;
    bool m_Active = false;
    // Read on every thread's allocation path and cleared by the teardown, which a thread that is
    // still detaching may overlap: both flags are accessed atomically.
    bool DebugAllocatorActive() const { return __atomic_load_n(&m_DebugAllocatorActive, __ATOMIC_ACQUIRE); }
    bool m_DebugAllocatorActive = false;
    // Temporary labels go to the system heap like every other label (sanitizer builds).
    bool m_SystemHeapTemporaries = false;
    BaseAllocator* m_ThreadLocalAllocator = nullptr;
    BaseAllocator* m_TempJobAllocator = nullptr;
    BaseAllocator* m_FallbackAllocator = nullptr;
    Mutex* m_CustomMutex = nullptr;
    uintptr_t m_CustomTable[kCustomTableSize];
    uint64_t m_CustomFreeHead = 0;
    LabelEntry m_Labels[MemLabel::RegularLabelCount];
};

// The singleton; the first call creates it.
MemoryManager& GetMemoryManager();

// The most memory one operation took beyond what was held when the window opened: opening it
// restarts every registered allocator's peak from its current use; RiseBytes sums, over the
// allocators, each one's peak since minus its use at the opening. Each allocator's peak is its own,
// so the sum bounds the true rise from above, up to what no counter sees (the global operators'
// small blocks, other threads' work in the meantime). Main thread; one window at a time.
//
//     MemoryPeakWindow window;
//     ReadSomething(bytes);
//     EXPECT_LE(window.RiseBytes(), 4 * bytes.size() + 65536);
class MemoryPeakWindow
{
public:
    MemoryPeakWindow();
    size_t RiseBytes() const;

private:
    int32_t m_Count = 0;
    const BaseAllocator* m_Allocators[MemoryManager::kMaxRegisteredAllocators] = {};
    size_t m_UsedAtOpening[MemoryManager::kMaxRegisteredAllocators] = {};
};

// Prints and logs the out-of-memory report with every registered allocator's figures.
void ReportOutOfMemory(uint64_t size, uint64_t alignment, MemoryLabel label, int line, const char* file);

// Objects placed in the manager's static arena (the manager's own allocators); never freed.
// Placing past the arena's end is fatal.
void* AllocateInStaticArena(size_t size, size_t alignment);

void* MemoryAllocate(uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
void* MemoryAllocateWithLabel(uint64_t size, MemoryLabel label, uint64_t alignment, const char* file, int line);
void* MemoryReallocate(void* block, uint64_t size, uint64_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
void MemoryFree(void* block, MemoryLabel label) noexcept;
void MemoryFreeWithLabel(void* block, MemoryLabel label) noexcept;

// The forms behind the global allocation operators (label NewDelete). The throwing forms take a
// size of 0 as 4 and, when no block can be had, throw std::bad_alloc after the out-of-memory
// report; the no-throw forms answer null after it.
void* MemoryOperatorNew(size_t size);
void* MemoryOperatorNewArray(size_t size);
void* MemoryOperatorNewAligned(size_t size, size_t alignment, bool array);
void* MemoryOperatorNewNoThrow(size_t size) noexcept;
void* MemoryOperatorNewNoThrowAligned(size_t size, size_t alignment, bool array) noexcept;
void MemoryOperatorDelete(void* block) noexcept;
void MemoryOperatorDeleteArray(void* block) noexcept;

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
