#pragma once
// The reflection probes manager (one, made by the probe class's start-up): the enabled probes,
// the refresh work spread over frames, the pool of cube render textures refreshes render into,
// and the probe data renderers read (one box and row per cube probe, and the sky's default data).
//
//     ReflectionProbes& probes = *GetReflectionProbes();
//     // once a frame, after the off-screen cameras:
//     probes.ScheduleEveryFrameProbes();
//     probes.RebuildData();
//     probes.Update();       // the pending all-at-once refreshes, then one time-sliced step
//     SelectReflectionProbes(probes.GetProbeSet(), box, -1, -1, usage, result);
//
// Refresh work is a list of operations: render faces (a face mask), convolve the first mip,
// finish, or all at once. All-at-once operations wait in a pending list that Update empties (an
// on-awake probe's waits while the realtime GI is not converged); the others go to one queue of
// which Update runs the front operation only, so a probe with time slicing 0 takes three frames,
// with 1 eight. Operations asked for while the manager executes are refused (recursive rendering).
// Main thread only.
#include <cstdint>
#include <deque>

#include "Runtime/Camera/ReflectionProbeSelection.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Hash128.h"

class Camera;
class ReflectionProbe;
class RenderTexture;
class Texture;

// A pool entry: two cube textures of one key (A receives the faces, B is the blur's scratch).
struct ReflectionProbeResources
{
    Hash128 key;
    bool free = false;
    RenderTexture* textureA = nullptr;
    RenderTexture* textureB = nullptr;
    bool ownsTextures = true;
};

struct ReflectionProbeOperation
{
    enum Kind : int32_t
    {
        kRenderFaces = 0,
        kConvolveFirstMip = 1,
        kFinish = 2,
        kAllAtOnce = 3,
    };
    ReflectionProbe* probe;
    int32_t kind;
    int32_t faceMask;
};

// The cube passes the refreshes run (the shader-driven blend and blur of cube render textures);
// each may be null, and then the step is skipped (a finish then copies the result on the device).
struct ReflectionProbeCubePasses
{
    int32_t (*convolve)(RenderTexture* a, RenderTexture* b, int32_t flags, int32_t faceMask, int32_t firstMip,
                        int32_t lastMip, bool finalPass) = nullptr;
    bool (*blend)(Texture* a, Texture* b, RenderTexture* target, float t) = nullptr;
};
void SetReflectionProbeCubePasses(const ReflectionProbeCubePasses& passes);
const ReflectionProbeCubePasses& GetReflectionProbeCubePasses();

// Whether on-awake refreshes may run: the realtime GI's converged state (true while no realtime GI
// exists; set by the GI module when it is built).
using ReflectionProbeGIConvergedQuery = bool (*)();
void SetReflectionProbeGIConvergedQuery(ReflectionProbeGIConvergedQuery query);

class ReflectionProbes
{
public:
    ReflectionProbes();
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    void Register(ReflectionProbe& probe);
    void Unregister(ReflectionProbe& probe);
    bool IsRegistered(const ReflectionProbe& probe) const;
    const dynamic_array<ReflectionProbe*>& GetRegisteredProbes() const { return m_Probes; }

    // False when refused: the probe is not registered, or the manager is executing operations.
    bool Schedule(int32_t kind, ReflectionProbe& probe, int32_t faceMask);
    void ScheduleEveryFrameProbes();
    void Update();
    void RebuildData();
    void UpdateProbeTexture(ReflectionProbe& probe, Texture* texture);
    void Execute(const ReflectionProbeOperation& operation);

    // The default reflection (the render settings' sky or custom cube) and its intensity.
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    Vector4f GetDefaultDecodeValues(const Texture* texture) const;

    // The hidden camera, made on first use ("Reflection Probes Camera", disabled).
    Camera& GetProbeCamera();
    // The first free pool entry of the probe's key, or a new one; marked in use.
    ReflectionProbeResources& GetRenderResources(ReflectionProbe& probe);
    // The probe's pool key: device, type, resolution, HDR use and colour space.
    Hash128 ComputeResourceKey(const ReflectionProbe& probe) const;
    // Removes the free pool entries, deleting their textures when asked and owned.
    void PurgeFreeResources(bool deleteTextures);
    const dynamic_array<ReflectionProbeResources*>& GetResourcePool() const { return m_Pool; }

    const dynamic_array<ReflectionProbeOperation>& GetPendingOperations() const { return m_Pending; }
    const std::deque<ReflectionProbeOperation>& GetTimeSlicedOperations() const { return m_TimeSliced; }

    // The probe data as renderers read it (valid until the next RebuildData).
    ReflectionProbeSet GetProbeSet() const;

private:
    void RefreshProbeData(ReflectionProbe& probe);

    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
    int32_t m_ProbeCamera = 0;
    dynamic_array<ReflectionProbe*> m_Probes;
    bool m_MaySchedule = true;
    dynamic_array<ReflectionProbeResources*> m_Pool;
    dynamic_array<ReflectionProbeOperation> m_Pending;
    std::deque<ReflectionProbeOperation> m_TimeSliced;
    dynamic_array<ReflectionProbeBox> m_Boxes;
    dynamic_array<ReflectionProbeRow> m_Rows;
    RendererReflectionProbes m_Defaults;
};

// Null before the probe class's start-up and after its clean-up.
ReflectionProbes* GetReflectionProbes();
// Made by the probe class's start-up (with the active-scene-changed listener that purges the free
// pool entries) and destroyed by its clean-up.
void CreateReflectionProbesManager();
void DestroyReflectionProbesManager();
// Copies a refresh's result cube into its destination: the cube blend pass with weight 1 when it
// exists, else the device's texture copy.
void CopyReflectionProbeCube(RenderTexture& result, RenderTexture& destination);

// The probe a renderer's anchor names (a cube probe with a row), else null; the box is the
// renderer's, or centred on the anchor with the renderer's extents when the anchor holds no probe.
ReflectionProbe* GetReflectionProbeAnchor(const class Transform* anchor, const AABB& rendererBox, AABB& outBox,
                                          int32_t& outIndex, int32_t& outImportance);

// The device test for probe mip maps: renderer kind 8 needs its two capability flags (not modelled
// yet: false), every other renderer a shader level above 20.
bool SupportsProbeMips();
