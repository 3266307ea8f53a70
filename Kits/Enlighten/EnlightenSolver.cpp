/*
 * Lights one system's clusters on the CPU, bounces that light through form factors and turns the
 * result into texels and probe coefficients. Initialise validates the objects and allocates the
 * per-cluster buffers, which Solve fills in a fixed order: direct light, radiance per bounce,
 * total irradiance, then direction. WriteOutputsFrom blends cluster values into texels and packs
 * them with the encoders here, taking either the live buffers or a copy of them. ProbeSet::Update
 * reads the radiance left by the last Solve, so it must follow that call and not overlap it. A
 * ProbeSet guards its output with a mutex; a CpuSystem takes no lock.
 */
#include "Kits/Enlighten/EnlightenSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
// Gives null when memory runs out, which callers must test. The block belongs to the caller and
// goes back through Geo::GeoFree.
float* AllocFloats(size_t count, float fill)
{
    auto* data = static_cast<float*>(Geo::GeoAlloc(count * sizeof(float), 16, "EnlightenSolver"));
    if (data)
        std::fill(data, data + count, fill);
    return data;
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float SampleFalloff(const FalloffTable& table, float t)
{
    // The negated test also catches NaN, which would pass a plain t < 0.
    if (!(t >= 0) || t >= 1)
        return 0;
    // Distances fall as the index rises, so the walk starts at distance 0 and moves outward. With
    // t below 1 it returns at i = 2 at the latest, so entry 0 is never sampled.
    for (int i = kFalloffTableSize - 1; i > 0; --i)
    {
        const float near = kFalloffDistances[i], far = kFalloffDistances[i - 1];
        if (t <= far)
        {
            const float f = (t - near) / (far - near);
            return table.values[i] * (1 - f) + table.values[i - 1] * f;
        }
    }
    return 0;
}

// The weights add up to 1, so a grey (v, v, v) has luminance v.
float Luminance(const float rgb[3]) { return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2]; }

// Must keep the face order of Environment::faces, since the two arrays are paired by index.
constexpr float kFaceAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr float kPi = 3.14159265358979f;
}  // namespace

// Keep these strictly decreasing and ending in 0: SampleFalloff divides by the gap between
// neighbours and starts its search at the last entry.
const float kFalloffDistances[kFalloffTableSize] = {
    1.5f, 1.0f, 0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f,
    0.25f, 0.21821789f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.07142857f, 0.0f};

FalloffTable DefaultFalloffTable()
{
    FalloffTable table{};
    for (int i = 0; i < kFalloffTableSize; ++i)
    {
        const float d2 = kFalloffDistances[i] * kFalloffDistances[i];
        const float a = 1.0f / (1.0f + 25.0f * d2);
        // The tests use squared distance: 0.64 is 0.8 squared and 0.36 is the rest up to 1. Entry
        // 8 (d = 0.25) gives 1 / (1 + 1.5625), about 0.39. Only entry 1 falls in the fade, where
        // the factor comes to about 0; entry 0 (d2 = 2.25) is 0 outright.
        table.values[i] = d2 < 0.64f ? a : d2 > 1.0f ? 0.0f : a * (1.0f - (d2 - 0.64f) / 0.36f);
    }
    table.values[kFalloffTableSize - 1] = 1.0f;
    return table;
}

