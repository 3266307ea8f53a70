#pragma once
// The field grid sprite: a kit sprite configured to give at least 3661 quads (a 61 × 61 tiling of
// the grid sprite) that pictures the 60 × 60 field. After the panel wrote the sprite's quads, the
// post-fill callback recolours the quad of each field cell by the cell's kind in the scene
// manager's field: kind 1 (ground) takes colourA, 2 (feature) colourB, 9 (base) colourC; other
// kinds keep the sprite's colour. Cell [row i, column j] is quad 3660 − i − 60 j (cell [0, 0] quad
// 3660, [59, 59] quad 61, [0, 1] quad 3600), its colour entries 4q .. 4q + 3 from the widget's
// first vertex; a quad past the entries written is skipped.
//
// Enabling joins the post-fill callback (once) and sets colourB cyan and colourC yellow; Start
// marks the widget changed, turns the colouring on and takes colourA from the scene's fog colour
// times 1.4 on all four channels. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
class FieldGridSprite final : public NGUI::UISprite
{
public:
    static constexpr int32_t kGridSize = 60;
    static constexpr int32_t kLastQuad = 3660;
    static constexpr float kFogFactor = 1.4f;

    bool gridColouringOn = false;
    ColorRGBAf colourA = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf colourB = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf colourC = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);

    void OnEnable();
    void OnDisable();
    void Start();
    // The post-fill callback: the field's cells recoloured while the colouring is on.
    void OnPostFill(NGUI::UIWidget* widget, int32_t bufferOffset, cv::List<Vector3f>* verts, cv::List<Vector2f>* uvs,
                    cv::List<ColorRGBA32>* colours);
    // The cells of kinds (indexed row × 60 + column, at least 3600 entries; else nothing) recoloured.
    void Recolour(const cv::Array<int32_t>* kinds, int32_t bufferOffset, cv::List<ColorRGBA32>* colours) const;
    static constexpr int32_t QuadOf(int32_t row, int32_t column) { return kLastQuad - row - kGridSize * column; }
    // Entries 4 quad .. 4 quad + 3 (from bufferOffset) set to the colour; nothing when the list is
    // shorter.
    static void SetQuadColour(cv::List<ColorRGBA32>* colours, int32_t bufferOffset, int32_t quad, ColorRGBA32 colour);
    // How many entries of the post-fill callback are this widget's (at most one).
    int32_t CountHooks() const;

    CV_CLASS(FieldGridSprite, NGUI::UISprite, CV_SERIALIZED(gridColouringOn, colourA, colourB, colourC),
             CV_METHODS(OnEnable, OnDisable, Start));

private:
    PostFill* Hook();
};
}  // namespace Game
