// The shape module's emitters: where new particles start and in which direction they leave, for
// the solid shapes (sphere, hemisphere, box volume, surface and edges), the cones, circles and the
// edge with the four ways of choosing the arc or radius parameter, and the common finish of
// every group of four (direction blends, scale, emission axes, alignment, rotation axis). Also
// the module's per-step phases, reseeding and bounds estimate. Runs inside the system's update
// job; touches only the module's generator and the store it is given.
//
// Every value is computed four lanes at a time, one lane per particle of a group, with the
// polynomial and estimate forms below instead of library calls, so a given seed gives the same
// particles on every thread.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Particles/Modules/ParticleEstimates.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleStore.h"

namespace shape_emission
{
using Lanes = float[4];

constexpr float kUnitFromBits = Rand::kFloatScale;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kDegreesToTurns = 1.0f / 360.0f;

// ---- Numeric forms -----------------------------------------------------------------------

// cos(2 pi a) for an angle a in turns: a polynomial in the distance from the nearest quarter.
float CosTurns(float a)
{
    // Floats of this size are spaced 1 apart, so adding it pushes the fraction of a out and
    // subtracting it again leaves the rounded value. It takes the sign of a so that negative
    // angles round the same way.
    const float big = std::copysign(8388608.0f, a);
    // The volatile keeps an optimiser from folding the addition and the subtraction back into a.
    // For a = 0.75 the sum rounds to 8388609, so n is 1.
    volatile float rounded = a + big;  // the nearest integer, ties to even
    const float n = rounded - big;
    // x lies between -0.25 and 0.25, and the odd polynomial below is sin(2 pi x), which equals
    // cos(2 pi a). With a = 0.75, x is 0 and so is the cosine; with a = 0.5, x is -0.25 and the
    // result is about -1.
    const float x = 0.25f - std::fabs(a - n);
    const float x2 = x * x;
    return x * (6.283185f + x2 * (-41.34166f + x2 * (81.60182f + x2 * (-76.56862f + x2 * 39.657032f))));
}
float SinTurns(float a) { return CosTurns(a - 0.25f); }

// 2^y for y of at least -127.
float Exp2Poly(float y)
{
    const float k = std::floor(y);
    const float f = y - k;
    // The quadratic is 1 at f = 0 and 2 at f = 1, so the curve has no jump where y crosses a whole
    // number. For y = 1.5, k is 1 and mant about 1.4206, giving 2.841 against the true 2.828.
    const float mant = 1.0f + f * 0.6822701f + f * f * 0.31772992f;
    return std::ldexp(mant, static_cast<int>(k));
}

// cbrt(x) = 2^(log2(x) / 3) with a polynomial log2 of the mantissa.
float CbrtPoly(float x)
{
    // Zero has no logarithm, and the exponent extraction below drops the sign bit, so a negative x
    // would otherwise be taken as its absolute value.
    if (x <= 0.0f)
        return 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const float e = static_cast<float>(static_cast<int>((bits >> 23) & 0xFFu) - 127);
    // Keeping the mantissa bits and writing the exponent of 1.0 over the old one leaves a number
    // in [1, 2). Its distance from 1 feeds the log2 polynomial, while e carries the whole powers
    // of two.
    uint32_t mbits = (bits & 0x7FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mbits, 4);
    m -= 1.0f;
    const float l = e + m * 1.4379071f + m * m * (0.19438113f * m - 0.6322882f);
    // The lower limit keeps to the range Exp2Poly accepts. For x = 8, e is 3 and m is 0, so l / 3
    // is 1 and the result is exactly 2.
    return Exp2Poly(std::fmax(l / 3.0f, -127.0f));
}

// The odd polynomial fits arguments from -1 to 1, reaching pi / 4 at 1. It is not meant for larger
// ones, so Atan2Poly passes the smaller side over the larger.
float AtanPoly(float x)
{
    const float x2 = x * x;
    return x * (0.99999946f +
                x2 * (-0.3332646f +
                      x2 * (0.19881524f + x2 * (-0.13487266f + x2 * (0.08387136f + x2 * (-0.037013143f + x2 * 0.007862508f))))));
}

// atan2 with the usual signs, signed zeros included.
float Atan2Poly(float y, float x)
{
    const float ay = std::fabs(y), ax = std::fabs(x);
    float angle = 0.0f;
    // Both arguments zero would divide 0 by 0, so the angle stays 0 here and the signs alone
    // decide the result.
    if (ay != 0.0f || ax != 0.0f)
    {
        if (ay > ax)
            angle = 1.5707963267948966f - AtanPoly(ax / ay);
        else
            angle = AtanPoly(ay / ax);
    }
    // signbit also sees a negative zero, which a comparison with 0 would miss. For y = 1, x = -1
    // the first-quadrant angle is pi / 4, this mirrors it to 3 pi / 4, and the sign of y is put on
    // last.
    if (std::signbit(x))
        angle = 3.14159265358979323846f - angle;
    return std::copysign(angle, y);
}

float Trunc(float v) { return std::trunc(v); }
float Floor(float v)
{
    // Truncation goes towards zero, so it lands above v just for negative fractions: -1.5
    // truncates to -1, which is corrected to -2.
    const float t = std::trunc(v);
    return t > v ? t - 1.0f : t;
}

// range(min, max, u) = min u + max (1 - u): u = 0 gives max.
float Range(float lo, float hi, float u) { return lo * u + hi * (1.0f - u); }

// Wraps the generator by reference, so drawing advances the module's own state. One call serves
// four particles at once, and the number and order of calls decide what a seed produces: adding,
// dropping or swapping a draw changes the particles that follow.
struct Draws
{
    RandX4& random;
    void Next(Lanes& u)
    {
        // Masking to 23 bits keeps each integer exactly representable as a float, so the
        // conversion does not round.
        uint32_t bits[4];
        random.Get(bits);
        for (int j = 0; j < 4; ++j)
            u[j] = static_cast<float>(bits[j] & 0x7FFFFFu) * kUnitFromBits;
    }
    void NextBits(uint32_t (&bits)[4]) { random.Get(bits); }
};

struct Vec4
{
    Lanes x, y, z;
};

// ---- Parameter modes ---------------------------------------------------------------------

enum ParameterMode
{
    kModeRandom = 0,
    kModeLoop = 1,
    kModePingPong = 2,
    kModeEvenSpread = 3,
};

// How a group's parameters (arc angle in radians, or the edge's position in length units) are
// chosen. phase and previous are the module's phases in the parameter's units.
struct ParameterChoice
{
    float value;         // A: the arc in radians or the radius
    float step;          // Q: spread x A
    float phase, previousPhase;
    float evenDivisor;   // D of the even spread
};

// Fills one parameter per lane. The random mode takes one draw per group and the other modes take
// none, so the mode also shifts the draws that the emitters make afterwards. k0 is the group's
// position within the batch, not its index in the store.
template <int Mode>
void ChooseParameter(const ParameterChoice& c, Draws& draws, const float (&born)[4], size_t k0, Lanes& out)
{
    const float a = c.value, q = c.step;
    if constexpr (Mode == kModeRandom)
    {
        Lanes u;
        draws.Next(u);
        for (int j = 0; j < 4; ++j)
        {
            if (q > 0.0f)
            {
                const float quotient = a / q;
                // This is the quotient rounded up, so a last, incomplete step gets the same share
                // as the full ones. With a = 1 and q = 0.3 the quotient is 3.33 and m is 4; for u
                // between 0 and 1 the result is then one of 0, 0.3, 0.6 and 0.9.
                const float m = Trunc(quotient) + (quotient != Trunc(quotient) ? 1.0f : 0.0f);
                out[j] = q * Floor((q * m * (1.0f - u[j])) / q);
            }
            else
                out[j] = a * (1.0f - u[j]);
        }
    }
    else if constexpr (Mode == kModeLoop || Mode == kModePingPong)
    {
        for (int j = 0; j < 4; ++j)
        {
            // An arc of zero has nowhere to go: every mode gives 0 (the wrap divides by it).
            if (!(a > 0.0f))
            {
                out[j] = 0.0f;
                continue;
            }
            // A birth fraction of 0 gives the phase at the end of the step and 1 the phase at its
            // start, so the particles of one step are laid along the path the phase travelled
            // instead of bunching at one point.
            float p = c.phase + (c.previousPhase - c.phase) * born[j];
            if (q > 0.0f)
                p = q * Floor(p / q);
            if constexpr (Mode == kModeLoop)
            {
                // The phase is never wrapped where it is accumulated, so it is wrapped here. The
                // remainder keeps the sign of p, hence the added length for a phase running
                // backwards: a = 2 and p = -0.5 give 1.5.
                p = p - a * Trunc(p / a);
                if (p < 0.0f)
                    p += a;
                out[j] = p;
            }
            else
            {
                const float x = p * ParticleReciprocal(a);
                float m = std::fabs(x - 2.0f * Trunc(x / 2.0f));
                // The second half of each period of two lengths runs back: x = 1.25 gives
                // 0.749999. The small subtraction matters at x = 1, where m would otherwise stay 1
                // and the Floor below would throw the particle from the far end to 0.
                if (m >= 1.0f)
                    m = 2.0f - m - 0.000001f;
                out[j] = a * (m - Floor(m));
            }
        }
    }
    else
    {
        const float inverse = ParticleReciprocal(c.evenDivisor);
        for (int j = 0; j < 4; ++j)
        {
            // Position in the batch over the divisor, so no random draw is involved. The caller
            // picks the divisor according to whether the two ends of the range coincide.
            float p = a * (static_cast<float>(k0 + static_cast<size_t>(j)) * inverse);
            if (q > 0.0f)
                p = q * Floor(p / q);
            out[j] = p;
        }
    }
}

// ---- The common finish -------------------------------------------------------------------

struct FinishSettings
{
    // Each pointer is to three vectors, the images of the local x, y and z axes, so an offset o
    // becomes o.x * axes[0] + o.y * axes[1] + o.z * axes[2]. Positions and velocities have
    // separate sets. The arrays belong to the caller and must outlive the emission.
    const Vector3f* placeAxes;
    const Vector3f* directionAxes;
    Vector3f scale;
    float randomDirectionAmount;
    float sphericalDirectionAmount;
    bool alignToDirection;
    bool setRotationAxis;
};

// Lanes where mask is set take a, the others b.
__m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// Turns a group's local offsets and directions into store values. It adds to the positions already
// there and reads the stored velocity for its speed alone, so both must be filled in beforehand.
// All four lanes are written whatever the particle count, so the arrays need room for a whole
// group from index on.
void FinishEmitFour(const FinishSettings& f, ParticleStore& store, size_t index, Vec4& o, Vec4& d, Draws& draws,
                    float randomAmount)
{
    {
        const __m128 dx = _mm_loadu_ps(d.x), dy = _mm_loadu_ps(d.y), dz = _mm_loadu_ps(d.z);
        const __m128 q = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        // A direction too short to normalise becomes (1, 0, 0). Both results are computed for all
        // lanes, and the mask discards whatever the reciprocal root gave for a length near zero.
        const __m128 keep = _mm_cmpgt_ps(q, _mm_set1_ps(0.00001f));
        const __m128 inv = ParticleRsqrt4(q);
        _mm_storeu_ps(d.x, Select(keep, _mm_mul_ps(dx, inv), _mm_set1_ps(1.0f)));
        _mm_storeu_ps(d.y, Select(keep, _mm_mul_ps(dy, inv), _mm_setzero_ps()));
        _mm_storeu_ps(d.z, Select(keep, _mm_mul_ps(dz, inv), _mm_setzero_ps()));
    }
    if (randomAmount > 0.0f)
    {
        Lanes u1, u2;
        draws.Next(u1);
        draws.Next(u2);
        for (int j = 0; j < 4; ++j)
        {
            // A uniform height combined with a uniform angle covers the sphere evenly, because
            // bands of equal height have equal area. u1 = 0.5 gives z = 0 and rho = 1, a point on
            // the equator.
            const float z = 1.0f - 2.0f * u1[j];
            const float phi = 1.0f - u2[j];  // range(0, 2 pi, u2) in turns
            const float rho = ParticleSqrt(1.0f - z * z);
            // A straight blend towards the random unit vector, with no normalising afterwards. The
            // length of the result goes into the final velocity, so a partly blended particle can
            // start slower than its stored speed.
            d.x[j] += (rho * CosTurns(phi) - d.x[j]) * randomAmount;
            d.y[j] += (rho * SinTurns(phi) - d.y[j]) * randomAmount;
            d.z[j] += (z - d.z[j]) * randomAmount;
        }
    }
    if (const float s = f.sphericalDirectionAmount; s > 0.0f)
    {
        for (int j = 0; j < 4; ++j)
        {
            // The outward direction is taken from the offset before the shape scale is applied
            // below, so a stretched shape still uses the directions of the unstretched one. A
            // particle at the centre has no outward direction and uses (1, 0, 0).
            const float q = o.x[j] * o.x[j] + o.y[j] * o.y[j] + o.z[j] * o.z[j];
            float nx = 1.0f, ny = 0.0f, nz = 0.0f;
            if (q > 0.00001f)
            {
                const float inv = ParticleRsqrt(q);
                nx = o.x[j] * inv;
                ny = o.y[j] * inv;
                nz = o.z[j] * inv;
            }
            d.x[j] += (nx - d.x[j]) * s;
            d.y[j] += (ny - d.y[j]) * s;
            d.z[j] += (nz - d.z[j]) * s;
        }
    }
    const Vector3f* X = f.placeAxes;
    const Vector3f* R = f.directionAxes;
    {
        const __m128 ox = _mm_mul_ps(_mm_loadu_ps(o.x), _mm_set1_ps(f.scale.x));
        const __m128 oy = _mm_mul_ps(_mm_loadu_ps(o.y), _mm_set1_ps(f.scale.y));
        const __m128 oz = _mm_mul_ps(_mm_loadu_ps(o.z), _mm_set1_ps(f.scale.z));
        // The scaled offset is written back because the rotation axis fallback further down reads
        // it again.
        _mm_storeu_ps(o.x, ox);
        _mm_storeu_ps(o.y, oy);
        _mm_storeu_ps(o.z, oz);
        float* pos[3] = {store.positionX.data() + index, store.positionY.data() + index, store.positionZ.data() + index};
        float* vel[3] = {store.velocityX.data() + index, store.velocityY.data() + index, store.velocityZ.data() + index};
        for (int a = 0; a < 3; ++a)
        {
            const __m128 moved = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ox, _mm_set1_ps(X[0][a])), _mm_mul_ps(oy, _mm_set1_ps(X[1][a]))),
                                            _mm_mul_ps(oz, _mm_set1_ps(X[2][a])));
            _mm_storeu_ps(pos[a], _mm_add_ps(_mm_loadu_ps(pos[a]), moved));
        }
        const __m128 vx = _mm_loadu_ps(vel[0]), vy = _mm_loadu_ps(vel[1]), vz = _mm_loadu_ps(vel[2]);
        const __m128 v2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz));
        // Squared speed times its reciprocal root is the speed; the mask gives 0 for a resting
        // particle, whose reciprocal root has no finite value. With axes that change nothing, a
        // stored velocity of (0, 0, 5) and a direction of (0, 1, 0) become about (0, 5, 0).
        const __m128 v = Select(_mm_cmpgt_ps(v2, _mm_setzero_ps()), _mm_mul_ps(v2, ParticleRsqrt4(v2)), _mm_setzero_ps());
        const __m128 dx = _mm_mul_ps(_mm_loadu_ps(d.x), v), dy = _mm_mul_ps(_mm_loadu_ps(d.y), v),
                     dz = _mm_mul_ps(_mm_loadu_ps(d.z), v);
        for (int a = 0; a < 3; ++a)
            _mm_storeu_ps(vel[a], _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, _mm_set1_ps(R[0][a])), _mm_mul_ps(dy, _mm_set1_ps(R[1][a]))),
                                             _mm_mul_ps(dz, _mm_set1_ps(R[2][a]))));
    }
    if (!(store.has3DRotation && f.alignToDirection) && !(store.hasAxisOfRotation && f.setRotationAxis))
        return;
    for (int j = 0; j < 4; ++j)
    {
        const size_t p = index + static_cast<size_t>(j);
        const float ox = o.x[j], oy = o.y[j];
        if (store.has3DRotation && f.alignToDirection)
        {
            // c and s describe the heading in the xz plane, so the pitch below reduces to the
            // angle between d and that plane. A nearly vertical direction has no heading and keeps
            // the fixed c and s set above. The angles come from the shape's local direction,
            // before directionAxes is applied.
            const float h2 = d.x[j] * d.x[j] + d.z[j] * d.z[j];
            float c = 0.0f, s = d.y[j];
            if (h2 > 0.00001f)
            {
                const float inv = ParticleRsqrt(h2);
                c = d.z[j] * inv;
                s = -d.x[j] * inv;
            }
            store.rotationX[p] += Atan2Poly(-d.y[j], d.z[j] * c - d.x[j] * s);
            // The angles are added to the rotation the particle already has. A direction of (0, 0,
            // 1) adds a yaw of pi, and (1, 0, 0) adds pi / 2.
            store.rotationY[p] += Atan2Poly(-s, -c);
        }
        if (store.hasAxisOfRotation && f.setRotationAxis)
        {
            // This is the direction's xy part turned by a quarter, so the axis is perpendicular to
            // the motion: (1, 0, 0) gives the axis (0, 1, 0).
            float ax = -d.y[j], ay = d.x[j];
            if (ax * ax + ay * ay <= 0.01f)
            {
                // A direction almost along z leaves nothing to turn, as for box particles with no
                // direction blending. The offset is turned instead, which makes the axis run
                // around the shape's centre; near the centre that fails as well, and the y axis is
                // used.
                ax = -oy;
                ay = ox;
            }
            const float q = ax * ax + ay * ay;
            if (q <= 0.01f)
            {
                store.axisOfRotationX[p] = 0.0f;
                store.axisOfRotationY[p] = 1.0f;
                store.axisOfRotationZ[p] = 0.0f;
            }
            else
            {
                const float inv = ParticleRsqrt(q);
                store.axisOfRotationX[p] = ax * inv;
                store.axisOfRotationY[p] = ay * inv;
                store.axisOfRotationZ[p] = 0.0f;
            }
        }
    }
}

