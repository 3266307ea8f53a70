/*
 * Passes one chunk at a time from the client to its command stream. GetChunk keeps the stride,
 * topology and validity that ReleaseChunk needs for its record, and ReleaseChunk leaves the vertex
 * count that DrawChunk consults, so a recorded chunk goes through the three in that order. The id
 * and frame stamped by GetChunk travel in both records and tie the draw to its data.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client), m_Vertices(MemLabel::GfxThread), m_Indices(MemLabel::GfxThread)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                                  DynamicVBOChunkHandle* chunk)
{
    if (!m_Client.IsRecordingCommands())
        return m_Client.GetRealDevice().GetDynamicVBO().GetChunk(stride, vertexCount, indexCount, topology, chunk);
    m_Stride = stride;
    m_Topology = topology;
    *chunk = DynamicVBOChunkHandle{};
    chunk->id = m_NextID++;
    // The counter runs through all 32-bit values, so it can land on the id that stands for no
    // chunk; that one is skipped.
    if (chunk->id == DynamicVBOChunkHandle::kInvalidID)
        chunk->id = m_NextID++;
    chunk->frame = m_Frame;
    // Widened before multiplying: stride 64 with 67,108,864 vertices is 4,294,967,296 bytes, which
    // a 32-bit product would turn into 0 and let past the limit below.
    const uint64_t bytes = static_cast<uint64_t>(stride) * vertexCount;
    if (bytes > 0xFFFFFFFFull)
    {
        m_ChunkValid = false;
        *chunk = DynamicVBOChunkHandle{};
        return false;
    }
    if (vertexCount != 0)
    {
        m_Vertices.resize_uninitialized(bytes);
        chunk->vertexData = m_Vertices.data();
    }
    if (indexCount != 0)
    {
        m_Indices.resize_uninitialized(indexCount);
        chunk->indexData = m_Indices.data();
    }
    chunk->vertexCount = vertexCount;
    chunk->indexCount = indexCount;
    m_ChunkValid = true;
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_Client.IsRecordingCommands())
        return m_Client.GetRealDevice().GetDynamicVBO().ReleaseChunk(chunk, actualVertices, actualIndices);
    // The staging holds only what GetChunk reserved, so a larger count would read past it: 120
    // reported for 100 reserved sends 100.
    if (actualVertices > chunk.vertexCount)
        actualVertices = chunk.vertexCount;
    if (actualIndices > chunk.indexCount)
        actualIndices = chunk.indexCount;
    m_WrittenVertices = actualVertices;
    m_WrittenIndices = actualIndices;
    // A chunk that asked for 6 indices and wrote none leaves m_Indices non-empty and is dropped;
    // one that asked for none has it empty and goes with its vertices alone.
    const bool send = m_ChunkValid && actualVertices != 0 && !(actualIndices == 0 && !m_Indices.empty());
    m_ChunkValid = false;
    if (send)
    {
        GfxCommandWriter& writer = m_Client.GetWriter();
        const GfxChunkRelease record{m_Stride, actualVertices, actualIndices, m_Topology, chunk.id, chunk.frame};
        writer.WriteId(kGfxCommandReleaseChunk);
        writer.WriteBytes(&record, sizeof(record), true);
        writer.WriteDataBlock(m_Vertices.data(), static_cast<size_t>(actualVertices) * m_Stride, false);
        if (actualIndices != 0)
            writer.WriteDataBlock(m_Indices.data(), static_cast<size_t>(actualIndices) * 2, false);
    }
    else
        m_WrittenVertices = 0;
    // The contents go; the capacity stays for the next chunk.
    m_Vertices.resize_uninitialized(0);
    // GetChunk resizes this only for a non-zero index count, so contents left here would make the
    // next chunk without indices look as if it had asked for some.
    m_Indices.resize_uninitialized(0);
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, uint32_t channelMask, uint32_t stride,
                                   VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount)
{
    if (!m_Client.IsRecordingCommands())
        return m_Client.GetRealDevice().GetDynamicVBO().DrawChunk(
            chunk, channelMask, stride, ResolveRealObject(declaration, m_Client.GetRealDevice()), ranges, rangeCount);
    const bool ownRanges = ranges != nullptr && rangeCount > 0;
    if (!ownRanges && m_WrittenVertices == 0)
        return;   // nothing was sent for it
    if (ownRanges && ranges[0].vertexCount == 0 && ranges[0].indexCount == 0)
        return;
    GfxCommandWriter& writer = m_Client.GetWriter();
    // The declaration goes in unresolved, whereas the direct path above resolves it because the
    // real device takes it at once.
    const GfxChunkDraw record{channelMask, stride, declaration, chunk.id, chunk.frame, ownRanges ? rangeCount : 0, 0};
    writer.WriteId(kGfxCommandDrawChunk);
    writer.WriteBytes(&record, sizeof(record), true);
    if (ownRanges)
        writer.WriteBytes(ranges, static_cast<uint32_t>(rangeCount * sizeof(DrawBuffersRange)), true);
    writer.Submit();
}

void ThreadedDynamicVBO::ResetFrame(uint32_t frame)
{
    if (!m_Client.IsRecordingCommands())
        return m_Client.GetRealDevice().GetDynamicVBO().ResetFrame(frame);
    m_Frame = frame;
}
