/*
 * Writes a transformed copy of a mesh for each particle into a vertex and an index buffer, split
 * into batches whose 16-bit indices count from the batch's first vertex.
 * PrepareMeshParticleBatches collects the renderer's usable meshes, takes a reference on each and
 * has SplitMeshParticleBatches add up the sizes. Those totals bound what
 * GenerateMeshParticleGeometry may write later, and ReleaseMeshParticleBatches returns the
 * references. The generator builds matrices per particle and runs one specialised vertex loop,
 * chosen once per call. Pre-pass and generator pick a particle's mesh from its random seed through
 * the same function, so both count the same mesh for it.
 */
#include "Runtime/Particles/ParticleMeshGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Particles/Modules/MinMaxCurve.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
constexpr uint8_t kStreamSpeed = 20;

uint32_t MeshChoice(const MeshParticleBatches& b, uint32_t seed)
{
    // With one mesh or none, entry 0 is taken without drawing a random number.
    return b.meshCount > 1 ? PickMeshParticleMesh(seed, b.meshCount) : 0;
}

// A mesh's channel in the form the writer reads, or none: float positions, normals, tangents and
// texture coordinates and 8-bit colours; another format reads as missing.
struct SourceChannel
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
};

SourceChannel Channel(const VertexData& vd, int32_t channel, uint8_t format, uint8_t minDimension)
{
    if (!vd.HasChannel(channel))
        return {};
    const ChannelInfo& info = vd.GetChannel(channel);
    // A wider channel passes: a position of four floats satisfies a minimum of three, while one of
    // two floats reads as missing.
    if (info.format != format || info.dimension < minDimension)
        return {};
    const VertexChannelPointer p = vd.GetChannelPointer(channel, 0);
    return {p.data, p.stride};
}

