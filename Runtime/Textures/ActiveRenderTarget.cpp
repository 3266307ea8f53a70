/*
 * Turns textures or raw surfaces into render target setups and binds them on the graphics device.
 * RenderTexture::SetActive goes through SetActiveSurfaces and the script calls through
 * Graphics::SetRenderTargetBuffers; both end in ApplyRenderTargetSetup, which resolves the old
 * targets, binds the new ones, then sets the viewport and the projection flip.
 * SetRenderTargetsFromSurfaces hands its setup to the device directly. No list of bound targets is
 * kept here: GetActive, BackBufferChanged and the resolve step ask the device what is bound.
 */
#include "Runtime/Textures/ActiveRenderTarget.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
constinit RenderingCameraQuery gRenderingCamera = nullptr;

// Moves a surface's pending actions into the given slots and resets them.
void TakePendingActions(RenderSurfaceBase& surface, uint8_t& load, uint8_t& store)
{
    // Taking is destructive. A surface listed in two slots gives its pending actions to the first
    // slot only; the second slot gets plain load and store.
    load = surface.loadAction;
    store = surface.storeAction;
    surface.loadAction = kLoadActionLoad;
    surface.storeAction = kStoreActionStore;
}

// A rectangle of fractional pixels snapped to whole ones: the corners round to the nearest pixel.
RectInt RoundViewport(const Rectf& r)
{
    // The edges are rounded and the size follows from them. With x 10.4 and width 20.3, x becomes
    // 10, the right edge 30.7 becomes 31, and the width is 21 rather than 20.
    const int32_t x = static_cast<int32_t>(std::floor(r.x + 0.5f));
    const int32_t y = static_cast<int32_t>(std::floor(r.y + 0.5f));
    const int32_t right = static_cast<int32_t>(r.x + r.width + 0.5f);
    const int32_t top = static_cast<int32_t>(r.y + r.height + 0.5f);
    return RectInt{x, y, right - x, top - y};
}

// Has to run before the device takes the new setup, because it asks the device which surfaces are
// bound at this moment.
void ResolveOutgoingTargets(GfxDevice& device, const GfxRenderTargetSetup& setup)
{
    const int32_t bound = std::min(device.GetActiveRenderTargetCount(), 8);
    for (int32_t i = 0; i < bound; ++i)
    {
        const RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(i);
        if (surface == nullptr)
            continue;
        // A surface stays bound if it appears in any colour slot of the new setup, so moving from
        // slot 0 to slot 1 does not trigger a resolve by itself.
        const bool staysBound = std::find(setup.color, setup.color + std::clamp(setup.colorCount, 0, 8), surface) !=
                                setup.color + std::clamp(setup.colorCount, 0, 8);
        if (staysBound && (setup.flags & kRTSetupForceResolve) == 0)
            continue;
        RenderTexture* texture = RenderTexture::GetActive(static_cast<uint32_t>(i));
        // With fewer than two samples there is nothing to resolve, and a texture can opt out
        // through its flag.
        if (texture != nullptr && texture->GetAntiAliasing() >= 2 && (texture->GetFlags() & kRTFlagNoResolveSurface) == 0)
            texture->ResolveAntiAliasedSurface();
    }
}

