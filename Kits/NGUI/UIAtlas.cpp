/*
 * Answers questions about an atlas from the last atlas of its replacement chain, so widgets can
 * keep pointing at the first one. Each lookup goes through GetLast and falls back to null, 1 or an
 * empty list when the chain has no end. Variant materials are made from the last atlas's material
 * but kept on the atlas that was asked.
 */
#include "Kits/NGUI/UIAtlas.h"

namespace NGUI
{
namespace
{
UIAtlas::VariantMaterialMaker s_VariantMaker = nullptr;  // main thread only

bool Alive(VexraEngine::Material* material)
{
    return material != nullptr && !material->CvEqualsNull();
}
}  // namespace

void UIAtlas::SetVariantMaterialMaker(VariantMaterialMaker maker) { s_VariantMaker = maker; }

UIAtlas::UIAtlas() : spriteList(cv::New<cv::List<UISpriteData*>>()) {}

// An atlas that replaces itself counts as the end. At most 16 atlases are looked at, the first
// included, so two that point at each other give null instead of an endless loop.
UIAtlas* UIAtlas::GetLast()
{
    UIAtlas* atlas = this;
    for (int32_t i = 0; i < kMaxReplacements; ++i)
    {
        if (atlas->replacement == nullptr || atlas->replacement == atlas)
            return atlas;
        atlas = atlas->replacement;
    }
    return nullptr;
}

UISpriteData* UIAtlas::GetSprite(cv::Str name)
{
    UIAtlas* atlas = GetLast();
    if (atlas == nullptr || atlas->spriteList == nullptr || cv::Str::IsNullOrEmpty(name))
        return nullptr;
    // With duplicate names the first entry wins.
    for (UISpriteData* sprite : *atlas->spriteList)
        if (sprite != nullptr && sprite->name == name)
            return sprite;
    return nullptr;
}

VexraEngine::Material* UIAtlas::get_spriteMaterial()
{
    UIAtlas* atlas = GetLast();
    return atlas != nullptr ? atlas->material : nullptr;
}

int32_t UIAtlas::GetLastTextureWidth()
{
    UIAtlas* atlas = GetLast();
    return atlas != nullptr && atlas->textureWidth > 0 ? atlas->textureWidth : 1;
}

int32_t UIAtlas::GetLastTextureHeight()
{
    UIAtlas* atlas = GetLast();
    return atlas != nullptr && atlas->textureHeight > 0 ? atlas->textureHeight : 1;
}

float UIAtlas::GetLastPixelSize()
{
    UIAtlas* atlas = GetLast();
    return atlas != nullptr && atlas->pixelSize > 0.0f ? atlas->pixelSize : 1.0f;
}

cv::List<cv::Str>* UIAtlas::GetListOfSprites()
{
    auto* names = cv::New<cv::List<cv::Str>>();
    UIAtlas* atlas = GetLast();
    if (atlas != nullptr && atlas->spriteList != nullptr)
        for (UISpriteData* sprite : *atlas->spriteList)
            if (sprite != nullptr)
                names->Add(sprite->name);
    return names;
}

VexraEngine::Material* UIAtlas::GetVariant(int32_t variant)
{
    // A reference to the field, so the assignment below stores the new material on this atlas.
    VexraEngine::Material*& cached = variant == kVariantA ? mVariantA : mVariantB;
    if (Alive(cached))
        return cached;
    VexraEngine::Material* base = get_spriteMaterial();
    // The plain material is not cached, so a maker installed later still gets its turn.
    if (s_VariantMaker == nullptr || base == nullptr)
        return base;
    cached = s_VariantMaker(base, variant);
    return cached;
}
}  // namespace NGUI
