// A camera's depth and depth-normals textures: the decision, the two passes before the main pass
// (drawn by the render loops through CameraRenderLoopHooks) and their release at the end of the
// camera's render.
#include "Runtime/Camera/CameraDepthTextures.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace
{
constexpr const char* kDepthTextureNames[kCameraDepthTexturePropertyCount] = {
    "_CameraDepthTexture",        "_CameraDepthNormalsTexture",        "_LastCameraDepthTexture",
    "_LastCameraDepthNormalsTexture", "_CameraDepthTexture_ST",    "_CameraDepthNormalsTexture_ST",
    "_LastCameraDepthTexture_ST", "_LastCameraDepthNormalsTexture_ST",
};
int32_t s_DepthTextureIDs[kCameraDepthTexturePropertyCount];
bool s_DepthTextureIDsResolved = false;

// The deferred paths of this player draw no G-buffer, so none of them makes the depth texture.
constexpr bool kDeferredProvidesDepthTexture = false;

// The device's clear bits (colour, depth, stencil); the depth-normals texture's format (ARGB32).
enum : uint32_t { kClearAll = 1 | 2 | 4 };
constexpr int32_t kDepthNormalsFormat = 0;

void ReleaseTemporary(RenderTexture*& texture)
{
    if (texture != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(texture);
    texture = nullptr;
}

// Replaces slot's texture by a temporary one the size of what the camera renders into (its
// target, else the screen), named, point-filtered, active and cleared, with the camera set up on
// it; false when the pool has none.
bool BeginDepthTarget(Camera& camera, RenderTexture*& slot, int32_t colorFormat, const char* name,
                      const ColorRGBAf& clearColor)
{
    ReleaseTemporary(slot);
    const RenderTexture* target = GetStackTargetForCamera(camera);
    const int32_t width = target != nullptr ? target->GetWidth() : GetScreenManager().GetWidth();
    const int32_t height = target != nullptr ? target->GetHeight() : GetScreenManager().GetHeight();
    slot = GetRenderBufferManager().GetTempBuffer(width, height, 2, colorFormat, 0, 1, 0, 1);
    if (slot == nullptr)
        return false;
    slot->SetName(name);
    slot->SetFilterMode(0);
    RenderTexture::SetActive(slot, 0, -1, 0, 0);
    CurrentGraphicsDevice().Clear(kClearAll, clearColor, 1.0f, 0);
    camera.SetupRender(0);
    return true;
}

// After the pass: the device's back-face mode back to normal, the texture under its camera
// property and its "last camera" property in the global sheet.
void EndDepthTarget(RenderTexture* texture, CameraDepthTextureProperty property, CameraDepthTextureProperty lastProperty)
{
    CurrentGraphicsDevice().SetUserBackfaceMode(false);
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
    {
        SetTextureProperty(*globals, GetCameraDepthTextureID(property), texture);
        SetTextureProperty(*globals, GetCameraDepthTextureID(lastProperty), texture);
    }
}

const TierGraphicsSettings* ActiveTierSettings()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    return settings != nullptr ? &settings->GetTierSettings(GetGraphicsCaps().shaderHardwareTier) : nullptr;
}

// Screen-space shadows are sampled by lighting passes only: a replacement shader without any
// draws nothing that needs them.
bool ReplacementAllowsScreenShadows(Shader* replacement)
{
    if (replacement == nullptr)
        return true;
    const Lumaform::RuntimeShader* runtime = replacement->GetRuntimeShader();
    return runtime != nullptr && runtime->m_HasLightingPasses;
}

// The depth-normals replacement shader of the graphics settings (null: mode 0 or unresolved).
Shader* DepthNormalsShader()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
    return setting.IsEnabled() ? static_cast<Shader*>(setting.m_Shader) : nullptr;
}
}  // namespace

void InitializeCameraDepthTextureIDs()
{
    for (int32_t i = 0; i < kCameraDepthTexturePropertyCount; ++i)
        s_DepthTextureIDs[i] = ShaderPropertyName::Find(kDepthTextureNames[i]);
    s_DepthTextureIDsResolved = true;
}

int32_t GetCameraDepthTextureID(CameraDepthTextureProperty property)
{
    if (!s_DepthTextureIDsResolved)
        InitializeCameraDepthTextureIDs();
    return s_DepthTextureIDs[property];
}

