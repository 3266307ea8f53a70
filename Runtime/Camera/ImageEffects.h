#pragma once
// The image-effect chain: a camera's image filters run one after another, each handed the previous
// result and a fresh temporary texture ("ImageEffects Temp" from the render-texture pool); the last
// writes into the destination, through a temporary and a blit when it would read what it writes.
//
//     ImageFilter filter{component, &RenderGreyscale, false, true};   // component, function, LDR, after opaque
//     RenderTexture* target = ImageEffects::ApplyAfterOpaque(camera, filters);   // after opaque geometry
//     RenderTexture* final = ImageEffects::ApplyFinal(camera, filters);          // at the end
//
// Every temporary of a run goes back to the pool within the run. The filter list is copied before
// the run: filters added or removed by a render function take effect next time. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class Camera;
class RenderTexture;
struct PassApplyContext;
struct RenderTextureDesc;

struct ImageFilter
{
    void* component = nullptr;   // a Component when the entry is added to a camera (Camera::AddImageFilter)
    // Draws component's effect of source (null: the back buffer) into destination (null likewise).
    void (*render)(void* component, RenderTexture* source, RenderTexture* destination) = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};
using ImageFilterArray = dynamic_array<ImageFilter>;

namespace ImageEffects
{
// Runs the chain; source and destination may be null (the back buffer).
void Run(PassApplyContext& context, RenderTexture* source, RenderTexture* destination, const ImageFilterArray& filters);
// The current stack state's first-pass target into itself; answers the camera's current target.
RenderTexture* ApplyAfterOpaque(Camera& camera, const ImageFilterArray& filters);
// The first-pass target into the final one; answers the final target for the last camera of the
// stack, else the camera's current target.
RenderTexture* ApplyFinal(Camera& camera, const ImageFilterArray& filters);
// A temporary with the description's size, dimension, VR usage and flags, one sample, no depth and
// the stack colour format for hdr.
RenderTexture* GetTemporaryLike(const RenderTextureDesc& description, bool hdr);
// A screen-sized temporary, likewise.
RenderTexture* GetTemporaryScreen(bool hdr);
}  // namespace ImageEffects
