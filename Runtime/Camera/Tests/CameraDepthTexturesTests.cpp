// Which depth textures a camera renders: its own mode, what a deferred path adds and removes, the
// screen-space shadows' need of a depth texture on the forward path, soft particles, and the
// conditions that stop every pass.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDepthTextures.h"

namespace
{
// Bits of one mask, so a request may ask for both with an OR, and the decision comes back in the
// same form.
constexpr int32_t kDepth = Camera::kDepthTexDepth;
constexpr int32_t kNormals = Camera::kDepthTexDepthNormals;

// A perspective forward camera of a project where screen-space shadows would apply, but no
// shadowed directional light is visible.
DepthTextureRequest ForwardRequest(int32_t mode)
{
    // Starts with the conditions for soft particles and screen-space shadows met, so a case can
    // switch off one of them and show its effect. Fields not set here keep the struct's defaults.
    DepthTextureRequest r;
    r.mode = mode;
    r.qualitySoftParticles = true;
    r.renderingPath = 1;
    r.tierCascadedShadowMaps = true;
    r.screenSpaceShadowsEnabled = true;
    r.shadowsEnabled = true;
    r.depthRenderTextures = true;
    return r;
}
}  // namespace

TEST(CameraDepthTexturesTest, TheModeThePathAndTheShadowsDecideThePasses)
{
    struct Case
    {
        const char* what;
        DepthTextureRequest request;
        int32_t mode;
        bool softParticles;
    };
    // The visible shadowed light is set before the copies below are taken. Each copy then turns
    // off one condition, so its drop from kDepth to 0 has a single cause.
    DepthTextureRequest shadowed = ForwardRequest(0);
    shadowed.shadowedDirectionalVisible = true;
    DepthTextureRequest noCascades = shadowed;
    noCascades.tierCascadedShadowMaps = false;
    DepthTextureRequest noScreenShadows = shadowed;
    noScreenShadows.screenSpaceShadowsEnabled = false;
    DepthTextureRequest shadowsOff = shadowed;
    shadowsOff.shadowsEnabled = false;
    DepthTextureRequest unlitReplacement = shadowed;
    unlitReplacement.replacementAllowsScreenShadows = false;
    // Asks for depth-normals alone on path 2 and expects depth alone, which shows both the added
    // and the removed bit. The next request keeps the same mode on path 3, where the path supplies
    // the depth: no pass is left, yet soft particles stay on.
    DepthTextureRequest deferredNormals = ForwardRequest(kNormals);
    deferredNormals.renderingPath = 2;
    DepthTextureRequest deferredProvides = deferredNormals;
    deferredProvides.renderingPath = 3;
    deferredProvides.deferredProvidesDepthTexture = true;
    DepthTextureRequest orthographic = ForwardRequest(kDepth);
    orthographic.orthographic = true;
    DepthTextureRequest noSoftQuality = ForwardRequest(kDepth);
    noSoftQuality.qualitySoftParticles = false;
    // Built on the deferred request, where soft particles survive without a depth pass.
    DepthTextureRequest noDepthTextures = deferredNormals;
    noDepthTextures.depthRenderTextures = false;
    // Asks for both textures, so an empty result can only come from the camera not being valid to
    // render.
    DepthTextureRequest invalid = ForwardRequest(kDepth | kNormals);
    invalid.validToRender = false;
    const Case cases[] = {
        {"forward, nothing asked", ForwardRequest(0), 0, false},
        {"forward depth", ForwardRequest(kDepth), kDepth, true},
        {"forward depth-normals only: no soft particles", ForwardRequest(kNormals), kNormals, false},
        {"forward, both", ForwardRequest(kDepth | kNormals), kDepth | kNormals, true},
        {"motion vectors are stored with depth", ForwardRequest(5), kDepth, true},
        {"a visible shadowed directional light needs the depth", shadowed, kDepth, true},
        {"... not without cascaded shadow maps", noCascades, 0, false},
        {"... not with screen-space shadows off", noScreenShadows, 0, false},
        {"... not with shadows off", shadowsOff, 0, false},
        {"... not under a replacement without lighting passes", unlitReplacement, 0, false},
        {"deferred: depth added, depth-normals removed", deferredNormals, kDepth, true},
        {"deferred that makes the depth itself: no pass, soft particles", deferredProvides, 0, true},
        {"orthographic: no soft particles", orthographic, kDepth, false},
        {"quality without soft particles", noSoftQuality, kDepth, false},
        {"no depth render textures: no pass, deferred soft particles kept", noDepthTextures, 0, true},
        {"not valid to render", invalid, 0, false},
    };
    for (const Case& c : cases)
    {
        // The decision is taken from the request alone, with no camera or device set up, so the
        // order of the cases does not matter.
        const DepthTextureDecision decision = DecideCameraDepthTextures(c.request);
        EXPECT_EQ(c.mode, decision.mode) << c.what;
        EXPECT_EQ(c.softParticles, decision.softParticles) << c.what;
    }
}
