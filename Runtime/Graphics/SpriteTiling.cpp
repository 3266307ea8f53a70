/*
 * Turns a sprite's border, pivot and rectangle into the vertices and indices of a sliced or tiled
 * mesh, and holds two helpers for renderers that resize such sprites. GenerateMesh runs on the
 * calling thread: it clamps the sprite's values, cuts the sections, counts quads, finds the
 * texture corners and sizes the buffers, then hands a heap-allocated JobData to FillMeshJob. The
 * job works from that record alone and never reads the Sprite. Counting and filling both go
 * through GetTileCounts, so the two must round alike or the buffers will not fit what is written.
 * Whichever path ends the work releases the mesh reference and frees the record.
 */
#include "Runtime/Graphics/SpriteTiling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Meshes/SharedMeshData.h"

SpriteTilingProperty::SpriteTilingProperty()
{
    // Clearing the raw bytes also zeroes the three padding bytes after adaptive, which member
    // initialisers could leave undefined; the bitwise comparison below reads them.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

bool SpriteTilingPropertiesDiffer(const SpriteTilingProperty& a, const SpriteTilingProperty& b)
{
    // The 48 compared bytes stop just before adaptiveThreshold. Being bitwise, the test sees 0.0
    // and -0.0 as different. The negated <= makes a threshold that is not a number count as a
    // difference, where a plain > would call it equal.
    return std::memcmp(&a, &b, 12 * sizeof(uint32_t)) != 0 || !(std::fabs(a.adaptiveThreshold - b.adaptiveThreshold) <= 1e-6f);
}

Vector3f KeepWorldSizeScale(const Vector3f& scale, const AABB& oldBounds, const AABB& newBounds)
{
    const Vector3f& oldExtent = oldBounds.GetExtent();
    const Vector3f& center = oldBounds.GetCenter();
    // All three axes are checked, though z is never scaled: one infinite or NaN component in the
    // old box leaves the whole scale as it was.
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(oldExtent[axis]) || !std::isfinite(center[axis]))
            return scale;
    Vector3f result = scale;
    for (int axis = 0; axis < 2; ++axis)
    {
        // With an old extent of 1, a new one of 2 and a scale of 3, the ratio is 0.5 and the scale
        // becomes 1.5, so extent times scale stays 3. The division runs before the zero test,
        // which is harmless in floating point because the result is then ignored.
        const float ratio = oldExtent[axis] / newBounds.GetExtent()[axis];
        if (newBounds.GetExtent()[axis] != 0.0f && std::isfinite(ratio))
            result[axis] = scale[axis] * ratio;
    }
    return result;
}

