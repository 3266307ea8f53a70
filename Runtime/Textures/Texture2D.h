#pragma once
// Texture2D (class 28): a two-dimensional texture whose texels live on the CPU side in a
// reference-counted SharedTextureData (all images back to back, each with its mip chain) and on
// the device under its texture id. The upload copes with devices that cannot sample every size
// or format: it scales sizes the device cannot take up to the size it can (GetGLSize), keeps a
// second, padded device texture under the unscaled id when the sizes differ, decodes formats the
// device lacks, drops top mip levels by the master texture limit and uploads a 1x1 placeholder
// when even the smallest allowed level is too large. A texture that is not readable frees its CPU
// copy after each upload and can then only be reloaded from disk.
//
//     Texture2D* texture = Object::Produce<Texture2D>();
//     texture->InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, -1, 0);
//     ... write texture->GetCPUData() ...
//     texture->Apply(false, true);      // uploaded, CPU copy gone
//
// Main thread only; the CPU data may be shared with the device's thread (writers unshare first).
//
// Stored form (version 2): "m_Name", "m_Width", "m_Height", "m_CompleteImageSize",
// "m_TextureFormat", "m_MipCount", "m_IsReadable" (align), "m_ImageCount", "m_TextureDimension",
// "m_TextureSettings", "m_LightmapFormat", "m_ColorSpace", "image data", "m_StreamData".
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Textures/Texture.h"

class SharedTextureData;
struct ImageReference;
struct ColorRGBAf;
struct ColorRGBA32;

// Uploads one image of a 2D texture with the master texture limit: drops up to limit top levels
// (never below 8 texels a side), then more while a side exceeds the device's maximum, and uploads
// a 1x1 placeholder (255, 128, 128, 255 in ARGB32) when even the last level is too large. Formats
// the device cannot sample are decoded to RGBA32 first.
void UploadTexture2DData(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height,
                         int32_t mipCount, int32_t format, uint32_t uploadFlags, int32_t limit);

// Images of one format in memory, back to back, each with its mip chain: the CPU copy of a
// texture, streamed bytes in staging memory, or the images made from them for upload.
struct TextureImageChain
{
    uint8_t* data = nullptr;
    int64_t imageSize = 0;   // bytes of one image with its levels
    int32_t width = 0, height = 0, format = 0, mipCount = 1, imageCount = 0;
};

// The images a device without the needed non-power-of-two support gets: the scaled image (sides
// GetGLSize, its whole chain when mipmapped; RGBA32 for compressed data) and the padded one of
// the source's own format. Sizes only; the caller provides the memory.
TextureImageChain DescribeUploadImage(int32_t width, int32_t height, int32_t format, bool mipmapped,
                                      int32_t imageCount);

// Scales the level of the image that best matches the destination's size into it (blit mode;
// compressed levels decoded first, 16-bit single-channel ones scaled through 32-bit floats).
// False when the level lies outside the data or cannot be decoded.
bool ExtractTextureLevel(const TextureImageChain& source, const ImageReference& destination, int32_t blitMode,
                         int32_t image);

// For every image and the first levels levels: scales the source into scaled (when not null) and
// copies it at the origin of padded (compressed blocks unchanged, texels with the last column and
// row repeated beyond). Levels outside any of the chains are left alone.
void ConvertUploadImages(const TextureImageChain& source, const TextureImageChain* scaled,
                         const TextureImageChain& padded, int32_t levels);

// The smallest side a decoded level of the format has: 16 for 30 and 31; 8 for 32, 33, 60 and
// 61; 4 for 10 to 12, 24 to 27, 34 to 36 and 41 to 47; 1 otherwise.
int32_t GetTextureFormatMinimumSize(int32_t format);
// The formats ReadPixels writes: 3, 4, 5, 6, 17 and 20, and Alpha8 on renderer kinds 8, 11 and 16.
bool IsValidReadPixelsFormat(int32_t format, int32_t rendererKind);

class Texture2D : public Texture
{
    VEXRA_DECLARE_OBJECT_CLASS(Texture2D, Texture)
public:
    enum CreationFlags : int32_t
    {
        kMipmapMask = 1 << 0,
        kNoFillMask = 1 << 2,
        kKeepDeviceTexturesMask = 1 << 3,
        kNativeTextureMask = 1 << 4,
    };
    static constexpr int32_t kMaxTextureSide = 16384;

