#pragma once
// Ordered maps and sets keyed by engine strings (ordered by core::string's operator<: unsigned
// bytes, shorter prefix first), with nodes booked to the container's label, and the other keyed
// standard containers with labelled allocators.
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/String.h"

namespace core
{
template <class Key, class Value, class Compare = std::less<Key> >
using map = std::map<Key, Value, Compare, stl_allocator<std::pair<const Key, Value> > >;
template <class Key, class Value, class Compare = std::less<Key> >
using multimap = std::multimap<Key, Value, Compare, stl_allocator<std::pair<const Key, Value> > >;
template <class Key, class Compare = std::less<Key> >
using set = std::set<Key, Compare, stl_allocator<Key> >;
template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<Key> >
using unordered_map = std::unordered_map<Key, Value, Hash, Equal, stl_allocator<std::pair<const Key, Value> > >;
template <class Key, class Hash = std::hash<Key>, class Equal = std::equal_to<Key> >
using unordered_set = std::unordered_set<Key, Hash, Equal, stl_allocator<Key> >;
template <class T>
using vector = std::vector<T, stl_allocator<T> >;

template <class Value>
using string_map = map<core::string, Value>;
using string_set = set<core::string>;
}  // namespace core
