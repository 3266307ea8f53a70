// The quad writers: four vertices per particle, in drawing order, for the count rounded
// up to four (the last group's extra particles read the store's readable tail or repeat the last
// sort key, and are never drawn). Corners 0 to 3 are left-top, right-top, right-bottom,
// left-bottom; the shared index pattern draws 0-1-2 and 0-2-3. Billboards are spanned by their
// alignment's basis; stretched quads run along the motion relative to the camera, horizontal and
// vertical ones along the set-up's two span axes. Scalar: one particle at a time.
#include <cmath>
#include <cstring>

#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleStore.h"

namespace
{
// The fixed layout used when no custom vertex streams are set. It is copied byte for byte into the
// vertex buffer, so field order and size are the format itself.
struct Vertex36
{
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
};
// Padding or an added field would shift each following vertex in the buffer, so the size is pinned
// at compile time.
static_assert(sizeof(Vertex36) == 36);

// Takes the first three rows of column c. For an affine matrix, columns 0 to 2 are the images of
// the x, y and z axes.
Vector3f Column(const Matrix4x4f& m, int c) { return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)); }

// The threshold applies to the squared length, so vectors shorter than about 0.003 give the
// fallback instead of a division by nearly zero. Callers pass a zero fallback where a collapsed
// quad should simply contribute nothing.
Vector3f NormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float sq = SqrMagnitude(v);
    return sq > 1e-5f ? v / std::sqrt(sq) : fallback;
}

// Hashes a particle's seed into a number from 0 to 1 with wrapping 32-bit arithmetic. The low 23
// bits are kept and scaled by about 1/8388607. The result depends only on the arguments, so a
// particle keeps its flip from frame to frame, and different constants give the u and v flips
// separate draws.
float FlipRandom(uint32_t s, uint32_t addend, uint32_t offset)
{
    const uint32_t b = s + addend;
    const uint32_t a = s * 0x6AB51B9Du + offset;
    const uint32_t t = b ^ (b << 11);
    const uint32_t x = ((a ^ (a >> 19)) ^ t ^ (t >> 8)) & 0x7FFFFFu;
    return static_cast<float>(x) * 1.19209303e-07f;
}

// The sheet rectangle of frame value f: (u0, vTop, u1, vBottom).
void SheetRect(float f, float tilesX, const ParticleGeometryJob& job, float (&uv)[4][2])
{
    // Frames count along a row first, then down from v = 1. With 4 by 4 tiles, f = 5.3 gives k =
    // 5, row 1 and column 1, hence u from 0.25 to 0.5 and v from 0.75 down to 0.5. Nothing wraps
    // here: a frame past the last row yields v below 0.
    const float k = std::floor(f);
    const float row = std::floor(f / tilesX);
    const float column = k - tilesX * row;
    const float u0 = column * job.sheetTileWidth, u1 = u0 + job.sheetTileWidth;
    const float top = 1.0f - row * job.sheetTileHeight, bottom = top - job.sheetTileHeight;
    // Same order as the quad's corners 0 to 3, so the rectangle can be indexed by corner number.
    const float corners[4][2] = {{u0, top}, {u1, top}, {u1, bottom}, {u0, bottom}};
    std::memcpy(uv, corners, sizeof(corners));
}

