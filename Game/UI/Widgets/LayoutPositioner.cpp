/*
 * Runs a scrolling ticker from two items that take turns leading. Layout puts the first at the
 * start position and the second one leader width plus the gap behind it. Scroll then moves only
 * the leader, and a second item parented to it is carried along. Once the leader has run far
 * enough left, the two swap roles in the list and in the hierarchy. SetText refreshes the items'
 * labels, while CreateLabel builds a separate label from a nested child.
 */
#include "Game/UI/Widgets/LayoutPositioner.h"

#include <string>

#include "Game/UI/Widgets/TickerSetup.h"
#include "Kits/Corvic/Object.h"

namespace Game
{
namespace
{
bool ItemAlive(VexraEngine::Object* object) { return !cv::Ref<VexraEngine::Object>(object).IsNull(); }
}  // namespace

LayoutPositioner::LayoutPositioner() : items(cv::New<cv::List<VexraEngine::Transform*>>()) {}

int32_t LayoutPositioner::WidthOf(VexraEngine::Transform* item)
{
    if (!ItemAlive(item))
        return 0;
    cv::Ref<NGUI::UILabel> label(item->GetComponent<NGUI::UILabel>());
    return label.IsNull() ? 0 : label->get_width();
}

// Clears any earlier local offset, scale and rotation, so a caller that wants another position
// must set it afterwards.
void LayoutPositioner::ResetUnder(VexraEngine::Transform* parent, VexraEngine::Transform* child)
{
    child->SetParent(parent, false);
    child->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    child->set_localRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    child->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
}

void LayoutPositioner::AttachUnder(VexraEngine::GameObject* parent, VexraEngine::GameObject* child)
{
    ResetUnder(parent->get_transform(), child->get_transform());
}

// With a leader width of 200 and a gap of 20, a child of the leader goes to x 220; a sibling of a
// leader at x 100 goes to x 320.
void LayoutPositioner::PlaceSecond(VexraEngine::Transform* leading, VexraEngine::Transform* second, float leaderWidth)
{
    // As the leader's child it stands in the leader's space; beside it, in the space they share.
    const Vector3f behind(leaderWidth + gap, 0.0f, 0.0f);
    second->set_localPosition(second->get_parent() == leading ? behind : leading->get_localPosition() + behind);
}

void LayoutPositioner::Layout()
{
    laidOut = true;
    cv::List<VexraEngine::Transform*>* list = Items();
    if (list->get_Count() == 0 || !ItemAlive((*list)[0]))
        return;
    VexraEngine::Transform* leading = (*list)[0];
    leading->set_localPosition(startPosition);
    if (list->get_Count() > 1 && ItemAlive((*list)[1]))
        PlaceSecond(leading, (*list)[1], static_cast<float>(WidthOf(leading)));
}

void LayoutPositioner::SetText(cv::Str text)
{
    cv::List<VexraEngine::Transform*>* list = Items();
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        VexraEngine::Transform* item = (*list)[i];
        if (!ItemAlive(item))
            continue;
        cv::Ref<NGUI::UILabel> label(item->GetComponent<NGUI::UILabel>());
        if (label.IsNull())
            continue;
        if (TickerName(item->get_gameObject()).find(kTickerMarker) != std::string::npos)
            label->set_text(text);
        // Marked for every live label, including those whose name lacks the marker and so keep
        // their text.
        label->MarkAsChanged();
    }
}

void LayoutPositioner::Scroll(float seconds)
{
    cv::List<VexraEngine::Transform*>* list = Items();
    if (list->get_Count() < 2 || !ItemAlive((*list)[0]) || !ItemAlive((*list)[1]))
        return;
    if (!laidOut)
        Layout();
    VexraEngine::Transform* leading = (*list)[0];
    const float width = static_cast<float>(WidthOf(leading));
    // A changed label width makes the old spacing wrong, so the layout is redone and the leader
    // returns to the start position.
    if (width != lastWidth)
    {
        lastWidth = width;
        Layout();
    }
    elapsed += seconds;
    if (elapsed < 0.01f)
        return;
    Vector3f at = leading->get_localPosition();
    // With a start x of 100, width 200 and gap 20, the swap comes at x -320. The second item then
    // gets x -100, just where it stood as the leader's child, so nothing jumps.
    if (at.x <= -startPosition.x - width - gap)
    {
        // The second copy takes the leader's place beside it and the lead; the old leader follows.
        VexraEngine::Transform* second = (*list)[1];
        // The second item must leave the old leader before that leader is parented under it, or
        // each would be the other's parent.
        ResetUnder(leading->get_parent(), second);
        second->set_localPosition(Vector3f(at.x + gap + width, at.y, at.z));
        list->RemoveAt(0);
        list->Add(leading);
        ResetUnder(second, leading);
        PlaceSecond(second, leading, static_cast<float>(WidthOf(second)));
        leading = second;
        // Read again so that the step below moves the new leader from its own position.
        at = leading->get_localPosition();
    }
    at.x -= speed * seconds;
    leading->set_localPosition(at);
}

NGUI::UILabel* LayoutPositioner::CreateLabel()
{
    VexraEngine::Transform* self = get_transform();
    if (self->get_childCount() == 0)
        return nullptr;
    VexraEngine::Transform* copy = self->GetChild(0);
    if (copy->get_childCount() == 0)
        return nullptr;
    VexraEngine::Transform* nested = copy->GetChild(0);
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(nested->get_gameObject()));
    if (made == nullptr)
        return nullptr;
    cv::Ref<NGUI::UILabel> label(made->GetComponent<NGUI::UILabel>());
    if (label.IsNull())
        return nullptr;
    // Its name without the marker and the engine's copy suffix.
    std::string name = TickerName(nested->get_gameObject());
    // The search restarts after each erase, so repeats go too: "A(Clone)(Clone)" becomes "A".
    for (const char* text : {kTickerMarker, "(Clone)"})
        for (size_t at = name.find(text); at != std::string::npos; at = name.find(text))
            name.erase(at, std::char_traits<char>::length(text));
    made->set_name(cv::Str(name.c_str()));
    VexraEngine::Transform* transform = made->get_transform();
    // The new label becomes a sibling of this object, and the position and sibling index set below
    // apply under that parent.
    transform->SetParent(self->get_parent(), false);
    label->set_pivot(labelPivot);
    label->mText = cv::Str(cv::EmptyString());
    label->set_width(labelWidth);
    transform->set_localPosition(labelPosition);
    transform->SetSiblingIndex(siblingIndex);
    return label.Get();
}
}  // namespace Game
