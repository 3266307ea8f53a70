#pragma once
// The kit's atlas sprite: a widget drawing one sprite of its atlas, whole (simple) or sliced (the
// border stays at its pixel size and the middle stretches; a border wider than the widget shrinks
// in proportion) or tiled (the sprite repeated at its pixel size from the rectangle's bottom-left
// corner, row by row from the bottom, each row left to right, the last column and row cut to what
// fits, so a widget of 9 x 10 tiles gives 90 quads in that order). A pixel size is the atlas's pixels
// in interface units (`UIAtlas::pixelSize`); the texture is read at one texel a pixel. The game's
// variant flags pick the atlas's variant material A (over B) or B instead of the plain one; setting a flag always marks the sprite for a rebuild. The display mode
// (`flip`) mirrors the drawn sprite: 1 left to right, 2 top to bottom, 3 both (a sliced sprite's
// borders go with their side). The grey flag (`isGrey`, not stored with the sprite) draws it in the
// grey of its colour's luminance (0.299 r + 0.587 g + 0.114 b), its alpha kept. Main thread only.
#include <cstdint>
#include <vector>

#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIWidget.h"

namespace NGUI
{
class UISprite : public UIWidget
{
public:
    enum Type : int32_t
    {
        kSimple,
        kSliced,
        kTiled,
    };
    enum Flip : int32_t
    {
        kNothing,
        kHorizontally,
        kVertically,
        kBoth,
    };

    UIAtlas* mAtlas = nullptr;
    cv::Str mSpriteName;
    int32_t mType = kSimple;
    bool variantA = false;
    bool variantB = false;
    // The share of a simple sprite drawn, from its left edge (the quad and its texture rectangle
    // cut alike): 0..1, stored clamped (not a number as 0); a change marks the sprite changed.
    float mFillAmount = 1.0f;
    int32_t mFlip = kNothing;
    bool mGrey = false;

    UIAtlas* get_atlas() const { return mAtlas; }
    void set_atlas(UIAtlas* atlas);
    cv::Str get_spriteName() const { return mSpriteName; }
    void set_spriteName(cv::Str name);
    int32_t get_type() const { return mType; }
    void set_type(int32_t type);
    int32_t get_flip() const { return mFlip; }
    // A mode outside 0..3 is ignored.
    void set_flip(int32_t mode);
    void SetVariantA(bool on);
    void SetVariantB(bool on);
    bool get_isGrey() const { return mGrey; }
    void set_isGrey(bool grey);
    // Dims the sprite to its grey (true) or back to its colour (false): the grey flag.
    void SetGreyed(bool greyed) { set_isGrey(greyed); }
    ColorRGBAf GetDrawColor() const override;
    float get_fillAmount() const { return mFillAmount; }
    void set_fillAmount(float amount);
    // No atlas: none; else variant A, variant B or the atlas's material.
    VexraEngine::Material* get_material() override;
    UISpriteData* GetAtlasSprite();
    // A simple sprite takes its sprite's pixel size (times the atlas's pixel size, rounded), then the
    // widget's placement.
    void MakePixelPerfect() override;
    // The quads to draw (none without a sprite): one for a simple sprite, up to nine sliced, one a
    // tile tiled.
    void FillGeometry(std::vector<SpriteQuad>& quads);
    void OnFill(std::vector<SpriteQuad>& quads) override { FillGeometry(quads); }

    CV_CLASS(UISprite, UIWidget, CV_SERIALIZED(mAtlas, mSpriteName, mType, variantA, variantB, mFlip),
             CV_NONSERIALIZED(mFillAmount, mGrey),
             CV_METHODS(get_atlas, set_atlas, get_spriteName, set_spriteName, get_type, set_type, get_flip, set_flip,
                        SetVariantA, SetVariantB, get_isGrey, set_isGrey, SetGreyed, get_fillAmount, set_fillAmount, get_material, GetAtlasSprite,
                        MakePixelPerfect));
};
}  // namespace NGUI
