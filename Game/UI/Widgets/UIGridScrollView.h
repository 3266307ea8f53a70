#pragma once
// The game's scroll view over a virtual grid: the kit's scroll view whose content bounds are not
// its widgets but the extent of a grid of `itemCount` items, `perLine` to a line, in cells of
// `cellSize`, from the first cell (centred on the first-cell anchor) to the last line's last cell
// (centred on the last-cell anchor, which each measurement moves there, plus `lastCellOffset`),
// together with the view's own widget when it has an enabled one. The kit uses these bounds for
// its drag limits and its restriction within the panel, so the view scrolls over the whole grid
// where no item object exists. Without items (and without `useMinLines`) or without a grid only
// the view's widget counts; nothing at all gives empty bounds at the origin. The anchors are made
// on first use as empty children of the view (NGUITools::AddChild), named kFirstCellAnchorName and
// kLastCellAnchorName. Setting `itemCount` makes the next bounds request measure again; the other
// settings wait for the kit's own invalidation. Main thread only.
//
//     view->grid = grid; view->cellSize = Vector2f(100, 50); view->set_perLine(4); view->set_itemCount(10);
//     AABB extent = view->get_bounds();   // (-50, -125, 0) to (350, 25, 0) with the grid at the view's origin
#include "Game/Common/GameNamespace.h"

#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UIScrollView.h"

namespace Game
{
class UIGridScrollView final : public NGUI::UIScrollView
{
public:
    static constexpr char16_t kFirstCellAnchorName[] = u"FirstCellAnchor";
    static constexpr char16_t kLastCellAnchorName[] = u"LastCellAnchor";

    NGUI::UIGrid* grid = nullptr;
    Vector3f lastCellOffset = Vector3f(0.0f, 0.0f, 0.0f);
    Vector2f cellSize = Vector2f(0.0f, 0.0f);
    int32_t itemCount = 0;
    int32_t perLine = 1;
    int32_t minLines = 1;
    bool useMinLines = false;
    VexraEngine::GameObject* firstCellAnchor = nullptr;
    VexraEngine::GameObject* lastCellAnchor = nullptr;

    Vector3f get_lastCellOffset() const { return lastCellOffset; }
    void set_lastCellOffset(Vector3f value) { lastCellOffset = value; }
    Vector2f get_cellSize() const { return cellSize; }
    void set_cellSize(Vector2f value) { cellSize = value; }
    int32_t get_itemCount() const { return itemCount; }
    // Stores the count and marks the kit's cached bounds invalid.
    void set_itemCount(int32_t value);
    // Both read and written as at least 1.
    int32_t get_perLine() const { return perLine < 1 ? 1 : perLine; }
    void set_perLine(int32_t value) { perLine = value < 1 ? 1 : value; }
    int32_t get_minLines() const { return minLines < 1 ? 1 : minLines; }
    void set_minLines(int32_t value) { minLines = value < 1 ? 1 : value; }
    // The anchor, made when missing (or destroyed).
    VexraEngine::GameObject* GetFirstCellAnchor();
    VexraEngine::GameObject* GetLastCellAnchor();
    // The cached bounds, measured by CalculateBounds when invalid.
    AABB get_bounds() override;
    // The grid's extent and the view's widget in the view's space (see above).
    AABB CalculateBounds();

    CV_CLASS(UIGridScrollView, NGUI::UIScrollView,
             CV_SERIALIZED(grid, lastCellOffset, cellSize, itemCount, perLine, minLines, useMinLines, firstCellAnchor,
                           lastCellAnchor),
             CV_METHODS(get_itemCount, set_itemCount, get_perLine, set_perLine, get_minLines, set_minLines,
                        GetFirstCellAnchor, GetLastCellAnchor));

private:
    VexraEngine::GameObject* Anchor(VexraEngine::GameObject*& anchor, cv::Str name);
};
}  // namespace Game