// Packs three 9-bit mantissas with one shared 5-bit exponent taken from the largest channel, so
// much smaller channels lose precision. A largest value of 1.0 gives exponent 16, scale 2^-8 and
// mantissa 256.
uint32_t EncodeRGB9E5(float r, float g, float b)
{
    static constexpr float kMax = 65408.0f;  // (511 / 512) x 2^16
    // NaN and minus infinity become 0, while plus infinity becomes the largest value the format
    // holds.
    auto clampValue = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, kMax) : (v > 0 ? kMax : 0.0f); };
    r = clampValue(r), g = clampValue(g), b = clampValue(b);
    const float top = std::max({r, g, b});
    // The 1e-30 floor keeps log2 away from zero; black then lands on the -16 limit, which gives
    // exponent 0.
    int exponent = std::max(-16, int(std::floor(std::log2(std::max(top, 1e-30f))))) + 1 + 15;
    exponent = std::max(exponent, 0);
    float scale = std::ldexp(1.0f, exponent - 15 - 9);
    // Rounding can lift the largest mantissa to 512, which needs a tenth bit. For 0.9999 the
    // exponent is 15 and 0.9999 x 512 rounds to 512, so it moves to exponent 16 and mantissa 256.
    // The exponent cannot pass 31 this way, because kMax encodes as exactly 511 at exponent 31.
    if (int(std::floor(top / scale + 0.5f)) == 512)
    {
        ++exponent;
        scale *= 2;
    }
    const auto mantissa = [&](float v) { return std::min(511u, uint32_t(std::floor(v / scale + 0.5f))); };
    return mantissa(r) | mantissa(g) << 9 | mantissa(b) << 18 | uint32_t(exponent) << 27;
}

void DecodeRGB9E5(uint32_t packed, float rgb[3])
{
    const float scale = std::ldexp(1.0f, int(packed >> 27) - 15 - 9);
    rgb[0] = float(packed & 511) * scale;
    rgb[1] = float((packed >> 9) & 511) * scale;
    rgb[2] = float((packed >> 18) & 511) * scale;
}

// Divides by the range, then splits the colour into a shared multiplier in alpha and three ratios
// to it. (1, 0.5, 0) becomes c = (0.125, 0.0625, 0), m = 32/255 and bytes 254, 127, 0, 32, which
// decode to about (1, 0.5, 0).
void EncodeRGBM(const float rgb[3], uint8_t out[4])
{
    float c[3];
    // Every non-finite channel becomes 0 here, plus infinity included, unlike in EncodeRGB9E5.
    for (int i = 0; i < 3; ++i)
        c[i] = std::isfinite(rgb[i]) ? std::clamp(rgb[i] / kRgbmRange, 0.0f, 1.0f) : 0.0f;
    float m = std::clamp(std::max({c[0], c[1], c[2], 1e-6f}), 1.0f / 255, 1.0f);
    // Rounding m up rather than to nearest keeps c / m at or below 1, so the largest channel is
    // not clipped. The 1/255 minimum above keeps black from dividing by zero.
    m = std::ceil(m * 255) / 255;
    for (int i = 0; i < 3; ++i)
        out[i] = uint8_t(std::lround(std::clamp(c[i] / m, 0.0f, 1.0f) * 255));
    out[3] = uint8_t(std::lround(m * 255));
}

void DecodeRGBM(const uint8_t in[4], float rgb[3])
{
    const float m = float(in[3]) / 255 * kRgbmRange;
    for (int i = 0; i < 3; ++i)
        rgb[i] = float(in[i]) / 255 * m;
}

bool EnvironmentFromCube(int32_t resolution, const float* texels, Environment& environment)
{
    environment = Environment{};
    if (resolution <= 0 || resolution > 256 || texels == nullptr)
        return false;
    const size_t perFace = size_t(resolution) * size_t(resolution);
    for (int f = 0; f < 6; ++f)
    {
        double sum[3] = {0, 0, 0};
        for (size_t t = 0; t < perFace; ++t)
            for (int c = 0; c < 3; ++c)
            {
                // Texels are four floats apart and the fourth is ignored. A non-finite value adds
                // 0 but still counts in the divisor, so it darkens the mean instead of spoiling
                // it.
                const float v = texels[(f * perFace + t) * 4 + c];
                sum[c] += std::isfinite(v) ? v : 0.0f;
            }
        for (int c = 0; c < 3; ++c)
            environment.faces[f][c] = float(sum[c] / double(perFace));
    }
    return true;
}