// The basis rotated by the particle's angles: about the normal by z (2D), or Ry(-y) Rx(-x) Rz(-z)
// applied to the basis columns (3D; equal to the 2D rule when x and y are 0).
void RotateBasis(const ParticleStore& store, size_t index, bool rotation3D, const Vector3f& R, const Vector3f& U,
                 const Vector3f& N, Vector3f& R2, Vector3f& U2, Vector3f& N2)
{
    float sz, cz;
    ParticleSinCos(store.rotationZ[index], sz, cz);
    // The x and y angles are read only when the store has 3D rotation; otherwise the cheaper turn
    // about the normal is enough.
    if (!rotation3D || !store.has3DRotation)
    {
        // A positive angle turns R towards -U: at a quarter turn R2 is -U and U2 is R.
        R2 = R * cz - U * sz;
        U2 = R * sz + U * cz;
        N2 = N;
        return;
    }
    float sx, cx, sy, cy;
    ParticleSinCos(store.rotationX[index], sx, cx);
    ParticleSinCos(store.rotationY[index], sy, cy);
    const float rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
    const float rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    const float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    float xz[3][3], m[3][3];
    // Builds Rx times Rz first and then puts Ry in front, so z acts first, then x, then y.
    // Changing the order of the products changes the result whenever more than one angle is set.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            xz[r][c] = rx[r][0] * rz[0][c] + rx[r][1] * rz[1][c] + rx[r][2] * rz[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = ry[r][0] * xz[0][c] + ry[r][1] * xz[1][c] + ry[r][2] * xz[2][c];
    // Each rotated axis is the old basis weighted by one column of m, so scales already baked into
    // R, U and N carry through.
    R2 = R * m[0][0] + U * m[1][0] + N * m[2][0];
    U2 = R * m[0][1] + U * m[1][1] + N * m[2][1];
    N2 = R * m[0][2] + U * m[1][2] + N * m[2][2];
}

// Appends raw bytes and moves the caller's cursor on. Copying with memcpy keeps it valid for
// strides that leave fields unaligned.
void Put(uint8_t*& out, const void* data, size_t bytes)
{
    std::memcpy(out, data, bytes);
    out += bytes;
}
}  // namespace

// Approximates both functions with one polynomial. The angle in radians becomes turns, and the
// distance to the nearest whole turn folds it into a quarter turn either side of zero. For theta =
// 0, s is 0.25 and the cosine comes out as about 1.
void ParticleSinCos(float theta, float& sine, float& cosine)
{
    const auto f = [](float t) {
        const float s = 0.25f - std::fabs(t - std::nearbyint(t));
        const float s2 = s * s, s4 = s2 * s2;
        return s * (6.283185f - 41.34166f * s2 + s4 * (81.60182f - 76.56862f * s2) + 39.657032f * s4 * s4);
    };
    const float t = theta * 0.15915494f;
    cosine = f(t);
    // The sine is the cosine a quarter turn earlier, so the same polynomial serves; theta = 0
    // gives s = 0 and a sine of exactly 0.
    sine = f(t - 0.25f);
}

