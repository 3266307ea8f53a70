#pragma once
// The kit's radiosity solver: a system (validated input workspace and system core) lit by the
// kit's light records, the environment and its emissive clusters, bounced a fixed number of times,
// gathered into output texels and written as irradiance (RGB9e5 or RGBM) and directionality into
// the texture memory the engine hands over; probe sets project the solved clusters into SH order 2
// (9 coefficients per colour channel).
//
// Per update: direct[c] = sum over lights of colour x falloff x max(0, n.l) (spots also by their
// cone) + environment(n) x sky visibility[c]; radiance B0 = E + albedo x direct, then for each
// bounce B = E + albedo x (direct + sum F[c][s] x B[s]); the cluster irradiance is
// direct + sum F x B of the last bounce; a texel is the weighted mean of its clusters.
#include <cstdint>
#include <mutex>

#include "Kits/Enlighten/EnlightenObjects.h"

namespace Enlighten
{
enum LightType : int32_t
{
    kLightPoint = 0,
    kLightSpot = 1,
    kLightDirectional = 2,
};

// The falloff of point and spot lights: values[i] is the intensity at the distance
// kFalloffDistances[i] (a fraction of the range, decreasing from past the range to 0); the solver
// interpolates between neighbouring entries, 0 at and past the range.
constexpr int kFalloffTableSize = 16;
extern const float kFalloffDistances[kFalloffTableSize];
struct FalloffTable
{
    float values[kFalloffTableSize];
};
// The default table: 1 / (1 + 25 d^2), faded to 0 between 0.8 and 1 of the range; entry 15 is 1.
FalloffTable DefaultFalloffTable();

struct LightRecord
{
    uint64_t guid[2];
    int32_t type;
    float position[3];
    float direction[3];  // where the light points (unit)
    float colour[3];     // linear, intensity included
    float range;
    float spotCosOuter, spotCosInner;
};

// Output formats of the texture updaters: 11 RGB9e5 (4 bytes), 3 8-bit RGBA (RGBM for irradiance).
constexpr int32_t kOutputFormatRGBA8 = 3, kOutputFormatRGB9E5 = 11;
constexpr float kRgbmRange = 8.0f;

uint32_t EncodeRGB9E5(float r, float g, float b);
void DecodeRGB9E5(uint32_t packed, float rgb[3]);
void EncodeRGBM(const float rgb[3], uint8_t out[4]);
void DecodeRGBM(const uint8_t in[4], float rgb[3]);

// Implemented by the engine: the memory of one output of a system.
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    virtual void* GetTextureData() = 0;  // first byte of the system's rectangle
    virtual int32_t GetRowPitch() = 0;
    virtual bool IsFormat(int32_t kitFormat) = 0;
};
class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

// The environment the solver reads: the mean colour of each cube face (+x, -x, +y, -y, +z, -z).
struct Environment
{
    float faces[6][3] = {};
};
// Means of a cube of resolution x resolution float RGBA texels per face, faces in the order above;
// false (environment left black) when resolution is 0 or above 256.
bool EnvironmentFromCube(int32_t resolution, const float* texels, Environment& environment);
// Irradiance reaching a surface of normal n from the environment.
void EnvironmentIrradiance(const Environment& environment, const float n[3], float rgb[3]);

struct SolverInputs
{
    const LightRecord* lights = nullptr;
    int lightCount = 0;
    const FalloffTable* falloff = nullptr;  // null: the default table
    const Environment* environment = nullptr;
    int bounces = 2;
    float indirectScale = 1.0f;
};

class SolutionSpace;

// One system's runtime state. Made from validated objects that must outlive it. Systems are made
// in kit memory (Create, or a manager's system factory with placement new and Initialise) and
// go back through Destroy.
class CpuSystem
{
public:
    CpuSystem(const InputWorkspace& workspace, const RadSystemCore& core) : m_Workspace(workspace), m_Core(core) {}
    virtual ~CpuSystem();
    CpuSystem(const CpuSystem&) = delete;
    CpuSystem& operator=(const CpuSystem&) = delete;
    // False (with the reason reported) when the objects do not validate or memory runs out.
    // visibility: per cluster float sky visibility (empty: all clusters see the sky).
    bool Initialise(const void* visibility, int32_t visibilityBytes);
    static CpuSystem* Create(const InputWorkspace& workspace, const RadSystemCore& core, const void* visibility,
                             int32_t visibilityBytes);
    static void Destroy(CpuSystem* system);

