/*
 * Feeds the scene's state to realtime GI and drives one manager update per frame.
 * RegisterEnlightenInitCleanup installs RealtimeGIFrameStage in a caller's slot. Each run of the
 * stage refills one static GISceneInputs through GatherGISceneInputs, passes its address to the
 * runtime manager and then calls Update. The skybox travels in those inputs as a material hash,
 * built from GetGIMaterialInputs, plus a callback that can draw it.
 */
#include "Runtime/GI/Enlighten/GISceneStage.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/Skybox.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Static because the init and clean-up lambdas capture nothing and must find the slot here. A
// second registration replaces it for both callbacks.
GIStageFunction* s_StageSlot = nullptr;

GISceneInputs& FrameInputs()
{
    // A function-local static, so the address handed to the manager stays valid after the stage
    // returns.
    static GISceneInputs inputs;
    return inputs;
}

GILightInputs ReadLight(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    GILightInputs in;
    in.instanceID = light.GetInstanceID();
    in.type = light.GetLightType();
    in.localToWorld = data.lightToWorld;
    in.range = light.GetRange();
    in.spotAngle = light.GetSpotAngle();
    in.color = light.GetColor();
    in.intensity = light.GetIntensity();
    in.bounceIntensity = light.GetBounceIntensity();
    in.shadowType = light.GetShadows();
    in.colorTemperature = light.GetColorTemperature();
    in.bakedLightmappingMask = static_cast<uint32_t>(light.GetBakingOutput().lightmappingMask);
    // The live list holds enabled lights of active objects only.
    in.enabledAndActive = light.IsInLightList();
    // Persistence stands in for being a prefab asset; such a light is still recorded, only
    // flagged.
    in.isPrefabAsset = light.IsPersistent();
    return in;
}
}  // namespace

// Appends textures, then floats, then colours, each group in the property sheet's own order; the
// list is not sorted by name.
void GetGIMaterialInputs(const Material& material, GIMaterialInputs& out)
{
    // The loops below only append, so a reused output must first lose its old properties.
    out = GIMaterialInputs();
    const VexraPropertySheet& saved = material.GetSavedProperties();
    for (const auto& [id, env] : saved.m_TexEnvs)
    {
        GIMaterialProperty p;
        p.name = ShaderPropertyName::GetName(id);
        p.kind = GIMaterialProperty::kTexture;
        // Scale goes first and offset second: scale (2, 3) with offset (0.5, 0) is stored as {2,
        // 3, 0.5, 0}.
        p.scaleOffset[0] = env.m_Scale.x, p.scaleOffset[1] = env.m_Scale.y;
        p.scaleOffset[2] = env.m_Offset.x, p.scaleOffset[3] = env.m_Offset.y;
        // A slot without a texture is still listed, with its scale and offset, but keeps the
        // default hasTexture, wrap and filter values.
        if (const Texture* texture = env.m_Texture)
        {
            p.hasTexture = true;
            p.wrapMode = texture->GetWrapMode();
            p.filterMode = texture->GetFilterMode();
        }
        out.properties.push_back(p);
    }
    for (const auto& [id, value] : saved.m_Floats)
    {
        GIMaterialProperty p;
        p.name = ShaderPropertyName::GetName(id);
        p.kind = GIMaterialProperty::kFloat;
        // A float fills only the first component; the other three keep their defaults.
        p.value[0] = value;
        out.properties.push_back(p);
    }
    for (const auto& [id, color] : saved.m_Colors)
    {
        GIMaterialProperty p;
        p.name = ShaderPropertyName::GetName(id);
        p.kind = GIMaterialProperty::kColor;
        p.value[0] = color.r, p.value[1] = color.g, p.value[2] = color.b, p.value[3] = color.a;
        out.properties.push_back(p);
    }
    out.lightmapFlags = material.GetLightmapFlags();
    out.keywords = material.GetShaderKeywordsString().c_str();
    out.colorSpace = GetActiveColorSpace();
    const LightmapSettings* lightmaps = GetLightmapSettingsIfExists();
    // Without lightmap settings the boost is the neutral factor 1.
    out.albedoBoost = lightmaps != nullptr ? lightmaps->GetGISettings().m_AlbedoBoost : 1.0f;
}

