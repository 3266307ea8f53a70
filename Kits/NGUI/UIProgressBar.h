#pragma once
// The kit's progress bar and, on it, the slider. The value is kept in 0..1 (clamped; not a number
// is stored as 0); with `numberOfSteps` above 1 it reads rounded to the nearest of that many
// evenly spaced steps, and a change that rounds to the same step changes nothing. A real change
// resizes the foreground widget along the fill direction (its full size is the size it had when
// the bar first drew), moves the thumb to the value's place on it, and runs the change list
// (`onChange`) with `current` set. The slider takes drags from the event camera: a drag's move
// along the fill direction, in interface units (screen pixels times the root's pixel size
// adjustment), over the foreground's full size changes the value. Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIWidget.h"

namespace NGUI
{
class UIProgressBar : public VexraEngine::MonoBehaviour
{
public:
    enum FillDirection : int32_t
    {
        kLeftToRight,
        kRightToLeft,
        kBottomToTop,
        kTopToBottom,
    };

    // The bar whose change list runs (null outside one).
    static UIProgressBar* current;

    UIWidget* mFG = nullptr;
    VexraEngine::Transform* thumb = nullptr;
    int32_t mFill = kLeftToRight;
    float mValue = 1.0f;
    int32_t numberOfSteps = 0;
    // The foreground's full size along the fill (0: not read yet).
    int32_t mFullSize = 0;
    cv::List<EventDelegate*>* onChange = nullptr;

    UIProgressBar();
    // The stored value, rounded to the steps.
    float get_value() const;
    void set_value(float value);
    UIWidget* get_foregroundWidget() const { return mFG; }
    void set_foregroundWidget(UIWidget* widget);
    int32_t get_fillDirection() const { return mFill; }
    void set_fillDirection(int32_t direction);
    bool IsHorizontal() const { return mFill == kLeftToRight || mFill == kRightToLeft; }
    // The foreground and thumb for the value, without the change list.
    void ForceUpdate();
    void Start() { ForceUpdate(); }

    CV_CLASS(UIProgressBar, VexraEngine::MonoBehaviour, CV_SERIALIZED(mFG, thumb, mFill, mValue, numberOfSteps),
             CV_NONSERIALIZED(mFullSize, onChange),
             CV_METHODS(get_value, set_value, get_foregroundWidget, set_foregroundWidget, get_fillDirection,
                        set_fillDirection, ForceUpdate, Start));

protected:
    void ReadFullSize();
};

class UISlider : public UIProgressBar
{
public:
    // The drag's move in screen pixels, turned into the value's change.
    void OnDrag(Vector2f delta);
    // The change of a move in interface units (the full size as 1).
    void MoveBy(float units);

    CV_CLASS(UISlider, UIProgressBar, CV_METHODS(OnDrag, MoveBy));
};
}  // namespace NGUI
