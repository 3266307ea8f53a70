/*
 * Keeps an open-addressing hash table from class and name hash to method. FindMethod creates the
 * table on first use, probes for the key and, on a miss, asks the class lookup and stores the
 * answer, null included. The entries hold raw class and method pointers, so the table has to be
 * emptied when the classes change; the registration at the end arranges that. The table is shared
 * by the whole process and has no lock.
 */
#include "Runtime/Mono/ScriptingMethodCache.h"

#include <cstring>
#include <xxhash.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Mono/ScriptingManager.h"

namespace
{
constexpr uint32_t kSeed = 0x8f37154b;
constexpr size_t kMinimumBuckets = 32;

struct Key
{
    ScriptingClassPtr klass;
    uint32_t nameHash;
    // Set to zero by FindMethod, so that equal keys have equal bytes in all 16 hashed positions;
    // an unnamed gap could hold anything.
    uint32_t padding;
};
static_assert(sizeof(Key) == 16, "the key is hashed as 16 bytes");

struct Bucket
{
    Key key;
    ScriptingMethodPtr method;
    bool used;
};

struct Table
{
    Bucket* buckets = nullptr;
    size_t bucketCount = 0;
    size_t used = 0;
};
constinit Table gTable;

Bucket* AllocateBuckets(size_t count)
{
    Bucket* buckets = static_cast<Bucket*>(
        MemoryAllocate(sizeof(Bucket) * count, alignof(Bucket), MemLabel::ScriptManager, 0, __FILE__, __LINE__));
    std::memset(static_cast<void*>(buckets), 0, sizeof(Bucket) * count);
    return buckets;
}

size_t SlotOf(const Key& key, size_t bucketCount)
{
    // The mask replaces a remainder and needs a power of two: counts start at 32 (mask 31) and
    // then double.
    return XXH32(&key, sizeof(key), kSeed) & (bucketCount - 1);
}

// Returns the bucket of the key or the free one where it belongs. The loop ends because insertion
// keeps at least half of the buckets free.
Bucket* Probe(Bucket* buckets, size_t bucketCount, const Key& key)
{
    for (size_t slot = SlotOf(key, bucketCount);; slot = (slot + 1) & (bucketCount - 1))
    {
        Bucket& bucket = buckets[slot];
        if (!bucket.used || (bucket.key.klass == key.klass && bucket.key.nameHash == key.nameHash))
            return &bucket;
    }
}

void Reset(size_t bucketCount)
{
    if (gTable.buckets != nullptr)
        MemoryFree(gTable.buckets, MemLabel::ScriptManager);
    gTable.buckets = bucketCount != 0 ? AllocateBuckets(bucketCount) : nullptr;
    gTable.bucketCount = bucketCount;
    gTable.used = 0;
}

void Grow()
{
    const size_t count = gTable.bucketCount * 2;
    Bucket* buckets = AllocateBuckets(count);
    for (size_t i = 0; i < gTable.bucketCount; ++i)
        if (gTable.buckets[i].used)
            *Probe(buckets, count, gTable.buckets[i].key) = gTable.buckets[i];
    MemoryFree(gTable.buckets, MemLabel::ScriptManager);
    gTable.buckets = buckets;
    gTable.bucketCount = count;
}
}  // namespace

namespace ScriptingMethodCache
{
void Create()
{
    if (gTable.buckets == nullptr)
        Reset(kMinimumBuckets);
}

void Destroy()
{
    Reset(0);
}

void Clear()
{
    Reset(kMinimumBuckets);
}

size_t GetEntryCount()
{
    return gTable.used;
}

ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    Create();
    const Key key{klass, XXH32(name, std::strlen(name), kSeed), 0};
    Bucket* bucket = Probe(gTable.buckets, gTable.bucketCount, key);
    if (bucket->used)
        return bucket->method;
    ScriptingMethodPtr method = ScriptingClass::FindMethodFiltered(klass, name, -1, kMethodFilterRejectStatic);
    // Keeps the table at most half full. With 32 buckets the 16th entry still fits (32 > 32 is
    // false); the 17th gives 34 > 32 and doubles the table to 64.
    if ((gTable.used + 1) * 2 > gTable.bucketCount)
    {
        Grow();
        // Grow freed the array that bucket pointed into, and the slot depends on the new count, so
        // the key is probed again.
        bucket = Probe(gTable.buckets, gTable.bucketCount, key);
    }
    *bucket = Bucket{key, method, true};
    ++gTable.used;
    return method;
}
}  // namespace ScriptingMethodCache

void RegisterScriptingMethodCacheInitCleanup()
{
    // The cache empties itself whenever the scripting domain's classes may have changed (global
    // callback array 1).
    RegisterInitCleanupCallbacks(
        [](void*) {
            ScriptingMethodCache::Create();
            GetGlobalCallbackArrays().spare01.Register(&ScriptingMethodCache::Clear);
        },
        [](void*) {
            GetGlobalCallbackArrays().spare01.Unregister(&ScriptingMethodCache::Clear);
            ScriptingMethodCache::Destroy();
        },
        2);
}
