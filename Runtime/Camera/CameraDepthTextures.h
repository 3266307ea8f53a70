#pragma once
// The depth textures a camera renders before its main pass: which ones the camera's depth texture
// mode and the project ask for, and the shader property ids they are published under.
//
//     DepthTextureRequest request;                     // filled from the camera and the settings
//     request.mode = camera.GetDepthTextureMode();
//     const DepthTextureDecision decision = DecideCameraDepthTextures(request);
//     if (decision.mode & Camera::kDepthTexDepthNormals) ...   // render "Camera DepthNormalsTexture"
//     sheet.SetVector(GetCameraDepthTextureID(kCameraDepthTextureST), ...);
//
// The rule: a deferred path asks for depth unless it makes the depth texture itself, and never
// for depth-normals (its G-buffer holds them); a forward camera asks for depth when the tier uses
// cascaded shadow maps, screen-space shadows are on, shadows are on and a shadowed directional
// light is visible; soft particles ("SOFTPARTICLES_ON") are on when a depth texture is made (or the
// path is deferred) for a perspective camera whose quality level has soft particles. The ids are
// resolved by the camera class's start-up (Camera::InitializeClass) and on first use before it.
// Main thread only.
#include <cstdint>

enum CameraDepthTextureProperty : int32_t
{
    kCameraDepthTexture = 0,           // "_CameraDepthTexture"
    kCameraDepthNormalsTexture,        // "_CameraDepthNormalsTexture"
    kLastCameraDepthTexture,           // "_LastCameraDepthTexture"
    kLastCameraDepthNormalsTexture,    // "_LastCameraDepthNormalsTexture"
    kCameraDepthTextureST,             // "_CameraDepthTexture_ST" and the other scale-offsets
    kCameraDepthNormalsTextureST,
    kLastCameraDepthTextureST,
    kLastCameraDepthNormalsTextureST,
    kCameraDepthTexturePropertyCount,
};

// Resolves the eight ids (again: after the property names restarted they may differ).
void InitializeCameraDepthTextureIDs();
int32_t GetCameraDepthTextureID(CameraDepthTextureProperty property);

// What the decision reads: the camera, its culling and the project's settings.
struct DepthTextureRequest
{
    int32_t mode = 0;                          // the camera's depth texture mode bits
    bool orthographic = false;
    bool qualitySoftParticles = false;         // the current quality level's softParticles
    int32_t renderingPath = 1;                 // Camera::CalculateRenderingPath
    bool deferredProvidesDepthTexture = false;
    bool tierCascadedShadowMaps = false;       // the active tier's useCascadedShadowMaps
    bool replacementAllowsScreenShadows = true;   // no replacement shader, or one with lighting passes
    bool screenSpaceShadowsEnabled = false;    // the graphics settings' screen-space shadows mode is not 0
    bool shadowedDirectionalVisible = false;   // the light culling found a directional light with shadows
    bool shadowsEnabled = false;               // the current quality level's shadows are not 0
    bool depthRenderTextures = false;          // the device makes depth render textures
    bool validToRender = true;
};

struct DepthTextureDecision
{
    int32_t mode = 0;            // the depth (bit 0) and depth-normals (bit 1) passes to run
    bool softParticles = false;  // "SOFTPARTICLES_ON" in the global keywords for this camera
};

DepthTextureDecision DecideCameraDepthTextures(const DepthTextureRequest& request);
