// The play HUD's collection entry buttons (UIManager.h, "Collection entry buttons").
#include "Game/UI/Manager/UIManager.h"

#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// The collection's general switch, asked anew on each call, so the methods below that test it stop
// acting as soon as it is off, even with the buttons already built.
bool EntriesEnabled() { return UserCollectionModel::get_Instance()->IsEnabled(-1); }

// A missing parent gives null instead of a failed lookup, so a caller can pass on a result it has
// not tested.
VexraEngine::Transform* EntryPart(VexraEngine::Transform* parent, const char16_t* name)
{
    return cv::Ref<VexraEngine::Transform>(parent).IsNull() ? nullptr : parent->Find(UIManager::TextOf(name));
}

// Types other than 1 and 2 have no button and give null, which callers treat like a button missing
// from the prefab.
VexraEngine::Transform* EntryButton(VexraEngine::Transform* element, int32_t type)
{
    if (type != 1 && type != 2)
        return nullptr;
    return EntryPart(element, type == 1 ? UIManager::kEntryButton1Name : UIManager::kEntryButton2Name);
}

// A button's part: the part's name followed by the button's type ("Value1").
VexraEngine::Transform* EntryButtonPart(VexraEngine::Transform* button, const char16_t* name, int32_t type)
{
    if (cv::Ref<VexraEngine::Transform>(button).IsNull())
        return nullptr;
    return button->Find(cv::Concat({UIManager::TextOf(name), cv::DecimalText(type)}));
}

// Null when the button or its named part is missing. Callers test each result separately, so a
// prefab lacking one part still gets the others updated.
template <class T>
T* EntryComponent(VexraEngine::Transform* button, const char16_t* name, int32_t type)
{
    VexraEngine::Transform* part = EntryButtonPart(button, name, type);
    return part == nullptr ? nullptr : part->GetComponent<T>();
}

// EventDelegate::Add appends to the click list, so this belongs to the one-time setup of a new
// element, not to a refresh.
void WireEntryButton(VexraEngine::Transform* button, cv::Delegate<void()>* onClick)
{
    if (button != nullptr)
        if (auto* kit = button->GetComponent<NGUI::UIButton>())
            NGUI::EventDelegate::Add(kit->onClick, onClick);
}
}  // namespace

// The profile and collection conditions come before the kept element, so an element built earlier
// is not handed out while they fail. The element is built on the first call that passes them;
// later calls return it without repeating the setup below.
VexraEngine::Transform* UIManager::GetEntryButtons()
{
    if (!UserProfile::get_Instance()->IsState3() || !EntriesEnabled())
        return nullptr;
    if (!entryButtons.IsNull())
        return entryButtons.Get();
    VexraEngine::Transform* anchor = EntryPart(GetInterfaceRoot(), kEntryAnchorName);
    if (anchor == nullptr)
    {
        VexraEngine::Debug::LogError(cv::Str("UIManager: no anchor \"") + UIManager::TextOf(kEntryAnchorName) +
                                     cv::Str("\" under the interface root for the entry buttons."));
        return nullptr;
    }
    VexraEngine::Transform* made = LoadChildPrefab(anchor->get_gameObject(), UIManager::TextOf(kEntryButtonsPath));
    if (made == nullptr)
        return nullptr;
    // Kept only once the prefab has loaded, so after a failure the next call tries again.
    entryButtons = made;
    VexraEngine::Transform* first = EntryButton(made, 1);
    VexraEngine::Transform* second = EntryButton(made, 2);
    WireEntryButton(first, cv::Bind<&UIManager::OnEntryButton1Clicked>(this));
    WireEntryButton(second, cv::Bind<&UIManager::OnEntryButton2Clicked>(this));
    UserCollectionModel* model = UserCollectionModel::get_Instance();
    // Each button's active flag records whether its entry is held; RefreshEntryButton and
    // IsEntryButtonShown read that flag later instead of asking HasEntry again.
    if (first != nullptr)
        first->get_gameObject()->SetActive(model->HasEntry(1));
    if (second != nullptr)
        second->get_gameObject()->SetActive(model->HasEntry(2));
    if (model->HasEntry(1))
    {
        // With entry 1 held, the second button moves to x = -64 to sit beside the first; otherwise
        // it keeps its place from the prefab.
        if (second != nullptr)
            second->set_localPosition(Vector3f(-64.0f, 0.0f, 0.0f));
        // The guide step is offered only while the element is being built, and only if entry 1 is
        // held and the field manager allows the step.
        GameFieldManager* field = GameFieldManager::GetInstance();
        if (first != nullptr && field != nullptr && field->CanInteract(30))
            field->ShowSimple(30, first);
    }
    return made;
}