// ---- The emitters ------------------------------------------------------------------------

struct EmitContext
{
    // Shared by all groups of one call. The shape is const here, yet emitting still changes the
    // module, because draws refers to its generator.
    const ShapeModule& shape;
    ParticleStore& store;
    const ShapeModule::EmitTiming& timing;
    FinishSettings finish;
    size_t first, end;
    Draws draws;

    void BirthFractions(size_t index, float (&born)[4]) const
    {
        for (int j = 0; j < 4; ++j)
        {
            // Counts from the start of the batch. The first rateCount particles are spread over
            // the step; the ones after them get 0 and so take the phase at the step's end.
            const size_t i = index - first + static_cast<size_t>(j);
            born[j] = i < timing.rateCount
                          ? std::fmin(1.0f, std::fmax(0.0f, timing.fractionPerParticle *
                                                                (timing.firstParticleOffset + static_cast<float>(i))))
                          : 0.0f;
        }
    }
};

// Runs body to fill the local offsets and directions, then the common finish. The body's draws
// therefore come before the finish's in each group, and lanes the body leaves alone are zero.
template <class Body>
void ForEachGroup(EmitContext& e, float randomAmount, Body&& body)
{
    // The last group may reach past end: five particles from index 0 take groups at 0 and 4, so
    // slots 5 to 7 are written too and the generator advances as for eight particles.
    for (size_t i = e.first; i < e.end; i += 4)
    {
        Vec4 o{}, d{};
        body(i, o, d);
        FinishEmitFour(e.finish, e.store, i, o, d, e.draws, randomAmount);
    }
}