// An empty list passes. One index equal to vertexCount is already too large, since vertices count
// from 0.
bool IndicesFit(const uint16_t* indices, uint32_t count, uint32_t vertexCount)
{
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

// Uses the upper 3x3 part only, so a translation in n has no effect: v is a direction, not a
// point.
inline Vector3f Rotate(const Matrix4x4f& n, const float* v)
{
    return Vector3f(n.Get(0, 0) * v[0] + n.Get(0, 1) * v[1] + n.Get(0, 2) * v[2],
                    n.Get(1, 0) * v[0] + n.Get(1, 1) * v[1] + n.Get(1, 2) * v[2],
                    n.Get(2, 0) * v[0] + n.Get(2, 1) * v[1] + n.Get(2, 2) * v[2]);
}


// Everything the per-vertex loop reads, fixed once per mesh and call.
struct MeshSource
{
    uint32_t vertexCount = 0;
    SourceChannel position, normal, tangent, color;
    SourceChannel uv[4];
    // Float colours converted to bytes once per call (the loop reads bytes only).
    dynamic_array<uint32_t> colorBytes = dynamic_array<uint32_t>(MemLabel::TempAlloc);
};

// After this call s must stay where it is: color.data may point into its own colorBytes, so a copy
// would still read the first object's array. Without shared data s keeps its zero vertex count and
// empty channels.
void ReadMeshSource(const MeshParticleMesh& mesh, uint32_t uvChannels, MeshSource& s)
{
    if (mesh.sharedMeshData == nullptr)
        return;
    const VertexData& vd = mesh.sharedMeshData->m_VertexData;
    s.vertexCount = vd.GetVertexCount();
    s.position = Channel(vd, kVertexChannelPosition, kChannelFormatFloat, 3);
    s.normal = Channel(vd, kVertexChannelNormal, kChannelFormatFloat, 3);
    s.tangent = Channel(vd, kVertexChannelTangent, kChannelFormatFloat, 4);
    s.color = Channel(vd, kVertexChannelColor, kChannelFormatUNorm8, 4);
    const SourceChannel floats = Channel(vd, kVertexChannelColor, kChannelFormatFloat, 4);
    // Byte colours win; floats are converted only when no byte channel was found.
    if (s.color.data == nullptr && floats.data != nullptr)
    {
        s.colorBytes.resize_uninitialized(s.vertexCount);
        for (uint32_t j = 0; j < s.vertexCount; ++j)
        {
            ColorRGBAf c;
            // memcpy reads the 16 bytes at whatever alignment the stride gives.
            std::memcpy(&c, floats.data + static_cast<size_t>(j) * floats.stride, 16);
            s.colorBytes[j] = ColorRGBA32(c).AsUInt32();
        }
        s.color = {reinterpret_cast<const uint8_t*>(s.colorBytes.data()), 4};
    }
    // A missing texture channel walks the nearest lower present one.
    SourceChannel lower;
    // With channels 0 and 2 present, channel 1 reads 0 and channel 3 reads 2. A missing channel 0
    // has nothing below it, stays empty and is written as zeros.
    for (uint32_t k = 0; k < std::min<uint32_t>(uvChannels, 4); ++k)
    {
        const SourceChannel c = Channel(vd, kVertexChannelTexCoord0 + static_cast<int32_t>(k), kChannelFormatFloat, 2);
        if (c.data != nullptr)
            lower = c;
        s.uv[k] = lower;
    }
}

// The per-particle constants of the writer.
struct ParticleVertexInput
{
    // M holds scale, turn and position, for points; N holds the turn alone, for normals and
    // tangents.
    Matrix4x4f M, N;
    Vector3f pivotOffset;
    uint32_t color;
    // Per texture channel: whether its coordinates are moved into a sheet tile.
    bool sheet[4] = {};
    float frame = 0.0f;          // f = tiles x sheet frame
    uint32_t tile = 0;           // trunc(f)
    uint8_t* block = nullptr;    // the particle's custom block, custom streams only
    uint8_t* uvSlot[4] = {};     // its texture-coordinate slots (custom streams)
    // Takes the vertex number as a float; null when the custom streams do not list it.
    uint8_t* cornerSlot = nullptr;
};

// Which parts the fixed layout carries: normal, colour, tangent; and the custom layout's block.
struct VertexParts
{
    bool normal = false, color = false, tangent = false;
    bool custom = false;
    uint32_t uvChannels = 0;
    // Bytes of the custom block copied into each vertex.
    uint16_t blockStride = 0;
};

inline void SheetUV(const ParticleGeometryJob& job, const ParticleVertexInput& in, uint32_t k, float& u, float& v)
{
    const uint32_t tilesX = job.geometryFlags & kGeometryTilesXMask;
    const uint32_t tile = k == 0 ? in.tile : in.tile + 1;
    const uint32_t row = tilesX == 0 ? 0 : tile / tilesX;
    const uint32_t column = tile - row * tilesX;
    u = job.sheetTileWidth * u + job.sheetTileWidth * static_cast<float>(column);
    v = job.sheetTileHeight * v + (1.0f - job.sheetTileHeight) - job.sheetTileHeight * static_cast<float>(row);
}

// One particle's copy of the mesh; returns the advanced output pointer. The three part flags are
// template arguments so the vertex loop tests none of them.
// UVFixed: -1 any channel count, sheet tiles and custom blocks; 0 to 2 that many plain channels
// (no sheet, no custom block), so the common vertex loop has no branch per channel.
template <bool HasNormal, bool HasColor, bool HasTangent, int UVFixed>
uint8_t* WriteMeshVertices(const MeshSource& mesh, const ParticleGeometryJob& job, const ParticleVertexInput& in,
                           const VertexParts& parts, uint8_t* out)
{
    // Each pointer walks by its own stride. A missing channel stays null throughout and its part
    // is filled with a default, because the layout keeps its size whatever the mesh provides.
    const uint8_t* pos = mesh.position.data;
    const uint8_t* nrm = mesh.normal.data;
    const uint8_t* tan = mesh.tangent.data;
    const uint8_t* col = mesh.color.data;
    const uint8_t* uv[4] = {mesh.uv[0].data, mesh.uv[1].data, mesh.uv[2].data, mesh.uv[3].data};
    const float* m = in.M.GetPtr();
    // M (p + pivot) = M p + (M pivot + translation): the pivot folds into the translation column.
    const __m128 c0 = _mm_loadu_ps(m), c1 = _mm_loadu_ps(m + 4), c2 = _mm_loadu_ps(m + 8);
    const float px = in.pivotOffset.x, py = in.pivotOffset.y, pz = in.pivotOffset.z;
    const __m128 c3 = _mm_add_ps(_mm_loadu_ps(m + 12),
                                 _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(px)), _mm_mul_ps(c1, _mm_set1_ps(py))),
                                            _mm_mul_ps(c2, _mm_set1_ps(pz))));
    // A 16-byte store may run into the next part, which is written after it; a vertex of the
    // position alone takes a 12-byte copy (the last one would pass the buffer).
    const bool wide = HasNormal || HasColor || HasTangent || parts.uvChannels > 0 || parts.custom;
    const __m128i zero = _mm_setzero_si128();
    const __m128i particle16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(in.color)), zero);
    const __m128i one16 = _mm_set1_epi16(1);
    for (uint32_t j = 0; j < mesh.vertexCount; ++j)
    {
        // The vertex block holds 16 bytes past its data, so a 16-byte read of a position is inside.
        const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(pos));
        pos += mesh.position.stride;
        // The shuffles spread x, y and z over a register each to form c0 * x + c1 * y + c2 * z +
        // c3. The fourth float that was read belongs to whatever follows the position and is never
        // used.
        const __m128 o = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_shuffle_ps(p, p, 0x00)),
                                               _mm_mul_ps(c1, _mm_shuffle_ps(p, p, 0x55))),
                                    _mm_add_ps(_mm_mul_ps(c2, _mm_shuffle_ps(p, p, 0xAA)), c3));
        if (wide)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(out), o);
        }
        else
        {
            float v[4];
            _mm_storeu_ps(v, o);
            std::memcpy(out, v, 12);
        }
        out += 12;
        if constexpr (HasNormal)
        {
            float n[3] = {0, 0, 0};
            if (nrm != nullptr)
            {
                std::memcpy(n, nrm, 12);
                nrm += mesh.normal.stride;
            }
            const Vector3f r = Rotate(in.N, n);
            std::memcpy(out, &r.x, 12);
            out += 12;
        }
        if constexpr (HasColor)
        {
            // White leaves the particle's colour as it is: (255 + 1) * 200 >> 8 = 200.
            uint32_t c = 0xFFFFFFFFu;
            if (col != nullptr)
            {
                std::memcpy(&c, col, 4);
                col += mesh.color.stride;
            }
            // ((mesh + 1) x particle) >> 8 per channel in 16-bit lanes (at most 256 x 255).
            const __m128i mesh16 = _mm_add_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), zero), one16);
            // A mesh byte of 127 and a particle byte of 200 give 128 * 200 >> 8 = 100. The largest
            // product, 65280, fits 16 bits only as an unsigned number, so the shift must be the
            // logical one.
            const __m128i tinted = _mm_srli_epi16(_mm_mullo_epi16(mesh16, particle16), 8);
            const uint32_t t = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(tinted, zero)));
            std::memcpy(out, &t, 4);
            out += 4;
        }
        if constexpr (UVFixed >= 0)
        {
            for (int k = 0; k < UVFixed; ++k)
            {
                __m128i uvk = zero;
                if (uv[k] != nullptr)
                {
                    uvk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(uv[k]));
                    uv[k] += mesh.uv[k].stride;
                }
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), uvk);
                out += 8;
                if (k == 1)
                {
                    // The second channel is followed by 8 bytes that the general loop below fills
                    // with the frame values. They are zero here, but must be present or every
                    // later part of the vertex would shift.
                    std::memset(out, 0, 8);
                    out += 8;
                }
            }
        }
        else
        for (uint32_t k = 0; k < parts.uvChannels; ++k)
        {
            float u = 0.0f, v = 0.0f;
            if (uv[k] != nullptr)
            {
                std::memcpy(&u, uv[k], 4);
                std::memcpy(&v, uv[k] + 4, 4);
                uv[k] += mesh.uv[k].stride;
            }
            if (in.sheet[k])
                SheetUV(job, in, k, u, v);
            if (parts.custom)
            {
                // In the custom layout coordinates go into the particle's block instead of
                // straight to the output; a channel without a slot is read and dropped.
                if (in.uvSlot[k] != nullptr)
                {
                    std::memcpy(in.uvSlot[k], &u, 4);
                    std::memcpy(in.uvSlot[k] + 4, &v, 4);
                }
                continue;
            }
            std::memcpy(out, &u, 4);
            std::memcpy(out + 4, &v, 4);
            out += 8;
            if (k == 1)
            {
                // The blend weight between the two tiles, then the frame itself: frame 5.25 in
                // tile 5 gives 0.25 and 5.25.
                const float extra[2] = {in.sheet[1] ? in.frame - static_cast<float>(in.tile) : 0.0f,
                                        in.sheet[1] ? in.frame : 0.0f};
                std::memcpy(out, extra, 8);
                out += 8;
            }
        }
        if (UVFixed < 0 && parts.custom)
        {
            if (in.cornerSlot != nullptr)
            {
                // All vertices of a particle share one block, so its corner and texture slots are
                // overwritten for each vertex just before the block is copied out.
                const float corner = static_cast<float>(j);
                std::memcpy(in.cornerSlot, &corner, 4);
            }
            std::memcpy(out, in.block, parts.blockStride);
            out += parts.blockStride;
        }
        if constexpr (HasTangent)
        {
            float t[4] = {0, 0, 0, 0};
            if (tan != nullptr)
            {
                std::memcpy(t, tan, 16);
                tan += mesh.tangent.stride;
            }
            const Vector3f r = Rotate(in.N, t);
            // The fourth component is a sign for the bitangent, not part of the direction, so it
            // passes through unturned.
            const float w[4] = {r.x, r.y, r.z, t[3]};
            std::memcpy(out, w, 16);
            out += 16;
        }
    }
    return out;
}
}  // namespace

