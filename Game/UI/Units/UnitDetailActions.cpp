// The unit detail screen's action buttons (release, the unit-list action, the play controller's
// message, the popups for the unit) and its three guides (4 growth points, 20 skills, 25 class).
#include "Game/Common/Localization.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Units/UnitDetailScreen.h"

namespace Game
{
namespace
{
using VexraEngine::Transform;

// The roster manager's release and list action take a list of keys; this wraps the screen's single
// unit for them.
cv::List<int64_t>* UDOneId(int64_t id)
{
    auto* ids = cv::New<cv::List<int64_t>>();
    ids->Add(id);
    return ids;
}

void UDAsk(cv::Str key, cv::Delegate<void()>* onConfirm, cv::Str iconName, cv::Str valueText)
{
    MessageBoxManager::Show(2, Localization::Get(key), onConfirm, nullptr, iconName, valueText,
                            cv::EmptyString(), cv::EmptyString());
}

// The upgrade button of a skill slot of the skill page's slot list.
Transform* UDSlotButton(Transform* skillPage, int32_t slot)
{
    // Goes from the page's first child, the slot list, to the slot by index, and from there to the
    // button by name, so slots must keep their order in the list. A slot that is not there gives
    // null.
    Transform* at = ScreenParts::ChildAt(ScreenParts::ChildAt(skillPage, 0), slot);
    return ScreenParts::IsLive(at) ? at->Find(CV_LIT(UnitDetailScreen::kSlotUpgradeButton)) : nullptr;
}

// False when there is no field manager or it declines the step. The guides ignore the result, so a
// step that could not be shown still counts as passed.
bool UDShowGuide(int32_t kind, int32_t step, Transform* target, cv::Delegate<void()>* next)
{
    GameFieldManager* guides = GameFieldManager::GetInstance();
    return guides != nullptr && guides->Show(kind, step, target, next);
}
}  // namespace

// --- release and the unit-list action ----------------------------------------------------------------------

void UnitDetailScreen::OnReleaseClicked()
{
    // The leader is refused without a message, while a unit with its first flag set gets one.
    if (unit == nullptr || StateCodeOf(unit) == kLeaderState)
        return;
    // Must come before GetFlag0, which reads from that list.
    unit->EnsureFlagList();
    if (unit->GetFlag0() == 1)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kReleaseLockedKey));
        return;
    }
    const int32_t band = unit->GetBand();
    CharacterSettingRecord* row = MasterDataRegistry::get_Instance()->get_CharacterSettingTable()->Find(
        [band](CharacterSettingRecord* r) { return r->band == band; });
    // Without a settings row for the unit's band there is no reward to name, so the question is
    // not asked and nothing is released.
    if (row == nullptr)
        return;
    cv::Str reward = RewardManager::get_Instance()->GetDisplayNameByName(cv::Str(row->materialKind), row->materialKey.Get());
    UDAsk(CV_LIT(kReleaseQuestionKey), cv::Bind<&UnitDetailScreen::ReleaseUnit>(this), reward, cv::DecimalText(row->materialCount));
}

void UnitDetailScreen::ReleaseUnit()
{
    // Tested again, since the unit or its state may have changed between the question and the
    // answer.
    if (unit == nullptr || StateCodeOf(unit) == kLeaderState)
        return;
    // The key is copied before the popup closes, so the request below does not depend on what
    // closing does to the screen's unit.
    const int64_t id = unit->GetUnitKey();
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    UnitRosterManager::get_Instance()->ReleaseUnits(UDOneId(id), nullptr);
}

void UnitDetailScreen::OnListActionClicked()
{
    if (unit == nullptr)
        return;
    UDAsk(CV_LIT(kListActionQuestionKey), cv::Bind<&UnitDetailScreen::SendListAction>(this), cv::EmptyString(), cv::EmptyString());
}

void UnitDetailScreen::SendListAction()
{
    if (unit == nullptr)
        return;
    // Copied first for the same reason as in ReleaseUnit; here every popup is closed, not only
    // this one.
    const int64_t id = unit->GetUnitKey();
    PopupManager::GetInstance()->CloseAllPopups();
    UnitRosterManager::get_Instance()->SendUnitListAction(UDOneId(id));
}

