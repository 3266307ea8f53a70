// The noise module's step: the scroll, the split of a range into jobs of at most 500 particles on
// the job queue, and in each job the curl of three fractal gradient-noise samples with analytic
// derivatives, shaped by strength, damping and remap, added to the animated velocities. Jobs
// write only the animated velocity of their own range, whose bounds fall on groups of four.
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ParticleSystemSettings.h"
#include "Runtime/Particles/ParticleStore.h"

namespace particle_noise
{
// The permutation of improved gradient noise, twice.
constexpr int32_t kPermutationBase[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct NoiseTables
{
    // Stored twice in a row so the nested lookups need no wrap: the largest index formed is 255 +
    // 255 + 1 = 511, the last entry.
    int32_t perm[512];
    NoiseTables()
    {
        for (int i = 0; i < 512; ++i)
            perm[i] = kPermutationBase[i & 255];
    }
};
const NoiseTables& Tables()
{
    static const NoiseTables tables;
    return tables;
}

constexpr float kGradients1D[2] = {1.0f, -1.0f};
constexpr float kHalfRoot = 0.70710677f;
constexpr float kGradients2D[8][2] = {{1, 0},  {-1, 0}, {0, 1}, {0, -1}, {kHalfRoot, kHalfRoot}, {-kHalfRoot, kHalfRoot},
                                      {kHalfRoot, -kHalfRoot}, {-kHalfRoot, -kHalfRoot}};
// Sixteen entries let four hash bits pick one directly: the twelve edge directions of a cube, then
// four of them again.
constexpr float kGradients3D[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                       {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
                                       {1, 1, 0},  {-1, 1, 0},  {0, -1, 1}, {0, -1, -1}};
constexpr uint32_t kNoiseSeedOffset = 0x3EDCBA94u;
constexpr size_t kParticlesPerJob = 500;
constexpr size_t kJobsOnStack = 41;

// 6u^5 - 15u^4 + 10u^3, with zero slope at 0 and 1 so neighbouring cells join smoothly.
// FadeDerivative must stay its exact derivative, 30u^2(u - 1)^2, or the analytic derivatives stop
// matching the noise.
float Fade(float u) { return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f); }
float FadeDerivative(float u) { return 30.0f * u * u * (u * (u - 2.0f) + 1.0f); }

// Lattice cell and fraction of a scaled coordinate.
void Lattice(float coordinate, float g, int32_t& index, float& fraction)
{
    const float q = coordinate * g;
    // Truncation rounds toward zero, so a negative non-integer needs one less to become its floor:
    // q = -1.25 gives i = -2, fraction 0.75 and index -2 & 255 = 254.
    float i = std::trunc(q);
    if (i > q)
        i -= 1.0f;
    fraction = q - i;
    index = static_cast<int32_t>(static_cast<int64_t>(i) & 255);
}

// (d/dfirst, d/dsecond) of one noise sample of dimension D at frequency g.
template <int D>
void GradientNoiseDerivative(const float* p, float g, float& d1, float& d2)
{
    const int32_t* P = Tables().perm;
    if constexpr (D == 1)
    {
        int32_t I;
        float u;
        Lattice(p[0], g, I, u);
        const float g0 = kGradients1D[P[I] & 1], g1 = kGradients1D[P[I + 1] & 1];
        const float e0 = g0 * u, e1 = g1 * (u - 1.0f);
        // Product rule on e0 + Fade(u) * (e1 - e0). With g0 = 1, g1 = -1 and u = 0.5, e0 and e1
        // are both 0.5 and dn = 1 - 1 + 0 = 0, the top of the bump.
        const float dn = g0 + Fade(u) * (g1 - g0) + FadeDerivative(u) * (e1 - e0);
        d1 = 2.0f * g * dn;
        d2 = 0.0f;
    }
    else if constexpr (D == 2)
    {
        int32_t ix, iy;
        float ux, uy;
        Lattice(p[0], g, ix, ux);
        Lattice(p[1], g, iy, uy);
        const int32_t A = P[ix], B = P[ix + 1];
        const float* g00 = kGradients2D[P[A + iy] & 7];
        const float* g10 = kGradients2D[P[B + iy] & 7];
        const float* g01 = kGradients2D[P[A + iy + 1] & 7];
        const float* g11 = kGradients2D[P[B + iy + 1] & 7];
        const float c00 = g00[0] * ux + g00[1] * uy;
        const float c10 = g10[0] * (ux - 1.0f) + g10[1] * uy;
        const float c01 = g01[0] * ux + g01[1] * (uy - 1.0f);
        const float c11 = g11[0] * (ux - 1.0f) + g11[1] * (uy - 1.0f);
        const float fx = Fade(ux), fy = Fade(uy);
        // The blended value is c00 + fx * k1 + fy * k2 + fx * fy * k3. Its derivative has two
        // parts: the corner gradients blended with the same weights (G), and the slope of the
        // fades times these differences.
        const float k1 = c10 - c00, k2 = c01 - c00, k3 = c00 - c10 - c01 + c11;
        float G[2];
        for (int a = 0; a < 2; ++a)
            G[a] = g00[a] + fx * (g10[a] - g00[a]) + fy * ((g01[a] - g00[a]) + fx * (g00[a] - g10[a] - g01[a] + g11[a]));
        const float dx = G[0] + FadeDerivative(ux) * (k1 + fy * k3);
        const float dy = G[1] + FadeDerivative(uy) * (k2 + fx * k3);
        constexpr float kRoot2 = 1.4142135f;
        d1 = kRoot2 * g * dx;
        d2 = kRoot2 * g * dy;
    }
    else
    {
        int32_t ix, iy, iz;
        float ux, uy, uz;
        Lattice(p[0], g, ix, ux);
        Lattice(p[1], g, iy, uy);
        Lattice(p[2], g, iz, uz);
        const int32_t A = P[ix], B = P[ix + 1];
        const int32_t AA = P[A + iy], BA = P[B + iy], AB = P[A + iy + 1], BB = P[B + iy + 1];
        const int32_t h[2][2][2] = {{{P[AA + iz], P[AA + iz + 1]}, {P[AB + iz], P[AB + iz + 1]}},
                                    {{P[BA + iz], P[BA + iz + 1]}, {P[BB + iz], P[BB + iz + 1]}}};
        float c[2][2][2];
        const float* gr[2][2][2];
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                for (int e = 0; e < 2; ++e)
                {
                    const float* v = kGradients3D[h[a][b][e] & 15];
                    gr[a][b][e] = v;
                    c[a][b][e] = v[0] * (ux - a) + v[1] * (uy - b) + v[2] * (uz - e);
                }
        const float fx = Fade(ux), fy = Fade(uy), fz = Fade(uz);
        // Coefficients of the trilinear blend: k4 belongs to fx * fy, k5 to fy * fz, k6 to fx * fz
        // and k7 to all three. The term in fz alone is absent because no z derivative is computed.
        const float k1 = c[1][0][0] - c[0][0][0], k2 = c[0][1][0] - c[0][0][0];
        const float k4 = c[0][0][0] - c[1][0][0] - c[0][1][0] + c[1][1][0];
        const float k5 = c[0][0][0] - c[0][1][0] - c[0][0][1] + c[0][1][1];
        const float k6 = c[0][0][0] - c[1][0][0] - c[0][0][1] + c[1][0][1];
        const float k7 = -c[0][0][0] + c[1][0][0] + c[0][1][0] - c[1][1][0] + c[0][0][1] - c[1][0][1] - c[0][1][1] +
                         c[1][1][1];
        float G[2];
        for (int a = 0; a < 2; ++a)
        {
            const float x00 = gr[0][0][0][a] + fx * (gr[1][0][0][a] - gr[0][0][0][a]);
            const float x10 = gr[0][1][0][a] + fx * (gr[1][1][0][a] - gr[0][1][0][a]);
            const float x01 = gr[0][0][1][a] + fx * (gr[1][0][1][a] - gr[0][0][1][a]);
            const float x11 = gr[0][1][1][a] + fx * (gr[1][1][1][a] - gr[0][1][1][a]);
            const float y0 = x00 + fy * (x10 - x00), y1 = x01 + fy * (x11 - x01);
            G[a] = y0 + fz * (y1 - y0);
        }
        d1 = g * (G[0] + FadeDerivative(ux) * (k1 + fy * k4 + fz * k6 + fy * fz * k7));
        d2 = g * (G[1] + FadeDerivative(uy) * (k2 + fx * k4 + fz * k5 + fx * fz * k7));
    }
}

template <int D>
void FractalNoiseDerivative(const float* p, float f, int32_t octaves, float scale, float multiplier, float& d1, float& d2)
{
    float a1, a2;
    GradientNoiseDerivative<D>(p, f, a1, a2);
    // Dividing by the summed amplitudes makes the result a weighted mean: multiplier 0.5 with
    // three octaves gives 1 + 0.5 + 0.25 = 1.75. An octave count of 1 or less leaves the first
    // sample alone.
    float weight = 1.0f, amplitude = 1.0f, g = f;
    for (int32_t o = 1; o < octaves; ++o)
    {
        g *= scale;
        amplitude *= multiplier;
        weight += amplitude;
        float b1, b2;
        GradientNoiseDerivative<D>(p, g, b1, b2);
        a1 += amplitude * b1;
        a2 += amplitude * b2;
    }
    d1 = a1 / weight;
    d2 = a2 / weight;
}

// One job's half-open range. The pointers are borrowed, so module and store must outlive the job.
struct NoiseJobData
{
    const NoiseModule* module;
    ParticleStore* store;
    size_t first, end;
    Vector3f offsets;
};

template <int D, bool SeparateAxes>
void RunNoiseJob(const NoiseJobData& job)
{
    const NoiseModule& m = *job.module;
    ParticleStore& store = *job.store;
    // The floor keeps 1 / f and 0.5 / f finite when the frequency is zero or negative.
    const float f = std::fmax(m.frequency, 0.00001f);
    // The derivatives carry a factor f from the chain rule; damping divides it out, so f = 2
    // halves the strength.
    const float damp = m.damping ? 1.0f / f : 1.0f;
    const float s = m.scrollOffset;
    const Float4 top(1.0f);
    // Works on whole groups: if the range's length is not a multiple of four, the last pass
    // touches up to three entries past end, so the arrays must be padded that far.
    for (size_t i = job.first; i < job.end; i += 4)
    {
        const Float4 t = Float4::Load(store.agePercent.data() + i) * Float4(0.01f);
        Float4 rx, ry, rz;
        for (int j = 0; j < 4; ++j)
        {
            // Reseeding from the particle's seed repeats the same random factors step after step,
            // whichever job runs it. x is drawn first, so it is the same with or without separate
            // axes.
            Rand r(store.randomSeed[i + j] + kNoiseSeedOffset);
            rx[j] = r.GetFloat();
            if constexpr (SeparateAxes)
            {
                ry[j] = r.GetFloat();
                rz[j] = r.GetFloat();
            }
        }
        const Float4 sx = m.strength.EvaluateFour(t, rx) * Float4(damp);
        const Float4 sy = SeparateAxes ? m.strengthY.EvaluateFour(t, ry) * Float4(damp) : sx;
        const Float4 sz = SeparateAxes ? m.strengthZ.EvaluateFour(t, rz) * Float4(damp) : sx;
        Float4 v[3];
        for (int j = 0; j < 4; ++j)
        {
            const size_t p = i + static_cast<size_t>(j);
            const float x1 = store.positionX[p] + job.offsets.x, y1 = store.positionY[p] + job.offsets.y,
                        z1 = store.positionZ[p] + job.offsets.z;
            const float x2 = x1 + 100.0f;
            // One row per potential (x, y, z), its coordinates permuted so that the two
            // derivatives the curl needs fall on the first two entries: row 0 by z and y, row 1 by
            // x and z, row 2 by y and x.
            float samples[3][3] = {{z1, y1, x1}, {x2, z1, y1}, {y1, x2, z1}};
            float d1[3], d2[3];
            for (int k = 0; k < 3; ++k)
            {
                // Scrolls the last coordinate the chosen dimension reads; a fixed entry 2 would
                // have no effect in 1D or 2D.
                samples[k][D - 1] += s;
                FractalNoiseDerivative<D>(samples[k], f, m.octaves, m.octaveScale, m.octaveMultiplier, d1[k], d2[k]);
            }
            // The curl: x is dPz/dy - dPy/dz, and y and z follow in rotation. A curl has no
            // divergence, so before strength and remap the field swirls particles instead of
            // gathering them.
            v[0][j] = d1[2] - d2[1];
            v[1][j] = d1[0] - d2[2];
            v[2][j] = d1[1] - d2[0];
        }
        if (m.remapEnabled)
        {
            const MinMaxCurve* curves[3] = {&m.remap, SeparateAxes ? &m.remapY : &m.remap, SeparateAxes ? &m.remapZ : &m.remap};
            for (int c = 0; c < 3; ++c)
            {
                Float4 u;
                // Maps -2f..2f to 0..1 and clamps beyond: with f = 0.5, v = 0.5 gives 0.75. The
                // curve's result is scaled by 2f but not recentred, so a curve must return signed
                // values to push both ways.
                for (int j = 0; j < 4; ++j)
                    u[j] = std::fmin(1.0f, std::fmax(0.0f, (v[c][j] * (0.5f / f)) * 0.5f + 0.5f));
                v[c] = curves[c]->EvaluateFour(u, top) * Float4(2.0f * f);
            }
        }
        (Float4::Load(store.animatedVelocityX.data() + i) + sx * v[0]).Store(store.animatedVelocityX.data() + i);
        (Float4::Load(store.animatedVelocityY.data() + i) + sy * v[1]).Store(store.animatedVelocityY.data() + i);
        (Float4::Load(store.animatedVelocityZ.data() + i) + sz * v[2]).Store(store.animatedVelocityZ.data() + i);
    }
}

using NoiseJobBody = void (*)(const NoiseJobData&);

struct NoiseBatch
{
    NoiseJobBody body;
    const NoiseJobData* jobs;
};

// Queue index 0 means job 1, because Update runs job 0 itself.
void RunQueuedNoiseJob(void* userData, unsigned index)
{
    const NoiseBatch& batch = *static_cast<const NoiseBatch*>(userData);
    batch.body(batch.jobs[index + 1]);
}

template <int D>
NoiseJobBody PickBody(bool separate)
{
    return separate ? &RunNoiseJob<D, true> : &RunNoiseJob<D, false>;
}
}  // namespace particle_noise

void NoiseModule::SplitJobs(size_t n, size_t& jobs, size_t& chunk)
{
    using namespace particle_noise;
    // For n = 1001 this gives 3 jobs and a chunk of 334 rounded up to 336, so ranges of 336, 336
    // and 329. As 500 is a multiple of four, chunk never exceeds it; (jobs - 1) * chunk then stays
    // below n and the last job is not empty.
    jobs = (n + kParticlesPerJob - 1) / kParticlesPerJob;
    chunk = jobs == 0 ? 0 : (((n + jobs - 1) / jobs) + 3) & ~size_t(3);
}

Vector3f NoiseModule::FieldOffsets(uint32_t randomSeed)
{
    Rand r(randomSeed);
    // Separate initializers fix the order of the draws; as constructor arguments it would be
    // unspecified.
    const float r0 = r.GetFloat(), r1 = r.GetFloat(), r2 = r.GetFloat();
    return Vector3f(100.0f * r0, 100.0f * r1, 100.0f * r2);
}

void NoiseModule::Update(const ParticleSystemSettings& settings, ParticleStore& store, size_t first, size_t end,
                         float step, bool firstStep, float systemTime)
{
    using namespace particle_noise;
    // Comes before the quality and range checks, so the scroll advances even with no particles to
    // move. If one step is split over several calls, just one may set firstStep.
    if (firstStep)
        scrollOffset += step * scrollSpeed.EvaluateFour(Float4(systemTime / settings.lengthInSec), Float4(1.0f))[0];
    NoiseJobBody body;
    switch (quality)
    {
    case 0: body = PickBody<1>(separateAxes); break;
    case 1: body = PickBody<2>(separateAxes); break;
    case 2: body = PickBody<3>(separateAxes); break;
    default:
        ErrorString("Unexpected number of dimensions passed to particle noise");
        return;
    }
    if (end <= first)
        return;
    // end may reach into the padding of the last group: 10 particles allow 12.
    VEXRA_ASSERT(end <= ((store.GetCount() + 3) & ~size_t(3)));
    size_t jobs, chunk;
    SplitJobs(end - first, jobs, chunk);
    const Vector3f offsets = FieldOffsets(settings.randomSeed);
    NoiseJobData onStack[kJobsOnStack];
    dynamic_array<NoiseJobData> onHeap(MemLabel::TempJobAlloc);
    NoiseJobData* data = onStack;
    // 41 jobs cover 20500 particles. A larger array can start uninitialized because the loop below
    // fills it completely.
    if (jobs > kJobsOnStack)
    {
        onHeap.resize_uninitialized(jobs);
        data = onHeap.data();
    }
    for (size_t k = 0; k < jobs; ++k)
        data[k] = NoiseJobData{this, &store, first + k * chunk, std::min(first + (k + 1) * chunk, end), offsets};
    if (jobs == 1 || !JobQueueExists())
    {
        for (size_t k = 0; k < jobs; ++k)
            body(data[k]);
        return;
    }
    NoiseBatch batch{body, data};
    JobFence fence;
    // The jobs after the first are queued while the calling thread runs job 0. batch and the job
    // array are locals, so the fence must be synced before returning.
    ScheduleJobForEach(fence, &RunQueuedNoiseJob, &batch, static_cast<int32_t>(jobs - 1));
    body(data[0]);
    JobFence::Sync(fence);
}
