// Ear clipping of the cut outlines, with holes joined by twin edges and the fan as the last resort.
#include "Game/Scene/Effects/CapTriangulator.h"

#include <algorithm>
#include <utility>

#include "Game/Scene/GridCellTile.h"

namespace Game
{
namespace cap_triangulator
{
bool InTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& n)
{
    return SceneBehaviour08::PointInTriangle(p, a, b, c, n);
}
}  // namespace cap_triangulator
using namespace cap_triangulator;

// The squared cross product equals both squared side lengths times sin^2, so comparing it with
// their product makes the test independent of size. A right corner with sides of 1 compares 1 with
// 1e-10; with sides of 0.001 it compares 1e-12 with 1e-22.
bool IsFlatTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f ab = b - a, ac = c - a;
    const Vector3f cross = Cross(ab, ac);
    const float sides = Dot(ab, ab) * Dot(ac, ac);
    // sin^2 of the corner at a below 1e-10 (about 1e-5 rad), or a side of no length.
    return Dot(cross, cross) <= 1e-10f * sides || sides == 0.0f;
}

bool CapTriangulator::TurnFlag(const Vector3f& incoming, const Vector3f& outgoing, const Vector3f& normal)
{
    // With normal (0, 0, 1) and incoming (1, 0, 0), the cross product is (0, -1, 0): a left turn
    // to (0, 1, 0) gives -1 and no flag, a right turn to (0, -1, 0) gives 1 and a flag. Going
    // straight on gives 0 and no flag, so CutEars needs its own test for straight corners.
    return Dot(Cross(incoming, normal), outgoing) > 0.0f;
}

CapTriangulator::CapTriangulator(std::vector<Vector3f> points, std::vector<int32_t> pairs, Vector3f normal)
    : m_Vertices(std::move(points)), m_Edges(std::move(pairs)), m_Normal(normal)
{
    // A trailing half pair is no edge.
    m_Edges.resize(m_Edges.size() & ~size_t(1));
    // Entries from here on come from AppendEdge; Triangulate uses this mark to return only the
    // added edges.
    m_InputEdgeEntryCount = m_Edges.size();
}

// Returns the offset of the edge's first entry, not its number: after four edges the next one gets
// offset 8, which is edge 4. Loops, bridges and triangle edges all hold such offsets until
// Triangulate halves them.
int32_t CapTriangulator::AppendEdge(int32_t from, int32_t to)
{
    const auto offset = static_cast<int32_t>(m_Edges.size());
    m_Edges.push_back(from);
    m_Edges.push_back(to);
    return offset;
}

CapTriangulator::Result CapTriangulator::Triangulate()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    BuildLoops();
    ComputeCorners();
    m_Bridges.clear();
    CutEars();
    // The fan: whatever found no ear, cut from its first edges without tests.
    for (size_t m = 0; m < m_Loops.size(); ++m)
    {
        if (m_Loops[m].size() < 3)
            continue;
        ++m_Result.fannedLoops;
        m_Result.fannedEdges += static_cast<int32_t>(m_Loops[m].size());
        // The positions stay fixed while the loop shrinks by one edge per call, so the fan turns
        // about the vertex at position 1: vertices 0 to 4 give (1, 2, 3), (1, 3, 4) and (1, 4, 0).
        // The remainder wraps the last position to 0 once three edges are left.
        while (m_Loops[m].size() >= 3)
            ClipEar(m, 0, 1, 2, 3 % m_Loops[m].size());
    }
    // Must come before the new edges are copied and the offsets are halved, because it removes
    // entries and moves the offsets behind them.
    DropBridges();
    m_Result.newEdges.assign(m_Edges.begin() + static_cast<std::ptrdiff_t>(m_InputEdgeEntryCount), m_Edges.end());
    m_Result.triangles = std::move(m_TriangleVertices);
    m_Result.triangleEdges = std::move(m_TriangleEdges);
    for (int32_t& edge : m_Result.triangleEdges)
        edge /= 2;
    return std::move(m_Result);
}

