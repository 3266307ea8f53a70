#pragma once
// ComputeBuffer: a device buffer of count elements of stride bytes for compute kernels (and the
// draws that read them), the native side of the scripts' compute buffers. Append and counter
// buffers (type bits kComputeBufferTypeAppend, kComputeBufferTypeCounter) carry a hidden counter.
//
//     ComputeBuffer buffer(64, 4, 0);                 // on the current device
//     buffer.SetData(values, sizeof(values));         // whole elements, at most the buffer
//     buffer.GetData(out, sizeof(out));               // the same bounds
//     ComputeBuffer::CopyCount(&appended, &buffer, 0);  // appended's counter into buffer's bytes 0-3
//
// Every transfer is bounded by the buffer's size: data is written and read in whole elements up
// to count x stride bytes, and a counter copy must land as 4 aligned bytes inside the destination
// (else it is refused with an error). Without a device buffer every operation does nothing. Main
// thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum : uint32_t
{
    kComputeBufferTypeAppend = 0x2,
    kComputeBufferTypeCounter = 0x4,
};

class ComputeBuffer
{
public:
    // Takes a handle from the current device and creates the buffer there; a count or stride of
    // 0 or less, or a size past 2 GB, makes no device buffer (reported).
    ComputeBuffer(int64_t count, int64_t stride, uint32_t type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // Destroys the device buffer and frees the handle (also done by the destructor).
    void DestroyBuffer();
    // min(count x stride, size) bytes rounded down to whole elements.
    void SetData(const void* data, size_t size);
    // The same bounds, read back into destination.
    void GetData(void* destination, size_t size) const;
    // Append and counter buffers only.
    void SetCounterValue(uint32_t value);
    // The source's counter (an append or counter buffer) written as 4 bytes at the destination's
    // byte offset; an offset that is not a multiple of 4 or does not leave 4 bytes is refused.
    static void CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t offset);

    int64_t GetCount() const { return m_Count; }
    int64_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    ComputeBufferID GetBufferHandle() const { return m_Handle; }
    bool HasCounter() const { return (m_Type & (kComputeBufferTypeAppend | kComputeBufferTypeCounter)) != 0; }
    uint64_t GetByteSize() const { return static_cast<uint64_t>(m_Count) * static_cast<uint64_t>(m_Stride); }

private:
    size_t WholeElements(size_t size) const;

    int64_t m_Count;
    int64_t m_Stride;
    uint32_t m_Type;
    ComputeBufferID m_Handle = 0;
};