uint32_t PickMeshParticleMesh(uint32_t randomSeed, uint32_t meshCount)
{
    if (meshCount < 2)
        return 0;
    const float u = RandomFromSeed(randomSeed, kMeshParticleChoiceSalt);
    const float s = 1.0f / static_cast<float>(meshCount);
    // Closed ends: a boundary value takes the lower mesh, 1.0 the last.
    for (uint32_t k = 0; k < meshCount; ++k)
        if (s * static_cast<float>(k) <= u && u <= s * static_cast<float>(k + 1))
            return k;
    // Reached when rounding leaves the last edge, s * meshCount, just below u.
    return meshCount - 1;
}

bool SplitMeshParticleBatches(MeshParticleBatches& b, const uint32_t* seeds, size_t count)
{
    b.batchCount = 0;
    uint32_t V = 0, I = 0, S = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const MeshParticleMesh& mesh = b.meshes[MeshChoice(b, seeds[i])];
        // The sums are widened to 64 bits so that they cannot wrap before the comparison.
        if (static_cast<uint64_t>(V) + mesh.vertexCount >= static_cast<uint64_t>(S) + kMeshParticleBatchVertexLimit)
        {
            // The ends are exclusive: particle i itself is counted into the next batch.
            b.batchParticleEnd[b.batchCount] = static_cast<uint32_t>(i);
            b.batchVertexEnd[b.batchCount] = V;
            b.batchIndexEnd[b.batchCount] = I;
            ++b.batchCount;
            S = V;
            if (b.batchCount == kMaxMeshParticleBatches)
            {
                uint64_t vertices = 0;
                for (uint32_t k = 0; k < b.meshCount; ++k)
                    vertices += b.meshes[k].vertexCount;
                // An estimate for the message, from the mean mesh size: 10000 particles over
                // meshes of 30 and 50 vertices give 10000 * 80 / 2 = 400000.
                uint64_t n = b.meshCount == 0 ? 0 : static_cast<uint64_t>(count) * vertices / b.meshCount;
                const int limit = static_cast<int>(kMaxMeshParticleBatches * kMeshParticleBatchVertexLimit);
                // The mean can fall short of the real sum when the seeds favour larger meshes; the
                // floor keeps the message from naming a number within the limit.
                n = std::max<uint64_t>(n, static_cast<uint64_t>(limit) + 1);
                char text[160];
                std::snprintf(text, sizeof(text),
                              "Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds "
                              "limit of %d)",
                              static_cast<size_t>(n), limit);
                WarningStringObject(text, 0);
                return false;
            }
        }
        V += mesh.vertexCount;
        I += mesh.indexCount;
    }
    b.batchParticleEnd[b.batchCount] = static_cast<uint32_t>(count);
    b.batchVertexEnd[b.batchCount] = V;
    b.batchIndexEnd[b.batchCount] = I;
    ++b.batchCount;
    return true;
}

