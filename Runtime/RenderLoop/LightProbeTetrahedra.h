#pragma once
// The light-probe tetrahedral mesh: finding the cell that holds a point and its four weights, the
// building of the cells' neighbours, matrices and outer cells from a list of tetrahedra (what the
// serialized-file writer stores), and the check of stored cells before anything walks them.
//
//     int32_t hint = renderer.lightProbeHint;                  // -1 or any value: start at cell 0
//     float weights[4], t;
//     FindLightProbeTetrahedron(probes, position, hint, weights, t);  // hint: the cell found
//
// Inner cells hold four probes: weights w0..w2 are the matrix rows dotted with (p - D), D the fourth
// probe, and w3 = 1 - w0 - w1 - w2. Outer cells (fourth probe index negative) are extruded from a
// hull triangle (A, B, C) along the probes' hull normals: the triangle at parameter t is (A + t NA,
// B + t NB, C + t NC), t is the root of the cubic t^3 + a t^2 + b t + c (fourth index -1) or of the
// quadratic a t^2 + b t + c (fourth index -2, when the cubic term vanishes), whose coefficients are
// row i dotted with p plus row i's w. An outer cell's triangle is wound so that (C - A) x (B - A)
// points out of the hull. Neighbour i is the cell across the face (inner) or hull edge (outer)
// opposite vertex i; an outer cell's neighbour 3 is the inner cell under its triangle.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/RenderLoop/LightProbeDrawData.h"

enum : int32_t
{
    kLightProbeOuterCubic = -1,       // fourth probe index of an outer cell solved as a cubic
    kLightProbeOuterQuadratic = -2,   // ... as a quadratic
};

// Searches from hint (a value outside [0, cellCount) starts at 0) for the cell holding the point:
// at most cellCount steps, stopping early when the walk comes back to the cell it was in two steps
// before. Hint receives the last cell, weights its four weights (an outer cell's fourth is 0; a
// point behind an outer cell's triangle gets (0, 0, 0, -1)), t the outer-cell parameter (0 for an
// inner cell). Without cells: hint -1, weights zero.
void FindLightProbeTetrahedron(const LightProbeDrawData& probes, const Vector3f& position, int32_t& hint,
                               float (&weights)[4], float& t);
// One cell's weights for the point, without walking (the steps' inner and outer rules).
void ComputeLightProbeCellWeights(const LightProbeDrawData& probes, int32_t cell, const Vector3f& position,
                                  float (&weights)[4], float& t);

// Builds the cells from positions and inner tetrahedra (four probe indices each): the inner
// cells in the given order, then one outer cell per hull triangle, their neighbours, matrices and
// the per-probe hull normals (the normalised sum of the outward normals of the hull triangles at a
// probe, each weighted by the triangle's angle there; zero for a probe inside the hull). False, with cells and normals empty, when a
// tetrahedron names a probe outside the positions, has no volume, or a face is shared by more
// than two tetrahedra.
bool BuildLightProbeCells(const Vector3f* positions, int32_t probeCount, const int32_t* tetrahedra, int32_t tetrahedronCount,
                          dynamic_array<LightProbeTetrahedron>& cells, dynamic_array<Vector3f>& hullNormals);

// The load check of stored cells: every probe index (the first three, and the fourth unless it is
// an outer cell's -1 or -2) inside [0, probeCount), every neighbour inside [0, cellCount), and one
// hull normal per probe when there are outer cells. False with one error line naming the first bad
// cell ("Light probe cell %d refers to probe %d of %d." / "... to cell %d of %d." / "Light probe
// data holds %d hull normals for %d probes.") otherwise.
bool ValidateLightProbeCells(const LightProbeTetrahedron* cells, int32_t cellCount, int32_t probeCount,
                             int32_t hullNormalCount);
