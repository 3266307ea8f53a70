#include "Runtime/Particles/Modules/ParticleModuleEffects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ParticleSystemSettings.h"
#include "Runtime/Particles/ParticleStore.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
constexpr float kDegToRad = 0.017453292519943295f;

uint32_t PackColor(const ColorRGBAf& c)
{
    const ColorRGBA32 bytes(c);
    return static_cast<uint32_t>(bytes.r) | (static_cast<uint32_t>(bytes.g) << 8) |
           (static_cast<uint32_t>(bytes.b) << 16) | (static_cast<uint32_t>(bytes.a) << 24);
}

ColorRGBAf LerpColor(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    return ColorRGBAf(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

ColorRGBAf StartColor(const MinMaxGradient& value, float t, float r)
{
    switch (value.GetMode())
    {
    case 1:
        return value.GetMaxGradient()->Evaluate(t);
    case 2:
        return LerpColor(value.minColor, value.maxColor, r);
    case 3:
        return LerpColor(value.GetMinGradient()->Evaluate(t), value.GetMaxGradient()->Evaluate(t), r);
    case 4:
        return value.GetMaxGradient()->Evaluate(r);
    default:
        return value.maxColor;
    }
}

// Channel by channel a x b / 255 rounded to nearest, in integers as (u + (u >> 8)) >> 8 with
// u = a x b + 128: opaque white leaves a colour as it is.
[[gnu::always_inline]] inline uint32_t MultiplyChannel(uint32_t a, uint32_t b, int shift)
{
    const uint32_t u = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) + 128u;
    return ((u + (u >> 8)) >> 8) << shift;
}

// The channels spelled out: the per-particle loops stay free of a shift loop.
[[gnu::always_inline]] inline uint32_t MultiplyColor(uint32_t a, uint32_t b)
{
    return MultiplyChannel(a, b, 0) | MultiplyChannel(a, b, 8) | MultiplyChannel(a, b, 16) | MultiplyChannel(a, b, 24);
}

// A sub-emitter spawn's inherited values over the block [first, end); nothing at the defaults.
// The first n draws (n at most 3) of the generators seeded with each lane's seed + offset.
void DrawsFromSeeds(const uint32_t* seeds, uint32_t offset, int n, Float4 out[3])
{
    for (int k = 0; k < 4; ++k)
    {
        Rand r(seeds[k] + offset);
        for (int j = 0; j < n; ++j)
            out[j][k] = r.GetFloat();
    }
}

// The draws of a three-component value, only when one of the components uses them (zeros
// otherwise, which the other modes ignore).
void DrawsIfUsed(const uint32_t* seeds, uint32_t offset, const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z,
                 Float4 out[3])
{
    if (x.UsesRandom() || y.UsesRandom() || z.UsesRandom())
        DrawsFromSeeds(seeds, offset, 3, out);
}

// The matrix carrying a module's vectors into the simulation space: the local-to-world block for
// a module in local space in a world-space system, world-to-local for a world-space module in a
// local-space one; null when both agree.
const Matrix4x4f* SpaceConversion(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback,
                                  bool moduleInWorldSpace)
{
    const bool systemInWorldSpace = settings.moveWithTransform == 1;
    if (systemInWorldSpace == moduleInWorldSpace)
        return nullptr;
    return systemInWorldSpace ? &playback.localToWorld : &playback.worldToLocal;
}

// v' = M v per lane for the 3x3 block of M.
void Convert(const Matrix4x4f* m, Float4& x, Float4& y, Float4& z)
{
    if (m == nullptr)
        return;
    const Float4 cx = x, cy = y, cz = z;
    x = cx * Float4(m->Get(0, 0)) + cy * Float4(m->Get(0, 1)) + cz * Float4(m->Get(0, 2));
    y = cx * Float4(m->Get(1, 0)) + cy * Float4(m->Get(1, 1)) + cz * Float4(m->Get(1, 2));
    z = cx * Float4(m->Get(2, 0)) + cy * Float4(m->Get(2, 1)) + cz * Float4(m->Get(2, 2));
}

// An amount beyond the limit moves the share k of its excess towards it, keeping its sign.
float LimitAmount(float amount, float limit, float k)
{
    const float magnitude = std::fabs(amount);
    if (!(magnitude > limit) || amount == 0.0f)
        return amount;
    return std::copysign(magnitude + k * (limit - magnitude), amount);
}

// The reciprocal square root of q: the hardware estimate (where there is one) refined by two
// Newton-Raphson steps, y' = y (1.5 - 0.5 q y y). The scalar and the four-lane forms take the same
// estimate of the same instruction family, so both give the same bits.
[[gnu::always_inline]] inline float ReciprocalSqrt(float q)
{
#if defined(__SSE2__)
    float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(q)));
#else
    float y = 1.0f / std::sqrt(q);
#endif
    y = y * (1.5f - 0.5f * q * y * y);
    y = y * (1.5f - 0.5f * q * y * y);
    return y;
}

// The speed limit of four particles: each total velocity (v + a) beyond its limit moves the share
// k of its excess towards it along its direction, v = direction x limited - a, with speed = q x
// the refined reciprocal square root of q and direction = total / speed; a squared speed of at
// most 1e-5 gives no direction (the total becomes 0).
void LimitSpeedFour(float* const v[3], const float* const a[3], const Float4& limit, const Float4& k)
{
    for (int lane = 0; lane < 4; ++lane)
    {
        float total[3];
        for (int c = 0; c < 3; ++c)
            total[c] = v[c][lane] + a[c][lane];
        const float q = total[0] * total[0] + total[1] * total[1] + total[2] * total[2];
        // Too slow to have a direction: speed 0 (the estimate of a tiny or denormal q may be an
        // infinity, whose refinement is not a number).
        const bool moving = q > 1e-5f;
        const float y = ReciprocalSqrt(q);
        const float speed = moving ? q * y : 0.0f;
        const float limited = LimitAmount(speed, limit[lane], k[lane]);
        for (int c = 0; c < 3; ++c)
        {
            const float direction = moving ? total[c] / speed : 0.0f;
            v[c][lane] = direction * limited - a[c][lane];
        }
    }
}

#if defined(__SSE2__)
// LimitSpeedFour with the four lanes side by side on the velocities and animated velocities in
// registers: the same operations in the same order (no fused steps), the branches as masks; a
// speed is never negative, so keeping its sign in LimitAmount is a plain absolute value.
[[gnu::always_inline]] inline void LimitSpeedWide(__m128 velocity[3], const __m128 animated[3], __m128 limit, __m128 k)
{
    __m128 total[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c)
        total[c] = _mm_add_ps(velocity[c], animated[c]);
    const __m128 q = _mm_add_ps(_mm_add_ps(_mm_mul_ps(total[0], total[0]), _mm_mul_ps(total[1], total[1])),
                                _mm_mul_ps(total[2], total[2]));
    const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f), zero = _mm_setzero_ps();
    __m128 y = _mm_rsqrt_ps(q);
    y = _mm_mul_ps(y, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, q), y), y)));
    y = _mm_mul_ps(y, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(half, q), y), y)));
    const __m128 moving = _mm_cmpgt_ps(q, _mm_set1_ps(1e-5f));
    const __m128 speed = _mm_and_ps(moving, _mm_mul_ps(q, y));
    const __m128 moved = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_add_ps(speed, _mm_mul_ps(k, _mm_sub_ps(limit, speed))));
    const __m128 beyond = _mm_and_ps(_mm_cmpgt_ps(speed, limit), _mm_cmpneq_ps(speed, zero));
    const __m128 limited = _mm_or_ps(_mm_and_ps(beyond, moved), _mm_andnot_ps(beyond, speed));
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c)
    {
        const __m128 direction = _mm_and_ps(moving, _mm_div_ps(total[c], speed));
        velocity[c] = _mm_sub_ps(_mm_mul_ps(direction, limited), animated[c]);
    }
}
#endif

// 1 - (1 - dampen)^(30 x step), dampen kept within [0, 1]: a dampen outside (only the binding
// stores one) would raise a negative number to a fractional power, or push speeds away from the
// limit.
float LimitShare(float dampen, float step)
{
    return 1.0f - std::pow(1.0f - std::fmin(std::fmax(dampen, 0.0f), 1.0f), 30.0f * step);
}

