#pragma once
// The kit's wrap content: a few rows under one object that stand for a longer list by moving from
// one end of the scroll view's clip window to the other as it scrolls. Rows sit `itemSize` apart
// along the scroll view's axis, downwards (list index = -y / itemSize) for a vertical view and to
// the right (x / itemSize) for a horizontal one; each placement tells `onInitializeItem` the row,
// its place among the rows (wrap index) and its list index. `ShowFirstItems` limits the list
// indexes to 0..count-1 and sends the scroll view back to its start; a row never wraps to an index
// outside the limit (unlimited until then). The rows are the active children collected by
// `CollectActiveChildren`, in sibling order. Main thread only.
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

    UIWrapContent();
    cv::List<VexraEngine::Transform*>* Rows() const { return static_cast<cv::List<VexraEngine::Transform*>*>(mChildren); }
    // The list index a row's local position stands for.
    int32_t ListIndexOf(Vector3f position) const;
    // The active children, in sibling order, become the rows.
    void CollectActiveChildren();
    // Indexes 0..count-1 (none for a count of 0 or less) and the scroll view at its start.
    void ShowFirstItems(int32_t count);
    // Row i at list index i, each told to the callback.
    void RepositionChildren();
    // The rows that left the clip window by more than half the rows' span move to its other end.
    void WrapContent();
    void Start();

    CV_CLASS(UIWrapContent, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemSize, minIndex, maxIndex, limited),
             CV_NONSERIALIZED(onInitializeItem, mChildren, mScroll, mHooked),
             CV_METHODS(ListIndexOf, CollectActiveChildren, ShowFirstItems, RepositionChildren, WrapContent, Start));

private:
    bool IsHorizontal();
    UIScrollView* ScrollView();
    void UpdateItem(VexraEngine::Transform* row, int32_t wrapIndex);
};
}  // namespace NGUI