namespace
{
// The skybox's geometry is a unit cube or sphere; scaled so that it lies between the environment
// cube's near (0.1) and far (10) planes in every direction.
constexpr float kEnvironmentSkyboxScale = 5.0f;

// Returns null when the material has no shader, the shader has no runtime form, or that form has
// no subshaders. The last test matters because the caller goes on to ask for the active
// subshader's pass count.
Lumaform::RuntimeShader* SkyboxRuntime(Material& material)
{
    Shader* shader = material.GetShader();
    Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime : nullptr;
}

// One face of the environment cube: the skybox drawn around the face's view, a six-pass shader
// with the face's pass only, any other with all its sky passes.
void DrawEnvironmentSkybox(int32_t, int32_t facePass, void* user)
{
    // The user pointer is the skybox material that GatherGISceneInputs stores beside this
    // function, so the cast must match the type stored there.
    DrawSkyboxAroundOrigin(*static_cast<Material*>(user), facePass, kEnvironmentSkyboxScale);
}
}  // namespace

void GatherGISceneInputs(GISceneInputs& out)
{
    // Starting from defaults each time keeps a skybox or sun that has since been removed from
    // lingering in the reused inputs.
    out.ambient = GIAmbientInputs();
    // Set outside the settings branch, so the colour space is right even when there are no render
    // settings.
    out.ambient.linearColorSpace = GetActiveColorSpace() == kLinearColorSpace;
    if (const RenderSettings* settings = GetRenderSettings())
    {
        out.ambient.mode = settings->GetAmbientMode();
        out.ambient.sky = settings->GetAmbientSkyColor();
        out.ambient.equator = settings->GetAmbientEquatorColor();
        out.ambient.ground = settings->GetAmbientGroundColor();
        out.ambient.intensity = settings->GetAmbientIntensity();
        if (Material* skybox = settings->GetSkyboxMaterial())
        {
            GIMaterialInputs material;
            GetGIMaterialInputs(*skybox, material);
            // Set before the shader is examined: a skybox that cannot be drawn still reports its
            // presence and hash, with skyboxDraw left at its default.
            out.ambient.hasSkybox = true;
            out.ambient.skyboxMaterialHash = ComputeGIMaterialHash(material);
            // The draw is used within this frame's update, while the material is alive.
            if (Lumaform::RuntimeShader* runtime = SkyboxRuntime(*skybox))
                out.ambient.skyboxDraw = GISkyboxDraw{&DrawEnvironmentSkybox, skybox,
                                                      runtime->GetActiveSubShader().GetPassCount()};
        }
        // The sun is held as a plain Object, so its type is checked before the cast; otherwise the
        // default direction stays.
        if (const Object* sun = settings->GetSun(); sun != nullptr && sun->Is<Light>())
            out.ambient.sunDirection = static_cast<const Light*>(sun)->GetForward();
    }
    // Emptied first because the frame stage passes the same object every time and the loop
    // appends.
    out.lights.clear();
    // Lights are not filtered here: one with bounce intensity 0 is recorded like the others.
    for (const Light* light = Light::GetFirstLight(); light != nullptr; light = Light::GetNextLight(light))
        out.lights.push_back(ReadLight(*light));
    out.lightSettings = GILightSettings();
    if (const GraphicsSettings* graphics = GetGraphicsSettingsIfExists())
    {
        out.lightSettings.linearIntensity = graphics->GetLightsUseLinearIntensity();
        out.lightSettings.useColorTemperature = graphics->GetLightsUseColorTemperature();
    }
}

void RealtimeGIFrameStage()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return;
    GISceneInputs& inputs = FrameInputs();
    GatherGISceneInputs(inputs);
    // Must come before Update, which works from the inputs set here.
    manager->SetSceneInputs(&inputs);
    manager->Update();
}

void RegisterEnlightenInitCleanup(GIStageFunction* slot)
{
    s_StageSlot = slot;
    RegisterInitCleanupCallbacks(
        [](void*) {
            // The module is made before the stage is published, so the slot does not offer the
            // stage ahead of its manager.
            InitializeEnlightenModule();
            if (s_StageSlot != nullptr)
                *s_StageSlot = &RealtimeGIFrameStage;
        },
        [](void*) {
            // Clears the slot only if it still holds this stage, so a function stored there by
            // someone else survives.
            if (s_StageSlot != nullptr && *s_StageSlot == &RealtimeGIFrameStage)
                *s_StageSlot = nullptr;
            // Takes the pointer to the static inputs away from the manager while the module still
            // exists.
            if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
                manager->SetSceneInputs(nullptr);
            CleanupEnlightenModule();
        },
        0);
}