// Takes the edges in the order given and closes a loop when an edge ends at the vertex index where
// the loop began, so the caller must supply each loop's edges in sequence. Pairs 0 1, 1 2, 2 0, 3
// 4, 4 5, 5 3 give the loops {0, 2, 4} and {6, 8, 10}. Indices are compared, not positions: two
// equal points with different indices do not close a loop.
void CapTriangulator::BuildLoops()
{
    Loop current;
    for (size_t offset = 0; offset + 1 < m_Edges.size(); offset += 2)
    {
        current.push_back(static_cast<int32_t>(offset));
        if (End(static_cast<int32_t>(offset)) == Start(current.front()))
        {
            m_Loops.push_back(std::move(current));
            current.clear();
        }
    }
}

// Flag i describes the corner at the end of edge i, which is the vertex at position i + 1. The
// flags run parallel to the loops, so whatever inserts or erases in one must do the same in the
// other.
void CapTriangulator::ComputeCorners()
{
    m_Corners.reserve(m_Loops.size());
    for (const Loop& loop : m_Loops)
    {
        const size_t n = loop.size();
        Flags flags(n);
        for (size_t i = 0; i < n; ++i)
        {
            const Vector3f& p = Point(VertexAt(loop, i));
            const Vector3f& q = Point(VertexAt(loop, (i + 1) % n));
            const Vector3f& r = Point(VertexAt(loop, (i + 2) % n));
            flags[i] = TurnFlag(q - p, r - q, m_Normal);
        }
        m_Corners.push_back(std::move(flags));
    }
}

// The ear at i is the triangle of the vertices at i, next and next2, and cutting it removes the
// vertex at next, whose flag is the one stored at i. Loops that end with two edges or fewer are
// erased, so those still in the list afterwards are the ones Triangulate fans.
void CapTriangulator::CutEars()
{
    for (size_t m = 0; m < m_Loops.size(); ++m)
    {
        size_t count = 0, i = 0;
        // A straight corner (its ear has no area) is cut only when a whole pass found no other
        // ear: its neighbours' ears take it in with area, so that no triangle is left out.
        bool takeStraight = false;
        while (m_Loops[m].size() >= 3)
        {
            const size_t n = m_Loops[m].size();
            const size_t prev = i == 0 ? n - 1 : i - 1, next = (i + 1) % n, next2 = (i + 2) % n;
            size_t removedHole = 0;
            const Loop& loop = m_Loops[m];
            const bool straight = !takeStraight && IsFlatTriangle(Point(VertexAt(loop, i)), Point(VertexAt(loop, next)),
                                                                  Point(VertexAt(loop, next2)));
            if (!m_Corners[m][i] && !straight && !IsEarBlocked(m, i, next, next2))
            {
                takeStraight = false;
                // An ear that contains part of another loop is not cut yet. That loop is joined in
                // first, and the same position is tested again on the longer outline.
                if (TryBridgeHole(m, i, next, next2, removedHole))
                {
                    // Erasing an earlier loop moved this one down by one index.
                    if (removedHole < m)
                        --m;
                }
                else
                {
                    ClipEar(m, prev, i, next, next2);
                }
                count = 0;
            }
            else
            {
                ++count;
                ++i;
            }
            // The count reaches the loop's size only on a pass that began at position 0 and cut
            // nothing, since the wrap below clears it together with i.
            if (count >= m_Loops[m].size())
            {
                // Even straight corners gave no ear, so the loop stays as it is. A convex hole met
                // before its outline ends here, because all its corners are flagged, and a later
                // outline can still join it.
                if (takeStraight)
                    break;
                takeStraight = true;
                i = count = 0;
            }
            if (i >= m_Loops[m].size())
                i = count = 0;
        }
        if (m_Loops[m].size() <= 2)
        {
            m_Loops.erase(m_Loops.begin() + static_cast<std::ptrdiff_t>(m));
            m_Corners.erase(m_Corners.begin() + static_cast<std::ptrdiff_t>(m));
            --m;  // wraps for m = 0 and comes back with the ++ of the loop
        }
    }
}