void EmitSolid(EmitContext& e, int type)
{
    const ShapeModule& s = e.shape;
    const float r = s.radius.value;
    const float hx = s.boxX * 0.5f, hy = s.boxY * 0.5f, hz = s.boxZ * 0.5f;
    ForEachGroup(e, s.randomDirectionAmount, [&](size_t, Vec4& o, Vec4& d) {
        Lanes u1, u2, u3;
        e.draws.Next(u1);
        e.draws.Next(u2);
        if (type == ShapeModule::kSphere || type == ShapeModule::kSphereSurface || type == ShapeModule::kHemisphere ||
            type == ShapeModule::kHemisphereSurface)
        {
            const bool volume = type == ShapeModule::kSphere || type == ShapeModule::kHemisphere;
            const bool half = type == ShapeModule::kHemisphere || type == ShapeModule::kHemisphereSurface;
            // The surface shapes skip this draw, so a sphere and its surface use different amounts
            // of the random sequence for the same seed.
            if (volume)
                e.draws.Next(u3);
            for (int j = 0; j < 4; ++j)
            {
                const float z = 1.0f - 2.0f * u1[j];
                const float phi = 1.0f - u2[j];
                // Volume grows with the cube of the radius, so the cube root spreads particles
                // evenly through the ball. The argument runs from 0.005 to 1, which leaves an
                // inner ball of about 17 percent of the radius empty.
                const float k = volume ? CbrtPoly(0.005f * u3[j] + (1.0f - u3[j])) : 1.0f;
                const float rho = ParticleSqrt(1.0f - z * z);
                o.x[j] = r * k * rho * CosTurns(phi);
                o.y[j] = r * k * rho * SinTurns(phi);
                // Folding the lower half up onto the upper one keeps the distribution even without
                // rejecting any point.
                o.z[j] = half ? std::fabs(r * k * z) : r * k * z;
                // The offset doubles as the outward direction, unnormalised, because the finish
                // normalises it. A radius of zero ends in the finish's (1, 0, 0) fallback.
                d.x[j] = o.x[j];
                d.y[j] = o.y[j];
                d.z[j] = o.z[j];
            }
            return;
        }
        e.draws.Next(u3);
        uint32_t axisBits[4] = {0, 0, 0, 0};
        if (type != ShapeModule::kBox)
            e.draws.NextBits(axisBits);
        for (int j = 0; j < 4; ++j)
        {
            float c[3] = {Range(-hx, hx, u1[j]), Range(-hy, hy, u2[j]), Range(-hz, hz, u3[j])};
            const float half[3] = {hx, hy, hz};
            if (type != ShapeModule::kBox)
            {
                // Each axis is equally likely whatever the box's proportions, so a thin side's
                // faces receive as many particles as a broad one's.
                const uint32_t axis = axisBits[j] % 3u;
                for (uint32_t a = 0; a < 3; ++a)
                {
                    // Fixing one coordinate puts the point on a face, fixing the other two puts it
                    // on an edge along the chosen axis. In a unit box, (0.2, -0.1, 0.4) with axis
                    // 0 becomes (0.5, -0.1, 0.4) on the surface or (0.2, -0.5, 0.5) on an edge.
                    const bool replace = type == ShapeModule::kBoxSurface ? a == axis : a != axis;
                    if (replace)
                        c[a] = std::copysign(half[a], c[a]);
                }
            }
            o.x[j] = c[0];
            o.y[j] = c[1];
            o.z[j] = c[2];
            d.x[j] = d.y[j] = 0.0f;
            d.z[j] = 1.0f;
        }
    });
}

