/*
 * Backs two hub popups, one that spends hour items on a unit and one that lists the roster's
 * condition. Each gets its arguments through ReceiveCall, fills itself once in Start and closes
 * through the PopupManager. The unit panel needs its id set before Start and its widgets found in
 * Awake; its Fill decides whether the confirm control shows, and the hint walk depends on that.
 * The party panel runs its hints before it touches a row. Both read units from the shared
 * UnitRosterManager.
 */
#include "Game/UI/Hub/HubStatusPopups.h"

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIProgressBar.h"

namespace Game
{
namespace
{
cv::Str StatusText(const char16_t* text)
{
    return UIManager::TextOf(text);
}

// Whether some owned unit cannot be used (state -1).
bool AnyUnitUnusable()
{
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetList(0))
        if (unit != nullptr && unit->GetState() == -1)
            return true;
    return false;
}

void SetBar(VexraEngine::Transform* row, int32_t child, float value)
{
    if (auto* bar = ScreenParts::PartAt<NGUI::UIProgressBar>(row, {child}))
        bar->set_value(value);
}
}  // namespace

// --- UnitHourItemPanel ---------------------------------------------------------------------------

void UnitHourItemPanel::Setup(int64_t unit, ClosedCallback* closed)
{
    unitId = unit;
    onClosed = closed;
}

void UnitHourItemPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call != StatusText(kSetupCall))
        return;
    // The id may come boxed as a 64-bit integer or as a narrower number. The exact type is tested
    // before the eight bytes are read, since a smaller box does not hold that many. With neither,
    // the id stays 0.
    System::Object* box = ScreenParts::ArgAt(args, 0);
    int64_t unit = 0;
    if (box != nullptr && box->GetClass() == cv::TypeOf<int64_t>())
        unit = *static_cast<int64_t*>(cv::Unbox(box));
    else if (int32_t narrow = 0; ScreenParts::ArgNumber(args, 0, narrow))
        unit = narrow;
    Setup(unit, cv::As<ClosedCallback>(ScreenParts::ArgAt(args, 1)));
}

void UnitHourItemPanel::Awake()
{
    VexraEngine::Transform* root = get_transform();
    itemIcon = ScreenParts::PartAt<NGUI::UISprite>(root, {0, 1});
    itemName = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 0, 0});
    countText = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 0});
    messageText = ScreenParts::PartAt<NGUI::UILabel>(root, {1});
}

VexraEngine::Transform* UnitHourItemPanel::Named(const char16_t* name)
{
    return get_transform()->Find(StatusText(name));
}

bool UnitHourItemPanel::Fill()
{
    // Both lookups come before the first write, so a failed fill also leaves neededHours and
    // ownedCount as they were.
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitId);
    if (unit == nullptr)
        return false;
    const int32_t band = unit->GetBand();
    DurationTierRecord* row = MasterDataRegistry::get_Instance()->get_DurationTierTable()->Find(
        [&](DurationTierRecord* r) { return r->tier == band; });
    if (row == nullptr)
        return false;
    const int32_t seconds = UnitDispatchManager::get_Instance()->GetDuration(band);
    // Whole hours only: 7200 seconds give 2, and a remainder under an hour is dropped.
    neededHours = seconds / 3600;
    ServerDataEntry* entry = MaterialInventory::get_Instance()->FindByKey(row->itemKey);
    // No inventory entry counts as owning none, and the item id falls to 0, so the name is looked
    // up under item_name_0.
    ownedCount = entry != nullptr ? entry->GetValueIfValid() : 0;
    const int32_t itemId = entry != nullptr ? entry->GetIdIfValid() : 0;
    const cv::Str name = Localization::Get(cv::Format(StatusText(kItemNamePattern), itemId));
    if (itemIcon != nullptr)
        itemIcon->set_spriteName(cv::Concat({StatusText(kIconPrefix), cv::DecimalText(band)}));
    if (itemName != nullptr)
        itemName->set_text(name);
    if (countText != nullptr)
        countText->set_text(cv::Format(StatusText(kCountPattern), ownedCount, neededHours));
    // With 3 owned and 5 needed the count reads 3/5, the message gets the 2 still missing and the
    // confirm control is hidden. With 5 owned the message gets the needed 5 and the control shows.
    const bool enough = ownedCount >= neededHours;
    if (messageText != nullptr)
        messageText->set_text(enough ? cv::Format(Localization::Get(StatusText(kEnoughKey)), name, neededHours)
                                     : cv::Format(Localization::Get(StatusText(kShortKey)), name, neededHours - ownedCount));
    ScreenParts::SetShown(Named(kConfirmChild), enough);
    return true;
}

void UnitHourItemPanel::Start()
{
    // Fill goes first because it sets whether the confirm control is active, which the hint walk
    // tests later.
    Fill();
    if (GameFieldManager::GetOrCreateInstance()->CanInteract(kHint) && AnyUnitUnusable())
        NextHintStep();
}

void UnitHourItemPanel::NextHintStep()
{
    // The field moves on before the switch, and each hint carries this method as its callback, so
    // every call advances one stop. On the first call step is 3 and hintStep becomes 4, the number
    // shown with the item hint. Past 6 the default case ignores the call.
    const int32_t step = hintStep++;
    GameFieldManager* hints = GameFieldManager::GetOrCreateInstance();
    auto* next = cv::Bind<&UnitHourItemPanel::NextHintStep>(this);
    bool finish = false;
    switch (step)
    {
    case 3: hints->Show(kHint, 4, Named(kHintItemChild), next); return;
    case 4: hints->Show(kHint, 5, Named(kHintCountChild), next); return;
    case 5:
    {
        VexraEngine::Transform* confirm = Named(kConfirmChild);
        if (ScreenParts::IsLive(confirm) && confirm->get_gameObject()->get_activeSelf())
        {
            hints->Show(kHint, 6, confirm, next);
            return;
        }
        // With too few items Fill has hidden the confirm control, so the walk ends one stop early
        // and closes with 6 instead of 7.
        finish = true;
        break;
    }
    case 6: finish = true; break;
    default: return;
    }
    if (finish)
        hints->CloseGuide(kHint, hintStep, nullptr, nullptr, true);
}

