/*
 * Collects vertices into chunks of the device's dynamic vertex buffer and draws them. A non-null
 * writePointer marks an open primitive: Begin does nothing while it is set, Vertex does nothing
 * while it is null. Vertex itself calls End when a chunk fills and then opens the next one with
 * the same primitive and mask.
 */
#include "Runtime/GfxDevice/ImmediateMode.h"

#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

void ImmediateModeRecord::ResetCurrentVertex()
{
    current.position = Vector3f(0.0f, 0.0f, 0.0f);
    current.normal = Vector3f(0.0f, 0.0f, 0.0f);
    current.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    for (Vector3f& texCoord : current.texCoords)
        texCoord = Vector3f(0.0f, 0.0f, 0.0f);
}

bool ImmediateModeRecord::OpenChunk()
{
    if (device.GetDynamicVBO().GetChunk(kImmediateVertexStride, kChunkVertices, 0, primitive, &chunk))
    {
        writePointer = static_cast<uint8_t*>(chunk.vertexData);
        return true;
    }
    chunk = DynamicVBOChunkHandle();
    writePointer = nullptr;
    return false;
}

void ImmediateModeRecord::Begin(int32_t primitiveType, int32_t mask)
{
    if (writePointer != nullptr)
        return;
    channelMask = mask == -1 ? 127 : mask;
    primitive = primitiveType;
    noPassCheck = false;
    vertexCount = 0;
    // The result can be ignored: on failure writePointer stays null and the following Vertex calls
    // are dropped.
    OpenChunk();
    ResetCurrentVertex();
}

void ImmediateModeRecord::Append(const ImmediateVertexData& vertex)
{
    std::memcpy(writePointer, &vertex, sizeof(vertex));
    writePointer += sizeof(vertex);
    ++vertexCount;
}

void ImmediateModeRecord::Vertex(float x, float y, float z)
{
    if (writePointer == nullptr)
        return;
    current.position = Vector3f(x, y, z);
    Append(current);
    // Keeps the 767th vertex. With the 768th, still in current, it starts the next chunk, which
    // therefore begins with a count of 2. The repeated pair starts at even index 766, so the
    // strip's winding carries on unchanged.
    if (vertexCount == kChunkVertices - 1 && primitive == kPrimitiveTriangleStrip)
        saved = current;
    if (vertexCount == kChunkVertices)
    {
        End();
        if (OpenChunk() && primitive == kPrimitiveTriangleStrip)
        {
            Append(saved);
            Append(current);
        }
    }
}

void ImmediateModeRecord::End()
{
    if (writePointer == nullptr && !chunk.IsValid())
        return;
    const int32_t primitives = GetPrimitiveCount(primitive, static_cast<int32_t>(vertexCount));
    bool drawable = true;
    if (!noPassCheck && !device.IsShaderActive(kShaderVertex))
    {
        ReportMessage("GL.End requires material.SetPass before!", 0, "", 0, kLogModeError, 0);
        drawable = false;
    }
    VertexDeclaration* declaration = device.GetVertexDeclaration(GetImmediateVertexLayout());
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Released even when nothing will be drawn, so an error does not leave the chunk open.
    vbo.ReleaseChunk(chunk, vertexCount, 0);
    if (primitives > 0 && drawable)
        vbo.DrawChunk(chunk, static_cast<uint32_t>(channelMask), kImmediateVertexStride, declaration, nullptr, 0);
    chunk = DynamicVBOChunkHandle();
    writePointer = nullptr;
    vertexCount = 0;
}