// Serves the cones and circles, which share an angle around z. ChooseParameter runs first in each
// group, so a random arc's draw precedes the radius, length and direction draws.
template <int Mode>
void EmitArcShape(EmitContext& e, int type, const ParameterChoice& choice)
{
    const ShapeModule& s = e.shape;
    const float r = s.radius.value;
    const float alpha = s.angle * kDegreesToTurns;
    const float sinA = SinTurns(alpha), cosA = CosTurns(alpha);
    const float length = s.length;
    const float amount = s.randomDirectionAmount;
    const bool coneBase = type == ShapeModule::kConeBase || type == ShapeModule::kConeBaseRim;
    // Cone bases blend their random direction inside the body, within the cone, so the finish gets
    // 0; passing the amount on would apply it twice and let particles leave the cone.
    ForEachGroup(e, coneBase ? 0.0f : amount, [&](size_t i, Vec4& o, Vec4& d) {
        float born[4];
        e.BirthFractions(i, born);
        Lanes theta;
        ChooseParameter<Mode>(choice, e.draws, born, i - e.first, theta);
        Lanes turns, c, sn;
        for (int j = 0; j < 4; ++j)
        {
            turns[j] = theta[j] * (1.0f / kTwoPi);
            c[j] = CosTurns(turns[j]);
            sn[j] = SinTurns(turns[j]);
        }
        switch (type)
        {
        case ShapeModule::kConeBase:
        case ShapeModule::kConeBaseRim:
        {
            Lanes k = {1.0f, 1.0f, 1.0f, 1.0f};
            if (type == ShapeModule::kConeBase)
            {
                Lanes u1;
                e.draws.Next(u1);
                // A disc's area grows with the square of the radius, so the square root gives even
                // coverage. The 0.005 leaves a hole of about 7 percent of the radius in the
                // middle.
                for (int j = 0; j < 4; ++j)
                    k[j] = ParticleSqrt(0.005f * u1[j] + (1.0f - u1[j]));
            }
            Lanes bx, by, dx, dy;
            for (int j = 0; j < 4; ++j)
            {
                bx[j] = dx[j] = k[j] * c[j];
                by[j] = dy[j] = k[j] * sn[j];
            }
            if (amount > 0.0f)
            {
                Lanes u2, u3;
                e.draws.Next(u2);
                e.draws.Next(u3);
                for (int j = 0; j < 4; ++j)
                {
                    // Blends towards a second random point of the unit disc. That changes the lean
                    // alone; the start position below still uses bx and by.
                    const float phi = 1.0f - u2[j];
                    const float k2 = ParticleSqrt(0.005f * u3[j] + (1.0f - u3[j]));
                    dx[j] = bx[j] + amount * (k2 * CosTurns(phi) - bx[j]);
                    dy[j] = by[j] + amount * (k2 * SinTurns(phi) - by[j]);
                }
            }
            for (int j = 0; j < 4; ++j)
            {
                o.x[j] = r * bx[j];
                o.y[j] = r * by[j];
                o.z[j] = 0.0f;
                // The lean grows with the distance from the axis, so the paths fan out: at 45
                // degrees a rim particle leaves at the full angle, one halfway out at about 26.6
                // degrees.
                d.x[j] = sinA * dx[j];
                d.y[j] = sinA * dy[j];
                d.z[j] = cosA;
            }
            break;
        }
        case ShapeModule::kConeVolume:
        case ShapeModule::kConeSide:
        {
            Lanes k = {1.0f, 1.0f, 1.0f, 1.0f};
            if (type == ShapeModule::kConeVolume)
            {
                Lanes u1;
                e.draws.Next(u1);
                for (int j = 0; j < 4; ++j)
                    k[j] = ParticleSqrt(0.005f * u1[j] + (1.0f - u1[j]));
            }
            Lanes ul;
            e.draws.Next(ul);
            for (int j = 0; j < 4; ++j)
            {
                const float bx = k[j] * c[j], by = k[j] * sn[j];
                d.x[j] = sinA * bx;
                d.y[j] = sinA * by;
                d.z[j] = cosA;
                const float q = d.x[j] * d.x[j] + d.y[j] * d.y[j] + d.z[j] * d.z[j];
                // The direction is normalised here, before the finish does it, so that l is a true
                // distance along the particle's path. With a length of 5 and ul = 0.5 the particle
                // starts 2.5 units from the base along its own line.
                const float inv = q > 0.00001f ? ParticleRsqrt(q) : 0.0f;
                const float l = length * ul[j];
                o.x[j] = r * bx + l * d.x[j] * inv;
                o.y[j] = r * by + l * d.y[j] * inv;
                o.z[j] = l * d.z[j] * inv;
            }
            break;
        }
        case ShapeModule::kCircle:
        case ShapeModule::kCircleRim:
        {
            Lanes rho = {r, r, r, r};
            if (type == ShapeModule::kCircle)
            {
                Lanes u1;
                e.draws.Next(u1);
                // The radius itself is uniform, without a square root, so particles are denser
                // towards the centre. The lower end is a length of 0.005, not a fraction of the
                // radius, and keeps the offset, which is also the direction, from vanishing at
                // normal radii.
                for (int j = 0; j < 4; ++j)
                    rho[j] = Range(0.005f, r, u1[j]);
            }
            for (int j = 0; j < 4; ++j)
            {
                o.x[j] = d.x[j] = rho[j] * c[j];
                o.y[j] = d.y[j] = rho[j] * sn[j];
                o.z[j] = d.z[j] = 0.0f;
            }
            break;
        }
        default:
            break;
        }
    });
}

