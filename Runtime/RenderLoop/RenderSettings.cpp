/*
 * Keeps a scene's fog, ambient, halo and reflection values and pushes them out to the shader
 * globals, the device's built-in vectors, the default pass keywords and the hooks of other areas.
 * Transfer reads the stored fields and upgrades older layouts; AwakeFromLoad then runs
 * ApplySettings if the object is the installed manager. ApplySettings calls the Update methods,
 * which work from the stored fields, so a setter has to rerun only those that depend on its value.
 * Two results are cached in the object, the ambient probe in use and the indirect specular colour.
 * SetupAmbient passes the second on as it is, so UpdateIndirectSpecular has to run before it.
 */
#include "Runtime/RenderLoop/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(RenderSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(RenderSettings)

namespace
{
// Shared by all instances and handed out by reference. The calls in this file test the pointer
// first, because a hook may still be empty.
RenderSettingsHooks s_Hooks;

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

ColorRGBAf GammaToLinearRGB(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// The colour as the shaders see it: RGB made linear in linear colour space, alpha as is.
ColorRGBAf ToActiveColorSpace(const ColorRGBAf& c)
{
    return IsLinearColorSpace() ? GammaToLinearRGB(c) : c;
}

Vector4f AsVector(const ColorRGBAf& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

// A built-in vector of the current device by name (nothing without a device).
void SetBuiltinVector(BuiltinShaderParamValues& values, const char* name, const Vector4f& value)
{
    int32_t index = -1;
    if (GetBuiltinVectorParamIndex(name, index))
        values.SetVector(index, value);
}

// With a null texture nothing is written, so the sheet keeps what it held under that name.
void SetGlobalTexture(ShaderPropertySheet& sheet, const char* name, const Texture* texture)
{
    if (texture != nullptr)
        sheet.SetTexture(ShaderPropertyName::Find(name), texture->GetTextureID(), texture->GetDimension());
}

// Both scene arguments are ignored: the settings come from the manager slot, so the new scene's
// object must already be installed there when the callback fires.
void ApplyActiveSceneRenderSettings(VexraScene* /*previous*/, VexraScene* /*next*/)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->ApplySettings();
}

// p/2 or p (the smallest power of two not below d), whichever is nearer; a tie goes up.
int32_t NearestPowerOfTwo(int32_t d)
{
    // 64 bits wide, because for a d above 2^30 the doubling goes on to 2^31, which an int32_t
    // cannot hold.
    int64_t p = 1;
    while (p < d)
        p <<= 1;
    // For d = 90, p is 128: 90 - 64 = 26 is less than 128 - 90 = 38, so the result is 64. For d =
    // 96 both distances are 32 and the result is 128. Zero and negative d give 0, which
    // CheckConsistency lifts to 16.
    return static_cast<int32_t>(d - p / 2 < p - d ? p / 2 : p);
}
}  // namespace

RenderSettingsHooks& GetRenderSettingsHooks()
{
    return s_Hooks;
}

RenderSettings* GetRenderSettings()
{
    return static_cast<RenderSettings*>(GetGameManagerIfExists(kRenderSettings));
}

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    RenderSettings::Reset();
    // Cleared here because Reset leaves this derived probe alone; after a later Reset it keeps its
    // old value until UpdateAmbientProbe runs.
    m_AmbientProbeInUse.SetZero();
}

void RenderSettings::InitializeClass()
{
    // The second name of each pair is the one Transfer asks for, so renaming a field there means
    // changing its conversion here too.
    RegisterFieldNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterFieldNameConversion("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    GetGlobalCallbackArrays().activeSceneChanged.Register(&ApplyActiveSceneRenderSettings);
}

void RenderSettings::CleanupClass()
{
    // Must name the same function that InitializeClass registered.
    GetGlobalCallbackArrays().activeSceneChanged.Unregister(&ApplyActiveSceneRenderSettings);
}

void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientProbe.SetZero();
    m_AmbientIntensity = 1.0f;
    // With no skybox material set, this mode falls through to the sky colour in
    // UpdateAmbientProbe, so a freshly reset object gets a uniform ambient from m_AmbientSkyColor.
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    // The cookie's default is the built-in "Soft.psd", put in when the settings are applied.
    m_SpotCookie = PPtr<Texture2D>();
    m_HaloTexture = PPtr<Texture2D>();
    m_SkyboxMaterial = PPtr<Material>();
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection = PPtr<Cubemap>();
    m_GeneratedSkyboxReflection = PPtr<Cubemap>();
    m_Sun = PPtr<RenderSettingsLightReference>();
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    // Rounded first, then clamped. Both bounds are powers of two, so the result stays one: 100
    // becomes 128, 5 becomes 16 and 5000 becomes 2048.
    m_DefaultReflectionResolution = std::clamp(NearestPowerOfTwo(m_DefaultReflectionResolution), 16, 2048);
    // Keeps the end beyond the start, so that linear fog has a range to divide by: start 50 with
    // end 20 gives end 50.01. The setters skip this, which is why UpdateFog has a test of its own.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Applying writes global state, so settings that are loaded but not installed must not do it;
    // they are applied when their scene becomes the active one.
    if (mode == kDefaultAwakeFromLoad && GetGameManagerIfExists(kRenderSettings) == this)
        ApplySettings();
}

