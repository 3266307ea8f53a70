#include "Kits/NGUI/UISprite.h"

#include <algorithm>
#include <cmath>

namespace NGUI
{
void UISprite::set_atlas(UIAtlas* atlas)
{
    if (atlas == mAtlas)
        return;
    mAtlas = atlas;
    MarkAsChanged();
}

void UISprite::set_spriteName(cv::Str name)
{
    if (name == mSpriteName)
        return;
    mSpriteName = name;
    MarkAsChanged();
}

void UISprite::set_type(int32_t type)
{
    if (type >= kSimple && type <= kTiled)
        ChangeSetting(mType, type);
}

void UISprite::set_fillAmount(float amount)
{
    const float stored = std::isnan(amount) ? 0.0f : amount < 0.0f ? 0.0f : amount > 1.0f ? 1.0f : amount;
    if (stored == mFillAmount)
        return;
    mFillAmount = stored;
    MarkAsChanged();
}

void UISprite::set_flip(int32_t mode)
{
    if (mode >= kNothing && mode <= kBoth)
        ChangeSetting(mFlip, mode);
}

void UISprite::SetVariantA(bool on)
{
    variantA = on;
    MarkAsChanged();
}

void UISprite::SetVariantB(bool on)
{
    variantB = on;
    MarkAsChanged();
}

VexraEngine::Material* UISprite::get_material()
{
    if (mAtlas == nullptr)
        return nullptr;
    if (variantA)
        return mAtlas->GetVariantAMaterial();
    if (variantB)
        return mAtlas->GetVariantBMaterial();
    return mAtlas->get_spriteMaterial();
}

UISpriteData* UISprite::GetAtlasSprite()
{
    return mAtlas != nullptr ? mAtlas->GetSprite(mSpriteName) : nullptr;
}

void UISprite::MakePixelPerfect()
{
    UISpriteData* sprite = GetAtlasSprite();
    if (sprite != nullptr && mType == kSimple)
    {
        const float pixel = mAtlas->GetLastPixelSize();
        SetDimensions(static_cast<int32_t>(std::lround(sprite->width * pixel)),
                      static_cast<int32_t>(std::lround(sprite->height * pixel)));
    }
    UIWidget::MakePixelPerfect();
}

namespace
{
// Splits [from, to] at the two border sizes; borders that do not fit shrink in proportion.
void SplitSpan(float from, float to, float first, float last, float out[4])
{
    const float length = to - from;
    if (first + last > length && first + last > 0.0f)
    {
        const float scale = length / (first + last);
        first *= scale;
        last *= scale;
    }
    out[0] = from;
    out[1] = from + first;
    out[2] = to - last;
    out[3] = to;
}
// Tiles of the sprite's size in units (its pixel size times the atlas's units a pixel) from the rectangle's bottom-left corner, rows from the bottom,
// each left to right; the last column and row keep the share of the tile that fits (quad and
// texture rectangle cut alike). A sprite of no size gives none.
template <class Emit>
void FillTiles(std::vector<SpriteQuad>& quads, const Vector4f& rect, float w, float h, float u0, float v0, float u1,
               float v1, const Emit& emit)
{
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    const int32_t columns = static_cast<int32_t>(std::ceil((rect.z - rect.x) / w - 1e-4f));
    const int32_t rows = static_cast<int32_t>(std::ceil((rect.w - rect.y) / h - 1e-4f));
    if (columns <= 0 || rows <= 0)
        return;
    quads.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t row = 0; row < rows; ++row)
    {
        const float y0 = rect.y + h * static_cast<float>(row);
        const float y1 = std::min(y0 + h, rect.w);
        const float vTop = v0 + (v1 - v0) * ((y1 - y0) / h);
        for (int32_t column = 0; column < columns; ++column)
        {
            const float x0 = rect.x + w * static_cast<float>(column);
            const float x1 = std::min(x0 + w, rect.z);
            emit(SpriteQuad{x0, y0, x1, y1, u0, v0, u0 + (u1 - u0) * ((x1 - x0) / w), vTop});
        }
    }
}
}  // namespace