namespace SpriteTiling
{
namespace
{
// Counts beyond this stop growing: they are far past what a mesh holds.
constexpr double kCountCeiling = 2147483648.0;

// Written so that a NaN border fails the first comparison and becomes 0. A border of 20 on a
// rectangle 16 wide becomes 16.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }
// A border in pixels: not below 0, not past the rectangle.
float ClampBorder(float border, float extent) { return border > 0.0f ? std::min(border, std::max(extent, 0.0f)) : 0.0f; }

// One axis of the grid: (source width, destination width) of the three columns or rows.
struct Span
{
    float source, destination;
};

// Packs the spans that have both a source and a destination size to the front of the output arrays
// and returns how many there are. The original position goes to keptIndex, since the packed
// position no longer tells which column or row it was.
int32_t KeepSpans(const Span spans[3], float keptSource[3], float keptDestination[3], float keptSourceSize[3],
                  float keptDestinationSize[3], int32_t keptIndex[3])
{
    float source = 0.0f, destination = 0.0f;
    int32_t kept = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        if (spans[i].source > 0.0f && spans[i].destination > 0.0f)
        {
            keptSource[kept] = source;
            keptDestination[kept] = destination;
            keptSourceSize[kept] = spans[i].source;
            keptDestinationSize[kept] = spans[i].destination;
            keptIndex[kept] = i;
            ++kept;
        }
        // The offsets advance for dropped spans too. With borders 1 and 1, a sprite 4 wide and a
        // size of 2, the centre has source 2 and destination 0: it is dropped, yet the right
        // column must still start at source 3 and destination 1. Negative sizes are not added, so
        // a centre squeezed below zero does not pull the last span back.
        if (spans[i].source > 0.0f)
            source += spans[i].source;
        if (spans[i].destination > 0.0f)
            destination += spans[i].destination;
    }
    return kept;
}

void SetSingleSubMesh(SharedMeshData& data, uint32_t indexCount, uint32_t vertexCount)
{
    // Emptied first so that the single entry is a fresh SubMesh, with nothing left from an earlier
    // generation.
    data.m_SubMeshes.clear();
    data.m_SubMeshes.resize_initialized(1, SubMesh());
    SubMesh& sub = data.m_SubMeshes[0];
    sub.indexCount = indexCount;
    sub.vertexCount = vertexCount;
}

// Vertex n is found through each channel's own stride, so positions and texture coordinates may be
// interleaved in one buffer. z is 0 because the mesh is flat.
void WriteVertex(const VertexChannelPointer& positions, const VertexChannelPointer& uvs, uint32_t n, float x, float y, float u,
                 float v)
{
    const float position[3] = {x, y, 0.0f};
    const float uv[2] = {u, v};
    std::memcpy(positions.data + static_cast<size_t>(n) * positions.stride, position, sizeof(position));
    std::memcpy(uvs.data + static_cast<size_t>(n) * uvs.stride, uv, sizeof(uv));
}

// The texture coordinates of a point of the sprite rectangle given as fractions (fx of its width,
// fy of its height), from the coordinates of its corners (uMin, vMin, uMax, vMax): u along x and v
// along y, or the other way round when the packing swaps the axes.
struct RectangleUV
{
    Vector4f corners;
    bool swapAxes;

    void Write(const VertexChannelPointer& positions, const VertexChannelPointer& uvs, uint32_t n, float x, float y, float fx,
               float fy) const
    {
        // With swapped axes the lower-right corner (fx 1, fy 0) gives fu 0 and fv 1, and so reads
        // (uMin, vMax) instead of (uMax, vMin).
        const float fu = swapAxes ? fy : fx, fv = swapAxes ? fx : fy;
        WriteVertex(positions, uvs, n, x, y, corners.x + (corners.z - corners.x) * fu, corners.y + (corners.w - corners.y) * fv);
    }
};

// One quad over the full size, ignoring the borders. It sizes the buffers itself, so it needs no
// earlier counting and leaves a drawable mesh of 4 vertices and 6 indices.
void WriteFallbackQuad(SharedMeshData& data, const Vector2f& origin, const Vector2f& size, const RectangleUV& uv)
{
    ResizeSpriteVertexData(data, 4);
    ResizeSpriteIndexData(data, 6);
    const VertexChannelPointer positions = data.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer uvs = data.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    uv.Write(positions, uvs, 0, origin.x, origin.y, 0, 0);
    uv.Write(positions, uvs, 1, origin.x, origin.y + size.y, 0, 1);
    uv.Write(positions, uvs, 2, origin.x + size.x, origin.y + size.y, 1, 1);
    uv.Write(positions, uvs, 3, origin.x + size.x, origin.y, 1, 0);
    // The vertices run lower-left, upper-left, upper-right, lower-right. For a positive size both
    // triangles wind clockwise, as the quads of FillMesh do, although the vertex order there
    // differs.
    const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    std::memcpy(data.m_IndexBuffer.data(), indices, sizeof(indices));
    SetSingleSubMesh(data, 6, 4);
}
}  // namespace

