/*
 * Sizes a zeroed array with the kit's byte count and lets the kit's encoder fill it in place, for
 * ETC and for PVRTC.
 */
#include "Runtime/TextureSource/TextureImageEncoder.h"

#include "Kits/Substance/SubstanceBlockEncoder.h"

// The encoders are the procedural-texture kit's (plain buffers); these wrap them in engine arrays.
dynamic_array<uint8_t> EncodeETCImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha)
{
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    out.resize_initialized(substance::ETCImageBytes(width, height, withAlpha), 0);
    // A size of zero means the kit has no encoding for these sides; the empty array is the
    // caller's sign of failure.
    if (!out.empty())
        substance::EncodeETCImage(rgba, width, height, withAlpha, out.data());
    return out;
}

dynamic_array<uint8_t> EncodePVRTC4Image(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha)
{
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    out.resize_initialized(substance::PVRTC4ImageBytes(width, height), 0);
    if (!out.empty())
        substance::EncodePVRTC4Image(rgba, width, height, withAlpha, out.data());
    return out;
}
