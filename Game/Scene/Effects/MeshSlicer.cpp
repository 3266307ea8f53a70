// The plane cut of a mesh into two capped halves, and the fracture series.
#include "Game/Scene/Effects/MeshSlicer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "Game/Scene/Effects/CapTriangulator.h"

namespace Game
{
namespace mesh_slicer
{
// Cuts a triangle mesh held as flat lists by a plane, closes both halves with caps and repeats
// this for a series of planes. FromMesh checks and copies the engine's data, Slice sorts vertices
// and triangles by side and collects directed segments from crossed triangles, BuildCaps chains
// those into loops and appends the filled loops to both halves, and ToMesh builds an engine mesh
// again. Vertex i owns entry i of every present stream, so whatever appends a vertex must extend
// those streams with it. The valid flag retires a sliced source and marks dropped halves.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The engine's vector equality: the difference's squared length below 9.9999994e-11.
bool SamePoint(const Vector3f& a, const Vector3f& b)
{
    // Compares squared lengths, so no root is needed: a gap of 0.000009 gives 8.1e-11 and counts
    // as the same point, a gap of 0.00002 gives 4e-10 and does not.
    const Vector3f d = a - b;
    return Dot(d, d) < 9.9999994e-11f;
}

bool IsZeroVector(const Vector3f& v) { return SamePoint(v, Vector3f(0.0f, 0.0f, 0.0f)); }

float SquaredGap(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return Dot(d, d);
}

// Copies the values into a new managed array, so the mesh that receives it does not depend on the
// slicer's own lists. The count must fit in 32 bits.
template <class T>
cv::Array<T>* ArrayOf(const T* values, size_t count)
{
    auto* array = cv::Array<T>::New(static_cast<int32_t>(count));
    std::copy(values, values + count, array->begin());
    return array;
}

// The segment starts in a grid of cells a little wider than the cut's rounding, so that the start
// nearest a segment's end is found among the few in its neighbourhood.
class StartGrid
{
public:
    // The grid keeps a reference to the cut, which must outlive it and stay unchanged. With zero
    // segments it stays empty, which is how a short cut skips the cost of filling it.
    StartGrid(const std::vector<Vector3f>& cut, size_t segments) : m_Cut(cut)
    {
        if (segments == 0)
            return;
        Vector3f low = cut.empty() ? Vector3f(0, 0, 0) : cut[0], high = low;
        for (const Vector3f& p : cut)
        {
            low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
        // The lower bound keeps the cell size above zero when all the points coincide, since Cell
        // divides by it. A span of 4.096 gives cells of 0.001.
        const float span = std::max({high.x - low.x, high.y - low.y, high.z - low.z, 1e-6f});
        m_Cell = span / 4096.0f;
        m_Low = low;
        m_Cells.reserve(segments);
        // Only starts are filed, the even entries of the cut, under the segment's original number.
        // Later reordering of the chain therefore never touches the grid.
        for (size_t s = 0; s < segments; ++s)
            m_Cells[Key(Cell(cut[2 * s]))].push_back(static_cast<int32_t>(s));
    }
    float CellSize() const { return m_Cell; }
    // The segment (an original number) whose start is nearest the point among the neighbouring
    // cells and for which accept holds; ties keep the one that comes first by `order`; -1 for none.
    template <class Accept, class Order>
    int32_t Nearest(const Vector3f& point, Accept accept, Order order, float& distance) const
    {
        // A start outside the 27 cells visited is at least about one cell away from the point.
        // BuildCaps relies on this when it decides whether a full scan is still needed. The
        // distance is written only when a start is found.
        const std::array<int64_t, 3> centre = Cell(point);
        int32_t best = -1;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz)
                {
                    const auto found = m_Cells.find(Key({centre[0] + dx, centre[1] + dy, centre[2] + dz}));
                    if (found == m_Cells.end())
                        continue;
                    for (const int32_t s : found->second)
                    {
                        if (!accept(s))
                            continue;
                        const float d = SquaredGap(point, m_Cut[2 * static_cast<size_t>(s)]);
                        // Equal distances go to the lower order, so the answer does not depend on
                        // the sequence in which the cells are visited.
                        if (best < 0 || d < distance || (d == distance && order(s) < order(best)))
                        {
                            best = s;
                            distance = d;
                        }
                    }
                }
        return best;
    }

private:
    std::array<int64_t, 3> Cell(const Vector3f& p) const
    {
        return {static_cast<int64_t>(std::floor((p.x - m_Low.x) / m_Cell)),
                static_cast<int64_t>(std::floor((p.y - m_Low.y) / m_Cell)),
                static_cast<int64_t>(std::floor((p.z - m_Low.z) / m_Cell))};
    }
    static uint64_t Key(const std::array<int64_t, 3>& c)
    {
        // Different cells may share a key. That only puts more candidates in one list, since
        // Nearest compares true distances and not cells. Negative indices wrap in the unsigned
        // cast, which is well defined.
        return (static_cast<uint64_t>(c[0]) * 73856093u) ^ (static_cast<uint64_t>(c[1]) * 19349663u) ^
               (static_cast<uint64_t>(c[2]) * 83492791u);
    }