void LimitVelocityGroup(const ClampVelocityModule& module, const ParticleSystemSettings& settings,
                        const ParticleSystemPlayback& playback, ParticleStore& store, size_t i, const Float4& dt)
{
    const uint32_t* seeds = store.randomSeed.data() + i;
    Float4 k(LimitShare(module.dampen, dt[0]));
    for (int lane = 1; lane < 4; ++lane)
        k[lane] = dt[lane] == dt[0] ? k[0] : LimitShare(module.dampen, dt[lane]);
    const Float4 t = Float4::Load(store.agePercent.data() + i) * Float4(0.01f);
    Float4 r[3] = {Float4(0.0f), Float4(0.0f), Float4(0.0f)};
    if (module.separateAxis)
        DrawsIfUsed(seeds, ParticleSalt::kLimitVelocity, module.x, module.y, module.z, r);
    else if (module.magnitude.UsesRandom())
        DrawsFromSeeds(seeds, ParticleSalt::kLimitVelocity, 1, r);
    float* v[3] = {store.velocityX.data() + i, store.velocityY.data() + i, store.velocityZ.data() + i};
    const float* a[3] = {store.animatedVelocityX.data() + i, store.animatedVelocityY.data() + i,
                         store.animatedVelocityZ.data() + i};
    if (module.separateAxis)
    {
        // Per-axis limits apply along the module's axes: the total goes into the module's frame by
        // the inverse of the block that carries module vectors into the simulation, is limited
        // there and comes back by that block, so the animated velocity taken off afterwards
        // leaves the total equal to the limited vector.
        const Matrix4x4f* toSimulation = SpaceConversion(settings, playback, module.inWorldSpace);
        const Matrix4x4f* toModule = toSimulation == nullptr ? nullptr
                                     : toSimulation == &playback.localToWorld ? &playback.worldToLocal
                                                                               : &playback.localToWorld;
        Float4 total[3];
        for (int c = 0; c < 3; ++c)
            total[c] = Float4::Load(v[c]) + Float4::Load(a[c]);
        Convert(toModule, total[0], total[1], total[2]);
        const MinMaxCurve* axes[3] = {&module.x, &module.y, &module.z};
        for (int c = 0; c < 3; ++c)
        {
            const Float4 limit = axes[c]->EvaluateFour(t, r[c]);
            for (int lane = 0; lane < 4; ++lane)
                total[c][lane] = LimitAmount(total[c][lane], limit[lane], k[lane]);
        }
        Convert(toSimulation, total[0], total[1], total[2]);
        for (int c = 0; c < 3; ++c)
            (total[c] - Float4::Load(a[c])).Store(v[c]);
        return;
    }
    LimitSpeedFour(v, a, module.magnitude.EvaluateFour(t, r[0]), k);
}

float SpeedFraction(float speed, const Vector2f& range);

// Adds direction x the spin at t to the angular velocity: about z alone, or x, y and z with
// separate axes (when the particles carry 3D rotation).
void AddSpin(ParticleStore& store, size_t i, bool separate, const MinMaxCurve& x, const MinMaxCurve& y,
             const MinMaxCurve& z, const Float4& t, const Float4& r, const Float4& direction)
{
    auto add = [&](ParticleFloats& target, const MinMaxCurve& curve) {
        (Float4::Load(target.data() + i) + direction * curve.EvaluateFour(t, r)).Store(target.data() + i);
    };
    add(store.angularVelocityZ, z);
    if (separate && store.has3DRotation)
    {
        add(store.angularVelocityX, x);
        add(store.angularVelocityY, y);
    }
}

// A world vector in the local frame by the rotation alone of a world-to-local matrix (its 3x3
// block's columns normalized, which takes a uniform scale out).
Vector3f WorldToLocalRotation(const Matrix4x4f& worldToLocal, const Vector3f& v)
{
    Vector3f out(0, 0, 0);
    for (int c = 0; c < 3; ++c)
    {
        const Vector3f column(worldToLocal.Get(0, c), worldToLocal.Get(1, c), worldToLocal.Get(2, c));
        const float length = Magnitude(column);
        const float component = c == 0 ? v.x : (c == 1 ? v.y : v.z);
        if (length > 0.0f)
            out += column * (component / length);
    }
    return out;
}

// +1 for the particles whose direction draw exceeds the share to reverse, else -1: the start
// rotation and both rotation modules turn by it.
Float4 RotationFlip(const uint32_t seeds[4], float randomizeRotationDirection)
{
    return Float4::Select(RandomFromSeeds(seeds, ParticleSalt::kRotationDirection) > Float4(randomizeRotationDirection),
                          Float4(1.0f), Float4(-1.0f));
}

void ApplyStartOverrides(const InitialModule::StartOverrides& o, float randomizeRotationDirection, ParticleStore& store,
                         size_t first, size_t end)
{
    if (o.color != 0xFFFFFFFFu)
        for (size_t p = first; p < end; ++p)
            store.color[p] = MultiplyColor(store.color[p], o.color);
    if (o.sizeScale != Vector3f(1, 1, 1))
    {
        for (size_t p = first; p < end; ++p)
        {
            store.sizeX[p] *= o.sizeScale.x;
            if (store.has3DSize)
            {
                store.sizeY[p] *= o.sizeScale.y;
                store.sizeZ[p] *= o.sizeScale.z;
            }
        }
    }
    if (o.rotationOffset != Vector3f(0, 0, 0))
    {
        for (size_t p = first; p < end; ++p)
        {
            // The offset turns with the start rotation it is added to.
            const float flip = RandomFromSeed(store.randomSeed[p], ParticleSalt::kRotationDirection) > randomizeRotationDirection
                                   ? 1.0f
                                   : -1.0f;
            store.rotationZ[p] += flip * o.rotationOffset.z;
            if (store.has3DRotation)
            {
                store.rotationX[p] += flip * o.rotationOffset.x;
                store.rotationY[p] += flip * o.rotationOffset.y;
            }
        }
    }
    if (store.hasAxisOfRotation && SqrMagnitude(o.rotationAxis) >= 0.00001f)
    {
        const Vector3f axis = Normalize(o.rotationAxis);
        for (size_t p = first; p < end; ++p)
        {
            store.axisOfRotationX[p] = axis.x;
            store.axisOfRotationY[p] = axis.y;
            store.axisOfRotationZ[p] = axis.z;
        }
    }
}
}  // namespace

void InitialModuleStart(ParticleSystemModules& modules, const ParticleSystemSettings& settings, ParticleStore& store,
                        size_t first, size_t end, float t)
{
    InitialModule& initial = modules.initial;
    const float normalized = t / settings.lengthInSec;
    const Float4 t4(normalized);
    for (size_t i = first; i < end; i += 4)
    {
        // Every start value takes the next draw of the four generators, in this order: seed,
        // lifetime, size, [size y, size z], rotation, [rotation x, rotation y], colour.
        uint32_t seeds[4];
        initial.random.Get(seeds);
        for (int k = 0; k < 4; ++k)
            store.randomSeed[i + k] = seeds[k];
        auto draw = [&initial] {
            float values[4];
            initial.random.GetFloat(values);
            return Float4::Load(values);
        };
        const Float4 life = Max(initial.startLifetime.EvaluateFour(t4, draw()), Float4(1e-5f));
        const Float4 size = Max(initial.startSize.EvaluateFour(t4, draw()), Float4(0.0f));
        Float4 sizeY = size, sizeZ = size;
        if (store.has3DSize && initial.size3D)
        {
            sizeY = Max(initial.startSizeY.EvaluateFour(t4, draw()), Float4(0.0f));
            sizeZ = Max(initial.startSizeZ.EvaluateFour(t4, draw()), Float4(0.0f));
        }
        const Float4 flip = RotationFlip(seeds, initial.randomizeRotationDirection);
        const Float4 rotation = flip * initial.startRotation.EvaluateFour(t4, draw());
        Float4 rotationX(0.0f), rotationY(0.0f);
        if (store.has3DRotation && initial.rotation3D)
        {
            rotationX = flip * initial.startRotationX.EvaluateFour(t4, draw());
            rotationY = flip * initial.startRotationY.EvaluateFour(t4, draw());
        }
        const Float4 colorRandom = draw();
        for (int k = 0; k < 4; ++k)
        {
            const size_t p = i + k;
            store.invStartLifetime[p] = 1.0f / life[k];
            store.agePercent[p] = 0.0f;
            store.sizeX[p] = size[k];
            store.rotationZ[p] = rotation[k];
            store.color[p] = PackColor(StartColor(initial.startColor, normalized, colorRandom[k]));
            store.positionX[p] = store.positionY[p] = store.positionZ[p] = 0.0f;
            store.velocityX[p] = store.velocityY[p] = store.velocityZ[p] = 0.0f;
            store.animatedVelocityX[p] = store.animatedVelocityY[p] = store.animatedVelocityZ[p] = 0.0f;
        }
        if (store.has3DSize)
        {
            sizeY.Store(store.sizeY.data() + i);
            sizeZ.Store(store.sizeZ.data() + i);
        }
        if (store.has3DRotation)
        {
            rotationX.Store(store.rotationX.data() + i);
            rotationY.Store(store.rotationY.data() + i);
        }
        if (store.hasAngularVelocity)
        {
            Float4(0.0f).Store(store.angularVelocityZ.data() + i);
            if (store.has3DRotation)
            {
                Float4(0.0f).Store(store.angularVelocityX.data() + i);
                Float4(0.0f).Store(store.angularVelocityY.data() + i);
            }
        }
        if (store.hasAxisOfRotation)
        {
            Float4(0.0f).Store(store.axisOfRotationX.data() + i);
            Float4(1.0f).Store(store.axisOfRotationY.data() + i);
            Float4(0.0f).Store(store.axisOfRotationZ.data() + i);
        }
        for (int a = 0; a < store.emitAccumulatorCount; ++a)
            Float4(0.0f).Store(store.emitAccumulator[a].data() + i);
    }
    ApplyStartOverrides(initial.startOverrides, initial.randomizeRotationDirection, store, first, end);
}

