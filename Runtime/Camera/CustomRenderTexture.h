#pragma once
// Custom render textures: render textures whose contents a material makes. Each is initialised
// once (from a colour, a texture or an initialisation material) and then updated by drawing its
// material over its update zones, every frame (optionally at a fixed period) or on demand,
// optionally double-buffered so that the material reads the previous contents ("_SelfTexture2D",
// "_SelfTexture3D", "_SelfTextureCube") while the draw goes into the second buffer.
//
//     CustomRenderTexture* water = Object::Produce<CustomRenderTexture>();
//     water->SetMaterial(rippleMaterial);            // samples "_Rain", another custom texture
//     water->SetUpdateMode(CustomRenderTexture::kUpdateRealtime);
//     water->RegisterWithManager();                  // initialised and updated from the next frame
//     GetCustomRenderTextureManager()->Update(frame, deltaTime, false);   // once a frame
//
// The manager updates the textures of a frame in dependency order: one whose material (or
// initialisation material, or initialisation texture) samples another custom render texture comes
// after it. The order is a topological one over the registration order; a cycle (A samples B, B
// samples A) is broken where the walk meets it again, so each texture still updates once a frame
// and the order is the same every frame. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/RenderTexture.h"

class Material;

// One update zone: its centre and size (0..1 of the texture, or pixels), rotation, pass (-1 the
// default pass) and whether the previous contents must be copied back before it draws.
struct CustomRenderTextureUpdateZone
{
    Vector4f centreAndRotation{0.5f, 0.5f, 0.5f, 0.0f};   // x, y, z, rotation
    Vector4f size{1.0f, 1.0f, 1.0f, 0.0f};
    int32_t pass = -1;
    bool needsSwap = false;
};

class CustomRenderTexture : public RenderTexture
{
    VEXRA_DECLARE_OBJECT_CLASS(CustomRenderTexture, RenderTexture)
public:
    enum : int32_t
    {
        kUpdateOnDemand = 0,
        kUpdateRealtime = 1,   // every frame, or every period seconds
        kInitializeOnDemand = 0,
        kInitializeOnLoad = 1,   // not queued for a one-off initialisation by the device callback
        kInitSourceTextureAndColor = 0,
        kInitSourceMaterial = 1,
        kZoneSpaceNormalized = 0,
        kZoneSpacePixel = 1,
        kMaxZonesPerBatch = 16,
    };

    CustomRenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~CustomRenderTexture() override;
    // The class's start-up and clean-up make and destroy the manager.
    static void InitializeClass();
    static void CleanupClass();

