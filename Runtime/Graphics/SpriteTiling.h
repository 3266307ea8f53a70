#pragma once
// Sliced and tiled sprite meshes: a sprite's rectangle cut by its four borders into up to nine
// sections (a 3 x 3 grid of corners, edges and centre), laid out over a renderer size. Sliced
// mode stretches every section into one quad; tiled mode covers every section with tiles of the
// section's part of the texture, the last tile of a row or column partial (or, adaptive, whole
// tiles stretched to fit).
//
//     JobFence fence;
//     SpriteTiling::GenerateMesh(fence, renderData.AcquireWritableMeshData(), size, drawMode, adaptive, *sprite,
//                                threshold);
//     ...
//     WaitForJobFence(fence);   // before the mesh is read or generated again
//
// Counting and allocation run at once; the vertices and indices are written by a job behind the
// fence, which holds the mesh data's reference until it is done. The mesh gets exactly Vertex
// (float x 3) and TexCoord0 (float x 2), 16-bit indices and one sub-mesh. Sprite values that
// would make no geometry (pixels per unit 0 or not a number, borders not a number or negative,
// a size that is not finite) are clamped first, so no infinity or NaN reaches the vertices.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/JobTypes.h"

class SharedMeshData;
class Sprite;

// One cell of the grid: index = column + 3 x row (columns left to right, rows bottom to top); the
// cell inside the sprite's rectangle (units, from its lower-left corner) and in the renderer's
// local space.
struct SpriteTilingSection
{
    uint32_t index;
    Vector2f sourcePosition;
    Vector2f sourceSize;
    Vector2f destinationPosition;
    Vector2f destinationSize;
};

// What a sliced or tiled sprite renderer tells its game object's components of its tiling (the
// data of "OnSpriteTilingPropertyChange"): the sprite's border in units, its pivot and size, the
// renderer size, draw mode, adaptive flag and threshold. Constructed all zero, padding included,
// because SpriteTilingPropertiesDiffer compares its first twelve words bit for bit.
struct SpriteTilingProperty
{
    Vector4f border;
    Vector2f pivot;
    Vector2f spriteSize;
    Vector2f size;
    int32_t drawMode;
    bool adaptive;
    float adaptiveThreshold;

    SpriteTilingProperty();
};
static_assert(sizeof(SpriteTilingProperty) == 13 * 4, "twelve compared words and the threshold");

// False exactly when the first twelve words are equal and the thresholds differ by at most 1e-6.
bool SpriteTilingPropertiesDiffer(const SpriteTilingProperty& a, const SpriteTilingProperty& b);

// The local scale that keeps a sprite's world width and height when its local bounds change from
// oldBounds to newBounds (a change of draw mode): x and y scale by old extent / new extent, z is
// kept. An axis whose new extent is 0 (or whose ratio is not finite) keeps its scale, and so does
// everything when the old bounds are not finite.
Vector3f KeepWorldSizeScale(const Vector3f& scale, const AABB& oldBounds, const AABB& newBounds);

namespace SpriteTiling
{
enum DrawMode : int32_t
{
    kDrawSimple = 0,
    kDrawSliced = 1,
    kDrawTiled = 2,
};
// The most a generated mesh may hold (16-bit indices).
enum : uint32_t { kMaxVertices = 65534, kMaxIndices = 196604 };

// What the fill job reads: the texture coordinates of the sprite rectangle's corners (uMin, vMin,
// uMax, vMax), the adaptive threshold, the sprite's size in units, the mesh data (one reference,
// let go by the job) and the sections. swapAxes: the packing rotation swaps the axes (4), so u
// follows y over the rectangle and v follows x.
struct JobData
{
    Vector4f uvRect;
    bool swapAxes;
    float adaptiveThreshold;
    Vector2f spriteSize;
    SharedMeshData* meshData;
    int32_t drawMode;
    int32_t sectionCount;
    bool adaptive;
    SpriteTilingSection sections[9];
};

// border (left, bottom, right, top), origin, size and spriteSize in units; size may be negative
// (the mesh then lies on the other side of the origin). Sections of zero or negative width are
// left out; borders whose sum exceeds |size| shrink to fit.
void ComputeSections(const Vector4f& border, const Vector2f& origin, const Vector2f& size, const Vector2f& spriteSize,
                     SpriteTilingSection sections[9], int32_t& count);
// The tile counts of a section per axis: whole counts (rounded up) when counting, the fractional
// ratio when filling in plain tiled mode; adaptive counts are whole in both.
Vector2f GetTileCounts(const SpriteTilingSection& section, float adaptiveThreshold, bool adaptive, bool counting);
// Vertex and index counts of the sections (sliced: 4 and 6 a section); counts past what 32 bits
// hold stop growing at 2^31 (they are refused as too big either way).
void CountVerticesAndIndices(float adaptiveThreshold, int32_t drawMode, bool adaptive, const SpriteTilingSection* sections,
                             int32_t count, int64_t& indices, int64_t& vertices);
// Writes positions, texture coordinates and indices into the job data's mesh.
void FillMesh(const JobData& data);
void FillMeshJob(void* data);

// Starts the generation into meshData (passed with one reference, which this call or its job lets
// go). True when the fill job was scheduled; false when the single quad over the size was written
// directly: for a size of 0 (silently) and for one that needs more than kMaxVertices vertices or
// kMaxIndices indices ("Cannot generate 9 slice most likely because the size is too big. Requires
// %d vertices and %d indices").
bool GenerateMesh(JobFence& fence, SharedMeshData* meshData, const Vector2f& size, int32_t drawMode, bool adaptive,
                  const Sprite& sprite, float adaptiveThreshold);
}  // namespace SpriteTiling