void ShapeModuleStart(ParticleSystemModules& modules, const ParticleSystemPlayback& playback,
                      const EmissionState& emission, size_t rateCount, const Matrix4x4f& emitMatrix,
                      ParticleStore& store, size_t first, size_t end)
{
    // Every particle starts at the emit matrix's origin moving along its z axis; the shape then
    // moves it onto the shape and turns its direction.
    const Vector3f origin = emitMatrix.MultiplyPoint3(Vector3f(0, 0, 0));
    const Vector3f heading = NormalizeSafe(emitMatrix.MultiplyVector3(Vector3f(0, 0, 1)), Vector3f(0, 0, 1));
    for (size_t p = first; p < ((end + 3) & ~size_t(3)); ++p)
    {
        store.positionX[p] = origin.x;
        store.positionY[p] = origin.y;
        store.positionZ[p] = origin.z;
        store.velocityX[p] = heading.x;
        store.velocityY[p] = heading.y;
        store.velocityZ[p] = heading.z;
    }
    ShapeModule& shape = modules.shape;
    if (!shape.enabled)
        return;
    Vector3f place[3], direction[3];
    for (int a = 0; a < 3; ++a)
    {
        Vector3f axis(0, 0, 0);
        axis[a] = 1.0f;
        place[a] = emitMatrix.MultiplyVector3(axis);
        direction[a] = NormalizeSafe(place[a], axis);
    }
    ShapeModule::EmitTiming timing;
    timing.fractionPerParticle = emission.emitInterval;
    timing.firstParticleOffset = emission.emitRemainder;
    timing.rateCount = rateCount;
    const Vector3f& axisOverride = modules.initial.startOverrides.rotationAxis;
    const bool setRotationAxis = SqrMagnitude(axisOverride) < 0.00001f;
    shape.ApplyToNewParticles(store, timing, place, direction, playback.shapeScale, first, end, setRotationAxis,
                              end - first);
}

Vector3f GetParticleGravity(const ParticleSystemModules& modules)
{
    if (modules.initial.gravityModifier.scalar == 0.0f && modules.initial.gravityModifier.minScalar == 0.0f)
        return Vector3f(0, 0, 0);
    // Once per process, not once per four particles.
    static std::atomic<bool> reported{false};
    if (!reported.load(std::memory_order_relaxed) && !reported.exchange(true, std::memory_order_relaxed))
        ReportMessageOnce("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a "
                          "default value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix "
                          "this.",
                          kLogModeWarning);
    return Vector3f(0.0f, -9.81f, 0.0f);
}

void UpdateModulesGroup(const ParticleSystemModules& modules, const ParticleSystemSettings& settings,
                        const ParticleSystemPlayback& playback, ParticleStore& store, size_t i, const Float4& dt,
                        const Vector3f& gravity)
{
    const uint32_t* seeds = store.randomSeed.data() + i;
    Float4 avx(0.0f), avy(0.0f), avz(0.0f);
    const Float4 age = Float4::Load(store.agePercent.data() + i) * Float4(0.01f);
    const InitialModule& initial = modules.initial;
    const float gravityScale = initial.gravityModifier.scalar;
    if (gravityScale != 0.0f || initial.gravityModifier.minScalar != 0.0f)
    {
        const Vector3f& g = gravity;
        const Float4 cycle(playback.cycleTime / settings.lengthInSec);
        const Float4 modifier = initial.gravityModifier.EvaluateFour(
            cycle, initial.gravityModifier.UsesRandom() ? RandomFromSeeds(seeds, ParticleSalt::kGravity) : Float4(1.0f));
        // Gravity points down in the world: a local-space system takes it in its own frame.
        Vector3f down = g;
        if (settings.moveWithTransform != 1)
            down = WorldToLocalRotation(playback.worldToLocal, g);
        const Float4 step = modifier * dt;
        (Float4::Load(store.velocityX.data() + i) + step * Float4(down.x)).Store(store.velocityX.data() + i);
        (Float4::Load(store.velocityY.data() + i) + step * Float4(down.y)).Store(store.velocityY.data() + i);
        (Float4::Load(store.velocityZ.data() + i) + step * Float4(down.z)).Store(store.velocityZ.data() + i);
    }
    const bool spins = (modules.rotation.enabled || modules.rotationBySpeed.enabled) && store.hasAngularVelocity;
    Float4 direction(1.0f);
    if (spins)
    {
        // Both rotation modules start from zero each step and turn the particle the way its start
        // rotation was flipped.
        direction = RotationFlip(seeds, initial.randomizeRotationDirection);
        Float4(0.0f).Store(store.angularVelocityZ.data() + i);
        if (store.has3DRotation)
        {
            Float4(0.0f).Store(store.angularVelocityX.data() + i);
            Float4(0.0f).Store(store.angularVelocityY.data() + i);
        }
    }
    if (spins && modules.rotation.enabled)
        AddSpin(store, i, modules.rotation.separateAxes, modules.rotation.x, modules.rotation.y, modules.rotation.curve, age,
                RandomFromSeeds(seeds, ParticleSalt::kRotation), direction);
    if (modules.velocity.enabled)
    {
        Float4 r[3] = {Float4(0.0f), Float4(0.0f), Float4(0.0f)};
        DrawsIfUsed(seeds, ParticleSalt::kVelocity, modules.velocity.x, modules.velocity.y, modules.velocity.z, r);
        Float4 vx = modules.velocity.x.EvaluateFour(age, r[0]);
        Float4 vy = modules.velocity.y.EvaluateFour(age, r[1]);
        Float4 vz = modules.velocity.z.EvaluateFour(age, r[2]);
        Convert(SpaceConversion(settings, playback, modules.velocity.inWorldSpace), vx, vy, vz);
        avx += vx;
        avy += vy;
        avz += vz;
    }
    if (modules.inheritVelocity.enabled && modules.inheritVelocity.mode == 1)
    {
        const Float4 w = modules.inheritVelocity.curve.EvaluateFour(age, Float4(0.5f));
        avx += w * Float4(playback.emitterVelocity.x);
        avy += w * Float4(playback.emitterVelocity.y);
        avz += w * Float4(playback.emitterVelocity.z);
    }
    avx.Store(store.animatedVelocityX.data() + i);
    avy.Store(store.animatedVelocityY.data() + i);
    avz.Store(store.animatedVelocityZ.data() + i);
    if (spins && modules.rotationBySpeed.enabled)
    {
        const RotationBySpeedModule& bySpeed = modules.rotationBySpeed;
        Float4 t;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float x = store.velocityX[i + lane] + avx[lane], y = store.velocityY[i + lane] + avy[lane];
            const float z = store.velocityZ[i + lane] + avz[lane];
            t[lane] = SpeedFraction(std::sqrt(x * x + y * y + z * z), bySpeed.range);
        }
        AddSpin(store, i, bySpeed.separateAxes, bySpeed.x, bySpeed.y, bySpeed.curve, t,
                RandomFromSeeds(seeds, ParticleSalt::kRotationBySpeed), direction);
    }
    if (modules.force.enabled)
    {
        Float4 r[3] = {Float4(0.0f), Float4(0.0f), Float4(0.0f)};
        if (modules.force.randomizePerFrame)
        {
            // New numbers every step: three steps of the module's four generators, lane j taking
            // generator j's, whatever the mode uses.
            for (Float4& draw : r)
            {
                float values[4];
                modules.force.random.GetFloat(values);
                draw = Float4::Load(values);
            }
        }
        else
            DrawsIfUsed(seeds, ParticleSalt::kForce, modules.force.x, modules.force.y, modules.force.z, r);
        Float4 fx = modules.force.x.EvaluateFour(age, r[0]);
        Float4 fy = modules.force.y.EvaluateFour(age, r[1]);
        Float4 fz = modules.force.z.EvaluateFour(age, r[2]);
        Convert(SpaceConversion(settings, playback, modules.force.inWorldSpace), fx, fy, fz);
        (Float4::Load(store.velocityX.data() + i) + fx * dt).Store(store.velocityX.data() + i);
        (Float4::Load(store.velocityY.data() + i) + fy * dt).Store(store.velocityY.data() + i);
        (Float4::Load(store.velocityZ.data() + i) + fz * dt).Store(store.velocityZ.data() + i);
    }
    if (modules.clampVelocity.enabled)
        LimitVelocityGroup(modules.clampVelocity, settings, playback, store, i, dt);
}

