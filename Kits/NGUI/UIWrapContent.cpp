/*
 * Shows a long list with a few rows that are reused as the view scrolls. A row's local position
 * decides which list item it shows: PlaceOf turns an index into a place and ListIndexOf turns it
 * back. RepositionChildren lays all rows out from a first index, while WrapContent, hooked to the
 * scroll view's moves, carries rows that fall off one end to the other. Both place a row first and
 * then call UpdateItem, which passes the index on to the content callback.
 */
#include "Kits/NGUI/UIWrapContent.h"

#include <algorithm>
#include <cmath>

namespace NGUI
{
UIWrapContent::UIWrapContent() : mChildren(cv::New<cv::List<VexraEngine::Transform*>>()) {}

UIScrollView* UIWrapContent::ScrollView()
{
    if (mScroll == nullptr && !CvEqualsNull())
        mScroll = get_gameObject()->GetComponentInParent<UIScrollView>();
    if (!IsAlive(mScroll))
        return nullptr;
    // Hooked once only; a second entry would run WrapContent twice for each move.
    if (!mHooked)
    {
        mHooked = true;
        EventDelegate::Add(mScroll->onMove, cv::Bind<&UIWrapContent::WrapContent>(this));
    }
    return mScroll;
}

bool UIWrapContent::IsHorizontal()
{
    UIScrollView* scroll = ScrollView();
    return scroll != nullptr && scroll->movement == UIScrollView::kHorizontal;
}

int32_t UIWrapContent::ListIndexOf(Vector3f position) const
{
    // An item size of 0 or less counts as 1, which avoids a division by zero.
    const float size = itemSize > 0 ? static_cast<float>(itemSize) : 1.0f;
    // Reads mScroll without searching for it, so until ScrollView() has found the view the list
    // counts as vertical.
    const bool horizontal = IsAlive(mScroll) && mScroll->movement == UIScrollView::kHorizontal;
    // Rounds to the nearest place: with size 100, y -240 gives 2 and y -260 gives 3.
    return static_cast<int32_t>(std::lround(horizontal ? position.x / size : -position.y / size));
}

void UIWrapContent::CollectActiveChildren()
{
    Rows()->Clear();
    if (CvEqualsNull())
        return;
    VexraEngine::Transform* transform = get_transform();
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* child = transform->GetChild(i);
        // Hidden children are left out, and the order here gives each row its wrap index.
        if (IsAlive(child) && child->get_gameObject()->get_activeSelf())
            Rows()->Add(child);
    }
}

void UIWrapContent::ShowFirstItems(int32_t count)
{
    limited = true;
    minIndex = 0;
    // A count of 0 gives a last index of -1, so no item is within the limits.
    maxIndex = count - 1;
    // Collected only when empty: a fresh collection here would lose the rows that an earlier,
    // smaller count had hidden.
    if (Rows()->get_Count() == 0)
        CollectActiveChildren();
    for (int32_t i = 0; i < Rows()->get_Count(); ++i)
        if (VexraEngine::Transform* row = Rows()->get_Item(i); IsAlive(row))
            row->get_gameObject()->SetActive(i < count);
    if (UIScrollView* scroll = ScrollView())
        scroll->ResetPosition();
}

Vector3f UIWrapContent::PlaceOf(int32_t listIndex, float z)
{
    const float at = static_cast<float>(listIndex) * static_cast<float>(itemSize);
    // A vertical list runs downward: index 3 at size 100 lies at y -300.
    return IsHorizontal() ? Vector3f(at, 0.0f, z) : Vector3f(0.0f, -at, z);
}

VexraEngine::Transform* UIWrapContent::RowAt(int32_t listIndex)
{
    for (int32_t i = 0; i < Rows()->get_Count(); ++i)
    {
        VexraEngine::Transform* row = Rows()->get_Item(i);
        // Matched by position because recycling breaks the link between row order and list order.
        // Hidden rows keep an old position, so they are skipped.
        if (IsAlive(row) && row->get_gameObject()->get_activeSelf() && ListIndexOf(row->get_localPosition()) == listIndex)
            return row;
    }
    return nullptr;
}

bool UIWrapContent::UpdateItemAt(int32_t listIndex)
{
    // Items without an active row need no refresh, and the caller gets false.
    VexraEngine::Transform* row = RowAt(listIndex);
    if (row == nullptr)
        return false;
    UpdateItem(row, Rows()->IndexOf(row));
    return true;
}

bool UIWrapContent::PlaceMarker(VexraEngine::Transform* marker, int32_t listIndex)
{
    if (!IsAlive(marker) || CvEqualsNull() || (limited && (listIndex < minIndex || listIndex > maxIndex)))
        return false;
    // Set in world space, so the marker need not be a child of this object.
    marker->set_position(get_transform()->TransformPoint(PlaceOf(listIndex, 0.0f)));
    return true;
}

void UIWrapContent::UpdateItem(VexraEngine::Transform* row, int32_t wrapIndex)
{
    // The list index is read from the row's position, so the row must be placed before this call.
    if (onInitializeItem != nullptr)
        onInitializeItem->Invoke(row->get_gameObject(), wrapIndex, ListIndexOf(row->get_localPosition()));
}

