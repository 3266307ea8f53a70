#pragma once
// The process-wide map from a device texture id to the back end's native texture record (on
// OpenGL ES a record with the GL name and target, on Metal the texture object), read on every
// texture bind by whichever thread renders and written when a texture is created, re-created,
// registered by a plug-in or deleted.
//
//     TextureHandleMap::Set(textureID, reinterpret_cast<uintptr_t>(record));
//     auto* record = reinterpret_cast<TextureRecordGLES*>(TextureHandleMap::Find(textureID));
//
// Ownership: the map is made by Create and freed by Destroy, both run from the start-up and
// clean-up list (RegisterStartup) on the main thread while nothing renders; the map never owns
// the records it points to. Growth: an open-addressing table of a power-of-two bucket count (32 at
// least; Jenkins' integer hash, the n-th probe steps n buckets further), doubled before an
// insertion would fill more than half of it and shrunk at the next insertion once fewer than a
// fifth of the buckets are in use.
//
// Locking: writers (Set, Remove) take the spin lock word alone, for one lookup plus at most one
// rehash; nobody is queued, and readers never hold off a writer. Readers (Find, inlined below) write nothing: they probe between two
// reads of the sequence number, which a writer makes odd while it changes the table and even
// again when it is done, and probe again when it moved. So a reader may look at a table the
// writer is rewriting or has just replaced; bucket arrays are therefore never freed while the map
// exists: each size is allocated once and reused when the table returns to it (the map keeps at
// most about twice its largest table), and a probe of a half-written table is bounded by its
// bucket count. Every shared word is read and written atomically.
//
// The ids 0xFFFFFFFF and 0xFFFFFFFE mark empty and deleted buckets: Set refuses them (the texture-id
// counter never reaches them).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/IntegerHash.h"

namespace TextureHandleMap
{
inline constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;
inline constexpr uint32_t kDeletedKey = 0xFFFFFFFEu;

// Make and free the map; Destroy on a map that does not exist does nothing.
void Create();
void Destroy();
bool Exists();

// Replaces the handle of an id that is present, else inserts it; true when stored. The two
// reserved ids are refused (false), as is any id while the map does not exist.
bool Set(uint32_t textureID, uintptr_t handle);
// Erases the id; 1 when an entry was erased, 0 when it was absent.
int32_t Remove(uint32_t textureID);
// The handle of the id, 0 when absent (inlined below).
uintptr_t Find(uint32_t textureID);

// For tests and statistics: entries and buckets of the table (read under the writer lock).
size_t GetCount();
size_t GetBucketCount();

// Enters Create and Destroy into the engine's start-up and clean-up list.
void RegisterStartup();

namespace detail
{
// One bucket array: this header, then the keys of every bucket (kEmptyKey, kDeletedKey or a
// texture id), then their handles, in one block. Keys sit apart from the handles so that a
// probe sequence reads four-byte words, sixteen to a cache line. A table's size never changes
// once it is made.
struct Table
{
    uint32_t mask;   // bucket count - 1
    uint32_t padding;
    uintptr_t* handles;
    uint32_t* Keys() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* Keys() const { return reinterpret_cast<const uint32_t*>(this + 1); }
};
static_assert(sizeof(Table) == 16, "the keys follow the table header");

// The current table (a one-bucket empty table while the map does not exist) and the writers'
// sequence number (odd while a writer changes the table). Written only by the map's writers.
extern constinit const Table* g_Table;
extern constinit uint32_t g_Sequence;

void WaitForWriter();

// One probe sequence over a table that may be changing, bounded by its bucket count. Empty and
// deleted buckets hold handle 0, so the reserved ids need no test of their own: they find 0.
// Acquire loads: the sequence is read again only after them, and a word a writer has stored
// makes that second read see the writer's odd number.
inline uintptr_t Probe(const Table* table, uint32_t textureID)
{
    const uint32_t mask = table->mask;
    const uint32_t* keys = table->Keys();
    uint32_t slot = core::HashInt32(textureID) & mask;
    uint32_t key = __atomic_load_n(&keys[slot], __ATOMIC_ACQUIRE);
    // The first bucket holds most ids: its hit is the straight path.
    for (uint32_t step = 1; key != textureID; ++step)
    {
        if (key == kEmptyKey || step > mask)
            return 0;
        slot = (slot + step) & mask;
        key = __atomic_load_n(&keys[slot], __ATOMIC_ACQUIRE);
    }
    return __atomic_load_n(&table->handles[slot], __ATOMIC_ACQUIRE);
}
}  // namespace detail

inline uintptr_t Find(uint32_t textureID)
{
    for (;;)
    {
        const uint32_t before = __atomic_load_n(&detail::g_Sequence, __ATOMIC_ACQUIRE);
        const uintptr_t handle = detail::Probe(__atomic_load_n(&detail::g_Table, __ATOMIC_ACQUIRE), textureID);
        // An odd number (a writer was inside) never matches: the number only grows.
        if (__atomic_load_n(&detail::g_Sequence, __ATOMIC_RELAXED) == (before & ~1u))
            return handle;
        detail::WaitForWriter();
    }
}
}  // namespace TextureHandleMap
