/*
 * Lets containers draw their memory from the memory manager under a label stored in each allocator
 * object. The label follows the allocator through rebinding, so a container's internal blocks are
 * booked like its elements. Allocation failures become exceptions, so a container never receives
 * null.
 */
#pragma once
// An allocator for standard-library and sparsehash containers that books every block to a memory
// label carried by the allocator (65, STL, unless the owner chooses another).
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include "Runtime/Core/Allocator/MemoryLabel.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

// Move assignment and swap carry the label along with the blocks, so they are freed under the
// label that booked them; copy assignment leaves the target its own label.
template <class T>
class stl_allocator
{
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    template <class U>
    struct rebind
    {
        using other = stl_allocator<U>;
    };

    stl_allocator() noexcept : m_label(MemLabel::STL) {}
    explicit stl_allocator(MemoryLabel label) noexcept : m_label(label) {}
    // Containers convert to an allocator of their internal type through this constructor; it must
    // stay implicit and keep the label.
    template <class U>
    stl_allocator(const stl_allocator<U>& other) noexcept : m_label(other.get_label())
    {
    }

    T* allocate(size_t n, const void* = nullptr)
    {
        // Checked before the multiplication below, which could otherwise wrap and request too
        // small a block.
        if (n > max_size())
            throw std::bad_array_new_length();
        // Alignment is at least 16: a 4-byte int gets 16, a type aligned to 32 gets 32.
        void* p = MemoryAllocate(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), m_label, 0, __FILE__, __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();  // the memory manager has reported the failure
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept
    {
        if (p != nullptr)
            MemoryFree(p, m_label);
    }
    // Limits a block to half the address range, so its byte size also fits ptrdiff_t.
    size_t max_size() const noexcept { return (SIZE_MAX >> 1) / (sizeof(T) ? sizeof(T) : 1); }

    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    void destroy(U* p) noexcept
    {
        p->~U();
    }
    T* address(T& r) const noexcept { return &r; }
    const T* address(const T& r) const noexcept { return &r; }

    MemoryLabel get_label() const noexcept { return m_label; }

    // Blocks from one allocator may be freed by another of the same label.
    template <class U>
    bool operator==(const stl_allocator<U>& other) const noexcept { return m_label == other.get_label(); }
    template <class U>
    bool operator!=(const stl_allocator<U>& other) const noexcept { return m_label != other.get_label(); }

private:
    MemoryLabel m_label;
};
