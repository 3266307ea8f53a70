/*
 * Draws one sub-mesh of a mesh at once with a single device call. The channel-mask entry fetches
 * the mesh's buffers and insists on an index buffer, the plain draw passes zeros for instances and
 * arguments, and the instanced form clamps the sub-mesh, builds its range and chooses a direct or
 * an indirect draw.
 */
#include "Runtime/BatchRendering/MeshDrawing.h"

#include "Runtime/BatchRendering/MeshDrawRanges.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"

bool DrawMeshSubset(GfxDevice& device, const MeshBuffers& buffers, const Mesh& mesh, int32_t subMeshIndex)
{
    return DrawMeshSubsetInstances(device, buffers, mesh, subMeshIndex, 0, 0, 0);
}

bool DrawMeshSubsetInstances(GfxDevice& device, const MeshBuffers& buffers, const Mesh& mesh, int32_t subMeshIndex,
                             uint32_t instanceCount, uint32_t argumentBuffer, uint32_t argumentOffset)
{
    const int32_t count = mesh.GetSubMeshCount();
    if (count == 0)
        return false;
    // As unsigned, -1 becomes 4294967295 and fails the test just as an index past the end does:
    // with three sub-meshes, -1 and 7 both give 2.
    const int32_t index = static_cast<uint32_t>(subMeshIndex) < static_cast<uint32_t>(count) ? subMeshIndex : count - 1;
    // This player has no tessellation stages: strips stay strips, quads become their triangles.
    DrawBuffersRange range = MakeDrawRange(mesh.GetSubMeshDrawRange(index, false));
    if (range.indexCount == 0)
        return false;
    // A nonzero argument buffer takes precedence, and instanceCount is then not read.
    if (argumentBuffer != 0)
    {
        // The arguments give the instances and the index range; the first range carries their offset.
        range.firstIndexByte = argumentOffset;
        device.DrawBuffersIndirect(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                                   buffers.declaration, argumentBuffer);
        return true;
    }
    range.instanceCount = instanceCount;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
    return true;
}

bool DrawMeshSubsetWithChannels(uint32_t channelMask, Mesh& mesh, int32_t subMeshIndex, const Mesh* extraStreams)
{
    MeshBuffers buffers;
    if (!mesh.GetMeshBuffers(buffers, channelMask, extraStreams) || buffers.indexBuffer == nullptr)
        return false;
    return DrawMeshSubset(CurrentGraphicsDevice(), buffers, mesh, subMeshIndex);
}

void DrawMeshThroughDynamicVBO(uint32_t shaderChannelMask, Mesh& mesh)
{
    DrawMeshSubsetWithChannels(shaderChannelMask, mesh, 0, nullptr);
}
