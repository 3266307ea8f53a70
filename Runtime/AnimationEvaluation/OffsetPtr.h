#pragma once
// OffsetPtr<T>: the link inside a blob, a signed 64-bit byte offset from the field's own address
// to its target (0 is null). Moving a whole blob keeps every link valid; copying the field alone
// to another place does not, so the field cannot be copied (blobs move as raw bytes).
//
// A blob array is two fields side by side in the owning record: a uint32 element count and an
// OffsetPtr to the first of that many consecutive elements (count 0 and null when empty).
//
//     struct ConstantClip
//     {
//         uint32_t dataSize = 0;
//         OffsetPtr<float> data;      // dataSize floats
//     };
//
// Blob records hold only plain values, fixed-capacity arrays, offset pointers and blob arrays;
// they own nothing and have no destructors (their arena frees them, BlobMemory.h). Their
// transfers in every kind are BlobTransfer.h's.
#include <cstddef>
#include <cstdint>

template <class T>
class OffsetPtr
{
public:
    using value_type = T;

    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        return m_Offset == 0 ? nullptr
                             : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0
                                     : static_cast<int64_t>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
    }
    void Reset() { m_Offset = 0; }
    int64_t GetOffset() const { return m_Offset; }
    bool IsNull() const { return m_Offset == 0; }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
};
static_assert(sizeof(OffsetPtr<int>) == 8);
