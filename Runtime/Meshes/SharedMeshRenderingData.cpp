/*
 * Holds the device buffers of a mesh and replaces or deletes them through the device the caller
 * passes in. Changes end in Touch, which draws a new number from a counter shared by all records,
 * so a cache can tell states apart by the stamp alone. The update calls store whatever
 * CreateOrUpdateBuffer answers, because the buffer they held may have been deleted on the way.
 */
#include "Runtime/Meshes/SharedMeshRenderingData.h"

#include <atomic>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Records are made on loading threads too.
constinit std::atomic<uint64_t> s_LastStamp{0};
}  // namespace

SharedMeshRenderingData::SharedMeshRenderingData(MemoryLabel label) : ThreadSharedObject(label)
{
    Touch();
}

SharedMeshRenderingData::SharedMeshRenderingData(const SharedMeshRenderingData& source)
    : ThreadSharedObject(source.GetMemoryLabel()), m_IndexBuffer(source.m_IndexBuffer),
      m_VertexFormat(source.m_VertexFormat), m_VertexCount(source.m_VertexCount)
{
    for (int32_t s = 0; s < 4; ++s)
        m_Streams[s] = source.m_Streams[s];
    Touch();
}

void SharedMeshRenderingData::Touch()
{
    // Relaxed order is enough, since only the uniqueness of the number matters and not its order
    // against other memory. fetch_add answers the old value, so the first stamp is 1 and 0 stays
    // free.
    m_Stamp = s_LastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

SharedMeshRenderingData::~SharedMeshRenderingData()
{
    if (IsGfxDevice())
        ReleaseAll(CurrentGraphicsDevice());
}

void SharedMeshRenderingData::ReleaseAll(GfxDevice& device)
{
    ReleaseIndexBuffer(device);
    for (int32_t s = 0; s < 4; ++s)
        ReleaseVertexStream(device, s);
    // The format is dropped, not deleted, because the format manager owns it.
    m_VertexFormat = nullptr;
    m_VertexCount = 0;
    Touch();
}

void SharedMeshRenderingData::ReleaseIndexBuffer(GfxDevice& device)
{
    if (m_IndexBuffer == nullptr)
        return;
    device.DeleteBuffer(m_IndexBuffer);
    m_IndexBuffer = nullptr;
    Touch();
}

void SharedMeshRenderingData::ReleaseVertexStream(GfxDevice& device, int32_t stream)
{
    if (m_Streams[stream].buffer == nullptr)
        return;
    device.DeleteBuffer(m_Streams[stream].buffer);
    // Clears the stride with the pointer, so a later release of this stream returns early.
    m_Streams[stream] = Stream();
    Touch();
}

void SharedMeshRenderingData::UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* indices,
                                                uint32_t flags)
{
    m_IndexBuffer = CreateOrUpdateBuffer(device, m_IndexBuffer, desc, indices, flags);
    Touch();
}

void SharedMeshRenderingData::UpdateVertexStream(GfxDevice& device, int32_t stream, const GfxBufferDesc& desc,
                                                 uint32_t stride, const void* vertices, uint32_t flags)
{
    m_Streams[stream].buffer = CreateOrUpdateBuffer(device, m_Streams[stream].buffer, desc, vertices, flags);
    // The stride is 0 whenever there is no buffer, also when the creation answered null.
    m_Streams[stream].stride = m_Streams[stream].buffer != nullptr ? stride : 0;
    Touch();
}

void SharedMeshRenderingData::ForgetBuffers()
{
    m_IndexBuffer = nullptr;
    for (Stream& stream : m_Streams)
        stream = Stream();
    m_VertexFormat = nullptr;
    m_VertexCount = 0;
    Touch();
}

GfxBuffer* CreateOrUpdateBuffer(GfxDevice& device, GfxBuffer* buffer, const GfxBufferDesc& desc, const void* data,
                                uint32_t flags)
{
    if (buffer != nullptr)
    {
        const GfxBufferDesc& old = buffer->desc;
        const bool same = old.size == desc.size && old.target == desc.target && old.mode == desc.mode &&
                          old.stride == desc.stride;
        if (same && (desc.mode == kGfxBufferModeDynamic || desc.mode == kGfxBufferModeStream))
        {
            device.UpdateBuffer(buffer, data, flags);
            return buffer;
        }
        // From here the old pointer is dead; the caller has to replace it with the answer.
        device.DeleteBuffer(buffer);
    }
    return device.CreateBuffer(desc, data, flags);
}