void EnvironmentIrradiance(const Environment& environment, const float n[3], float rgb[3])
{
    // Each face lights the half-space it faces, by the cosine to its axis; a uniform environment
    // of radiance L gives irradiance pi x L.
    float weight = 0;
    rgb[0] = rgb[1] = rgb[2] = 0;
    for (int f = 0; f < 6; ++f)
    {
        const float w = std::max(0.0f, Dot(n, kFaceAxes[f]));
        weight += w;
        for (int c = 0; c < 3; ++c)
            rgb[c] += w * environment.faces[f][c];
    }
    // Dividing by the weight sum also cancels the length of n. For n = (0.6, 0.8, 0) the +x and +y
    // faces weigh 0.6 and 0.8, and a uniform L gives 1.4 L x pi / 1.4. A zero normal leaves the
    // result black.
    if (weight > 0)
        for (int c = 0; c < 3; ++c)
            rgb[c] *= kPi / weight;
}

// Call it once per object, before any other use: the allocations overwrite the buffer pointers
// without freeing earlier ones. After a failure the object is only fit for destruction, which
// frees whatever was allocated.
bool CpuSystem::Initialise(const void* visibility, int32_t visibilityBytes)
{
    if (!ValidateInputWorkspace(m_Workspace) || !ValidateRadSystemCore(m_Core, m_Workspace))
        return false;
    const uint32_t clusters = m_Workspace.header.clusterCount;
    // A negative byte count turns into a huge unsigned value and so fails the size test too.
    if (visibilityBytes != 0 && (visibility == nullptr || uint64_t(visibilityBytes) != uint64_t(clusters) * 4))
    {
        Geo::ReportError("Enlighten: visibility data of %d bytes does not fit %u clusters", visibilityBytes, clusters);
        return false;
    }
    m_Clusters = clusters;
    // Systems without clusters still get one element per buffer, so a null below means that memory
    // ran out.
    const size_t n = std::max<size_t>(clusters, 1);
    m_Visibility = AllocFloats(n, 1.0f);
    m_Albedo = AllocFloats(n * 3, 0.5f);
    m_Emissive = AllocFloats(n * 3, 0.0f);
    m_Direct = AllocFloats(n * 3, 0.0f);
    m_Radiance = AllocFloats(n * 3, 0.0f);
    m_Scratch = AllocFloats(n * 3, 0.0f);
    m_Irradiance = AllocFloats(n * 3, 0.0f);
    m_Direction = AllocFloats(n * 3, 0.0f);
    if (!m_Visibility || !m_Albedo || !m_Emissive || !m_Direct || !m_Radiance || !m_Scratch || !m_Irradiance ||
        !m_Direction)
        return false;
    for (uint32_t c = 0; c < clusters && visibilityBytes != 0; ++c)
    {
        float v;
        // Copied bytewise because the visibility data need not be aligned for float.
        std::memcpy(&v, static_cast<const uint8_t*>(visibility) + c * 4, 4);
        m_Visibility[c] = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    }
    return true;
}

CpuSystem* CpuSystem::Create(const InputWorkspace& workspace, const RadSystemCore& core, const void* visibility,
                             int32_t visibilityBytes)
{
    void* memory = Geo::GeoAlloc(sizeof(CpuSystem), 16, "CpuSystem");
    if (memory == nullptr)
        return nullptr;
    auto* system = new (memory) CpuSystem(workspace, core);
    if (!system->Initialise(visibility, visibilityBytes))
    {
        Destroy(system);
        return nullptr;
    }
    return system;
}

CpuSystem::~CpuSystem()
{
    for (float* buffer : {m_Visibility, m_Albedo, m_Emissive, m_Direct, m_Radiance, m_Scratch, m_Irradiance, m_Direction})
        Geo::GeoFree(buffer);
}