// The caller must size vertices for the rounded-up count, not the live count: 5 particles write 8
// quads, which is 32 vertices or 1152 bytes in the fixed layout. An empty store writes nothing.
void WriteParticleQuads(uint8_t* vertices, const ParticleGeometryJob& job, const ParticleSystemModules& modules,
                        const ParticleStore& store, const ParticleRenderData& data, bool rotation3DWanted)
{
    const ParticleRendererSettings& settings = job.settings;
    // Only billboards rotate in 3D; the other quads fill their stream block as 2D.
    const bool rotation3D = rotation3DWanted && settings.renderMode == kParticleRenderBillboard;
    const size_t n = store.GetCount();
    const size_t written = (n + 3) & ~size_t(3);
    const bool facing = settings.renderAlignment == 3;

    // The basis, its rows scaled by the system's x, z and y scales.
    const Matrix4x4f& basisSource =
        settings.renderAlignment == 1 ? Matrix4x4f::identity
                                      : settings.renderAlignment == 2 ? job.systemRotationMatrix : job.inverseViewMatrix;
    const float rowScale[3] = {job.systemScale.x, job.systemScale.z, job.systemScale.y};
    Vector3f axes[3];
    for (int c = 0; c < 3; ++c)
        axes[c] = Vector3f(basisSource.Get(0, c) * rowScale[0], basisSource.Get(1, c) * rowScale[1],
                           basisSource.Get(2, c) * rowScale[2]);
    const Vector3f camera = job.inverseViewMatrix.GetPosition();
    const Vector3f cameraUp = Column(job.inverseViewMatrix, 1);

    const float tilesX = static_cast<float>(job.geometryFlags & kGeometryTilesXMask);
    // The loop also reads frames for the rounding particles, so an array shorter than the rounded
    // count is not used and the quads show the whole texture instead.
    const bool frames = (job.geometryFlags & kGeometrySheetFrames) != 0 && data.hasSheetFrames &&
                        data.sheetFrames.size() >= written;
    const bool flip = (job.geometryFlags & kGeometrySheetFlip) != 0;
    const bool sheetUV0 = (job.geometryFlags & (1u << kGeometryUVMaskShift)) != 0;
    const bool sheetUV1 = (job.geometryFlags & (2u << kGeometryUVMaskShift)) != 0;
    // A pivot with a squared length of 1e-5 or less is treated as zero unless the store has 3D
    // sizes.
    const bool general = SqrMagnitude(settings.pivot) > 1e-5f || store.has3DSize;
    const Vector3f pivot = general ? settings.pivot : Vector3f(0, 0, 0);

    // The custom block, one per particle in store order (the tail particles' blocks stay zero).
    const bool custom = settings.useCustomVertexStreams;
    const uint16_t stride = custom ? job.customStreamStride : 0;
    dynamic_array<uint8_t, 16> staging(MemLabel::TempAlloc);
    CustomStreamSlots slots;
    if (custom)
    {
        // Sized for the rounded count because the loop copies a block for the tail particles too.
        // The slots are used as addresses inside this buffer, so it must not be resized after the
        // block writer has run.
        staging.resize_initialized(static_cast<size_t>(stride) * written + 16, 0);
        WriteCustomStreamBlock(job.activeStreams.codes, staging.data(), stride, rotation3D, job, store, data, slots);
    }
    // A null slot means the stream is not in the active list. For normal, colour and tangent the
    // slot serves just as this flag, since those values are written outside the block.
    const auto listed = [&](uint8_t code) { return slots.slots[code] != nullptr; };
    const auto slotOf = [&](uint8_t code, size_t index) -> uint8_t* {
        return slots.slots[code] != nullptr ? slots.slots[code] + index * stride : nullptr;
    };

    // Stretched, horizontal and vertical quads: view space back to world through the view basis
    // with the same crossed scales.
    const uint16_t mode = settings.renderMode;
    Matrix4x4f viewMatrix;
    // A view matrix that cannot be inverted falls back to identity, which keeps the stretched path
    // running on defined values.
    if (!Matrix4x4f::InvertAffine(job.inverseViewMatrix, viewMatrix))
        viewMatrix = Matrix4x4f::identity;
    // For directions and offsets: no translation is applied, so results must be added to a world
    // position.
    const auto ToWorld = [&](const Vector3f& v) {
        const Vector3f a = job.inverseViewMatrix.MultiplyVector3(v);
        return Vector3f(a.x * job.systemScale.x, a.y * job.systemScale.z, a.z * job.systemScale.y);
    };

    const float defaultUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    uint8_t* out = vertices;
    for (size_t v = 0; v < written; ++v)
    {
        // The vertices go out in drawing order v, while particle data is looked up by store index.
        // Sort keys, when present, must cover the rounded count.
        const size_t index = !data.sortKeys.empty() ? data.sortKeys[v].index : v;
        const Vector3f position(store.positionX[index], store.positionY[index], store.positionZ[index]);
        const Vector3f P = job.localToWorldMatrix.MultiplyPoint3(position);
        // The plane is evaluated at the untransformed position, so its coefficients must be given
        // in the particles' own space.
        const float depth = job.depthPlane[0] * position.x + job.depthPlane[1] * position.y +
                            job.depthPlane[2] * position.z + job.depthPlane[3];
        const float sizeX = data.attributes.sizeX[index], sizeY = data.attributes.sizeY[index];
        // The larger side drives the size limits, and the floor of 1e-6 keeps the division by m
        // below defined for zero-sized particles.
        const float m = std::fmax(std::fmax(sizeX, sizeY), 1e-6f);
        const float minW = job.minSizeSlope * depth + job.minSizeOffset;
        const float maxW = job.maxSizeSlope * depth + job.maxSizeOffset;
        // h is half the larger side after the limits. A negative minimum at this depth collapses
        // the quad to no extent; a negative maximum means no upper limit.
        float h = minW >= 0.0f ? 0.5f * std::fmax(m, minW) : 0.0f;
        if (maxW >= 0.0f)
            h = std::fmin(h, 0.5f * maxW);
        const bool dead = store.agePercent[index] >= 100.0f;
        // One factor for both sides keeps the aspect ratio. Sizes 2 and 1 with a maximum of 1 give
        // h = 0.5 and k = 0.25, so half extents of 0.5 and 0.25. Without limits k is 0.5.
        const float k = h / m;
        // Expired particles still take up four vertices, because the index pattern counts on a
        // fixed number per particle; zero half extents give their triangles no area.
        const float hX = dead ? 0.0f : sizeX * k, hY = dead ? 0.0f : sizeY * k;

        Vector3f corners[4], normals[4];
        const float f = job.normalBendFactor;
        const Vector3f& b = job.normalBendVector;
        if (mode == kParticleRenderStretch)
        {
            // Along the motion relative to the camera, in view space; the width parallel to the
            // screen.
            const Vector3f velocity(store.velocityX[index] + store.animatedVelocityX[index],
                                    store.velocityY[index] + store.animatedVelocityY[index],
                                    store.velocityZ[index] + store.animatedVelocityZ[index]);
            const Vector3f dv = job.localToViewMatrix.MultiplyVector3(velocity) -
                                job.cameraVelocity * (settings.cameraVelocityScale * job.systemScale.x);
            const float dv2 = SqrMagnitude(dv);
            // Zero for a particle almost at rest relative to the camera, which drops both the
            // pivot shift and the length term.
            const float g = dv2 > 1e-5f ? 1.0f / std::sqrt(dv2) : 0.0f;
            const Vector3f Pv = viewMatrix.MultiplyPoint3(P);
            Vector3f H = Pv + dv * (pivot.y * sizeY * g);
            // Since dv is not normalized, the distance from head H to tail T is speed times
            // velocityScale plus the scaled sizeY. With speed 4, velocityScale 0.5, lengthScale 2
            // and sizeY and system scale 1, stretch is 1 and the tail lies 4 behind. The screen
            // size limits affect the width but not this length.
            const float stretch = settings.velocityScale + settings.lengthScale * job.systemScale.x * sizeY * g;
            Vector3f T = H - dv * stretch;
            // Perpendicular to the plane through the eye, head and tail, with the depth part
            // dropped. Motion straight along the line of sight makes this zero, and the quad then
            // has no width.
            Vector3f w(H.z * T.y - H.y * T.z, H.x * T.z - H.z * T.x, 0.0f);
            const float w2 = w.x * w.x + w.y * w.y;
            w = w2 > 1e-5f ? w / std::sqrt(w2) : Vector3f(0, 0, 0);
            H = H + w * (pivot.x * sizeX);
            T = T + w * (pivot.x * sizeX);
            const Vector3f Hw = job.inverseViewMatrix.MultiplyPoint3(H), Tw = job.inverseViewMatrix.MultiplyPoint3(T);
            const Vector3f ew = ToWorld(w * hX);
            // Corners 0 and 3 lie at the head and 1 and 2 at the tail, so the texture's u axis
            // runs from head to tail.
            corners[0] = Hw + ew;
            corners[1] = Tw + ew;
            corners[2] = Tw - ew;
            corners[3] = Hw - ew;
            const Vector3f n = NormalizeOr(ew, Vector3f(0, 0, 0));
            // The normals start from the shared bend vector and lean outwards by the bend factor;
            // a factor of 0 gives all four the same normal.
            normals[0] = normals[1] = b + n * f;
            normals[2] = normals[3] = b - n * f;
        }
        else if (mode == kParticleRenderHorizontalBillboard || mode == kParticleRenderVerticalBillboard)
        {
            const float theta = store.rotationZ[index];
            float sd, cd, S, C;
            // The extra eighth of a turn aims d1 and d2 at corners rather than edge middles. At
            // angle 0 they are 0.7071 (a + c) and 0.7071 (c - a), before the change to world
            // space.
            ParticleSinCos(theta + 0.7853982f, sd, cd);
            ParticleSinCos(theta, S, C);
            const Vector3f a = job.spanAxisA * hX, c = job.spanAxisB * hY;
            const Vector3f d1 = ToWorld(a * cd + c * sd), d2 = ToWorld(c * cd - a * sd);
            Vector3f q(0, 0, 0);
            if (general)
                q = mode == kParticleRenderHorizontalBillboard
                        ? Vector3f(pivot.x * sizeX, -pivot.y * sizeY * S + pivot.z * sizeX * C,
                                   pivot.y * sizeY * C + pivot.z * sizeX * S)
                        : Vector3f(pivot.x * sizeX * C + pivot.y * sizeY * S, -pivot.x * sizeX * S + pivot.y * sizeY * C,
                                   pivot.z * sizeX);
            const Vector3f o = P + ToWorld(q);
            // Opposite corners mirror each other about the shifted centre o, so two diagonals
            // describe the whole quad.
            corners[0] = o + d1;
            corners[1] = o + d2;
            corners[2] = o - d1;
            corners[3] = o - d2;
            const Vector3f r1 = NormalizeOr(d1, Vector3f(0, 0, 0)), r2 = NormalizeOr(d2, Vector3f(0, 0, 0));
            normals[0] = b + r1 * f;
            normals[1] = b + r2 * f;
            normals[2] = b - r1 * f;
            normals[3] = b - r2 * f;
        }
        else
        {
            Vector3f R = axes[0], U = axes[1], N = axes[2];
            if (facing)
            {
                // Each particle gets its own basis from the direction camera to particle, which
                // replaces the scaled axes: system scale does not enter here. The fallbacks cover
                // a particle at the camera and one straight along the camera's up axis.
                const Vector3f F = NormalizeOr(P - camera, Vector3f(0, 0, 1));
                R = NormalizeOr(Cross(cameraUp, F), Vector3f(1, 0, 0));
                U = Cross(F, R);
                N = F;
            }
            Vector3f R2, U2, N2;
            RotateBasis(store, index, rotation3D, R, U, N, R2, U2, N2);
            // The pivot is in units of the particle's unlimited size, while the half extents are
            // the limited ones. With pivot.x 0.5, sizeX 2 and hX 1 the quad spans 0 to 2, so its
            // left edge sits on the particle and the rotation turns about that edge.
            const float xL = pivot.x * sizeX - hX, xR = pivot.x * sizeX + hX;
            const float yT = pivot.y * sizeY + hY, yB = pivot.y * sizeY - hY;
            const float z = pivot.z * sizeX;
            corners[0] = P + R2 * xL + U2 * yT + N2 * z;
            corners[1] = P + R2 * xR + U2 * yT + N2 * z;
            corners[2] = P + R2 * xR + U2 * yB + N2 * z;
            corners[3] = P + R2 * xL + U2 * yB + N2 * z;
            // Directions are measured from the particle's position, not from the quad's centre, so
            // a pivot shifts them. Corners 2 and 3 reuse the first two negated.
            const Vector3f n0 = NormalizeOr(corners[0] - P, Vector3f(0, 0, 0));
            const Vector3f n1 = NormalizeOr(corners[1] - P, Vector3f(0, 0, 0));
            normals[0] = b + n0 * f;
            normals[1] = b + n1 * f;
            normals[2] = b - n0 * f;
            normals[3] = b - n1 * f;
        }

        // perm[j] is the texture corner that vertex j takes; the positions stay put, so a flip
        // does not change the triangle winding.
        int perm[4] = {0, 1, 2, 3};
        if (flip)
        {
            const uint32_t seed = store.randomSeed[index];
            // The setting acts as a probability: 0 never flips, because the draw is not below 0.
            const bool fu = modules.uv.flipU > FlipRandom(seed, 0x294FB5C7u, 0x1B0C434Au);
            const bool fv = modules.uv.flipV > FlipRandom(seed, 0x00D4CB82u, 0x1C2C4FF9u);
            // A u flip swaps 0 with 1 and 3 with 2, a v flip swaps 0 with 3 and 1 with 2, and both
            // together exchange opposite corners, giving 2, 3, 0, 1.
            perm[0] = fv ? (fu ? 2 : 3) : (fu ? 1 : 0);
            perm[1] = fv ? (fu ? 3 : 2) : (fu ? 0 : 1);
            perm[2] = fv ? (fu ? 0 : 1) : (fu ? 3 : 2);
            perm[3] = fv ? (fu ? 1 : 0) : (fu ? 2 : 3);
        }
        float uv0[4][2], uv1[4][2];
        std::memcpy(uv0, defaultUV, sizeof(uv0));
        std::memcpy(uv1, defaultUV, sizeof(uv1));
        if (frames)
        {
            // Stored frames are fractions of the whole sheet: 0.25 with 16 tiles is frame 4. The
            // second set of coordinates takes the frame after it.
            const float F = data.sheetFrames[index] * job.sheetTileCount;
            if (sheetUV0)
                SheetRect(F, tilesX, job, uv0);
            if (custom && sheetUV1)
                SheetRect(F + 1.0f, tilesX, job, uv1);
        }
        const uint32_t color = data.attributes.color[index];

        if (!custom)
        {
            for (int j = 0; j < 4; ++j)
            {
                Vertex36 vertex;
                std::memcpy(vertex.position, &corners[j].x, 12);
                std::memcpy(vertex.normal, &normals[j].x, 12);
                vertex.color = color;
                vertex.uv[0] = uv0[perm[j]][0];
                vertex.uv[1] = uv0[perm[j]][1];
                Put(out, &vertex, sizeof(vertex));
            }
            continue;
        }
        // The direction from corner 0 to corner 1, shared by the four vertices; it is zero when
        // those corners coincide.
        const Vector3f tangent = NormalizeOr(corners[1] - corners[0], Vector3f(0, 0, 0));
        const float tangent4[4] = {tangent.x, tangent.y, tangent.z, -1.0f};
        // The block is patched at the store index, not at v, since the staging buffer is in store
        // order. A repeated sort key just writes the same values again.
        if (uint8_t* center = slotOf(kStreamParticleCenter, index))
            std::memcpy(center, &P.x, 12);
        // Own plus animated velocity, turned into world space without translation; the speed below
        // is the length of this same vector.
        const Vector3f velocity = job.localToWorldMatrix.MultiplyVector3(
            Vector3f(store.velocityX[index] + store.animatedVelocityX[index], store.velocityY[index] + store.animatedVelocityY[index],
                     store.velocityZ[index] + store.animatedVelocityZ[index]));
        if (uint8_t* slot = slotOf(kStreamVelocity, index))
            std::memcpy(slot, &velocity.x, 12);
        if (uint8_t* slot = slotOf(20, index))
        {
            const float speed = Magnitude(velocity);
            std::memcpy(slot, &speed, 4);
        }
        for (int j = 0; j < 4; ++j)
        {
            // The write order is position, normal, colour, custom block, tangent, and it must
            // match the vertex declaration. Position is unconditional; the others depend on the
            // active streams.
            Put(out, &corners[j].x, 12);
            if (listed(kStreamNormal))
                Put(out, &normals[j].x, 12);
            if (listed(kStreamColor))
                Put(out, &color, 4);
            if (stride != 0)
            {
                // The four vertices share one block, so the entries that differ by corner are
                // overwritten before each copy; copying first would give a vertex the previous
                // corner's values.
                uint8_t* block = staging.data() + index * stride;
                if (uint8_t* slot = slotOf(kStreamUV0, index))
                    std::memcpy(slot, uv0[perm[j]], 8);
                if (uint8_t* slot = slotOf(kStreamUV1, index))
                    std::memcpy(slot, uv1[j], 8);
                if (uint8_t* slot = slotOf(kStreamCornerIndex, index))
                {
                    const float corner = static_cast<float>(j);
                    std::memcpy(slot, &corner, 4);
                }
                Put(out, block, stride);
            }
            if (listed(kStreamTangent))
                Put(out, tangent4, 16);
        }
    }
}
