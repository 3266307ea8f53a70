#pragma once
// The label ticker's component: two copies of a label (`items`, the leading one first) scroll left
// at `speed` units a second, the second one `gap` units behind the leading one's right edge as the
// leading one's child. Once the leading copy has left the view (its x at or below -start x - its
// label width - the gap), the copies swap: the second one moves up beside it, takes the lead, and
// the old leader becomes its child, behind it. A change of the leading label's width (a new text)
// lays both out again from `startPosition`. The label's ticker set-up (TickerSetup.h) fills the
// fields from the label it replaces; CreateLabel makes a plain label in the ticker's place from
// them. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class LayoutPositioner final : public VexraEngine::MonoBehaviour
{
public:
    // The text a ticker's copies carry in their names: the template's marker, removed from a
    // created label's name, and the mark of the copies SetText writes to.
    static constexpr const char kTickerMarker[] = " (ticker)";

    int32_t siblingIndex = 0;
    int32_t labelWidth = 0;
    Vector3f labelPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t labelPivot = 0;
    float speed = 30.0f;
    float gap = 5.0f;
    float lastWidth = 0.0f;
    // A list of transforms held as an object: the field's type is registered wherever the game's
    // classes are, with or without the engine's classes (Items() gives the list).
    System::Object* items = nullptr;
    Vector3f startPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool laidOut = true;
    float elapsed = 0.0f;

    LayoutPositioner();
    cv::List<VexraEngine::Transform*>* Items() const { return static_cast<cv::List<VexraEngine::Transform*>*>(items); }
    // The next update lays the copies out again.
    void Invalidate() { laidOut = false; }
    // The leading copy at the start position, the second one its widget's width and the gap
    // further right.
    void Layout();
    // The text of every copy whose name carries the marker; every copy's label refreshed.
    void SetText(cv::Str text);
    // A plain label in the ticker's place: a copy of the template (child 0 of child 0) under this
    // object's parent, its name without the marker, pivot, width, position and sibling index as
    // stored, an empty text; null without a template.
    NGUI::UILabel* CreateLabel();
    static void AttachUnder(VexraEngine::GameObject* parent, VexraEngine::GameObject* child);
    // Child under parent with an identity local placement.
    static void ResetUnder(VexraEngine::Transform* parent, VexraEngine::Transform* child);
    // The update over that many seconds (Update's step over the frame's time).
    void Scroll(float seconds);
    void Update() { Scroll(VexraEngine::Time::get_deltaTime()); }

    CV_CLASS(LayoutPositioner, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(siblingIndex, labelWidth, labelPosition, labelPivot, speed, gap, lastWidth, items,
                              startPosition, laidOut, elapsed),
             CV_METHODS(Invalidate, Layout, SetText, CreateLabel, AttachUnder, ResetUnder, Scroll, Update));

private:
    // The copy's label width (0 without a label).
    static int32_t WidthOf(VexraEngine::Transform* item);
    // The second copy behind the leading one: gap + the leader's width beyond it.
    void PlaceSecond(VexraEngine::Transform* leading, VexraEngine::Transform* second, float leaderWidth);
};
}  // namespace Game