void CpuSystem::Destroy(CpuSystem* system)
{
    if (system == nullptr)
        return;
    // The object was built with placement new in kit memory, so the destructor is called by hand
    // and delete must not be used. The destructor is virtual, so a derived system cleans up its
    // own part as well.
    system->~CpuSystem();
    Geo::GeoFree(system);
}

Geo::GeoGuid CpuSystem::GetGuid() const
{
    const uint32_t* g = m_Core.header.systemGuid;
    // The lower word comes first in each half: words {1, 2, 3, 4} give 0x200000001 and
    // 0x400000003.
    return {uint64_t(g[0]) | uint64_t(g[1]) << 32, uint64_t(g[2]) | uint64_t(g[3]) << 32};
}

void CpuSystem::SetEnvironmentGuid(const Geo::GeoGuid& guid)
{
    if (!(guid == m_EnvironmentGuid))
        m_EnvironmentGuid = guid;
}

// Recomputes everything from the inputs, albedo and emissive; nothing carries over from the
// previous solve. It writes only this system's buffers, so different systems can be solved in
// parallel while their shared inputs stay unchanged.
void CpuSystem::Solve(const SolverInputs& inputs)
{
    static const FalloffTable kDefault = DefaultFalloffTable();
    const FalloffTable& falloff = inputs.falloff ? *inputs.falloff : kDefault;
    const ClusterRecord* clusters = Clusters(m_Workspace);
    // Direction is only ever added to below, so it has to be cleared before the first light.
    std::fill(m_Direction, m_Direction + m_Clusters * 3, 0.0f);
    for (uint32_t c = 0; c < m_Clusters; ++c)
    {
        const ClusterRecord& cluster = clusters[c];
        float* direct = m_Direct + c * 3;
        direct[0] = direct[1] = direct[2] = 0;
        for (int i = 0; i < inputs.lightCount; ++i)
        {
            const LightRecord& light = inputs.lights[i];
            float l[3], intensity = 1;
            if (light.type == kLightDirectional)
            {
                // l points from the cluster toward the light in both branches, hence the sign
                // change for directional lights, which also skip the falloff.
                for (int k = 0; k < 3; ++k)
                    l[k] = -light.direction[k];
            }
            else
            {
                for (int k = 0; k < 3; ++k)
                    l[k] = light.position[k] - cluster.position[k];
                const float distance = std::sqrt(Dot(l, l));
                // Skips a light sitting on the cluster, whose direction is undefined, and a zero,
                // negative or NaN range that would break the division below.
                if (distance <= 1e-6f || !(light.range > 0))
                    continue;
                for (float& v : l)
                    v /= distance;
                intensity = SampleFalloff(falloff, distance / light.range);
                if (light.type == kLightSpot)
                {
                    // Ramps from 0 at the outer cosine to 1 at the inner: outer 0.7, inner 0.9 and
                    // cosAngle 0.8 give 0.5. The minimum span avoids dividing by zero when both
                    // cosines are equal and yields a nearly hard edge.
                    const float cosAngle = -Dot(l, light.direction);
                    const float span = std::max(light.spotCosInner - light.spotCosOuter, 1e-4f);
                    intensity *= std::clamp((cosAngle - light.spotCosOuter) / span, 0.0f, 1.0f);
                }
            }
            const float cosine = std::max(0.0f, Dot(cluster.normal, l));
            const float scale = intensity * cosine;
            if (scale <= 0)
                continue;
            for (int k = 0; k < 3; ++k)
                direct[k] += light.colour[k] * scale;
            const float lum = Luminance(light.colour) * scale;
            for (int k = 0; k < 3; ++k)
                m_Direction[c * 3 + k] += l[k] * lum;
        }
        if (inputs.environment)
        {
            float sky[3];
            EnvironmentIrradiance(*inputs.environment, cluster.normal, sky);
            for (int k = 0; k < 3; ++k)
                direct[k] += sky[k] * m_Visibility[c];
            const float lum = Luminance(sky) * m_Visibility[c];
            // Sky light has no single direction after the face averages, so it counts as arriving
            // along the normal.
            for (int k = 0; k < 3; ++k)
                m_Direction[c * 3 + k] += cluster.normal[k] * lum;
        }
    }
    // Bounces: B = E + albedo x (direct + sum F x B).
    for (uint32_t i = 0; i < m_Clusters * 3; ++i)
        m_Radiance[i] = m_Emissive[i] + m_Albedo[i] / kPi * m_Direct[i];
    const FormFactorRecord* factors = FormFactors(m_Core);
    const uint32_t factorCount = m_Core.header.formFactorCount;
    const int bounces = std::clamp(inputs.bounces, 0, 16);
    // Runs bounces + 1 gathers but updates the radiance only between them, so m_Scratch ends up
    // gathered from the final m_Radiance. With bounces = 2 that is gather, update, gather, update,
    // gather; with 0 there is still one gather of the first radiance.
    for (int bounce = 0; bounce <= bounces; ++bounce)
    {
        std::fill(m_Scratch, m_Scratch + m_Clusters * 3, 0.0f);
        for (uint32_t f = 0; f < factorCount; ++f)
        {
            const FormFactorRecord& r = factors[f];
            for (int k = 0; k < 3; ++k)
                m_Scratch[r.receiver * 3 + k] += r.factor * m_Radiance[r.source * 3 + k] * kPi * inputs.indirectScale;
        }
        if (bounce == bounces)
            break;
        for (uint32_t i = 0; i < m_Clusters * 3; ++i)
            m_Radiance[i] = m_Emissive[i] + m_Albedo[i] / kPi * (m_Direct[i] + m_Scratch[i]);
    }
    for (uint32_t i = 0; i < m_Clusters * 3; ++i)
        m_Irradiance[i] = m_Direct[i] + m_Scratch[i];
    // The indirect light's direction: from each source toward its receiver, by its luminance.
    for (uint32_t f = 0; f < factorCount; ++f)
    {
        const FormFactorRecord& r = factors[f];
        float d[3];
        // d runs from the receiver to the source, the same sense as l for direct light, so both
        // kinds add up consistently.
        for (int k = 0; k < 3; ++k)
            d[k] = clusters[r.source].position[k] - clusters[r.receiver].position[k];
        const float length = std::sqrt(Dot(d, d));
        if (length <= 1e-6f)
            continue;
        const float lum = r.factor * Luminance(m_Radiance + r.source * 3) * kPi / length;
        for (int k = 0; k < 3; ++k)
            m_Direction[r.receiver * 3 + k] += d[k] * lum;
    }
}

