#pragma once
// The kit's atlas: the sprites of one texture (name, pixel rectangle, border), its pixel size (the
// interface units one of its pixels covers: a sprite draws its border, its tiles and its pixel-perfect
// size that many units to a pixel), its material, the replacement atlas it defers to, and the two variant materials a game's sprites can draw with
// instead of the plain one (a copy of the material with one shader switch on). The variants are
// made by the maker a game installs (SetVariantMaterialMaker) on first request and kept while they
// live (an atlas the bundle writer made from its source comes with both made); with no maker a
// variant is the plain material. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace NGUI
{
class UISpriteData : public System::Object
{
public:
    cv::Str name;
    int32_t x = 0;
    int32_t y = 0;  // from the texture's top
    int32_t width = 0;
    int32_t height = 0;
    int32_t borderLeft = 0;
    int32_t borderRight = 0;
    int32_t borderTop = 0;
    int32_t borderBottom = 0;

    // Serializable: an atlas's sprite table is stored with it.
    CV_CLASS(UISpriteData, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(name, x, y, width, height, borderLeft, borderRight, borderTop, borderBottom));
};

class UIAtlas : public VexraEngine::MonoBehaviour
{
public:
    enum Variant : int32_t
    {
        kVariantA,
        kVariantB,
    };
    // Makes the variant of a base material (a copy with the variant's switch on).
    using VariantMaterialMaker = VexraEngine::Material* (*)(VexraEngine::Material* base, int32_t variant);
    static void SetVariantMaterialMaker(VariantMaterialMaker maker);
    // The longest replacement chain followed; a longer one (a loop) gives no material.
    static constexpr int32_t kMaxReplacements = 16;

    VexraEngine::Material* material = nullptr;
    UIAtlas* replacement = nullptr;
    cv::List<UISpriteData*>* spriteList = nullptr;
    int32_t textureWidth = 1;
    int32_t textureHeight = 1;
    float pixelSize = 1.0f;
    VexraEngine::Material* mVariantA = nullptr;
    VexraEngine::Material* mVariantB = nullptr;

    UIAtlas();
    // The sprite of that name (the replacement's when there is one), or null.
    UISpriteData* GetSprite(cv::Str name);
    // The material of the last atlas of the replacement chain.
    VexraEngine::Material* get_spriteMaterial();
    // The texture size of the last atlas of the chain (at least 1 each).
    int32_t GetLastTextureWidth();
    int32_t GetLastTextureHeight();
    // The pixel size of the last atlas of the chain (1 without one, or for a size not above 0).
    float GetLastPixelSize();
    // The sprites' names of the last atlas of the chain, in its order (empty at a loop).
    cv::List<cv::Str>* GetListOfSprites();
    VexraEngine::Material* GetVariantAMaterial() { return GetVariant(kVariantA); }
    VexraEngine::Material* GetVariantBMaterial() { return GetVariant(kVariantB); }

    CV_CLASS(UIAtlas, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(material, replacement, spriteList, textureWidth, textureHeight, pixelSize, mVariantA,
                           mVariantB),
             CV_METHODS(GetSprite, GetListOfSprites, get_spriteMaterial, GetVariantAMaterial, GetVariantBMaterial));

private:
    UIAtlas* GetLast();
    VexraEngine::Material* GetVariant(int32_t variant);
};
}  // namespace NGUI
