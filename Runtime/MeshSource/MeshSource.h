#pragma once
// Mesh objects from ".mesh" text sources, for the serialized-file writer tool, fixtures and tests.
// '#' starts a comment. The first statement names the mesh and its settings; every later keyword
// starts a section whose rows follow it:
//
//     Mesh name="strip" compression=0 readable=1 dynamic=0
//     vertices                # x y z, one vertex a row
//     0 0 0
//     1 0 0
//     normals                 # x y z (tangents: x y z w)
//     colors                  # rrggbbaa hex, one vertex a row
//     uv 2                    # uv, uv2, uv3, uv4 with their dimension (1 to 4)
//     submesh strip           # triangles, strip, quads, lines, linestrip, points; indices follow
//     0 1 2 3
//     skin                    # w0 b0 w1 b1 w2 b2 w3 b3, one vertex a row
//     bindpose                # 16 numbers, row by row; one section a bone
//     blendshape smile        # index dx dy dz rows: one frame at full weight
//
// Per-vertex sections must hold one row per vertex. Settings: name (the file's stem when left
// out), compression 0 to 3 (the stored form quantises the geometry), readable 0|1 (1), dynamic 0|1.
// Errors name the file and line: "cube.mesh line 3: ...".
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class Mesh;

class MeshSourceSet
{
public:
    // swapBytes: the file is written in the other byte order, so the vertex and index bytes (stored
    // as they are) are swapped for its reader to swap back.
    explicit MeshSourceSet(bool swapBytes = false) : m_SwapBytes(swapBytes) {}
    ~MeshSourceSet();
    MeshSourceSet(const MeshSourceSet&) = delete;
    MeshSourceSet& operator=(const MeshSourceSet&) = delete;

    // The mesh of one source; null with "<fileName> line N: ..." in error.
    Mesh* Make(const core::string& text, const core::string& fileName, core::string& error);

private:
    bool m_SwapBytes;
    std::vector<Mesh*> m_Meshes;
};

// The "mesh" command: one object per source (path ids 1, 2, ...) into out. False with the reason.
bool WriteMeshSources(const std::vector<core::string>& sources, const core::string& out, bool bigEndian,
                      uint32_t version, core::string& error);