    const std::vector<Vector3f>& m_Cut;
    Vector3f m_Low;
    float m_Cell = 1.0f;
    std::unordered_map<uint64_t, std::vector<int32_t>> m_Cells;
};

// The loop's points without repeats and without the points on a straight run.
std::vector<Vector3f> CleanLoop(std::vector<Vector3f> loop)
{
    // Dropping a point gives its neighbours a new neighbour, which can make them flat in turn, so
    // passes repeat until one drops nothing. Each repeated pass has removed at least one point, so
    // the loop ends.
    bool changed = true;
    while (changed && loop.size() >= 3)
    {
        changed = false;
        std::vector<Vector3f> kept;
        kept.reserve(loop.size());
        const size_t n = loop.size();
        for (size_t k = 0; k < n; ++k)
        {
            // The point before is the last one kept, not the last one seen, so a run of repeats
            // shrinks to one point. For (0,0), (1,0), (2,0), (2,2), (0,2) the point (1,0) lies
            // between (0,0) and (2,0) and goes, leaving four corners.
            const Vector3f& before = kept.empty() ? loop[n - 1] : kept.back();
            const Vector3f& at = loop[k];
            const Vector3f& after = loop[(k + 1) % n];
            if (SamePoint(before, at) || IsFlatTriangle(at, before, after))
            {
                changed = true;
                continue;
            }
            kept.push_back(at);
        }
        loop = std::move(kept);
    }
    // Fewer than three points enclose no area; the empty result tells BuildCaps to count no cap.
    if (loop.size() < 3)
        loop.clear();
    return loop;
}
}  // namespace mesh_slicer
using namespace mesh_slicer;

MeshSlicer MeshSlicer::ShapedLike(const MeshSlicer& source)
{
    // The presence flags must be copied before anything is appended, because the append methods
    // consult the half's own flags to decide which streams to extend.
    MeshSlicer half;
    half.vertices.reserve(source.vertices.size());
    half.triangles.reserve(source.triangles.size());
    for (int32_t s = 0; s < kStreamCount; ++s)
    {
        half.streams[s].present = source.streams[s].present;
        if (half.streams[s].present)
            half.streams[s].values.reserve(source.vertices.size() * static_cast<size_t>(kDimensions[s]));
    }
    return half;
}

bool MeshSlicer::FromMesh(VexraEngine::Mesh* mesh, MeshSlicer& out, std::string& error)
{
    // The output is cleared first, so each early return leaves it without data, whatever it held
    // before.
    out = MeshSlicer();
    cv::Array<int32_t>* indices = mesh->get_triangles();
    // A mesh scripts may not read has said so (once, for its triangles): the slicer stays empty.
    if (!mesh->get_isReadable())
        return true;
    cv::Array<Vector3f>* positions = mesh->get_vertices();
    const int32_t count = positions->Length();
    // All indices are checked before anything is copied, because Slice uses them to index its side
    // and remap tables without another check.
    for (const int32_t index : *indices)
        if (index < 0 || index >= count)
        {
            error = "triangle index " + std::to_string(index) + " names no vertex of " + std::to_string(count);
            return false;
        }
    out.vertices.assign(positions->begin(), positions->end());
    out.triangles.assign(indices->begin(), indices->end());
    // A stream whose length differs from the vertex count is treated as absent, since later code
    // finds vertex i's values at i times the dimension and would read past a shorter list.
    const auto take = [&](StreamKind kind, const float* values, int32_t length) {
        if (length == 0 || length != count)
            return;
        out.streams[kind].present = true;
        out.streams[kind].values.assign(values, values + static_cast<size_t>(length) * kDimensions[kind]);
    };
    cv::Array<Vector3f>* normals = mesh->get_normals();
    take(kNormals, &normals->Elements()->x, normals->Length());
    cv::Array<Vector4f>* tangents = mesh->get_tangents();
    take(kTangents, &tangents->Elements()->x, tangents->Length());
    cv::Array<ColorRGBAf>* colors = mesh->get_colors();
    take(kColors, &colors->Elements()->r, colors->Length());
    cv::Array<Vector2f>* uv = mesh->get_uv();
    take(kUvs, &uv->Elements()->x, uv->Length());
    cv::Array<Vector2f>* uv2 = mesh->get_uv2();
    take(kUv2s, &uv2->Elements()->x, uv2->Length());
    return true;
}

VexraEngine::Mesh* MeshSlicer::ToMesh() const
{
    if (!valid)
        return nullptr;
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    const size_t n = vertices.size();
    mesh->set_vertices(ArrayOf(vertices.data(), n));
    mesh->set_triangles(ArrayOf(triangles.data(), triangles.size()));
    // The flat floats are read back as vectors, which holds only while each vector type is exactly
    // as many packed floats as kDimensions gives for its stream.
    if (Has(kNormals))
        mesh->set_normals(ArrayOf(reinterpret_cast<const Vector3f*>(streams[kNormals].values.data()), n));
    if (Has(kUvs))
        mesh->set_uv(ArrayOf(reinterpret_cast<const Vector2f*>(streams[kUvs].values.data()), n));
    if (Has(kUv2s))
        mesh->set_uv2(ArrayOf(reinterpret_cast<const Vector2f*>(streams[kUv2s].values.data()), n));
    if (Has(kTangents))
        mesh->set_tangents(ArrayOf(reinterpret_cast<const Vector4f*>(streams[kTangents].values.data()), n));
    if (Has(kColors))
        mesh->set_colors(ArrayOf(reinterpret_cast<const ColorRGBAf*>(streams[kColors].values.data()), n));
    mesh->RecalculateBounds();
    return mesh;
}

void MeshSlicer::AppendVertexOf(const MeshSlicer& source, int32_t index)
{
    // The source must hold every stream that is present here, at full length; ShapedLike sets up
    // halves that way.
    vertices.push_back(source.vertices[static_cast<size_t>(index)]);
    for (int32_t s = 0; s < kStreamCount; ++s)
        if (streams[s].present)
        {
            const float* from = source.streams[s].values.data() + static_cast<size_t>(index) * kDimensions[s];
            streams[s].values.insert(streams[s].values.end(), from, from + kDimensions[s]);
        }
}

void MeshSlicer::AppendBlend(const MeshSlicer& source, int32_t from, int32_t to, float t, const Vector3f& position)
{
    // The position comes from the caller and is not blended here, so both halves receive exactly
    // the same cut point.
    vertices.push_back(position);
    for (int32_t s = 0; s < kStreamCount; ++s)
    {
        if (!streams[s].present)
            continue;
        const int32_t dimension = kDimensions[s];
        const float* a = source.streams[s].values.data() + static_cast<size_t>(from) * dimension;
        const float* b = source.streams[s].values.data() + static_cast<size_t>(to) * dimension;
        // Four floats hold the widest stream. Each component moves linearly from one vertex to the
        // other: 2 and 6 at t = 0.25 give 3.
        float blended[4];
        for (int32_t d = 0; d < dimension; ++d)
            blended[d] = a[d] + (b[d] - a[d]) * t;
        if (s == kNormals || s == kTangents)
        {
            // The engine's normalise of the direction (a tangent keeps its sign in w).
            const float length = std::sqrt(blended[0] * blended[0] + blended[1] * blended[1] + blended[2] * blended[2]);
            // Blending two unit vectors shortens them, and opposite ones can cancel out. A length
            // of 1e-5 or less yields a zero vector instead of a division by nearly nothing.
            for (int32_t d = 0; d < 3; ++d)
                blended[d] = length > 1e-5f ? blended[d] / length : 0.0f;
        }
        streams[s].values.insert(streams[s].values.end(), blended, blended + dimension);
    }
}

MeshSlicer::Report MeshSlicer::Slice(bool withCaps, const CapUvMapper* mapper, MeshSlicer& positive,
                                     MeshSlicer& negative, Vector3f point, Vector3f normal)
{
    Report report;
    // The fallback must come before the side test: with a zero normal every dot product would be 0
    // and the whole mesh would count as positive.
    if (IsZeroVector(normal))
        normal = Vector3f(0.0f, 1.0f, 0.0f);
    // Both halves are overwritten here, before the source is read, so neither may be this slicer,
    // nor may they be the same object.
    positive = ShapedLike(*this);
    negative = ShapedLike(*this);

    const size_t count = vertices.size();
    std::vector<char> side(count);
    std::vector<int32_t> remap(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A vertex goes to exactly one half, so a single remap table serves both: its entry is the
        // vertex's index within the half that side names. A vertex exactly on the plane is
        // positive.
        side[i] = Dot(vertices[i] - point, normal) >= 0.0f;
        MeshSlicer& half = side[i] ? positive : negative;
        remap[i] = half.VertexCount();
        half.AppendVertexOf(*this, static_cast<int32_t>(i));
    }

    std::vector<Vector3f> cut;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const int32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        const char s0 = side[static_cast<size_t>(i0)], s1 = side[static_cast<size_t>(i1)], s2 = side[static_cast<size_t>(i2)];
        if (s0 == s1 && s1 == s2)
        {
            MeshSlicer& half = s0 ? positive : negative;
            half.triangles.insert(half.triangles.end(), {remap[static_cast<size_t>(i0)], remap[static_cast<size_t>(i1)],
                                                         remap[static_cast<size_t>(i2)]});
            continue;
        }
        // Finds the vertex alone on its side and rotates the corners so that it comes first.
        // Rotation keeps the winding: if i1 is alone, the order becomes i1, i2, i0.
        int32_t l = i0, b = i1, c = i2;
        if (s1 != s0 && s1 != s2)
            l = i1, b = i2, c = i0;
        else if (s2 != s0 && s2 != s1)
            l = i2, b = i0, c = i1;
        const bool lonePositive = side[static_cast<size_t>(l)];
        MeshSlicer& lone = lonePositive ? positive : negative;
        MeshSlicer& other = lonePositive ? negative : positive;
        const Vector3f vL = vertices[static_cast<size_t>(l)], vB = vertices[static_cast<size_t>(b)],
                       vC = vertices[static_cast<size_t>(c)];
        // The fraction along an edge is the lone vertex's distance to the plane over the edge's
        // whole change in height. With the plane at height 0, the lone vertex at 1 and the other
        // at -3, it is -1 / -4 = 0.25. Clamping keeps rounding from placing the point beyond the
        // edge.
        const float toPlane = Dot(point - vL, normal);
        const float tB = Clamp01(toPlane / Dot(vB - vL, normal));
        const float tC = Clamp01(toPlane / Dot(vC - vL, normal));
        const Vector3f p1 = vL + (vB - vL) * tB, p2 = vL + (vC - vL) * tC;
        const int32_t a = lone.VertexCount();
        lone.AppendBlend(*this, l, b, tB, p1);
        lone.AppendBlend(*this, l, c, tC, p2);
        lone.triangles.insert(lone.triangles.end(), {remap[static_cast<size_t>(l)], a, a + 1});
        const int32_t d1 = other.VertexCount();
        other.AppendBlend(*this, l, b, tB, p1);
        other.AppendBlend(*this, l, c, tC, p2);
        const int32_t rb = remap[static_cast<size_t>(b)], rc = remap[static_cast<size_t>(c)];
        // The remaining quad runs p1, b, c, p2 and is split along the diagonal from b to p2, where
        // d1 is p1 and d1 + 1 is p2. Both triangles keep the source's winding.
        other.triangles.insert(other.triangles.end(), {rb, rc, d1 + 1, rb, d1 + 1, d1});
        // A lone vertex lying on the plane has fraction 0 on both edges, so both points fall on
        // it; such a segment has no direction and would only disturb the chaining.
        if (!SamePoint(p1, p2))
        {
            // Each segment starts on the edge whose winding goes from positive to negative and
            // ends on the one going back. A neighbour with matching winding runs the shared edge
            // the other way, so one segment's end meets the next one's start.
            if (lonePositive)
                cut.insert(cut.end(), {p1, p2});
            else
                cut.insert(cut.end(), {p2, p1});
        }
    }

