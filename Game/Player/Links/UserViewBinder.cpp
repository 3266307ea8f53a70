/*
 * Keeps an ordered list of entries, each tying an item to its scene view, and moves them from
 * hidden to shown to finished. Build and Add get the views from the factory, the show methods
 * switch them on, and Activate starts a playback whose completion callback ends in Finish.
 * Activate and Finish share current and playing, which name the entry being played. The factory
 * has to be set before entries are made.
 */
#include "Game/Player/Links/UserViewBinder.h"

#include "Game/Server/Records/PlayProgress.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
UserViewEntry* UserViewEntry::Make(int64_t item, VexraEngine::Component* view, int32_t state, bool flag)
{
    auto* entry = cv::New<UserViewEntry>();
    entry->item = item;
    entry->view = view;
    entry->state = state;
    // Brings the scene object in line with the state at once, so a view the factory returns active
    // does not appear early. The view must not be null here.
    entry->view->get_gameObject()->SetActive(state != kHidden);
    entry->flag = flag;
    return entry;
}

UserViewBinder::UserViewBinder() : entries(cv::New<cv::List<UserViewEntry*>>()) {}

void UserViewBinder::Build(cv::List<int64_t>* items)
{
    if (items == nullptr)
        return;
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        const int64_t item = items->get_Item(i);
        entries->Add(UserViewEntry::Make(item, cv::Ref<IUserViewFactory>(factory)->MakeView(item),
                                         UserViewEntry::kHidden, false));
    }
}

void UserViewBinder::Add(int64_t item)
{
    // Differs from Build only in the flag, which ShowFirstFlagged and GetFlaggedView search for.
    entries->Add(UserViewEntry::Make(item, cv::Ref<IUserViewFactory>(factory)->MakeView(item),
                                     UserViewEntry::kHidden, true));
}

void UserViewBinder::Show(UserViewEntry* entry)
{
    VEXRA_ASSERT(entry != nullptr);
    entry->state = UserViewEntry::kShown;
    entry->view->get_gameObject()->SetActive(true);
}

void UserViewBinder::ShowAt(int32_t index)
{
    if (index < 0 || Count() == 0)
        return;
    // Clamps to the last entry: with 3 entries, index 5 shows entry 2, while index -1 has already
    // returned.
    Show(entries->get_Item(index >= Count() ? Count() - 1 : index));
}

void UserViewBinder::ShowFirstFlagged()
{
    for (int32_t i = 0; i < Count(); ++i)
        if (entries->get_Item(i)->flag)
        {
            Show(entries->get_Item(i));
            return;
        }
}

VexraEngine::Component* UserViewBinder::GetCurrentView()
{
    if (Count() == 0)
        return nullptr;
    for (int32_t i = 0; i < Count(); ++i)
        if (entries->get_Item(i)->state == UserViewEntry::kShown)
            return entries->get_Item(i)->view.Get();
    // Reached when no entry is in the shown state, for example once all are finished or before any
    // is shown.
    return entries->get_Item(Count() - 1)->view.Get();
}

VexraEngine::Component* UserViewBinder::GetFlaggedView()
{
    if (Count() == 0)
        return nullptr;
    for (int32_t i = 0; i < Count(); ++i)
        if (entries->get_Item(i)->flag)
            return entries->get_Item(i)->view.Get();
    return entries->get_Item(Count() - 1)->view.Get();
}

bool UserViewBinder::Activate(int64_t key)
{
    if (factory == nullptr)
        return false;
    int32_t found = -1;
    // Only shown entries match, so with the same item listed twice, the second can be played after
    // the first has finished.
    for (int32_t i = 0; i < Count() && found < 0; ++i)
        if (entries->get_Item(i)->state == UserViewEntry::kShown && entries->get_Item(i)->item == key)
            found = i;
    if (found < 0)
        return false;
    const UserViewEntry* entry = entries->get_Item(found);
    // Both 32-bit halves must be nonzero: 0x0000000500000007 passes with 5 and 7, while plain 7
    // has a high half of 0 and is refused.
    if (static_cast<int32_t>(entry->item) == 0 || static_cast<int32_t>(entry->item >> 32) == 0)
        return false;
    // Set before PlayView, because a factory that calls back at once runs Finish inside that call,
    // and Finish needs both values.
    current = found;
    playing = true;
    // The view's first child animates it (a view without one plays no animation).
    cv::Ref<VexraEngine::Animation> animation = cv::As<VexraEngine::Animation>(
        entry->view->get_transform()->GetChild(0)->get_gameObject()->GetComponent(
            cv::TypeObjectForClass(VexraEngine::Animation::StaticClass())));
    if (animation != nullptr)
        animation->PlayDefaultAnimation(0);
    factory->PrepareView(entry->item);
    factory->PlayView(entry->item, cv::Bind<&UserViewBinder::OnPlayed>(this));
    PlayProgress::get_Instance()->CountPlayed();
    return true;
}

UserViewEntry* UserViewBinder::Finish()
{
    // Without a running playback nothing changes, so a repeated callback cannot finish entry 0,
    // where current rests.
    if (!playing || current >= Count())
        return nullptr;
    playing = false;
    UserViewEntry* entry = entries->get_Item(current);
    entry->view->get_transform()->GetChild(1)->get_gameObject()->SetActive(false);
    entry->state = UserViewEntry::kFinished;
    current = 0;
    return entry;
}

bool UserViewBinder::AllFinished() const
{
    // An empty list counts as finished, since no entry is left to fail the test.
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        if (entries->get_Item(i)->state < UserViewEntry::kFinished)
            return false;
    return true;
}

void UserViewBinder::Clear()
{
    // Drops the entries without hiding or destroying their views. The factory goes too, so
    // SetViewFactory must run again before the next Build or Add.
    entries->Clear();
    factory = nullptr;
    current = 0;
    playing = false;
}
}  // namespace Game
