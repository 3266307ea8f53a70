#pragma once
// Blits: a source texture copied into a destination render texture (null: the back buffer) by
// drawing one full-screen quad with a material, every pass of its first sub-shader or one (or, for
// a plain copy between alike render textures, by the device's surface copy).
//
//     Graphics::Blit(GetDefaultPassContext(), source, destination, 0, false);   // the copy material
//     Graphics::BlitMaterial(context, source, destination, 0, &material, 1, Graphics::kBlitSetTarget, -1,
//                            Vector2f(1, 1), Vector2f(0, 0));                     // pass 1 of a material
//     const Vector2f taps[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};             // in source texels
//     Graphics::BlitMultiTap(context, source, destination, 0, &blur, 4, taps, -1); // four coordinate sets
//
// The built-in materials ("Hidden/BlitCopy", "Hidden/VR/BlitCopyFromTexArray",
// "Hidden/BlitCopyDepth") are made from the script mapper's shaders on first use and live until
// CleanupBlitMaterials (the camera module's clean-up). A missing material shader, a null material or
// a pass index out of range logs and draws nothing. The device's matrices, wireframe state and the
// context's keywords are what they were after each call. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"

class Material;
class Shader;
class Texture;
class RenderTexture;
struct PassApplyContext;

namespace Graphics
{
// Bits of the blit flags word.
enum : uint32_t
{
    kBlitSetTarget = 0x1,          // always make the destination the active render target
    kBlitUsesMainTex = 0x2,        // the source is bound to "_MainTex"
    kBlitKeepViewport = 0x4,       // the caller has set the viewport itself
};

// No source: grabs the screen (the current camera's rectangle, else the whole destination) into
// the destination. Source equal to destination: nothing. Else the copy material (the depth copy for
// depth formats, the array copy for texture arrays), all passes. A plain copy between two render
// textures whose texels it would copy as they are (created, single-sampled 2D colour textures of
// one size, format and sRGB use, the source not flipped) into a target whose viewport is the whole
// of it with no scissor is the device's surface copy instead, where the device has one; the
// destination is the active target afterwards either way.
void Blit(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
          bool lastCameraTarget);
// pass -1 draws every pass. Flags are the kBlit bits; "_MainTex" in the material sets kBlitUsesMainTex.
void BlitMaterial(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                  Material* material, int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale,
                  const Vector2f& offset);
// The quad draw itself (a null shader draws with the error shader).
void DrawBlitQuad(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                  Material& material, Shader* shader, int32_t pass, uint32_t flags, int32_t cubeFace,
                  const Vector2f& scale, const Vector2f& offset);
// Makes the texture (null, or one that cannot be created: the back buffer) the active target.
void SetBlitTarget(RenderTexture* texture, int32_t depthSlice, uint32_t activeFlags, int32_t cubeFace);

// Every pass of the material's first sub-shader over one quad into the destination (always made
// the active target), offsetCount texture-coordinate sets each shifted by one of offsets in source
// texels (sets the device does not have are dropped); "_BlurOffsets" of the material is set to
// (offsets[0], 0, 1 when the source is flipped). The wireframe state is left as it is.
void BlitMultiTap(PassApplyContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
                  Material* material, int32_t offsetCount, const Vector2f* offsets, int32_t cubeFace);

// The built-in copy material, or its texture-array form, and the depth copy material (null, with
// "Unable to use Blit. Shader is not yet initialized!" or its texture-array wording, while the
// shader is missing).
Material* GetBlitCopyMaterial(bool textureArray = false);
// The built-in material of the named shader (found through the script mapper), made once into
// slot (an instance id) and hidden; null while the shader is missing, with missingError logged
// when given (asked again at the next call).
Material* GetBuiltinBlitMaterial(int32_t& slot, const char* shaderName, const char* missingError);
Material* GetBlitCopyDepthMaterial();
// Forgets the built-in materials (destroying them).
void CleanupBlitMaterials();
}  // namespace Graphics