    // Stored as a render texture: the fields of its own are set in code (no stored form yet).
    void SetMaterial(Material* material);
    Material* GetMaterial() const;
    void SetShaderPass(int32_t pass) { m_ShaderPass = pass; }
    void SetInitializationMaterial(Material* material);
    void SetInitializationSource(int32_t source) { m_InitSource = source; }
    void SetInitializationColor(const ColorRGBAf& color) { m_InitColor = color; }
    void SetInitializationTexture(Texture* texture);
    void SetInitializationMode(int32_t mode) { m_InitMode = mode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdatePeriod(float seconds) { m_UpdatePeriod = seconds; }
    void SetUpdateZoneSpace(int32_t space) { m_ZoneSpace = space; m_ZonesChanged = true; }
    void SetUpdateZones(const std::vector<CustomRenderTextureUpdateZone>& zones);
    void SetWrapUpdateZones(bool wrap) { m_WrapZones = wrap; m_ZonesChanged = true; }
    void SetDoubleBuffered(bool doubleBuffered) { m_DoubleBuffered = doubleBuffered; }
    bool IsDoubleBuffered() const { return m_DoubleBuffered; }
    void SetCubemapFaceMask(uint32_t mask) { m_CubeFaceMask = mask; }
    RenderTexture* GetDoubleBufferRenderTexture() const { return m_SecondBuffer; }

    // Enters the manager's lists (and leaves them at destruction): it is initialised once and
    // updated once, then every frame in real-time mode.
    void RegisterWithManager();
    // Asks for one initialisation / one update at the next manager update (on-demand textures).
    void Initialize();
    void Update();

    // The derived zone records: centres, sizes with rotations, ids and the pass batches.
    struct PassBatch
    {
        int32_t pass;
        int32_t count;
        bool needsSwap;
    };
    const dynamic_array<Vector4f>& GetZoneCentres() const { return m_ZoneCentres; }
    const dynamic_array<PassBatch>& GetPassBatches() const { return m_PassBatches; }
    void RebuildZoneArraysIfChanged();

private:
    friend class CustomRenderTextureManager;
    void AddZone(const CustomRenderTextureUpdateZone& zone, float cx, float cy, uint32_t index);
    void ManageSecondBuffer();
    void ReleaseSecondBuffer();
    // Instance ids of the custom render textures this one samples (never itself).
    void ScanDependencies();
    uint32_t ComputeMaterialHash(const Material* material) const;

    PPtr<Material> m_Material;
    int32_t m_ShaderPass = 0;
    PPtr<Material> m_InitMaterial;
    int32_t m_InitSource = kInitSourceTextureAndColor;
    int32_t m_InitMode = kInitializeOnDemand;
    ColorRGBAf m_InitColor{1.0f, 1.0f, 1.0f, 1.0f};
    PPtr<Texture> m_InitTexture;
    int32_t m_UpdateMode = kUpdateOnDemand;
    float m_UpdatePeriod = 0.0f;
    float m_TimeSinceLastUpdate = 0.0f;
    int32_t m_ZoneSpace = kZoneSpaceNormalized;
    std::vector<CustomRenderTextureUpdateZone> m_Zones;
    bool m_ZonesChanged = true;
    bool m_WrapZones = false;
    bool m_DoubleBuffered = false;
    uint32_t m_CubeFaceMask = 0x3F;
    RenderTexture* m_SecondBuffer = nullptr;
    uint32_t m_MaterialHash = 0;
    uint32_t m_InitMaterialHash = 0;
    bool m_Registered = false;
    dynamic_array<Vector4f> m_ZoneCentres;
    dynamic_array<Vector4f> m_ZoneSizesAndRotations;
    dynamic_array<uint32_t> m_ZoneIDs;
    dynamic_array<PassBatch> m_PassBatches;
    std::vector<int32_t> m_DependsOn;
};

class CustomRenderTextureManager
{
public:
    static void Create();
    static void Destroy();

    // Once a frame (force = false: a second call in the same frame does nothing): re-scans what
    // changed, keeps the second buffers, initialises the queued textures, then updates the queued
    // ones and the per-frame ones in dependency order.
    void Update(int32_t frame, float deltaTime, bool force);
    // The device was lost or re-created: every texture is initialised again (unless it initialises
    // on load) and every on-demand one updated.
    void OnDeviceCallback();

    void Add(CustomRenderTexture& texture);
    void Remove(CustomRenderTexture& texture);
    void QueueInitialize(CustomRenderTexture& texture);
    void QueueUpdate(CustomRenderTexture& texture);
    void QueueRescan(CustomRenderTexture& texture);

    // The textures of a list in dependency order: each after every texture it samples, cycles
    // broken at the texture the walk meets again, ties kept in list order.
    static void SortByDependencies(std::vector<CustomRenderTexture*>& list);
    // The instance ids the last Update call updated, in order (none for a repeated frame).
    const std::vector<int32_t>& GetLastUpdated() const { return m_LastUpdated; }

private:
    void InitializeList(const std::vector<CustomRenderTexture*>& list);
    void UpdateList(std::vector<CustomRenderTexture*>& list, bool sort);
    void DrawUpdate(CustomRenderTexture& texture, int32_t element);

    std::vector<CustomRenderTexture*> m_All;
    std::vector<CustomRenderTexture*> m_InitializeOnce;
    std::vector<CustomRenderTexture*> m_UpdateOnce;
    std::vector<CustomRenderTexture*> m_Rescan;
    std::vector<int32_t> m_LastUpdated;
    int32_t m_LastFrame = -1;
    bool m_ResortPerFrame = true;
};

// Null before Create and after Destroy.
CustomRenderTextureManager* GetCustomRenderTextureManager();
