/*
 * Places a grid's children in cells. Reposition does the work: GetChildList picks the children in
 * order, CellPosition turns each place in that list into a local position, and then the scroll
 * view above and the callback get their turn. Update runs it when repositionNow is raised. The
 * list is built anew on each call, so nothing is kept between layouts.
 */
#include "Kits/NGUI/UIGrid.h"

#include "Kits/NGUI/UIRect.h"
#include "Kits/NGUI/UIScrollView.h"

namespace NGUI
{
cv::List<VexraEngine::Transform*>* UIGrid::GetChildList()
{
    auto* children = cv::New<cv::List<VexraEngine::Transform*>>();
    if (CvEqualsNull())
        return children;
    VexraEngine::Transform* transform = get_transform();
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* child = transform->GetChild(i);
        // Asks for the child's own switch, not its parents', so a grid below an inactive object
        // still counts its children.
        if (!hideInactive || child->get_gameObject()->get_activeSelf())
            children->Add(child);
    }
    return children;
}

VexraEngine::Transform* UIGrid::GetChild(int32_t index)
{
    cv::List<VexraEngine::Transform*>* children = GetChildList();
    return index >= 0 && index < children->get_Count() ? children->get_Item(index) : nullptr;
}

Vector3f UIGrid::CellPosition(int32_t index) const
{
    const int32_t perLine = maxPerLine > 0 ? maxPerLine : 0;
    const int32_t inLine = perLine > 0 ? index % perLine : index;
    const int32_t line = perLine > 0 ? index / perLine : 0;
    if (arrangement == kVertical)
        return Vector3f(cellWidth * static_cast<float>(line), -cellHeight * static_cast<float>(inLine), 0.0f);
    return Vector3f(cellWidth * static_cast<float>(inLine), -cellHeight * static_cast<float>(line), 0.0f);
}

void UIGrid::Reposition()
{
    if (CvEqualsNull())
        return;
    // Lowered before the callback runs, so an onReposition that raises it again gets a new layout
    // at the next Update.
    repositionNow = false;
    cv::List<VexraEngine::Transform*>* children = GetChildList();
    for (int32_t i = 0; i < children->get_Count(); ++i)
    {
        VexraEngine::Transform* child = children->get_Item(i);
        const Vector3f cell = CellPosition(i);
        child->set_localPosition(Vector3f(cell.x, cell.y, child->get_localPosition().z));
    }
    if (keepWithinPanel)
        if (UIScrollView* view = get_gameObject()->GetComponentInParent<UIScrollView>(); IsAlive(view))
        {
            // The children have just moved, so the bounds are dropped before the view restricts
            // itself by them.
            view->InvalidateBounds();
            view->RestrictWithinBounds(true);
        }
    if (onReposition != nullptr)
        onReposition->Invoke();
}

void UIGrid::Update()
{
    if (repositionNow)
        Reposition();
}
}  // namespace NGUI
