#pragma once
// The generated map: the scene manager's grid of cell kinds (GameSceneManager::GetCellKinds,
// indexed x * 60 + y) drawn one pixel a cell into a 60 x 60 texture of its own (RGBA32 with mip
// levels, clamped, point-filtered) on its renderer's material instance. A kind's colour: -1 grey
// (0.5, 0.5, 0.5, 1), 1 the own colour of the last Refresh (clear before the first), 2 and 5 the
// mark colour (1, 0.4, 0, 1), 9 the highlight yellow (1, 0.92156863, 0.015686275, 1), any other
// the empty colour (clear). Pixel (x, y) shows cell (x, y). A redraw writes the 3,600 pixels with
// one SetPixels and applies once; a cell's change writes its one pixel and applies once. Cells the
// grid lacks (no scene manager, a grid of fewer than 3,600 cells) draw the empty colour; a cell
// outside 0..59 changes nothing.
//
//     view->Refresh(0.2f, 0.6f, 1.0f, 1.0f);   // the player's cells blue
//     view->SetCell(5, 7, 9);                  // one cell highlighted
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
class GeneratedTextureView final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSize = 60;
    ColorRGBAf ownColour = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf markColour = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf highlightColour = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf emptyColour = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    VexraEngine::Texture2D* texture = nullptr;
    VexraEngine::Material* material = nullptr;
    // The redraw's pixels, row after row (y * 60 + x), kept between redraws.
    cv::Array<ColorRGBAf>* pixels = nullptr;

    void Awake() { Init(); }
    // The texture is the view's own: it goes with the view.
    void OnDestroy();
    // The material instance of the object's renderer (none: no material, every draw only fills the
    // texture), the new texture as its main texture, the fixed colours. Once.
    void Init();
    void Refresh(float r, float g, float b, float a);
    void SetCell(int32_t x, int32_t y, int32_t kind);
    void SetPixelByKind(int32_t x, int32_t y, int32_t kind);
    ColorRGBAf ColourOf(int32_t kind) const;
    VexraEngine::Texture2D* GetTexture() const { return texture; }
    VexraEngine::Material* GetMaterial() const { return material; }
    CV_CLASS(GeneratedTextureView, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(ownColour, markColour, highlightColour, emptyColour, texture, material, pixels),
             CV_METHODS(Init, Refresh, SetCell));
};

void RegisterHubHudClasses(cv::Image* image);
}  // namespace Game
