#pragma once
// The kit's wrap content: a few rows under one object that stand for a longer list by moving from
// one end of the scroll view's clip window to the other as it scrolls. Rows sit `itemSize` apart
// along the scroll view's axis, downwards (list index = -y / itemSize) for a vertical view and to
// the right (x / itemSize) for a horizontal one; each placement tells `onInitializeItem` the row,
// its place among the rows (wrap index) and its list index. `ShowFirstItems` limits the list
// indexes to 0..count-1 and sends the scroll view back to its start; a row never wraps to an index
// outside the limit (unlimited until then) and a row of the limit's count or more is hidden. The
// rows are the active children collected by `CollectActiveChildren`, in sibling order.
//
//     wrap->ShowFirstItems(entries);          // indexes 0..entries-1, rows past them hidden
//     wrap->RepositionChildren(true, 40);     // rows from index 40, the view moved to show it
//     wrap->UpdateItemAt(42);                 // the row showing 42 (if any) told again
//
// Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UIScrollView.h"

namespace NGUI
{
class UIWrapContent : public VexraEngine::MonoBehaviour
{
public:
    using InitializeItem = cv::Delegate<void(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t listIndex)>;

    int32_t itemSize = 100;
    int32_t minIndex = 0;
    int32_t maxIndex = 0;
    bool limited = false;
    InitializeItem* onInitializeItem = nullptr;
    // The rows, held as a plain object so that the class registers in programs without the
    // engine's classes (a list-of-transforms field would need them at registration); Rows() gives
    // the list.
    System::Object* mChildren = nullptr;
    UIScrollView* mScroll = nullptr;
    bool mHooked = false;
    bool mPlacing = false;

    UIWrapContent();
    cv::List<VexraEngine::Transform*>* Rows() const { return static_cast<cv::List<VexraEngine::Transform*>*>(mChildren); }
    // The list index a row's local position stands for.
    int32_t ListIndexOf(Vector3f position) const;
    // The active children, in sibling order, become the rows.
    void CollectActiveChildren();
    // Indexes 0..count-1 (none for a count of 0 or less): the first `count` rows shown, the rest
    // hidden, and the scroll view at its start. Rows are collected first when there are none.
    void ShowFirstItems(int32_t count);
    // Row i at list index firstIndex + i (firstIndex kept inside the limit, so that the rows fill
    // it from its end when they can), each told to the callback, a row past the limit hidden and
    // not told; with moveView the scroll view is
    // sent back to its start and moved on until firstIndex is at the top (left) of its window.
    void RepositionChildren(bool moveView = false, int32_t firstIndex = 0);
    // The row showing a list index (none when no row does), and its callback run again for it.
    VexraEngine::Transform* RowAt(int32_t listIndex);
    bool UpdateItemAt(int32_t listIndex);
    // A marker object placed where the row of a list index sits (shown or not), in world space so
    // that it need not be one of the rows; false (the marker left) without one or outside the limit.
    bool PlaceMarker(VexraEngine::Transform* marker, int32_t listIndex);
    // The rows that left the clip window by more than half the rows' span move to its other end.
    void WrapContent();
    void Start();

    CV_CLASS(UIWrapContent, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemSize, minIndex, maxIndex, limited),
             CV_NONSERIALIZED(onInitializeItem, mChildren, mScroll, mHooked, mPlacing),
             CV_METHODS(ListIndexOf, CollectActiveChildren, ShowFirstItems, RepositionChildren, RowAt, UpdateItemAt,
                        PlaceMarker, WrapContent, Start));

private:
    bool IsHorizontal();
    UIScrollView* ScrollView();
    void UpdateItem(VexraEngine::Transform* row, int32_t wrapIndex);
    // Local position of a list index's row.
    Vector3f PlaceOf(int32_t listIndex, float z);
    // A point of the panel's space in the rows' space.
    Vector3f ClipCentre(VexraEngine::Transform* panelTransform, Vector3f point);
};
}  // namespace NGUI