    // The system's GUID is the one in its core's header.
    Geo::GeoGuid GetGuid() const;
    const Geo::GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    void SetEnvironmentGuid(const Geo::GeoGuid& guid);
    SolutionSpace* GetSolutionSpace() const { return m_SolutionSpace; }
    void SetSolutionSpace(SolutionSpace* space) { m_SolutionSpace = space; }
    // Called by the update manager on the thread that owns the output memory, after a solve:
    // commits the solution space's pending outputs into the texture memory. Returns whether any
    // output was written.
    virtual bool UpdateOutputTextures();

    uint32_t ClusterCount() const { return m_Clusters; }
    int32_t OutputWidth() const { return int32_t(m_Core.header.outputWidth); }
    int32_t OutputHeight() const { return int32_t(m_Core.header.outputHeight); }
    const InputWorkspace& Workspace() const { return m_Workspace; }

    // Per-cluster albedo (0..1) and emissive radiance, 3 floats each; albedo starts at 0.5 grey.
    float* Albedo() { return m_Albedo; }
    float* Emissive() { return m_Emissive; }

    void Solve(const SolverInputs& inputs);
    const float* ClusterIrradiance() const { return m_Irradiance; }
    const float* ClusterRadiance() const { return m_Radiance; }
    const float* ClusterDirection() const { return m_Direction; }

    // Gathers the texels and writes them through the updaters (either may be null: skipped). The
    // irradiance updater's format decides RGB9e5 or RGBM; directionality is 8-bit RGBA, the
    // luminance-weighted incoming direction as 0.5 + 0.5 d with its length in alpha.
    bool WriteOutputs(IGpuTexture* irradiance, IGpuTexture* directionality) const;
    // The same from cluster values kept elsewhere (3 floats per cluster each).
    bool WriteOutputsFrom(const float* irradiance, const float* direction, IGpuTexture* irradianceTexture,
                          IGpuTexture* directionalityTexture) const;

private:
    const InputWorkspace& m_Workspace;
    const RadSystemCore& m_Core;
    Geo::GeoGuid m_EnvironmentGuid{};
    SolutionSpace* m_SolutionSpace = nullptr;
    uint32_t m_Clusters = 0;
    float* m_Visibility = nullptr;  // per cluster
    float* m_Albedo = nullptr;      // 3 per cluster
    float* m_Emissive = nullptr;
    float* m_Direct = nullptr;
    float* m_Radiance = nullptr;
    float* m_Scratch = nullptr;
    float* m_Irradiance = nullptr;
    float* m_Direction = nullptr;  // 3 per cluster, luminance-weighted
};

// A probe set over one system: 9 SH coefficients per colour channel per probe.
class ProbeSet
{
public:
    static ProbeSet* Create(const RadProbeSetCore& core, uint32_t clusterCount);
    static void Destroy(ProbeSet* set);
    Geo::GeoGuid GetGuid() const { return m_Guid; }
    void SetGuid(const Geo::GeoGuid& guid) { m_Guid = guid; }
    const Geo::GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    void SetEnvironmentGuid(const Geo::GeoGuid& guid) { m_EnvironmentGuid = guid; }
    uint32_t ProbeCount() const { return m_Core.header.probeCount; }
    // Projects the system's last solution (and the environment, by each probe's visibility).
    void Update(const CpuSystem& system, const Environment* environment);
    // probe p, channel ch (0 r, 1 g, 2 b), coefficient k: output[(p * 3 + ch) * 9 + k]. Output()
    // is for a probe set that is not in a threaded manager; CopyOutput takes the set's lock and
    // returns the output version of what it copied (count floats at most).
    const float* Output() const { return m_Output; }
    uint32_t CopyOutput(float* destination, size_t count) const;
    uint32_t OutputVersion() const;
    // The system whose clusters the set projects (words 0-3 of the core's header).
    Geo::GeoGuid GetSystemGuid() const;

private:
    explicit ProbeSet(const RadProbeSetCore& core) : m_Core(core) {}
    const RadProbeSetCore& m_Core;
    Geo::GeoGuid m_Guid{}, m_EnvironmentGuid{};
    float* m_Output = nullptr;
    uint32_t m_Version = 0;
    mutable std::mutex m_Mutex;
};

// Real SH basis of order 2 in direction d (unit): 9 values.
void ShBasis(const float d[3], float out[kShCoefficients]);
}  // namespace Enlighten