void ComputeSections(const Vector4f& border, const Vector2f& origin, const Vector2f& size, const Vector2f& spriteSize,
                     SpriteTilingSection sections[9], int32_t& count)
{
    const float absX = std::fabs(size.x), absY = std::fabs(size.y);
    const float sumX = border.x + border.z, sumY = border.y + border.w;
    // Two borders of 2 on a size of 3 get the scale 0.75 and become 1.5 each; the centre is then 3
    // - 4 = -1 and KeepSpans drops it. The divisor cannot be 0, because it is greater than an
    // absolute value.
    const float scaleX = sumX > absX ? absX / sumX : 1.0f;
    const float scaleY = sumY > absY ? absY / sumY : 1.0f;
    const Span columns[3] = {{border.x, border.x * scaleX},
                             {spriteSize.x - border.x - border.z, absX - sumX},
                             {border.z, border.z * scaleX}};
    const Span rows[3] = {{border.y, border.y * scaleY},
                          {spriteSize.y - border.y - border.w, absY - sumY},
                          {border.w, border.w * scaleY}};
    // For columns: source offset, destination offset, source width and destination width of the
    // kept spans; the r arrays hold the same for rows.
    float cs[3], cd[3], cw[3], cdw[3], rs[3], rd[3], rh[3], rdh[3];
    int32_t ci[3], ri[3];
    const int32_t keptColumns = KeepSpans(columns, cs, cd, cw, cdw, ci);
    const int32_t keptRows = KeepSpans(rows, rs, rd, rh, rdh, ri);
    // Section sizes stay positive even for a negative size; the grid is moved instead. For width
    // -4 and pivot 0.5 the origin is 2, and the shift of -4 makes the sections run from -2 to 2,
    // unmirrored.
    const Vector2f flip(size.x < 0.0f ? size.x : 0.0f, size.y < 0.0f ? size.y : 0.0f);
    count = 0;
    for (int32_t r = 0; r < keptRows; ++r)
        for (int32_t c = 0; c < keptColumns; ++c)
        {
            SpriteTilingSection& s = sections[count++];
            s.index = static_cast<uint32_t>(ci[c] + 3 * ri[r]);
            s.sourcePosition = Vector2f(cs[c], rs[r]);
            s.sourceSize = Vector2f(cw[c], rh[r]);
            s.destinationPosition = Vector2f(origin.x + cd[c] + flip.x, origin.y + rd[r] + flip.y);
            s.destinationSize = Vector2f(cdw[c], rdh[r]);
        }
}

Vector2f GetTileCounts(const SpriteTilingSection& section, float adaptiveThreshold, bool adaptive, bool counting)
{
    Vector2f counts;
    for (int axis = 0; axis < 2; ++axis)
    {
        const float source = axis == 0 ? section.sourceSize.x : section.sourceSize.y;
        const float destination = axis == 0 ? section.destinationSize.x : section.destinationSize.y;
        // Sections are kept only with both sizes positive; a ratio past the ceiling is refused
        // later as too big, never cast.
        const float ratio = std::min(destination / source, static_cast<float>(kCountCeiling));
        float n;
        if (adaptive)
        {
            const float whole = std::floor(ratio);
            // The floor of one tile matters: a ratio of 0.3 has no whole tile, and FillMesh
            // divides the destination size by this count.
            n = std::max(1.0f, whole + ((ratio - whole) > source * adaptiveThreshold ? 1.0f : 0.0f));
        }
        else
            n = counting ? std::ceil(ratio) : ratio;
        (axis == 0 ? counts.x : counts.y) = n;
    }
    return counts;
}

void CountVerticesAndIndices(float adaptiveThreshold, int32_t drawMode, bool adaptive, const SpriteTilingSection* sections,
                             int32_t count, int64_t& indices, int64_t& vertices)
{
    // Summed as doubles and capped after each section, so huge tile counts cannot overflow and the
    // final casts stay in range. A tiled section of 2.5 x 1 tiles adds 3 quads, that is 12
    // vertices and 18 indices; nine sliced sections make 36 and 54.
    double v = 0.0, i = 0.0;
    for (int32_t s = 0; s < count; ++s)
    {
        double tiles = 1.0;
        if (drawMode == kDrawTiled)
        {
            const Vector2f n = GetTileCounts(sections[s], adaptiveThreshold, adaptive, true);
            tiles = static_cast<double>(n.x) * n.y;
        }
        v = std::min(kCountCeiling, std::trunc(v + 4.0 * tiles));
        i = std::min(kCountCeiling, std::trunc(i + 6.0 * tiles));
    }
    vertices = static_cast<int64_t>(v);
    indices = static_cast<int64_t>(i);
}

