#pragma once
// The texel storage of the textures that keep all their images in one contiguous block (2D
// arrays, volumes and cube-map arrays): 32-byte aligned under the texture label, optionally with
// spare bytes behind the data, freed with its owner. The stored form's "image data" goes through
// the transfer helpers below; the owner checks the stored count before the bytes are read.
//
//     TexturePixelBlock fresh;
//     if (!fresh.Allocate(size, 0, 0xFF))     // nothing changes when the memory cannot be had
//         return false;
//     m_Block.Swap(fresh);                    // the old block goes with fresh
//
// Not thread safe; the owner's thread only.
#include <cstdint>
#include <utility>

#include "Runtime/Serialize/TransferTypes.h"

class Texture;

class TexturePixelBlock
{
public:
    TexturePixelBlock() = default;
    ~TexturePixelBlock() { Free(); }
    TexturePixelBlock(const TexturePixelBlock&) = delete;
    TexturePixelBlock& operator=(const TexturePixelBlock&) = delete;

    // size + spare bytes, every one set to fill (-1: left as allocated); false, with the block
    // unchanged, when the memory cannot be had.
    bool Allocate(uint64_t size, uint64_t spare, int32_t fill);
    void Free();
    void Swap(TexturePixelBlock& other)
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
    }
    uint8_t* GetData() const { return m_Data; }
    // The data bytes (the spare ones not counted).
    uint64_t GetSize() const { return m_Size; }
    bool IsEmpty() const { return m_Data == nullptr; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
};

// After a block texture's device upload: the texture-object map entry, the sampler settings and
// the device name; a texture that is not readable frees its block.
void FinishBlockTextureUpload(Texture& texture, TexturePixelBlock& block, bool readable);

// "image data" written from the block (count, bytes, align); a streamed texture's count is 0, its
// bytes being in its resource file.
template <class TransferFunction>
void WriteImageData(TransferFunction& transfer, const TexturePixelBlock& block, bool streamed)
{
    uint32_t byteCount = streamed ? 0u : static_cast<uint32_t>(block.GetSize());
    transfer.TransferTypeless(&byteCount, "image data", kHideInEditorMask);
    transfer.TransferTypelessData(byteCount, block.GetData());
}

// The bytes of "image data" after its count: into a fresh block of byteCount + spare bytes when
// keep (the previous block freed either way), else skipped.
template <class TransferFunction>
void ReadImageDataBytes(TransferFunction& transfer, TexturePixelBlock& block, uint32_t byteCount, bool keep,
                        uint64_t spare)
{
    block.Free();
    if (keep && byteCount > 0 && block.Allocate(byteCount, spare, 0))
    {
        transfer.TransferTypelessData(byteCount, block.GetData());
        return;
    }
    transfer.TransferTypelessData(byteCount, nullptr);
}
