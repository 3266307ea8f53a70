#pragma once
// dynamic_array: the engine's growable array.
//
// The array stores the memory label of its storage and books every allocation, reallocation and
// the final free to it. The top bit of the capacity marks storage the array does not own (a view
// of someone else's memory): such storage is never written past its size, reallocated or freed;
// the first growth copies the elements into storage of the array's own.
//
// Trivially copyable elements are plain memory: they are moved and copied as bytes, and new
// elements from resize are left uninitialised. Other element types are constructed, copied, moved
// and destroyed properly, so an array of engine strings neither leaks nor frees twice.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

template <class T, size_t Align = alignof(T)>
class dynamic_array
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;

    static constexpr size_t kAlignment = Align > alignof(T) ? Align : alignof(T);
    static constexpr uint64_t kNotOwnedBit = uint64_t(1) << 63;
    static constexpr uint64_t kCapacityMask = ~kNotOwnedBit;
    static constexpr bool kTrivial = std::is_trivially_copyable_v<T>;
    // Whether a MemLabel constant in braces would become an element (see the label constructor).
    static constexpr bool kLabelWouldBeAnElement =
        std::is_convertible_v<MemLabelConstant, T> && !std::is_same_v<T, MemLabelConstant>;

    dynamic_array() noexcept : m_data(nullptr), m_label(MemLabel::DynamicArray), m_size(0), m_capacity(0) {}
    // Note: the single integer argument is a memory label, not an element count (use resize).
    // For elements a label converts to (numbers), write a(MemLabel::X) or
    // a = dynamic_array<uint8_t>(MemLabel::X): in braces the label would take the initializer-list
    // constructor and make one element holding the label's number, so the brace forms with
    // MemLabel constants are deleted below for them. For other elements m_Items{MemLabel::X}
    // names the label. A label held in a MemoryLabel variable is a plain int32_t and cannot be
    // told from an element.
    explicit dynamic_array(MemoryLabel label) noexcept : m_data(nullptr), m_label(label), m_size(0), m_capacity(0) {}
    dynamic_array(std::initializer_list<MemLabelConstant>) requires kLabelWouldBeAnElement = delete;
    dynamic_array(std::initializer_list<MemLabelConstant>, MemoryLabel) requires kLabelWouldBeAnElement = delete;
    dynamic_array(size_t count, const T& value, MemoryLabel label = MemLabel::DynamicArray)
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        resize_initialized(count, value, true);
    }
    dynamic_array(std::initializer_list<T> items, MemoryLabel label = MemLabel::DynamicArray)
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        assign(items.begin(), items.end());
    }
    // Copies take the source's label; the copy always owns its storage.
    dynamic_array(const dynamic_array& other) : m_data(nullptr), m_label(other.m_label), m_size(0), m_capacity(0) { assign(other); }
    dynamic_array(const dynamic_array& other, MemoryLabel label) : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        assign(other);
    }
    dynamic_array(dynamic_array&& other) noexcept
        : m_data(other.m_data), m_label(other.m_label), m_size(other.m_size), m_capacity(other.m_capacity)
    {
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }
    ~dynamic_array()
    {
        if (owns_data())
        {
            DestroyRange(m_data, m_data + m_size);
            if (m_data != nullptr)
                MemoryFree(m_data, m_label);
        }
    }

    // Assignment keeps this array's label.
    dynamic_array& operator=(const dynamic_array& other)
    {
        assign(other);
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this == &other)
            return *this;
        // Storage moves between arrays only when it would be freed with the same label.
        if (!other.owns_data() || other.m_label == m_label || other.m_data == nullptr)
        {
            clear_dealloc();
            m_data = other.m_data;
            m_size = other.m_size;
            m_capacity = other.m_capacity;
            other.m_data = nullptr;
            other.m_size = 0;
            other.m_capacity = 0;
        }
        else
        {
            assign(other.begin(), other.end());
            other.clear_dealloc();
        }
        return *this;
    }
    dynamic_array& operator=(std::initializer_list<T> items)
    {
        assign(items.begin(), items.end());
        return *this;
    }
    dynamic_array& operator=(std::initializer_list<MemLabelConstant>) requires kLabelWouldBeAnElement = delete;

    void assign(const dynamic_array& other)
    {
        if (this == &other)
            return;
        assign(other.begin(), other.end());
    }
    void assign(const T* first, const T* last)
    {
        size_t n = static_cast<size_t>(last - first);
        if (n != 0 && PointsInto(first))
        {
            // A range of our own elements: copy it out before the elements are replaced.
            dynamic_array tmp(MemLabel::TempAlloc);
            tmp.assign(first, last);
            assign(tmp.begin(), tmp.end());
            return;
        }
        clear();
        if (n > capacity() || !owns_data())
            reserve(n);
        if (capacity() < n || !owns_data())
            return;
        CopyConstruct(m_data, first, n);
        m_size = n;
    }
    void assign(size_t count, const T& value)
    {
        clear();
        resize_initialized(count, value, true);
    }

    // Views count elements of someone else's memory; they must outlive the view.
    void assign_external(T* first, T* last) { assign_external(first, static_cast<size_t>(last - first)); }
    void assign_external(T* first, size_t count)
    {
        clear_dealloc();
        m_data = first;
        m_size = count;
        m_capacity = count | kNotOwnedBit;
    }
    // Forgets the storage without freeing it (for storage handed over to someone else).
    T* release_data() noexcept
    {
        T* d = m_data;
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
        return d;
    }

    // Size and capacity.
    size_t size() const noexcept { return static_cast<size_t>(m_size); }
    bool empty() const noexcept { return m_size == 0; }
    size_t capacity() const noexcept { return static_cast<size_t>(m_capacity & kCapacityMask); }
    bool owns_data() const noexcept { return (m_capacity & kNotOwnedBit) == 0; }
    static constexpr size_t max_size() noexcept { return static_cast<size_t>(kCapacityMask / (sizeof(T) ? sizeof(T) : 1)); }
    MemoryLabel get_label() const noexcept { return m_label; }
    MemoryLabel get_memory_label() const noexcept { return m_label; }
    // The label can change only while there is no storage to free with the old one.
    bool set_label(MemoryLabel label) noexcept
    {
        if (m_data != nullptr && owns_data())
            return false;
        m_label = label;
        return true;
    }
    size_t size_in_bytes() const noexcept { return size() * sizeof(T); }

    // Grows the storage to exactly n elements when it holds fewer.
    void reserve(size_t n)
    {
        if (n <= capacity())
            return;
        Grow(n);
    }
    // Size n; new elements uninitialised for trivially copyable types, value-initialised otherwise.
    // Growth doubles the capacity unless exact is set, but never below n.
    void resize(size_t n, bool exact = false)
    {
        if (!EnsureRoomFor(n, exact))
            return;
        if (n > m_size)
        {
            if constexpr (!kTrivial)
                for (size_t i = m_size; i < n; ++i)
                    new (m_data + i) T();
        }
        else
        {
            if (!owns_data() && n < m_size)
            {
                // Shrinking a view just shortens it; the foreign elements are left alone.
                m_size = n;
                return;
            }
            DestroyRange(m_data + n, m_data + m_size);
        }
        m_size = n;
    }
    void resize_uninitialized(size_t n, bool exact = false) { resize(n, exact); }
    void resize_initialized(size_t n, const T& value = T(), bool exact = false)
    {
        size_t old = size();
        if (n > old && PointsInto(&value))
        {
            T copy(value);
            resize_initialized(n, copy, exact);
            return;
        }
        if (n <= old)
        {
            resize(n, exact);
            return;
        }
        if (!EnsureRoomFor(n, exact))
            return;
        for (size_t i = old; i < n; ++i)
            new (m_data + i) T(value);
        m_size = n;
    }
    void shrink_to_fit()
    {
        if (!owns_data() || m_capacity == m_size)
            return;
        if (m_size == 0)
        {
            clear_dealloc();
            return;
        }
        Relocate(size());
    }
    // Size 0; the storage is kept (a view is dropped).
    void clear() noexcept
    {
        if (!owns_data())
        {
            m_data = nullptr;
            m_size = 0;
            m_capacity = 0;
            return;
        }
        DestroyRange(m_data, m_data + m_size);
        m_size = 0;
    }
    void clear_dealloc() noexcept
    {
        if (owns_data() && m_data != nullptr)
        {
            DestroyRange(m_data, m_data + m_size);
            MemoryFree(m_data, m_label);
        }
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    // Appending doubles the capacity (minimum 1).
    void push_back(const T& value)
    {
        if (m_size + 1 > capacity() || !owns_data())
        {
            if (PointsInto(&value))
            {
                T copy(value);
                push_back(std::move(copy));
                return;
            }
            if (!GrowForAppend())
                return;
        }
        new (m_data + m_size) T(value);
        ++m_size;
    }
    void push_back(T&& value)
    {
        if (m_size + 1 > capacity() || !owns_data())
        {
            if (PointsInto(&value))
            {
                T copy(std::move(value));
                push_back(std::move(copy));
                return;
            }
            if (!GrowForAppend())
                return;
        }
        new (m_data + m_size) T(std::move(value));
        ++m_size;
    }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_size + 1 > capacity() || !owns_data())
        {
            T value(std::forward<Args>(args)...);
            push_back(std::move(value));
            return back();
        }
        new (m_data + m_size) T(std::forward<Args>(args)...);
        ++m_size;
        return back();
    }
    // Appends n uninitialised (trivial types) or value-initialised elements; returns the first.
    T* grow_by(size_t n)
    {
        size_t old = size();
        if (n > max_size() - old)
            return nullptr;
        resize(old + n);
        return size() == old + n ? m_data + old : nullptr;
    }
    void pop_back()
    {
        if (m_size == 0)
            return;
        if (!owns_data())
        {
            --m_size;
            return;
        }
        --m_size;
        DestroyRange(m_data + m_size, m_data + m_size + 1);
    }

    T* insert(const T* position, const T& value) { return insert(position, &value, &value + 1); }
    T* insert(const T* position, size_t count, const T& value)
    {
        size_t pos = static_cast<size_t>(position - m_data);
        if (count == 0)
            return m_data + pos;
        dynamic_array tmp(count, value, MemLabel::TempAlloc);
        return insert(m_data + pos, tmp.begin(), tmp.end());
    }
    T* insert(const T* position, const T* first, const T* last)
    {
        size_t pos = static_cast<size_t>(position - m_data);
        if (pos > m_size)
            pos = size();
        size_t n = static_cast<size_t>(last - first);
        if (n == 0)
            return m_data + pos;
        if (PointsInto(first))
        {
            dynamic_array tmp(MemLabel::TempAlloc);
            tmp.assign(first, last);
            return insert(m_data + pos, tmp.begin(), tmp.end());
        }
        size_t old = size();
        if (n > max_size() - old || !EnsureRoomFor(old + n, false))
            return m_data + pos;
        if constexpr (kTrivial)
        {
            std::memmove(m_data + pos + n, m_data + pos, (old - pos) * sizeof(T));
            std::memcpy(m_data + pos, first, n * sizeof(T));
        }
        else
        {
            // Move the tail up from the back, then fill the gap.
            for (size_t i = old; i > pos; --i)
            {
                new (m_data + i - 1 + n) T(std::move(m_data[i - 1]));
                m_data[i - 1].~T();
            }
            for (size_t i = 0; i < n; ++i)
                new (m_data + pos + i) T(first[i]);
        }
        m_size = old + n;
        return m_data + pos;
    }

    T* erase(const T* position) { return erase(position, position + 1); }
    T* erase(const T* first, const T* last)
    {
        size_t pos = static_cast<size_t>(first - m_data);
        size_t n = static_cast<size_t>(last - first);
        if (pos >= m_size || n == 0)
            return m_data + (pos < m_size ? pos : m_size);
        if (n > m_size - pos)
            n = size() - pos;
        if (!owns_data())
            Grow(capacity() > 0 ? capacity() : 1);  // never write into foreign memory
        if (!owns_data())
            return m_data + pos;
        if constexpr (kTrivial)
        {
            std::memmove(m_data + pos, m_data + pos + n, (m_size - pos - n) * sizeof(T));
        }
        else
        {
            for (size_t i = pos; i + n < m_size; ++i)
                m_data[i] = std::move(m_data[i + n]);
            DestroyRange(m_data + m_size - n, m_data + m_size);
        }
        m_size -= n;
        return m_data + pos;
    }
    // Erases by moving the last element into the hole (order not kept).
    void erase_swap_back(const T* position)
    {
        size_t pos = static_cast<size_t>(position - m_data);
        if (pos >= m_size)
            return;
        if (pos + 1 != m_size)
        {
            if (!owns_data())
                Grow(capacity());
            if (!owns_data())
                return;
            m_data[pos] = std::move(m_data[m_size - 1]);
        }
        pop_back();
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_label, other.m_label);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    // Access. Indexes are the caller's duty.
    T& operator[](size_t i) noexcept { return m_data[i]; }
    const T& operator[](size_t i) const noexcept { return m_data[i]; }
    T& front() noexcept { return m_data[0]; }
    const T& front() const noexcept { return m_data[0]; }
    T& back() noexcept { return m_data[m_size - 1]; }
    const T& back() const noexcept { return m_data[m_size - 1]; }
    T* data() noexcept { return m_data; }
    const T* data() const noexcept { return m_data; }
    T* begin() noexcept { return m_data; }
    T* end() noexcept { return m_data + m_size; }
    const T* begin() const noexcept { return m_data; }
    const T* end() const noexcept { return m_data + m_size; }

    bool operator==(const dynamic_array& other) const
    {
        if (m_size != other.m_size)
            return false;
        for (size_t i = 0; i < m_size; ++i)
            if (!(m_data[i] == other.m_data[i]))
                return false;
        return true;
    }
    bool operator!=(const dynamic_array& other) const { return !(*this == other); }