// Expects the buffers to be sized and the two vertex channels to be present already. Sections are
// written one after another, with n and m as the next free vertex and index.
void FillMesh(const JobData& data)
{
    SharedMeshData& mesh = *data.meshData;
    const VertexChannelPointer positions = mesh.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer uvs = mesh.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    // The index buffer is held as bytes, two for each index.
    const uint64_t capacity = mesh.m_VertexData.GetVertexCount(), indexCapacity = mesh.m_IndexBuffer.size() / 2;
    uint16_t* const indices = reinterpret_cast<uint16_t*>(mesh.m_IndexBuffer.data());
    const RectangleUV uv{data.uvRect, data.swapAxes};
    uint64_t n = 0, m = 0;
    for (int32_t s = 0; s < data.sectionCount; ++s)
    {
        const SpriteTilingSection& section = data.sections[s];
        Vector2f counts(1.0f, 1.0f), tile = section.destinationSize;
        if (data.drawMode == kDrawTiled)
        {
            counts = GetTileCounts(section, data.adaptiveThreshold, data.adaptive, false);
            // Adaptive tiles are resized to fill the section with a whole number of them; plain
            // tiles keep the size of their source. In sliced mode the count stays 1 and the tile
            // is the whole destination, which is what stretches it.
            tile = data.adaptive ? Vector2f(section.destinationSize.x / counts.x, section.destinationSize.y / counts.y)
                                 : section.sourceSize;
        }
        const double tiles = std::ceil(static_cast<double>(counts.x)) * std::ceil(static_cast<double>(counts.y));
        // Checked before a section is written, so one that does not fit writes nothing, while
        // earlier sections stay in the mesh. The sum is compared as a double, before any
        // narrowing.
        if (n + 4.0 * tiles > static_cast<double>(capacity) || m + 6.0 * tiles > static_cast<double>(indexCapacity))
        {
            ErrorString(Format("Only allocated %d,%d but needs %d, %d for Sprite tiling generation",
                               static_cast<int32_t>(capacity), static_cast<int32_t>(indexCapacity),
                               static_cast<int32_t>(std::min(n + 4.0 * tiles, kCountCeiling - 1)),
                               static_cast<int32_t>(std::min(m + 6.0 * tiles, kCountCeiling - 1)))
                            .c_str());
            return;
        }
        // The section's cell of the sprite rectangle, as fractions of its width and height.
        const Vector2f cellMin(section.sourcePosition.x / data.spriteSize.x, section.sourcePosition.y / data.spriteSize.y);
        const Vector2f cellMax((section.sourcePosition.x + section.sourceSize.x) / data.spriteSize.x,
                               (section.sourcePosition.y + section.sourceSize.y) / data.spriteSize.y);
        // Float counters are exact here, since the capacity check above has already bounded the
        // number of tiles.
        for (float j = 0.0f; j < counts.y; j += 1.0f)
        {
            const float fy = counts.y - j > 1.0f ? 1.0f : (data.adaptive ? 1.0f : counts.y - j);
            const float vTop = cellMax.y * fy + cellMin.y * (1.0f - fy);
            for (float i = 0.0f; i < counts.x; i += 1.0f)
            {
                // For 2.5 plain tiles fx is 1, 1 and then 0.5. For exactly 3 the last tile gets 3
                // - 2 = 1 and is whole.
                const float fx = counts.x - i > 1.0f ? 1.0f : (data.adaptive ? 1.0f : counts.x - i);
                // The cut tile shows the matching part of the texture instead of squeezing it: a
                // cell from 0.25 to 0.75 with fx 0.5 ends at 0.5.
                const float uRight = cellMax.x * fx + cellMin.x * (1.0f - fx);
                const float x0 = section.destinationPosition.x + i * tile.x;
                // A full tile's right edge is computed as (i + 1) * tile.x, the same value as the
                // next tile's left edge, so neighbours meet without a gap. The cut tile ends on
                // the section's border: 2.5 tiles of 2 reach 5.
                const float x1 = section.destinationPosition.x + (i + fx) * tile.x;
                const float y0 = section.destinationPosition.y + j * tile.y;
                const float y1 = section.destinationPosition.y + (j + fy) * tile.y;
                const uint32_t v = static_cast<uint32_t>(n);
                uv.Write(positions, uvs, v, x0, y0, cellMin.x, cellMin.y);
                uv.Write(positions, uvs, v + 1, x1, y0, uRight, cellMin.y);
                uv.Write(positions, uvs, v + 2, x1, y1, uRight, vTop);
                uv.Write(positions, uvs, v + 3, x0, y1, cellMin.x, vTop);
                // The 16-bit casts lose nothing, because GenerateMesh refuses meshes of more than
                // kMaxVertices vertices.
                const uint16_t quad[6] = {static_cast<uint16_t>(v), static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 1),
                                          static_cast<uint16_t>(v), static_cast<uint16_t>(v + 3), static_cast<uint16_t>(v + 2)};
                std::memcpy(indices + m, quad, sizeof(quad));
                n += 4;
                m += 6;
            }
        }
    }
}

