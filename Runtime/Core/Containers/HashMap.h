#pragma once
// Hash maps keyed by integers: sparsehash's dense_hash_map with power-of-two bucket counts and
// buckets booked to a memory label. The owner picks an empty key and a deleted key that are never
// used as real keys; both must be set before the first insert (the constructors below do it).
// Include this header only where such a map is used: it is template-heavy.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <sparsehash/dense_hash_map>
#include <sparsehash/dense_hash_set>
#include "Runtime/Core/Containers/IntegerHash.h"
#include "Runtime/Core/Containers/StlAllocator.h"

namespace core
{
struct IntHashFunction
{
    size_t operator()(int32_t key) const noexcept { return HashInt32(static_cast<uint32_t>(key)); }
    size_t operator()(uint32_t key) const noexcept { return HashInt32(key); }
};

struct UInt64HashFunction
{
    size_t operator()(uint64_t key) const noexcept { return static_cast<size_t>(HashInt64(key)); }
    size_t operator()(int64_t key) const noexcept { return static_cast<size_t>(HashInt64(static_cast<uint64_t>(key))); }
};

struct PointerHashFunction
{
    size_t operator()(const void* p) const noexcept { return static_cast<size_t>(HashInt64(reinterpret_cast<uintptr_t>(p))); }
};

template <class Key, class Value, class Hash, class Equal = std::equal_to<Key> >
class dense_hash_map
    : public google::dense_hash_map<Key, Value, Hash, Equal, stl_allocator<std::pair<const Key, Value> > >
{
public:
    using allocator_type = stl_allocator<std::pair<const Key, Value> >;
    using base_type = google::dense_hash_map<Key, Value, Hash, Equal, allocator_type>;

    // Label 65 (STL); the keys must be set before the first insert.
    dense_hash_map() : base_type(0, Hash(), Equal(), allocator_type(MemLabel::STL)) {}
    // expectedCount sizes the bucket table up front (a power of two, at least 32 buckets).
    dense_hash_map(Key emptyKey, Key deletedKey, MemoryLabel label = MemLabel::STL, size_t expectedCount = 0)
        : base_type(expectedCount, Hash(), Equal(), allocator_type(label))
    {
        this->set_empty_key(emptyKey);
        this->set_deleted_key(deletedKey);
    }

    MemoryLabel get_label() const { return this->get_allocator().get_label(); }
};

template <class Key, class Hash, class Equal = std::equal_to<Key> >
class dense_hash_set : public google::dense_hash_set<Key, Hash, Equal, stl_allocator<Key> >
{
public:
    using allocator_type = stl_allocator<Key>;
    using base_type = google::dense_hash_set<Key, Hash, Equal, allocator_type>;

    // Label 65 (STL); the keys must be set before the first insert.
    dense_hash_set() : base_type(0, Hash(), Equal(), allocator_type(MemLabel::STL)) {}
    dense_hash_set(Key emptyKey, Key deletedKey, MemoryLabel label = MemLabel::STL, size_t expectedCount = 0)
        : base_type(expectedCount, Hash(), Equal(), allocator_type(label))
    {
        this->set_empty_key(emptyKey);
        this->set_deleted_key(deletedKey);
    }

    MemoryLabel get_label() const { return this->get_allocator().get_label(); }
};

// Integer-keyed map (the instance-id map is IntHashMap<Object*> with empty key -1, deleted key -2).
template <class Value>
using IntHashMap = dense_hash_map<int32_t, Value, IntHashFunction>;
template <class Value>
using UInt64HashMap = dense_hash_map<uint64_t, Value, UInt64HashFunction>;
template <class Value>
using Int64HashMap = dense_hash_map<int64_t, Value, UInt64HashFunction>;
using IntHashSet = dense_hash_set<int32_t, IntHashFunction>;
using UInt64HashSet = dense_hash_set<uint64_t, UInt64HashFunction>;
}  // namespace core
