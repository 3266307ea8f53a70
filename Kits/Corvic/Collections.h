/*
 * Header-only growable list, stack and hash dictionary over managed arrays, with the sort,
 * equality and hash helpers they share. List and Stack keep their items in one array that
 * GrownCopy replaces when full, so raw element pointers go stale whenever one of them grows.
 * Dictionary finds a key through bucket chains threaded by index through an entries array, using
 * ElementHash to pick the chain and ElementEquals to confirm the match. Each collection counts its
 * changes in a version field, which Dictionary::ForEach compares to notice a change during its
 * walk. Class metadata is built the first time StaticClass runs for a constructed type, which has
 * RegisterGenericInstance call the type's Describe on its static Record.
 */
#pragma once
// The generic collections of the core library, with the layouts native code reads:
// - List<T>: _items (T[]) at 16, _size at 24, _version at 28;
// - Dictionary<K,V>: buckets (int[]), entries (Entry[]), count, version, freeList, freeCount, in
//   the base library's order and with its bucket, entry and free-list algorithm, so enumeration
//   order (entries in insertion order, freed slots reused last-freed first) is the same.
// Each constructed type registers on first use as "List`1" / "Dictionary`2" of the core library.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Kits/Corvic/Class.h"

namespace cv
{
// Registers a constructed generic class in the core library under the class lock: describe
// begins and ends the record; the definition and arguments are set after.
Class* RegisterGenericInstance(void (*describe)(ClassBuilder& builder), Class* definition, Class* const* arguments,
                               uint32_t count);
namespace corlib
{
// The open generic definitions that StaticClass passes as the definition argument when it
// registers a constructed List, Dictionary or Stack.
Class* ListDefinition();
Class* DictionaryDefinition();
Class* StackDefinition();
}  // namespace corlib
// InvalidOperationException "Stack empty." (Pop and Peek of an empty stack).
[[noreturn]] void ThrowStackEmpty();
// The constructed class of a one-argument generic collection (List<T>, Stack<T>), registered the
// first time it is asked for.
// A new array of `capacity` items holding the first `count` items of `items`.
template <class T>
Array<T>* GrownCopy(Array<T>* items, int32_t count, int32_t capacity)
{
    // The old array is left as it was, so the caller must store the result in its own field. The
    // capacity must be at least count, or the copy would run past the new array.
    Array<T>* grown = Array<T>::New(capacity);
    // A collection that has never held an item passes a null items pointer with a count of 0, so
    // the copy is skipped before items is dereferenced.
    if (count > 0)
        std::memcpy(static_cast<void*>(grown->Elements()), items->Elements(), sizeof(T) * static_cast<size_t>(count));
    return grown;
}
template <class T>
Class* RegisterOneArgumentInstance(void (*describe)(ClassBuilder& builder), Class* definition)
{
    // TypeOf<T> is evaluated here, ahead of RegisterGenericInstance, so the argument's class is
    // already in hand when the registration starts.
    Class* arguments[] = {TypeOf<T>()};
    return RegisterGenericInstance(describe, definition, arguments, 1);
}
// Whether values of the class stored in an array or struct hold no managed reference.
inline bool IsPointerFreeElement(const Class* klass)
{
    // Both flags are needed: a reference type is stored as a pointer, so it fails the value type
    // test whatever its own fields hold.
    return (klass->flags & kClassValueType) != 0 && (klass->flags & kClassPointerFree) != 0;
}
// These throwers never return, which is why callers test, throw and then carry on to the array
// access without an else branch.
[[noreturn]] void ThrowArgumentOutOfRange(const char* parameterName);
[[noreturn]] void ThrowKeyNotFound();
[[noreturn]] void ThrowDuplicateKey();
[[noreturn]] void ThrowCollectionModified();
// A sort's comparer answered inconsistently (a value less than itself, or a pair ordered both ways).
[[noreturn]] void ThrowBadComparer();

// The base library's introspective sort over [lo, hi] with a "less" test (a comparer's result < 0):
// median-of-three quicksort, insertion sort below 17 elements, heap sort past 2 log2(n) levels.
// The partition scans stop at their bounds: a comparer that would carry a scan past them (one that
// calls the pivot less than itself, or a value less than the smaller end) is inconsistent and
// raises ArgumentException instead of reading outside the range.
template <class T, class Less>
class IntroSorter
{
public:
    // Keeps a raw pointer to the elements and a reference to the comparer, owning neither. Both
    // must outlive the sort, and the comparer must not cause the collection to replace its array.
    IntroSorter(T* keys, Less& less) : m_Keys(keys), m_Less(less) {}
    void Sort(int32_t count)
    {
        if (count < 2)
            return;
        int32_t depth = 0;
        // Counts the halvings down to 1, which is the floor of log2(count): 100 goes 50, 25, 12,
        // 6, 3, 1, giving a depth of 6 and a limit of 2 * 7 = 14 partition levels.
        for (uint32_t n = static_cast<uint32_t>(count); n > 1; n >>= 1)
            ++depth;
        Intro(0, count - 1, 2 * (depth + 1));
    }

private:
    void Swap(int32_t i, int32_t j)
    {
        T t = m_Keys[i];
        m_Keys[i] = m_Keys[j];
        m_Keys[j] = t;
    }
    // The test is strict, so equal items stay where they are. Equal indexes are skipped so that
    // the comparer is not asked about an item against itself.
    void SwapIfGreater(int32_t i, int32_t j)
    {
        if (i != j && m_Less(m_Keys[j], m_Keys[i]))
            Swap(i, j);
    }
    // Sorts the inclusive range lo to hi. It recurses only into the part right of the pivot and
    // loops on the left part, and each partition uses up one level of depthLimit.
    void Intro(int32_t lo, int32_t hi, int32_t depthLimit)
    {
        while (hi > lo)
        {
            const int32_t size = hi - lo + 1;
            if (size <= 16)
            {
                if (size == 2)
                    SwapIfGreater(lo, hi);
                else if (size == 3)
                {
                    // Three compare-and-swaps settle three items: 3,2,1 becomes 2,3,1, then 1,3,2,
                    // then 1,2,3.
                    SwapIfGreater(lo, hi - 1);
                    SwapIfGreater(lo, hi);
                    SwapIfGreater(hi - 1, hi);
                }
                else
                    Insertion(lo, hi);
                return;
            }
            // Too many partitions without reaching a small range means the pivots split badly.
            // Heap sort finishes the range in n log n time, where quicksort could turn quadratic.
            if (depthLimit == 0)
            {
                Heap(lo, hi);
                return;
            }
            --depthLimit;
            const int32_t p = Partition(lo, hi);
            Intro(p + 1, hi, depthLimit);
            // The pivot at p is already in its final place, so neither side includes it.
            hi = p - 1;
        }
    }
    // Returns the pivot's final index, with nothing greater to its left and nothing less to its
    // right. Intro calls it only for 17 or more items, so lo, mid, hi - 1 and hi are four
    // different slots.
    int32_t Partition(int32_t lo, int32_t hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        SwapIfGreater(lo, mid);
        SwapIfGreater(lo, hi);
        SwapIfGreater(mid, hi);
        // The pivot is copied by value because the next line moves it out of the middle slot.
        T pivot = m_Keys[mid];
        // After the three swaps above, lo is not greater than the pivot and hi is not less.
        // Parking the pivot at hi - 1 leaves only lo + 1 to hi - 2 to divide.
        Swap(mid, hi - 1);
        int32_t left = lo, right = hi - 1;
        while (left < right)
        {
            while (true)
            {
                // The test comes before the increment, so the furthest slot read is hi - 1, the
                // pivot itself. A consistent comparer stops there, since the pivot is not less
                // than itself.
                if (left >= hi - 1)
                    ThrowBadComparer();
                if (!m_Less(m_Keys[++left], pivot))
                    break;
            }
            while (true)
            {
                // The mirror of the left scan: the lowest slot read is lo, which is not greater
                // than the pivot and so stops a consistent comparer.
                if (right <= lo)
                    ThrowBadComparer();
                if (!m_Less(pivot, m_Keys[--right]))
                    break;
            }
            // Once the scans have met or crossed, the two sides are divided, and another swap
            // would put items back on the wrong side.
            if (left >= right)
                break;
            Swap(left, right);
        }
        // The left scan stopped at the first slot whose item is not less than the pivot, so that
        // item may go to hi - 1 while the pivot takes its place.
        if (left != hi - 1)
            Swap(left, hi - 1);
        return left;
    }
    // Grows a sorted run from lo, one item at a time. With 2,4,3 the item 3 is lifted out, 4
    // shifts right, 2 stops the shift, and 3 drops into the gap.
    void Insertion(int32_t lo, int32_t hi)
    {
        for (int32_t i = lo; i < hi; ++i)
        {
            int32_t j = i;
            T t = m_Keys[i + 1];
            // The bound on j is tested first, so the comparer is not handed a slot below lo. The
            // strict test stops at an equal item.
            while (j >= lo && m_Less(t, m_Keys[j]))
            {
                m_Keys[j + 1] = m_Keys[j];
                --j;
            }
            m_Keys[j + 1] = t;
        }
    }
    void Heap(int32_t lo, int32_t hi)
    {
        const int32_t n = hi - lo + 1;
        // Heap positions count from 1, so position i is slot lo + i - 1 and its children are 2i
        // and 2i + 1. Positions above n / 2 have no children, so building starts there and works
        // back to the root.
        for (int32_t i = n / 2; i >= 1; --i)
            Down(i, n, lo);
        for (int32_t i = n; i > 1; --i)
        {
            // The root is the largest item left. It goes to the end of the shrinking heap, and the
            // item that replaced it is then sifted down within the remaining i - 1 positions.
            Swap(lo, lo + i - 1);
            Down(1, i - 1, lo);
        }
    }
    // Sifts one item down a heap of n positions. The item is held in d while larger children move
    // up into the gap, and it is written once at the end, so no full swaps are needed.
    void Down(int32_t i, int32_t n, int32_t lo)
    {
        T d = m_Keys[lo + i - 1];
        while (i <= n / 2)
        {
            int32_t child = 2 * i;
            // Picks the larger of the two children. The child < n test comes first because the
            // last parent may have only a left child.
            if (child < n && m_Less(m_Keys[lo + child - 1], m_Keys[lo + child]))
                ++child;
            if (!m_Less(d, m_Keys[lo + child - 1]))
                break;
            m_Keys[lo + i - 1] = m_Keys[lo + child - 1];
            i = child;
        }
        m_Keys[lo + i - 1] = d;
    }
    T* m_Keys;
    Less& m_Less;
};
// The smallest prime of the base library's table (or computed) that is at least min.
int32_t HashPrime(int32_t min);

// Equality and hashing of collection elements: strings by ordinal value, references by identity,
// primitives and enums by value, value structs by their bytes.
template <class T>
bool ElementEquals(const T& a, const T& b)
{
    // Types with a usable == go through it; only types without one are compared byte by byte,
    // padding included.
    if constexpr (requires { a == b; })
        return static_cast<bool>(a == b);
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// Dictionary relies on equal keys giving equal hashes, so a change here has to be matched against
// ElementEquals. The result may be negative; Dictionary masks off the sign bit itself.
template <class T>
int32_t ElementHash(const T& value)
{
    if constexpr (std::is_same_v<T, Str>)
    {
        // Starts from 5381 and mixes in one character at a time: "a" gives 5381 * 33 = 177573,
        // then 177573 ^ 97 = 177604. A null string hashes as an empty one does.
        uint32_t hash = 5381;
        const System::String* string = value.Get();
        const int32_t length = string != nullptr ? string->Length() : 0;
        for (int32_t i = 0; i < length; ++i)
            hash = (hash * 33) ^ string->Chars()[i];
        return static_cast<int32_t>(hash);
    }
    else if constexpr (std::is_pointer_v<T>)
        return static_cast<int32_t>(reinterpret_cast<uintptr_t>(value) >> 3);
    else if constexpr (std::is_enum_v<T>)
        return static_cast<int32_t>(static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
        return static_cast<int32_t>(value);
    else
    {
        // Reached by 64-bit integers, floating-point values and structs. All sizeof(T) bytes are
        // mixed in, so padding counts here just as it does in the memcmp of ElementEquals.
        uint32_t hash = 2166136261u;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        return static_cast<int32_t>(hash);
    }
}
}  // namespace cv

namespace System::Collections::Generic
{
CV_NAMESPACE("System.Collections.Generic");

template <class T>
class List final : public Object
{
public:
    // Null until the first item is added or room is asked for; get_Capacity reports 0 in that
    // state. Only the first _size slots hold items.
    cv::Array<T>* _items = nullptr;
    int32_t _size = 0;
    // Goes up with each change made through the list's own methods. Writes through operator[] or
    // begin(), and growth by EnsureCapacity alone, leave it as it is.
    int32_t _version = 0;

    int32_t get_Count() const { return _size; }
    int32_t get_Capacity() const { return _items != nullptr ? _items->Length() : 0; }
    T& operator[](int32_t index)
    {
        // The unsigned cast makes one test cover both ends: -1 becomes 4294967295 and fails. An
        // empty list fails for every index, so a null _items is not reached.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            cv::ThrowArgumentOutOfRange("index");
        return _items->Elements()[index];
    }
    T get_Item(int32_t index) { return (*this)[index]; }
    void set_Item(int32_t index, T value)
    {
        (*this)[index] = value;
        ++_version;
    }
    void Add(T item)
    {
        if (_size == get_Capacity())
            EnsureCapacity(_size + 1);
        _items->Elements()[_size++] = item;
        ++_version;
    }
    void Insert(int32_t index, T item)
    {
        // Unlike the indexer, this accepts index == _size, which appends.
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(_size))
            cv::ThrowArgumentOutOfRange("index");
        if (_size == get_Capacity())
            EnsureCapacity(_size + 1);
        // Taken only after the growth above, because EnsureCapacity replaces the array.
        T* items = _items->Elements();
        // Source and destination overlap, hence memmove. With 5 items and index 2, the items at 2
        // to 4 move to 3 to 5.
        std::memmove(static_cast<void*>(items + index + 1), items + index, sizeof(T) * static_cast<size_t>(_size - index));
        items[index] = item;
        ++_size;
        ++_version;
    }
    void RemoveAt(int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            cv::ThrowArgumentOutOfRange("index");
        T* items = _items->Elements();
        // Lowered first, so that _size - index is the number of items behind the removed one:
        // removing index 1 of 5 moves 4 - 1 = 3 items.
        --_size;
        std::memmove(static_cast<void*>(items + index), items + index + 1, sizeof(T) * static_cast<size_t>(_size - index));
        // The last slot still holds a copy of the item that moved down; zeroing it keeps a stale
        // reference out of the array.
        std::memset(static_cast<void*>(items + _size), 0, sizeof(T));
        ++_version;
    }
    int32_t IndexOf(T item) const
    {
        for (int32_t i = 0; i < _size; ++i)
            if (cv::ElementEquals(_items->Elements()[i], item))
                return i;
        return -1;
    }
    bool Contains(T item) const { return IndexOf(item) >= 0; }
    // Removes the first match only; later duplicates stay. The answer tells whether anything was
    // removed.
    bool Remove(T item)
    {
        const int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void Clear()
    {
        // The size test also guards a list that never allocated its array. The array itself is
        // kept, so refilling needs no new allocation.
        if (_size > 0)
            std::memset(static_cast<void*>(_items->Elements()), 0, sizeof(T) * static_cast<size_t>(_size));
        _size = 0;
        ++_version;
    }
    // The base library's introsort (IntroSorter): ties are not kept in order; an inconsistent
    // comparer raises ArgumentException, leaving the elements in some order of their own.
    template <class Less>
    void Sort(Less less)
    {
        if (_size > 1)
            cv::IntroSorter<T, Less>(_items->Elements(), less).Sort(_size);
        // Counted even when there are fewer than two items and nothing could move.
        ++_version;
    }
    void Sort()
    {
        Sort([](const T& a, const T& b) { return a < b; });
    }
    // For a list without an array both begin and end are null, so a range loop runs zero times.
    // The pointers are valid only until the list grows.
    T* begin() { return _items != nullptr ? _items->Elements() : nullptr; }
    T* end() { return begin() + _size; }

    void EnsureCapacity(int32_t min)
    {
        const int32_t capacity = get_Capacity();
        if (capacity >= min)
            return;
        // Doubles from 4 upwards: 4, 8, 16. A larger request wins, so asking a list of capacity 4
        // for 20 gives exactly 20.
        int32_t grown = capacity == 0 ? 4 : capacity * 2;
        if (grown < min)
            grown = min;
        _items = cv::GrownCopy(_items, _size, grown);
    }

    // The record is constant-initialized, so its address can be used before registration has run.
    // Describe must use it rather than StaticClass, whose static is still being initialized at
    // that point.
    static cv::Class* Record() noexcept
    {
        static constinit cv::Class record;
        return &record;
    }
    static cv::Class* StaticClass() noexcept
    {
        static cv::Class* const registered = cv::RegisterOneArgumentInstance<T>(&Describe, cv::corlib::ListDefinition());
        return registered;
    }
    const cv::Class* GetClass() const noexcept override { return StaticClass(); }
    // Throwing from here gives the exception the static type List*, so a handler for that pointer
    // type can match it.
    [[noreturn]] void CvThrowSelf() override { throw this; }

private:
    // Only the members listed here enter the metadata; Insert, IndexOf and Sort, for example, can
    // be called from native code but are not described.
    static void Describe(cv::ClassBuilder& cvb)
    {
        using CvSelf = List;
        cvb.BeginRecord(Record(), "List`1", "System.Collections.Generic", Object::StaticClass(),
                        static_cast<int32_t>(sizeof(List)));
        cvb.Field("_items", &CvSelf::_items, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("_size", &CvSelf::_size, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("_version", &CvSelf::_version, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Method<&CvSelf::Add>("Add");
        cvb.Method<&CvSelf::get_Count>("get_Count");
        cvb.Method<&CvSelf::get_Item>("get_Item");
        cvb.Method<&CvSelf::set_Item>("set_Item");
        cvb.Method<&CvSelf::Clear>("Clear");
        cvb.Method<&CvSelf::RemoveAt>("RemoveAt");
        cvb.End();
        Record()->factory = &cv::DefaultFactory<List>;
    }
};

// Last in, first out over an array that doubles when full (to 4 at least).
template <class T>
class Stack final : public Object
{
public:
    cv::Array<T>* _array = nullptr;
    int32_t _size = 0;
    int32_t _version = 0;

    // An empty stack with room for `capacity` items (ArgumentOutOfRangeException below 0).
    static Stack* New(int32_t capacity)
    {
        if (capacity < 0)
            cv::ThrowArgumentOutOfRange("capacity");
        Stack* stack = cv::New<Stack>();
        stack->_array = cv::Array<T>::New(capacity);
        return stack;
    }
    int32_t get_Count() const { return _size; }
    int32_t get_Capacity() const { return _array != nullptr ? _array->Length() : 0; }
    void Push(T item)
    {
        // A full stack of 0 or 1 items goes to 4 and larger ones double, so 16 becomes 32. The new
        // array replaces _array before the item is stored.
        if (_size == get_Capacity())
            _array = cv::GrownCopy(_array, _size, _size < 2 ? 4 : 2 * _size);
        _array->Elements()[_size++] = item;
        ++_version;
    }
    T Peek() const
    {
        if (_size == 0)
            cv::ThrowStackEmpty();
        return _array->Elements()[_size - 1];
    }
    T Pop()
    {
        // Peek raises on an empty stack, so _size is at least 1 when it is lowered below. The item
        // is copied out before its slot is zeroed.
        const T item = Peek();
        std::memset(static_cast<void*>(_array->Elements() + --_size), 0, sizeof(T));
        ++_version;
        return item;
    }
    void Clear()
    {
        if (_size > 0)
            std::memset(static_cast<void*>(_array->Elements()), 0, sizeof(T) * static_cast<size_t>(_size));
        _size = 0;
        ++_version;
    }

    static cv::Class* Record() noexcept
    {
        static constinit cv::Class record;
        return &record;
    }
    static cv::Class* StaticClass() noexcept
    {
        static cv::Class* const registered = cv::RegisterOneArgumentInstance<T>(&Describe, cv::corlib::StackDefinition());
        return registered;
    }
    const cv::Class* GetClass() const noexcept override { return StaticClass(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }

private:
    static void Describe(cv::ClassBuilder& cvb)
    {
        using CvSelf = Stack;
        cvb.BeginRecord(Record(), "Stack`1", "System.Collections.Generic", Object::StaticClass(),
                        static_cast<int32_t>(sizeof(Stack)));
        cvb.Field("_array", &CvSelf::_array, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("_size", &CvSelf::_size, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("_version", &CvSelf::_version, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Method<&CvSelf::Push>("Push");
        cvb.Method<&CvSelf::Pop>("Pop");
        cvb.Method<&CvSelf::Peek>("Peek");
        cvb.Method<&CvSelf::get_Count>("get_Count");
        cvb.Method<&CvSelf::Clear>("Clear");
        cvb.End();
        Record()->factory = &cv::DefaultFactory<Stack>;
    }
};

template <class K, class V>
class Dictionary final : public Object
{
public:
    // One slot of the table. A used slot's next links its bucket's chain, while a freed slot's
    // next links the free list.
    struct Entry
    {
        int32_t hashCode;  // lower 31 bits of the hash, -1 when free
        int32_t next;      // next entry of the bucket's chain, -1 at the end
        K key;
        V value;

        static cv::Class* StaticClass() noexcept
        {
            static cv::Class* const registered = [] {
                cv::Class* arguments[] = {cv::TypeOf<K>(), cv::TypeOf<V>()};
                return cv::RegisterGenericInstance(&DescribeEntry, nullptr, arguments, 2);
            }();
            return registered;
        }
    };

    // Each bucket holds the index of its chain's first entry, or -1. Buckets and entries are
    // allocated together with the same length, and both are null until the first insert or
    // reservation.
    cv::Array<int32_t>* buckets = nullptr;
    cv::Array<Entry>* entries = nullptr;
    // The number of entry slots ever taken since the last Clear, freed ones included, so it is the
    // bound for walking entries; get_Count subtracts the freed slots.
    int32_t count = 0;
    int32_t version = 0;
    // Index of the most recently freed slot, meaningful only while freeCount is above 0.
    int32_t freeList = -1;
    int32_t freeCount = 0;

    int32_t get_Count() const { return count - freeCount; }

    bool TryGetValue(K key, V& value) const
    {
        const int32_t i = FindEntry(key);
        if (i < 0)
        {
            value = V{};
            return false;
        }
        value = entries->Elements()[i].value;
        return true;
    }
    bool ContainsKey(K key) const { return FindEntry(key) >= 0; }
    V get_Item(K key) const
    {
        const int32_t i = FindEntry(key);
        if (i < 0)
            cv::ThrowKeyNotFound();
        return entries->Elements()[i].value;
    }
    void set_Item(K key, V value) { Insert(key, value, false); }
    void Add(K key, V value) { Insert(key, value, true); }
    // Room for at least capacity entries without growing (a negative one raises); the current
    // capacity, as the base library answers.
    int32_t EnsureCapacity(int32_t capacity)
    {
        if (capacity < 0)
            cv::ThrowArgumentOutOfRange("capacity");
        const int32_t current = entries != nullptr ? entries->Length() : 0;
        // A request for 0 on a new dictionary returns 0 here without allocating anything.
        if (current >= capacity)
            return current;
        if (buckets == nullptr)
        {
            Initialize(capacity);
            return entries->Length();
        }
        // The capacity exceeds the current length here, so the prime chosen does too, and Resize
        // has room for all existing entries.
        const int32_t size = cv::HashPrime(capacity);
        Resize(size);
        return size;
    }
    bool Remove(K key)
    {
        if (buckets == nullptr)
            return false;
        // Clearing the sign bit keeps the remainder a valid bucket index and leaves -1 free to
        // mark unused slots. An int key of -1 gives 2147483647.
        const int32_t hash = cv::ElementHash(key) & 0x7FFFFFFF;
        const int32_t bucket = hash % buckets->Length();
        int32_t last = -1;
        Entry* e = entries->Elements();
        for (int32_t i = buckets->Elements()[bucket]; i >= 0; last = i, i = e[i].next)
        {
            if (e[i].hashCode != hash || !cv::ElementEquals(e[i].key, key))
                continue;
            // With no earlier entry in the chain, the bucket itself must point past the removed
            // entry; otherwise the previous entry does.
            if (last < 0)
                buckets->Elements()[bucket] = e[i].next;
            else
                e[last].next = e[i].next;
            e[i].hashCode = -1;
            // The old list head is saved in next before freeList changes. Removing slot 2 and then
            // slot 5 leaves 5 linked to 2, so the next two new keys take 5 and then 2.
            e[i].next = freeList;
            // Resetting the key and value stops the freed slot from holding on to references.
            e[i].key = K{};
            e[i].value = V{};
            freeList = i;
            ++freeCount;
            ++version;
            return true;
        }
        return false;
    }
    void Clear()
    {
        // Nothing is in use, so the version stays the same; this also covers a dictionary whose
        // arrays are still null.
        if (count <= 0)
            return;
        for (int32_t& b : *buckets)
            b = -1;
        std::memset(static_cast<void*>(entries->Elements()), 0, sizeof(Entry) * static_cast<size_t>(count));
        freeList = -1;
        count = 0;
        freeCount = 0;
        ++version;
    }
    // Visits the live entries in enumeration order; a change during the walk raises.
    template <class F>
    void ForEach(F visit)
    {
        const int32_t startVersion = version;
        for (int32_t i = 0; i < count; ++i)
        {
            Entry& e = entries->Elements()[i];
            if (e.hashCode < 0)
                continue;
            visit(e.key, e.value);
            // Checked after each visit, the last one included. Replacing the value of an existing
            // key through set_Item also counts as a change.
            if (version != startVersion)
                cv::ThrowCollectionModified();
        }
    }

    static cv::Class* Record() noexcept
    {
        static constinit cv::Class record;
        return &record;
    }
    static cv::Class* StaticClass() noexcept
    {
        static cv::Class* const registered = [] {
            cv::Class* arguments[] = {cv::TypeOf<K>(), cv::TypeOf<V>()};
            return cv::RegisterGenericInstance(&Describe, cv::corlib::DictionaryDefinition(), arguments, 2);
        }();
        return registered;
    }
    const cv::Class* GetClass() const noexcept override { return StaticClass(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }

private:
    int32_t FindEntry(const K& key) const
    {
        if (buckets == nullptr)
            return -1;
        const int32_t hash = cv::ElementHash(key) & 0x7FFFFFFF;
        const Entry* e = entries->Elements();
        // The stored hash is compared first, so the fuller key comparison runs only for entries
        // whose 31-bit hash matches.
        for (int32_t i = buckets->Elements()[hash % buckets->Length()]; i >= 0; i = e[i].next)
            if (e[i].hashCode == hash && cv::ElementEquals(e[i].key, key))
                return i;
        return -1;
    }
    void Initialize(int32_t capacity)
    {
        const int32_t size = cv::HashPrime(capacity);
        buckets = cv::Array<int32_t>::New(size);
        for (int32_t& b : *buckets)
            b = -1;
        entries = cv::Array<Entry>::New(size);
        freeList = -1;
    }
    // Copies entries to the same indexes and rebuilds the chains for the new length. Since no
    // index changes, enumeration order and the free list both survive. The new size must be at
    // least count.
    void Resize(int32_t newSize)
    {
        cv::Array<int32_t>* newBuckets = cv::Array<int32_t>::New(newSize);
        for (int32_t& b : *newBuckets)
            b = -1;
        cv::Array<Entry>* newEntries = cv::Array<Entry>::New(newSize);
        std::memcpy(static_cast<void*>(newEntries->Elements()), entries->Elements(), sizeof(Entry) * static_cast<size_t>(count));
        Entry* e = newEntries->Elements();
        for (int32_t i = 0; i < count; ++i)
            if (e[i].hashCode >= 0)
            {
                const int32_t bucket = e[i].hashCode % newSize;
                e[i].next = newBuckets->Elements()[bucket];
                newBuckets->Elements()[bucket] = i;
            }
        // Stored only after both arrays are filled, so an exception during allocation leaves the
        // old pair in place.
        buckets = newBuckets;
        entries = newEntries;
    }
    void Insert(const K& key, const V& value, bool add)
    {
        // Only pointer and string keys can be null; for other key types the test is not compiled
        // at all.
        if constexpr (std::is_pointer_v<K> || std::is_same_v<K, cv::Str>)
            if (key == nullptr)
                cv::ThrowArgumentOutOfRange("key");
        if (buckets == nullptr)
            Initialize(0);
        const int32_t hash = cv::ElementHash(key) & 0x7FFFFFFF;
        int32_t bucket = hash % buckets->Length();
        Entry* e = entries->Elements();
        for (int32_t i = buckets->Elements()[bucket]; i >= 0; i = e[i].next)
            if (e[i].hashCode == hash && cv::ElementEquals(e[i].key, key))
            {
                // Add refuses an existing key before anything has changed, while set_Item
                // overwrites the value and keeps the stored key and its position.
                if (add)
                    cv::ThrowDuplicateKey();
                e[i].value = value;
                ++version;
                return;
            }
        int32_t index;
        // Freed slots are used up before the table grows, so a full entries array with a freed
        // slot does not trigger a resize.
        if (freeCount > 0)
        {
            index = freeList;
            freeList = e[index].next;
            --freeCount;
        }
        else
        {
            if (count == entries->Length())
            {
                Resize(cv::HashPrime(count * 2));
                // The bucket depends on the table length and must be worked out again: hash 10 is
                // in bucket 1 of 3 but bucket 3 of 7.
                bucket = hash % buckets->Length();
            }
            index = count++;
        }
        // Read again because Resize may have replaced the entries array since e was taken.
        e = entries->Elements();
        e[index].hashCode = hash;
        // The new entry goes to the head of its chain, so it must pick up the old head before the
        // bucket is pointed at it.
        e[index].next = buckets->Elements()[bucket];
        e[index].key = key;
        e[index].value = value;
        buckets->Elements()[bucket] = index;
        ++version;
    }
    static void Describe(cv::ClassBuilder& cvb)
    {
        using CvSelf = Dictionary;
        cvb.BeginRecord(Record(), "Dictionary`2", "System.Collections.Generic", Object::StaticClass(),
                        static_cast<int32_t>(sizeof(Dictionary)));
        cvb.Field("buckets", &CvSelf::buckets, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("entries", &CvSelf::entries, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("count", &CvSelf::count, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("version", &CvSelf::version, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("freeList", &CvSelf::freeList, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("freeCount", &CvSelf::freeCount, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Method<&CvSelf::Add>("Add");
        cvb.Method<&CvSelf::get_Count>("get_Count");
        cvb.Method<&CvSelf::get_Item>("get_Item");
        cvb.Method<&CvSelf::set_Item>("set_Item");
        cvb.Method<&CvSelf::ContainsKey>("ContainsKey");
        cvb.Method<&CvSelf::Remove>("Remove");
        cvb.Method<&CvSelf::Clear>("Clear");
        cvb.End();
        Record()->factory = &cv::DefaultFactory<Dictionary>;
    }
    static cv::Class* EntryRecord() noexcept
    {
        static constinit cv::Class record;
        return &record;
    }
    static void DescribeEntry(cv::ClassBuilder& cvb)
    {
        // An entry counts as pointer-free only if both the key and the value are; a single
        // reference in either makes the whole entry one that holds references.
        cvb.BeginValueRecord(EntryRecord(), "Entry", "", static_cast<int32_t>(sizeof(Entry)),
                             cv::IsPointerFreeElement(cv::TypeOf<K>()) && cv::IsPointerFreeElement(cv::TypeOf<V>()));
        cvb.SetDeclaringClass(Record());
        // The key and value are described so that serializers can walk entries from the metadata.
        cvb.Field("key", &Entry::key, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.Field("value", &Entry::value, cv::FieldOptions{cv::kFieldAttrPrivate});
        cvb.End();
    }
};
}  // namespace System::Collections::Generic

namespace cv
{
// The names managed code writes.
template <class T>
using List = System::Collections::Generic::List<T>;
template <class K, class V>
using Dictionary = System::Collections::Generic::Dictionary<K, V>;
template <class T>
using Stack = System::Collections::Generic::Stack<T>;
// The stacks of the scripting interface's GUI and graphics classes: room for 16 items at the start.
template <class T>
Stack<T>* NewScriptingStack()
{
    // The first 16 pushes need no new array; the 17th doubles the room to 32.
    return Stack<T>::New(16);
}
}  // namespace cv
