/*
 * Checks sizes, handles and offsets before passing buffer work to the current graphics device. The
 * constructor obtains a handle only for an accepted size and a present device, and the other
 * methods take handle 0 as the sign that there is nothing to act on. Transfers first go through
 * WholeElements, which sets how many bytes may move.
 */
#include "Runtime/Lumaform/ComputeBuffer.h"

#include <algorithm>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
constexpr uint64_t kMaxComputeBufferBytes = 0x7FFFFFFFu;
}

ComputeBuffer::ComputeBuffer(int64_t count, int64_t stride, uint32_t type) : m_Count(count), m_Stride(stride), m_Type(type)
{
    // The 64-bit product can wrap for huge inputs, for example 2^40 x 2^40 gives 0, so the two
    // INT32_MAX tests are needed as well. They also keep the int32_t casts below exact.
    if (count <= 0 || stride <= 0 || static_cast<uint64_t>(count) * static_cast<uint64_t>(stride) > kMaxComputeBufferBytes ||
        count > INT32_MAX || stride > INT32_MAX)
    {
        ErrorString(Format("ComputeBuffer of %lld elements of %lld bytes refused", static_cast<long long>(count),
                           static_cast<long long>(stride))
                        .c_str());
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    m_Handle = device.CreateComputeBufferID();
    device.CreateComputeBufferFromData(m_Handle, static_cast<int32_t>(count), static_cast<int32_t>(stride), type);
}

ComputeBuffer::~ComputeBuffer()
{
    DestroyBuffer();
}

void ComputeBuffer::DestroyBuffer()
{
    if (m_Handle == 0)
        return;
    if (IsGfxDevice())
    {
        GfxDevice& device = CurrentGraphicsDevice();
        // The buffer goes before its ID, so the ID is not given up while a buffer still stands
        // under it.
        device.DestroyComputeBuffer(m_Handle);
        device.FreeComputeBufferID(m_Handle);
    }
    m_Handle = 0;
}

size_t ComputeBuffer::WholeElements(size_t size) const
{
    if (m_Stride <= 0)
        return 0;
    const uint64_t bytes = std::min<uint64_t>(GetByteSize(), size);
    // With 10 elements of 12 bytes and a size of 50, the minimum is 50 and 50 - 50 % 12 leaves 48
    // bytes, four elements.
    return static_cast<size_t>(bytes - bytes % static_cast<uint64_t>(m_Stride));
}

void ComputeBuffer::SetData(const void* data, size_t size)
{
    const size_t bytes = WholeElements(size);
    if (data == nullptr || bytes == 0 || m_Handle == 0 || !IsGfxDevice())
        return;
    CurrentGraphicsDevice().SetComputeBufferData(m_Handle, data, bytes);
}

void ComputeBuffer::GetData(void* destination, size_t size) const
{
    const size_t bytes = WholeElements(size);
    if (destination == nullptr || bytes == 0 || m_Handle == 0 || !IsGfxDevice())
        return;
    CurrentGraphicsDevice().GetComputeBufferData(m_Handle, destination, bytes);
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    if (m_Handle != 0 && HasCounter() && IsGfxDevice())
        CurrentGraphicsDevice().CopyComputeBufferCount(m_Handle, static_cast<int32_t>(value));
}

void ComputeBuffer::CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t offset)
{
    if (source == nullptr || destination == nullptr || source->m_Handle == 0 || destination->m_Handle == 0 ||
        !source->HasCounter() || !IsGfxDevice())
        return;
    // The sum is made in 64 bits because offset 0xFFFFFFFC plus 4 would wrap to 0 in 32 bits and
    // pass. In a 16-byte buffer 12 is the last accepted offset.
    if (offset % 4 != 0 || static_cast<uint64_t>(offset) + 4 > destination->GetByteSize())
    {
        ErrorString(Format("ComputeBuffer.CopyCount: destination offset %u does not leave 4 aligned bytes in a buffer "
                           "of %llu bytes",
                           offset, static_cast<unsigned long long>(destination->GetByteSize()))
                        .c_str());
        return;
    }
    CurrentGraphicsDevice().CopyComputeBuffer(source->m_Handle, static_cast<int32_t>(destination->m_Handle),
                                              static_cast<int32_t>(offset));
}