void UnitDetailScreen::SendUnitToPlayController()
{
    if (unit == nullptr)
        return;
    // The controller is found by tag, so this screen needs no link to it. Without a tagged object
    // nothing is sent, and the option keeps an object that has no handler for the message from
    // raising an error.
    if (VexraEngine::GameObject* controller = ScreenParts::FindTagged(CV_LIT(kPlayControllerTag)))
        controller->SendMessage(CV_LIT(kPlayControllerMessage), unit,
                                static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
}

// --- popups for the unit ----------------------------------------------------------------------------------

void UnitDetailScreen::OpenRecordList()
{
    if (unit != nullptr)
        PopupManager::GetInstance()->ShowPopup24(cv::BoxValue<int64_t>(unit->GetUnitKey()));
}

void UnitDetailScreen::OpenValueRowPanel()
{
    if (unit == nullptr)
        return;
    // Bands up to 4 open the panel; band 5 and above get the refusal text instead.
    if (unit->GetBand() > 4)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kRarityRefusalKey));
        return;
    }
    PopupManager::GetInstance()->ShowPopup57(unit);
}

void UnitDetailScreen::OpenValueRowItem()
{
    if (unit != nullptr)
        PopupManager::GetInstance()->ShowPopup13(unit);
}

void UnitDetailScreen::OpenCharacterBoard()
{
    // The two keys differ in width: the unit's own key is boxed as 64 bits, its master id as 32.
    // The receiver has to unbox them as the same types.
    if (unit != nullptr)
        PopupManager::GetInstance()->ShowPopup8(cv::BoxValue<int64_t>(unit->GetUnitKey()),
                                                cv::BoxValue<int32_t>(unit->GetMasterId()));
}

void UnitDetailScreen::OpenUnitListMode2()
{
    // The unit only decides whether the list opens; what the popup receives is the mode, 2.
    if (unit != nullptr)
        PopupManager::GetInstance()->ShowPopup23(2);
}

void UnitDetailScreen::OpenScrollContainer()
{
    if (unit != nullptr)
        PopupManager::GetInstance()->ShowPopup39Variant2(cv::BoxValue<int64_t>(unit->GetUnitKey()));
}

void UnitDetailScreen::OpenUnitListMode1()
{
    if (unit == nullptr)
        return;
    // Depends on the player's profile, not on the unit: outside state 2 the player gets a message
    // instead of the list.
    if (UserProfile::get_Instance()->IsState2())
        PopupManager::GetInstance()->ShowPopup23(1);
    else
        MessageBoxManager::ShowMessageKey(CV_LIT(kProfileKindRefusalKey));
}

void UnitDetailScreen::OpenCharacterEntryList()
{
    if (unit != nullptr)
        PopupManager::GetInstance()->ShowPopup40Variant2(unit->GetMasterId());
}

void UnitDetailScreen::OpenGroupPanel()
{
    // Units of other rosters are passed over without a message.
    if (unit != nullptr && RosterKindOf(unit) == kMainRoster)
        PopupManager::GetInstance()->ShowPopup73(cv::BoxValue<int64_t>(unit->GetUnitKey()));
}

void UnitDetailScreen::OpenRecordItem()
{
    if (unit != nullptr)
        PopupManager::GetInstance()->ShowPopup87(cv::BoxValue<int32_t>(unit->GetMasterId()));
}

void UnitDetailScreen::OnSkillSlotClicked()
{
    if (unit == nullptr)
        return;
    // One handler serves all the slot buttons: the number comes from the tag on the button being
    // clicked, with 0 when it has none. UIButton::current is set only during a click, so this
    // cannot be called from elsewhere.
    const int32_t slot = IntTag::ValueOn(NGUI::UIButton::current, 0);
    auto* id = cv::BoxValue<int64_t>(unit->GetUnitKey());
    // Both popups get the same unit key and slot; the leader state alone decides between them.
    if (StateCodeOf(unit) == kLeaderState)
        PopupManager::GetInstance()->ShowPopup12(id, cv::BoxValue<int32_t>(slot));
    else
        PopupManager::GetInstance()->ShowPopup11(id, cv::BoxValue<int32_t>(slot));
}

