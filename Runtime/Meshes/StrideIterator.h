#pragma once
// A pointer that steps by a byte stride: the values of one vertex channel, one per vertex, in a
// stream whose vertices hold other channels too. An empty iterator is {null, 0}.
//
//     for (StrideIterator<Vector3f> p = GetVertexBegin(mesh), end = GetVertexEnd(mesh); p != end; ++p)
//         box.Encapsulate(*p);
#include <cstddef>
#include <cstdint>

template <class T>
class StrideIterator
{
public:
    StrideIterator() = default;
    StrideIterator(void* data, uint32_t stride) : m_Data(static_cast<uint8_t*>(data)), m_Stride(stride) {}

    T& operator*() const { return *reinterpret_cast<T*>(m_Data); }
    T* operator->() const { return reinterpret_cast<T*>(m_Data); }
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(m_Data + i * m_Stride); }
    StrideIterator& operator++()
    {
        m_Data += m_Stride;
        return *this;
    }
    StrideIterator operator+(size_t n) const { return StrideIterator(m_Data + n * m_Stride, m_Stride); }
    // Elements between two iterators of one channel.
    ptrdiff_t operator-(const StrideIterator& other) const
    {
        return m_Stride == 0 ? 0 : (m_Data - other.m_Data) / static_cast<ptrdiff_t>(m_Stride);
    }
    bool operator==(const StrideIterator& other) const { return m_Data == other.m_Data; }
    bool operator!=(const StrideIterator& other) const { return m_Data != other.m_Data; }

    void* GetPointer() const { return m_Data; }
    uint32_t GetStride() const { return m_Stride; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Stride = 0;
};