    Texture2D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    void ApplySettings() override;
    TextureID GetUnscaledTextureID() const override { return m_UnscaledCopy ? m_UnscaledTexID : m_TexID; }
    int32_t GetGLWidth() const override { return m_GLWidth; }
    int32_t GetGLHeight() const override { return m_GLHeight; }
    void GetTexelSize(float& x, float& y) const override;
    bool IsNPOTUsable() const override;
    bool CanReload() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return m_TextureDimension; }
    bool GetIsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    bool FillAsyncUploadCommand(AsyncUploadCommand& command) const override;
    // Level mip of image imageIndex into the destination (scaled with the blit mode when the sizes
    // differ; compressed levels decoded); false without CPU data ("Texture is not accessible.").
    virtual bool ExtractImage(const ImageReference& destination, int32_t blitMode, int32_t imageIndex) const;

    virtual void UploadTexture();
    virtual int32_t GetTextureFormat() const { return m_TextureFormat; }
    // False, with the error against the texture, for sides above 16384 and invalid or unsupported
    // formats, and (silently) when the storage size overflows 32 bits.
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                             int32_t mipCount, uintptr_t nativeTexture);
    virtual void RebuildMipMapAndUpload()
    {
        RebuildMipMap();
        UploadTexture();
    }
    virtual void UploadOnly() { UploadTexture(); }
    virtual void RebuildMipMap();

    // makeNoLongerReadable: the CPU copy goes after this upload and the texture is no longer
    // reloaded or unloaded by the global reloads.
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUploaded() const { return m_Uploaded; }
    bool HasUnscaledCopy() const { return m_UnscaledCopy; }
    int32_t CountDataMipmaps() const;
    int32_t GetCompleteImageSize() const { return m_CompleteImageSize; }
    // The flags of the last InitTexture (CreationFlags).
    int32_t GetInitFlags() const { return m_InitFlags; }

    // The CPU data; null after a non-readable texture's upload. Writers call UnshareTextureData
    // first.
    SharedTextureData* GetCPUData() const { return m_TexData; }
    void UnshareTextureData();

    // Pixel access for scripts and engine code. Each call first checks that the CPU data exists
    // and is not degenerate (ValidatePixelAccess reports why not, once per texture and text), then
    // works on level mip of image image. Rectangles are row-major from (x, y), bounds checked in 64
    // bits; block-compressed levels are decoded for reading and refused for writing. Writers make
    // the CPU data private first, so the render thread never sees a half-written level; nothing
    // is uploaded (Apply does that).
    bool ValidatePixelAccess() const;
    void SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color);
    void SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int64_t colorCount, const ColorRGBAf* colors,
                   int32_t mip, int32_t image);
    // The whole of level mip of image 0 from RGBA32 colours; nothing unless count is its size.
    bool SetPixels32(int32_t mip, const ColorRGBA32* colors, int64_t count);
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* out,
                   int32_t image) const;
    // The whole of level mip of image 0 as RGBA32 into buffer (length texels). A compressed level
    // is decoded at no less than its format's minimum side per axis (GetTextureFormatMinimumSize),
    // so the buffer needs max(side, minimum) texels per axis.
    bool GetPixels32(int32_t mip, ColorRGBA32* buffer, int64_t length) const;
    bool GetPixels32Rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBA32* out,
                         int32_t image) const;
    // Level 0 of the image sampled bilinearly with the wrap mode; opaque white when refused.
    ColorRGBAf GetPixelBilinear(int32_t image, float u, float v) const;

    // PNG or JPEG bytes into the texture (LoadImageIntoTexture of ImageDecoder.h); a texture of
    // format 10 to 12 receives RGBA32 pixels. True also when the placeholder was installed.
    bool LoadImage(const uint8_t* data, size_t size, bool markNonReadable);

    // Copies the width x height rectangle at (x, y) of the current render target into level 0 of
    // the image at (destinationX, destinationY) through the device's read-back; the rectangle is
    // clipped to the target's origin and the texture. flipRows turns the written rows over (for a
    // device whose read-back is upside down); recalculateMips rebuilds the chain. Not uploaded.
    void ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY, bool flipRows, bool recalculateMips);

    enum EncodeKind : int32_t
    {
        kEncodePNG = 0,
        kEncodeJPG = 1,
        kEncodeEXR = 2,
    };
    // Level 0 of image 0 encoded as PNG, JPG (flags: the quality) or EXR (flags: EncodeEXRFlags
    // of ImageDecoder.h; HDR formats only); false (reported) for compressed formats, an
    // unavailable level, an unknown kind or an encoder failure.
    bool EncodeTo(dynamic_array<uint8_t>& out, int32_t kind, int32_t flags);
    bool EncodeToPNG(dynamic_array<uint8_t>& out) { return EncodeTo(out, kEncodePNG, 0); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // The level's bytes when image and mip lie inside the CPU data, else null.
    uint8_t* GetLevelData(int32_t image, int32_t mip, int32_t& width, int32_t& height) const;
    // The checks SetPixels and the getters share: a valid mip and image. name is the caller's
    // name in the message.
    bool CheckLevelAccess(int32_t mip, int32_t image, const char* name) const;
    // The getters' common path over the image routine that reads the colour type.
    template <class Color>
    bool ReadPixelRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, Color* out, int32_t image,
                       bool (*read)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                    Color*)) const;

    void ReleaseTextureData();
    MemoryLabel GetCPUDataLabel() const;
    void UpdateTexelSizeAndPowerOfTwo();
    void DestroyDeviceTextures();
    SharedTextureData* CreateUploadImage(int32_t format) const;
    // True when the device cannot take the CPU data's size as it is (scaled and padded images).
    bool NeedsUploadImages() const;
    // Queues the streamed upload; the unscaled copy and texel size follow the images it makes.
    void QueueStreamedTextureUpload();
    // A streamed texture whose device size differs from its own also gets the padded copy.
    bool HasStreamedUnscaledCopy() const;
    void UploadImage(const SharedTextureData& image, TextureID id, int32_t mipCount, uint32_t uploadFlags);
    // Checks the stored sizes of a read texture before they drive an allocation.
    bool StoredSizesAreValid(uint32_t byteCount) const;

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    int32_t m_InitFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_UnscaledCopy = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
    TextureID m_UnscaledTexID = 0;
    SharedTextureData* m_TexData = nullptr;
};