namespace
{
// The per-call numbers of a velocity stage whose values are all the same for every particle:
// velocity added by gravity and force in one step, the animated velocity, the speed limit and
// the share of its excess removed per step.
struct UniformVelocityStage
{
    Float4 gravityStep[3];
    Float4 animated[3];
    Float4 forceStep[3];
    Float4 limit;
    Float4 share;
};

// One loop per combination of enabled modules; each lane does the operations of
// UpdateModulesGroup in the same order, so both give the same bits.
template <bool kGravity, bool kVelocity, bool kForce, bool kLimit>
void UniformVelocityLoop(const UniformVelocityStage& u, ParticleStore& store, size_t first, size_t end)
{
    float* const v[3] = {store.velocityX.data(), store.velocityY.data(), store.velocityZ.data()};
    float* const a[3] = {store.animatedVelocityX.data(), store.animatedVelocityY.data(), store.animatedVelocityZ.data()};
#if defined(__SSE2__)
    __m128 gravityStep[3], animatedValue[3], forceStep[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c)
    {
        gravityStep[c] = _mm_loadu_ps(u.gravityStep[c].v);
        animatedValue[c] = _mm_loadu_ps(u.animated[c].v);
        forceStep[c] = _mm_loadu_ps(u.forceStep[c].v);
    }
    const __m128 limit = _mm_loadu_ps(u.limit.v), share = _mm_loadu_ps(u.share.v);
    for (size_t i = first; i < end; i += 4)
    {
        __m128 velocity[3], animated[3];
    #pragma GCC unroll 3
    for (int c = 0; c < 3; ++c)
        {
            velocity[c] = _mm_loadu_ps(v[c] + i);
            if constexpr (kGravity)
                velocity[c] = _mm_add_ps(velocity[c], gravityStep[c]);
            animated[c] = _mm_setzero_ps();
            if constexpr (kVelocity)
                animated[c] = _mm_add_ps(animated[c], animatedValue[c]);
            _mm_storeu_ps(a[c] + i, animated[c]);
            if constexpr (kForce)
                velocity[c] = _mm_add_ps(velocity[c], forceStep[c]);
        }
        if constexpr (kLimit)
            LimitSpeedWide(velocity, animated, limit, share);
    #pragma GCC unroll 3
    for (int c = 0; c < 3; ++c)
            _mm_storeu_ps(v[c] + i, velocity[c]);
    }
#else
    for (size_t i = first; i < end; i += 4)
    {
        for (int c = 0; c < 3; ++c)
        {
            float* const velocity = v[c] + i;
            float* const animated = a[c] + i;
            for (int lane = 0; lane < 4; ++lane)
            {
                float x = velocity[lane];
                if constexpr (kGravity)
                    x = x + u.gravityStep[c].v[lane];
                float w = 0.0f;
                if constexpr (kVelocity)
                    w = w + u.animated[c].v[lane];
                animated[lane] = w;
                if constexpr (kForce)
                    x = x + u.forceStep[c].v[lane];
                velocity[lane] = x;
            }
        }
        if constexpr (kLimit)
        {
            float* const vi[3] = {v[0] + i, v[1] + i, v[2] + i};
            const float* const ai[3] = {a[0] + i, a[1] + i, a[2] + i};
            LimitSpeedFour(vi, ai, u.limit, u.share);
        }
    }
#endif
}

using UniformVelocityLoopFunction = void (*)(const UniformVelocityStage&, ParticleStore&, size_t, size_t);

template <int kFlags>
constexpr UniformVelocityLoopFunction kUniformLoop =
    &UniformVelocityLoop<(kFlags & 1) != 0, (kFlags & 2) != 0, (kFlags & 4) != 0, (kFlags & 8) != 0>;

constexpr UniformVelocityLoopFunction kUniformLoops[16] = {
    kUniformLoop<0>,  kUniformLoop<1>,  kUniformLoop<2>,  kUniformLoop<3>,  kUniformLoop<4>,  kUniformLoop<5>,
    kUniformLoop<6>,  kUniformLoop<7>,  kUniformLoop<8>,  kUniformLoop<9>,  kUniformLoop<10>, kUniformLoop<11>,
    kUniformLoop<12>, kUniformLoop<13>, kUniformLoop<14>, kUniformLoop<15>};

bool AllConstant(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return x.GetMode() == kMinMaxConstant && y.GetMode() == kMinMaxConstant && z.GetMode() == kMinMaxConstant;
}

// Fills u and returns the loop's flags when every module the stage runs has one value for all
// particles of the call; -1 when some value differs per particle (or the rotation and
// inherit-velocity modules take part), which the group path handles.
int PrepareUniformVelocityStage(const ParticleSystemModules& modules, const ParticleSystemSettings& settings,
                                const ParticleSystemPlayback& playback, const ParticleStore& store, float dt,
                                const Vector3f& gravity, UniformVelocityStage& u)
{
    const bool spins = (modules.rotation.enabled || modules.rotationBySpeed.enabled) && store.hasAngularVelocity;
    if (spins || (modules.inheritVelocity.enabled && modules.inheritVelocity.mode == 1))
        return -1;
    int flags = 0;
    const Float4 step(dt);
    const MinMaxCurve& modifier = modules.initial.gravityModifier;
    if (modifier.scalar != 0.0f || modifier.minScalar != 0.0f)
    {
        if (modifier.UsesRandom())
            return -1;
        const Float4 cycle(playback.cycleTime / settings.lengthInSec);
        const Float4 scaled = modifier.EvaluateFour(cycle, Float4(1.0f)) * step;
        const Vector3f down = settings.moveWithTransform != 1 ? WorldToLocalRotation(playback.worldToLocal, gravity) : gravity;
        u.gravityStep[0] = scaled * Float4(down.x);
        u.gravityStep[1] = scaled * Float4(down.y);
        u.gravityStep[2] = scaled * Float4(down.z);
        flags |= 1;
    }
    const VelocityModule& velocity = modules.velocity;
    if (velocity.enabled)
    {
        if (!AllConstant(velocity.x, velocity.y, velocity.z))
            return -1;
        u.animated[0] = Float4(velocity.x.scalar);
        u.animated[1] = Float4(velocity.y.scalar);
        u.animated[2] = Float4(velocity.z.scalar);
        Convert(SpaceConversion(settings, playback, velocity.inWorldSpace), u.animated[0], u.animated[1], u.animated[2]);
        flags |= 2;
    }
    const ForceModule& force = modules.force;
    if (force.enabled)
    {
        if (force.randomizePerFrame || !AllConstant(force.x, force.y, force.z))
            return -1;
        Float4 f[3] = {Float4(force.x.scalar), Float4(force.y.scalar), Float4(force.z.scalar)};
        Convert(SpaceConversion(settings, playback, force.inWorldSpace), f[0], f[1], f[2]);
        for (int c = 0; c < 3; ++c)
            u.forceStep[c] = f[c] * step;
        flags |= 4;
    }
    const ClampVelocityModule& limit = modules.clampVelocity;
    if (limit.enabled)
    {
        if (limit.separateAxis || limit.magnitude.GetMode() != kMinMaxConstant)
            return -1;
        u.limit = Float4(limit.magnitude.scalar);
        u.share = Float4(LimitShare(limit.dampen, dt));
        flags |= 8;
    }
    return flags;
}
}  // namespace

