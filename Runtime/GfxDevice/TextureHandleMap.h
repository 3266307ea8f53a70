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
// clean-up list (RegisterTextureHandleMapStartup) on the main thread while nothing renders; the
// map never owns the records it points to. Growth: an open-addressing table of a power-of-two
// bucket count (32 at least), doubled before an insertion would fill more than half of it and
// shrunk at the next insertion once fewer than a fifth of the buckets are in use. Locking: one
// spin reader/writer word; readers share it, a writer holds it alone for one lookup plus at most
// one rehash, and nobody is queued (a stream of readers can hold off a writer).
//
// The ids 0xFFFFFFFF and 0xFFFFFFFE mark empty and deleted buckets: Set refuses them (the texture-id
// counter never reaches them).
#include <cstddef>
#include <cstdint>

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
// The handle of the id, 0 when absent.
uintptr_t Find(uint32_t textureID);

// For tests and statistics: entries and buckets of the table (read under the lock).
size_t GetCount();
size_t GetBucketCount();

// Enters Create and Destroy into the engine's start-up and clean-up list.
void RegisterStartup();
}  // namespace TextureHandleMap
