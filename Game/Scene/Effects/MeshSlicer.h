#pragma once
// A triangle mesh as plain lists that a plane cuts into two halves, each closed with a cap along
// the cut; the fracture series cuts a mesh by a list of planes, every piece by every plane.
//
//     Game::MeshSlicer whole;
//     if (!Game::MeshSlicer::FromMesh(mesh, whole, error)) ...        // indices past the vertices
//     Game::MeshSlicer positive, negative;
//     whole.Slice(true, &mapper, positive, negative, point, normal);   // whole is empty afterwards
//     VexraEngine::Mesh* piece = positive.ToMesh();                    // null for a dropped half
//
// A vertex with dot(vertex - point, normal) >= 0 is on the positive side (a zero normal is up). A
// triangle wholly on one side goes to that half; a crossed one is cut into one triangle on its lone
// vertex's side and two on the other, with its winding, and each cut triangle adds its own two
// points to both halves (no point is shared with a neighbour). The cut's segments are chained into
// closed loops, nearest start first; every closed loop becomes a cap of both halves (the points on
// a straight run of it and repeated points are left out, so no cap triangle lies flat), filled by
// CapTriangulator and mapped by CapUvMapper. The negative cap faces along the normal, the positive
// one, wound the other way, against it. A half whose extent along the normal is under a fifth of
// the two together is dropped, both when together they are under 0.04.
//
// Every vertex stream the source has is carried: normals (normalised after blending), tangents,
// colours, the first and second texture coordinates. The caps' points take the cut's normal (its
// negation on the positive half), a tangent along the mapper's first axis, white and the mapped
// coordinates in both sets. A long cut's chaining looks up the nearest segment in a grid of the
// segment starts, so a cut is linear in the mesh's counts for a mesh that closes up (only segments
// that never meet fall back to a scan); a short one scans. Plain data: any thread, one slicer per
// thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "Game/Scene/Effects/CapUvMapper.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
class MeshSlicer
{
public:
    static constexpr float kMinCombinedExtent = 0.04f;
    static constexpr float kMinShare = 0.2f;

    // The streams besides positions; a stream is present when the source mesh has one entry per
    // vertex, and its values are `dimension` floats a vertex.
    enum StreamKind : int32_t
    {
        kNormals,
        kTangents,
        kColors,
        kUvs,
        kUv2s,
        kStreamCount
    };
    struct Stream
    {
        bool present = false;
        std::vector<float> values;
    };
    static constexpr int32_t kDimensions[kStreamCount] = {3, 4, 4, 2, 2};

    // What one slice or a fracture noticed: outlines that found no ear and were fanned.
    struct Report
    {
        int32_t fannedLoops = 0;
        int32_t fannedEdges = 0;
        int32_t caps = 0;  // loops that became caps
    };

    bool valid = true;
    std::vector<Vector3f> vertices;
    Stream streams[kStreamCount];
    std::vector<int32_t> triangles;

    MeshSlicer() = default;
    // An empty slicer shaped like the source: the same streams present, the source's counts as
    // capacity.
    static MeshSlicer ShapedLike(const MeshSlicer& source);
    // The mesh's data; false with the reason (indices that name no vertex) and nothing kept. A mesh
    // scripts may not read gives an empty slicer, the engine having said why.
    static bool FromMesh(VexraEngine::Mesh* mesh, MeshSlicer& out, std::string& error);

    int32_t VertexCount() const { return static_cast<int32_t>(vertices.size()); }
    bool Has(StreamKind kind) const { return streams[kind].present; }
    bool IsEmpty() const { return !valid || vertices.size() < 3 || triangles.size() < 3; }
    // A new engine mesh of the data; null when not valid.
    VexraEngine::Mesh* ToMesh() const;

    // Cuts into the two halves (made anew) and leaves this slicer empty for good. With caps the
    // mapper gives the caps' coordinates (the defaults when null).
    Report Slice(bool withCaps, const CapUvMapper* mapper, MeshSlicer& positive, MeshSlicer& negative, Vector3f point,
                 Vector3f normal);

    // The extent of the vertices along the direction (0 without vertices).
    float Extent(const Vector3f& direction) const;
    // Sum of the triangles' areas.
    double Area() const;

    // A plane of the fracture series, in the mesh's own space.
    struct Plane
    {
        Vector3f point;
        Vector3f normal;
    };
    // Every piece by every plane in order, keeping the halves that are not empty.
    static std::vector<MeshSlicer> Fracture(MeshSlicer whole, const std::vector<Plane>& planes, bool withCaps,
                                            const CapUvMapper* mapper, Report* report = nullptr);

private:
    void AppendVertexOf(const MeshSlicer& source, int32_t index);
    void AppendBlend(const MeshSlicer& source, int32_t from, int32_t to, float t, const Vector3f& position);
    void BuildCaps(std::vector<Vector3f>& cut, const CapUvMapper& mapper, const Vector3f& normal, MeshSlicer& positive,
                   MeshSlicer& negative, Report& report) const;
};
}  // namespace Game