template <int Mode>
void EmitEdge(EmitContext& e, const ParameterChoice& choice)
{
    const float r = e.shape.radius.value;
    ForEachGroup(e, e.shape.randomDirectionAmount, [&](size_t i, Vec4& o, Vec4& d) {
        float born[4];
        e.BirthFractions(i, born);
        Lanes v;
        ChooseParameter<Mode>(choice, e.draws, born, i - e.first, v);
        for (int j = 0; j < 4; ++j)
        {
            // The parameter runs from 0 to the radius and is stretched to span both sides of the
            // centre: with r = 3, values of 0, 1.5 and 3 land at -3, 0 and 3. Steps of the
            // parameter are therefore doubled along the edge.
            o.x[j] = 2.0f * v[j] - r;
            o.y[j] = o.z[j] = 0.0f;
            d.x[j] = d.z[j] = 0.0f;
            d.y[j] = 1.0f;
        }
    });
}

// ---- Mesh surfaces ------------------------------------------------------------------------

// a x b / 255 to the nearest integer per byte: opaque white leaves a colour as it is.
uint32_t MultiplyBytes(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // The added 128 and the two shifts divide by 255 with rounding, without a division. For
        // 255 and 200 the product plus 128 is 51128, and the shifts give 200 back.
        const uint32_t x = ((a >> shift) & 0xFFu) * ((b >> shift) & 0xFFu) + 128u;
        out |= ((x + (x >> 8)) >> 8) << shift;
    }
    return out;
}

uint32_t PackFloatColor(const float* c)
{
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
    {
        // The clamp comes before the cast because converting an out-of-range float to an integer
        // is undefined; fmax also turns not-a-number into 0. The first component lands in the
        // lowest byte, the same layout FetchVertex builds from byte colours.
        const float v = std::fmin(1.0f, std::fmax(0.0f, c[k]));
        out |= static_cast<uint32_t>(v * 255.0f + 0.5f) << (8 * k);
    }
    return out;
}

// What one emission reads of the shared mesh data and the skin snapshot.
struct MeshSource
{
    // The pointers borrow from the shared mesh data and are valid only while that data stays alive
    // and unchanged.
    const uint8_t* positions;
    uint32_t positionStride;
    const uint8_t* normals;  // null: zero normals
    uint32_t normalStride;
    const uint8_t* colors;   // null: the sub-mesh colours
    uint32_t colorStride;
    bool floatColors;
    uint32_t vertexCount;
    const BoneInfluence* skin;  // null: no bones
    const ShapeSkinSnapshot* snapshot;
};

// Does no range check on v, so callers rely on EmitMesh having compared the largest triangle index
// with the vertex count. Without a colour channel c is left unwritten, and EmitFromMesh fills the
// colour itself.
void FetchVertex(const MeshSource& m, uint32_t v, float (&p)[3], float (&n)[3], uint32_t& c)
{
    const float* pf = reinterpret_cast<const float*>(m.positions + static_cast<size_t>(v) * m.positionStride);
    for (int k = 0; k < 3; ++k)
        p[k] = pf[k];
    if (m.normals != nullptr)
    {
        const float* nf = reinterpret_cast<const float*>(m.normals + static_cast<size_t>(v) * m.normalStride);
        for (int k = 0; k < 3; ++k)
            n[k] = nf[k];
    }
    else
        n[0] = n[1] = n[2] = 0.0f;
    if (m.colors != nullptr)
    {
        const uint8_t* at = m.colors + static_cast<size_t>(v) * m.colorStride;
        if (m.floatColors)
            c = PackFloatColor(reinterpret_cast<const float*>(at));
        else
            c = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
                (static_cast<uint32_t>(at[3]) << 24);
    }
}

