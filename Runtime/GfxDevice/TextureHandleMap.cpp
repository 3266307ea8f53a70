#include "Runtime/GfxDevice/TextureHandleMap.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"

namespace
{
// What readers probe while the map does not exist: one empty bucket.
struct EmptyTable
{
    TextureHandleMap::detail::Table header;
    uint32_t key;
    uint32_t padding;
    uintptr_t handle;
};
constinit EmptyTable s_EmptyTable = {{0, 0, &s_EmptyTable.handle}, TextureHandleMap::kEmptyKey, 0, 0};
}  // namespace

namespace TextureHandleMap::detail
{
constinit const Table* g_Table = &s_EmptyTable.header;
constinit uint32_t g_Sequence = 0;
}  // namespace TextureHandleMap::detail

namespace
{
using TextureHandleMap::kDeletedKey;
using TextureHandleMap::kEmptyKey;
using TextureHandleMap::detail::g_Sequence;
using TextureHandleMap::detail::g_Table;
using TextureHandleMap::detail::Table;

constexpr uint32_t kMinBuckets = 32;
constexpr uint32_t kSizeClasses = 32;

// The lock word the writers share: 0 free, kWriterMark a writer inside.
constexpr uint64_t kWriterMark = 0xFFFFFFF1u;
constinit uint64_t s_Lock = 0;

// Writer-side state, touched only under the lock. s_Tables holds every bucket array made so far,
// by the logarithm of its size; s_Current is the one g_Table points to.
constinit Table* s_Tables[kSizeClasses] = {};
constinit Table* s_Current = nullptr;
constinit uint32_t s_Count = 0;     // live entries
constinit uint32_t s_Deleted = 0;   // buckets holding the deleted key
constinit bool s_ShrinkPending = false;

inline void SpinPause()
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
        SpinPause();
        expected = 0;
    }
}

void WriteUnlock()
{
    __atomic_store_n(&s_Lock, 0, __ATOMIC_RELEASE);
}

// Holds the writers' lock, for reading the writer-side state.
struct LockScope
{
    LockScope() { WriteLock(); }
    ~LockScope() { WriteUnlock(); }
};

