/*
 * Turns a directional light's shadow map into a screen-sized shadow texture by drawing one
 * full-screen quad with a material built from the graphics settings' shader.
 * RenderScreenSpaceShadowMap fetches that material, picks a sub-shader from the filter and the
 * projection, draws the quad with the camera's far-plane rays, and puts the device matrices and
 * context keywords back. The light's command buffers run before and after the draw. The material
 * is cached between calls by instance id and lives until ForgetScreenSpaceShadowMaterial destroys
 * it.
 */
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/RenderLoops/ShadowMaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/ObjectDefines.h"

namespace
{
// An id is kept instead of a pointer, so a material destroyed elsewhere resolves to null and is
// made again rather than left dangling.
int32_t gScreenSpaceShadowMaterial = 0;   // instance id of the material, 0 for none

const char kDisabledMessage[] = "Screenspace cascaded shadow map support is disabled in graphics settings";
}  // namespace

Material* GetScreenSpaceShadowMaterial()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    const BuiltinShaderSettings* setting =
        settings != nullptr ? &settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows) : nullptr;
    // Missing settings, a disabled setting and an enabled setting without a shader all end as a
    // null shader, so one test below handles the three cases.
    Shader* shader = setting != nullptr && setting->IsEnabled() ? static_cast<Shader*>(setting->m_Shader) : nullptr;
    if (shader == nullptr)
    {
        ReportMessageOnce(kDisabledMessage, kLogModeWarning);
        return nullptr;
    }
    Material* material = PPtr<Material>::FromInstanceID(gScreenSpaceShadowMaterial);
    if (material == nullptr)
    {
        material = Material::CreateMaterial(shader, kHideAndDontSave);
        gScreenSpaceShadowMaterial = material != nullptr ? material->GetInstanceID() : 0;
    }
    else if (material->GetShader() != shader)
    {
        // The settings may name another shader than at the last call; the cached material is
        // re-pointed instead of replaced, so its instance id stays valid.
        material->SetShader(shader);
    }
    // Reached with null when CreateMaterial failed. The id is then 0, so the next call tries to
    // create the material again.
    if (material == nullptr)
        ReportMessageOnce(kDisabledMessage, kLogModeWarning);
    return material;
}

void ForgetScreenSpaceShadowMaterial()
{
    if (gScreenSpaceShadowMaterial != 0)
        Object::DestroySingleObject(gScreenSpaceShadowMaterial);
    // Zeroing the id makes a second call harmless and lets a later GetScreenSpaceShadowMaterial
    // start afresh.
    gScreenSpaceShadowMaterial = 0;
}

bool SoftShadowsAvailable(bool gles20Class, int32_t qualityShadows, float qualityShadowDistance)
{
    return !gles20Class && qualityShadows > 1 && qualityShadowDistance > 0.0f;
}

int32_t ChooseScreenSpaceShadowSubShader(const Shader& shader, bool soft, bool forceInverse)
{
    const int32_t tag = GetShaderTagID("ShadowmapFilter").id;
    auto find = [&](const char* value) { return shader.GetSubShaderWithTagValue(tag, GetShaderTagID(value).id); };
    int32_t found = 0;
    if (soft && forceInverse)
    {
        found = find("PCF_5x5_FORCE_INV_PROJECTION_IN_PS");
        // Only the soft case has a second choice: a shader without the inverse-projection variant
        // still gets its PCF filter. A miss in the hard case goes straight to sub-shader 0.
        if (found < 0)
            found = find("PCF_5x5");
    }
    else if (soft)
        found = find("PCF_5x5");
    else if (forceInverse)
        found = find("HardShadow_FORCE_INV_PROJECTION_IN_PS");
    // A negative result is a miss and becomes 0, so the return value can be passed on as an index
    // without another test. For example -1 gives 0, 0 gives 0 and 2 gives 2.
    return found < 1 ? 0 : found;
}

RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, CommandBufferEventLists* lightCommandBuffers,
                                          RenderTexture* shadowMap, int32_t shadowType, int32_t projectionMode,
                                          ShaderKeywordSet& keywords, bool softAllowed)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    Material* material = GetScreenSpaceShadowMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // This exit comes before the keywords, the device or the command buffers are touched. The
    // shadow map is still released, because this function owns it on each path.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
    {
        if (shadowMap != nullptr)
            pool.ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    const bool splitSpheres = shadowType != 0 && projectionMode == kShadowProjectionStableFit;
    // Clears what an earlier light may have left in the caller's set, so the collection pass sees
    // only the keywords enabled just below.
    for (const int32_t keyword : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsSoft,
                                  kKeywordShadowsSplitSpheres})
        keywords.Disable(keyword);
    if (splitSpheres)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    keywords.Enable(kKeywordShadowsDepth);

    const RectInt pixels = camera.GetPixelRectRounded();
    // A camera rectangle can round to zero pixels; the lower bound of 1 keeps the request valid. A
    // 0 by 720 rectangle asks for 1 by 720.
    RenderTexture* collected = pool.GetTempBuffer(std::max(pixels.width, 1), std::max(pixels.height, 1), 0, 0, 0, 1, 0, 1);
    if (collected != nullptr)
        collected->SetName("Screenspace ShadowMap");
    GfxDevice& device = CurrentGraphicsDevice();
    RenderTexture::SetActive(collected, 0, -1, 0, 0);
    device.Clear(1, ColorRGBAf(1, 0, 1, 0), 1.0f, 0);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    // Maps x and y from 0 to 1 onto the whole target, so the quad's corners double as viewport
    // coordinates. The quad's z of 0.1 lies inside the -1 to 100 depth range.
    ortho.SetOrtho(0, 1, 0, 1, -1, 100);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (shadowMap != nullptr)
        material->SetTexture(ShaderPropertyName::Find("_ShadowMapTexture"), shadowMap);
    PassApplyContext& context = GetDefaultPassContext();
    // Each buffer run puts back the matrices and targets it changed.
    if (lightCommandBuffers != nullptr)
        lightCommandBuffers->ExecuteEvent(kLightEventBeforeScreenspaceMask, 0xFFFFFFFFu, device, context);

    const bool soft = shadowType == 2 && softAllowed;
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // Tests an explicitly set projection for a bottom row other than (0, 0, 0, 1). An ordinary
    // perspective matrix has (0, 0, -1, 0) there and gives true; an orthographic one gives false.
    // A projection the camera derives itself skips the test.
    const bool forceInverse = !camera.IsProjectionImplicit() &&
                              (projection.Get(3, 0) != 0.0f || projection.Get(3, 1) != 0.0f ||
                               projection.Get(3, 2) != 0.0f || projection.Get(3, 3) != 1.0f);
    const int32_t subShader = ChooseScreenSpaceShadowSubShader(*shader, soft, forceInverse);
    const ShaderKeywordSet savedKeywords = context.m_EnabledKeywords;
    context.m_EnabledKeywords = keywords;
    // A negative result means the pass could not be set. The quad is then skipped and the texture
    // keeps its clear colour, while the restoring code below still runs.
    if (material->SetPass(0, context, subShader) >= 0)
    {
        const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
        const float far = camera.GetFar();
        const bool thirdCoordinate = device.GetRendererType() == 2 || device.GetRendererType() == 3;
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        device.ImmediateBegin(kPrimitiveQuads, -1);
        for (const auto& corner : corners)
        {
            // Each corner carries the camera-space position of its far-plane point, which
            // interpolates across the quad into a ray per pixel. Flipping z makes the depth in
            // front of the camera positive: a point at camera-space z -100 is sent as 100.
            Vector3f ray = worldToCamera.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], far)));
            ray.z = -ray.z;
            device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
            device.ImmediateTexCoord(1, ray.x, ray.y, ray.z);
            if (thirdCoordinate)
                device.ImmediateTexCoord(2, ray.x, ray.y, ray.z);
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    context.m_EnabledKeywords = savedKeywords;
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    // Released only now, after the quad that samples the map has been issued.
    if (shadowMap != nullptr)
        pool.ReleaseTempBuffer(shadowMap);

    // What the lighting passes sample with.
    SetShadowKeywords(keywords, kShadowLightDirectional, shadowType, projectionMode == kShadowProjectionStableFit, true,
                      true);
    if (lightCommandBuffers != nullptr)
        lightCommandBuffers->ExecuteEvent(kLightEventAfterScreenspaceMask, 0xFFFFFFFFu, device, context);
    return collected;
}