// Four vertices with the snapshot's blend shapes and bones applied.
void FetchFour(const MeshSource& m, const uint32_t (&v)[4], float (&p)[4][3], float (&n)[4][3], uint32_t (&c)[4])
{
    // The order matters: blend shapes work on the mesh's rest pose, and the bones then move the
    // deformed vertices.
    for (int j = 0; j < 4; ++j)
        FetchVertex(m, v[j], p[j], n[j], c[j]);
    const ShapeSkinSnapshot* snap = m.snapshot;
    if (snap == nullptr)
        return;
    if (snap->HasBlendShapes())
    {
        float pos[12], nor[12];
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k)
            {
                // The blend shape code takes the values grouped by component, four x, then four y,
                // then four z: the y of vertex 2 sits at index 6.
                pos[k * 4 + j] = p[j][k];
                nor[k * 4 + j] = n[j][k];
            }
        BlendShapeInput input;
        input.vertexCount = m.vertexCount;
        input.hasNormals = m.normals != nullptr;
        input.weights = snap->weights.data();
        input.weightCount = static_cast<uint32_t>(snap->weights.size());
        input.shapes = &snap->shapes;
        ApplyBlendShapesToFourVertices(input, v, pos, m.normals != nullptr ? nor : nullptr);
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k)
            {
                p[j][k] = pos[k * 4 + j];
                n[j][k] = nor[k * 4 + j];
            }
    }
    if (m.skin == nullptr || snap->skinMatrices.empty())
        return;
    const size_t boneCount = snap->skinMatrices.size();
    for (int j = 0; j < 4; ++j)
    {
        const BoneInfluence& influence = m.skin[v[j]];
        const int bones = snap->bonesPerVertex;
        float blended[16] = {};
        for (int b = 0; b < bones && b < 4; ++b)
        {
            const int32_t index = influence.boneIndex[b];
            if (index < 0 || static_cast<size_t>(index) >= boneCount)
                continue;  // an influence past the snapshot's bones adds nothing
            // With one bone per vertex the stored weight is ignored and the bone counts fully.
            const float w = bones == 1 ? 1.0f : influence.weight[b];
            const float* mm = snap->skinMatrices[static_cast<size_t>(index)].m_Data;
            for (int e = 0; e < 16; ++e)
                blended[e] += w * mm[e];
        }
        const float x = p[j][0], y = p[j][1], z = p[j][2];
        const float nx = n[j][0], ny = n[j][1], nz = n[j][2];
        for (int r = 0; r < 3; ++r)
        {
            // The matrix is stored by columns, so elements 12 to 14 are the translation. Normals
            // leave it out, since they are directions, and are not normalised after blending.
            p[j][r] = blended[r] * x + blended[r + 4] * y + blended[r + 8] * z + blended[r + 12];
            n[j][r] = blended[r] * nx + blended[r + 4] * ny + blended[r + 8] * nz;
        }
    }
}

uint32_t ScaleBytes(uint32_t c, uint32_t weight)
{
    // The multiplication copies the weight into all four bytes, so 128 becomes 0x80808080. It must
    // not exceed 255, or it would spill into the neighbouring bytes.
    return MultiplyBytes(c, weight * 0x01010101u);
}