private:
    bool PointsInto(const T* p) const noexcept
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        uintptr_t b = reinterpret_cast<uintptr_t>(m_data);
        return m_data != nullptr && a >= b && a < b + m_size * sizeof(T);
    }
    static void DestroyRange(T* first, T* last) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (; first != last; ++first)
                first->~T();
        (void)first;
        (void)last;
    }
    static void CopyConstruct(T* dst, const T* src, size_t n)
    {
        if constexpr (kTrivial)
        {
            if (n != 0)
                std::memcpy(static_cast<void*>(dst), src, n * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < n; ++i)
                new (dst + i) T(src[i]);
        }
    }
    bool GrowForAppend()
    {
        size_t c = capacity();
        size_t want = c == 0 ? 1 : (c > max_size() / 2 ? max_size() : 2 * c);
        if (m_size + 1 > want)
            want = size() + 1;
        Grow(want);
        return owns_data() && m_size + 1 <= capacity();
    }
    bool EnsureRoomFor(size_t n, bool exact)
    {
        if (n > max_size())
            return false;
        size_t c = capacity();
        if (c < n)
        {
            size_t want = n;
            if (!exact && c <= max_size() / 2 && 2 * c > n)
                want = 2 * c;
            Grow(want);
            return capacity() >= n && owns_data();
        }
        if (!owns_data() && n > m_size)
        {
            Grow(c);  // never construct into foreign memory
            return owns_data();
        }
        return true;
    }
    // Gives the array owned storage of exactly n elements (n >= size).
    void Grow(size_t n)
    {
        if (n > max_size())
            return;
        if (n < m_size)
            n = size();
        if (!owns_data())
        {
            // A view: copy the elements into storage of our own; the foreign memory is left alone.
            T* fresh = static_cast<T*>(MemoryAllocate(n * sizeof(T), kAlignment, m_label, 0, __FILE__, __LINE__));
            if (fresh == nullptr)
                return;
            CopyConstruct(fresh, m_data, size());
            m_data = fresh;
            m_capacity = n;
            return;
        }
        Relocate(n);
    }
    void Relocate(size_t n)
    {
        if constexpr (kTrivial)
        {
            if (m_size == 0)
            {
                // Nothing to keep: a fresh block is cheaper than a reallocation.
                T* fresh = static_cast<T*>(MemoryAllocate(n * sizeof(T), kAlignment, m_label, 0, __FILE__, __LINE__));
                if (fresh == nullptr)
                    return;
                if (m_data != nullptr)
                    MemoryFree(m_data, m_label);
                m_data = fresh;
                m_capacity = n;
                return;
            }
            T* fresh = static_cast<T*>(MemoryReallocate(m_data, n * sizeof(T), kAlignment, m_label, 0, __FILE__, __LINE__));
            if (fresh == nullptr)
                return;
            m_data = fresh;
        }
        else
        {
            T* fresh = static_cast<T*>(MemoryAllocate(n * sizeof(T), kAlignment, m_label, 0, __FILE__, __LINE__));
            if (fresh == nullptr)
                return;
            for (size_t i = 0; i < m_size; ++i)
            {
                new (fresh + i) T(std::move(m_data[i]));
                m_data[i].~T();
            }
            if (m_data != nullptr)
                MemoryFree(m_data, m_label);
            m_data = fresh;
        }
        m_capacity = n;
    }

    // Field order is part of the layout: data, label, size, capacity (top bit: not owned).
    T* m_data;
    MemoryLabel m_label;
    uint64_t m_size;
    uint64_t m_capacity;
};

static_assert(sizeof(dynamic_array<int>) == 32, "dynamic_array layout: data, label, size, capacity");