// Owns the record and the mesh reference it carries. The release must come before the free, as the
// pointer is read from the record.
void FillMeshJob(void* data)
{
    JobData* job = static_cast<JobData*>(data);
    FillMesh(*job);
    job->meshData->Release();
    VEXRA_FREE(MemLabel::TempJobAlloc, job);
}

// The texture coordinates of the sprite rectangle's lower-left and upper-right corners, through the
// render data's mapping (packing rotation included), and whether that mapping swaps the axes; the
// texture rectangle without a texture.
static Vector4f SpriteRectangleUV(const Sprite& sprite, const Vector2f& pivot, const Rectf& rect, float k, bool& swapAxes)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    SpriteUVPlacement placement;
    // Set before the early return, so the caller gets a defined value on both paths. The fallback
    // coordinates are used unswapped.
    swapAxes = false;
    if (rd.GetPackingRotation() > 4 || !rd.GetUVPlacement(pivot, rect, 1.0f / k, placement))
        return SpriteDataUtility::GetOuterUV(sprite);
    swapAxes = rd.GetPackingRotation() == 4;
    // The two corners in local units around the pivot: a 100 x 50 rectangle with pivot 0.5, 0.5
    // and k 0.01 gives (-0.5, -0.25) and (0.5, 0.25). They pass through the same mapping as real
    // vertices, which brings in the packing rotation.
    const float corners[2][3] = {{-pivot.x * rect.width * k, -pivot.y * rect.height * k, 0.0f},
                                 {(rect.width - pivot.x * rect.width) * k, (rect.height - pivot.y * rect.height) * k, 0.0f}};
    float uv[2][2];
    GenerateSpriteUVs(reinterpret_cast<uint8_t*>(uv), sizeof(uv[0]), reinterpret_cast<const uint8_t*>(corners),
                      sizeof(corners[0]), 2, *rd.texture.Get(), placement, rd.GetPackingRotation());
    return Vector4f(uv[0][0], uv[0][1], uv[1][0], uv[1][1]);
}

