#pragma once
// Texture objects from ".texture" text sources, for the serialized-file writer tool, fixtures and
// tests. '#' starts a comment. The first statement names the class and its settings:
//
//     Texture2D size=100x60 format=RGBA32 mips=1 readable=0 filter=2 aniso=4 wrap=1 mipbias=-0.5
//     formula x y level*40 255        # red, green, blue, alpha of every texel
//
//     Cubemap size=2x2 format=ETC2_RGB name="sky" stream="sky.resource"
//     image 0                         # then one line of hex RRGGBBAA texels per row, row 0 first
//     ff0000ff ff0000ff
//     ff0000ff ff0000ff
//     image 1
//     ...
//
// Settings: size=WxH (required), format (a name of the format table below or its number;
// RGBA32 when left out), mips=0|1 (the full mip chain), readable=0|1 (1), filter=0..2 (1),
// aniso=0..16 (1), wrap=0|1 (0), mipbias (0), colorspace=0|1 (0), name="..." (the file's stem),
// stream="file" (the image data goes to that resource file, written beside the output unless
// absolute, and the texture uploads asynchronously when loaded).
// Texture2DArray takes slices=N, Texture3D depth=N and CubemapArray cubes=N (1 to 2048, 1 when
// left out): their images are the slices, the volume's slices (image is z; a volume's levels
// halve its depth too, and it takes no compressed format) or the six faces of each cube in turn
// (image 6c+f is face f of cube c).
// Pixels: a formula of four integer expressions without spaces (x, y, level, image, w and h of
// the level; + - * / % & | ^ << >> and parentheses; each value taken modulo 256), evaluated for
// every level of every image; or hex rows for level 0 of every image (image N before each image,
// optional for a class of one image), the further levels averaged from it 2x2.
// Compressed formats are encoded from those texels: DXT1/DXT5 and ASTC with their encoders,
// ETC1/ETC2 and PVRTC 4 bits a texel with TextureImageEncoder.h. Errors name the file and line:
// "wall.texture line 3: ...".
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class SerializedFileWriter;
class Texture;

// The textures made from sources and the resource files their streamed data goes to; the objects
// live until the set is destroyed (after the writer has written).
class TextureSourceSet
{
public:
    // resourceFolder: where relative stream files are written. swapTexels: the file is written in
    // the other byte order, so 16- and 32-bit texels are stored swapped for its reader to swap
    // back.
    explicit TextureSourceSet(const core::string& resourceFolder, bool swapTexels = false);
    ~TextureSourceSet();
    TextureSourceSet(const TextureSourceSet&) = delete;
    TextureSourceSet& operator=(const TextureSourceSet&) = delete;

    // The texture of one source; null with "<fileName> line N: ..." in error.
    Texture* Make(const core::string& text, const core::string& fileName, core::string& error);
    // The texture of a source whose texels are given rather than written out: header is the
    // source's first statement (a class of one image), rows its width x height texels RRGGBBAA as
    // bytes, row 0 first, as hex rows would give them. Made exactly as Make makes the same source
    // in text, without printing and parsing every texel; null with the reason in error.
    Texture* MakeFromTexels(const core::string& header, std::vector<uint8_t> rows, const core::string& fileName,
                            core::string& error);
    // Writes every resource file the streamed textures named; false with the reason.
    bool WriteResources(core::string& error) const;
    const std::vector<uint8_t>* GetResource(const std::string& path) const;

private:
    struct Parsed;
    Texture* Build(Parsed& parsed, const core::string& fileName, int headerLine, core::string& error);

    core::string m_ResourceFolder;
    bool m_SwapTexels;
    std::vector<Texture*> m_Textures;
    std::map<std::string, std::vector<uint8_t>> m_Resources;   // file path -> bytes
};

// The "texture" command: one object per source (path ids 1, 2, ...) into out, with the resource
// files beside it. False with the reason.
bool WriteTextureSources(const std::vector<core::string>& sources, const core::string& out, bool bigEndian,
                         uint32_t version, core::string& error);
