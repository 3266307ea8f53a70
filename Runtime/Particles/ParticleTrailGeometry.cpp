/*
 * Turns each particle and its ring of stored points into a two-sided ribbon of vertices, with all
 * ribbons sharing one output run. A caller can size the buffer with the counting function and then
 * fill it with the writer; both take their point counts from the same helper, so they agree as
 * long as the store is unchanged between the calls. For each trail the writer gathers the points,
 * has them moved to view space with normals and joins, derives texture coordinates, colours and
 * widths along the length, and emits vertex pairs through the output matrix. The work arrays are
 * allocated once and reused, so entries past the current trail hold stale values.
 */
#include "Runtime/Particles/ParticleTrailGeometry.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleStore.h"

namespace
{
// Returns 0 for a particle the ring arrays do not cover yet, and caps the count at the ring's
// capacity so that callers never index beyond one particle's slots.
uint64_t StoredPoints(const ParticleStore& store, size_t i)
{
    const ParticleTrailRing& ring = store.trailPoints;
    if (i >= ring.count.size())
        return 0;
    return std::min<uint64_t>(ring.count[i], ring.pointsPerParticle);
}

// (a x (b + 1)) >> 8 per channel.
uint32_t Tint(ColorRGBA32 a, ColorRGBA32 b)
{
    // Adding 1 to y makes 255 an exact identity: 200 x 256 >> 8 is 200, while 128 with 128 gives
    // 64. The product is computed as unsigned int, so it cannot overflow the byte inputs.
    const auto t = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * (y + 1u)) >> 8); };
    return ColorRGBA32(t(a.r, b.r), t(a.g, b.g), t(a.b, b.b), t(a.a, b.a)).AsUInt32();
}

// Applies the matrix as column-major and affine: the translation sits in elements 12 to 14 and the
// bottom row is ignored, so there is no perspective divide. The cursor is taken by reference and
// moves on by one vertex.
inline void Emit(LineStripVertex*& cursor, const Matrix4x4f& m, float x, float y, float z, uint32_t color, float u,
                 float v)
{
    const float* e = m.GetPtr();
    cursor->x = e[0] * x + e[4] * y + e[8] * z + e[12];
    cursor->y = e[1] * x + e[5] * y + e[9] * z + e[13];
    cursor->z = e[2] * x + e[6] * y + e[10] * z + e[14];
    cursor->color = ColorRGBA32::FromUInt32(color);
    cursor->u = u;
    cursor->v = v;
    ++cursor;
}
}  // namespace

size_t CountParticleTrailVertices(const ParticleStore& store)
{
    if (!store.hasTrails)
        return 0;
    size_t total = 0;
    for (size_t i = 0; i < store.GetCount(); ++i)
    {
        const uint64_t f = StoredPoints(store, i);
        // f stored points plus the particle make f + 1 pairs, and the two repeated end vertices
        // add one pair more: 3 stored points need 10 vertices. A particle with no stored point
        // adds nothing.
        if (f >= 1)
            total += static_cast<size_t>(2 * (f + 2));
    }
    return total;
}

