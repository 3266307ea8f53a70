/*
 * Copies, grows, fills and releases a block of 64-byte aligned memory. Growth runs from append
 * through resize to reserve, where the block is reallocated; a refusal returns false and leaves
 * the fields unchanged. A block is freed under the label held beside it, so label and block move
 * together.
 */
#include "Runtime/Core/Containers/AlignedByteBuffer.h"

#include <cstring>
#include <utility>

#include "Runtime/Core/Allocator/MemoryManager.h"

AlignedByteBuffer::AlignedByteBuffer(const AlignedByteBuffer& other)
    : m_label(other.m_label), m_data(nullptr), m_capacity(0), m_size(0), m_tag(other.m_tag)
{
    if (other.m_capacity != 0)
    {
        m_data = static_cast<uint8_t*>(MemoryAllocate(other.m_capacity, kAlignment, m_label, 0, __FILE__, __LINE__));
        // On a failed allocation the copy stays empty with capacity 0, though label and tag are
        // already taken.
        if (m_data != nullptr)
        {
            m_capacity = other.m_capacity;
            m_size = other.m_size;
            if (m_size != 0)
                std::memcpy(m_data, other.m_data, m_size);
        }
    }
}

AlignedByteBuffer::AlignedByteBuffer(AlignedByteBuffer&& other) noexcept
    : m_label(other.m_label), m_data(other.m_data), m_capacity(other.m_capacity), m_size(other.m_size), m_tag(other.m_tag)
{
    // The source must give up the pointer, or both destructors would free the same block.
    other.m_data = nullptr;
    other.m_capacity = 0;
    other.m_size = 0;
}

AlignedByteBuffer& AlignedByteBuffer::operator=(const AlignedByteBuffer& other)
{
    if (this == &other)
        return *this;
    // With the size dropped first, a failed reserve leaves an empty buffer; the tag is copied
    // either way.
    m_size = 0;
    if (reserve(other.m_size))
    {
        if (other.m_size != 0)
            std::memcpy(m_data, other.m_data, other.m_size);
        m_size = other.m_size;
    }
    m_tag = other.m_tag;
    return *this;
}

AlignedByteBuffer::~AlignedByteBuffer()
{
    if (m_data != nullptr)
        MemoryFree(m_data, m_label);
}

bool AlignedByteBuffer::reserve(size_t n)
{
    if (n <= m_capacity)
        return true;
    void* block = MemoryReallocate(m_data, n, kAlignment, m_label, 0, __FILE__, __LINE__);
    if (block == nullptr)
        return false;
    m_data = static_cast<uint8_t*>(block);
    m_capacity = n;
    return true;
}

bool AlignedByteBuffer::resize(size_t n)
{
    if (n > m_capacity)
    {
        // Capacity 64 and n 65 ask for 128, while n 200 asks for exactly 200. If the doubled block
        // is refused, the exact size is tried before giving up.
        size_t want = m_capacity * 2 > n ? static_cast<size_t>(m_capacity * 2) : n;
        if (!reserve(want) && !reserve(n))
            return false;
    }
    m_size = n;
    return true;
}

bool AlignedByteBuffer::append(const void* bytes, size_t n)
{
    if (n == 0)
        return true;
    size_t old = static_cast<size_t>(m_size);
    if (n > SIZE_MAX / 2 - old)
        return false;
    // The source may lie inside this buffer: remember its offset across the reallocation.
    uintptr_t p = reinterpret_cast<uintptr_t>(bytes);
    uintptr_t b = reinterpret_cast<uintptr_t>(m_data);
    // Compared as integers because ordering pointers into unrelated objects is unspecified. A
    // source 4 bytes into the block gives offset 4, which stays valid when the block moves.
    bool inside = m_data != nullptr && p >= b && p < b + old;
    size_t offset = inside ? static_cast<size_t>(p - b) : 0;
    if (!resize(old + n))
        return false;
    const void* src = inside ? m_data + offset : bytes;
    std::memmove(m_data + old, src, n);
    return true;
}

void AlignedByteBuffer::clear_dealloc() noexcept
{
    if (m_data != nullptr)
        MemoryFree(m_data, m_label);
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
}

void AlignedByteBuffer::swap(AlignedByteBuffer& other) noexcept
{
    std::swap(m_label, other.m_label);
    std::swap(m_data, other.m_data);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_size, other.m_size);
    std::swap(m_tag, other.m_tag);
}