bool CpuSystem::WriteOutputs(IGpuTexture* irradiance, IGpuTexture* directionality) const
{
    return WriteOutputsFrom(m_Irradiance, m_Direction, irradiance, directionality);
}

// Accumulates weighted cluster values per texel first, then normalises and packs them. The texel
// and cluster indices in the weight records must already be in range, as they are used here
// without a test.
bool CpuSystem::WriteOutputsFrom(const float* clusterIrradiance, const float* clusterDirection,
                                 IGpuTexture* irradiance, IGpuTexture* directionality) const
{
    const uint32_t width = m_Core.header.outputWidth, height = m_Core.header.outputHeight;
    const size_t texels = size_t(width) * height;
    if (texels == 0)
        return true;
    float* sums = AllocFloats(texels * 7, 0.0f);  // irradiance 3, direction 3, weight 1
    if (sums == nullptr)
        return false;
    const TexelWeightRecord* weights = TexelWeights(m_Core);
    for (uint32_t i = 0; i < m_Core.header.texelWeightCount; ++i)
    {
        const TexelWeightRecord& w = weights[i];
        float* s = sums + size_t(w.texel) * 7;
        for (int k = 0; k < 3; ++k)
        {
            s[k] += w.weight * clusterIrradiance[w.cluster * 3 + k];
            s[3 + k] += w.weight * clusterDirection[w.cluster * 3 + k];
        }
        s[6] += w.weight;
    }
    bool ok = true;
    IGpuTextureUpdater* irr = irradiance ? irradiance->GetUpdater() : nullptr;
    IGpuTextureUpdater* dir = directionality ? directionality->GetUpdater() : nullptr;
    auto* irrBase = irr ? static_cast<uint8_t*>(irr->GetTextureData()) : nullptr;
    auto* dirBase = dir ? static_cast<uint8_t*>(dir->GetTextureData()) : nullptr;
    const bool rgb9e5 = irr && irr->IsFormat(kOutputFormatRGB9E5);
    // An unusable format or pitch drops only that output and makes the result false; the other
    // output is still written. An absent texture or null data pointer is skipped without counting
    // as a failure.
    if (irr && (!rgb9e5 && !irr->IsFormat(kOutputFormatRGBA8)))
        ok = false, irrBase = nullptr;
    if (irrBase && irr->GetRowPitch() < int32_t(width * 4))
        ok = false, irrBase = nullptr;
    if (dirBase && dir->GetRowPitch() < int32_t(width * 4))
        ok = false, dirBase = nullptr;
    for (size_t t = 0; t < texels; ++t)
    {
        const float* s = sums + t * 7;
        // Texels that no cluster covers get inv = 0, so they come out black instead of dividing by
        // zero.
        const float inv = s[6] > 0 ? 1.0f / s[6] : 0.0f;
        const size_t x = t % width, y = t / width;
        if (irrBase)
        {
            const float rgb[3] = {s[0] * inv, s[1] * inv, s[2] * inv};
            uint8_t* out = irrBase + y * size_t(irr->GetRowPitch()) + x * 4;
            if (rgb9e5)
            {
                const uint32_t packed = EncodeRGB9E5(rgb[0], rgb[1], rgb[2]);
                std::memcpy(out, &packed, 4);
            }
            else
                EncodeRGBM(rgb, out);
        }
        if (dirBase)
        {
            float d[3] = {s[3], s[4], s[5]};
            const float length = std::sqrt(Dot(d, d));
            const float lum = Luminance(s) ;
            uint8_t* out = dirBase + y * size_t(dir->GetRowPitch()) + x * 4;
            // Maps -1..1 to 0..255. A texel without direction stores 128 in all three channels,
            // since 127.5 rounds up.
            for (int k = 0; k < 3; ++k)
                out[k] = uint8_t(std::lround((length > 0 ? d[k] / length : 0.0f) * 127.5f + 127.5f));
            // Alpha: how directional the light is (1 when it all comes from one direction).
            const float total = lum > 0 ? std::clamp(length * inv / lum, 0.0f, 1.0f) : 0.0f;
            out[3] = uint8_t(std::lround(total * 255));
        }
    }
    Geo::GeoFree(sums);
    return ok;
}