namespace
{
std::atomic<bool> gSpecialisedLoops{true};
}  // namespace

void SetParticleSpecialisedLoops(bool on) { gSpecialisedLoops.store(on, std::memory_order_relaxed); }
bool GetParticleSpecialisedLoops() { return gSpecialisedLoops.load(std::memory_order_relaxed); }

void UpdateModules(const ParticleSystemModules& modules, const ParticleSystemSettings& settings,
                   const ParticleSystemPlayback& playback, ParticleStore& store, size_t first, size_t end, float dt,
                   const Vector3f& gravity)
{
    UniformVelocityStage u;
    const int flags = GetParticleSpecialisedLoops()
                          ? PrepareUniformVelocityStage(modules, settings, playback, store, dt, gravity, u)
                          : -1;
    if (flags >= 0)
    {
        kUniformLoops[flags](u, store, first, end);
        return;
    }
    const Float4 step(dt);
    for (size_t i = first; i < end; i += 4)
        UpdateModulesGroup(modules, settings, playback, store, i, step, gravity);
}

namespace
{
constexpr uint32_t kColorOverLifetimeSalt = 1494990940u;
constexpr uint32_t kColorBySpeedSalt = 1089181156u;
constexpr uint32_t kSizeOverLifetimeSalt = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSalt = 0xF3857F6Fu;

// The tint of the render colours: each channel c x g / 255 rounded to nearest.
[[gnu::always_inline]] inline uint32_t TintColor(uint32_t a, const ColorRGBA32& b)
{
    return MultiplyColor(a, static_cast<uint32_t>(b.r) | (static_cast<uint32_t>(b.g) << 8) |
                                (static_cast<uint32_t>(b.b) << 16) | (static_cast<uint32_t>(b.a) << 24));
}

// a + ((b - a) x w + 128) >> 8 per channel (an arithmetic shift: rounding toward minus infinity).
[[gnu::always_inline]] inline ColorRGBA32 Lerp8(const ColorRGBA32& a, const ColorRGBA32& b, int32_t w)
{
    auto channel = [w](uint8_t x, uint8_t y) {
        const int32_t d = (static_cast<int32_t>(y) - static_cast<int32_t>(x)) * w + 128;
        return static_cast<uint8_t>(static_cast<int32_t>(x) + (d >> 8));
    };
    return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// trunc(v x 255) within [0, 255]; not a number gives 0 (a zero-length segment's infinite
// reciprocal step times 0 would otherwise reach the integer conversion).
[[gnu::always_inline]] inline int32_t Weight255(float v)
{
    const float w = v * 255.0f;
    return w > 0.0f ? (w < 255.0f ? static_cast<int32_t>(w) : 255) : 0;
}

// std::fmax(x, 0) and std::fmin(x, 1) as plain comparisons, kept inline in the per-particle loops:
// a number that is not one gives the bound, -0 stays -0 (the first argument wins a tie).
[[gnu::always_inline]] inline float NonNegative(float x) { return x >= 0.0f ? x : 0.0f; }
[[gnu::always_inline]] inline float AtMostOne(float x) { return x <= 1.0f ? x : 1.0f; }

// The render-time lookup of a gradient's table: blended between the keys around t by an 8-bit
// weight, or fixed (each key's colour up to its own time).
[[gnu::always_inline]] inline ColorRGBA32 LookupGradient(const OptimizedGradient& table, int32_t mode, float t)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    const int32_t count = std::min<int32_t>(table.count, 16);
    if (mode != Gradient::kModeBlend)
    {
        if (count <= 0)
            return white;
        int32_t k = 0;
        while (k < count - 1 && !(table.times[k] > t))
            ++k;
        return table.colors[k];
    }
    if (count < 2)
        return white;
    int32_t k = 1;
    while (k < count - 1 && !(table.times[k] > t))
        ++k;
    const float along = AtMostOne(NonNegative(t - table.times[k - 1]));
    return Lerp8(table.colors[k - 1], table.colors[k], Weight255(along * table.inverseDeltas[k]));
}

// A colour-or-gradient value of the render-data stage, its gradient tables built once per pass.
struct RenderGradient
{
    const MinMaxGradient& value;
    OptimizedGradient max{}, min{};

    explicit RenderGradient(const MinMaxGradient& v) : value(v) { value.BuildOptimizedGradients(max, min); }
    bool UsesRandom() const { return value.GetMode() >= 2; }

