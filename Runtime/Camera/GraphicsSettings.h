#pragma once
// The graphics settings (class 30, manager slot 6): the project-wide graphics configuration, loaded
// with the global managers. It names the shaders of the render loop's built-in passes, the shaders
// always included and the shader variant collections warmed up at start-up, the default sprite
// material, the custom render pipeline asset, the transparency sort settings new cameras copy, the
// rendering options of the three graphics tiers and the two switches of light colour computation.
//
//     const BuiltinShaderSettings& halo = GetGraphicsSettings().GetBuiltinShaderSettings(kBuiltinShaderLightHalo);
//     if (halo.IsEnabled()) ... halo.m_Shader ...
//     const TierGraphicsSettings& tier = GetGraphicsSettings().GetTierSettings(activeTier);  // 0..2
//
// Loaded once at start-up and then only read, on the main thread. Its class record starts and stops
// the render manager (RenderManager::InitializeClass and CleanupClass, set in the player's class
// list). A load that changes a light switch marks every light dirty through the hook the lights
// install (SetMarkAllLightsDirtyHook), once per changed switch.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Material;
class MonoBehaviour;
class Shader;
class ShaderVariantCollection;

// The built-in shader types, as GetBuiltinShaderSettings numbers them.
enum BuiltinShaderType : int32_t
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
    kBuiltinShaderTypeCount = 8,
};

// One built-in pass's shader: mode 0 turns the feature off, any other value uses m_Shader.
struct BuiltinShaderSettings
{
    int32_t m_Mode = 1;
    PPtr<Shader> m_Shader;

    bool IsEnabled() const { return m_Mode != 0; }
    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The rendering options of one graphics tier.
struct TierGraphicsSettings
{
    int32_t renderingPath = 0;        // the path of cameras whose own path is -1
    int32_t hdrMode = 0;              // 1 half-float RGBA, 2 packed 11-11-10 float
    int32_t realtimeGICPUUsage = 0;   // percent of the workers given to realtime GI
    bool useCascadedShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class GraphicsSettings : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    static constexpr int32_t kTierCount = 3;

    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode);

    // Modes back to 1 (the shader references stay), no preloaded collections (the always-included
    // shaders stay), tiers cleared, sort mode 0 along (0, 0, 1), both light switches off; the sprite
    // material and the render pipeline stay.
    void SmartReset() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The settings of a built-in shader type; a number outside the table gives the deferred entry.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t type) const;
    BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t type);

    // The tier's options (0..2, the graphics capabilities' active tier; clamped into range).
    const TierGraphicsSettings& GetTierSettings(int32_t tier) const;
    TierGraphicsSettings& GetTierSettings(int32_t tier);

    const dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    // The shader variant collections warmed up at start-up, in order.
    const dynamic_array<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() const { return m_PreloadedShaders; }
    dynamic_array<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() { return m_PreloadedShaders; }

    // The default sprite material's instance id for kind 0; 0 for every other kind.
    int32_t GetDefaultSpriteMaterial(int32_t kind) const;
    void SetDefaultSpriteMaterial(PPtr<Material> material) { m_SpritesDefaultMaterial = material; }
    // The scriptable render pipeline asset; a pipeline is active when it resolves to an object.
    PPtr<MonoBehaviour> GetCustomRenderPipeline() const { return m_CustomRenderPipeline; }
    void SetCustomRenderPipeline(PPtr<MonoBehaviour> pipeline) { m_CustomRenderPipeline = pipeline; }

    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySortAxis(const Vector3f& axis) { m_TransparencySortAxis = axis; }

    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    // These mark the lights dirty when the value changes, as a load does.
    void SetLightsUseLinearIntensity(bool value);
    void SetLightsUseColorTemperature(bool value);

    // Warms up each preloaded collection in order, loading it when needed; one that does not
    // resolve is skipped without a message. Once, by the engine's graphics start-up.
    void WarmUpPreloadedShaders() const;

private:
    BuiltinShaderSettings m_BuiltinShaders[kBuiltinShaderTypeCount];
    dynamic_array<PPtr<Shader>> m_AlwaysIncludedShaders;
    dynamic_array<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PPtr<MonoBehaviour> m_CustomRenderPipeline;
    TierGraphicsSettings m_TierSettings[kTierCount];
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis{0.0f, 0.0f, 1.0f};
    bool m_LightsUseLinearIntensity = false;
    bool m_LightsUseColorTemperature = false;
};

// The manager of slot 6 (asserted to exist), or null.
GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* GetGraphicsSettingsIfExists();

// Marks every light dirty (each light's SetLightDirty); installed by the lights' area, none until
// then. Called once per light switch that a load or a setter changes.
using MarkAllLightsDirtyFunction = void (*)();
void SetMarkAllLightsDirtyHook(MarkAllLightsDirtyFunction hook);
