#pragma once
// Fills the flat outline of a cut with triangles: the cut's segments come in as points and index
// pairs (edge k runs from entry 2k to entry 2k + 1), with the normal of the cut's plane.
//
//     Game::CapTriangulator cap(points, pairs, normal);
//     const Game::CapTriangulator::Result result = cap.Triangulate();
//     // result.triangles: three indices into points per triangle, anticlockwise about the normal
//
// The pairs are chained into closed loops (a chain that never returns to its first vertex gives
// nothing). Loops are expected anticlockwise about the normal; a hole inside one runs the other
// way and is joined to the outline around it by a pair of twin edges (Y to X and X to Y) before the
// outline is cut into ears. The twin X to Y is dropped at the end, so a triangle along it refers to
// Y to X. A loop that finds no ear (a self-touching outline, a wrong winding, degenerate points) is
// fanned from its first edges without tests, so its triangles may overlap or face away; the
// triangles of zero area are left out everywhere and the fanned loops are counted in the result so
// that the caller can say so.
//
// Every loop is bounded by the edge count; a pass over a loop is linear in its edges, the whole
// run quadratic in the worst case (each ear test looks at the loop's reflex corners).
// Triangulate runs under the instance's own lock (nothing else takes it) and is called once.
#include <cstdint>
#include <mutex>
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class CapTriangulator
{
public:
    struct Result
    {
        std::vector<int32_t> newEdges;       // the edges added (start, end pairs), the twins dropped
        std::vector<int32_t> triangles;      // three point indices per triangle
        std::vector<int32_t> triangleEdges;  // three edge numbers per triangle
        int32_t fannedLoops = 0;             // loops that found no ear and were fanned
        int32_t fannedEdges = 0;             // their edge count when they were fanned
    };

    // The pairs must name points of the list (the caller builds both).
    CapTriangulator(std::vector<Vector3f> points, std::vector<int32_t> pairs, Vector3f normal);
    Result Triangulate();

    // dot(cross(incoming, normal), outgoing) > 0: on an anticlockwise loop a reflex corner.
    static bool TurnFlag(const Vector3f& incoming, const Vector3f& outgoing, const Vector3f& normal);

private:
    using Loop = std::vector<int32_t>;
    using Flags = std::vector<char>;

    int32_t Start(int32_t offset) const { return m_Edges[static_cast<size_t>(offset)]; }
    int32_t End(int32_t offset) const { return m_Edges[static_cast<size_t>(offset) + 1]; }
    const Vector3f& Point(int32_t vertex) const { return m_Vertices[static_cast<size_t>(vertex)]; }
    // The vertex at a loop position: the start of its edge.
    int32_t VertexAt(const Loop& loop, size_t position) const { return Start(loop[position]); }
    int32_t AppendEdge(int32_t from, int32_t to);

    void BuildLoops();
    void ComputeCorners();
    void CutEars();
    bool IsEarBlocked(size_t m, size_t i, size_t next, size_t next2) const;
    // The hole loop and position that joins at the ear (m, i); -1 when none lies in it.
    bool TryBridgeHole(size_t m, size_t i, size_t next, size_t next2, size_t& removedHole);
    void SpliceHole(size_t m, size_t a, size_t hole, size_t p);
    void UpdateCorner(size_t m, size_t k);
    // Cuts the ear at i; keeps the triangle unless it has no area (`test` false: the fan).
    void ClipEar(size_t m, size_t prev, size_t i, size_t next, size_t next2);
    void DropBridges();

    std::mutex m_Lock;
    std::vector<Vector3f> m_Vertices;
    std::vector<int32_t> m_Edges;
    std::vector<int32_t> m_TriangleVertices;
    std::vector<int32_t> m_TriangleEdges;
    std::vector<Loop> m_Loops;
    std::vector<Flags> m_Corners;
    std::vector<int32_t> m_Bridges;
    Vector3f m_Normal;
    size_t m_InputEdgeEntryCount = 0;
    Result m_Result;
};

// Twice the area of the triangle a, b, c squared is below this share of the product of its two
// sides' squared lengths: its corners lie on one line.
bool IsFlatTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c);
}  // namespace Game