    ColorRGBA32 At(float t, float r) const
    {
        switch (value.GetMode())
        {
        case 1:
            return LookupGradient(max, value.GetMaxGradient()->GetMode(), t);
        case 2:
            return Lerp8(ColorRGBA32(value.minColor), ColorRGBA32(value.maxColor), Weight255(r));
        case 3:
            return Lerp8(LookupGradient(min, value.GetMinGradient()->GetMode(), t),
                         LookupGradient(max, value.GetMaxGradient()->GetMode(), t), Weight255(r));
        case 4:
            return EvaluateGradientColor32(*value.GetMaxGradient(), r);
        default:
            return ColorRGBA32(value.maxColor);
        }
    }
};

float Speed(const ParticleStore& store, size_t i)
{
    const float x = store.velocityX[i] + store.animatedVelocityX[i];
    const float y = store.velocityY[i] + store.animatedVelocityY[i];
    const float z = store.velocityZ[i] + store.animatedVelocityZ[i];
    return std::sqrt(x * x + y * y + z * z);
}

// The speed mapped into [0, 1] over the range. A range of zero width (only the bindings can make
// one; loading orders the ends) is a step at its start: dividing by its width would give an
// infinity or not a number, which the size and colour lookups would carry into every particle.
float SpeedFraction(float speed, const Vector2f& range)
{
    const float width = range.y - range.x;
    const float f = width != 0.0f && std::isfinite(width) ? (speed - range.x) / width : (speed >= range.x ? 1.0f : 0.0f);
    return f > 0.0f ? (f > 1.0f ? 1.0f : f) : 0.0f;
}

void ScaleSizes(ParticleRenderAttributes& out, size_t i, bool separate, const MinMaxCurve& x, const MinMaxCurve& y,
                const MinMaxCurve& z, float t, float r, bool threeD)
{
    const float sx = NonNegative(x.Evaluate(t, r));
    out.sizeX[i] *= sx;
    if (threeD)
    {
        out.sizeY[i] *= separate ? NonNegative(y.Evaluate(t, r)) : sx;
        out.sizeZ[i] *= separate ? NonNegative(z.Evaluate(t, r)) : sx;
    }
}

#if defined(__SSE2__)
// LookupGradient of a blended table with at least two keys and TintColor, four particles at a
// time: the key search as a running mask (the scalar loop's early stop), the 8-bit weight from
// the same float operations, the blend (b - a) x w + 128 as pairs multiplied and added into 32
// bits, the tint c x g + 128 in 16 bits (at most 65153), the shifts logical where the values are
// non-negative. Returns how many particles it did (whole groups of four).
size_t TintByBlendedGradientWide(const OptimizedGradient& table, const float* age, const uint32_t* source,
                                 uint32_t* color, size_t count)
{
    const int32_t keys = std::min<int32_t>(table.count, 16);
    const size_t whole = count & ~size_t(3);
    const __m128 percent = _mm_set1_ps(0.01f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128i round = _mm_set1_epi16(128), unit = _mm_set1_epi16(1), bias = _mm_set1_epi16(128);
    for (size_t i = 0; i < whole; i += 4)
    {
        const __m128 t = _mm_mul_ps(_mm_loadu_ps(age + i), percent);
        __m128i k = _mm_set1_epi32(1);
        __m128i searching = _mm_set1_epi32(-1);
        for (int32_t j = 1; j < keys - 1; ++j)
        {
            // The scalar loop goes on while !(times[j] > t).
            const __m128i next = _mm_castps_si128(_mm_cmpngt_ps(_mm_set1_ps(table.times[j]), t));
            searching = _mm_and_si128(searching, next);
            k = _mm_sub_epi32(k, searching);  // + 1 where still searching
        }
        alignas(16) int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), k);
        alignas(16) float start[4], inverse[4];
        alignas(16) uint32_t from[4], to[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            start[lane] = table.times[index[lane] - 1];
            inverse[lane] = table.inverseDeltas[index[lane]];
            std::memcpy(&from[lane], &table.colors[index[lane] - 1], 4);
            std::memcpy(&to[lane], &table.colors[index[lane]], 4);
        }
        // AtMostOne(NonNegative(t - start)), then Weight255 of along x inverse.
        __m128 along = _mm_sub_ps(t, _mm_load_ps(start));
        along = _mm_and_ps(_mm_cmpge_ps(along, zero), along);
        const __m128 below = _mm_cmple_ps(along, one);
        along = _mm_or_ps(_mm_and_ps(below, along), _mm_andnot_ps(below, one));
        const __m128 m = _mm_mul_ps(_mm_mul_ps(along, _mm_load_ps(inverse)), scale);
        const __m128 inside = _mm_cmplt_ps(m, scale);
        __m128i w = _mm_or_si128(_mm_and_si128(_mm_castps_si128(inside), _mm_cvttps_epi32(m)),
                                 _mm_andnot_si128(_mm_castps_si128(inside), _mm_set1_epi32(255)));
        w = _mm_and_si128(w, _mm_castps_si128(_mm_cmpgt_ps(m, zero)));
        // Each particle's weight in its four channels' 16-bit lanes, beside a 1 for the pairs.
        const __m128i w16 = _mm_packs_epi32(w, w);                    // w0 w1 w2 w3 w0 w1 w2 w3
        const __m128i wPairs = _mm_unpacklo_epi16(w16, w16);         // w0 w0 w1 w1 w2 w2 w3 w3
        const __m128i wLo = _mm_unpacklo_epi32(wPairs, wPairs);      // w0 x4, w1 x4
        const __m128i wHi = _mm_unpackhi_epi32(wPairs, wPairs);      // w2 x4, w3 x4
        const __m128i zeroI = _mm_setzero_si128();
        const __m128i a8 = _mm_load_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b8 = _mm_load_si128(reinterpret_cast<const __m128i*>(to));
        const __m128i c8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        auto blend = [&](__m128i a16, __m128i b16, __m128i w4) {
            const __m128i d = _mm_sub_epi16(b16, a16);
            // (d, 128) . (w, 1) per channel, in 32 bits, shifted arithmetically.
            const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(d, round), _mm_unpacklo_epi16(w4, unit)), 8);
            const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(d, round), _mm_unpackhi_epi16(w4, unit)), 8);
            return _mm_add_epi16(a16, _mm_packs_epi32(lo, hi));
        };
        auto tint = [&](__m128i c16, __m128i g16) {
            const __m128i u = _mm_add_epi16(_mm_mullo_epi16(c16, g16), bias);
            return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
        };
        const __m128i gLo = blend(_mm_unpacklo_epi8(a8, zeroI), _mm_unpacklo_epi8(b8, zeroI), wLo);
        const __m128i gHi = blend(_mm_unpackhi_epi8(a8, zeroI), _mm_unpackhi_epi8(b8, zeroI), wHi);
        const __m128i outLo = tint(_mm_unpacklo_epi8(c8, zeroI), gLo);
        const __m128i outHi = tint(_mm_unpackhi_epi8(c8, zeroI), gHi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(color + i), _mm_packus_epi16(outLo, outHi));
    }
    return whole;
}
#endif

// The colour-over-lifetime tint of the first count particles, one loop per gradient mode: a
// single colour tints all alike, one gradient is looked up by age alone (a blended one four
// particles at a time), the random modes draw.
void TintOverLifetime(const RenderGradient& gradient, const ParticleStore& store, size_t count,
                      ParticleRenderAttributes& out)
{
    // The first pass over the colours: it reads the stored ones and writes the render ones.
    const uint32_t* source = store.color.data();
    const MinMaxGradient& value = gradient.value;
    uint32_t* color = out.color.data();
    const float* age = store.agePercent.data();
    const bool specialised = GetParticleSpecialisedLoops();
    if (specialised && value.GetMode() == 0)
    {
        const ColorRGBA32 tint(value.maxColor);
        for (size_t i = 0; i < count; ++i)
            color[i] = TintColor(source[i], tint);
        return;
    }
    if (specialised && value.GetMode() == 1)
    {
        const int32_t mode = value.GetMaxGradient()->GetMode();
        size_t i = 0;
#if defined(__SSE2__)
        if (mode == Gradient::kModeBlend && gradient.max.count >= 2)
            i = TintByBlendedGradientWide(gradient.max, age, source, color, count);
#endif
        for (; i < count; ++i)
            color[i] = TintColor(source[i], LookupGradient(gradient.max, mode, age[i] * 0.01f));
        return;
    }
    for (size_t i = 0; i < count; ++i)
        color[i] = TintColor(source[i], gradient.At(age[i] * 0.01f, RandomFromSeed(store.randomSeed[i], kColorOverLifetimeSalt)));
}

