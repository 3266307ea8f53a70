#pragma once
// Drawing a mesh object now, outside the render nodes, with the pass the caller applied: the GUI
// text draws its laid-out string this way, pass by pass.
//
//     material.SetPass(pass, context);
//     DrawMeshThroughDynamicVBO(positionColourAndUV0Mask, *mesh);
//
// Each draw asks the mesh for its buffers with the channel mask (uploading what changed first),
// takes the sub-mesh's range (quads as their triangles) and issues one DrawBuffers on the current
// device with the device's world, view and projection as they are. A mesh without index data or
// buffers draws nothing. Main thread only (the mesh may upload).
#include <cstdint>

class GfxDevice;
class Mesh;
struct MeshBuffers;

// One sub-mesh from buffers the mesh filled; the index is clamped to the last sub-mesh as an
// unsigned comparison (a negative one draws the last). False, with nothing drawn, for a mesh
// without sub-meshes or a sub-mesh without indices.
bool DrawMeshSubset(GfxDevice& device, const MeshBuffers& buffers, const Mesh& mesh, int32_t subMeshIndex);
// The same sub-mesh drawn instanceCount times (0 and 1: once), or, with an argument buffer, the
// device's indirect draw of its arguments at argumentOffset.
bool DrawMeshSubsetInstances(GfxDevice& device, const MeshBuffers& buffers, const Mesh& mesh, int32_t subMeshIndex,
                             uint32_t instanceCount, uint32_t argumentBuffer, uint32_t argumentOffset);
// The mesh's buffers for channelMask (with the first stream of extraStreams' buffers added, when
// given); a sub-mesh when they hold an index buffer. False when nothing was drawn.
bool DrawMeshSubsetWithChannels(uint32_t channelMask, Mesh& mesh, int32_t subMeshIndex, const Mesh* extraStreams);
// A mesh's first sub-mesh with the pass's channels, from the mesh's own buffers (the copy into the
// dynamic vertex buffer is for the Metal device's kind, which this player does not have). Nothing
// without index data.
void DrawMeshThroughDynamicVBO(uint32_t shaderChannelMask, Mesh& mesh);