void PrepareMeshParticleBatches(const ParticleSystemRenderer& renderer, MeshParticleBatches& b,
                                const ParticleSystem& system)
{
    // Drops the references of the previous preparation first, since the entries are overwritten
    // below.
    ReleaseMeshParticleBatches(b);
    for (int slot = 0; slot < ParticleSystemRenderer::kMeshSlots; ++slot)
    {
        const Mesh* mesh = renderer.usableMeshes[slot];
        // The first unusable slot ends the list, so later slots are not looked at; a mesh with bad
        // indices, below, only loses its own place.
        if (mesh == nullptr || mesh->GetVertexCount() == 0 ||
            !mesh->GetSharedMeshData().m_VertexData.HasChannel(kVertexChannelPosition))
            break;
        const SharedMeshData& shared = mesh->GetSharedMeshData();
        // Converted indices, when the renderer has them, replace the mesh's own.
        const dynamic_array<uint16_t>& converted = renderer.convertedMeshIndices[slot];
        const uint16_t* indices = converted.data() != nullptr ? converted.data() : shared.GetIndices();
        const uint32_t indexCount =
            converted.data() != nullptr ? static_cast<uint32_t>(converted.size()) : shared.GetIndexCount();
        const uint32_t vertexCount = mesh->GetVertexCount();
        // Indices naming a vertex the mesh does not have would be drawn past its copy.
        if (!IndicesFit(indices, indexCount, vertexCount))
            continue;
        MeshParticleMesh& entry = b.meshes[b.meshCount++];
        // This reference keeps the vertex data alive until ReleaseMeshParticleBatches. Converted
        // indices are not covered by it: they belong to the renderer and must stay in place for as
        // long as the batches are used.
        entry.sharedMeshData = mesh->AcquireSharedMeshData();
        entry.indices = indices;
        // Whole triangles only: a partial one would shift every later particle's triangles.
        entry.indexCount = indexCount / 3 * 3;
        entry.vertexCount = vertexCount;
        b.maxVertexCount = std::max(b.maxVertexCount, vertexCount);
    }
    const ParticleStore& store = system.GetStore();
    SplitMeshParticleBatches(b, store.randomSeed.data(), store.GetCount());
}

