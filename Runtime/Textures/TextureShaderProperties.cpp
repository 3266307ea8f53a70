/*
 * Copies what a shader needs to know about a texture into a property sheet. Each public setter
 * finds or makes the property's record, then SetTextureAt fills in binding, texel size and decode
 * vector at that offset, taking them from DescribeTextureForShaders. SetTextureAt does not check
 * the offset, so the setters must rule out a negative one first.
 */
#include "Runtime/Textures/TextureShaderProperties.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Textures/Texture.h"

namespace
{
void SetTextureAt(ShaderPropertySheet& sheet, int32_t offset, int32_t id, const Texture* texture, bool storedID)
{
    if (texture == nullptr)
    {
        sheet.SetTextureDescriptionAt(offset, id, nullptr);
        return;
    }
    const ShaderTextureDescription description = DescribeTextureForShaders(*texture, storedID);
    // A texture with no device id yet still binds its dimension.
    sheet.CheckTextureDimension(offset, id, description.textureID, description.dimension, description.extraValue);
    sheet.SetTexelSizeAt(offset, id, description.texelSize);
    sheet.SetTextureDecodeAt(offset, id, description.decode);
}
}  // namespace

ShaderTextureDescription DescribeTextureForShaders(const Texture& texture, bool storedID)
{
    ShaderTextureDescription description;
    description.textureID = storedID ? texture.GetTextureID() : texture.GetUnscaledTextureID();
    description.dimension = texture.GetDimension();
    description.extraValue = 0;
    float texelX = 1.0f, texelY = 1.0f;
    texture.GetTexelSize(texelX, texelY);
    description.texelSize = Vector4f(texelX, texelY, static_cast<float>(texture.GetDataWidth()),
                                     static_cast<float>(texture.GetDataHeight()));
    // Only linear rendering looks at the texture's stored colour space; otherwise 0 is passed,
    // whatever the texture stores.
    const int32_t colorSpace = GetActiveColorSpace() == kLinearColorSpace ? texture.GetStoredColorSpace() : 0;
    const HdrDecodeVector decode = ComputeHdrDecodeVector(texture.GetLightmapFormat(), colorSpace);
    description.decode = Vector4f(decode.x, decode.y, decode.z, decode.w);
    return description;
}

void SetTextureProperty(ShaderPropertySheet& sheet, int32_t id, const Texture* texture)
{
    const int32_t offset = sheet.GetOrAddTextureProperty(id);
    if (offset >= 0)
        SetTextureAt(sheet, offset, id, texture, true);
}

void SetTexturePropertyWithScaleOffset(ShaderPropertySheet& sheet, int32_t id, const Texture* texture, float scaleX,
                                       float scaleY, float offsetX, float offsetY, bool byImageSize)
{
    const int32_t offset = sheet.GetOrAddTextureProperty(id);
    if (offset < 0)
        return;
    // The flag is turned round here: byImageSize asks for the unscaled id, which
    // DescribeTextureForShaders gives when storedID is false.
    SetTextureAt(sheet, offset, id, texture, !byImageSize);
    sheet.SetTextureScaleOffsetAt(offset, id, scaleX, scaleY, offsetX, offsetY);
}

void SetPropertyBlockTexture(ShaderPropertySheet& block, int32_t id, const Texture* texture)
{
    // The placeholder binding makes the record before anything else is written to it. The offset
    // is looked up again afterwards because the first search may have found none.
    if (block.FindProperty(id) < 0)
        block.SetTextureBinding(id, 0, 0, 0);
    const int32_t offset = block.FindProperty(id);
    if (offset >= 0)
        SetTextureAt(block, offset, id, texture, true);
}
