#pragma once
// Texture formats: the device-dependent rules over the format numbers and size rules of
// Runtime/Image/ImageFormat.h: whether a texture must be decompressed, the size a
// texture is created with on the device, and the filtering the device cannot do.
//
//     const int32_t side = GetGLSize(width, hasMips, format);           // device size
#include "Runtime/Image/ImageFormat.h"

struct GLTextureSettings;

// Compressed, and the device (GraphicsCaps) cannot sample it.
bool NeedsDecompression(int32_t format);

// The side a texture is created with on the device (alignment, then power-of-two rounding when the
// device's non-power-of-two support needs it).
int32_t GetGLSize(int32_t size, bool hasMips, int32_t format);
bool IsNPOTSupported(bool mipmapped);
// Point filtering for formats the device cannot filter.
void AdjustSettingsForTextureFormat(GLTextureSettings& settings, int32_t format);
void AdjustSettingsForRenderTextureFormat(GLTextureSettings& settings, int32_t renderTextureFormat);

// Render-texture formats: depth (1 and 3), and half, float or depth.
bool IsDepthRenderTextureFormat(int32_t format);
bool IsHalfOrFloatOrDepthRenderTextureFormat(int32_t format);