// --- guides ------------------------------------------------------------------------------------------------
// Each call advances its counter and shows that step; the shown step's completion calls the guide
// again for the next one.

// The step a guide call shows: the counter on entry (a tab step whose tab is open already is passed
// over and handled as the next) and the step number after the increment.
namespace
{
// Keeps the two numbers apart: the entry selects the target in the calling guide, and the step is
// what the field manager is told to show.
struct UDGuideStep
{
    int32_t entry;
    int32_t step;
};
// The counter belongs to the screen and is changed in place. From 0 the result is entry 0, step 1.
// From 1 with the tab closed it is entry 1, step 2; with the tab open it is entry 2, step 3, and
// the counter ends at 3, so step 2 is never shown.
UDGuideStep UDAdvance(int32_t& counter, bool tabOpen)
{
    int32_t entry = counter;
    if (entry == 1 && tabOpen)
    {
        ++counter;
        entry = 2;
    }
    return UDGuideStep{entry, ++counter};
}
}  // namespace

// Entries 0 to 4 show steps 1 to 5, and the guide passes itself on as the next call. A later entry
// returns without showing anything, which ends the chain.
void UnitDetailScreen::PlayGrowthGuide()
{
    const UDGuideStep at = UDAdvance(growthGuideStep, currentTab == kStatusTab);
    Transform* target = nullptr;
    switch (at.entry)
    {
    // These two steps are shown without a target to point at.
    case 0:
    case 2:
        break;
    case 1:
        target = ScreenParts::ChildAt(tabBar, kStatusTab);
        break;
    case 3:
        target = ScreenParts::ChildAt(growthBadge, 1);
        break;
    case 4:
        target = ScreenParts::ChildAt(confirmBar, 0);
        break;
    default:
        return;
    }
    UDShowGuide(kGrowthGuide, at.step, target, cv::Bind<&UnitDetailScreen::PlayGrowthGuide>(this));
}

void UnitDetailScreen::PlaySkillGuide()
{
    const UDGuideStep at = UDAdvance(skillGuideStep, currentTab == kSkillTab);
    Transform* target = nullptr;
    if (at.entry == 1)
        target = ScreenParts::ChildAt(tabBar, kSkillTab);
    else if (at.entry == 2)
        target = ScreenParts::IsLive(skillPage) ? skillPage->Find(CV_LIT(kSkillGuideTarget)) : nullptr;
    else if (at.entry == 3)
    {
        // Without an affordable slot nothing is shown; the counter has moved on all the same.
        const int32_t slot = FirstAffordableSlot(unit, false);
        if (slot < 0)
            return;
        // May be null when the page lacks that slot or its button; the step is then shown without
        // a target.
        target = UDSlotButton(skillPage, slot);
    }
    else if (at.entry != 0)
        return;
    UDShowGuide(kSkillGuide, at.step, target, cv::Bind<&UnitDetailScreen::PlaySkillGuide>(this));
}

void UnitDetailScreen::PlayClassGuide()
{
    const UDGuideStep at = UDAdvance(classGuideStep, currentTab == kSkillTab);
    // Entries 0 to 3 show steps 1 to 4; a call after that only moves the counter.
    if (at.entry > 3)
        return;
    // Entries 0 and 2 have no target. Entry 3 points at slot index 1 whatever it costs, unlike the
    // skill guide, which searches for an affordable slot.
    Transform* target = at.entry == 1 ? ScreenParts::ChildAt(tabBar, kSkillTab)
                        : at.entry == 3 ? UDSlotButton(skillPage, 1)
                                        : nullptr;
    UDShowGuide(kClassGuide, at.step, target, cv::Bind<&UnitDetailScreen::PlayClassGuide>(this));
}
}  // namespace Game