// Testing the flagged corners is enough: if a simple outline has a vertex inside the ear, it has a
// reflex one there too. The ear's own corners are skipped by vertex index rather than by position,
// because a joined hole makes its bridge vertices appear twice in the loop.
bool CapTriangulator::IsEarBlocked(size_t m, size_t i, size_t next, size_t next2) const
{
    const Loop& loop = m_Loops[m];
    const int32_t a = VertexAt(loop, i), b = VertexAt(loop, next), c = VertexAt(loop, next2);
    for (size_t k = 0; k < loop.size(); ++k)
    {
        if (!m_Corners[m][k])
            continue;
        const int32_t corner = End(loop[k]);
        if (corner == a || corner == b || corner == c)
            continue;
        if (InTriangle(Point(corner), Point(a), Point(b), Point(c), m_Normal))
            return true;
    }
    return false;
}

bool CapTriangulator::TryBridgeHole(size_t m, size_t i, size_t next, size_t next2, size_t& removedHole)
{
    const Loop& loop = m_Loops[m];
    const Vector3f& a = Point(VertexAt(loop, i));
    const Vector3f& b = Point(VertexAt(loop, next));
    const Vector3f& c = Point(VertexAt(loop, next2));
    // Points from edge a-b toward the inside of an anticlockwise loop. The distances are scaled by
    // the edge's length, which does not matter for comparing them. With normal (0, 0, 1), a at the
    // origin and b at (4, 0, 0) it is (0, 4, 0), so (1, 1, 0) scores 4 and beats (1, 2, 0) with 8.
    const Vector3f across = Cross(m_Normal, b - a);
    bool found = false;
    float best = 0.0f;
    size_t bestLoop = 0, bestPosition = 0;
    for (size_t h = 0; h < m_Loops.size(); ++h)
    {
        if (h == m)
            continue;
        const Loop& hole = m_Loops[h];
        for (size_t k = 0; k < hole.size(); ++k)
        {
            if (!m_Corners[h][k])
                continue;
            const Vector3f& vertex = Point(End(hole[k]));
            if (!InTriangle(vertex, a, b, c, m_Normal))
                continue;
            const float distance = Dot(vertex - a, across);
            if (!found || distance < best)
            {
                found = true;
                best = distance;
                bestLoop = h;
                // The flag at k belongs to the end of edge k, and the splice needs the position
                // whose edge starts there.
                bestPosition = (k + 1) % hole.size();
            }
        }
    }
    if (!found)
        return false;
    // The splice has to come before the erasing, which would shift both loop indices.
    SpliceHole(m, i, bestLoop, bestPosition);
    m_Loops.erase(m_Loops.begin() + static_cast<std::ptrdiff_t>(bestLoop));
    m_Corners.erase(m_Corners.begin() + static_cast<std::ptrdiff_t>(bestLoop));
    removedHole = bestLoop;
    return true;
}

