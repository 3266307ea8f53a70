#include "Runtime/RenderLoop/LightProbeTetrahedra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Containers/Format.h"

namespace
{
float RowDot(const float (&row)[4], const Vector3f& p)
{
    return row[0] * p.x + row[1] * p.y + row[2] * p.z;
}

double CubeRoot(double x)
{
    return x < 0.0 ? -std::cbrt(-x) : std::cbrt(x);
}

// The extrusion parameters of an outer cell at p, the one to take when no triangle holds the point
// first: one real root of the cubic, or of three roots the non-negative ones in rising order (the
// largest alone when none is non-negative); of the quadratic's two roots the smaller non-negative
// one, then the other when it is non-negative too.
int32_t SolveOuterParameters(const LightProbeTetrahedron& cell, const Vector3f& p, double (&out)[3])
{
    const double A = RowDot(cell.matrix[0], p) + cell.matrix[0][3];
    const double B = RowDot(cell.matrix[1], p) + cell.matrix[1][3];
    const double C = RowDot(cell.matrix[2], p) + cell.matrix[2][3];
    if (cell.probes[3] == kLightProbeOuterCubic)
    {
        const double a = A / 3.0;
        const double b = B / 3.0 - a * a;
        const double c = b * b * b;
        const double d = a * a * a - a * B / 2.0 + C / 2.0;
        const double disc = c + d * d;
        if (disc > 0.0)
        {
            const double e = CubeRoot(std::sqrt(disc) - d);
            // e is 0 only when b is 0: the other cube root of the pair alone is the root then.
            out[0] = e == 0.0 ? CubeRoot(-std::sqrt(disc) - d) - a : e - a - b / e;
            return 1;
        }
        const double cPrime = std::sqrt(-c);
        if (cPrime == 0.0)
        {
            out[0] = -a;   // a triple root
            return 1;
        }
        const double theta = std::acos(std::clamp(-d / cPrime, -1.0, 1.0));
        const double root3 = std::cbrt(cPrime);
        const double r = root3 - b / root3;
        double roots[3] = {r * std::cos(theta / 3.0) - a, r * std::cos((theta + 6.2831854820251465) / 3.0) - a,
                           r * std::cos((theta + 12.566370964050293) / 3.0) - a};
        std::sort(roots, roots + 3);
        int32_t count = 0;
        for (double root : roots)
            if (root >= 0.0)
                out[count++] = root;
        if (count == 0)
            out[count++] = roots[2];
        return count;
    }
    if (std::fabs(A) < 0.00001)
    {
        out[0] = std::fabs(B) > 0.00001 ? -C / B : 0.0;
        return 1;
    }
    const double disc = B * B - 4.0 * A * C;
    if (disc < 0.0)
    {
        out[0] = 0.0;
        return 1;
    }
    // The stored polynomial's sign is the writer's choice, so (sqrt(disc) - B) / 2A may be either
    // root: both are offered, the non-negative ones first, the smaller first.
    out[0] = (std::sqrt(disc) - B) / (2.0 * A);
    out[1] = (-std::sqrt(disc) - B) / (2.0 * A);
    if (out[0] > out[1])
        std::swap(out[0], out[1]);
    if (out[0] < 0.0)
        std::swap(out[0], out[1]);
    return out[1] < 0.0 ? 1 : 2;
}

int32_t NeighbourOppositeSmallest(const float (&w)[4])
{
    if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
        return 0;
    if (w[1] < w[2] && w[1] < w[3])
        return 1;
    return w[3] > w[2] ? 2 : 3;
}

using FaceKey = std::array<int32_t, 3>;
FaceKey SortedFace(int32_t a, int32_t b, int32_t c)
{
    FaceKey key{a, b, c};
    std::sort(key.begin(), key.end());
    return key;
}
}  // namespace

void ComputeLightProbeCellWeights(const LightProbeDrawData& probes, int32_t cellIndex, const Vector3f& p,
                                  float (&weights)[4], float& t)
{
    const LightProbeTetrahedron& cell = probes.tetrahedra[cellIndex];
    const Vector3f* positions = probes.positions;
    if (cell.probes[3] >= 0)
    {
        const Vector3f local = p - positions[cell.probes[3]];
        weights[0] = RowDot(cell.matrix[0], local);
        weights[1] = RowDot(cell.matrix[1], local);
        weights[2] = RowDot(cell.matrix[2], local);
        weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        t = 0.0f;
        return;
    }
    const Vector3f& a = positions[cell.probes[0]];
    const Vector3f& b = positions[cell.probes[1]];
    const Vector3f& c = positions[cell.probes[2]];
    const float side = Dot(p - a, Cross(c - a, b - a));
    t = side;
    if (side < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        weights[3] = -1.0f;
        return;
    }
    // Where the cubic has several non-negative roots, the extruded triangle of the smallest one
    // need not hold the point (the triangle turns as it moves out along diverging hull normals):
    // the first root whose triangle holds it is taken, else the smallest.
    double roots[3];
    const int32_t rootCount = SolveOuterParameters(cell, p, roots);
    const Vector3f* normals = probes.hullNormals;
    for (int32_t r = 0; r < rootCount; ++r)
    {
        const float parameter = static_cast<float>(roots[r]);
        const Vector3f w = ComputeBarycentricCoordinates(a + normals[cell.probes[0]] * parameter,
                                                         b + normals[cell.probes[1]] * parameter,
                                                         c + normals[cell.probes[2]] * parameter, p);
        const bool holds = w.x >= 0.0f && w.y >= 0.0f && w.z >= 0.0f;
        if (r == 0 || holds)
        {
            t = parameter;
            weights[0] = w.x;
            weights[1] = w.y;
            weights[2] = w.z;
        }
        if (holds)
            break;
    }
    weights[3] = 0.0f;
}