void UISprite::FillGeometry(std::vector<SpriteQuad>& quads)
{
    quads.clear();
    UISpriteData* sprite = GetAtlasSprite();
    if (sprite == nullptr)
        return;
    const float texW = static_cast<float>(mAtlas->GetLastTextureWidth());
    const float texH = static_cast<float>(mAtlas->GetLastTextureHeight());
    const float pixel = mAtlas->GetLastPixelSize();
    const Vector4f rect = get_drawingDimensions();
    // Texture coordinates from the bottom: the sprite's rectangle is given from the top.
    const float u0 = sprite->x / texW;
    const float u1 = (sprite->x + sprite->width) / texW;
    const float v1 = 1.0f - sprite->y / texH;
    const float v0 = 1.0f - (sprite->y + sprite->height) / texH;
    const bool flipX = mFlip == kHorizontally || mFlip == kBoth;
    const bool flipY = mFlip == kVertically || mFlip == kBoth;
    // A mirrored sprite reads its texture from the other end: the coordinates run backwards.
    const auto mirror = [&](SpriteQuad quad) {
        if (flipX)
        {
            quad.u0 = u0 + u1 - quad.u0;
            quad.u1 = u0 + u1 - quad.u1;
        }
        if (flipY)
        {
            quad.v0 = v0 + v1 - quad.v0;
            quad.v1 = v0 + v1 - quad.v1;
        }
        quads.push_back(quad);
    };
    if (mType == kTiled)
    {
        FillTiles(quads, rect, sprite->width * pixel, sprite->height * pixel, u0, v0, u1, v1, mirror);
        return;
    }
    const bool bordered = sprite->borderLeft + sprite->borderRight + sprite->borderTop + sprite->borderBottom > 0;
    if (mType == kSimple || !bordered)
    {
        if (mFillAmount <= 0.0f)
            return;
        const float x1 = rect.x + (rect.z - rect.x) * mFillAmount;
        mirror(SpriteQuad{rect.x, rect.y, x1, rect.w, u0, v0, u0 + (u1 - u0) * mFillAmount, v1});
        return;
    }
    // Mirrored, each border lands on the other side: the slices are laid out with the sides swapped.
    // The borders count atlas pixels: drawn at the atlas's units a pixel, read at one texel each.
    const float left = static_cast<float>(flipX ? sprite->borderRight : sprite->borderLeft);
    const float right = static_cast<float>(flipX ? sprite->borderLeft : sprite->borderRight);
    const float bottom = static_cast<float>(flipY ? sprite->borderTop : sprite->borderBottom);
    const float top = static_cast<float>(flipY ? sprite->borderBottom : sprite->borderTop);
    float xs[4], ys[4];
    SplitSpan(rect.x, rect.z, left * pixel, right * pixel, xs);
    SplitSpan(rect.y, rect.w, bottom * pixel, top * pixel, ys);
    const float us[4] = {u0, u0 + left / texW, u1 - right / texW, u1};
    const float vs[4] = {v0, v0 + bottom / texH, v1 - top / texH, v1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // A side of no size draws nothing.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                continue;
            mirror(SpriteQuad{xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row], us[column + 1],
                              vs[row + 1]});
        }
}
void UISprite::set_isGrey(bool grey)
{
    if (grey == mGrey)
        return;
    mGrey = grey;
    MarkAsChanged();
}

ColorRGBAf UISprite::GetDrawColor() const
{
    if (!mGrey)
        return mColor;
    const float luminance = 0.299f * mColor.r + 0.587f * mColor.g + 0.114f * mColor.b;
    return ColorRGBAf(luminance, luminance, luminance, mColor.a);
}
}  // namespace NGUI
