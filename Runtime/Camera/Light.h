#pragma once
// Light (class 108): a spot, directional, point or area light. Its settings and the values derived
// from them live in a SharedLightData record (Runtime/RenderLoop/SharedLightData.h) that render
// and culling jobs hold by reference; every writer here copies the record first when a job holds
// it (UnshareLightData), so a job's snapshot never changes under it.
//
//     Light& light = *go->QueryComponent<Light>();
//     light.SetLightType(kLightSpot);     // stored as given; CheckConsistency clamps loads
//     light.SetIntensity(2.0f);           // recomputes the derived values
//     const SharedLightData& data = light.GetLightData();   // data.finalColor, data.shaderRecord
//     for (Light* l = Light::GetFirstLight(); l != nullptr; l = Light::GetNextLight(l)) ...
//
// Added lights (enabled, active) are in one process-wide list in the order they were added;
// culling iterates it. Stored form: version 8 (see Light::Transfer); versions 2, 5, 6 and 7 are
// upgraded after reading, and "m_ColorFilter" reads as "m_Color" (its former name), and
// "m_IndirectIntensity" as "m_BounceIntensity". The type accessors are GetLightType and
// SetLightType (GetType is the object's class). A light that draws a halo keeps an entry in the
// halo list (Halos.h) while it is in the light list: its position, the shader colour scaled by
// the render settings' halo strength, its layer bit and radius strength x range; a light whose
// flare resolves keeps a flare entry (Flares.h) likewise. Main thread only.
#include <cstdint>

#include "Runtime/Camera/Flares.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/RenderLoop/SharedLightData.h"

class Texture;


// Version 5 and older stored half the intensity (and, in linear projects, in gamma space): doubles
// it, and in the linear colour space converts the doubled value with LinearToGammaSpace.
void UpgradeLightIntensityFromVersion5(SharedLightData& data);

// The points of a light's frame at which its command buffers run.
enum LightEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap = 1,
    kLightEventBeforeScreenspaceMask = 2,
    kLightEventAfterScreenspaceMask = 3,
    kLightEventBeforeShadowMapPass = 4,
    kLightEventAfterShadowMapPass = 5,
    kLightEventCount = 6,
};

