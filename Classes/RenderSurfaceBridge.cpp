/*
 * Turns the display surfaces' requests into calls on the real graphics device. Work that needs
 * OpenGL ES goes through RealDeviceGLES and is skipped when that returns null. A surface record is
 * created or updated in place, set as the render target, and in the end destroyed together with
 * its texture. CopyToSystemBuffers sets the screen's buffers as targets and draws through the
 * blit-source id, whose record is pointed at the frame's GL texture. That id and record are static
 * state, made on first use and dropped by ReleaseBlitSourceTexture.
 */
#include "Classes/RenderSurfaceBridge.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Textures/ActiveRenderTarget.h"

namespace
{
using AntiAliasingSource = int32_t (*)();
constinit AntiAliasingSource s_AntiAliasingSource = nullptr;
constinit CameraDetachHook s_CameraDetach = nullptr;
constinit TextureID s_BlitSourceID = 0;
// Owned here, while the handle map holds only its address.
constinit TextureRecordGLES* s_BlitSourceRecord = nullptr;

bool IsOpenGLES() { return GetGfxRenderingInterface() == kShellRenderingOpenGLES2 || GetGfxRenderingInterface() == kShellRenderingOpenGLES3; }

GfxDeviceGLES* RealDeviceGLES()
{
    // The interface check has to come before the cast: static_cast tests nothing at run time, so
    // another kind of device would be used as a GfxDeviceGLES.
    return IsGfxDevice() && IsOpenGLES() ? static_cast<GfxDeviceGLES*>(&GetRealGfxDevice()) : nullptr;
}

RenderSurfaceGLES* Gles(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES*>(surface); }
}  // namespace

bool ReadDisableDepthAndStencilSetting()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

int32_t ClampDisplayMSAASampleCount(int32_t antiAliasing)
{
    return antiAliasing < 0 ? 0 : (antiAliasing > 4 ? 4 : antiAliasing);
}

void SetQualityAntiAliasingSource(int32_t (*source)()) { s_AntiAliasingSource = source; }

int32_t ReadDisplayMSAASampleCount(int32_t defaultCount)
{
    // The fallback is clamped like the quality setting: 8 becomes 4, -1 becomes 0 and 3 stays 3.
    return ClampDisplayMSAASampleCount(s_AntiAliasingSource != nullptr ? s_AntiAliasingSource() : defaultCount);
}

int32_t ReadSRGBRequested() { return GetActiveColorSpace() == 1 ? 1 : 0; }
bool HasPendingScreenshot() { return IsScreenshotPending(); }
void CapturePendingScreenshot() { CaptureScreenshots(); }

RenderSurfaceBase* CreateRenderSurfaceFromGLES(RenderSurfaceBase* existing, bool isColor, uint32_t textureName,
                                               uint32_t renderbufferName, uint32_t format,
                                               const RenderSurfaceDescriptor& descriptor)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    // Without the OpenGL ES device the caller gets its record back unchanged, or null if it had
    // none.
    if (device == nullptr)
        return existing;
    return device->CreateRenderSurfaceGLES(Gles(existing), isColor, textureName, renderbufferName, format,
                                           descriptor.width, descriptor.height, descriptor.samples,
                                           descriptor.backBuffer != 0);
}

RenderSurfaceBase* CreatePlaceholderRenderSurface(RenderSurfaceBase* existing, bool isColor,
                                                  const RenderSurfaceDescriptor& descriptor)
{
    if (existing == nullptr)
    {
        GfxDeviceGLES* device = RealDeviceGLES();
        return device != nullptr ? device->CreatePlaceholderSurfaceGLES(isColor, descriptor.width, descriptor.height,
                                                                        descriptor.backBuffer != 0)
                                 : nullptr;
    }
    if (existing->textureID != 0 && IsGfxDevice())
        GetRealGfxDevice().DeleteTexture(existing->textureID);
    // Zeroed after the deletion, so that DestroyDisplayRenderSurface does not delete the same
    // texture again.
    existing->textureID = 0;
    existing->width = descriptor.width;
    existing->height = descriptor.height;
    existing->depth = 0;
    // A placeholder has one sample whatever descriptor.samples asks for, and the flags below
    // replace all earlier ones.
    existing->samples = 1;
    existing->flags = kSurfaceCreationFailed;
    existing->dimension = 2;
    existing->colorSurface = isColor ? 1 : 0;
    existing->backBuffer = descriptor.backBuffer != 0 ? 1 : 0;
    return existing;
}

void DestroyDisplayRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr || !IsGfxDevice())
        return;
    GfxDevice& real = GetRealGfxDevice();
    // The framebuffers that refer to it go first, while its GL names are still its own.
    real.DestroyRenderSurfacePlatform(surface);
    if (surface->textureID != 0)
        real.DeleteTexture(surface->textureID);
    // The record is freed last because its textureID is still read above.
    CurrentGraphicsDevice().DeallocRenderSurface(surface);
}

void SetCameraDetachHook(CameraDetachHook hook) { s_CameraDetach = hook; }

void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The wait applies to OpenGL ES only; the hook is called with any device, or with none.
    if (GfxDeviceGLES* device = RealDeviceGLES())
        device->GetApi().gl.glFinish();
    if (s_CameraDetach != nullptr)
        s_CameraDetach(color, depth);
}

void SetDisplayRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsGfxDevice())
        return;
    // &color serves as an array of one element. A null color is passed as a count of 0, which
    // leaves only the depth surface.
    SetRenderTargetsFromSurfaces(GetRealGfxDevice(), color != nullptr ? 1 : 0, &color, depth, 0, -1, 0, 0);
}

void IOSRegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (GfxDeviceGLES* device = RealDeviceGLES())
        device->RegisterSurfaceFramebuffer(color, depth, framebuffer);
}

uint32_t GetBlitSourceTextureID()
{
    GfxDeviceGLES* device = RealDeviceGLES();
    // Made once and then reused. If the device is missing before that, the result is 0 and a later
    // call tries again.
    if (s_BlitSourceID == 0 && device != nullptr)
        s_BlitSourceID = device->CreateTextureID();
    return s_BlitSourceID;
}

void ReleaseBlitSourceTexture()
{
    // The entry leaves the map before its record is deleted, so a lookup cannot return a freed
    // record. Resetting both statics lets the next copy build new ones.
    if (s_BlitSourceID != 0 && TextureHandleMap::Exists())
        TextureHandleMap::Remove(s_BlitSourceID);
    if (s_BlitSourceRecord != nullptr)
        VEXRA_DELETE(s_BlitSourceRecord, MemLabel::GfxDevice);
    s_BlitSourceRecord = nullptr;
    s_BlitSourceID = 0;
}

void CopyToSystemBuffers(RenderSurfaceBase* source, RenderSurfaceBase* destColor, RenderSurfaceBase* destDepth)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    if (device == nullptr || source == nullptr || destColor == nullptr)
        return;
    // The source is drawn under the blit-source id: its record names the source's GL texture.
    const TextureID blitSource = GetBlitSourceTextureID();
    auto* record = reinterpret_cast<TextureRecordGLES*>(TextureHandleMap::Find(blitSource));
    if (record == nullptr)
    {
        // When only the map entry is missing, the existing record is entered again instead of
        // allocating a second one over its pointer.
        if (s_BlitSourceRecord == nullptr)
            s_BlitSourceRecord = VEXRA_NEW(TextureRecordGLES, MemLabel::GfxDevice)(
                TextureRecordGLES{0, device->GetApi().Translation().TextureTarget(2), false});
        record = s_BlitSourceRecord;
        TextureHandleMap::Set(blitSource, reinterpret_cast<uintptr_t>(record));
    }
    // Only the GL name is taken over; no pixels move until the draw.
    if (const auto* own = reinterpret_cast<const TextureRecordGLES*>(TextureHandleMap::Find(source->textureID)))
        record->name = own->name;
    SetDisplayRenderTargets(destColor, destDepth);
    // The new targets are put into effect before the clear, which must hit the destination and not
    // the framebuffer bound earlier.
    device->GetCurrentFramebufferCache().ApplyPending();
    device->Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    if (GlBlitProgram* copy = device->GetCopyProgram(ReadSRGBRequested() != 0))
    {
        static constexpr float kWhole[4] = {0, 0, 1, 1};
        DrawBlit(*copy, device->GetBoundState(), *device, blitSource, kWhole);
    }
}
