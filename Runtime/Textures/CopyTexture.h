#pragma once
// Graphics::CopyTexture: copies texture contents on the device and, where both textures keep a
// CPU copy of their pixels, the same texels in those copies, so that a readable texture keeps
// reading what the device shows. Four forms: the whole texture, one element with all its mips,
// one element at one mip, and a rectangle of one element and mip.
//
//     Graphics::CopyTexture(source, destination);                      // same type, size, mips
//     Graphics::CopyTexture(cube, 2, cube, 3);                          // face 2 onto face 3
//     Graphics::CopyTexture(source, 0, 2, 0, 0, 4, 4, destination, 0, 0, 8, 8);
//
// An element is one image of a texture (GetImageCount: 1 for 2D and 3D textures, 6 for a cube
// map, the slices of an array, 6 per cube of a cube-map array); mip m of an element measures
// max(1, GPU width >> m) x max(1, GPU height >> m). Every form checks its arguments in a fixed
// order, reports the first problem (an error, against the texture it concerns) and then does
// nothing; sums of region coordinates are taken in 64 bits. A CPU copy whose byte counts differ
// is refused before the device copy. A region of a compressed texture is copied on the device
// only (with a warning); region copies between uncompressed formats convert the texels.
//
// Main thread only. A failed call changes nothing, except that Texture2D-family arguments may
// have had their CPU data made private.
#include <cstdint>

class Texture;

namespace Graphics
{
bool CopyTexture(Texture* source, Texture* destination);
bool CopyTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement);
bool CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                 int32_t destinationElement, int32_t destinationMip);
bool CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                 int32_t width, int32_t height, Texture* destination, int32_t destinationElement,
                 int32_t destinationMip, int32_t destinationX, int32_t destinationY);
}  // namespace Graphics

// The CPU copy of one element: its first byte, the bytes from there to the end of the texture's
// pixel data, and the format; data null (format -1) when the texture keeps none. Texture2D and
// its subclasses make their data private first.
struct TextureElementData
{
    uint8_t* data = nullptr;
    uint64_t available = 0;
    int32_t format = -1;
};
TextureElementData GetTextureElementData(Texture& texture, int32_t element);
