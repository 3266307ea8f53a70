#pragma once
// The render settings (manager slot 26): a scene's fog, ambient lighting, halo, flare, default
// reflection and sun. Each scene carries one; the scene manager installs the active scene's in its
// slot, and that one is applied (AwakeFromLoad with mode 0, and on every active-scene change).
//
//     RenderSettings* settings = GetRenderSettings();      // null while no scene has one
//     settings->SetUseFog(true);                            // fog values and keywords updated
//     settings->SetupAmbient(device.GetBuiltinParamValues());   // per drawing path
//
// Applying writes the global shader properties (light textures, halo), the fog keywords of the
// default pass context, the device's fog built-ins, the ambient probe in use, the default
// reflection and the indirect specular colour. Values loaded from data are clamped by
// CheckConsistency; the setters store what they are given. Main thread only.
//
// What lies above this area is reached through GetRenderSettingsHooks(), filled at start-up: the
// lights (the camera area), the built-in texture resources (the player's resource manager) and the
// reflection probes' default reflection. A hook left empty does nothing (no main light, no
// "Soft.psd", no default reflection).
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Texture2D;
class Material;
class Cubemap;
struct BuiltinShaderParamValues;

// The sun's stored reference: a light of the camera area, which lies above this one. The
// reference is stored and remapped as "PPtr<Light>" and resolved by the class name "Light".
struct RenderSettingsLightReference
{
    static constexpr const char* kPPtrTypeName = "PPtr<Light>";
};

struct RenderSettingsHooks
{
    // One of the light list's directional lights, or null (the camera area).
    Object* (*findMainDirectionalLight)() = nullptr;
    // Every light of the light list refreshes its halo and its flare (the camera area).
    void (*updateLightHalosAndFlares)() = nullptr;
    // The light's colour as its shader values give it (the camera area); black without the hook.
    ColorRGBAf (*getLightColor)(Object& light) = nullptr;
    // A built-in texture resource by name ("Soft.psd"), or null (the player's resource manager).
    Texture2D* (*loadBuiltinTexture)(const char* name) = nullptr;
    // The reflection probes' default reflection becomes (cubemap instance id, intensity) and is
    // recomputed.
    void (*updateDefaultReflection)(int32_t cubemapInstanceID, float intensity) = nullptr;
};
RenderSettingsHooks& GetRenderSettingsHooks();


class RenderSettings : public LevelGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
public:
    enum AmbientMode : int32_t { kAmbientSkybox = 0, kAmbientTrilight = 1, kAmbientFlat = 3, kAmbientCustom = 4 };
    enum FogMode : int32_t { kFogNone = 0, kFogLinear = 1, kFogExp = 2, kFogExp2 = 3 };

    RenderSettings(MemoryLabel label, ObjectCreationMode mode);

    // The field-name conversions and the active-scene-changed apply; the clean-up undoes the latter.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Everything to the global properties, keywords and built-ins (see the file comment).
    void ApplySettings();
    // The ambient built-ins of the drawing paths: "glstate_lightmodel_ambient", "vexra_AmbientSky",
    // "vexra_AmbientEquator", "vexra_AmbientGround", "vexra_IndirectSpecColor", "vexra_ShadowColor".
    void SetupAmbient(BuiltinShaderParamValues& values) const;
    void UpdateAmbientProbe();
    void UpdateFog();
    void UpdateHalo();
    void UpdateIndirectSpecular();

    // Accessors.
    Texture2D* GetSpotCookie() const;
    Texture2D* GetHaloTexture() const;
    Material* GetSkyboxMaterial() const;
    ColorRGBAf GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    ColorRGBAf GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    ColorRGBAf GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    // The sky colour (linear in linear colour space) times 0.5, all four channels.
    ColorRGBAf GetLegacyAmbient() const;
    // The sun light when it resolves to a light, else the main directional light; may be null.
    Object* GetSun() const;
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }
    const SphericalHarmonicsL2& GetAmbientProbeInUse() const { return m_AmbientProbeInUse; }
    ColorRGBAf GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }
    int32_t GetAmbientMode() const { return m_AmbientMode; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    ColorRGBAf GetSubtractiveShadowColor() const { return m_SubtractiveShadowColor; }
    bool GetUseFog() const { return m_Fog; }
    int32_t GetFogMode() const { return m_FogMode; }
    ColorRGBAf GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetFogStartDistance() const { return m_LinearFogStart; }
    float GetFogEndDistance() const { return m_LinearFogEnd; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    int32_t GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    int32_t GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    int32_t GetReflectionBounces() const { return m_ReflectionBounces; }

    // The setters of scripts and the render loop: stored unchanged, then the dependent values
    // refreshed.
    void SetFogColor(const ColorRGBAf& color);
    void SetUseFog(bool fog);
    void SetFogStartDistance(float distance);
    void SetFogEndDistance(float distance);
    void SetAmbientSkyColor(const ColorRGBAf& color);
    void SetAmbientIntensity(float intensity);
    // Nothing when the value is the current one.
    void SetReflectionIntensity(float intensity);

    // What a scene's source sets before the settings are written (no refresh: loading applies).
    void SetFogMode(int32_t mode) { m_FogMode = mode; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    void SetAmbientMode(int32_t mode) { m_AmbientMode = mode; }
    void SetAmbientEquatorColor(const ColorRGBAf& color) { m_AmbientEquatorColor = color; }
    void SetAmbientGroundColor(const ColorRGBAf& color) { m_AmbientGroundColor = color; }
    void SetAmbientProbe(const SphericalHarmonicsL2& probe) { m_AmbientProbe = probe; }
    void SetSubtractiveShadowColor(const ColorRGBAf& color) { m_SubtractiveShadowColor = color; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    void SetFlareStrength(float strength) { m_FlareStrength = strength; }
    void SetFlareFadeSpeed(float speed) { m_FlareFadeSpeed = speed; }
    void SetDefaultReflectionMode(int32_t mode) { m_DefaultReflectionMode = mode; }
    void SetDefaultReflectionResolution(int32_t resolution) { m_DefaultReflectionResolution = resolution; }
    void SetReflectionBounces(int32_t bounces) { m_ReflectionBounces = bounces; }
    void SetSkyboxMaterial(Material* material);
    void SetHaloTexture(Texture2D* texture);
    void SetSpotCookie(Texture2D* texture);
    void SetCustomReflection(Cubemap* cubemap);
    void SetSunInstanceID(int32_t instanceID) { m_Sun.SetInstanceID(instanceID); }

private:
    void UpdateDefaultReflection();

    ColorRGBAf m_AmbientSkyColor, m_AmbientEquatorColor, m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    ColorRGBAf m_SubtractiveShadowColor;
    SphericalHarmonicsL2 m_AmbientProbeInUse;   // derived, not stored
    float m_HaloStrength, m_FlareStrength, m_FlareFadeSpeed;
    bool m_Fog;
    int32_t m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart, m_LinearFogEnd, m_FogDensity;
    PPtr<Texture2D> m_SpotCookie, m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
    float m_ReflectionIntensity;
    int32_t m_DefaultReflectionMode, m_DefaultReflectionResolution, m_ReflectionBounces;
    PPtr<Cubemap> m_CustomReflection, m_GeneratedSkyboxReflection;
    PPtr<RenderSettingsLightReference> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;
};

// The render settings in manager slot 26, or null.
RenderSettings* GetRenderSettings();
