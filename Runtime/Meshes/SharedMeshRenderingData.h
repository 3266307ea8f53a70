#pragma once
// The GPU side of one mesh (or one generated sprite mesh): an index buffer, up to four vertex
// buffers (one per vertex stream) with their strides, and the vertex format of the streams.
// Renderers that draw the mesh keep a reference for the render thread, so the record outlives a
// change of its owner: an owner that uploads new buffers while others hold the record first makes
// a private copy (Unshare) and lets it forget the buffers (ForgetBuffers), which stay with the old
// record. The record owns its buffers: the release that destroys it deletes them through the
// current device (none left without a device: the buffers went with it).
//
//     SharedMeshRenderingData* data = VEXRA_NEW(SharedMeshRenderingData, label)(label);
//     data->UpdateIndexBuffer(device, desc, indices, flags);   // update in place or recreate
//     ...
//     data->ReleaseAll(device);   // the buffers; the record stays and can be filled again
//     data->Release();            // the owner's reference
//
// A buffer is updated in place only when its description is unchanged and its usage is dynamic or
// streamed; a static buffer is always recreated.
//
// Every record carries a stamp from one process-wide counter, taken when the record is made (copies
// included) and again whenever its buffers, strides, format or vertex count change. No two states
// of any records share a stamp, so a cache of what was built from a record compares the stamp
// alone: a change, or a record freed and another made at the same address, misses.
#include <cstdint>

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class MeshVertexFormat;

class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    explicit SharedMeshRenderingData(MemoryLabel label);
    // A copy holding the same device buffers (the device buffers are not duplicated): one of the
    // two forgets them before either is released.
    SharedMeshRenderingData(const SharedMeshRenderingData& source);
    ~SharedMeshRenderingData() override;

    GfxBuffer* GetIndexBuffer() const { return m_IndexBuffer; }
    GfxBuffer* GetVertexBuffer(int32_t stream) const { return m_Streams[stream].buffer; }
    uint32_t GetVertexStride(int32_t stream) const { return m_Streams[stream].stride; }
    MeshVertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    void SetVertexFormat(MeshVertexFormat* format)
    {
        m_VertexFormat = format;
        Touch();
    }
    // The vertices the streams hold (the CPU copy of a mesh that is not readable is gone).
    uint32_t GetVertexCount() const { return m_VertexCount; }
    void SetVertexCount(uint32_t count)
    {
        m_VertexCount = count;
        Touch();
    }
    // The stamp of the record's present state (never 0).
    uint64_t GetStamp() const { return m_Stamp; }

    void ReleaseAll(GfxDevice& device);
    void ReleaseIndexBuffer(GfxDevice& device);
    void ReleaseVertexStream(GfxDevice& device, int32_t stream);
    void UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* indices, uint32_t flags);
    void UpdateVertexStream(GfxDevice& device, int32_t stream, const GfxBufferDesc& desc, uint32_t stride,
                            const void* vertices, uint32_t flags);
    // Forgets the buffers without deleting them (the copy that took them over deletes them).
    void ForgetBuffers();

private:
    // Takes a new stamp (the contents changed).
    void Touch();

    struct Stream
    {
        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
    };
    GfxBuffer* m_IndexBuffer = nullptr;
    Stream m_Streams[4];
    MeshVertexFormat* m_VertexFormat = nullptr;
    uint32_t m_VertexCount = 0;
    uint64_t m_Stamp = 0;
};

// Writes data into buffer when its description equals desc and it is dynamic or streamed, else
// deletes it and creates one with the data; answers the buffer to keep.
GfxBuffer* CreateOrUpdateBuffer(GfxDevice& device, GfxBuffer* buffer, const GfxBufferDesc& desc, const void* data,
                                uint32_t flags);
