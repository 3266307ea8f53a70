/*
 * Runs a camera's image filters as a chain, each reading the result of the one before. Run handles
 * the chain; ApplyAfterOpaque and ApplyFinal choose its source and destination from the current
 * camera stack, or use the camera's own target when there is none. Intermediate results live in
 * temporary buffers, each given back once the next step has read it. The caller's source is not
 * released here, and a null texture stands for the screen.
 */
#include "Runtime/Camera/ImageEffects.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"

namespace ImageEffects
{
namespace
{
constexpr const char* kTempName = "ImageEffects Temp";

// A null destination and any texture that is not an array get slice 0.
int32_t SliceFor(const RenderTexture* destination)
{
    return destination != nullptr && destination->GetDimension() == kTexDim2DArray ? -1 : 0;
}

// Creates the texture (skipped when it cannot be) and declares its old colour and depth contents
// as not needed; the back buffer keeps its contents.
void DiscardColor(RenderTexture* texture)
{
    if (texture == nullptr || RenderTexture::CreateIfNeeded(texture) == nullptr)
        return;
    RenderTexture::DiscardSurfaces(texture, true, true);
}

RenderTexture* NameTemporary(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    texture->SetName(kTempName);
    // Rendered textures read upside down unless the device samples from the bottom left.
    if (!GetGraphicsCaps().usesOpenGLTextureOrigin)
        texture->SetTexelHeightSign(false);
    return texture;
}

// The chain's first input belongs to the caller, so only textures that Run itself obtained go back
// to the buffer manager.
void ReleaseUnlessSource(RenderTexture* texture, RenderTexture* source)
{
    if (texture != nullptr && texture != source)
        GetRenderBufferManager().ReleaseTempBuffer(texture);
}

// A null texture has no description to copy, so the screen's size is used. The sRGB flag set here
// survives, because GetTemporaryLike replaces only the sample count, depth and colour format.
RenderTexture* Temporary(RenderTexture* like, bool hdr, bool srgbForLinear)
{
    if (like == nullptr)
        return GetTemporaryScreen(hdr);
    RenderTextureDesc desc = like->GetRenderTextureDesc();
    if (srgbForLinear && GetActiveColorSpace() == kLinearColorSpace)
        desc.flags |= kRTFlagSRGB;
    return GetTemporaryLike(desc, hdr);
}

// Outside any stack the camera's own target is both source and destination.
RenderTexture* RunInCameraTarget(Camera& camera, const ImageFilterArray& filters)
{
    RenderTexture* target = camera.GetTargetTexture();
    Run(GetDefaultPassContext(), target, target, filters);
    return target;
}

void BlitInto(PassApplyContext& context, RenderTexture* source, RenderTexture* destination, bool lastCameraTarget)
{
    Graphics::Blit(context, source, destination, SliceFor(destination), lastCameraTarget);
}
}  // namespace

RenderTexture* GetTemporaryLike(const RenderTextureDesc& description, bool hdr)
{
    RenderTextureDesc desc = description;
    desc.antiAliasing = 1;
    desc.depthFormat = 0;
    desc.colorFormat = ChooseStackColorFormat(hdr, false, 0);
    return NameTemporary(GetRenderBufferManager().GetTempBufferWithDesc(desc));
}

RenderTexture* GetTemporaryScreen(bool hdr)
{
    RenderTextureDesc desc;
    desc.width = GetScreenManager().GetWidth();
    desc.height = GetScreenManager().GetHeight();
    desc.antiAliasing = 1;
    desc.depthFormat = 0;
    desc.colorFormat = ChooseStackColorFormat(hdr, false, 0);
    return NameTemporary(GetRenderBufferManager().GetTempBufferWithDesc(desc));
}

// With three filters from A to B, the first goes from A to T1, the second from T1 to T2 and the
// last from T2 to B; T1 and T2 are released as soon as they have been read. With A at both ends, a
// single filter would read and write one texture, so it writes to a temporary that is then copied
// back.
void Run(PassApplyContext& context, RenderTexture* source, RenderTexture* destination, const ImageFilterArray& list)
{
    // Returns before anything is copied, so the destination stays untouched.
    if (GetGraphicsCaps().npotRenderTextureSupport == 0)
        return;
    // The render functions may change the camera's list: run a copy.
    const ImageFilterArray filters(list);
    if (filters.empty())
    {
        // With nothing to run and one texture at both ends, the result is already in place.
        if (source == destination)
            return;
        DiscardColor(destination);
        GfxDevice& device = GetGfxDevice();
        // Saved because the copy for the last camera sets the viewport to that camera's pixel
        // rectangle; the caller gets its own back.
        const RectInt viewport = device.GetViewport();
        CameraStackState* state = GetCurrentCameraStackState();
        const bool last = destination != nullptr && state != nullptr && state->GetCurrentCamera() != nullptr &&
                          state->IsLastCamera();
        if (last)
        {
            const RectInt rect = state->GetCurrentCamera()->GetPixelRectRounded();
            device.SetViewport(rect);
        }
        BlitInto(context, source, destination, last);
        device.SetViewport(viewport);
        return;
    }

    // A null source counts as not HDR.
    bool hdr = source != nullptr && IsHDRRenderTextureFormat(source->GetColorFormat());
    RenderTexture* current = source;
    // Stops one short, leaving the last filter to the code below, which deals with the real
    // destination.
    for (size_t i = 0; i + 1 < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        // Once a filter converts to low range, its own target and the later intermediates are low
        // range too.
        hdr = hdr && !filter.transformsToLDR;
        RenderTexture* target = Temporary(current, hdr, true);
        DiscardColor(target);
        if (filter.render != nullptr)
            filter.render(filter.component, current, target);
        ReleaseUnlessSource(current, source);
        current = target;
    }

    const ImageFilter& lastFilter = filters.back();
    RenderTexture* target = destination;
    bool temporary = false;
    // A single filter over a shared source and destination ends up here. Longer chains have moved
    // on to a temporary by now and can write the destination directly.
    if (current == destination)
    {
        target = Temporary(destination, hdr, false);
        temporary = true;
    }
    DiscardColor(target);
    if (lastFilter.render != nullptr)
        lastFilter.render(lastFilter.component, current, target);
    ReleaseUnlessSource(current, source);
    if (temporary)
    {
        // Only now may the destination's old contents go: the last filter was still reading them
        // as its input.
        DiscardColor(destination);
        BlitInto(context, target, destination, false);
        if (target != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(target);
    }
}

RenderTexture* ApplyAfterOpaque(Camera& camera, const ImageFilterArray& filters)
{
    CameraStackState* state = GetCurrentCameraStackState();
    if (state == nullptr)
        return RunInCameraTarget(camera, filters);
    // One target serves as both ends, so an empty list costs nothing and a single filter goes
    // through a temporary.
    RenderTexture* target = state->GetTarget(true);
    Run(GetDefaultPassContext(), target, target, filters);
    return state->GetCurrentTargetForCamera();
}

RenderTexture* ApplyFinal(Camera& camera, const ImageFilterArray& filters)
{
    CameraStackState* state = GetCurrentCameraStackState();
    if (state == nullptr)
        return RunInCameraTarget(camera, filters);
    RenderTexture* source = state->GetTarget(true);
    RenderTexture* destination = state->GetTarget(false);
    // The two targets can differ here, in which case even an empty list makes Run copy the image
    // across.
    Run(GetDefaultPassContext(), source, destination, filters);
    return state->IsLastCamera() ? state->GetFinalTarget() : state->GetCurrentTargetForCamera();
}
}  // namespace ImageEffects
