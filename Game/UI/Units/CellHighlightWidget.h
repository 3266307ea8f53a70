#pragma once
// The cell highlight: a tiled kit sprite of 9 columns by 10 rows of quads (one a grid cell) that
// paints the cells an area pattern covers around the centre cell (5, 5). Quad q (in the sprite's
// fill order: rows from the bottom, each left to right; colour entries 4q to 4q + 3 from the
// widget's first vertex) is cell (x, y) with q = 90 - 9 y - x, so cells x = 1..9, y = 0..9 are quads
// 89..0; cells off the grid are skipped. The recolouring runs in the kit's post-fill callback, which
// the widget joins when enabled and leaves when disabled.
//
//     highlight->SetGroup(category->areaPattern);   // marks the widget changed: the panel refills it
//
// Group 0 paints nothing (the sprite's own colours stay). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
class CellHighlightWidget final : public NGUI::UISprite
{
public:
    static constexpr int32_t kColumns = 9;
    static constexpr int32_t kRows = 10;
    static constexpr int32_t kQuadCount = kColumns * kRows;
    static constexpr GridCell kCentre{5, 5};

    // The area pattern shown; 0 shows nothing.
    int32_t group = 0;
    // The colour of covered cells (scene data; ResetColour gives opaque red).
    ColorRGBAf highlightColour = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    // The pattern's cells and the quads of those on the grid, kept between fills and worked out
    // again when the group changed.
    cv::List<GridCell>* cells = nullptr;
    cv::List<int32_t>* quads = nullptr;
    int32_t cellsGroup = 0;

    // Stores the group and marks the widget changed, so that its panel fills it again.
    void SetGroup(int32_t value);
    int32_t GetGroup() const { return group; }
    // Joins the panel and the post-fill callback (once, however often it is enabled), and leaves
    // both.
    void OnEnable();
    void OnDisable();
    // The post-fill callback: every cell of the group's pattern around the centre painted.
    void OnPostFill(NGUI::UIWidget* widget, int32_t bufferOffset, cv::List<Vector3f>* verts, cv::List<Vector2f>* uvs,
                    cv::List<ColorRGBA32>* colours);
    void ResetColour() { highlightColour = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f); }
    // Entries 4 quad .. 4 quad + 3 (from bufferOffset) take the highlight colour; a quad off the grid
    // or past the written entries is skipped.
    void PaintCell(cv::List<ColorRGBA32>* colours, int32_t bufferOffset, int32_t quad);
    // The quad of a grid cell (outside 0..89 for a cell off the grid).
    static constexpr int32_t QuadOf(GridCell cell) { return kQuadCount - kColumns * cell.y - cell.x; }
    // How many entries of the post-fill callback are this widget's (at most one).
    int32_t CountHooks() const;

    CV_CLASS(CellHighlightWidget, NGUI::UISprite, CV_SERIALIZED(group, highlightColour), CV_NONSERIALIZED(cells, quads, cellsGroup),
             CV_METHODS(SetGroup, GetGroup, OnEnable, OnDisable, ResetColour));

private:
    PostFill* Hook();
    void PaintQuad(cv::List<ColorRGBA32>* colours, int32_t bufferOffset, int32_t quad, ColorRGBA32 colour);
};
}  // namespace Game