// The size-over-lifetime scale of the first count particles four at a time (the curves evaluated
// as four lanes give each lane the bits of one evaluation alone); the draws only when a curve
// uses them, lanes past count left as they are.
// fillAxes (one size per particle, no later size module): the scaled size may also go into the y
// and z axes in the same pass; returns whether it did.
bool ScaleSizesOverLifetime(const SizeModule& size, const ParticleStore& store, size_t count, ParticleRenderAttributes& out,
                            bool fillAxes)
{
    const bool threeD = store.has3DSize;
    const bool separate = size.separateAxes && threeD;
    const bool random = size.curve.UsesRandom() || (size.separateAxes && (size.y.UsesRandom() || size.z.UsesRandom()));
    // The first pass over the sizes: the one-curve loop reads the stored sizes itself, the others
    // scale a copy.
    const bool oneCurve = GetParticleSpecialisedLoops() && size.curve.GetMode() == kMinMaxCurve &&
                          size.curve.IsOptimized() && !separate;
    if (!oneCurve)
        std::copy_n(store.sizeX.data(), count, out.sizeX.data());
    if (!GetParticleSpecialisedLoops())
    {
        for (size_t i = 0; i < count; ++i)
            ScaleSizes(out, i, separate, size.curve, size.y, size.z, store.agePercent[i] * 0.01f,
                       random ? RandomFromSeed(store.randomSeed[i], kSizeOverLifetimeSalt) : 0.0f, threeD);
        return false;
    }
    if (oneCurve)
    {
        // One curve for every axis: its two cubics taken once, evaluated as OptimizedCurve does.
        OptimizedCurvePair forms;
        size.curve.CopyOptimizedCurves(forms);
        const OptimizedCurve& f = forms.max;
        const float* age = store.agePercent.data();
        size_t i = 0;
#if defined(__SSE2__)
        // Four particles at a time: the segment chosen per lane by mask, the same Horner steps.
        const __m128 split = _mm_set1_ps(f.split), percent = _mm_set1_ps(0.01f), zero = _mm_setzero_ps();
        __m128 lowCoefficients[4], highCoefficients[4];
        for (int k = 0; k < 4; ++k)
        {
            lowCoefficients[k] = _mm_set1_ps(f.segment0[k]);
            highCoefficients[k] = _mm_set1_ps(f.segment1[k]);
        }
        const size_t whole = count & ~size_t(3);
        for (; i < whole; i += 4)
        {
            const __m128 t = _mm_mul_ps(_mm_loadu_ps(age + i), percent);
            const __m128 high = _mm_cmpgt_ps(t, split);
            const __m128 x = _mm_or_ps(_mm_and_ps(high, _mm_sub_ps(t, split)), _mm_andnot_ps(high, t));
            __m128 c[4];
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                c[k] = _mm_or_ps(_mm_and_ps(high, highCoefficients[k]), _mm_andnot_ps(high, lowCoefficients[k]));
            __m128 v = _mm_add_ps(_mm_mul_ps(c[0], x), c[1]);
            v = _mm_add_ps(_mm_mul_ps(v, x), c[2]);
            v = _mm_add_ps(_mm_mul_ps(v, x), c[3]);
            const __m128 scale = _mm_and_ps(_mm_cmpge_ps(v, zero), v);
            const __m128 sx = _mm_mul_ps(_mm_loadu_ps(store.sizeX.data() + i), scale);
            _mm_storeu_ps(out.sizeX.data() + i, sx);
            if (threeD)
            {
                _mm_storeu_ps(out.sizeY.data() + i, _mm_mul_ps(_mm_loadu_ps(out.sizeY.data() + i), scale));
                _mm_storeu_ps(out.sizeZ.data() + i, _mm_mul_ps(_mm_loadu_ps(out.sizeZ.data() + i), scale));
            }
            else if (fillAxes)
            {
                _mm_storeu_ps(out.sizeY.data() + i, sx);
                _mm_storeu_ps(out.sizeZ.data() + i, sx);
            }
        }
#endif
        for (; i < count; ++i)
        {
            const float t = age[i] * 0.01f;
            const float* c = t > f.split ? f.segment1 : f.segment0;
            const float x = t > f.split ? t - f.split : t;
            const float scale = NonNegative(((c[0] * x + c[1]) * x + c[2]) * x + c[3]);
            out.sizeX[i] = store.sizeX[i] * scale;
            if (threeD)
            {
                out.sizeY[i] *= scale;
                out.sizeZ[i] *= scale;
            }
            else if (fillAxes)
                out.sizeY[i] = out.sizeZ[i] = out.sizeX[i];
        }
        // The tail past count keeps what it holds: the axes of one size get the x axis's.
        if (fillAxes && !threeD)
            for (size_t k = count; k < ((count + 3) & ~size_t(3)); ++k)
                out.sizeY[k] = out.sizeZ[k] = out.sizeX[k];
        return fillAxes && !threeD;
    }
    const Float4 zero(0.0f);
    for (size_t i = 0; i < count; i += 4)
    {
        const Float4 t = Float4::Load(store.agePercent.data() + i) * Float4(0.01f);
        const Float4 r = random ? RandomFromSeeds(store.randomSeed.data() + i, kSizeOverLifetimeSalt) : zero;
        const Float4 sx = size.curve.EvaluateFour(t, r);
        const Float4 sy = separate ? size.y.EvaluateFour(t, r) : sx;
        const Float4 sz = separate ? size.z.EvaluateFour(t, r) : sx;
        const size_t lanes = std::min<size_t>(4, count - i);
        for (size_t k = 0; k < lanes; ++k)
        {
            const float x = NonNegative(sx[static_cast<int>(k)]);
            out.sizeX[i + k] *= x;
            if (threeD)
            {
                out.sizeY[i + k] *= separate ? NonNegative(sy[static_cast<int>(k)]) : x;
                out.sizeZ[i + k] *= separate ? NonNegative(sz[static_cast<int>(k)]) : x;
            }
        }
    }
    return false;
}
}  // namespace

void ComputeRenderAttributes(const ParticleSystemModules& modules, ParticleStore& store, ParticleRenderAttributes& out)
{
    store.FillTail();
    const size_t count = store.GetCount();
    const size_t end = (count + 3) & ~size_t(3);
    const bool threeD = store.has3DSize;
    out.color.resize_uninitialized(end);
    out.sizeX.resize_uninitialized(end);
    out.sizeY.resize_uninitialized(end);
    out.sizeZ.resize_uninitialized(end);
    if (count > 0)
    {
        // The colour-over-lifetime pass reads the stored colours itself; only its tail is copied.
        if (!modules.color.enabled)
            std::copy_n(store.color.data(), end, out.color.data());
        else
            std::copy(store.color.data() + count, store.color.data() + end, out.color.data() + count);
        // The size-over-lifetime pass copies or reads the stored sizes itself; only its tail here.
        if (!modules.size.enabled)
            std::copy_n(store.sizeX.data(), end, out.sizeX.data());
        else
            std::copy(store.sizeX.data() + count, store.sizeX.data() + end, out.sizeX.data() + count);
        if (threeD)
        {
            std::copy_n(store.sizeY.data(), end, out.sizeY.data());
            std::copy_n(store.sizeZ.data(), end, out.sizeZ.data());
        }
    }
    // Module by module over all particles, in the order the modules apply: the colour modules
    // touch only the colours, the size modules only the sizes, so each particle sees the same
    // operations as one pass per particle would give it.
    if (modules.color.enabled)
        TintOverLifetime(RenderGradient(modules.color.gradient), store, count, out);
    if (modules.colorBySpeed.enabled)
    {
        const RenderGradient speedColor(modules.colorBySpeed.gradient);
        for (size_t i = 0; i < count; ++i)
            out.color[i] = TintColor(out.color[i], speedColor.At(SpeedFraction(Speed(store, i), modules.colorBySpeed.range),
                                                                 speedColor.UsesRandom() ? RandomFromSeed(store.randomSeed[i], kColorBySpeedSalt) : 0.0f));
    }
    // Without 3D sizes the last size pass fills the y and z axes (or the copy below does).
    const bool sizeFillsAxes = !threeD && modules.size.enabled && !modules.sizeBySpeed.enabled;
    bool axesFilled = false;
    if (modules.size.enabled)
        axesFilled = ScaleSizesOverLifetime(modules.size, store, count, out, sizeFillsAxes);
    const SizeBySpeedModule& bySpeed = modules.sizeBySpeed;
    if (bySpeed.enabled)
    {
        const bool random =
            bySpeed.curve.UsesRandom() || (bySpeed.separateAxes && (bySpeed.y.UsesRandom() || bySpeed.z.UsesRandom()));
        for (size_t i = 0; i < count; ++i)
            ScaleSizes(out, i, bySpeed.separateAxes, bySpeed.curve, bySpeed.y, bySpeed.z,
                       SpeedFraction(Speed(store, i), bySpeed.range),
                       random ? RandomFromSeed(store.randomSeed[i], kSizeBySpeedSalt) : 0.0f, threeD);
    }
    // One size per particle: the readers take all three axes, so each gets the scaled size.
    if (!threeD && count > 0 && !axesFilled)
    {
        std::copy_n(out.sizeX.data(), end, out.sizeY.data());
        std::copy_n(out.sizeX.data(), end, out.sizeZ.data());
    }
}

namespace
{
constexpr uint32_t kStartFrameSalt = 0x56B3DBB0u;
constexpr uint32_t kFrameOverTimeSalt = 0x13740583u;
constexpr uint32_t kRandomRowSalt = 0xAF502044u;

float SheetFloor(float x)
{
    const float truncated = std::trunc(x);
    return truncated > x ? truncated - 1.0f : truncated;
}

float SheetFrac(float x)
{
    return x - SheetFloor(x);
}
}  // namespace

float SheetRandomRow(int32_t tilesY, float random)
{
    // A draw of exactly 1 would pick the row one past the last.
    const float rows = static_cast<float>(tilesY);
    return std::fmax(std::fmin(SheetFloor(rows * random), rows - 1.0f), 0.0f);
}

void UpdateSheetFrames(const UVModule& module, const ParticleStore& store, dynamic_array<float, 16>& out)
{
    const size_t count = store.GetCount();
    out.resize_uninitialized((count + 3) & ~size_t(3));
    const float c = module.cycles;
    const float tilesX = static_cast<float>(module.tilesX), tilesY = static_cast<float>(module.tilesY);
    const float h = tilesX * (1.0f / (tilesX * tilesY));  // one row's share of the sheet
    const bool row = module.animationType == 1;
    const float fixedStart = SheetFloor(tilesY * (static_cast<float>(module.rowIndex) * h)) * h;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t seed = store.randomSeed[i];
        const float age = store.agePercent[i] * 0.01f;
        const float S = module.startFrame.Evaluate(0.0f, RandomFromSeed(seed, kStartFrameSalt));
        const float F = module.frameOverTime.Evaluate(age, RandomFromSeed(seed, kFrameOverTimeSalt));
        const float whole = SheetFrac(S + c * F);
        if (!row)
            out[i] = whole;
        else
        {
            const float start =
                module.randomRow ? SheetRandomRow(module.tilesY, RandomFromSeed(seed, kRandomRowSalt)) * h : fixedStart;
            out[i] = start + whole * ((h + start) - start);
        }
    }
    for (size_t i = count; i < out.size(); ++i)
        out[i] = count > 0 ? out[count - 1] : 0.0f;
}