// Opens the outline at x, goes over to y, runs once round the hole and returns to x. Outline 0 1 2
// 3 joined at 0 to hole 4 5 6 at 4 becomes 0 4 5 6 4 0 1 2 3.
void CapTriangulator::SpliceHole(size_t m, size_t a, size_t hole, size_t p)
{
    const int32_t x = VertexAt(m_Loops[m], a);
    const int32_t y = VertexAt(m_Loops[hole], p);
    const int32_t f = AppendEdge(y, x);
    const int32_t g = AppendEdge(x, y);
    // g is appended directly after f, so its twin sits two entries before it; DropBridges relies
    // on that.
    m_Bridges.push_back(g);

    const Loop& holeLoop = m_Loops[hole];
    const Flags& holeFlags = m_Corners[hole];
    const size_t holeCount = holeLoop.size();
    Loop run;
    Flags runFlags;
    run.reserve(holeCount + 2);
    runFlags.reserve(holeCount + 2);
    run.push_back(g);
    runFlags.push_back(false);
    for (size_t k = 0; k < holeCount; ++k)
    {
        run.push_back(holeLoop[(p + k) % holeCount]);
        runFlags.push_back(holeFlags[(p + k) % holeCount]);
    }
    run.push_back(f);
    runFlags.push_back(false);
    Loop& loop = m_Loops[m];
    Flags& flags = m_Corners[m];
    loop.insert(loop.begin() + static_cast<std::ptrdiff_t>(a), run.begin(), run.end());
    flags.insert(flags.begin() + static_cast<std::ptrdiff_t>(a), runFlags.begin(), runFlags.end());
    const size_t n = loop.size();
    // Only the corners touching a bridge edge change: those ending the edge before x, g, the last
    // hole edge and f. This also replaces the two placeholder flags; the others stay valid as
    // copied.
    for (const size_t k : {a == 0 ? n - 1 : a - 1, a, a + holeCount, a + holeCount + 1})
        UpdateCorner(m, k % n);
}

void CapTriangulator::UpdateCorner(size_t m, size_t k)
{
    const Loop& loop = m_Loops[m];
    const int32_t edge = loop[k], following = loop[(k + 1) % loop.size()];
    m_Corners[m][k] = TurnFlag(Point(End(edge)) - Point(Start(edge)), Point(End(following)) - Point(Start(following)),
                               m_Normal);
}

// Replaces the edges a-b and b-c with one edge a-c, taking b out of the loop. Cutting 0 1 2 3 at
// position 0 gives triangle (0, 1, 2), a new edge 0-2 and the loop 0 2 3.
void CapTriangulator::ClipEar(size_t m, size_t prev, size_t i, size_t next, size_t next2)
{
    Loop& loop = m_Loops[m];
    Flags& flags = m_Corners[m];
    const int32_t a = VertexAt(loop, i), b = VertexAt(loop, next), c = VertexAt(loop, next2);
    const int32_t d = End(loop[next2]);
    // With three edges left the closing edge already exists and is reused, so no duplicate is
    // added.
    const int32_t o = loop.size() > 3 ? AppendEdge(a, c) : loop[next2];
    // A triangle of no area covers nothing; the loop still loses its corner.
    if (!IsFlatTriangle(Point(a), Point(b), Point(c)))
    {
        m_TriangleVertices.insert(m_TriangleVertices.end(), {a, b, c});
        m_TriangleEdges.insert(m_TriangleEdges.end(), {loop[i], loop[next], o});
    }
    loop[next] = o;
    // Only the corners at a and c have new neighbours, so two flags are enough. Both are written
    // before the erase shifts the positions.
    flags[prev] = TurnFlag(Point(a) - Point(VertexAt(loop, prev)), Point(c) - Point(a), m_Normal);
    flags[next] = TurnFlag(Point(c) - Point(a), Point(d) - Point(c), m_Normal);
    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
    flags.erase(flags.begin() + static_cast<std::ptrdiff_t>(i));
}

void CapTriangulator::DropBridges()
{
    for (size_t n = 0; n < m_Bridges.size(); ++n)
    {
        const int32_t g = m_Bridges[n];
        m_Edges.erase(m_Edges.begin() + g, m_Edges.begin() + g + 2);
        // An offset equal to g drops to its twin f, and later ones follow the removed pair: with f
        // at 8 and g at 10, the offsets 8, 10, 12 become 8, 8, 10. The remaining bridges need the
        // same shift before their turn.
        for (int32_t& edge : m_TriangleEdges)
            if (edge >= g)
                edge -= 2;
        for (size_t later = n + 1; later < m_Bridges.size(); ++later)
            if (m_Bridges[later] >= g)
                m_Bridges[later] -= 2;
    }
}
}  // namespace Game