// The order within a band (y, z, x for entries 1 to 3) must match the stored transfer
// coefficients, because ProbeSet::Update adds both into the same slots. For +z only entries 0, 2
// and 6 are non-zero: 0.282, 0.489 and 0.631.
void ShBasis(const float d[3], float out[kShCoefficients])
{
    const float x = d[0], y = d[1], z = d[2];
    out[0] = 0.282095f;
    out[1] = 0.488603f * y;
    out[2] = 0.488603f * z;
    out[3] = 0.488603f * x;
    out[4] = 1.092548f * x * y;
    out[5] = 1.092548f * y * z;
    out[6] = 0.315392f * (3 * z * z - 1);
    out[7] = 1.092548f * x * z;
    out[8] = 0.546274f * (x * x - y * y);
}

// The set keeps a reference to core, so core must outlive it.
ProbeSet* ProbeSet::Create(const RadProbeSetCore& core, uint32_t clusterCount)
{
    if (!ValidateRadProbeSetCore(core, clusterCount))
        return nullptr;
    void* memory = Geo::GeoAlloc(sizeof(ProbeSet), 16, "ProbeSet");
    if (memory == nullptr)
        return nullptr;
    auto* set = new (memory) ProbeSet(core);
    set->m_Output = AllocFloats(std::max<size_t>(core.header.probeCount, 1) * 3 * kShCoefficients, 0.0f);
    if (set->m_Output == nullptr)
    {
        Destroy(set);
        return nullptr;
    }
    return set;
}