// ---- Closed-form motion -------------------------------------------------------------------------

namespace
{
// A value integrated over normalized age from 0 to t, once or twice, four lanes at a time: the
// constants directly, curves through their polynomial forms, built once per pass.
class IntegratedValue
{
public:
    IntegratedValue(const MinMaxCurve& value, bool twice) : m_Value(value), m_Twice(twice)
    {
        if (!value.IsCurveMode())
            return;
        value.BuildPolynomialCurves(m_Forms);
        if (twice)
            m_Forms.DoubleIntegrate();
        else
            m_Forms.Integrate();
    }

    Float4 Evaluate(const Float4& t, const Float4& r) const
    {
        const Float4 power = m_Twice ? t * t * Float4(0.5f) : t;
        switch (m_Value.minMaxState)
        {
        case kMinMaxConstant:
            return Float4(m_Value.scalar) * power;
        case kMinMaxTwoConstants:
            return (Float4(m_Value.minScalar) + r * Float4(m_Value.scalar - m_Value.minScalar)) * power;
        default:
            break;
        }
        const Float4 upper = m_Twice ? m_Forms.max.EvaluateDoubleIntegral(t) : m_Forms.max.EvaluateIntegral(t);
        if (m_Value.minMaxState == kMinMaxCurve)
            return upper;
        const Float4 lower = m_Twice ? m_Forms.min.EvaluateDoubleIntegral(t) : m_Forms.min.EvaluateIntegral(t);
        return lower + r * (upper - lower);
    }

private:
    const MinMaxCurve& m_Value;
    bool m_Twice;
    PolynomialCurvePair m_Forms;
};

void AddFour(ParticleFloats& target, size_t i, const Float4& v)
{
    (Float4::Load(target.data() + i) + v).Store(target.data() + i);
}

// Adds the vector (x, y, z), carried by the frame when there is one, to three arrays at i.
void AddConverted(const Matrix4x4f* frame, ParticleFloats* const targets[3], Float4 x, Float4 y, Float4 z, size_t i)
{
    Convert(frame, x, y, z);
    AddFour(*targets[0], i, x);
    AddFour(*targets[1], i, y);
    AddFour(*targets[2], i, z);
}
}  // namespace

void ApplyClosedFormMotion(const ParticleSystemModules& modules, const ParticleSystemSettings& settings,
                           const ParticleSystemPlayback& playback, ParticleStore& store, const Vector3f& gravity)
{
    store.FillTail();
    const size_t end = (store.GetCount() + 3) & ~size_t(3);
    if (end == 0)
        return;
    const InitialModule& initial = modules.initial;
    // Gravity has a constant modifier on this path; down is in the system's own frame.
    Vector3f g(0, 0, 0);
    if (initial.gravityModifier.scalar != 0.0f)
        g = WorldToLocalRotation(playback.worldToLocal, gravity) * initial.gravityModifier.scalar;
    const bool spins = modules.rotation.enabled && store.hasAngularVelocity;
    const bool separateSpin = spins && modules.rotation.separateAxes && store.has3DRotation;
    const RotationModule& rotation = modules.rotation;
    const VelocityModule& velocity = modules.velocity;
    const ForceModule& force = modules.force;
    // Curve forms exist only for the modules that run.
    const MinMaxCurve flat;
    auto pick = [&](bool on, const MinMaxCurve& value) -> const MinMaxCurve& { return on ? value : flat; };
    const IntegratedValue turnZ(pick(spins, rotation.curve), false);
    const IntegratedValue turnX(pick(separateSpin, rotation.x), false), turnY(pick(separateSpin, rotation.y), false);
    const IntegratedValue driftX(pick(velocity.enabled, velocity.x), false);
    const IntegratedValue driftY(pick(velocity.enabled, velocity.y), false);
    const IntegratedValue driftZ(pick(velocity.enabled, velocity.z), false);
    const IntegratedValue pushX(pick(force.enabled, force.x), false), pushY(pick(force.enabled, force.y), false);
    const IntegratedValue pushZ(pick(force.enabled, force.z), false);
    const IntegratedValue carryX(pick(force.enabled, force.x), true), carryY(pick(force.enabled, force.y), true);
    const IntegratedValue carryZ(pick(force.enabled, force.z), true);
    const Matrix4x4f* velocityFrame = SpaceConversion(settings, playback, velocity.inWorldSpace);
    const Matrix4x4f* forceFrame = SpaceConversion(settings, playback, force.inWorldSpace);
    const Float4 half(0.5f), percent(0.01f);
    for (size_t i = 0; i < end; i += 4)
    {
        const uint32_t* seeds = store.randomSeed.data() + i;
        const Float4 t = Float4::Load(store.agePercent.data() + i) * percent;
        const Float4 lifetime = Float4(1.0f) / Float4::Load(store.invStartLifetime.data() + i);
        const Float4 age = t * lifetime;
        // Start velocity and gravity: x += v a + g a^2 / 2, v += g a.
        ParticleFloats* pos[3] = {&store.positionX, &store.positionY, &store.positionZ};
        ParticleFloats* vel[3] = {&store.velocityX, &store.velocityY, &store.velocityZ};
        const float down[3] = {g.x, g.y, g.z};
        for (int c = 0; c < 3; ++c)
        {
            const Float4 v = Float4::Load(vel[c]->data() + i);
            AddFour(*pos[c], i, v * age + half * Float4(down[c]) * age * age);
            AddFour(*vel[c], i, Float4(down[c]) * age);
        }
        Float4 avx(0.0f), avy(0.0f), avz(0.0f);
        if (velocity.enabled)
        {
            Float4 r[3] = {Float4(0.0f), Float4(0.0f), Float4(0.0f)};
            DrawsIfUsed(seeds, ParticleSalt::kVelocity, velocity.x, velocity.y, velocity.z, r);
            avx = velocity.x.EvaluateFour(t, r[0]);
            avy = velocity.y.EvaluateFour(t, r[1]);
            avz = velocity.z.EvaluateFour(t, r[2]);
            Convert(velocityFrame, avx, avy, avz);
            AddConverted(velocityFrame, pos, driftX.Evaluate(t, r[0]) * lifetime, driftY.Evaluate(t, r[1]) * lifetime,
                         driftZ.Evaluate(t, r[2]) * lifetime, i);
        }
        avx.Store(store.animatedVelocityX.data() + i);
        avy.Store(store.animatedVelocityY.data() + i);
        avz.Store(store.animatedVelocityZ.data() + i);
        if (force.enabled)
        {
            Float4 r[3] = {Float4(0.0f), Float4(0.0f), Float4(0.0f)};
            DrawsIfUsed(seeds, ParticleSalt::kForce, force.x, force.y, force.z, r);
            AddConverted(forceFrame, vel, pushX.Evaluate(t, r[0]) * lifetime, pushY.Evaluate(t, r[1]) * lifetime,
                         pushZ.Evaluate(t, r[2]) * lifetime, i);
            const Float4 squared = lifetime * lifetime;
            AddConverted(forceFrame, pos, carryX.Evaluate(t, r[0]) * squared, carryY.Evaluate(t, r[1]) * squared,
                         carryZ.Evaluate(t, r[2]) * squared, i);
        }
        if (spins)
        {
            // The spin of the age and the turn it has made since birth, the way of the particle's
            // direction draw.
            const Float4 direction = RotationFlip(seeds, initial.randomizeRotationDirection);
            const Float4 r = RandomFromSeeds(seeds, ParticleSalt::kRotation);
            (direction * rotation.curve.EvaluateFour(t, r)).Store(store.angularVelocityZ.data() + i);
            AddFour(store.rotationZ, i, direction * turnZ.Evaluate(t, r) * lifetime);
            if (separateSpin)
            {
                (direction * rotation.x.EvaluateFour(t, r)).Store(store.angularVelocityX.data() + i);
                (direction * rotation.y.EvaluateFour(t, r)).Store(store.angularVelocityY.data() + i);
                AddFour(store.rotationX, i, direction * turnX.Evaluate(t, r) * lifetime);
                AddFour(store.rotationY, i, direction * turnY.Evaluate(t, r) * lifetime);
            }
        }
    }
}