uint32_t AddBytesSaturated(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<uint32_t>(((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu), 255u) << shift;
    return out;
}

// Placement 0 puts particles on triangle corners, 1 on triangle edges and 2 anywhere on the
// triangles. The mesh normal becomes the direction. The triangle table must not be empty, since
// the corner case takes a remainder by its size.
template <int Placement>
void EmitFromMesh(EmitContext& e, const MeshSource& m)
{
    const ShapeModule& s = e.shape;
    const ShapeTriangle* table = s.triangles.data();
    const size_t count = s.triangles.size();
    const float scale = s.meshScale, offset = s.meshNormalOffset;
    ForEachGroup(e, s.randomDirectionAmount, [&](size_t i, Vec4& o, Vec4& d) {
        size_t chosen[4];
        float w[4][3];
        uint32_t corner[4] = {0, 0, 0, 0};
        if constexpr (Placement == 0)
        {
            uint32_t tri[4], cor[4];
            e.draws.NextBits(tri);
            e.draws.NextBits(cor);
            for (int j = 0; j < 4; ++j)
            {
                // Triangles are picked here without regard to area, so a vertex shared by many
                // triangles is chosen more often.
                chosen[j] = tri[j] % count;
                corner[j] = cor[j] % 3u;
            }
        }
        else
        {
            Lanes u;
            e.draws.Next(u);
            // The first running sum at or above the target; none (float error): the last.
            const float* sums = s.cumulativeAreas.data();
            for (int j = 0; j < 4; ++j)
            {
                // Larger triangles cover a longer stretch of the running sums and are hit in
                // proportion. With areas 1, 3 and 4 the sums are 1, 4 and 8; u = 0.75 gives a
                // target of 2, which selects the second triangle.
                const float target = s.totalArea * (1.0f - u[j]);
                const size_t at = static_cast<size_t>(std::lower_bound(sums, sums + count, target) - sums);
                chosen[j] = at < count ? at : count - 1;
            }
            if constexpr (Placement == 1)
            {
                Lanes u2;
                e.draws.Next(u2);
                for (int j = 0; j < 4; ++j)
                {
                    // q walks once around the triangle, one unit per edge: 0.5 is midway between
                    // corners 0 and 1, 1.5 midway between 1 and 2, 2.5 midway between 2 and 0.
                    // Each edge gets a third of the particles whatever its length.
                    const float q = 3.0f * (1.0f - u2[j]);
                    const auto clamp01 = [](float x) { return std::fmin(1.0f, std::fmax(0.0f, x)); };
                    w[j][0] = clamp01(q - 2.0f) + clamp01(1.0f - q);
                    w[j][1] = clamp01(q) - clamp01(q - 1.0f);
                    w[j][2] = clamp01(q - 1.0f) - clamp01(q - 2.0f);
                }
            }
            else
            {
                Lanes a, b;
                e.draws.Next(a);
                e.draws.Next(b);
                for (int j = 0; j < 4; ++j)
                {
                    float wa = a[j], wb = b[j];
                    // Two uniform weights fill a parallelogram; folding the outer half back keeps
                    // the triangle evenly covered. Weights of 0.7 and 0.6 become 0.3 and 0.4,
                    // leaving 0.3 for the third corner.
                    if (wa + wb > 1.0f)
                    {
                        wa = 1.0f - wa;
                        wb = 1.0f - wb;
                    }
                    w[j][0] = wa;
                    w[j][1] = wb;
                    w[j][2] = 1.0f - wa - wb;
                }
            }
        }
        uint32_t colors[4];
        if constexpr (Placement == 0)
        {
            uint32_t v[4];
            for (int j = 0; j < 4; ++j)
            {
                const ShapeTriangle& t = table[chosen[j]];
                v[j] = corner[j] == 0 ? t.index0 : corner[j] == 1 ? t.index1 : t.index2;
            }
            float p[4][3], n[4][3];
            FetchFour(m, v, p, n, colors);
            for (int j = 0; j < 4; ++j)
            {
                o.x[j] = p[j][0]; o.y[j] = p[j][1]; o.z[j] = p[j][2];
                d.x[j] = n[j][0]; d.y[j] = n[j][1]; d.z[j] = n[j][2];
            }
        }
        else
        {
            float p[3][4][3], n[3][4][3];
            uint32_t c[3][4];
            for (int k = 0; k < 3; ++k)
            {
                uint32_t v[4];
                for (int j = 0; j < 4; ++j)
                {
                    const ShapeTriangle& t = table[chosen[j]];
                    v[j] = k == 0 ? t.index0 : k == 1 ? t.index1 : t.index2;
                }
                // Corners are fetched already deformed and blended afterwards, so the particle
                // lies on the triangle as the snapshot poses it.
                FetchFour(m, v, p[k], n[k], c[k]);
            }
            for (int j = 0; j < 4; ++j)
            {
                float* op[3] = {o.x, o.y, o.z};
                float* dp[3] = {d.x, d.y, d.z};
                for (int a = 0; a < 3; ++a)
                {
                    op[a][j] = w[j][0] * p[0][j][a] + w[j][1] * p[1][j][a] + w[j][2] * p[2][j][a];
                    dp[a][j] = w[j][0] * n[0][j][a] + w[j][1] * n[1][j][a] + w[j][2] * n[2][j][a];
                }
                if (m.colors != nullptr)
                {
                    uint32_t sum = 0;
                    for (int k = 0; k < 3; ++k)
                    {
                        // Rounding down keeps the three byte weights from adding up to more than
                        // 255, and the fmax absorbs a third weight that float error made slightly
                        // negative, which could not be cast to unsigned.
                        const uint32_t weight = static_cast<uint32_t>(std::floor(std::fmax(0.0f, w[j][k]) * 255.0f));
                        sum = AddBytesSaturated(sum, ScaleBytes(c[k][j], weight));
                    }
                    colors[j] = sum;
                }
            }
        }
        for (int j = 0; j < 4; ++j)
        {
            if (m.colors == nullptr)
                colors[j] = s.subMeshColors.empty() ? 0xFFFFFFFFu : s.subMeshColors[table[chosen[j]].subMeshOrdinal];
            const size_t p = i + static_cast<size_t>(j);
            if (colors[j] != 0xFFFFFFFFu)  // opaque white leaves the colour as it is
                e.store.color[p] = MultiplyBytes(e.store.color[p], colors[j]);
            // d still holds the mesh normal as fetched, because the finish normalises it later.
            // The offset along it is therefore scaled by the normal's own length, but not by
            // meshScale.
            o.x[j] = scale * o.x[j] + offset * d.x[j];
            o.y[j] = scale * o.y[j] + offset * d.y[j];
            o.z[j] = scale * o.z[j] + offset * d.z[j];
        }
    });
}

// Accepts a channel with more components than asked for, but requires the exact format. The
// outputs are written only on success, so a caller can try one format after another on the same
// fields.
bool ChannelOf(const VertexData& data, int32_t channel, uint8_t format, uint32_t dimension, const uint8_t*& at,
               uint32_t& stride)
{
    const ChannelInfo& info = data.GetChannel(channel);
    if (info.format != format || info.dimension < dimension)
        return false;
    const VertexChannelPointer pointer = data.GetChannelPointer(channel, 0);
    if (pointer.data == nullptr)
        return false;
    at = pointer.data;
    stride = pointer.stride;
    return true;
}

void EmitMesh(EmitContext& e)
{
    const ShapeModule& s = e.shape;
    const SharedMeshData& shared = *s.sharedMeshData;
    const VertexData& vertices = shared.m_VertexData;
    MeshSource m{};
    m.vertexCount = vertices.GetVertexCount();
    if (!ChannelOf(vertices, kVertexChannelPosition, kChannelFormatFloat, 3, m.positions, m.positionStride))
        return;
    // The table was built from the mesh as it was; nothing past this snapshot's vertices is read.
    if (s.maxTriangleIndex >= m.vertexCount)
        return;
    if (!ChannelOf(vertices, kVertexChannelNormal, kChannelFormatFloat, 3, m.normals, m.normalStride))
        m.normals = nullptr;
    if (s.useMeshColors)
    {
        if (ChannelOf(vertices, kVertexChannelColor, kChannelFormatFloat, 4, m.colors, m.colorStride))
            m.floatColors = true;
        else if (!ChannelOf(vertices, kVertexChannelColor, kChannelFormatUNorm8, 4, m.colors, m.colorStride))
            m.colors = nullptr;
    }
    // EmitFromMesh searches as many sums as there are triangles, so a shorter table would be read
    // past its end. The check applies to every placement, corners included.
    if (s.cumulativeAreas.size() != s.triangles.size())
        return;
    m.snapshot = s.skinSnapshot;
    // Influences are looked up by vertex number, so a skin array of any other size is ignored and
    // the mesh is emitted without bones.
    if (m.snapshot != nullptr && shared.m_Skin.size() == m.vertexCount)
        m.skin = shared.m_Skin.data();
    switch (s.placementMode)
    {
    case 0: EmitFromMesh<0>(e, m); break;
    case 1: EmitFromMesh<1>(e, m); break;
    case 2: EmitFromMesh<2>(e, m); break;
    default: break;
    }
}

// Turns the run-time mode into a compile-time constant, so the choice is made once per call and
// not in each lane. Values outside the named modes fall through to the even spread.
template <class F>
void ByMode(int32_t mode, F&& f)
{
    switch (mode)
    {
    case kModeRandom: f(std::integral_constant<int, kModeRandom>()); break;
    case kModeLoop: f(std::integral_constant<int, kModeLoop>()); break;
    case kModePingPong: f(std::integral_constant<int, kModePingPong>()); break;
    default: f(std::integral_constant<int, kModeEvenSpread>()); break;
    }
}
}  // namespace shape_emission

void ShapeModule::Update(float t, float step)
{
    using namespace shape_emission;
    const Float4 top(1.0f);
    // The old phase is saved before the advance, so the pair brackets exactly this step for
    // ChooseParameter to interpolate. The radius phase is in length units, the arc phase in turns:
    // a speed of 0.5 over a step of 0.1 adds 0.05 turns, or 18 degrees.
    previousRadiusPhase = radiusPhase;
    radiusPhase += step * radius.speed.EvaluateFour(Float4(t), top)[0];
    previousArcPhase = arcPhase;
    arcPhase += step * arc.speed.EvaluateFour(Float4(t), top)[0];
}

void ShapeModule::ResetRandom(uint32_t seed)
{
    random.SetSeed(seed);
    // Setting the previous phases along with the current ones keeps the next emission from being
    // smeared between an old phase and zero.
    radiusPhase = previousRadiusPhase = arcPhase = previousArcPhase = 0.0f;
}

