/*
 * Supplies the quad, material and pixel size of a widget that draws a plain texture. The setters
 * store and call MarkAsChanged only when the value differs. The fallback material comes from one
 * function pointer shared by all instances, which get_material calls afresh each time instead of
 * keeping the result.
 */
#include "Kits/NGUI/UITexture.h"

#include <cmath>

namespace NGUI
{
namespace
{
UITexture::DefaultMaterialProvider s_DefaultTextureMaterial = nullptr;  // main thread only
}  // namespace

void UITexture::SetDefaultMaterialProvider(DefaultMaterialProvider provider) { s_DefaultTextureMaterial = provider; }

void UITexture::set_mainTexture(VexraEngine::Texture* texture)
{
    if (texture == mTexture)
        return;
    mTexture = texture;
    MarkAsChanged();
}

VexraEngine::Material* UITexture::get_material()
{
    // An own material is returned even when no texture is set.
    if (mMat != nullptr)
        return mMat;
    return mTexture != nullptr && s_DefaultTextureMaterial != nullptr ? s_DefaultTextureMaterial() : nullptr;
}

void UITexture::set_material(VexraEngine::Material* material)
{
    if (material == mMat)
        return;
    mMat = material;
    MarkAsChanged();
}

void UITexture::set_uvRect(Rectf rect)
{
    if (rect.x == mRect.x && rect.y == mRect.y && rect.width == mRect.width && rect.height == mRect.height)
        return;
    mRect = rect;
    MarkAsChanged();
}

void UITexture::MakePixelPerfect()
{
    // A 256-pixel-wide texture with a UV width of 0.5 gives 128. Without a live texture the size
    // stays as it was.
    if (IsAlive(mTexture))
        SetDimensions(static_cast<int32_t>(std::lround(static_cast<float>(mTexture->get_width()) * mRect.width)),
                      static_cast<int32_t>(std::lround(static_cast<float>(mTexture->get_height()) * mRect.height)));
    UIWidget::MakePixelPerfect();
}

void UITexture::OnFill(std::vector<SpriteQuad>& quads)
{
    quads.clear();
    const Vector4f r = get_drawingDimensions();
    SpriteQuad quad{};
    quad.x0 = r.x;
    quad.y0 = r.y;
    quad.x1 = r.z;
    quad.y1 = r.w;
    quad.u0 = mRect.x;
    quad.v0 = mRect.y;
    // The quad takes corners, not sizes: x 0.25 with width 0.5 ends at 0.75.
    quad.u1 = mRect.x + mRect.width;
    quad.v1 = mRect.y + mRect.height;
    quads.push_back(quad);
}
}  // namespace NGUI