// Resets each entry as well as the count, so a second call releases nothing twice. The batch ends
// are left alone; the generator stops at meshCount 0 before it uses them.
void ReleaseMeshParticleBatches(MeshParticleBatches& b)
{
    for (uint32_t k = 0; k < b.meshCount; ++k)
    {
        if (b.meshes[k].sharedMeshData != nullptr)
            b.meshes[k].sharedMeshData->Release();
        b.meshes[k] = MeshParticleMesh();
    }
    b.meshCount = 0;
    b.maxVertexCount = 0;
}

void MeshParticleMatrix(const ParticleStore& store, const ParticleRenderData& data, size_t p, const Vector3f& pivot,
                        const Vector3f* systemScale, Matrix4x4f& M, Matrix4x4f& N, Vector3f& pivotOffset)
{
    float sx = data.attributes.sizeX[p];
    float sy = store.has3DSize ? data.attributes.sizeY[p] : sx;
    float sz = store.has3DSize ? data.attributes.sizeZ[p] : sx;
    // A particle at the end of its life keeps its place in the buffers but shrinks to a point, so
    // the counts of the pre-pass still hold.
    if (store.agePercent[p] >= 100.0f)
        sx = sy = sz = 0.0f;
    // The pivot's y goes to the mesh's z, and its z, negated, to y: pivot (0, 0.5, 0) at size 2
    // gives (0, 0, 1). The offset is added before M, so M turns and scales it too.
    pivotOffset = Vector3f(pivot.x * sx, -(pivot.z * sy), pivot.y * sz);
    Quaternionf q;
    if (store.has3DRotation)
    {
        q = EulerToQuaternion(Vector3f(store.rotationX[p], store.rotationY[p], store.rotationZ[p]), kOrderZXY);
    }
    else
    {
        Vector3f axis(0, 1, 0);
        // An axis too short to normalise falls back to Y.
        if (store.hasAxisOfRotation)
        {
            const Vector3f a(store.axisOfRotationX[p], store.axisOfRotationY[p], store.axisOfRotationZ[p]);
            const float length = Magnitude(a);
            if (length > 0.00001f)
                axis = a / length;
        }
        // A quaternion holds the half angle: a quarter turn about Y gives roughly (0, 0.707, 0,
        // 0.707).
        const float half = 0.5f * store.rotationZ[p];
        const float s = std::sin(half);
        q = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    }
    const Vector3f position(store.positionX[p], store.positionY[p], store.positionZ[p]);
    M.SetTR(position, q);
    N = M;
    // N is taken before the scale goes into M, so it stays a pure rotation and keeps the length of
    // what it turns.
    N.Get(0, 3) = N.Get(1, 3) = N.Get(2, 3) = 0.0f;
    const Vector3f scale = systemScale != nullptr ? Vector3f(sx * systemScale->x, sy * systemScale->y, sz * systemScale->z)
                                                  : Vector3f(sx, sy, sz);
    M.Scale(scale);
    // Every input of M and the pivot offset finite (a sum of them is not a number otherwise).
    const float inputs = position.x + position.y + position.z + scale.x + scale.y + scale.z + pivotOffset.x +
                         pivotOffset.y + pivotOffset.z + q.x + q.y + q.z + q.w;
    // One test covers all inputs: a NaN or an infinity survives the additions, and infinities of
    // opposite sign add up to NaN.
    if (!std::isfinite(inputs))
    {
        // A particle a script left with a size, angle or position that is not a number: every
        // vertex at its position (the origin when that is not finite either), no turn.
        const bool positionFinite = std::isfinite(position.x + position.y + position.z);
        M = Matrix4x4f::identity;
        M.Scale(Vector3f(0, 0, 0));
        // The corner element must be 1 for the matrix to remain an affine transform.
        M.Get(3, 3) = 1.0f;
        if (positionFinite)
            M.SetPosition(position);
        N = Matrix4x4f::identity;
        pivotOffset = Vector3f(0, 0, 0);
    }
}