// Returns the number of vertices written, which can be below the full count when capacity is
// short. Trails are written whole or not at all.
size_t WriteParticleTrails(const ParticleTrailJob& job, LineStripVertex* out, size_t capacity)
{
    if (job.store == nullptr || job.modules == nullptr || !job.store->hasTrails)
        return 0;
    ParticleStore& store = *job.store;
    const ParticleSystemModules& modules = *job.modules;
    const TrailModule& trail = modules.trail;
    const size_t n = store.GetCount();
    const uint64_t C = store.trailPoints.pointsPerParticle;
    if (n == 0 || C == 0)
        return 0;

    // The colours and sizes after the colour and size modules (the width and the inherited colour).
    ParticleRenderAttributes attributes;
    ComputeRenderAttributes(modules, store, attributes);

    // The work arrays, sized once for the longest trail.
    const size_t d = static_cast<size_t>(C) + 1;
    dynamic_array<Vector3f> points(MemLabel::TempAlloc);
    points.resize_uninitialized(d);
    dynamic_array<Vector4f, 16> positions(MemLabel::TempAlloc);
    positions.resize_uninitialized(d);
    dynamic_array<float> lengths(MemLabel::TempAlloc), times(MemLabel::TempAlloc), us(MemLabel::TempAlloc),
        widths(MemLabel::TempAlloc);
    lengths.resize_uninitialized(d);
    // Colours and widths are evaluated in blocks of four, so these arrays are rounded up to a
    // multiple of four. With C = 4, d is 5 and padded is 8.
    const size_t padded = (d + 3) & ~size_t(3);
    times.resize_initialized(padded, 0.0f);
    us.resize_uninitialized(d);
    widths.resize_uninitialized(padded);
    dynamic_array<uint32_t> colors(MemLabel::TempAlloc);
    colors.resize_uninitialized(padded);
    dynamic_array<Vector2f> normals(MemLabel::TempAlloc), joins(MemLabel::TempAlloc);
    normals.resize_uninitialized(d);
    // Joins exist only for interior points, two fewer than the points. The max keeps the unsigned
    // subtraction from wrapping and leaves at least one element when C is 1.
    joins.resize_uninitialized(std::max<size_t>(d, 3) - 2);

    // The geometric mean of the three scale axes gives one width factor: (1, 2, 4) yields about 2.
    // The absolute value keeps pow valid for mirrored scales.
    const float g = std::pow(std::fabs(job.systemScale.x * job.systemScale.y * job.systemScale.z), 0.33333334f);
    // Bit 1 selects spacing by point index instead of by distance, and bit 0 leaves the coordinate
    // unnormalised. Values outside 0 to 3 fall back to 0, distance stretched over the trail.
    const int32_t mode = trail.textureMode >= 0 && trail.textureMode <= 3 ? trail.textureMode : 0;
    const bool byPoint = (mode & 2) != 0;
    const bool scaled = (mode & 1) != 0;
    const auto lifetimeColor = trail.colorOverLifetime.PickEvaluateFour();
    const auto trailColor = trail.colorOverTrail.PickEvaluateFour();

    LineStripVertex* cursor = out;
    size_t written = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const uint64_t F64 = StoredPoints(store, i);
        if (F64 == 0)
            continue;
        const size_t F = static_cast<size_t>(F64);
        const size_t vertexCount = 2 * (F + 2);
        // Stops at the first trail that does not fit, even if a later, shorter one would.
        if (written + vertexCount > capacity)
            break;

        // Slot 0 the particle, then the stored points newest first.
        const ParticleTrailRing& ring = store.trailPoints;
        const size_t base = i * static_cast<size_t>(C);
        for (size_t j = 0; j < F; ++j)
        {
            // The ring runs from oldest to newest starting at start[i], so filling from slot F
            // downwards reverses it. With C = 4, start 3 and F = 3, ring slots 3, 0, 1 land in
            // points 3, 2, 1.
            const ParticleTrailRing::Point& p = ring.points[base + (ring.start[i] + j) % C];
            points[F - j] = Vector3f(p.v[0], p.v[1], p.v[2]);
        }
        Vector3f head(store.positionX[i], store.positionY[i], store.positionZ[i]);
        // Stored points are used as they are, so the head must be brought into their space before
        // the two are joined.
        if (job.worldSpaceTrails)
            head = job.localToWorldMatrix.MultiplyPoint3(head);
        // Past 100 percent age a world-space trail no longer follows the particle: its head sits
        // on the newest stored point, giving a first segment of zero length.
        points[0] = job.worldSpaceTrails && store.agePercent[i] > 100.0f ? points[1] : head;

        // Width factor and trail colour.
        float h = 1.0f;
        if (job.sizeAffectsWidth)
        {
            const float x = attributes.sizeX[i];
            if (store.has3DSize)
            {
                const float y = attributes.sizeY[i], z = attributes.sizeZ[i];
                // A geometric mean reduces the axes to one width: sizes 4 and 1 give 2.
                h = job.meshRenderMode ? std::cbrt(x * y * z) : std::sqrt(x * y);
            }
            else
            {
                h = x;
            }
        }
        const ColorRGBA32 particle =
            job.inheritParticleColor ? ColorRGBA32::FromUInt32(attributes.color[i]) : ColorRGBA32(255, 255, 255, 255);
        const uint32_t seed = store.randomSeed[i];
        // Particles older than 100 percent can still have trails, so the age is clamped to the
        // gradient's range.
        const float age = std::clamp(store.agePercent[i] * 0.01f, 0.0f, 1.0f);
        const float ageTimes[4] = {age, age, age, age};
        const float r0 = RandomFromSeed(seed, kTrailLifetimeColorSalt);
        // All four lanes carry the same inputs because the evaluator works on four values; only
        // the first result is used.
        const float lifeRandom[4] = {r0, r0, r0, r0};
        ColorRGBA32 lifeColor[4];
        (trail.colorOverLifetime.*lifetimeColor)(ageTimes, lifeRandom, lifeColor);
        const ColorRGBA32 T = ColorRGBA32::FromUInt32(Tint(particle, lifeColor[0]));

        // The strip in view space.
        LineWorkBlock block;
        block.cornerVertices = 0;
        block.capVertices = 0;
        block.entryCount = static_cast<int32_t>(F + 1);
        block.alignment = 0;
        block.loop = 0;
        block.positions = positions.data();
        block.lengths = lengths.data();
        block.normals = normals.data();
        block.joins = joins.data();
        float L = 0.0f;
        PrepareLinePoints(block, L, job.pointsToViewMatrix, points.data());
        // Keeps the division below finite when all points coincide.
        L = std::max(L, 0.000001f);

        // raw runs along the trail from 0 towards 1, and scale undoes that normalisation when
        // asked. With L = 4 and segments 1 and 3, raw is 0, 0.25, 1 and the scaled coordinate is
        // 0, 1, 4.
        const float step = byPoint ? 1.0f / static_cast<float>(F) : 1.0f / L;
        const float scale = scaled ? (byPoint ? static_cast<float>(F) : L) : 1.0f;
        float distance = 0.0f;
        for (size_t k = 0; k <= F; ++k)
        {
            float raw;
            if (byPoint)
            {
                raw = static_cast<float>(k) * step;
            }
            else
            {
                distance += k == 0 ? 0.0f : lengths[k];
                raw = distance * step;
            }
            us[k] = raw * scale;
            // Gradients and curves read the normalised position even when the texture coordinate
            // is scaled; the clamp absorbs rounding in the summed distance.
            times[k] = std::clamp(raw, 0.0f, 1.0f);
        }
        // Fills the unused lanes of the last block, which may hold times from an earlier, longer
        // trail. With F = 4, slots 5 to 7 repeat slot 4.
        for (size_t k = F + 1; k < ((F + 1 + 3) & ~size_t(3)); ++k)
            times[k] = times[F];

        // Colours and widths four points at a time, the particle's random values in every slot.
        const float rc = RandomFromSeed(seed, kTrailColorSalt), rw = RandomFromSeed(seed, kTrailWidthSalt);
        const float colorRandom[4] = {rc, rc, rc, rc};
        const float widthRandom[4] = {rw, rw, rw, rw};
        // Half the width, since each vertex is offset from the centre line to one side.
        const float halfScale = 0.5f * g * h;
        for (size_t k = 0; k <= F; k += 4)
        {
            ColorRGBA32 c[4];
            (trail.colorOverTrail.*trailColor)(&times[k], colorRandom, c);
            float w[4];
            trail.widthOverTrail.EvaluateFour(&times[k], widthRandom, w);
            for (int s = 0; s < 4; ++s)
            {
                colors[k + s] = Tint(c[s], T);
                widths[k + s] = halfScale * w[s];
            }
        }

        // A point a script left not finite: the whole trail collapses onto its first finite point
        // (the view origin when there is none), so no vertex carries a not-a-number.
        bool finite = true;
        // Adding the components tests them together, because a NaN or infinity in one makes the
        // sum not finite. The joins are checked only for interior points, where they exist.
        for (size_t k = 0; k <= F && finite; ++k)
            finite = std::isfinite(positions[k].x + positions[k].y + positions[k].z) &&
                     std::isfinite(normals[k].x + normals[k].y) && (k == 0 || k >= F || std::isfinite(joins[k - 1].x + joins[k - 1].y));
        if (!finite)
        {
            Vector4f anchor(0, 0, 0, 1);
            for (size_t k = 0; k <= F; ++k)
                if (std::isfinite(positions[k].x + positions[k].y + positions[k].z))
                {
                    anchor = positions[k];
                    break;
                }
            // Emits the full vertex count at one position, so the trail covers no area and the
            // total still matches the counting function.
            for (size_t v = 0; v < vertexCount; ++v)
                Emit(cursor, job.viewToOutputMatrix, anchor.x, anchor.y, anchor.z, colors[0], 0.0f, (v & 1) ? 0.0f : 1.0f);
            written += vertexCount;
            continue;
        }

        for (size_t k = 0; k <= F; ++k)
        {
            const Vector4f& p = positions[k];
            // A width that is not finite pinches the ribbon to its centre line at this point
            // alone.
            const float w = std::isfinite(widths[k]) ? widths[k] : 0.0f;
            const uint32_t color = colors[k];
            if (k > 0 && k < F)
            {
                // The join is subtracted for v = 1, whereas the end points add the normal, so the
                // two arrays are taken to point to opposite sides. Changing one sign alone would
                // twist the ribbon.
                const Vector2f& j = joins[k - 1];
                const float dx = w * j.x, dy = w * j.y;
                Emit(cursor, job.viewToOutputMatrix, p.x - dx, p.y - dy, p.z, color, us[k], 1.0f);
                Emit(cursor, job.viewToOutputMatrix, p.x + dx, p.y + dy, p.z, color, us[k], 0.0f);
                continue;
            }
            // A normal is indexed by the point that ends its segment, so the head borrows
            // normals[1] and the tail uses normals[F].
            const Vector2f& across = normals[std::min(F, k + 1)];
            const float dx = w * across.x, dy = w * across.y;
            Emit(cursor, job.viewToOutputMatrix, p.x + dx, p.y + dy, p.z, color, us[k], 1.0f);
            // Repeating the first vertex here and the last one at the tail puts zero-area
            // triangles between neighbouring trails, so that one strip can hold them all. With F =
            // 1 each end emits three vertices, six in total.
            if (k == 0)
                Emit(cursor, job.viewToOutputMatrix, p.x + dx, p.y + dy, p.z, color, us[k], 1.0f);
            Emit(cursor, job.viewToOutputMatrix, p.x - dx, p.y - dy, p.z, color, us[k], 0.0f);
            if (k == F)
                Emit(cursor, job.viewToOutputMatrix, p.x - dx, p.y - dy, p.z, color, us[k], 0.0f);
        }
        written += vertexCount;
    }
    return written;
}