class Light : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(Light, Behaviour)
public:
    static constexpr int32_t kStoredVersion = 8;

    Light(MemoryLabel label, ObjectCreationMode mode);
    ~Light() override;

    // Registers the two renamed fields and "OnTransformChanged", installs the graphics settings'
    // mark-all-lights-dirty hook and creates the light list; CleanupClass undoes it.
    static void InitializeClass();
    static void CleanupClass();

    // --- Life cycle ---
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- The shared record ---
    // The record jobs read (take a reference with Retain for as long as a job holds it).
    const SharedLightData& GetLightData() const { return *m_LightData; }
    SharedLightData* GetSharedLightData() const { return m_LightData; }
    // Gives this light a private copy when anybody else holds the record.
    void UnshareLightData();
    // Resolves the cookie and recomputes the derived values from the current graphics settings
    // and colour space.
    void SetLightDirty();

    // --- Settings (script setters store as given, except where said) ---
    int32_t GetLightType() const { return m_LightData->type; }
    // Type 3 (area) also sets lightmapping to 2.
    void SetLightType(int32_t type);
    const ColorRGBAf& GetColor() const { return m_LightData->color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_LightData->intensity; }
    // Negative becomes 0.
    void SetIntensity(float intensity);
    float GetRange() const { return m_LightData->range; }
    // Not greater than 0 becomes 0.
    void SetRange(float range);
    float GetSpotAngle() const { return m_LightData->spotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_LightData->cookieSize; }
    void SetCookieSize(float size);
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    bool GetDrawHalo() const { return m_LightData->drawHalo; }
    void SetDrawHalo(bool drawHalo);
    // Adds, refreshes or removes the light's halo entry (the render settings' halo-and-flare step
    // runs it for every light).
    void SetupHalo();
    // Keeps the light's flare entry (Flares.h) while its flare resolves and it is in the light
    // list: direction (directional lights) or position, the shader colour, its layer bit, ignored
    // layers 1 and 2, the render settings' flare strength and fade speed; else releases it.
    void SetupFlare();
    int32_t GetFlareHandle() const { return m_FlareHandle; }
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetRenderMode() const { return m_LightData->renderMode; }
    void SetRenderMode(int32_t mode);
    uint32_t GetCullingMask() const { return m_LightData->cullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask);
    int32_t GetLightmapping() const { return m_LightData->lightmapping; }
    void SetLightmapping(int32_t mode);
    const LightBakingOutput& GetBakingOutput() const { return m_LightData->bakingOutput; }
    void SetBakingOutput(const LightBakingOutput& output);
    const Vector2f& GetAreaSize() const { return m_LightData->areaSize; }
    void SetAreaSize(const Vector2f& size);
    float GetBounceIntensity() const { return m_LightData->bounceIntensity; }
    void SetBounceIntensity(float intensity);
    float GetColorTemperature() const { return m_LightData->colorTemperature; }
    void SetColorTemperature(float kelvin);
    bool GetUseColorTemperature() const { return m_LightData->useColorTemperature; }
    void SetUseColorTemperature(bool use);
    const ShadowSettings& GetShadowSettings() const { return m_LightData->shadows; }
    int32_t GetShadows() const { return m_LightData->shadows.m_Type; }
    void SetShadows(int32_t type);
    float GetShadowStrength() const { return m_LightData->shadows.m_Strength; }
    // Clamped to [0, 1] (NaN: 1) with the warning "Shadow strength %f was clamped to 0..1 range."
    // when that changed it; no recompute.
    void SetShadowStrength(float strength);
    float GetShadowBias() const { return m_LightData->shadows.m_Bias; }
    void SetShadowBias(float bias);
    float GetShadowNormalBias() const { return m_LightData->shadows.m_NormalBias; }
    void SetShadowNormalBias(float bias);
    float GetShadowNearPlane() const { return m_LightData->shadows.m_NearPlane; }
    void SetShadowNearPlane(float nearPlane);
    int32_t GetShadowResolution() const { return m_LightData->shadows.m_Resolution; }
    void SetShadowResolution(int32_t resolution);
    const PPtr<Flare>& GetFlare() const { return m_Flare; }
    void SetFlare(const PPtr<Flare>& flare)
    {
        m_Flare = flare;
        SetupFlare();
    }

    // --- Derived ---
    const ColorRGBAf& GetFinalColor() const { return m_LightData->finalColor; }
    float GetAreaRange() const { return m_LightData->areaRange; }
    // 0 realtime, 1 mixed, 2 baked (area lights are always baked).
    int32_t GetLightmapBakeType() const;
    // Whether the light lights anything of mask: not baked, sharing a layer with its culling mask,
    // intensity at least 0.001, and for point lights range >= 1e-8, for spots range and spot
    // angle >= 0.001.
    bool IsLitForMask(uint32_t mask) const;
    Vector3f GetWorldPosition() const { return m_LightData->GetWorldPosition(); }
    Vector3f GetForward() const { return m_LightData->GetForward(); }

    // --- The list of added lights ---
    bool IsInLightList() const { return m_InLightList; }
    // Null when the list is empty or light is its last entry.
    static Light* GetFirstLight();
    static Light* GetNextLight(const Light* light);
    // The brightest of lights (intensity x luminance, x16 with shadows; render mode 2 skipped;
    // first of equals); -1 when none qualifies.
    static int32_t PickBrightest(Light* const* lights, int32_t count);
    // The brightest directional light of the list (onlyLit: only those lit for every layer), or null.
    static Light* FindMainLight(bool onlyLit);

    static ClassID GetClassIDStatic() { return 108; }

    // The light's command buffers by event (LightEvent); a shadow pass runs the buffers whose mask
    // has that pass's bit.
    CommandBufferEventLists& GetCommandBufferLists() { return m_CommandBuffers; }
    const CommandBufferEventLists& GetCommandBufferLists() const { return m_CommandBuffers; }

