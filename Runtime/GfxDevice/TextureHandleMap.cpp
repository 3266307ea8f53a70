#include "Runtime/GfxDevice/TextureHandleMap.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Startup/InitCleanup.h"

namespace
{
using HandleTable = core::dense_hash_map<uint32_t, uintptr_t, core::IntHashFunction>;

// The lock word: 0 free, n > 0 readers inside, kWriterMark a writer inside.
constexpr uint64_t kWriterMark = 0xFFFFFFF1u;

constinit HandleTable* s_Table = nullptr;
constinit uint64_t s_Lock = 0;

inline void CpuYield()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void WriteLock()
{
    uint64_t expected = 0;
    while (!__atomic_compare_exchange_n(&s_Lock, &expected, kWriterMark, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
        CpuYield();
        expected = 0;
    }
}

void WriteUnlock()
{
    __atomic_store_n(&s_Lock, 0, __ATOMIC_RELEASE);
}

void ReadLock()
{
    uint64_t expected = 0;
    while (!__atomic_compare_exchange_n(&s_Lock, &expected, expected + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
        // A failed exchange left the word it saw in expected.
        if (expected == kWriterMark)
        {
            CpuYield();
            expected = 0;
        }
    }
}

void ReadUnlock()
{
    __atomic_sub_fetch(&s_Lock, 1, __ATOMIC_SEQ_CST);
}

struct ReadScope
{
    ReadScope() { ReadLock(); }
    ~ReadScope() { ReadUnlock(); }
};

struct WriteScope
{
    WriteScope() { WriteLock(); }
    ~WriteScope() { WriteUnlock(); }
};
}  // namespace

namespace TextureHandleMap
{
void Create()
{
    if (s_Table != nullptr)
        return;
    s_Table = VEXRA_NEW(HandleTable, MemLabel::GfxDevice)(kEmptyKey, kDeletedKey, MemLabel::GfxDevice);
    s_Lock = 0;
}

void Destroy()
{
    VEXRA_DELETE(s_Table, MemLabel::GfxDevice);
    s_Table = nullptr;
}

bool Exists()
{
    return s_Table != nullptr;
}

bool Set(uint32_t textureID, uintptr_t handle)
{
    if (textureID == kEmptyKey || textureID == kDeletedKey || s_Table == nullptr)
        return false;
    WriteScope lock;
    (*s_Table)[textureID] = handle;
    return true;
}

int32_t Remove(uint32_t textureID)
{
    if (textureID == kEmptyKey || textureID == kDeletedKey || s_Table == nullptr)
        return 0;
    WriteScope lock;
    return s_Table->erase(textureID) != 0 ? 1 : 0;
}

uintptr_t Find(uint32_t textureID)
{
    if (textureID == kEmptyKey || textureID == kDeletedKey || s_Table == nullptr)
        return 0;
    ReadScope lock;
    const auto it = s_Table->find(textureID);
    return it != s_Table->end() ? it->second : 0;
}

size_t GetCount()
{
    if (s_Table == nullptr)
        return 0;
    ReadScope lock;
    return s_Table->size();
}

size_t GetBucketCount()
{
    if (s_Table == nullptr)
        return 0;
    ReadScope lock;
    return s_Table->bucket_count();
}

void RegisterStartup()
{
    RegisterInitCleanupCallbacks([](void*) { Create(); }, [](void*) { Destroy(); }, 0);
}
}  // namespace TextureHandleMap
