#pragma once
// The kit's texture widget: one quad of a whole texture, or of the part its UV rectangle picks
// (x, y, width, height in 0..1 of the texture, from its bottom-left; the default is the whole
// texture). It draws with its own material when one is set, else with the material a game
// installs for plain textures (`SetDefaultMaterialProvider`, asked at every draw; none: nothing is
// drawn, as for any widget without a material). Each real change marks it for its panel's rebuild.
// Main thread only.
#include <vector>

#include "Kits/NGUI/UIWidget.h"

namespace NGUI
{
class UITexture : public UIWidget
{
public:
    using DefaultMaterialProvider = VexraEngine::Material* (*)();
    static void SetDefaultMaterialProvider(DefaultMaterialProvider provider);

    VexraEngine::Texture* mTexture = nullptr;
    VexraEngine::Material* mMat = nullptr;
    Rectf mRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);

    VexraEngine::Texture* get_mainTexture() override { return mTexture; }
    void set_mainTexture(VexraEngine::Texture* texture);
    // The widget's own material, else the installed default when there is a texture to draw.
    VexraEngine::Material* get_material() override;
    void set_material(VexraEngine::Material* material);
    Rectf get_uvRect() const { return mRect; }
    void set_uvRect(Rectf rect);
    // A texture's own size in pixels (the UV rectangle's part of it), then the widget's placement.
    void MakePixelPerfect() override;
    void OnFill(std::vector<SpriteQuad>& quads) override;

    CV_CLASS(UITexture, UIWidget, CV_SERIALIZED(mTexture, mMat, mRect),
             CV_METHODS(get_mainTexture, set_mainTexture, get_material, set_material, get_uvRect, set_uvRect,
                        MakePixelPerfect));
};
}  // namespace NGUI
