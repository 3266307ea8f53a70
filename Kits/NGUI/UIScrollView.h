#pragma once
// The kit's scroll view in its least form: it owns the clipped panel on its object and scrolls
// its content along one axis. A move shifts the view's local position and the panel's clip offset
// the opposite way, so the content stays still on screen while the clip window slides over it;
// the move list (`onMove`) runs after each move (the wrap content recycles its rows from it).
// Drags of the rows reach it through `Drag` (the move of a drag in screen pixels times the root's
// pixel size adjustment). `ResetPosition` goes back to where it started. Momentum, springs and
// the content's bounds are not built: a move is taken as given. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIPanel.h"

namespace NGUI
{
class UIScrollView : public VexraEngine::MonoBehaviour
{
public:
    enum Movement : int32_t
    {
        kHorizontal,
        kVertical,
    };

    int32_t movement = kVertical;
    UIPanel* mPanel = nullptr;
    bool mStarted = false;
    Vector3f mStartPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector2f mStartOffset = Vector2f(0.0f, 0.0f);
    cv::List<EventDelegate*>* onMove = nullptr;

    UIScrollView();
    // The panel on the view's object (found once).
    UIPanel* get_panel();
    // Remembers where the view starts.
    void Awake();
    // The content moves by `offset` in the view's parent's space (only the movement's axis).
    void MoveRelative(Vector3f offset);
    // A drag's move in screen pixels.
    void Drag(Vector2f delta);
    void ResetPosition();

    CV_CLASS(UIScrollView, VexraEngine::MonoBehaviour, CV_SERIALIZED(movement),
             CV_NONSERIALIZED(mPanel, mStarted, mStartPosition, mStartOffset, onMove),
             CV_METHODS(get_panel, Awake, MoveRelative, Drag, ResetPosition));
};

// On a row: its drags move the scroll view above it.
class UIDragScrollView : public VexraEngine::MonoBehaviour
{
public:
    UIScrollView* scrollView = nullptr;
    void OnDrag(Vector2f delta);
    CV_CLASS(UIDragScrollView, VexraEngine::MonoBehaviour, CV_SERIALIZED(scrollView), CV_METHODS(OnDrag));
};
}  // namespace NGUI