namespace
{
// M's position through the system's transform, its turn and N after the system's rotation (the
// system's scale is already in M's scale).
void PlaceMeshParticleInWorld(const ParticleGeometryJob& job, Matrix4x4f& M, Matrix4x4f& N)
{
    const Matrix4x4f& R = job.systemRotationMatrix;
    // The position goes through the full transform, with scale and translation, while the 3x3
    // parts below take the rotation alone; otherwise the system's scale would count twice.
    const Vector3f position = job.localToWorldMatrix.MultiplyPoint3(Vector3f(M.Get(0, 3), M.Get(1, 3), M.Get(2, 3)));
    // The products go into copies, because each element reads a whole column of the old matrix.
    Matrix4x4f m = M, n = N;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            m.Get(r, c) = R.Get(r, 0) * M.Get(0, c) + R.Get(r, 1) * M.Get(1, c) + R.Get(r, 2) * M.Get(2, c);
            n.Get(r, c) = R.Get(r, 0) * N.Get(0, c) + R.Get(r, 1) * N.Get(1, c) + R.Get(r, 2) * N.Get(2, c);
        }
    m.Get(0, 3) = position.x;
    m.Get(1, 3) = position.y;
    m.Get(2, 3) = position.z;
    M = m;
    N = n;
}
}  // namespace

