#pragma once
// PNG and JPEG bytes into texture pixels, and pixels into PNG, JPEG or EXR bytes, over libpng,
// libjpeg-turbo and tinyexr. The decoders read only through a source callback (MemorySource over a caller's
// buffer), so a truncated or hostile file can never make them read past it; every library error
// lands on the decoder's jump point and leaves it failed, never thrown and never fatal.
//
//     LoadImageIntoTexture(*texture, bytes, size, 0, false);   // PNG, JPEG or the placeholder
//
//     dynamic_array<uint8_t> png(MemLabel::TempAlloc);
//     EncodeImageToPNG(texture->GetCPUData()->GetImage(0, 0), png);
//
// Decoding is bounded before anything is allocated: libpng's user limits and the JPEG header
// check refuse a side above Texture2D::kMaxTextureSide, and width x height must stay within
// kImageDecodePixelBudget. Decoded rows land bottom-up (the file's first row is the texture's
// last). A decoder and the encoder belong to one call on one thread; nothing is shared.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"

class Texture2D;
struct ImageReference;

// Pixels a decode may produce (256 MB as RGBA32).
inline constexpr int64_t kImageDecodePixelBudget = int64_t{1} << 26;

// The decoders' byte source: read(state, buffer, n) copies up to n bytes and answers how many.
using ImageReadFunction = size_t (*)(void* state, uint8_t* buffer, size_t count);

// A caller's buffer as a source: each read copies min(n, remaining) bytes and advances.
struct MemorySource
{
    const uint8_t* data = nullptr;
    size_t remaining = 0;
    static size_t Read(void* state, uint8_t* buffer, size_t count);
};

class ImageDecoder
{
public:
    virtual ~ImageDecoder() = default;
    // Stores the source, then reads the header.
    virtual void Open(void* state, ImageReadFunction read)
    {
        m_SourceState = state;
        m_Read = read;
        ReadHeader();
    }
    virtual void ReadHeader() = 0;
    // Writes the image into destination (rows rowBytes apart, bottom-up with flipVertically) in
    // the format; does nothing once failed. Formats: PNG 4, 5, 14; JPEG 3, 4, 5, 8, 14.
    virtual void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, int32_t format) = 0;

    bool IsFailed() const { return m_Failed; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // What made the decoder fail (empty while it has not).
    const core::string& GetError() const { return m_Error; }

    // Bytes from the source (0 without one).
    size_t ReadSource(uint8_t* buffer, size_t count)
    {
        return m_Read != nullptr ? m_Read(m_SourceState, buffer, count) : 0;
    }

protected:
    void Fail(const char* reason);
    // Refuses sides above the texture limit or a size above the pixel budget.
    bool CheckSize(uint32_t width, uint32_t height);

    bool m_Failed = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    core::string m_Error;

private:
    void* m_SourceState = nullptr;
    ImageReadFunction m_Read = nullptr;
};

class PngDecoder final : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, int32_t format) override;

private:
    struct Records;
    void Destroy();
    Records* m_Records = nullptr;
};

class JpegDecoder final : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, int32_t format) override;

private:
    struct Records;
    void Release();
    Records* m_Records = nullptr;
};

// The built-in picture an undecodable image becomes: 8 x 8 RGB24, white with a red question
// mark, rows bottom first.
const uint8_t* GetPlaceholderImagePixels();
inline constexpr int32_t kPlaceholderImageSide = 8;

// Decodes PNG (first byte 0x89) or JPEG (first byte 0xFF) bytes into the texture, re-initialised
// to the image's size as ARGB32 (PNG) or RGB24 (JPEG), keeping its mipmap setting; a texture of
// a block-compressed format receives RGBA32. Bytes that do not decode install the placeholder
// with a warning and still answer true (scripts rely on that); only a failing re-initialisation
// answers false. markNonReadable drops the CPU copy after the upload. The mip chain is rebuilt
// and the texture uploaded. compressRequest is accepted for the callers' sake: the result is
// always uncompressed.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int32_t compressRequest,
                          bool markNonReadable);
bool DecodePngIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int32_t format, core::string& error);
bool DecodeJpegIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int32_t format,
                           core::string& error);
// Reuses the texture's CPU data when its size and format match, else re-initialises it (without
// the fill, keeping mips); out is level 0 of image 0, private to the texture.
bool PrepareTextureForDecode(Texture2D& texture, int32_t format, int32_t width, int32_t height, ImageReference& out);

// PNG encoding of a view: RGBA for a format with alpha, RGB otherwise (other formats converted
// first), 8 bits, no interlace, zlib level 1; rows written from the view's last row to its
// first, so a bottom-first image comes out upright. False when the library fails or the view is
// empty or not convertible.
bool EncodeImageToPNG(const ImageReference& view, dynamic_array<uint8_t>& out);
bool SaveImageAsPNGFile(const ImageReference& view, const core::string& path);

// JPEG encoding of a view over libjpeg-turbo: RGB (other formats converted first, alpha
// dropped), quality clamped to 1..100, rows written from the view's last to its first. False when
// the library fails or the view is empty or not convertible.
bool EncodeImageToJPG(const ImageReference& view, int32_t quality, dynamic_array<uint8_t>& out);

// EXR encoding flags.
enum EncodeEXRFlags : int32_t
{
    kEncodeEXRFloat32 = 1 << 0,   // 32-bit float channels (else 16-bit half)
    kEncodeEXRZip = 1 << 1,       // the first compression flag set wins; none: uncompressed
    kEncodeEXRRle = 1 << 2,
    kEncodeEXRPiz = 1 << 3,
};
// EXR encoding of a view over tinyexr: channels R, G, B, and A for a format with alpha, read as
// float colours, one scan-line part, rows written from the view's last to its first.
bool EncodeImageToEXR(const ImageReference& view, int32_t flags, dynamic_array<uint8_t>& out);
