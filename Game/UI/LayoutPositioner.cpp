/*
 * Runs a two-item ticker and can turn it back into a plain label. ResetScroll places the items and
 * stores the first label's width in scrolledWidth. Scroll then moves only the first item, since
 * the second is its child and follows. The stored width also sets the loop's length, so a label
 * that changes width has to go through ResetScroll before the next step. RestoreLabel works apart
 * from the scroll and reads the saved fields, which must be filled before it is called.
 */
#include "Game/UI/LayoutPositioner.h"

#include <string>

#include "Game/UI/TickerSetup.h"
#include "Kits/Corvic/Object.h"

namespace Game
{
namespace
{
// Wrapping the pointer in a Ref makes a destroyed engine object read as null; a plain pointer test
// would let it through.
bool Alive(VexraEngine::Object* object) { return !cv::Ref<VexraEngine::Object>(object).IsNull(); }
}  // namespace

LayoutPositioner::LayoutPositioner() : items(cv::New<cv::List<VexraEngine::Transform*>>()) {}

int32_t LayoutPositioner::FirstLabelWidth()
{
    // No item, a destroyed item and an item without a label all give 0, so the loop is then just
    // the gap long.
    if (Items()->get_Count() == 0 || !Alive((*Items())[0]))
        return 0;
    cv::Ref<NGUI::UILabel> label((*Items())[0]->GetComponent<NGUI::UILabel>());
    return label.IsNull() ? 0 : label->get_width();
}

void LayoutPositioner::ResetScroll()
{
    scrolledWidth = FirstLabelWidth();
    if (Items()->get_Count() > 0 && Alive((*Items())[0]))
        (*Items())[0]->set_localPosition(startPosition);
    // The second item is the first's child: placed from it.
    if (Items()->get_Count() > 1 && Alive((*Items())[1]))
        (*Items())[1]->set_localPosition(Vector3f(static_cast<float>(scrolledWidth) + gap, 0.0f, 0.0f));
    scrolling = true;
}

void LayoutPositioner::Scroll(float seconds)
{
    if (!scrolling || Items()->get_Count() == 0 || !Alive((*Items())[0]))
        return;
    // The step is skipped on the frame that finds a new width, so scrolling restarts exactly at
    // startPosition.
    if (FirstLabelWidth() != scrolledWidth)
    {
        ResetScroll();
        return;
    }
    VexraEngine::Transform* first = (*Items())[0];
    Vector3f position = first->get_localPosition();
    position.x -= speed * seconds;
    // One period: the second item stands where the first began.
    const float period = static_cast<float>(scrolledWidth) + gap;
    // Adding a period instead of assigning startPosition keeps the overshoot. With width 100, gap
    // 5 and start 0 the period is 105, so -106 becomes -1 and the motion shows no jump.
    if (period > 0.0f && position.x <= startPosition.x - period)
        position.x += period;
    first->set_localPosition(position);
}

NGUI::UILabel* LayoutPositioner::RestoreLabel()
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
    // Each text is searched for again after every erase, so repeated suffixes go too: "Title
    // (ticker)(Clone)" becomes "Title".
    for (const char* text : {kTickerMarker, "(Clone)"})
        for (size_t at = name.find(text); at != std::string::npos; at = name.find(text))
            name.erase(at, std::char_traits<char>::length(text));
    made->set_name(cv::Str(name.c_str()));
    VexraEngine::Transform* transform = made->get_transform();
    // The parent comes first because the saved position and sibling index are relative to it. The
    // position follows the pivot because NGUI's pivot setter moves the transform to keep the
    // widget's corners in place.
    transform->SetParent(self->get_parent(), false);
    label->set_pivot(savedPivot);
    label->mText = cv::Str(cv::EmptyString());
    label->set_width(savedWidth);
    transform->set_localPosition(savedPosition);
    transform->SetSiblingIndex(savedSiblingIndex);
    return label.Get();
}
}  // namespace Game