// Takes a box around the start positions, widens it by a box of possible directions times the
// distance travelled, and returns it in the shape's own axes. travel holds the near distance, then
// the far one, and may be changed for the caller.
void ShapeModule::CalculateBounds(Vector3f& outMin, Vector3f& outMax, const Vector3f& scale, float travel[2]) const
{
    using namespace shape_emission;
    const float r = radius.value;
    const float alpha = angle / 360.0f * kTwoPi;
    Vector3f lo, hi;
    switch (type)
    {
    case kSphere:
    case kSphereSurface: lo = Vector3f(-r, -r, -r); hi = Vector3f(r, r, r); break;
    case kHemisphere:
    case kHemisphereSurface: lo = Vector3f(-r, -r, 0); hi = Vector3f(r, r, r); break;
    case kConeBase:
    case kConeBaseRim: lo = Vector3f(-r, -r, -0.0f); hi = Vector3f(r, r, 0); break;
    case kConeVolume:
    case kConeSide:
    {
        // The far end of the cone is its widest part. For a radius of 1, a length of 5 and 30
        // degrees, s is 3.5 and the height about 4.33.
        const float s = r + length * std::sin(alpha);
        lo = Vector3f(-s, -s, -0.0f);
        hi = Vector3f(s, s, length * std::cos(alpha));
        break;
    }
    case kCircle:
    case kCircleRim: lo = Vector3f(-r, -r, -0.1f); hi = Vector3f(r, r, 0.1f); break;
    case kEdge: lo = Vector3f(-r, -0.1f, -0.1f); hi = Vector3f(r, 0.1f, 0.1f); break;
    case kMesh:
    case kMeshRenderer:
    case kSkinnedMeshRenderer:
        lo = cachedBounds.GetMin();
        hi = cachedBounds.GetMax();
        break;
    default:  // the boxes
        lo = Vector3f(-boxX, -boxY, -boxZ) * 0.5f;
        hi = Vector3f(boxX, boxY, boxZ) * 0.5f;
        break;
    }
    lo = Vector3f(lo.x * scale.x, lo.y * scale.y, lo.z * scale.z);
    hi = Vector3f(hi.x * scale.x, hi.y * scale.y, hi.z * scale.z);
    const float sa = std::sin(alpha);
    Vector3f dmin, dmax;
    const bool cone = type == kConeBase || type == kConeBaseRim || type == kConeVolume || type == kConeSide;
    // Random blending can send particles anywhere, except from the cone bases, where EmitArcShape
    // keeps the blend within the cone. Their directions are handled by the next case.
    if (randomDirectionAmount > 0.0f && type != kConeBase && type != kConeBaseRim)
    {
        dmin = Vector3f(-1, -1, -1);
        dmax = Vector3f(1, 1, 1);
    }
    else if (cone)
    {
        dmin = Vector3f(-sa, -sa, 0);
        dmax = Vector3f(sa, sa, 1);
    }
    else if (type == kHemisphere || type == kHemisphereSurface)
    {
        dmin = Vector3f(-1, -1, 0);
        dmax = Vector3f(1, 1, 1);
    }
    else if (type == kBox || type == kBoxSurface || type == kBoxEdge)
    {
        dmin = Vector3f(0, 0, 0);
        dmax = Vector3f(0, 0, 1);
    }
    else if (type == kEdge)
    {
        dmin = Vector3f(0, 0, 0);
        dmax = Vector3f(0, 1, 0);
    }
    else
    {
        dmin = Vector3f(-1, -1, -1);
        dmax = Vector3f(1, 1, 1);
    }
    if (randomDirectionAmount > 0.0f)
    {
        // Once directions are random, a negative distance reaches just as far as a positive one.
        // The change is made in the caller's array.
        travel[0] = std::fabs(travel[0]);
        travel[1] = std::fabs(travel[1]);
    }
    const float far = travel[1], near = travel[0];
    for (int a = 0; a < 3; ++a)
    {
        // Comparing with the unwidened side keeps the start positions inside even when the far
        // distance is negative. A sphere of radius 1 with a far distance of 5 gets -6 to 6.
        float mn = std::fmin(lo[a] + dmin[a] * far, lo[a]);
        float mx = std::fmax(hi[a] + dmax[a] * far, hi[a]);
        // The near distance is measured from the origin. Both ends of the direction range are
        // tried because a negative distance swaps them: a hemisphere with -2 reaches down to -2 in
        // z.
        mn = std::fmin(mn, std::fmin(dmin[a] * near, dmax[a] * near));
        mx = std::fmax(mx, std::fmax(dmin[a] * near, dmax[a] * near));
        outMin[a] = mn;
        outMax[a] = mx;
    }
}

// Entry point for the particles in [first, end), whose start positions and speeds must already be
// in the store. Every early return leaves both the store and the generator untouched.
void ShapeModule::ApplyToNewParticles(ParticleStore& store, const EmitTiming& timing, const Vector3f placeAxes[3],
                                      const Vector3f directionAxes[3], const Vector3f& scale, size_t first,
                                      size_t end, bool setRotationAxis, size_t batchCount)
{
    using namespace shape_emission;
    // As an unsigned number a negative type becomes very large, so the single comparison with
    // kBoxEdge below rejects it too.
    const uint32_t shapeType = static_cast<uint32_t>(type);
    const bool meshType = shapeType == kMesh || shapeType == kMeshRenderer || shapeType == kSkinnedMeshRenderer;
    if (meshType && (cachedMesh == nullptr || sharedMeshData == nullptr || triangles.empty() || skinRefused))
        return;
    if (shapeType > kBoxEdge || first >= end)
        return;
    EmitContext e{*this,
                  store,
                  timing,
                  FinishSettings{placeAxes, directionAxes, scale, randomDirectionAmount, sphericalDirectionAmount,
                                 alignToDirection, setRotationAxis},
                  first,
                  end,
                  Draws{random}};
    const float n = static_cast<float>(batchCount);
    switch (shapeType)
    {
    case kMesh:
    case kMeshRenderer:
    case kSkinnedMeshRenderer:
        EmitMesh(e);
        break;
    case kSphere:
    case kSphereSurface:
    case kHemisphere:
    case kHemisphereSurface:
    case kBox:
    case kBoxSurface:
    case kBoxEdge:
        EmitSolid(e, static_cast<int>(shapeType));
        break;
    case kEdge:
    {
        const ParameterChoice choice{radius.value, radius.spread * radius.value, radiusPhase, previousRadiusPhase,
                                     batchCount <= 1 ? 1.0f : n - 1.0f};
        ByMode(radius.mode, [&](auto mode) { EmitEdge<decltype(mode)::value>(e, choice); });
        break;
    }
    default:
    {
        const float a = arc.value / 360.0f * kTwoPi;
        // On a full circle the ends coincide, so dividing by the whole count avoids doubling up:
        // four particles sit at 0, 90, 180 and 270 degrees. An open arc of 180 degrees with five
        // particles divides by 4 and fills both ends.
        const float divisor = arc.value == 360.0f ? n : (batchCount <= 1 ? 1.0f : n - 1.0f);
        // The module keeps arc phases in turns, while ChooseParameter needs the phase, the arc and
        // the step in one unit, radians here.
        const ParameterChoice choice{a, arc.spread * a, kTwoPi * arcPhase, kTwoPi * previousArcPhase, divisor};
        ByMode(arc.mode, [&](auto mode) { EmitArcShape<decltype(mode)::value>(e, static_cast<int>(shapeType), choice); });
        break;
    }
    }
}