// Updates a button that already exists and never builds the element. Value, fill, colour and ready
// mark are all read afresh from the model.
void UIManager::RefreshEntryButton(int32_t type)
{
    if (!EntriesEnabled() || entryButtons.IsNull())
        return;
    VexraEngine::Transform* button = EntryButton(entryButtons.Get(), type);
    // This is the button's own flag, so a button under an element hidden by SetEntryButtonsActive
    // is still kept up to date.
    if (button == nullptr || !button->get_gameObject()->get_activeSelf())
        return;
    UserCollectionModel* model = UserCollectionModel::get_Instance();
    const int32_t value = model->GetEntryValue(type);
    if (auto* label = EntryComponent<NGUI::UILabel>(button, kEntryValueName, type))
        label->set_text(cv::DecimalText(value));
    if (auto* fill = EntryComponent<NGUI::UIProgressBar>(button, kEntryFillName, type))
        fill->set_value(model->GetEntryRatio(type));
    // Orange needs both a value of at least 1 and an active entry: value 0 with an active entry
    // stays grey, as does value 3 with an inactive one.
    if (auto* colour = EntryComponent<NGUI::UISprite>(button, kEntryColourName, type))
        colour->set_color(value >= 1 && model->IsEntryActive(type) ? ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f)
                                                                   : ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    if (VexraEngine::Transform* ready = EntryButtonPart(button, kEntryReadyName, type))
        ready->get_gameObject()->SetActive(model->IsEntryReady(type));
}

void UIManager::RefreshEntryButtons()
{
    // Leaves before the controller's label as well, so that label is not refreshed from here until
    // the buttons exist.
    if (!EntriesEnabled() || entryButtons.IsNull())
        return;
    RefreshEntryButton(1);
    RefreshEntryButton(2);
    if (PlayController* controller = GetPlayController())
        controller->RefreshCollectionLabel();
}

bool UIManager::IsEntryButtonShown(int32_t type)
{
    if (!EntriesEnabled() || !UserProfile::get_Instance()->IsState3() || entryButtons.IsNull())
        return false;
    VexraEngine::Transform* button = EntryButton(entryButtons.Get(), type);
    return button != nullptr && button->get_gameObject()->get_activeSelf();
}

// Brings the play controller in line with the entries, then redraws the buttons. Nothing happens
// while play is busy or without a controller.
void UIManager::ApplyEntryButtons()
{
    if (!EntriesEnabled() || IsPlayBusy())
        return;
    PlayController* controller = GetPlayController();
    if (controller == nullptr)
        return;
    // Entry 1 acts on the unit at index 0 and is applied or cleared to match the model. If its
    // button is not shown or there is no such unit, neither call is made.
    if (IsEntryButtonShown(1))
        if (BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0))
        {
            if (UserCollectionModel::get_Instance()->IsEntryActive(1))
                controller->ApplyEntry1(first);
            else
                controller->ClearEntry1(first);
        }
    if (IsEntryButtonShown(2))
        controller->ApplyEntry2();
    // Comes last, so the buttons show what the model holds after the entries were applied.
    RefreshEntryButtons();
}

// Switches the common parent only; the two buttons keep their own flags, so showing it again
// brings back the same selection.
void UIManager::SetEntryButtonsActive(bool on)
{
    if (EntriesEnabled() && !entryButtons.IsNull())
        entryButtons->get_gameObject()->SetActive(on);
}

// Needs the same conditions as GetEntryButtons but not the built element. Null also stands for no
// play controller.
System::Object* UIManager::GetEntry2Target()
{
    if (!UserProfile::get_Instance()->IsState3() || !EntriesEnabled())
        return nullptr;
    PlayController* controller = GetPlayController();
    return controller == nullptr ? nullptr : controller->GetEntry2Target();
}

void UIManager::RunPlayModeAction()
{
    if (PlayController* controller = GetPlayController())
        controller->ModeAction();
}
}  // namespace Game