// The order of the calls is the stored layout and the strings are the stored names. A change to
// either needs a higher version and an upgrade step below. The steps run from oldest to newest and
// build on each other: version 1 data passes through all of them, version 6 data only through the
// last two.
template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    transfer.Transfer(m_Fog, "m_Fog");
    // Pads after the single bool so that the next field starts aligned; removing it would shift
    // everything stored after it.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SubtractiveShadowColor, "m_SubtractiveShadowColor");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");

    // Older stored layouts (only the reader of stored type trees knows one), after the fields.
    if (transfer.IsStoredVersionAtMost(1))
    {
        // This layout had a single ambient colour. It is copied to all three, so the next step,
        // which takes the sky from the equator, leaves it unchanged.
        transfer.Transfer(m_AmbientSkyColor, "m_AmbientLight");
        m_AmbientEquatorColor = m_AmbientGroundColor = m_AmbientSkyColor;
        m_AmbientMode = kAmbientFlat;
    }
    // Flat ambient in these layouts lies in the equator colour, while UpdateAmbientProbe reads it
    // from the sky colour.
    if (transfer.IsStoredVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsStoredVersionAtMost(5))
    {
        // UpdateAmbientProbe converts the intensity from gamma to linear before weighting the
        // skybox probe. Storing the gamma value here cancels that out, so older linear-space data
        // keeps its brightness.
        if (m_AmbientMode != kAmbientTrilight && IsLinearColorSpace())
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
    if (transfer.IsStoredVersionAtMost(6))
    {
        // UpdateAmbientProbe uses the colours without the intensity, so it is multiplied in once
        // here: a channel of 0.2 at intensity 2 becomes 0.4. This must follow the step above,
        // which may change the intensity. The intensity itself is kept, since the skybox mode
        // still reads it.
        m_AmbientSkyColor *= m_AmbientIntensity;
        m_AmbientEquatorColor *= m_AmbientIntensity;
        m_AmbientGroundColor *= m_AmbientIntensity;
    }
    // The same colour under its earlier stored name.
    if (transfer.IsStoredVersionAtMost(7))
        transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
}

// ---- Applying ----

void RenderSettings::ApplySettings()
{
    if (ShaderPropertySheet* global = GetGlobalShaderProperties())
    {
        // Neutral values for the per-light properties, so that a shader drawn before a light has
        // set its own reads a white texture and a black light colour.
        SetGlobalTexture(*global, "_LightTextureB0", GetAttenuationTexture());
        SetGlobalTexture(*global, "_LightTexture0", GetWhiteTexture());
        SetGlobalTexture(*global, "_ShadowMapTexture", GetWhiteTexture());
        global->SetFloat(ShaderPropertyName::Find("_LightAsQuad"), 0.0f);
        global->SetVector(ShaderPropertyName::Find("_LightPos"), Vector4f(0, 0, 0, 1));
        global->SetVector(ShaderPropertyName::Find("_LightDir"), Vector4f(0, 0, 1, 0));
        global->SetVector(ShaderPropertyName::Find("_LightColor"), Vector4f(0, 0, 0, 0));
        global->SetVector(ShaderPropertyName::Find("vexra_Lightmap_HDR"), Vector4f(0, 0, 0, 0));
        global->SetVector(ShaderPropertyName::Find("vexra_DynamicLightmap_HDR"), Vector4f(0, 0, 0, 0));
    }
    // The loaded texture stays in m_SpotCookie, so the hook is asked again only when the cookie
    // resolves to null.
    if (GetSpotCookie() == nullptr)
        m_SpotCookie = s_Hooks.loadBuiltinTexture != nullptr ? s_Hooks.loadBuiltinTexture("Soft.psd") : nullptr;
    UpdateAmbientProbe();
    UpdateFog();
    UpdateHalo();
    if (s_Hooks.updateLightHalosAndFlares != nullptr)
        s_Hooks.updateLightHalosAndFlares();
    UpdateDefaultReflection();
    UpdateIndirectSpecular();
}

