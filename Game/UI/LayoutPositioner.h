#pragma once
// The label ticker's component in its least form, until the screens' foundations build it: it
// scrolls the two transforms of `items` leftward in an endless loop, one behind the other (30
// units a second, 5 units apart), and starts again from its start position when the width of its
// first item's label changes. The label's ticker set-up (TickerSetup.h) fills its saved fields;
// RestoreLabel makes a plain label in the ticker's place from them. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class LayoutPositioner final : public VexraEngine::MonoBehaviour
{
public:
    // The text a ticker's copies carry in their names (the ticker set-up's marker).
    static constexpr const char kTickerMarker[] = " (ticker)";

    int32_t savedSiblingIndex = 0;
    int32_t savedWidth = 0;
    Vector3f savedPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t savedPivot = 0;
    float scrollWidth = 0.0f;
    // A list of transforms held as an object: the field's type is registered wherever the game's
    // classes are, with or without the engine's classes (Items() gives the list).
    System::Object* items = nullptr;
    float speed = 30.0f;
    float gap = 5.0f;
    Vector3f startPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool scrolling = false;
    int32_t scrolledWidth = 0;   // the first item's label width when the scroll started

    LayoutPositioner();
    cv::List<VexraEngine::Transform*>* Items() const { return static_cast<cv::List<VexraEngine::Transform*>*>(items); }
    // The first item at the start position, the second the first's label width plus the gap
    // further right; scrolling from there.
    void ResetScroll();
    // A plain label in the ticker's place: a copy of the nested label (child 0 of child 0) under
    // this object's parent, its name without the marker, pivot, width, position and sibling index
    // as saved, an empty text; null without a nested label.
    NGUI::UILabel* RestoreLabel();
    // The scroll over that many seconds (Update's step over the frame's time).
    void Scroll(float seconds);
    void Update() { Scroll(VexraEngine::Time::get_deltaTime()); }

    CV_CLASS(LayoutPositioner, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(savedSiblingIndex, savedWidth, savedPosition, savedPivot, scrollWidth, items, speed, gap,
                              startPosition, scrolling, scrolledWidth),
             CV_METHODS(ResetScroll, RestoreLabel, Scroll, Update));

private:
    int32_t FirstLabelWidth();
};
}  // namespace Game