void UIWrapContent::RepositionChildren(bool moveView, int32_t firstIndex)
{
    if (limited)
    {
        // With items 0..19 and 6 rows the last possible first index is 14, so a request for 18
        // shows 14..19. With fewer items than rows, the maximum keeps the upper bound from falling
        // below minIndex, as std::clamp requires.
        const int32_t lastFirst = std::max(minIndex, maxIndex - Rows()->get_Count() + 1);
        firstIndex = std::clamp(firstIndex, minIndex, lastFirst);
    }
    if (UIScrollView* scroll = moveView ? ScrollView() : nullptr)
    {
        // Back to the start, then on by whole rows, without recycling on the way: the rows are
        // placed for the window where it ends.
        mPlacing = true;
        scroll->ResetPosition();
        const float along = static_cast<float>(firstIndex) * static_cast<float>(itemSize);
        // For first index 5 at size 100 the content goes up by 500, bringing the row at y -500 to
        // the start.
        if (along != 0.0f)
            scroll->MoveBy(IsHorizontal() ? Vector3f(-along, 0.0f, 0.0f) : Vector3f(0.0f, along, 0.0f));
        mPlacing = false;
    }
    for (int32_t i = 0; i < Rows()->get_Count(); ++i)
    {
        VexraEngine::Transform* row = Rows()->get_Item(i);
        if (!IsAlive(row))
            continue;
        const int32_t index = firstIndex + i;
        row->set_localPosition(PlaceOf(index, row->get_localPosition().z));
        const bool inside = !limited || (index >= minIndex && index <= maxIndex);
        // Rows past the limits are still placed, but hidden and not filled.
        row->get_gameObject()->SetActive(inside);
        if (inside)
            UpdateItem(row, i);
    }
}

Vector3f UIWrapContent::ClipCentre(VexraEngine::Transform* panelTransform, Vector3f point)
{
    // The rows' own transform straight under the panel's, neither turned nor scaled (as the lists
    // are laid out): the point is only offset by its place, and a move of the view, which leaves
    // every world matrix below it to be resolved again, need not resolve two of them here.
    VexraEngine::Transform* own = get_transform();
    if (own->get_parent() == panelTransform)
    {
        const Quaternionf turn = own->get_localRotation();
        const Vector3f scale = own->get_localScale();
        if (turn.x == 0.0f && turn.y == 0.0f && turn.z == 0.0f && turn.w == 1.0f && scale.x == 1.0f &&
            scale.y == 1.0f && scale.z == 1.0f)
        {
            const Vector3f place = own->get_localPosition();
            return Vector3f(point.x - place.x, point.y - place.y, point.z - place.z);
        }
    }
    // The general case goes through world space and so handles any parent, turn or scale.
    return own->InverseTransformPoint(panelTransform->TransformPoint(point));
}

void UIWrapContent::WrapContent()
{
    UIScrollView* scroll = ScrollView();
    UIPanel* panel = scroll != nullptr ? scroll->get_panel() : nullptr;
    if (mPlacing || panel == nullptr || Rows()->get_Count() == 0 || CvEqualsNull())
        return;
    const bool horizontal = scroll->movement == UIScrollView::kHorizontal;
    // The clip window's centre in the rows' space.
    const Vector4f clip = panel->get_finalClipRegion();
    const Vector3f centre = ClipCentre(panel->get_transform(), Vector3f(clip.x, clip.y, 0.0f));
    // Half the length of all rows together: 6 rows of 100 give 300 on either side of the centre.
    const float extents = static_cast<float>(itemSize) * static_cast<float>(Rows()->get_Count()) * 0.5f;
    for (int32_t i = 0; i < Rows()->get_Count(); ++i)
    {
        VexraEngine::Transform* row = Rows()->get_Item(i);
        if (!IsAlive(row))
            continue;
        Vector3f position = row->get_localPosition();
        const float distance = horizontal ? position.x - centre.x : position.y - centre.y;
        float step = 0.0f;
        // With the centre at y -700 and extents of 300, a row at -300 is 400 above it, so it moves
        // by -600 to -900 and shows item 9. One call moves a row by one full length at most.
        if (distance < -extents)
            step = extents * 2.0f;
        else if (distance > extents)
            step = -extents * 2.0f;
        // Rows still within reach keep their content, so a small move refills few or none.
        if (step == 0.0f)
            continue;
        (horizontal ? position.x : position.y) += step;
        const int32_t index = ListIndexOf(position);
        // At the ends of a limited list the row stays where it is instead of showing an item that
        // does not exist.
        if (limited && (index < minIndex || index > maxIndex))
            continue;
        row->set_localPosition(position);
        UpdateItem(row, i);
    }
}

void UIWrapContent::Start()
{
    CollectActiveChildren();
    // Called for its effect: it finds the view, whose direction ListIndexOf reads, and hooks
    // WrapContent to its moves. The rows must be collected before they are placed.
    ScrollView();
    RepositionChildren();
}
}  // namespace NGUI
