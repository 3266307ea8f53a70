#pragma once
// The kit's grid: it lays its children out in cells of `cellWidth` x `cellHeight` from its own
// origin, the first cell centred there, rows going right and down (arrangement horizontal: up to
// `maxPerLine` cells a row, then the next row below) or columns going down and right (vertical: up
// to `maxPerLine` cells a column, then the next column to the right). A `maxPerLine` of 0 or less
// puts every child on one line. The children are taken in sibling order; inactive ones are left out
// (and keep their places) while `hideInactive` is set. `Reposition` places them now (the z of each
// is kept), then, with `keepWithinPanel`, the scroll view above brings the content back inside its
// panel at once, and `onReposition` runs. The first `Update` after `repositionNow` was set (as it is
// when made) places them too.
//
//     grid->arrangement = UIGrid::kHorizontal; grid->maxPerLine = 4; grid->Reposition();
//
// Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class UIGrid : public VexraEngine::MonoBehaviour
{
public:
    enum Arrangement : int32_t
    {
        kHorizontal = 0,
        kVertical = 1,
    };

    int32_t arrangement = kHorizontal;
    int32_t maxPerLine = 0;
    float cellWidth = 200.0f;
    float cellHeight = 200.0f;
    bool hideInactive = true;
    bool keepWithinPanel = false;
    bool repositionNow = true;
    cv::Delegate<void()>* onReposition = nullptr;

    // The children the grid lays out, in order.
    cv::List<VexraEngine::Transform*>* GetChildList();
    // The i-th of them, or null.
    VexraEngine::Transform* GetChild(int32_t index);
    // The local position of the cell of the index-th laid-out child.
    Vector3f CellPosition(int32_t index) const;
    void Reposition();
    void Update();

    CV_CLASS(UIGrid, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(arrangement, maxPerLine, cellWidth, cellHeight, hideInactive, keepWithinPanel),
             CV_NONSERIALIZED(repositionNow, onReposition),
             CV_METHODS(Reposition, Update));
};
}  // namespace NGUI