DepthTextureDecision DecideCameraDepthTextures(const DepthTextureRequest& request)
{
    DepthTextureDecision decision;
    const bool noSoftParticles = request.orthographic || !request.qualitySoftParticles;
    const bool deferred = request.renderingPath == 2 || request.renderingPath == 3;
    int32_t mode = request.mode;
    if (deferred)
    {
        decision.softParticles = !noSoftParticles;
        if (!request.deferredProvidesDepthTexture)
            mode |= Camera::kDepthTexDepth;
    }
    else if (request.tierCascadedShadowMaps && request.replacementAllowsScreenShadows &&
             request.screenSpaceShadowsEnabled && request.shadowedDirectionalVisible && request.shadowsEnabled)
        mode |= Camera::kDepthTexDepth;   // the screen-space shadow collection reads the depth texture
    if (deferred && request.deferredProvidesDepthTexture)
        mode &= ~Camera::kDepthTexDepth;
    if (deferred)
        mode &= ~Camera::kDepthTexDepthNormals;   // the G-buffer holds depth and normals
    if (mode == 0 || !request.depthRenderTextures || !request.validToRender)
        return decision;
    if ((mode & Camera::kDepthTexDepth) != 0 && !noSoftParticles)
        decision.softParticles = true;
    decision.mode = mode & (Camera::kDepthTexDepth | Camera::kDepthTexDepthNormals);
    return decision;
}

void Camera::UpdateDepthTextures(CullResults& results)
{
    if (!IsGfxDevice())
        return;
    ShaderKeywordSet& keywords = GetDefaultPassContext().m_EnabledKeywords;
    keywords.Disable(kKeywordSoftParticlesOn);

    DepthTextureRequest request;
    request.mode = m_DepthTextureMode;
    request.orthographic = m_Orthographic;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    request.qualitySoftParticles = quality != nullptr && quality->GetCurrent().softParticles;
    request.shadowsEnabled = quality != nullptr && quality->GetCurrent().shadows != 0;
    request.renderingPath = CalculateRenderingPath();
    request.deferredProvidesDepthTexture = kDeferredProvidesDepthTexture;
    const TierGraphicsSettings* tier = ActiveTierSettings();
    request.tierCascadedShadowMaps = tier != nullptr && tier->useCascadedShadowMaps;
    request.replacementAllowsScreenShadows = ReplacementAllowsScreenShadows(results.replacementShader);
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    request.screenSpaceShadowsEnabled =
        settings != nullptr && settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).IsEnabled();
    request.shadowedDirectionalVisible = results.activeLightSummary.hasShadowedDirectional;
    request.depthRenderTextures = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth];
    request.validToRender = IsValidToRender();

    const DepthTextureDecision decision = DecideCameraDepthTextures(request);
    if (decision.softParticles)
        keywords.Enable(kKeywordSoftParticlesOn);
    if (decision.mode == 0)
        return;
    if ((decision.mode & kDepthTexDepth) != 0)
        RenderDepthTexture(results);
    if ((decision.mode & kDepthTexDepthNormals) != 0)
        RenderDepthNormalsTexture(results);
    // Back to the camera's own target for the main pass.
    SetupRender(kRenderFlagSetViewport);
}

void Camera::RenderDepthTexture(CullResults& results)
{
    if (!BeginDepthTarget(*this, m_DepthTexture, kRTFormatDepth, "Camera DepthTexture", ColorRGBAf(1, 1, 1, 1)))
        return;
    const CameraRenderLoopHooks* hooks = GetCameraRenderLoopHooks();
    if (hooks != nullptr && hooks->renderDepthPass != nullptr)
        hooks->renderDepthPass(results);
    EndDepthTarget(m_DepthTexture, kCameraDepthTexture, kLastCameraDepthTexture);
}

void Camera::RenderDepthNormalsTexture(CullResults& results)
{
    Shader* shader = DepthNormalsShader();
    if (shader == nullptr)
        return;
    // The clear colour encodes a normal facing the camera at the far plane.
    if (!BeginDepthTarget(*this, m_DepthNormalsTexture, kDepthNormalsFormat, "Camera DepthNormalsTexture",
                          ColorRGBAf(0.5f, 0.5f, 1, 1)))
        return;
    const CameraRenderLoopHooks* hooks = GetCameraRenderLoopHooks();
    if (hooks != nullptr && hooks->renderDepthNormalsPass != nullptr)
        hooks->renderDepthNormalsPass(results, shader);
    EndDepthTarget(m_DepthNormalsTexture, kCameraDepthNormalsTexture, kLastCameraDepthNormalsTexture);
}

void Camera::ReleaseDepthTextures()
{
    ReleaseTemporary(m_DepthTexture);
    ReleaseTemporary(m_DepthNormalsTexture);
}