void ProbeSet::Destroy(ProbeSet* set)
{
    if (set == nullptr)
        return;
    // Freed before the destructor runs, because m_Output may not be read afterwards and the
    // destructor does not free it.
    Geo::GeoFree(set->m_Output);
    set->~ProbeSet();
    Geo::GeoFree(set);
}

// Copying and reading the version under one lock ensures that the returned number belongs to the
// copied values. A count beyond the output is cut to its size.
uint32_t ProbeSet::CopyOutput(float* destination, size_t count) const
{
    std::lock_guard lock(m_Mutex);
    std::memcpy(destination, m_Output, std::min(count, size_t(m_Core.header.probeCount) * 3 * kShCoefficients) * 4);
    return m_Version;
}

uint32_t ProbeSet::OutputVersion() const
{
    std::lock_guard lock(m_Mutex);
    return m_Version;
}

Geo::GeoGuid ProbeSet::GetSystemGuid() const
{
    const uint32_t* g = m_Core.header.systemGuid;
    return {uint64_t(g[0]) | uint64_t(g[1]) << 32, uint64_t(g[2]) | uint64_t(g[3]) << 32};
}

// Holds the lock for the whole rebuild, so CopyOutput never sees a cleared or half-summed state.
void ProbeSet::Update(const CpuSystem& system, const Environment* environment)
{
    std::lock_guard lock(m_Mutex);
    const uint32_t probes = m_Core.header.probeCount;
    std::fill(m_Output, m_Output + size_t(probes) * 3 * kShCoefficients, 0.0f);
    // With a differing cluster count the transfer indices would not fit this system, so only the
    // environment part is added; the version still goes up.
    if (system.ClusterCount() == m_Core.header.clusterCount)
    {
        const ProbeTransferRecord* transfers = ProbeTransfers(m_Core);
        const float* radiance = system.ClusterRadiance();
        for (uint32_t i = 0; i < m_Core.header.transferCount; ++i)
        {
            const ProbeTransferRecord& r = transfers[i];
            for (int ch = 0; ch < 3; ++ch)
                for (int k = 0; k < kShCoefficients; ++k)
                    m_Output[(size_t(r.probe) * 3 + ch) * kShCoefficients + k] +=
                        radiance[r.cluster * 3 + ch] * r.coefficients[k];
        }
    }
    if (environment)
    {
        const float* visibility = ProbeEnvironmentVisibility(m_Core);
        for (int f = 0; f < 6; ++f)
        {
            float basis[kShCoefficients];
            // Each face stands for a sixth of the sphere, 4 pi / 6. A uniform environment of 1 at
            // visibility 1 gives coefficient 0 = 0.282095 x 4 pi, about 3.545, and opposite faces
            // cancel in entries 1 to 3.
            ShBasis(kFaceAxes[f], basis);
            for (uint32_t p = 0; p < probes; ++p)
                for (int ch = 0; ch < 3; ++ch)
                    for (int k = 0; k < kShCoefficients; ++k)
                        m_Output[(size_t(p) * 3 + ch) * kShCoefficients + k] +=
                            environment->faces[f][ch] * basis[k] * (4 * kPi / 6) * visibility[p];
            }
    }
    ++m_Version;
}
}  // namespace Enlighten