void FindLightProbeTetrahedron(const LightProbeDrawData& probes, const Vector3f& position, int32_t& hint,
                               float (&weights)[4], float& t)
{
    weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
    t = 0.0f;
    const int32_t count = probes.tetrahedra != nullptr ? probes.tetrahedronCount : 0;
    if (count <= 0)
    {
        hint = -1;
        return;
    }
    if (hint < 0 || hint >= count)
        hint = 0;
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    for (int32_t step = 0; step < count; ++step)
    {
        ComputeLightProbeCellWeights(probes, hint, position, weights, t);
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        if (hint == beforePrevious)
            return;
        const int32_t next = probes.tetrahedra[hint].neighbours[NeighbourOppositeSmallest(weights)];
        // Only a hand-made mesh has open faces (loaded cells are checked): the walk ends at one.
        if (next < 0 || next >= count)
            return;
        beforePrevious = previous;
        previous = hint;
        hint = next;
    }
    // The step budget ran out after a move: the weights are those of the cell the hint names.
    ComputeLightProbeCellWeights(probes, hint, position, weights, t);
}

bool BuildLightProbeCells(const Vector3f* positions, int32_t probeCount, const int32_t* tetrahedra, int32_t tetrahedronCount,
                          dynamic_array<LightProbeTetrahedron>& cells, dynamic_array<Vector3f>& hullNormals)
{
    cells.clear();
    hullNormals.clear();
    if (tetrahedronCount <= 0 || probeCount <= 0)
        return tetrahedronCount <= 0;
    for (int32_t i = 0; i < tetrahedronCount * 4; ++i)
        if (tetrahedra[i] < 0 || tetrahedra[i] >= probeCount)
            return false;

    // Inner cells: the inverse of the matrix whose columns are the edges towards the fourth probe.
    for (int32_t k = 0; k < tetrahedronCount; ++k)
    {
        LightProbeTetrahedron cell;
        std::copy(tetrahedra + k * 4, tetrahedra + k * 4 + 4, cell.probes);
        const Vector3f d = positions[cell.probes[3]];
        const Vector3f e0 = positions[cell.probes[0]] - d, e1 = positions[cell.probes[1]] - d,
                       e2 = positions[cell.probes[2]] - d;
        const double volume = Dot(e0, Cross(e1, e2));
        if (std::fabs(volume) < 1e-12)
        {
            cells.clear();
            return false;
        }
        // Rows of the inverse of [e0 e1 e2] are the cross products of the other two columns.
        const Vector3f rows[3] = {Cross(e1, e2), Cross(e2, e0), Cross(e0, e1)};
        for (int32_t r = 0; r < 3; ++r)
        {
            cell.matrix[r][0] = static_cast<float>(rows[r].x / volume);
            cell.matrix[r][1] = static_cast<float>(rows[r].y / volume);
            cell.matrix[r][2] = static_cast<float>(rows[r].z / volume);
            cell.matrix[r][3] = 0.0f;
        }
        cells.push_back(cell);
    }

    // Faces: two tetrahedra meet across each inner face, a hull face has one.
    std::map<FaceKey, std::vector<std::pair<int32_t, int32_t>>> faces;   // (cell, opposite vertex)
    for (int32_t k = 0; k < tetrahedronCount; ++k)
    {
        const int32_t* q = cells[k].probes;
        for (int32_t v = 0; v < 4; ++v)
            faces[SortedFace(q[(v + 1) % 4], q[(v + 2) % 4], q[(v + 3) % 4])].emplace_back(k, v);
    }
    std::vector<Vector3f> normalSums(static_cast<size_t>(probeCount), Vector3f::zero);
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> hullEdges;   // sorted probe pair -> outer cells
    for (const auto& [key, users] : faces)
    {
        if (users.size() > 2)
        {
            cells.clear();
            return false;
        }
        if (users.size() == 2)
        {
            cells[users[0].first].neighbours[users[0].second] = users[1].first;
            cells[users[1].first].neighbours[users[1].second] = users[0].first;
            continue;
        }
        const auto [inner, vertex] = users[0];
        const int32_t* q = cells[inner].probes;
        int32_t a = q[(vertex + 1) % 4], b = q[(vertex + 2) % 4], c = q[(vertex + 3) % 4];
        const Vector3f& opposite = positions[q[vertex]];
        if (Dot(opposite - positions[a], Cross(positions[c] - positions[a], positions[b] - positions[a])) > 0.0f)
            std::swap(b, c);
        LightProbeTetrahedron outer;
        outer.probes[0] = a;
        outer.probes[1] = b;
        outer.probes[2] = c;
        outer.probes[3] = kLightProbeOuterCubic;
        outer.neighbours[3] = inner;
        const int32_t outerIndex = static_cast<int32_t>(cells.size());
        cells[inner].neighbours[vertex] = outerIndex;
        cells.push_back(outer);
        // Each triangle adds its outward normal weighted by its angle at the probe, so a probe's
        // normal does not depend on how the faces around it are cut into triangles.
        const Vector3f normal = Normalize(Cross(positions[c] - positions[a], positions[b] - positions[a]));
        const int32_t corners[3] = {a, b, c};
        for (int32_t v = 0; v < 3; ++v)
        {
            const Vector3f& at = positions[corners[v]];
            const Vector3f e1 = Normalize(positions[corners[(v + 1) % 3]] - at);
            const Vector3f e2 = Normalize(positions[corners[(v + 2) % 3]] - at);
            const float angle = std::acos(std::clamp(Dot(e1, e2), -1.0f, 1.0f));
            normalSums[static_cast<size_t>(corners[v])] += normal * angle;
        }
        hullEdges[std::minmax(b, c)].push_back(outerIndex);
        hullEdges[std::minmax(a, c)].push_back(outerIndex);
        hullEdges[std::minmax(a, b)].push_back(outerIndex);
    }

    hullNormals.resize_uninitialized(static_cast<size_t>(probeCount));
    for (int32_t i = 0; i < probeCount; ++i)
        hullNormals[i] = NormalizeSafe(normalSums[static_cast<size_t>(i)], Vector3f::zero);

    for (size_t k = static_cast<size_t>(tetrahedronCount); k < cells.size(); ++k)
    {
        LightProbeTetrahedron& outer = cells[k];
        const int32_t* q = outer.probes;
        for (int32_t v = 0; v < 3; ++v)
        {
            const std::vector<int32_t>& sharing = hullEdges[std::minmax(q[(v + 1) % 3], q[(v + 2) % 3])];
            for (int32_t other : sharing)
                if (other != static_cast<int32_t>(k))
                    outer.neighbours[v] = other;
        }
        // f(t) = (A + t NA - p) . ((u0 + t u1) x (v0 + t v1)): each coefficient is linear in p.
        const Vector3f A = positions[q[0]], NA = hullNormals[q[0]];
        const Vector3f u0 = positions[q[1]] - A, u1 = hullNormals[q[1]] - NA;
        const Vector3f v0 = positions[q[2]] - A, v1 = hullNormals[q[2]] - NA;
        const Vector3f X = Cross(u1, v1), Y = Cross(u0, v1) + Cross(u1, v0), Z = Cross(u0, v0);
        const float k3 = Dot(NA, X);
        const Vector3f linear[3] = {-X, -Y, -Z};
        const float constant[3] = {Dot(A, X) + Dot(NA, Y), Dot(A, Y) + Dot(NA, Z), Dot(A, Z)};
        const bool cubic = std::fabs(k3) > 1e-6f;
        outer.probes[3] = cubic ? kLightProbeOuterCubic : kLightProbeOuterQuadratic;
        const float scale = cubic ? 1.0f / k3 : 1.0f;
        for (int32_t r = 0; r < 3; ++r)
        {
            outer.matrix[r][0] = linear[r].x * scale;
            outer.matrix[r][1] = linear[r].y * scale;
            outer.matrix[r][2] = linear[r].z * scale;
            outer.matrix[r][3] = constant[r] * scale;
        }
    }
    return true;
}

bool ValidateLightProbeCells(const LightProbeTetrahedron* cells, int32_t cellCount, int32_t probeCount,
                             int32_t hullNormalCount)
{
    bool hasOuter = false;
    for (int32_t k = 0; k < cellCount; ++k)
    {
        const LightProbeTetrahedron& cell = cells[k];
        const bool outer = cell.probes[3] == kLightProbeOuterCubic || cell.probes[3] == kLightProbeOuterQuadratic;
        hasOuter = hasOuter || outer;
        for (int32_t v = 0; v < (outer ? 3 : 4); ++v)
            if (cell.probes[v] < 0 || cell.probes[v] >= probeCount)
            {
                ErrorString(Format("Light probe cell %d refers to probe %d of %d.", k, cell.probes[v], probeCount).c_str());
                return false;
            }
        for (int32_t n : cell.neighbours)
            if (n < 0 || n >= cellCount)
            {
                ErrorString(Format("Light probe cell %d refers to cell %d of %d.", k, n, cellCount).c_str());
                return false;
            }
    }
    if (hasOuter && hullNormalCount != probeCount)
    {
        ErrorString(Format("Light probe data holds %d hull normals for %d probes.", hullNormalCount, probeCount).c_str());
        return false;
    }
    return true;
}
