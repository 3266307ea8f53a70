/*
 * Recolours the quads of an area pattern after the panel has filled the sprite. Enabling adds
 * OnPostFill to the widget's callback and disabling takes it out; SetGroup only stores the pattern
 * and asks for a refill. The callback turns the pattern into quad numbers once per group and
 * repaints from that cached list on later fills.
 */
#include "Game/UI/Units/CellHighlightWidget.h"

#include "Game/Battle/BattleCalc.h"

namespace Game
{
void CellHighlightWidget::SetGroup(int32_t value)
{
    MarkAsChanged();
    group = value;
}

// Callers bind again instead of keeping the delegate, so removing and counting rely on delegates
// being equal by target and method.
CellHighlightWidget::PostFill* CellHighlightWidget::Hook() { return cv::Bind<&CellHighlightWidget::OnPostFill>(this); }

void CellHighlightWidget::OnEnable()
{
    UIWidget::OnEnable();
    // Taken out first: an enable without a disable between adds no second entry.
    PostFill* hook = Hook();
    onPostFill = PostFill::Combine(PostFill::Remove(onPostFill, hook), hook);
}

void CellHighlightWidget::OnDisable()
{
    onPostFill = PostFill::Remove(onPostFill, Hook());
    UIWidget::OnDisable();
}

int32_t CellHighlightWidget::CountHooks() const
{
    if (onPostFill == nullptr)
        return 0;
    PostFill* hook = const_cast<CellHighlightWidget*>(this)->Hook();
    int32_t count = 0;
    for (int32_t i = 0; i < onPostFill->EntryCount(); ++i)
        count += onPostFill->Entry(i)->EqualsSingle(hook) ? 1 : 0;
    return count;
}

void CellHighlightWidget::OnPostFill(NGUI::UIWidget*, int32_t bufferOffset, cv::List<Vector3f>*, cv::List<Vector2f>*,
                                     cv::List<ColorRGBA32>* colours)
{
    if (group == 0 || colours == nullptr)
        return;
    if (cells == nullptr || quads == nullptr)
    {
        cells = cv::New<cv::List<GridCell>>();
        quads = cv::New<cv::List<int32_t>>();
        // Group 0 has returned above, so 0 here cannot match and the lists are filled below on
        // first use.
        cellsGroup = 0;
    }
    if (cellsGroup != group)
    {
        // The pattern in its order, the cells off the grid left out.
        BattleCalc::FillArea(cells, group, kCentre);
        quads->Clear();
        // The centre cell (5, 5) gives quad 90 - 45 - 5 = 40.
        for (const GridCell& cell : *cells)
            if (const int32_t quad = QuadOf(cell); quad >= 0 && quad < kQuadCount)
                quads->Add(quad);
        cellsGroup = group;
    }
    const ColorRGBA32 colour(highlightColour);
    for (const int32_t quad : *quads)
        PaintQuad(colours, bufferOffset, quad, colour);
}

void CellHighlightWidget::PaintCell(cv::List<ColorRGBA32>* colours, int32_t bufferOffset, int32_t quad)
{
    if (colours != nullptr && quad >= 0 && quad < kQuadCount)
        PaintQuad(colours, bufferOffset, quad, ColorRGBA32(highlightColour));
}

void CellHighlightWidget::PaintQuad(cv::List<ColorRGBA32>* colours, int32_t bufferOffset, int32_t quad, ColorRGBA32 colour)
{
    // Entries past what the widget wrote (a grid filled with fewer quads) are skipped.
    const int32_t first = bufferOffset + 4 * quad;
    // A quad is painted whole or not at all: quad 40 at offset 100 needs entries 260 to 263, so a
    // list of 262 leaves it alone.
    if (first < 0 || first + 3 >= colours->get_Count())
        return;
    for (int32_t k = 0; k < 4; ++k)
        colours->set_Item(first + k, colour);
}
}  // namespace Game
