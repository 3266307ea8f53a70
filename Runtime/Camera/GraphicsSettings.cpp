/*
 * Stores, loads and hands out the project-wide rendering configuration. One templated Transfer
 * serves both reading and writing, and two name tables keep the stored names and order of its
 * arrays apart from how those arrays are indexed. Values read for the two light switches go
 * through the same setters that callers use, which compare, store and then call a file-wide hook.
 * The hook has to be installed with SetMarkAllLightsDirtyHook before a change can reach the
 * lights. Lookups by number map out-of-range input to a valid entry instead of failing.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/ShaderVariantCollection.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GraphicsSettings)

namespace
{
// Constant-initialised, so the null is in place before any dynamic initialiser runs and cannot
// overwrite a hook that one of them installs.
constinit MarkAllLightsDirtyFunction gMarkAllLightsDirty = nullptr;

void MarkAllLightsDirty()
{
    if (gMarkAllLightsDirty != nullptr)
        gMarkAllLightsDirty();
}

// The stored order of the built-in shaders, which is neither the type order nor the field order
// of older code: screen-space shadows before legacy deferred, depth-normals before motion vectors.
struct StoredBuiltinShader
{
    BuiltinShaderType type;
    const char* name;
};
// Each row pairs an array index with its stored name, so every type must appear exactly once: a
// missing row would be zero-filled, giving type 0 and a null name. The third row, for example,
// transfers entry 3 before the fourth transfers entry 2.
constexpr StoredBuiltinShader kStoredBuiltinShaders[kBuiltinShaderTypeCount] = {
    {kBuiltinShaderDeferred, "m_Deferred"},
    {kBuiltinShaderDeferredReflections, "m_DeferredReflections"},
    {kBuiltinShaderScreenSpaceShadows, "m_ScreenSpaceShadows"},
    {kBuiltinShaderLegacyDeferred, "m_LegacyDeferred"},
    {kBuiltinShaderDepthNormals, "m_DepthNormals"},
    {kBuiltinShaderMotionVectors, "m_MotionVectors"},
    {kBuiltinShaderLightHalo, "m_LightHalo"},
    {kBuiltinShaderLensFlare, "m_LensFlare"},
};
// Indexed like m_TierSettings, so tier 0 is stored under the name ending in Tier1.
constexpr const char* kTierNames[GraphicsSettings::kTierCount] = {"m_TierSettings_Tier1", "m_TierSettings_Tier2",
                                                                  "m_TierSettings_Tier3"};
}  // namespace

template <class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

template <class TransferFunction>
void TierGraphicsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderingPath, "renderingPath");
    transfer.Transfer(hdrMode, "hdrMode");
    transfer.Transfer(realtimeGICPUUsage, "realtimeGICPUUsage");
    transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
    transfer.Transfer(enableLPPV, "enableLPPV");
    transfer.Transfer(useHDR, "useHDR");
    // The three switches above end the record; aligning here lets whatever follows, such as the
    // next tier, start on an aligned position.
    transfer.Align();
}

GraphicsSettings::GraphicsSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_AlwaysIncludedShaders(label), m_PreloadedShaders(label)
{
}

void GraphicsSettings::SmartReset()
{
    Super::SmartReset();
    for (BuiltinShaderSettings& settings : m_BuiltinShaders)
        settings.m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0.0f, 0.0f, 1.0f);
    // Written directly rather than through the setters, so a reset does not call the lights' hook.
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
}

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(12);
    for (const StoredBuiltinShader& stored : kStoredBuiltinShaders)
        transfer.Transfer(m_BuiltinShaders[stored.type], stored.name);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    if (transfer.IsReading())
    {
        // The final sizes are known once reading is done, so spare capacity left from filling the
        // arrays can be given back.
        m_AlwaysIncludedShaders.shrink_to_fit();
        m_PreloadedShaders.shrink_to_fit();
    }
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_CustomRenderPipeline, "m_CustomRenderPipeline");
    transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
    transfer.Transfer(m_TransparencySortAxis, "m_TransparencySortAxis", kTransferAsCompactValue);
    for (int32_t tier = 0; tier < kTierCount; ++tier)
        transfer.Transfer(m_TierSettings[tier], kTierNames[tier]);

    // Any pass that does not read takes this branch and works on the members themselves, as there
    // is no change to detect.
    if (!transfer.IsReading())
    {
        transfer.Transfer(m_LightsUseLinearIntensity, "m_LightsUseLinearIntensity");
        transfer.Transfer(m_LightsUseColorTemperature, "m_LightsUseColorTemperature");
        return;
    }
    // Read into copies: a changed switch marks the lights dirty once.
    bool linearIntensity = m_LightsUseLinearIntensity;
    bool colorTemperature = m_LightsUseColorTemperature;
    transfer.Transfer(linearIntensity, "m_LightsUseLinearIntensity");
    transfer.Transfer(colorTemperature, "m_LightsUseColorTemperature");
    // Only transfer types that offer HasFailed compile this check; for the others the values are
    // applied directly.
    if constexpr (requires { transfer.HasFailed(); })
    {
        // After a failed read both switches keep their values and no light is marked. Fields
        // transferred earlier have already been written to the object.
        if (transfer.HasFailed())
            return;
    }
    // When both switches differ, each setter calls the hook, so it runs twice.
    SetLightsUseLinearIntensity(linearIntensity);
    SetLightsUseColorTemperature(colorTemperature);
    // Data of version 10 and older had no switches: both are off, without marking the lights.
    if (transfer.IsStoredVersionAtMost(10))
        m_LightsUseLinearIntensity = m_LightsUseColorTemperature = false;
}

// Type 7 is the last valid index; both -1 and 8 give entry 0.
const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t type) const
{
    return m_BuiltinShaders[type >= 0 && type < kBuiltinShaderTypeCount ? type : kBuiltinShaderDeferred];
}

// Writing through this reference with an out-of-range type changes the deferred entry.
BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t type)
{
    return m_BuiltinShaders[type >= 0 && type < kBuiltinShaderTypeCount ? type : kBuiltinShaderDeferred];
}

// Unlike the shader lookup, out-of-range numbers go to the nearest tier: -1 gives 0 and 5 gives 2.
const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier) const
{
    return m_TierSettings[std::clamp(tier, 0, kTierCount - 1)];
}

TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier)
{
    return m_TierSettings[std::clamp(tier, 0, kTierCount - 1)];
}

int32_t GraphicsSettings::GetDefaultSpriteMaterial(int32_t kind) const
{
    return kind == 0 ? m_SpritesDefaultMaterial.GetInstanceID() : 0;
}

void GraphicsSettings::SetLightsUseLinearIntensity(bool value)
{
    if (value == m_LightsUseLinearIntensity)
        return;
    // Stored before the hook runs, so a hook that reads the settings sees the new value.
    m_LightsUseLinearIntensity = value;
    MarkAllLightsDirty();
}

void GraphicsSettings::SetLightsUseColorTemperature(bool value)
{
    if (value == m_LightsUseColorTemperature)
        return;
    m_LightsUseColorTemperature = value;
    MarkAllLightsDirty();
}

void GraphicsSettings::WarmUpPreloadedShaders() const
{
    WarmUpShaderVariantCollections(m_PreloadedShaders.data(), m_PreloadedShaders.size());
}

// Code that may run before the manager exists should use GetGraphicsSettingsIfExists, since the
// result is dereferenced here.
GraphicsSettings& GetGraphicsSettings()
{
    GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    VEXRA_ASSERT(settings != nullptr);
    return *settings;
}

// The class is checked before the cast, so a slot holding another kind of object gives null just
// as an empty one does.
GraphicsSettings* GetGraphicsSettingsIfExists()
{
    Object* manager = GetGameManagerIfExists(kGraphicsSettings);
    return manager != nullptr && manager->Is<GraphicsSettings>() ? static_cast<GraphicsSettings*>(manager) : nullptr;
}

// Replaces the earlier hook; passing null turns the notification off while the setters go on
// storing values.
void SetMarkAllLightsDirtyHook(MarkAllLightsDirtyFunction hook)
{
    gMarkAllLightsDirty = hook;
}
