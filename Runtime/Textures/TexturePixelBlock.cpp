/*
 * Owns the memory of a texture's images and completes a texture after its device upload.
 */
#include "Runtime/Textures/TexturePixelBlock.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureObjectMap.h"

bool TexturePixelBlock::Allocate(uint64_t size, uint64_t spare, int32_t fill)
{
    // The new memory is taken before the old is freed, so a failure keeps the old block; on
    // success both exist for a moment.
    auto* data = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(MemLabel::Texture, size + spare, 32));
    if (data == nullptr)
        return false;
    if (fill >= 0)
        std::memset(data, fill, size + spare);
    Free();
    m_Data = data;
    // Spare bytes stay out of the size: 16384 with 4 spare allocates 16388 and reports 16384.
    m_Size = size;
    return true;
}

void TexturePixelBlock::Free()
{
    if (m_Data != nullptr)
        VEXRA_FREE(MemLabel::Texture, m_Data);
    m_Data = nullptr;
    m_Size = 0;
}

void FinishBlockTextureUpload(Texture& texture, TexturePixelBlock& block, bool readable)
{
    // The device id is the map's key, so the upload must have given the texture its id by now.
    TextureObjectMap::Set(texture.GetTextureID(), &texture);
    texture.ApplySettings();
    GetGfxDevice().SetTextureName(texture.GetTextureID(), texture.GetName());
    if (!readable)
        block.Free();
}