// The generated sky reflection in mode 0, else the custom cubemap, with the reflection intensity.
void RenderSettings::UpdateDefaultReflection()
{
    if (s_Hooks.updateDefaultReflection == nullptr)
        return;
    // Only the instance id is passed on; the cubemap is not resolved here.
    const PPtr<Cubemap>& reflection = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    s_Hooks.updateDefaultReflection(reflection.GetInstanceID(), m_ReflectionIntensity);
}

// Rebuilds the probe from zero on each call, since the terms below are added to it. The intensity
// counts only in skybox mode with a material; the other branches ignore it.
void RenderSettings::UpdateAmbientProbe()
{
    SphericalHarmonicsL2& probe = m_AmbientProbeInUse;
    probe.SetZero();
    if (m_AmbientMode == kAmbientCustom)
    {
        probe = m_AmbientProbe;
        return;
    }
    // Without a skybox material the mode drops through to the flat sky colour at the end.
    if (m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr)
    {
        probe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    // Trilight and flat colours are made linear whatever the colour space.
    const ColorRGBAf sky = GammaToLinearRGB(m_AmbientSkyColor);
    // Value 2 has no name in AmbientMode but is treated like trilight.
    if (m_AmbientMode == kAmbientTrilight || m_AmbientMode == 2)
    {
        const ColorRGBAf equator = GammaToLinearRGB(m_AmbientEquatorColor);
        const ColorRGBAf ground = GammaToLinearRGB(m_AmbientGroundColor);
        // The equator colour is the base from all directions, and the two opposed lights add only
        // the difference of sky and ground from it. If all three colours are equal, both
        // differences are zero and the result matches flat ambient.
        probe.AddAmbient(equator);
        probe.AddDirectionalLight(Vector3f(0, 1, 0), sky - equator);
        probe.AddDirectionalLight(Vector3f(0, -1, 0), ground - equator);
        return;
    }
    probe.AddAmbient(sky);
}

// Writes to the current device and the default pass keywords whichever instance it is called on,
// so call it on the installed settings. Without a device the keywords are still updated.
void RenderSettings::UpdateFog()
{
    const int32_t mode = m_Fog ? m_FogMode : kFogNone;
    if (IsGfxDevice())
    {
        BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
        // Used while fog is off: the built-ins are still written, so that values from earlier fog
        // do not linger.
        float start = 10000.0f, end = 20000.0f, density = 0.0f;
        Vector4f params(0, 0, 0, 0);
        if (mode != kFogNone)
        {
            start = m_LinearFogStart;
            end = m_LinearFogEnd;
            density = m_FogDensity;
            const float range = end - start;
            // Zero unless the mode is linear and the range is wide enough to divide by; the last
            // two parameters then vanish.
            const float r = mode == kFogLinear && std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            // The last two make linear fog a multiply and an add: with start 0 and end 300 they
            // are -1/300 and 1, so distance * z + w is 1 at distance 0 and 0 at 300.
            params = Vector4f(density * 1.2011224f, density * 1.442695f, -r, end * r);
        }
        SetBuiltinVector(values, "vexra_FogStart", Vector4f(start, start, start, start));
        SetBuiltinVector(values, "vexra_FogEnd", Vector4f(end, end, end, end));
        SetBuiltinVector(values, "vexra_FogDensity", Vector4f(density, density, density, density));
        SetBuiltinVector(values, "vexra_FogParams", params);
        SetBuiltinVector(values, "vexra_FogColor", AsVector(ToActiveColorSpace(m_FogColor)));
    }
    static const char* const kFogKeywords[3] = {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"};
    ShaderKeywordSet& keywords = GetDefaultPassContext().m_EnabledKeywords;
    // All three are switched off first, so that at most one stays on after a change of mode.
    for (const char* keyword : kFogKeywords)
        keywords.Disable(ShaderKeywords::GetIndex(keyword));
    // SetFogMode stores any number, so the range is tested before it becomes an index: kFogLinear
    // (1) picks entry 0 and kFogExp2 (3) entry 2.
    if (mode >= kFogLinear && mode <= kFogExp2)
        keywords.Enable(ShaderKeywords::GetIndex(kFogKeywords[mode - 1]));
}

void RenderSettings::UpdateHalo()
{
    ShaderPropertySheet* global = GetGlobalShaderProperties();
    if (global == nullptr)
        return;
    Texture2D* halo = GetHaloTexture();
    // The leading :: selects the free function with the built-in texture; without it the name
    // would find the member, which has just returned null.
    SetGlobalTexture(*global, "_HaloFalloff", halo != nullptr ? halo : ::GetHaloTexture());
}

// Works from the stored m_AmbientProbe, not the probe in use, so the ambient mode and ambient
// intensity have no effect on the result.
void RenderSettings::UpdateIndirectSpecular()
{
    if (GetSkyboxMaterial() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    float rgb[3];
    for (int channel = 0; channel < 3; ++channel)
    {
        // Coefficient 0 is the constant term, the part of the probe that does not depend on
        // direction. A value of 0.4 at reflection intensity 0.5 gives 0.2, which is converted only
        // after the multiplication.
        rgb[channel] = m_AmbientProbe.GetCoefficient(channel, 0) * m_ReflectionIntensity;
        if (!IsLinearColorSpace())
            rgb[channel] = LinearToGammaSpace(rgb[channel]);
    }
    // Alpha carries the reflection intensity itself, without conversion.
    m_IndirectSpecularColor = ColorRGBAf(rgb[0], rgb[1], rgb[2], m_ReflectionIntensity);
}

void RenderSettings::SetupAmbient(BuiltinShaderParamValues& values) const
{
    SetBuiltinVector(values, "glstate_lightmodel_ambient", AsVector(GetLegacyAmbient()));
    SetBuiltinVector(values, "vexra_AmbientSky", AsVector(ToActiveColorSpace(m_AmbientSkyColor)));
    SetBuiltinVector(values, "vexra_AmbientEquator", AsVector(ToActiveColorSpace(m_AmbientEquatorColor)));
    SetBuiltinVector(values, "vexra_AmbientGround", AsVector(ToActiveColorSpace(m_AmbientGroundColor)));
    // Passed unconverted, because UpdateIndirectSpecular has already put it in the active colour
    // space.
    SetBuiltinVector(values, "vexra_IndirectSpecColor", AsVector(m_IndirectSpecularColor));
    SetBuiltinVector(values, "vexra_ShadowColor", AsVector(ToActiveColorSpace(m_SubtractiveShadowColor)));
}

// ---- Accessors ----

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie.Get();
}

Texture2D* RenderSettings::GetHaloTexture() const
{
    return m_HaloTexture.Get();
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.Get();
}

ColorRGBAf RenderSettings::GetLegacyAmbient() const
{
    return ToActiveColorSpace(m_AmbientSkyColor) * 0.5f;
}

// An id that resolves to an object of another class is treated like a missing sun and leads to the
// hook.
Object* RenderSettings::GetSun() const
{
    Object* sun = ResolveInstanceID(m_Sun.GetInstanceID());
    const ClassType* light = FindTypeByName("Light");
    if (sun != nullptr && light != nullptr && sun->IsDerivedFrom(light))
        return sun;
    return s_Hooks.findMainDirectionalLight != nullptr ? s_Hooks.findMainDirectionalLight() : nullptr;
}

// ---- Setters ----

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    UpdateFog();
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    UpdateFog();
}

void RenderSettings::SetFogStartDistance(float distance)
{
    m_LinearFogStart = distance;
    UpdateFog();
}

void RenderSettings::SetFogEndDistance(float distance)
{
    m_LinearFogEnd = distance;
    UpdateFog();
}

void RenderSettings::SetAmbientSkyColor(const ColorRGBAf& color)
{
    m_AmbientSkyColor = color;
    UpdateAmbientProbe();
}

void RenderSettings::SetAmbientIntensity(float intensity)
{
    m_AmbientIntensity = intensity;
    UpdateAmbientProbe();
}

void RenderSettings::SetReflectionIntensity(float intensity)
{
    // Skips the refresh for an unchanged value, since the hook recomputes the default reflection.
    if (intensity == m_ReflectionIntensity)
        return;
    m_ReflectionIntensity = intensity;
    UpdateDefaultReflection();
    UpdateIndirectSpecular();
}

// Stores only. The skybox decides the branch taken in UpdateAmbientProbe and
// UpdateIndirectSpecular, so their results stay as they were until those or ApplySettings run.
void RenderSettings::SetSkyboxMaterial(Material* material)
{
    m_SkyboxMaterial = material;
}

void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture = texture;
}

// After a null is stored, the next ApplySettings asks for the built-in cookie again.
void RenderSettings::SetSpotCookie(Texture2D* texture)
{
    m_SpotCookie = texture;
}

void RenderSettings::SetCustomReflection(Cubemap* cubemap)
{
    m_CustomReflection = cubemap;
}
