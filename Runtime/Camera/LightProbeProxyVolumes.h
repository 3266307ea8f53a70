#pragma once
// Light probe proxy volumes: a small 3D grid around a group of renderers where the scene's light
// probes are sampled, stored in 3D textures ("LPPV_SHCoefficients") so that large objects get
// lighting that varies across them. The manager updates every registered volume once a frame:
// its box and grid resolution, and, when it must refresh, the probe samples, written on worker
// threads into the volume's next texture, with the record the render loop binds.
//
//     LightProbeProxyVolumeManager& volumes = *GetLightProbeProxyVolumeManager();
//     volumes.SetLightProbes(&probeView);        // probes of its own (else the scene's)
//     volumes.Register(record);                  // by the owning component
//     volumes.UpdateAll();                       // once a frame; GetRenderData()[record.index]
//
// Volumes are supported on renderer kinds 2, 18, 17, 14, 13, 21 and 16 with volume textures and
// float or half-float filtering, and with the current tier's "enableLPPV" on: the OpenGL ES device
// (kind 11) has none. Main thread, except the sampling jobs (each writes its own texels).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class GameObject;
class Texture3D;
struct LightProbeDrawData;

inline constexpr int32_t kProxyVolumeMaxResolution = 32;
inline constexpr int32_t kProxyVolumeBatchSize = 64;

struct ProxyVolumeRecord
{
    enum : int32_t
    {
        kBoxAutomaticLocal = 0,
        kBoxAutomaticWorld = 1,
        kBoxCustom = 2,
        kResolutionAutomatic = 0,
        kResolutionCustom = 1,
        kRefreshAutomatic = 0,
        kRefreshEveryFrame = 1,
        kRefreshViaScripting = 2,
        kProbesAtCellCorners = 0,
        kProbesAtCellCenters = 1,
    };
    GameObject* owner = nullptr;
    int32_t boundingBoxMode = kBoxAutomaticLocal;
    int32_t resolutionMode = kResolutionAutomatic;
    int32_t refreshMode = kRefreshAutomatic;
    int32_t customResolution[3] = {4, 4, 4};
    float probeDensity = 1.0f;
    Vector3f customSize = Vector3f(INFINITY, INFINITY, INFINITY);   // (+inf, +inf, +inf): not set yet
    Vector3f customOrigin = Vector3f::zero;
    int32_t probePositionMode = kProbesAtCellCorners;
    AABB box;             // in the volume's space
    AABB previousWorldBox = AABB(Vector3f::zero, Vector3f(-1.0f, -1.0f, -1.0f));
    int32_t resolution[3] = {1, 1, 1};
    int16_t index = -1;
    bool needsUpdate = true;
    int32_t textures[2] = {0, 0};   // instance ids
    int32_t written = 0;            // which of the two was written last
};

// What the render loop binds for one volume.
struct LightProbeProxyVolumeRenderData
{
    int32_t textureID = 0;
    int32_t textureSecond = 0;   // the texture's mip count
    Vector3f gridCentre;
    Vector3f gridExtents;
    Matrix4x4f worldToVolume;
    bool usesLocalSpace = false;
    float texelSize = 1.0f;      // 1 / the texture's width: one texel across a probe's four
};

// The grid resolution of one axis in automatic mode: the size times the density (clamped to
// [0.01, 1]) plus 0.5, truncated, then the nearer power of two (the lower one only when strictly
// nearer), at least 1. Not yet clamped to 32.
int32_t ComputeAutomaticProxyVolumeResolution(float size, float density);
// The record's resolution for a box of the given full size: the custom values (at least 1) or the
// automatic ones, at most 32 per axis; an automatic refresh marks the record for update when an
// axis changed.
void UpdateProxyVolumeResolution(ProxyVolumeRecord& record, const Vector3f& size);

// The boxes of the renderers a volume covers, as the renderer classes above give them: world
// boxes (world true) or boxes in the owner's local space of every enabled renderer with the
// proxy-volume light-probe usage on active objects of the owner's hierarchy. Set by the renderer
// area; null: no renderers are found.
using ProxyVolumeRendererBoxesQuery = void (*)(GameObject& owner, bool world, dynamic_array<AABB>& boxes);
void SetProxyVolumeRendererBoxesQuery(ProxyVolumeRendererBoxesQuery query);

bool IsLightProbeProxyVolumeSupported();

class LightProbeProxyVolumeManager
{
public:
    LightProbeProxyVolumeManager() = default;
    ~LightProbeProxyVolumeManager();
    LightProbeProxyVolumeManager(const LightProbeProxyVolumeManager&) = delete;
    LightProbeProxyVolumeManager& operator=(const LightProbeProxyVolumeManager&) = delete;

    void Register(ProxyVolumeRecord& volume);
    void Unregister(ProxyVolumeRecord& volume);
    // Probes of the caller's own (a view that must live while set; null: none) in place of the
    // scene's; FollowSceneLightProbes goes back to the scene's, which UpdateAll takes each frame
    // from the light-probe context of the lightmap settings' set (BuildLightProbeContext).
    void SetLightProbes(const LightProbeDrawData* probes)
    {
        m_Probes = probes;
        m_FollowScene = false;
    }
    void FollowSceneLightProbes() { m_FollowScene = true; }
    // Every volume with automatic refresh needs an update.
    void OnLightProbesChanged();
    void UpdateAll();
    void UpdateVolume(ProxyVolumeRecord& volume, int32_t index);
    bool AreVolumesSupported() const { return m_Supported; }
    const dynamic_array<LightProbeProxyVolumeRenderData>& GetRenderData() const { return m_RenderData; }
    Texture3D* GetWrittenTexture(const ProxyVolumeRecord& volume) const;

private:
    void ComputeBox(ProxyVolumeRecord& volume);
    Matrix4x4f VolumeToWorld(const ProxyVolumeRecord& volume) const;
    void EnsureTextures(ProxyVolumeRecord& volume);
    void SampleVolume(ProxyVolumeRecord& volume);
    LightProbeProxyVolumeRenderData MakeRenderData(const ProxyVolumeRecord& volume) const;

    dynamic_array<ProxyVolumeRecord*> m_Volumes;
    dynamic_array<LightProbeProxyVolumeRenderData> m_RenderData;
    const LightProbeDrawData* m_Probes = nullptr;
    LightProbeDrawData* m_SceneProbes = nullptr;   // the scene's view, refreshed by UpdateAll
    bool m_FollowScene = true;
    bool m_Supported = false;
};

// Made and destroyed with the reflection probe class (the probes' module); null outside.
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();
void CreateLightProbeProxyVolumeManager();
void DestroyLightProbeProxyVolumeManager();
