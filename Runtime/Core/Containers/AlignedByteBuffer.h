#pragma once
// A growable byte buffer whose block is 64-byte aligned and booked to the buffer's label.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Allocator/MemoryLabel.h"

class AlignedByteBuffer
{
public:
    enum : size_t { kAlignment = 64 };

    explicit AlignedByteBuffer(MemoryLabel label = MemLabel::DynamicArray) noexcept
        : m_label(label), m_data(nullptr), m_capacity(0), m_size(0), m_tag(0)
    {
    }
    // Takes the source's label and a block of the source's capacity; copies size bytes and the tag.
    AlignedByteBuffer(const AlignedByteBuffer& other);
    AlignedByteBuffer(AlignedByteBuffer&& other) noexcept;
    AlignedByteBuffer& operator=(const AlignedByteBuffer& other);  // keeps the own label
    ~AlignedByteBuffer();

    uint8_t* data() noexcept { return m_data; }
    const uint8_t* data() const noexcept { return m_data; }
    size_t size() const noexcept { return static_cast<size_t>(m_size); }
    size_t capacity() const noexcept { return static_cast<size_t>(m_capacity); }
    bool empty() const noexcept { return m_size == 0; }
    MemoryLabel get_label() const noexcept { return m_label; }
    uint64_t tag() const noexcept { return m_tag; }
    void set_tag(uint64_t tag) noexcept { m_tag = tag; }

    // Grows the block to at least n bytes (contents kept). False when the memory is not there.
    bool reserve(size_t n);
    // New bytes are not initialised; growth doubles.
    bool resize(size_t n);
    bool append(const void* bytes, size_t n);
    void clear() noexcept { m_size = 0; }
    void clear_dealloc() noexcept;
    void swap(AlignedByteBuffer& other) noexcept;

private:
    MemoryLabel m_label;
    uint8_t* m_data;
    uint64_t m_capacity;
    uint64_t m_size;
    uint64_t m_tag;
};