// The buffers must have room for the totals of the pre-pass, and b and the store must not have
// changed since then. Particles are written in sort order when there are keys for all of them,
// otherwise in store order. Without meshes or batches nothing is written.
void GenerateMeshParticleGeometry(const MeshParticleBatches& b, const ParticleGeometryJob& job,
                                  const ParticleStore& store, const ParticleRenderData& data, uint8_t* vertices,
                                  uint16_t* indices)
{
    if (b.meshCount == 0 || b.batchCount == 0)
        return;
    const ParticleRendererSettings& settings = job.settings;
    const bool localSpace = (job.geometryFlags & kGeometryLocalSpace) != 0;
    // Particles simulated in the system's space are written in the world (drawn unmoved).
    const bool toWorld = job.localSimulation && !localSpace;
    const size_t n = store.GetCount();
    const bool sorted = data.sortKeys.size() >= n && n > 0 && !data.sortKeys.empty();

    VertexParts parts;
    parts.custom = settings.useCustomVertexStreams;
    parts.uvChannels = std::min<uint32_t>(job.uvChannelCount, 4);
    dynamic_array<uint8_t, 16> staging(MemLabel::TempAlloc);
    CustomStreamSlots slots;
    if (parts.custom)
    {
        parts.blockStride = job.customStreamStride;
        // Rounded up to a multiple of four, so 5 particles get room for 8.
        const size_t written = (n + 3) & ~size_t(3);
        // Zero-filled, so bytes that no stream writes are still defined when the block is copied
        // out.
        staging.resize_initialized(static_cast<size_t>(parts.blockStride) * written + 16, 0);
        WriteCustomStreamBlock(job.activeStreams.codes, staging.data(), parts.blockStride, store.has3DRotation, job,
                               store, data, slots);
        // A stream that is not listed has a null slot, which switches off the matching part of the
        // vertex.
        parts.normal = slots.slots[kStreamNormal] != nullptr;
        parts.color = slots.slots[kStreamColor] != nullptr;
        parts.tangent = slots.slots[kStreamTangent] != nullptr;
        // Texture channels the mesh writes: the listed UV kinds.
        parts.uvChannels = 4;
    }
    else
    {
        for (int i = 0; i < ParticleStreamList::kCapacity && job.activeStreams.codes[i] != kStreamListEnd; ++i)
        {
            const uint8_t code = job.activeStreams.codes[i];
            parts.normal = parts.normal || code == kStreamNormal;
            parts.color = parts.color || code == kStreamColor;
            parts.tangent = parts.tangent || code == kStreamTangent;
        }
    }

    MeshSource sources[4];
    for (uint32_t k = 0; k < b.meshCount; ++k)
    {
        ReadMeshSource(b.meshes[k], parts.uvChannels, sources[k]);
        // A mesh without a float position channel writes nothing (its vertices stay out of the count).
        if (sources[k].position.data == nullptr)
            sources[k].vertexCount = 0;
        // The generator never uses more vertices of a mesh than the pre-pass counted for it.
        sources[k].vertexCount = std::min(sources[k].vertexCount, b.meshes[k].vertexCount);
    }

    const bool frames = (job.geometryFlags & kGeometrySheetFrames) != 0 && data.hasSheetFrames &&
                        data.sheetFrames.size() >= n;
    const uint32_t uvMask = (job.geometryFlags >> kGeometryUVMaskShift) & 0x1Fu;
    const uint32_t stride = job.vertexStride;
    const uint32_t totalVertices = b.TotalVertices(), totalIndices = b.TotalIndices();
    uint32_t writtenVertices = 0, writtenIndices = 0, batch = 0, B = 0;

    using Writer = uint8_t* (*)(const MeshSource&, const ParticleGeometryJob&, const ParticleVertexInput&,
                                const VertexParts&, uint8_t*);
#define VEXRA_MESH_WRITERS(UV)                                                                             \
    {&WriteMeshVertices<false, false, false, UV>, &WriteMeshVertices<false, false, true, UV>,                \
     &WriteMeshVertices<false, true, false, UV>,  &WriteMeshVertices<false, true, true, UV>,                 \
     &WriteMeshVertices<true, false, false, UV>,  &WriteMeshVertices<true, false, true, UV>,                 \
     &WriteMeshVertices<true, true, false, UV>,   &WriteMeshVertices<true, true, true, UV>}
    // The row is 0 for the general loop, or 1 plus the number of plain channels. The column is a
    // bit pattern that must match the order in the macro: normal 4, colour 2, tangent 1, so normal
    // with tangent is column 5.
    static const Writer kWriters[4][8] = {VEXRA_MESH_WRITERS(-1), VEXRA_MESH_WRITERS(0), VEXRA_MESH_WRITERS(1),
                                          VEXRA_MESH_WRITERS(2)};
#undef VEXRA_MESH_WRITERS
    const int parts3 = (parts.normal ? 4 : 0) | (parts.color ? 2 : 0) | (parts.tangent ? 1 : 0);

    // The plain loops when no channel takes sheet tiles and no custom block is written.
    const bool plain = !parts.custom && parts.uvChannels <= 2 && !(frames && (uvMask & ((1u << parts.uvChannels) - 1u)) != 0);
    // A sheet bit for a channel the layout lacks does not matter: with two channels the test masks
    // with 3, so a uvMask of 4 still takes the plain loop.
    const Writer writer = kWriters[plain ? 1 + parts.uvChannels : 0][parts3];

    uint8_t* out = vertices;
    ParticleVertexInput in;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t p = sorted ? data.sortKeys[i].index : i;
        if (p >= n)
            continue;
        const uint32_t k = MeshChoice(b, store.randomSeed[p]);
        const MeshSource& source = sources[k];
        const MeshParticleMesh& mesh = b.meshes[k];
        const uint32_t vc = source.vertexCount;
        // The same rule as in the pre-pass, with B as the vertices already in the open batch.
        // Restarting B at 0 makes the next indices count from the new batch's first vertex.
        if (B + vc >= kMeshParticleBatchVertexLimit)
        {
            if (batch + 1 >= kMaxMeshParticleBatches)
                break;
            ++batch;
            B = 0;
        }
        // Never past what the pre-pass sized (sorting can split other particles than it did).
        if (writtenVertices + vc > totalVertices || writtenIndices + mesh.indexCount > totalIndices)
            break;

        // The system's scale is left out when the vertices stay in the system's own space.
        MeshParticleMatrix(store, data, p, settings.pivot, localSpace ? nullptr : &job.systemScale, in.M, in.N,
                           in.pivotOffset);
        if (toWorld)
            PlaceMeshParticleInWorld(job, in.M, in.N);
        in.color = data.attributes.color[p];
        const bool sheetOn = frames;
        in.frame = sheetOn ? job.sheetTileCount * data.sheetFrames[p] : 0.0f;
        // With 8 tiles, a sheet frame of 0.65625 gives frame 5.25 and tile 5. The test for a
        // positive value matters because converting a negative float to an unsigned integer is
        // undefined.
        in.tile = sheetOn && in.frame > 0.0f ? static_cast<uint32_t>(in.frame) : 0;
        for (uint32_t c = 0; c < 4; ++c)
            in.sheet[c] = sheetOn && (uvMask & (1u << c)) != 0;
        if (parts.custom)
        {
            // Blocks are laid out by store index, so the offset uses p and not the place i in the
            // draw order.
            const size_t off = p * parts.blockStride;
            in.block = staging.data() + off;
            for (uint32_t c = 0; c < 4; ++c)
                in.uvSlot[c] = slots.slots[kStreamUV0 + c] != nullptr ? slots.slots[kStreamUV0 + c] + off : nullptr;
            in.cornerSlot = slots.slots[kStreamCornerIndex] != nullptr ? slots.slots[kStreamCornerIndex] + off : nullptr;
            const Vector3f velocity(store.velocityX[p] + store.animatedVelocityX[p],
                                    store.velocityY[p] + store.animatedVelocityY[p],
                                    store.velocityZ[p] + store.animatedVelocityZ[p]);
            const float v3[3] = {velocity.x, velocity.y, velocity.z};
            const Vector3f turned = Rotate(in.N, v3);
            if (uint8_t* slot = slots.slots[kStreamVelocity])
                std::memcpy(slot + off, &turned.x, 12);
            if (uint8_t* slot = slots.slots[kStreamSpeed])
            {
                const float speed = Magnitude(turned);
                std::memcpy(slot + off, &speed, 4);
            }
            if (uint8_t* slot = slots.slots[kStreamParticleCenter])
            {
                // Read after any move into the world, so the centre is in the same space as the
                // vertices.
                const Vector3f centre = in.M.GetPosition();
                std::memcpy(slot + off, &centre.x, 12);
            }
        }
        uint8_t* end = writer(source, job, in, parts, out);
        // Checks that the parts written add up to the vertex stride the job was given; a mismatch
        // would shift every following vertex.
        VEXRA_ASSERT(static_cast<size_t>(end - out) == static_cast<size_t>(vc) * stride);
        out = end;
        for (uint32_t j = 0; j + 2 < mesh.indexCount; j += 3)
        {
            // The mesh's indices count from its own first vertex; with 60 vertices already in the
            // batch, triangle 0, 1, 2 becomes 60, 61, 62.
            indices[j] = static_cast<uint16_t>(mesh.indices[j] + B);
            indices[j + 1] = static_cast<uint16_t>(mesh.indices[j + 1] + B);
            indices[j + 2] = static_cast<uint16_t>(mesh.indices[j + 2] + B);
        }
        indices += mesh.indexCount;
        // B restarts with each batch, while the two written totals run over the whole call and
        // guard the buffer ends.
        B += vc;
        writtenVertices += vc;
        writtenIndices += mesh.indexCount;
    }
}