// Picks the rectangle from three facts: whether the first colour surface is the back buffer,
// whether stereo is on, and whether a camera is rendering right now.
void SetViewportForTarget(GfxDevice& device, const RenderSurfaceBase& first, int32_t mipLevel, RenderTexture* texture)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the clamp. The lower bound of 1
    // keeps small levels drawable: 100x60 at level 6 gives 1x1, although 60 >> 6 is 0.
    const int32_t shift = std::clamp(mipLevel, 0, 31);
    const int32_t width = std::max(first.width >> shift, 1);
    const int32_t height = std::max(first.height >> shift, 1);
    const bool screen = first.backBuffer != 0;
    const bool stereo = GetRenderBufferManager().GetStereoMode() != 0;
    // An ordinary off-screen target is covered whole, and the camera is not asked at all.
    if (!screen && !stereo)
    {
        device.SetViewport(RectInt{0, 0, width, height});
        return;
    }
    RenderingCameraViewport camera;
    if (gRenderingCamera != nullptr && gRenderingCamera(camera))
    {
        // After the early return above, a target without stereo can only be the back buffer, so
        // this branch serves the back buffer with and without stereo.
        if (screen || !stereo)
            device.SetViewport(RoundViewport(camera.pixelRect));
        else if (texture != nullptr && (texture->GetFlags() & kRTFlagEyeTexture) != 0)
        {
            // The normalized rectangle is scaled by the size of the bound level: x 0.5 and width
            // 0.5 on a 1000x800 level give x 500 and width 500.
            const Rectf& n = camera.normalizedRect;
            device.SetViewport(RoundViewport(Rectf{n.x * static_cast<float>(width), n.y * static_cast<float>(height),
                                                   n.width * static_cast<float>(width),
                                                   n.height * static_cast<float>(height)}));
        }
        else
        {
            // Other stereo targets start at the origin and only shrink by the eye scale: 0.5 on
            // 1000x800 gives 500x400.
            const float s = camera.vrViewportScale;
            device.SetViewport(RoundViewport(
                Rectf{0.0f, 0.0f, s * static_cast<float>(width), s * static_cast<float>(height)}));
        }
        return;
    }
    // Stereo into a render texture without a camera takes the texture's size; on the back buffer
    // (there is no texture then) the screen's, as without stereo.
    if (stereo && !screen && texture != nullptr)
    {
        device.SetViewport(RectInt{0, 0, texture->GetWidth(), texture->GetHeight()});
        return;
    }
    // Reached only when the surface has no known render texture, so the size has to come from the
    // surface itself.
    if (stereo && !screen)
    {
        device.SetViewport(RectInt{0, 0, width, height});
        return;
    }
    const ScreenManager& manager = GetScreenManager();
    device.SetViewport(RoundViewport(Rectf{0.0f, 0.0f, static_cast<float>(manager.GetWidth()),
                                           static_cast<float>(manager.GetHeight())}));
}
}  // namespace

// The pointer is read afresh at each use, so a new query takes effect with the next binding.
void SetRenderingCameraQuery(RenderingCameraQuery query)
{
    gRenderingCamera = query;
}

// When no query is installed, out keeps whatever the caller put in it.
bool QueryRenderingCamera(RenderingCameraViewport& out)
{
    return gRenderingCamera != nullptr && gRenderingCamera(out);
}

// Two flag words are at work: setup.flags steers the resolve and goes to the device, while the
// flags argument is only tested for kActiveKeepViewport. Without a device the call does nothing
// and still succeeds.
bool ApplyRenderTargetSetup(const GfxRenderTargetSetup& setup, RenderTexture* const* textures, uint32_t flags)
{
    if (!IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    if ((setup.flags & kRTSetupSkipResolve) == 0)
        ResolveOutgoingTargets(device, setup);
    device.SetRenderTargets(setup);

    // Slot 0 alone decides viewport and flip. A setup without colour targets leaves the device's
    // viewport as it was.
    const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
    RenderTexture* texture = textures != nullptr && setup.colorCount > 0 ? textures[0] : nullptr;
    if ((flags & kActiveKeepViewport) == 0 && first != nullptr)
        SetViewportForTarget(device, *first, setup.mipLevel, texture);
    const bool screen = first == nullptr || first->backBuffer != 0;
    // Set on every binding, so a flip left over from an earlier texture is cleared when the back
    // buffer or an unknown surface follows.
    device.SetInvertProjectionMatrix(!screen && texture != nullptr && texture->FlipsProjection());
    return true;
}

// Null colours and a null depth stay null here, whereas SetActiveSurfaces replaces them with the
// back buffer's surfaces. The mip level is passed on unclamped.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int32_t colorCount, RenderSurfaceHandle const* colors,
                                  RenderSurfaceHandle depth, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                                  uint32_t setupFlags)
{
    GfxRenderTargetSetup setup;
    setup.colorCount = std::clamp(colorCount, 0, 8);
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        setup.color[i] = colors[i];
        if (colors[i] != nullptr)
            TakePendingActions(*colors[i], setup.colorLoadAction[i], setup.colorStoreAction[i]);
    }
    setup.depth = depth;
    if (depth != nullptr)
        TakePendingActions(*depth, setup.depthLoadAction, setup.depthStoreAction);
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = setupFlags;
    device.SetRenderTargets(setup);
}

bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                              uint32_t flags)
{
    // The surfaces are read only after this call, from the texture it returns. A null result
    // leaves both handles null, which SetActiveSurfaces turns into the back buffer.
    texture = CreateIfNeeded(texture);
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
        // A texture with a single level has only level 0 to draw into, whatever the caller asked
        // for.
        if (texture->CountMipmaps() <= 1)
            mipLevel = 0;
    }
    else
        mipLevel = 0;
    return SetActiveSurfaces(1, &color, depth, &texture, mipLevel, cubeFace, depthSlice, flags);
}

bool RenderTexture::SetActiveSurfaces(int32_t colorCount, RenderSurfaceHandle const* colors, RenderSurfaceHandle depth,
                                      RenderTexture* const* textures, int32_t mipLevel, int32_t cubeFace,
                                      int32_t depthSlice, uint32_t flags)
{
    if (!IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    GfxRenderTargetSetup setup;
    // At least one slot is always filled, so a count of 0 binds the back buffer in slot 0. The
    // test i < colorCount comes first below, so colors is not read in that case.
    setup.colorCount = std::clamp(colorCount, 1, 8);
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        RenderSurfaceHandle surface = i < colorCount && colors[i] != nullptr ? colors[i] : device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (surface == nullptr)
            continue;
        // The pending actions are taken even when the flag then overrides the load action;
        // otherwise they would linger and surface in a later binding.
        TakePendingActions(*surface, setup.colorLoadAction[i], setup.colorStoreAction[i]);
        if ((flags & kActiveColorDontCare) != 0)
            setup.colorLoadAction[i] = kLoadActionDontCare;
    }
    setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
    if (setup.depth != nullptr)
    {
        TakePendingActions(*setup.depth, setup.depthLoadAction, setup.depthStoreAction);
        if ((flags & kActiveDepthDontCare) != 0)
            setup.depthLoadAction = kLoadActionDontCare;
    }
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    const RenderSurfaceBase* first = setup.color[0];
    // The back buffer has only level 0. For other surfaces the limit follows from the size: a
    // count of 7 levels allows 0 to 6, and a larger request is clamped to 6.
    const int32_t highest = first == nullptr || first->backBuffer != 0
                                ? 0
                                : CalculateMipMapCount(static_cast<uint32_t>(std::max(first->width, 1)),
                                                       static_cast<uint32_t>(std::max(first->height, 1))) - 1;
    setup.mipLevel = std::clamp(mipLevel, 0, highest);
    // These two bits are copied without translation, so they must have the same values as their
    // kRTSetup counterparts. The other flags are mapped one by one below.
    setup.flags = flags & (kActiveBackEndHint | kActiveSkipResolve);
    if ((flags & kActiveColorDontCare) != 0)
        setup.flags |= kRTSetupColorDontCare;
    if ((flags & kActiveDepthDontCare) != 0)
        setup.flags |= kRTSetupDepthDontCare;
    if ((flags & kActiveForceResolve) != 0)
        setup.flags |= kRTSetupForceResolve;
    // Slots filled with the back buffer beyond the caller's count keep a null texture, and so does
    // every slot when textures is null.
    RenderTexture* given[8] = {};
    for (int32_t i = 0; i < setup.colorCount && i < colorCount; ++i)
        given[i] = textures != nullptr ? textures[i] : nullptr;
    return ApplyRenderTargetSetup(setup, given, flags);
}

// Rebinds only when the back buffer, or nothing, is current, so a render texture in use is not
// displaced. SetActive with null fetches the back buffer's surfaces again.
void RenderTexture::BackBufferChanged()
{
    if (!IsGfxDevice())
        return;
    const GfxDevice& device = GetGfxDevice();
    const RenderSurfaceBase* bound = device.GetActiveRenderColorSurface(0);
    // A depth-only target has no colour surface, so its depth surface tells whether the back
    // buffer is in use.
    if (bound == nullptr)
        bound = device.GetActiveRenderDepthSurface();
    if (bound != nullptr && bound->backBuffer == 0)
        return;
    SetActive(nullptr, 0, -1, 0, 0);
}

