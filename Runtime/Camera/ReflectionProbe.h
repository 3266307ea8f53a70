#pragma once
// ReflectionProbe (class 215): the cube map of its surroundings that the renderers in or near its
// box reflect. A probe shows a baked cube map (mode 0), a custom one (mode 2), or one rendered at
// run time from its position by the manager's hidden camera (mode 1, realtime), refreshed on awake,
// every frame or when a script asks (RenderProbe), spread over frames by its time slicing mode.
//
//     ReflectionProbe& probe = *go->QueryComponent<ReflectionProbe>();
//     probe.SetMode(ReflectionProbe::kModeRealtime);
//     const int32_t id = probe.RenderProbe(probe.GetTimeSlicingMode(), 0, false);  // the frame number
//     ... frames later: probe.GetCurrentTexture() is its rendered cube
//
// Stored form (version 2): the behaviour fields, "m_Type", "m_Mode", "m_RefreshMode",
// "m_TimeSlicingMode", "m_Resolution", "m_UpdateFrequency", "m_BoxSize", "m_BoxOffset",
// "m_NearClip", "m_FarClip", "m_ShadowDistance", "m_ClearFlags", "m_BackGroundColor",
// "m_CullingMask", "m_IntensityMultiplier", "m_BlendDistance", "m_HDR", "m_BoxProjection",
// "m_RenderDynamicObjects", "m_UseOcclusionCulling", "m_Importance", align,
// "m_CustomBakedTexture", "m_BakedTexture". Version 1 and older stored the intensity multiplier
// in linear space: it is read through LinearToGammaSpace. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/StreamingInfo.h"

class RenderTexture;
class Texture;
struct ReflectionProbeResources;

class ReflectionProbe : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(ReflectionProbe, Behaviour)
public:
    enum : int32_t
    {
        kTypeCube = 0,
        kTypeCard = 1,
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2,
        kRefreshOnAwake = 0,
        kRefreshEveryFrame = 1,
        kRefreshViaScripting = 2,
        kTimeSlicingAllFacesAtOnce = 0,
        kTimeSlicingIndividualFaces = 1,
        kTimeSlicingNone = 2,
        kMinCubeResolution = 16,
        kMaxCubeResolution = 2048,
        kHideFlags = 61,
    };

    ReflectionProbe(MemoryLabel label, ObjectCreationMode mode);
    ~ReflectionProbe() override;

    // Creates the reflection probes manager (and its scene-change listener) and the light probe
    // proxy volume manager; CleanupClass destroys them.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Schedules a refresh (see the source for the steps); returns the frame number it was asked
    // in, the same for a second call while one is in progress. targetTextureID: a render texture
    // to receive the result (0: the probe's own).
    int32_t RenderProbe(int32_t timeSlicing, int32_t targetTextureID, bool force);
    // The texture shown now, by mode (0 for an unknown mode, with an error).
    Texture* GetCurrentTexture() const;
    // The decode values of the current texture with the intensity multiplier.
    Vector4f GetDecodeValues() const;
    Vector3f GetBoxCentre() const;
    Vector3f GetBoxExtents() const;
    AABB GetBounds() const { return AABB(GetBoxCentre(), GetBoxExtents()); }
    bool UsesHDR() const;
    // Deletes the own cube, forgets the pool entry and points the probe's row at what it shows now.
    void ReleaseRealtimeTexture();
    // A cube (or, for a card probe, 2D) render texture for this probe: its format, size (clamped to
    // 16..2048 with a warning), mips when allowMips; created on the device.
    RenderTexture* CreateCubeTexture(bool allowMips) const;
    // Renders the faces in faceMask into the resources' first texture with the hidden camera.
    void RenderFaces(ReflectionProbeResources& resources, int32_t faceMask, bool useOcclusion);
    // The finish step: copies the result into the target (or own) texture and marks it valid.
    void FinishRefresh();

    // --- Fields ---
    int32_t GetProbeType() const { return m_Type; }
    void SetProbeType(int32_t type) { m_Type = type; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int32_t mode) { m_RefreshMode = mode; }
    int32_t GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int32_t mode) { m_TimeSlicingMode = mode; }
    int32_t GetResolution() const { return m_Resolution; }
    void SetResolution(int32_t resolution) { m_Resolution = resolution; }
    int16_t GetImportance() const { return m_Importance; }
    void SetImportance(int16_t importance) { m_Importance = importance; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float v) { m_NearClip = v; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float v) { m_FarClip = v; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float v) { m_IntensityMultiplier = v; }
    float GetBlendDistance() const { return m_BlendDistance; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool v) { m_BoxProjection = v; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    int32_t GetUpdateFrequency() const { return m_UpdateFrequency; }
    PPtr<Texture> GetBakedTexture() const { return m_BakedTexture; }
    void SetBakedTexture(Texture* texture);
    PPtr<Texture> GetCustomBakedTexture() const { return m_CustomBakedTexture; }
    void SetCustomBakedTexture(Texture* texture);

    // --- Run-time state (the manager's) ---
    bool IsRefreshInProgress() const { return m_RefreshInProgress; }
    void SetRefreshInProgress(bool v) { m_RefreshInProgress = v; }
    int32_t GetLastFinishedFrame() const { return m_LastFinishedFrame; }
    int32_t GetRenderID() const { return m_RenderID; }
    int64_t GetDataIndex() const { return m_DataIndex; }
    void SetDataIndex(int64_t index) { m_DataIndex = index; }
    bool GetNeedsUpdate() const { return m_NeedsUpdate; }
    void SetNeedsUpdate(bool v) { m_NeedsUpdate = v; }
    ReflectionProbeResources* GetRenderResources() const { return m_RenderResources; }
    void SetRenderResources(ReflectionProbeResources* resources) { m_RenderResources = resources; }
    RenderTexture* GetRealtimeTexture() const { return m_RealtimeTexture; }
    bool IsRealtimeTextureValid() const { return m_RealtimeTextureValid; }
    // The target render texture when its id resolves, else null.
    RenderTexture* GetTargetTexture() const;

private:
    int32_t m_Type;
    int32_t m_Mode;
    int32_t m_RefreshMode;
    int32_t m_TimeSlicingMode;
    int32_t m_Resolution;
    int32_t m_UpdateFrequency;
    int16_t m_Importance;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    BitField m_CullingMask;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomBakedTexture;
    float m_IntensityMultiplier;
    float m_BlendDistance;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;

    bool m_RefreshInProgress = false;
    int32_t m_LastFinishedFrame = -9999;
    int32_t m_RenderID = -1;
    int64_t m_DataIndex = -1;
    bool m_NeedsUpdate = true;
    RenderTexture* m_RealtimeTexture = nullptr;
    ReflectionProbeResources* m_RenderResources = nullptr;
    int32_t m_TargetTextureID = 0;
    bool m_RealtimeTextureValid = false;
};

// The intensity multiplier of stored version 1 and older, read as LinearToGammaSpace of the value.
float UpgradeReflectionProbeIntensity(float stored);

template <class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
        transfer.Transfer(m_BakedTexture, "m_BakedTexture");
        return;
    }
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_BlendDistance, "m_BlendDistance");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    transfer.Transfer(m_Importance, "m_Importance");
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
        m_IntensityMultiplier = UpgradeReflectionProbeIntensity(m_IntensityMultiplier);
}