    if (withCaps)
    {
        const CapUvMapper defaults;
        BuildCaps(cut, mapper != nullptr ? *mapper : defaults, normal, positive, negative, report);
    }

    // The combined test comes first, which also rules out a division by zero. Shares add up to 1,
    // so at most one half falls below a fifth: extents 0.9 and 0.1 drop the negative half. When
    // the plane misses the mesh, the untouched half has extent 0 and is dropped. Extents scale
    // with the normal's length, so the combined limit is in mesh units only for a unit normal.
    const float a = positive.Extent(normal), bExtent = negative.Extent(normal), total = a + bExtent;
    if (total < kMinCombinedExtent)
        positive.valid = negative.valid = false;
    else if (a / total < kMinShare)
        positive.valid = false;
    else if (bExtent / total < kMinShare)
        negative.valid = false;
    // The source's lists stay in memory; the flag alone makes IsEmpty true and ToMesh return null.
    valid = false;
    return report;
}

void MeshSlicer::BuildCaps(std::vector<Vector3f>& cut, const CapUvMapper& mapper, const Vector3f& normal,
                           MeshSlicer& positive, MeshSlicer& negative, Report& report) const
{
    const size_t n = cut.size() / 2;
    if (n == 0)
        return;
    // order[position] = the segment there; at[segment] = its position.
    std::vector<int32_t> order(n), at(n);
    for (size_t s = 0; s < n; ++s)
        order[s] = at[s] = static_cast<int32_t>(s);
    // A short cut is chained by the plain scan (cheaper than the grid it would fill); a long one
    // looks its nearest start up in the grid.
    constexpr size_t kScanSegments = 96;
    const bool scan = n <= kScanSegments;
    const StartGrid grid(cut, scan ? 0 : n);
    const auto startOf = [&](size_t position) -> const Vector3f& { return cut[2 * static_cast<size_t>(order[position])]; };
    const auto endOf = [&](size_t position) -> const Vector3f& { return cut[2 * static_cast<size_t>(order[position]) + 1]; };

    std::vector<Vector3f> points;
    std::vector<int32_t> edges;
    // Positions m to i hold the chain being built, those before m belong to finished chains, and
    // those after i are still free.
    size_t m = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f end = endOf(i);
        // Closing the chain is the first candidate, and a free segment must be strictly nearer to
        // beat it. On a tie, such as two loops touching at a point, the chain closes.
        size_t best = m;
        float bestDistance = SquaredGap(end, startOf(m));
        float near = 0.0f;
        // The filter admits only segments at positions after i, and ties go to the earliest
        // position, the same preference as the plain scan.
        const int32_t found =
            scan ? -1
                 : grid.Nearest(
                       end, [&](int32_t s) { return static_cast<size_t>(at[static_cast<size_t>(s)]) > i; },
                       [&](int32_t s) { return at[static_cast<size_t>(s)]; }, near);
        if (found >= 0 && near < bestDistance)
        {
            best = static_cast<size_t>(at[static_cast<size_t>(found)]);
            bestDistance = near;
        }
        else if (scan || (found < 0 && bestDistance > grid.CellSize() * grid.CellSize()))
        {
            // Nothing meets this end: the plain scan for the nearest start.
            for (size_t j = i + 1; j < n; ++j)
                if (const float d = SquaredGap(end, startOf(j)); d < bestDistance)
                {
                    best = j;
                    bestDistance = d;
                }
        }
        // A closed chain contributes the start of each of its segments; the ends are left out
        // because they meet the next start. The last position has no free segment after it, so a
        // chain of two or more segments closes there.
        if (i > m && best == m)
        {
            std::vector<Vector3f> loop;
            loop.reserve(i - m + 1);
            for (size_t k = m; k <= i; ++k)
                loop.push_back(startOf(k));
            loop = CleanLoop(std::move(loop));
            const auto base = static_cast<int32_t>(points.size());
            const auto size = static_cast<int32_t>(loop.size());
            for (int32_t k = 0; k < size; ++k)
            {
                points.push_back(loop[static_cast<size_t>(k)]);
                // Edges index the list shared by all loops, and the remainder joins the last point
                // to the first: four points from base 5 give 5-6, 6-7, 7-8 and 8-5.
                edges.insert(edges.end(), {base + k, base + (k + 1) % size});
            }
            if (size > 0)
                ++report.caps;
            m = i + 1;
        }
        else if (i + 1 < n)
        {
            // Moves the chosen segment next in the chain. Both tables must change together, since
            // the grid's filter and tie-break read positions from at.
            std::swap(order[i + 1], order[best]);
            at[static_cast<size_t>(order[i + 1])] = static_cast<int32_t>(i + 1);
            at[static_cast<size_t>(order[best])] = static_cast<int32_t>(best);
        }
    }
    if (points.empty())
        return;

    // All loops go to the triangulator in one call, and the triangles it returns index the same
    // points list.
    CapTriangulator triangulator(points, edges, normal);
    const CapTriangulator::Result filled = triangulator.Triangulate();
    report.fannedLoops += filled.fannedLoops;
    report.fannedEdges += filled.fannedEdges;
    const std::vector<Vector2f> uvs = mapper.Map(points, normal);
    Vector3f axisU, axisV;
    CapUvMapper::Axes(normal, axisU, axisV);

    // The counts are taken before the cap points are added and become the offsets of the cap's
    // indices. Caps get vertices of their own because their normals differ from those of the
    // surface at the rim.
    const int32_t basePositive = positive.VertexCount(), baseNegative = negative.VertexCount();
    for (size_t k = 0; k < points.size(); ++k)
        for (MeshSlicer* half : {&positive, &negative})
        {
            const bool isPositive = half == &positive;
            half->vertices.push_back(points[k]);
            const Vector3f faceNormal = isPositive ? -normal : normal;
            // The rows must follow the order of StreamKind. They are padded to four floats, and
            // only the first kDimensions of each are copied.
            const float values[kStreamCount][4] = {
                {faceNormal.x, faceNormal.y, faceNormal.z, 0.0f},
                {axisU.x, axisU.y, axisU.z, isPositive ? -1.0f : 1.0f},
                {1.0f, 1.0f, 1.0f, 1.0f},
                {uvs[k].x, uvs[k].y, 0.0f, 0.0f},
                {uvs[k].x, uvs[k].y, 0.0f, 0.0f},
            };
            for (int32_t s = 0; s < kStreamCount; ++s)
                if (half->streams[s].present)
                    half->streams[s].values.insert(half->streams[s].values.end(), values[s], values[s] + kDimensions[s]);
        }
    // Swapping the last two corners turns the positive cap round: triangle 0, 1, 2 with offsets 10
    // and 20 becomes 10, 12, 11 and 20, 21, 22.
    const std::vector<int32_t>& tri = filled.triangles;
    for (size_t t = 0; t + 2 < tri.size(); t += 3)
    {
        positive.triangles.insert(positive.triangles.end(),
                                  {basePositive + tri[t], basePositive + tri[t + 2], basePositive + tri[t + 1]});
        negative.triangles.insert(negative.triangles.end(),
                                  {baseNegative + tri[t], baseNegative + tri[t + 1], baseNegative + tri[t + 2]});
    }
}