// A slot without a colour surface answers with the texture of the bound depth surface, which is
// how a depth-only render texture is found.
RenderTexture* RenderTexture::GetActive(uint32_t index)
{
    if (!IsGfxDevice())
        return nullptr;
    const GfxDevice& device = GetGfxDevice();
    if (const RenderSurfaceBase* color = device.GetActiveRenderColorSurface(static_cast<int32_t>(index)))
        return FindBySurface(color);
    if (const RenderSurfaceBase* depth = device.GetActiveRenderDepthSurface())
        return FindBySurface(depth);
    return nullptr;
}

namespace Graphics
{
// The checks run in a fixed order and the first failure decides the message. Only the first 8
// colours are examined, as many as can be bound.
const char* ValidateRenderTargetBuffers(int32_t colorCount, const RenderBuffer* colors, const RenderBuffer* depth)
{
    if (colorCount <= 0 || colors == nullptr)
        return "Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array.";
    if (depth == nullptr || depth->surface == nullptr)
        return "Graphics.SetRenderTarget called with bad depth RenderBuffer.";
    const bool depthFromScreen = depth->surface->backBuffer != 0;
    for (int32_t i = 0; i < std::min(colorCount, 8); ++i)
    {
        const RenderSurfaceBase* surface = colors[i].surface;
        if (surface == nullptr)
            return "Graphics.SetRenderTarget called with bad color RenderBuffer.";
        const bool fromScreen = surface->backBuffer != 0;
        // Slot 0 is compared with the depth buffer before later slots are looked at. The
        // mixed-array message therefore appears only when slot 0 agrees with the depth buffer and
        // a later slot differs from it.
        if (colors[0].surface != nullptr && fromScreen != (colors[0].surface->backBuffer != 0))
            return "Graphics.SetRenderTarget called with the color RenderBuffer array having both from-RT and "
                   "from-Screen RenderBuffers.";
        if (fromScreen != depthFromScreen)
            return fromScreen ? "Graphics.SetRenderTarget called with color RenderBuffer from screen and depth "
                                "RenderBuffer from RenderTexture"
                              : "Graphics.SetRenderTarget called with depth RenderBuffer from screen and color "
                                "RenderBuffer from RenderTexture";
    }
    return nullptr;
}

void SetRenderTargetSimple(int32_t colorCount, const RenderBuffer* colors, const RenderBuffer& depth, int32_t mipLevel,
                           int32_t cubeFace, int32_t depthSlice)
{
    const int32_t count = std::clamp(colorCount, 0, 8);
    // Null surfaces keep these zeros as their actions.
    uint8_t load[8] = {}, store[8] = {};
    for (int32_t i = 0; i < count; ++i)
        if (colors[i].surface != nullptr)
            TakePendingActions(*colors[i].surface, load[i], store[i]);
    uint8_t depthLoad = 0, depthStore = 0;
    if (depth.surface != nullptr)
        TakePendingActions(*depth.surface, depthLoad, depthStore);
    SetRenderTargetBuffers(count, colors, depth, mipLevel, cubeFace, depthSlice, load, store, depthLoad, depthStore);
}

// The actions come from the caller; pending ones in the surfaces are neither read nor reset, which
// is why SetRenderTargetSimple takes them out first. Both action arrays need an entry for each
// bound colour.
void SetRenderTargetBuffers(int32_t colorCount, const RenderBuffer* colors, const RenderBuffer& depth,
                            int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, const uint8_t* colorLoadActions,
                            const uint8_t* colorStoreActions, uint8_t depthLoadAction, uint8_t depthStoreAction)
{
    GfxRenderTargetSetup setup;
    RenderTexture* textures[8] = {};
    setup.colorCount = std::clamp(colorCount, 0, 8);
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        // The texture is needed for the viewport and the projection flip. An id of 0 means the
        // back buffer and gives null.
        textures[i] = colors[i].instanceID != 0 ? PPtr<RenderTexture>::FromInstanceID(colors[i].instanceID).Get()
                                                : nullptr;
        setup.color[i] = colors[i].surface;
        setup.colorLoadAction[i] = colorLoadActions[i];
        setup.colorStoreAction[i] = colorStoreActions[i];
    }
    setup.depth = depth.surface;
    setup.depthLoadAction = depthLoadAction;
    setup.depthStoreAction = depthStoreAction;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    ApplyRenderTargetSetup(setup, textures, 0);
}
}  // namespace Graphics