private:
    void OnTransformChanged();
    static void HandleTransformChanged(Object* receiver, int32_t, MessageData&);
    static void MarkAllLightsDirty();
    void UpdateTransform();
    void Unlink();
    // Upgrades data read from an older stored version.
    template <class TransferFunction>
    void UpgradeStoredVersion(TransferFunction& transfer, bool actuallyLightmapped, bool readActuallyLightmapped);

    SharedLightData* m_LightData;
    PPtr<Flare> m_Flare;
    // The links of the list of added lights (null at its ends and while unlinked).
    Light* m_Previous = nullptr;
    Light* m_Next = nullptr;
    bool m_InLightList = false;
    // Entries in the halo and flare lists (no flare manager entry is made yet: the flare handle
    // keeps its unregistered value).
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
    CommandBufferEventLists m_CommandBuffers{kLightEventCount, MemLabel::Renderer};
};

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    if (transfer.IsRemapPPtrTransfer())
    {
        if (transfer.IsReadingPPtr())
            UnshareLightData();
        transfer.Transfer(m_LightData->cookie, "m_Cookie");
        transfer.Transfer(m_Flare, "m_Flare");
        return;
    }
    if (transfer.IsReading())
        UnshareLightData();
    SharedLightData& d = *m_LightData;
    transfer.Transfer(d.type, "m_Type");
    transfer.Transfer(d.color, "m_Color");
    transfer.Transfer(d.intensity, "m_Intensity");
    transfer.Transfer(d.range, "m_Range");
    transfer.Transfer(d.spotAngle, "m_SpotAngle");
    transfer.Transfer(d.cookieSize, "m_CookieSize");
    transfer.Transfer(d.shadows, "m_Shadows");
    transfer.Transfer(d.cookie, "m_Cookie");
    transfer.Transfer(d.drawHalo, "m_DrawHalo");
    transfer.Align();
    transfer.Transfer(d.bakingOutput, "m_BakingOutput");
    // Versions up to 6 stored whether the light was lightmapped after the baking output.
    bool actuallyLightmapped = false;
    bool readActuallyLightmapped = false;
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(6))
    {
        transfer.Transfer(actuallyLightmapped, "m_ActuallyLightmapped");
        if constexpr (requires { transfer.DidReadLastField(); })
            readActuallyLightmapped = transfer.DidReadLastField();
        transfer.Align();
    }
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(d.renderMode, "m_RenderMode");
    transfer.Transfer(d.cullingMask, "m_CullingMask");
    transfer.Transfer(d.lightmapping, "m_Lightmapping");
    transfer.Transfer(d.areaSize, "m_AreaSize");
    transfer.Transfer(d.bounceIntensity, "m_BounceIntensity");
    transfer.Transfer(d.colorTemperature, "m_ColorTemperature");
    transfer.Transfer(d.useColorTemperature, "m_UseColorTemperature");
    transfer.Align();
    if (transfer.IsReading())
        UpgradeStoredVersion(transfer, actuallyLightmapped, readActuallyLightmapped);
}

// The upgrades, in the order the stored versions need them.
template <class TransferFunction>
void Light::UpgradeStoredVersion(TransferFunction& transfer, bool actuallyLightmapped, bool readActuallyLightmapped)
{
    SharedLightData& d = *m_LightData;
    if (transfer.IsStoredVersionAtMost(2))
        d.cookieSize = d.spotAngle * 2.0f;
    if (transfer.IsStoredVersionAtMost(5))
        UpgradeLightIntensityFromVersion5(d);
    if (transfer.IsStoredVersionAtMost(6))
    {
        if (!readActuallyLightmapped)
            actuallyLightmapped = d.bakingOutput.lightmappingMask != 0;
        d.bakingOutput = LightBakingOutput();
        d.bakingOutput.lightmappingMask = actuallyLightmapped ? kLightmappingMaskBaked : 0;
    }
    if (transfer.IsStoredVersionAtMost(7))
    {
        d.colorTemperature = 6570.0f;
        d.useColorTemperature = false;
    }
}
