#pragma once
// BlockTexture: what the textures that keep all their images in one block share (Texture2DArray,
// Texture3D, CubemapArray): the block, the uploaded, readable and unreloadable flags, the device
// texture's deletion, reloads, the end of an upload and the checked read of the stored "image
// data". Not a class of its own in the type registry: each subclass is registered below Texture.
//
// Main thread only.
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TexturePixelBlock.h"

struct ImageReference;

class BlockTexture : public Texture
{
public:
    BlockTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}
    ~BlockTexture() override { DeleteDeviceTexture(); }

    // The base reset, then filter 1, anisotropy 1, mip bias 0, wrap 0.
    void Reset() override;
    // Uploads the data it holds (streamed data arrives through the asynchronous upload).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    bool GetIsReadable() const override { return m_IsReadable; }
    // While the block is held or the data is streamed, else when the texture can be read again
    // from its file.
    bool CanReload() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Nothing without device support for the kind or without data.
    virtual void UploadTexture() = 0;
    // Nothing without mips or data; compressed formats are reported and left as they are.
    virtual void RebuildMipMap() = 0;
    void Apply(bool updateMipmaps)
    {
        if (updateMipmaps)
            RebuildMipMap();
        UploadTexture();
    }
    // Level 0 of the first slice (face) into the destination with the blit mode; false without data.
    bool ExtractImage(const ImageReference& destination, int32_t blitMode) const;
    // Deletes the device texture when one was uploaded.
    void DeleteDeviceTexture();

    uint8_t* GetImageData() const { return m_Data.GetData(); }
    bool IsUploaded() const { return m_Uploaded; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

protected:
    // After the device call: the map entry, sampler settings, device name; the block goes when the
    // texture is not readable.
    void FinishUpload();
    // The stored "image data" after the fields: its count must be 0 (streamed, or no data) or the
    // declared data size, which must be 0 or what the sizes give (expected; -1 for sizes no
    // texture has); an all-empty texture (empty) passes. Reads the bytes (with spare bytes behind)
    // when valid and wanted, skips them otherwise; false for a refused form.
    template <class TransferFunction>
    bool ReadImageData(TransferFunction& transfer, uint32_t dataSize, int64_t expected, bool empty, uint64_t spare)
    {
        uint32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
        DeleteDeviceTexture();
        const bool valid = (empty && dataSize == 0 && byteCount == 0) ||
                           (expected > 0 && expected <= INT32_MAX && (dataSize == 0 || dataSize == expected) &&
                            (byteCount == 0 || byteCount == dataSize));
        m_StoredByteCount = byteCount;
        const bool keep = valid && (byteCount > 0 || m_IsReadable || (transfer.GetFlags() & 1) != 0);
        ReadImageDataBytes(transfer, m_Data, byteCount, keep, spare);
        return valid;
    }
    // The refusal of a read: "<kind> '<name>' has stored sizes that do not match its data (...)".
    void ReportStoredSizes(const char* kind, const char* details) const;

    // The stored fields every kind has after its sizes, format and mip count: "m_DataSize",
    // "m_TextureSettings", "m_ColorSpace" (kinds that store it), "m_IsReadable", then alignment.
    template <class TransferFunction>
    void TransferBlockFields(TransferFunction& transfer, uint32_t& dataSize, bool withColorSpace)
    {
        transfer.Transfer(dataSize, "m_DataSize", kNotEditableMask);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        if (withColorSpace)
            transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
    }
    // The stored image data: written (no inline bytes when streamed), or read with ReadImageData's
    // checks. A refused read is reported with the kind and describe()'s account of the sizes, and
    // the mip count becomes 1 (as for a read without sizes); false then, for the kind to clear its
    // sizes.
    template <class TransferFunction, class Describe>
    bool TransferBlockData(TransferFunction& transfer, uint32_t dataSize, int64_t expected, bool empty,
                           uint64_t spare, const char* kind, Describe describe)
    {
        if (!transfer.IsReading())
        {
            WriteImageData(transfer, m_Data, !m_StreamData.path.empty());
            return true;
        }
        const bool valid = ReadImageData(transfer, dataSize, expected, empty, spare);
        if (!valid)
            ReportStoredSizes(kind, describe().c_str());
        if (!valid || expected <= 0)
            m_MipCount = 1;
        return valid;
    }
    // The upload command's sizes and flags: level 0's width and height, the format, imageCount
    // images of imageSize bytes each (with their levels), and the packed mip count, dimension and
    // mip-chain bit.
    static void DescribeBlockUpload(AsyncUploadCommand& command, int32_t dimension, int32_t width, int32_t height,
                                    int32_t format, int32_t mipCount, uint64_t imageSize, int32_t imageCount);

    // The width and height of level 0 of one slice or face (ExtractImage's image).
    virtual int32_t GetSliceWidth() const { return GetDataWidth(); }
    virtual int32_t GetSliceHeight() const { return GetDataHeight(); }
    virtual int32_t GetBlockFormat() const = 0;

    TexturePixelBlock m_Data;
    uint32_t m_StoredByteCount = 0;   // of the last read, for its report
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
};