bool GenerateMesh(JobFence& fence, SharedMeshData* meshData, const Vector2f& requestedSize, int32_t drawMode, bool adaptive,
                  const Sprite& sprite, float adaptiveThreshold)
{
    // Values that would divide by 0 or carry NaN into the counts and the vertices are clamped
    // first: pixels per unit not above 0 (or not a number) count as 1, borders outside 0 .. the
    // rectangle are clamped into it, a size that is not finite counts as 0.
    const float ppu = sprite.GetPixelsToUnits();
    // The reciprocal is tested as well, because a tiny positive value such as 1e-40 passes the
    // first test but overflows to infinity when inverted.
    const float k = ppu > 0.0f && std::isfinite(1.0f / ppu) ? 1.0f / ppu : 1.0f;
    const Rectf& rect = sprite.GetRect();
    const float rectWidth = std::max(Finite(rect.width), 0.0f), rectHeight = std::max(Finite(rect.height), 0.0f);
    const Vector4f& stored = sprite.GetBorder();
    // Borders are clamped in pixels first and converted to units afterwards; 20 pixels at 100 per
    // unit become 0.2.
    const Vector4f border(ClampBorder(stored.x, rectWidth) * k, ClampBorder(stored.y, rectHeight) * k,
                          ClampBorder(stored.z, rectWidth) * k, ClampBorder(stored.w, rectHeight) * k);
    const Vector2f spriteSize(rectWidth * k, rectHeight * k);
    const Vector2f size(Finite(requestedSize.x), Finite(requestedSize.y));
    const Vector2f pivot(Finite(sprite.GetPivot().x), Finite(sprite.GetPivot().y));
    // The lower-left corner of a mesh whose pivot lies at 0: pivot 0.5 and size 4 give -2. The
    // sign of the size is kept here, and ComputeSections relies on that for its shift.
    const Vector2f origin(-pivot.x * size.x, -pivot.y * size.y);
    const float threshold = Finite(adaptiveThreshold);

    JobData* job = static_cast<JobData*>(VEXRA_MALLOC(MemLabel::TempJobAlloc, sizeof(JobData)));
    // The memory comes raw from the allocator and no constructor runs, so fields not assigned
    // below start as zero.
    std::memset(job, 0, sizeof(JobData));
    ComputeSections(border, origin, size, spriteSize, job->sections, job->sectionCount);
    int64_t indexCount = 0, vertexCount = 0;
    CountVerticesAndIndices(threshold, drawMode, adaptive, job->sections, job->sectionCount, indexCount, vertexCount);
    // Computed before the size check because the fallback quad needs these coordinates too.
    job->uvRect = SpriteRectangleUV(sprite, pivot, Rectf{rect.x, rect.y, rectWidth, rectHeight}, k, job->swapAxes);

    SharedMeshData& data = *meshData;
    // Each quad takes 4 vertices and 6 indices, so the vertex limit is met first: 16383 quads fit,
    // with 65532 vertices and 98298 indices.
    if (vertexCount < 1 || vertexCount > kMaxVertices || indexCount < 1 || indexCount > kMaxIndices)
    {
        if (vertexCount != 0 && indexCount != 0)
            ErrorString(Format("Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and %d "
                               "indices",
                               static_cast<int32_t>(std::min<int64_t>(vertexCount, INT32_MAX)),
                               static_cast<int32_t>(std::min<int64_t>(indexCount, INT32_MAX)))
                            .c_str());
        WriteFallbackQuad(data, origin, size, RectangleUV{job->uvRect, job->swapAxes});
        // No job will run on this path, so the reference and the record are let go here, and the
        // fence is left untouched.
        meshData->Release();
        VEXRA_FREE(MemLabel::TempJobAlloc, job);
        return false;
    }
    job->adaptiveThreshold = threshold;
    job->spriteSize = spriteSize;
    job->meshData = meshData;
    job->drawMode = drawMode;
    job->adaptive = adaptive;
    // The buffers and the sub-mesh are set up before scheduling: the job takes its capacities from
    // them and does not resize.
    ResizeSpriteVertexData(data, static_cast<uint32_t>(vertexCount));
    ResizeSpriteIndexData(data, static_cast<uint32_t>(indexCount));
    SetSingleSubMesh(data, static_cast<uint32_t>(indexCount), static_cast<uint32_t>(vertexCount));
    // From here the job owns the record and the mesh reference and may already have finished, so
    // neither may be touched after this call.
    ScheduleJob(fence, &FillMeshJob, job);
    return true;
}
}  // namespace SpriteTiling