// Holds the writers' lock and keeps the sequence number odd while the table changes; readers
// that overlap it probe again.
struct WriteScope
{
    WriteScope()
    {
        WriteLock();
        __atomic_store_n(&g_Sequence, __atomic_load_n(&g_Sequence, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
    }
    ~WriteScope()
    {
        __atomic_store_n(&g_Sequence, __atomic_load_n(&g_Sequence, __ATOMIC_RELAXED) + 1, __ATOMIC_RELEASE);
        WriteUnlock();
    }
};

// Stores into buckets are releases, so a reader that sees one also sees the odd sequence number
// stored before it.
inline void StoreBucket(Table* table, uint32_t slot, uint32_t key, uintptr_t handle)
{
    __atomic_store_n(&table->Keys()[slot], key, __ATOMIC_RELEASE);
    __atomic_store_n(&table->handles[slot], handle, __ATOMIC_RELEASE);
}

inline bool IsLive(uint32_t key)
{
    return key != kEmptyKey && key != kDeletedKey;
}

uint32_t BucketCount(const Table* table)
{
    return table->mask + 1;
}

void ClearTable(Table* table)
{
    for (uint32_t i = 0, n = BucketCount(table); i < n; ++i)
        StoreBucket(table, i, kEmptyKey, 0);
}

// The array of that size, made on first use and kept until Destroy. The handles follow the
// keys; 32 buckets at least keep them 8-byte aligned.
Table* TableOfSize(uint32_t bucketCount)
{
    const uint32_t sizeClass = static_cast<uint32_t>(__builtin_ctz(bucketCount));
    Table*& table = s_Tables[sizeClass];
    if (table == nullptr)
    {
        const size_t keyBytes = sizeof(uint32_t) * static_cast<size_t>(bucketCount);
        void* block = VEXRA_MALLOC(MemLabel::GfxDevice, sizeof(Table) + keyBytes + sizeof(uintptr_t) * bucketCount);
        table = static_cast<Table*>(block);
        table->mask = bucketCount - 1;
        table->handles = reinterpret_cast<uintptr_t*>(reinterpret_cast<char*>(table->Keys()) + keyBytes);
        ClearTable(table);
    }
    return table;
}

// The bucket holding the id, else the bucket an insertion of it would take (the first deleted
// bucket on its probe sequence, else the empty bucket ending it). The table always has an
// empty bucket, so the probe ends.
uint32_t Locate(const Table* table, uint32_t textureID, bool& found)
{
    const uint32_t mask = table->mask;
    const uint32_t* keys = table->Keys();
    uint32_t firstDeleted = kEmptyKey;
    uint32_t slot = core::HashInt32(textureID) & mask;
    for (uint32_t step = 1;; ++step)
    {
        const uint32_t key = keys[slot];
        if (key == textureID)
        {
            found = true;
            return slot;
        }
        if (key == kEmptyKey)
        {
            found = false;
            return firstDeleted != kEmptyKey ? firstDeleted : slot;
        }
        if (key == kDeletedKey && firstDeleted == kEmptyKey)
            firstDeleted = slot;
        slot = (slot + step) & mask;
    }
}

void InsertNew(Table* table, uint32_t textureID, uintptr_t handle)
{
    bool found = false;
    StoreBucket(table, Locate(table, textureID, found), textureID, handle);
}

// Moves the live entries into the array of the given size and makes it current; deleted
// buckets are dropped. Rehashing into the current array's own size goes through a copy.
void Rehash(uint32_t bucketCount)
{
    Table* source = s_Current;
    Table* destination = TableOfSize(bucketCount);
    const uint32_t sourceCount = BucketCount(source);
    const uint32_t* keys = source->Keys();
    if (destination == source)
    {
        struct Entry
        {
            uint32_t key;
            uintptr_t handle;
        };
        Entry* live = static_cast<Entry*>(VEXRA_MALLOC(MemLabel::GfxDevice, sizeof(Entry) * (s_Count + 1u)));
        uint32_t n = 0;
        for (uint32_t i = 0; i < sourceCount; ++i)
        {
            if (IsLive(keys[i]))
                live[n++] = Entry{keys[i], source->handles[i]};
        }
        ClearTable(destination);
        for (uint32_t i = 0; i < n; ++i)
            InsertNew(destination, live[i].key, live[i].handle);
        VEXRA_FREE(MemLabel::GfxDevice, live);
    }
    else
    {
        ClearTable(destination);
        for (uint32_t i = 0; i < sourceCount; ++i)
        {
            if (IsLive(keys[i]))
                InsertNew(destination, keys[i], source->handles[i]);
        }
        s_Current = destination;
        __atomic_store_n(&g_Table, destination, __ATOMIC_RELEASE);
    }
    s_Deleted = 0;
}

// Before one more entry goes in: shrink when entries were erased since the last insertion and
// fewer than a fifth of the buckets are in use (never below 32), grow by doubling when the entry
// would fill more than half, and rehash in place when deleted buckets would. True when the
// entries moved.
bool MakeRoomForOne()
{
    const uint32_t current = BucketCount(s_Current);
    uint32_t size = current;
    if (s_ShrinkPending)
    {
        while (size > kMinBuckets && static_cast<uint64_t>(s_Count) * 5 < size)
            size /= 2;
        s_ShrinkPending = false;
    }
    while ((static_cast<uint64_t>(s_Count) + 1) * 2 > size)
        size *= 2;
    if (size == current && (static_cast<uint64_t>(s_Count) + s_Deleted + 1) * 2 <= size)
        return false;
    Rehash(size);
    return true;
}
}  // namespace

namespace TextureHandleMap
{
namespace detail
{
void WaitForWriter()
{
    SpinPause();
}
}  // namespace detail

void Create()
{
    if (s_Current != nullptr)
        return;
    s_Lock = 0;
    s_Count = s_Deleted = 0;
    s_ShrinkPending = false;
    s_Current = TableOfSize(kMinBuckets);
    __atomic_store_n(&g_Table, s_Current, __ATOMIC_RELEASE);
}

void Destroy()
{
    if (s_Current == nullptr)
        return;
    __atomic_store_n(&g_Table, &s_EmptyTable.header, __ATOMIC_RELEASE);
    s_Current = nullptr;
    for (Table*& table : s_Tables)
    {
        if (table != nullptr)
            VEXRA_FREE(MemLabel::GfxDevice, table);
        table = nullptr;
    }
    s_Count = s_Deleted = 0;
}

bool Exists()
{
    return s_Current != nullptr;
}

bool Set(uint32_t textureID, uintptr_t handle)
{
    if (textureID == kEmptyKey || textureID == kDeletedKey || s_Current == nullptr)
        return false;
    WriteScope lock;
    bool found = false;
    uint32_t slot = Locate(s_Current, textureID, found);
    if (found)
    {
        __atomic_store_n(&s_Current->handles[slot], handle, __ATOMIC_RELEASE);
        return true;
    }
    if (MakeRoomForOne())
        slot = Locate(s_Current, textureID, found);
    if (s_Current->Keys()[slot] == kDeletedKey)
        --s_Deleted;
    StoreBucket(s_Current, slot, textureID, handle);
    ++s_Count;
    return true;
}

int32_t Remove(uint32_t textureID)
{
    if (textureID == kEmptyKey || textureID == kDeletedKey || s_Current == nullptr)
        return 0;
    WriteScope lock;
    bool found = false;
    const uint32_t slot = Locate(s_Current, textureID, found);
    if (!found)
        return 0;
    StoreBucket(s_Current, slot, kDeletedKey, 0);
    --s_Count;
    ++s_Deleted;
    s_ShrinkPending = true;
    return 1;
}

size_t GetCount()
{
    if (s_Current == nullptr)
        return 0;
    LockScope lock;
    return s_Count;
}

size_t GetBucketCount()
{
    if (s_Current == nullptr)
        return 0;
    LockScope lock;
    return BucketCount(s_Current);
}

void RegisterStartup()
{
    RegisterInitCleanupCallbacks([](void*) { Create(); }, [](void*) { Destroy(); }, 0);
}
}  // namespace TextureHandleMap