void UnitHourItemPanel::OnConfirm()
{
    // The popup is not closed here; it stays up until OnRequestDone runs.
    UnitRosterManager::SendUnitAction(kUnitRequestAction, cv::DecimalText(unitId), cv::EmptyString(), cv::EmptyString(),
                                      0, cv::Bind<&UnitHourItemPanel::OnRequestDone>(this), nullptr);
}

void UnitHourItemPanel::OnRequestDone(ParamBag*)
{
    // No receiver is required and a missing hub is skipped, so neither keeps the popup from
    // closing. onClosed is not called on this path.
    cv::Ref<VexraEngine::GameObject> hub(VexraEngine::GameObject::Find(StatusText(kHubDisplayName)));
    if (!hub.IsNull())
        hub->SendMessage(StatusText(kRebuildMessage), VexraEngine::SendMessageOptions::DontRequireReceiver);
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}

void UnitHourItemPanel::OnClose()
{
    if (onClosed != nullptr)
        onClosed->Invoke(unitId);
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}

// --- PartyStatusPanel ----------------------------------------------------------------------------

void PartyStatusPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call == StatusText(kSetupCall))
        SetCallback(cv::As<cv::Delegate<void()>>(ScreenParts::ArgAt(args, 0)));
}

void PartyStatusPanel::Start()
{
    Fill();
}

void PartyStatusPanel::Fill()
{
    RunHints();
    FillRows();
}

void PartyStatusPanel::RunHints()
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    GameFieldManager* hints = GameFieldManager::GetOrCreateInstance();
    // At most one hint is shown per fill: a roster of up to three units takes hint 15 and returns
    // before hint 17 is considered.
    if (roster->GetList(0)->get_Count() <= 3 && hints->CanInteract(15))
    {
        hints->ShowSimple(15, get_transform()->Find(StatusText(kHintPartyChild)));
        return;
    }
    if (!hints->CanInteract(17))
        return;
    // The bound is the party-first list's length, the units the owned list's: the walk stops at
    // the shorter of the two.
    cv::List<CharacterUnitModel*>* owned = roster->GetList(0);
    const int32_t count = std::min(roster->GetUnitsPartyFirst()->get_Count(), owned->get_Count());
    for (int32_t i = 0; i < count; ++i)
    {
        CharacterUnitModel* unit = owned->get_Item(i);
        if (unit != nullptr && unit->GetState() < 0)
        {
            hints->ShowSimple(17, get_transform()->Find(StatusText(kHintUnitsChild)));
            return;
        }
    }
}

void PartyStatusPanel::FillRows()
{
    if (rowContainer.IsNull())
        return;
    VexraEngine::Transform* container = rowContainer.Get();
    // Hides the rows of an earlier fill; the loop below shows only those it needs, so going from 5
    // units to 3 leaves two rows hidden.
    for (int32_t i = 0; i < container->get_childCount(); ++i)
        container->GetChild(i)->get_gameObject()->SetActive(false);
    cv::List<CharacterUnitModel*>* units = UnitRosterManager::get_Instance()->GetList(0);
    const int32_t count = units->get_Count();
    for (int32_t j = 0; j < count; ++j)
    {
        CharacterUnitModel* unit = units->get_Item(j);
        // The child count is read anew for each unit because an added row raises it: with one row
        // and three units, the first is reused and the other two are cloned from it.
        VexraEngine::Transform* row = j < container->get_childCount() ? container->GetChild(j) : nullptr;
        if (row == nullptr)
        {
            if (container->get_childCount() == 0)
                return;
            row = NGUI::NGUITools::AddChild(container->get_gameObject(), container->GetChild(0)->get_gameObject())
                      ->get_transform();
        }
        row->get_gameObject()->SetActive(true);
        if (unit == nullptr)
            continue;
        if (auto* portrait = ScreenParts::PartAt<NGUI::UISprite>(row, {0}))
            portrait->set_spriteName(unit->GetDisplayName());
        float first = 1.0f;
        float second = 1.0f;
        // The bars start full and are worked out only for a state of 0 or less: 30 of 120 gives
        // 0.25. A total of 0 gives an empty bar instead of a division by zero.
        if (unit->GetState() <= 0)
        {
            const int32_t totalA = unit->ComputeStatA();
            const int32_t totalB = unit->ComputeStatB();
            first = totalA != 0 ? static_cast<float>(unit->GetCurrentStatA()) / static_cast<float>(totalA) : 0.0f;
            second = totalB != 0 ? static_cast<float>(unit->GetCurrentStatB()) / static_cast<float>(totalB) : 0.0f;
        }
        SetBar(row, 1, first);
        SetBar(row, 2, second);
        row->set_localPosition(GameSceneManager::CenteredRowOffset(count, j, kRowSpacing));
    }
}

void PartyStatusPanel::OnClose()
{
    if (onClosed == nullptr)
        return;
    // The close is requested before the callback runs, the reverse of the order in
    // UnitHourItemPanel::OnClose.
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    onClosed->Invoke();
}

void PartyStatusPanel::OpenPopup23()
{
    PopupManager::GetInstance()->ShowPopup23(0);
}

void PartyStatusPanel::OpenPopup28()
{
    PopupManager::GetInstance()->ShowPopup28();
}
}  // namespace Game