float MeshSlicer::Extent(const Vector3f& direction) const
{
    if (vertices.empty())
        return 0.0f;
    // Starting from the opposite float limits lets the first vertex set both bounds. Heights -1
    // and 3 along a unit direction give 4; a longer direction scales the result.
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (const Vector3f& v : vertices)
    {
        const float d = Dot(v, direction);
        low = std::min(low, d);
        high = std::max(high, d);
    }
    return high - low;
}

double MeshSlicer::Area() const
{
    // Half the length of two edges' cross product is a triangle's area. Summing in double keeps
    // small triangles from being lost in a large total. The valid flag is not consulted.
    double area = 0.0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f& a = vertices[static_cast<size_t>(triangles[t])];
        const Vector3f cross = Cross(vertices[static_cast<size_t>(triangles[t + 1])] - a,
                                       vertices[static_cast<size_t>(triangles[t + 2])] - a);
        area += 0.5 * std::sqrt(static_cast<double>(Dot(cross, cross)));
    }
    return area;
}

std::vector<MeshSlicer> MeshSlicer::Fracture(MeshSlicer whole, const std::vector<Plane>& planes, bool withCaps,
                                             const CapUvMapper* mapper, Report* report)
{
    std::vector<MeshSlicer> pieces;
    if (whole.IsEmpty())
        return pieces;
    // With no planes, the whole mesh comes back as the single piece.
    pieces.push_back(std::move(whole));
    for (const Plane& plane : planes)
    {
        std::vector<MeshSlicer> next;
        next.reserve(pieces.size() * 2);
        for (MeshSlicer& piece : pieces)
        {
            MeshSlicer positive, negative;
            const Report cut = piece.Slice(withCaps, mapper, positive, negative, plane.point, plane.normal);
            // The counts are added to what the report already holds, so the caller decides when to
            // reset it.
            if (report != nullptr)
            {
                report->fannedLoops += cut.fannedLoops;
                report->fannedEdges += cut.fannedEdges;
                report->caps += cut.caps;
            }
            // Each plane at most doubles the number of pieces, so three planes give up to eight. A
            // piece whose halves are both dropped disappears from the series.
            for (MeshSlicer* half : {&positive, &negative})
                if (!half->IsEmpty())
                    next.push_back(std::move(*half));
        }
        pieces = std::move(next);
    }
    return pieces;
}
}  // namespace Game
