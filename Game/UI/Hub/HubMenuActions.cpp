// The hub menu's page actions and its click handlers (HubMenuPanel.h).
#include "Game/UI/Hub/HubMenuPanel.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Hub/HubMenuParts.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Notices/NoticeListOpener.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{

namespace
{

// Counts the entries of list 0 that are present and have a state of zero or more; StopsForUnitAway
// treats the negative states as units that are away. Null entries are skipped, but the list itself
// must exist, since it is dereferenced directly.
int32_t CountReadyUnits()
{
    int32_t ready = 0;
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetList(0))
        if (unit != nullptr && unit->GetState() >= 0)
            ++ready;
    return ready;
}

void ShowUnitList0() { HubMenuParts::Popups()->ShowPopup23(0); }
}  // namespace

// True means the caller must give up, and the player has already been shown the reason. Guided
// play passes even with a count of zero, so the guide can go on before the player has a usable
// unit.
bool HubMenuPanel::StopsForNoUnits()
{
    if (CountReadyUnits() != 0 || SceneObjectController::IsGuidedPlay())
        return false;
    MessageBoxManager::ShowMessageKey(HubMenuParts::Text(kNoUnitsKey));
    return true;
}

// Looks for the first party member with a negative state and stops there, so one box appears
// however many members are away. Having no current party counts as nobody being away.
bool HubMenuPanel::StopsForUnitAway()
{
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    if (party == nullptr)
        return false;
    // The first n slots, n the number filled: a party with a gap looks at its first n slots only.
    const int32_t filled = party->FilledSlotCount();
    for (int32_t slot = 0; slot < filled; ++slot)
    {
        CharacterUnitModel* unit = party->GetMemberAt(slot);
        if (unit != nullptr && unit->GetState() < 0)
        {
            // The delegate captures nothing, so the box does not depend on this panel. The result
            // is true whatever the player answers: the entry is dropped, not resumed after the
            // box.
            MessageBoxManager::Show(2, Localization::Get(HubMenuParts::Text(kUnitAwayKey)),
                                    cv::Delegate<void()>::FromLambda([] { ShowUnitList0(); }), nullptr,
                                    cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
            return true;
        }
    }
    return false;
}

// Fills the level into the same text that RefreshPageLock puts on a locked page, so box and page
// name the same requirement.
void HubMenuPanel::ShowLevelBox(int32_t level)
{
    // The first button leaves every screen for the hub: the player goes back to raise the level.
    MessageBoxManager::Show(3, cv::Format(Localization::Get(HubMenuParts::Text(kLevelLockKey)), level),
                            cv::Delegate<void()>::FromLambda([] { HubMenuParts::Popups()->CloseAllPopups(); }), nullptr,
                            Localization::Get(HubMenuParts::Text(kLevelButtonKey)), cv::EmptyString(), cv::EmptyString(),
                            cv::EmptyString());
}

// Works in two steps, like EnterPage1, EnterPage2 and EnterPage3. From another page the call only
// moves there and returns; the checks and the popup wait for a call made while page 0 is already
// current.
void HubMenuPanel::EnterPage0()
{
    if (currentPage != 0)
    {
        ShowLabels(false);
        GoToPage(0);
        return;
    }
    // Comes before the session test, so it applies online and offline alike.
    if (StopsForNoUnits())
        return;
    if (ServerSession::get_Instance()->IsReady())
    {
        if (StopsForUnitAway())
            return;
    }
    else
        UnitRosterManager::get_Instance()->InitWithStarter();  // offline: the starter unit alone
    HubMenuParts::Popups()->ShowPopup5(1, -1);
}

// The bound is inclusive: if Page1Level gives 10, a leader of level 9 gets the box and one of
// level 10 gets the popup.
void HubMenuPanel::EnterPage1()
{
    if (currentPage != 1)
    {
        ShowLabels(false);
        GoToPage(1);
        return;
    }
    // Read again on each entry and not taken from the lock mark, so a leader who has levelled up
    // since the page was drawn is let in.
    const int32_t required = Page1Level();
    if (UnitRosterManager::get_Instance()->GetLeaderLevel() < required)
        ShowLevelBox(required);
    else
        HubMenuParts::Popups()->ShowPopup74();
}

// On the page itself three tests run in order: leader level, main count, then the members of party
// (3, 0). The first to fail shows its own message and ends the call.
void HubMenuPanel::EnterPage2()
{
    if (currentPage != 2)
    {
        ShowLabels(false);
        GoToPage(2);
        return;
    }
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    const int32_t required = Page2Level();
    if (roster->GetLeaderLevel() < required)
    {
        ShowLevelBox(required);
        return;
    }
    // Uses the main count, not CountReadyUnits, so neither unit states nor guided play matter
    // here.
    if (roster->GetMainCount() <= 0)
    {
        MessageBoxManager::ShowMessageKey(HubMenuParts::Text(kNoUnitsKey));
        return;
    }
    // A missing party passes. The loop covers every slot, gaps included, which is why each member
    // is tested for null.
    if (UnitParty* party = roster->FindParty(3, 0))
        for (int32_t slot = 0; slot < party->SlotCount(); ++slot)
        {
            CharacterUnitModel* unit = party->GetMemberAt(slot);
            // Only state 0 blocks here. CountReadyUnits counts that same state as ready, so the
            // two tests must not be merged.
            if (unit != nullptr && unit->GetState() == 0)
            {
                MessageBoxManager::ShowMessageKey(HubMenuParts::Text(kPartyRestingKey));
                return;
            }
        }
    HubMenuParts::Popups()->ShowPopup16();
}

void HubMenuPanel::EnterPage3()
{
    if (currentPage != 3)
    {
        ShowLabels(false);
        GoToPage(3);
        return;
    }
    // The boxed 0 is the fallback value, and only a value of exactly 1 blocks the page.
    if (CommonUtil::ToInt(ParameterStore::Get(HubMenuParts::Text(kPage3BlockKey), cv::BoxValue<int32_t>(0))) == 1)
    {
        MessageBoxManager::ShowMessageKey(HubMenuParts::Text(kPage3BlockedKey));
        return;
    }
    // The same test that locks page 3 in RefreshPageLock, so the click and the lock mark follow
    // one rule.
    if (Page3Short())
    {
        MessageBoxManager::ShowMessageKey(HubMenuParts::Text(kPage3AreasKey));
        return;
    }
    if (StopsForNoUnits())
        return;
    // Short-circuits: without a ready session the party is not examined and the popup opens
    // directly.
    if (ServerSession::get_Instance()->IsReady() && StopsForUnitAway())
        return;
    HubMenuParts::Popups()->ShowPopup67();
}

void HubMenuPanel::EnterPage99() { MessageBoxManager::ShowMessageKey(HubMenuParts::Text(kPage99Key)); }

// The handlers from here to OnClickPopup100 check neither page, level nor units; they go straight
// to the popup manager.
void HubMenuPanel::OnClickPopup1() { HubMenuParts::Popups()->ShowPopup1(); }
void HubMenuPanel::OnClickPopup2(int64_t unitId) { HubMenuParts::Popups()->ShowPopup2(unitId); }
void HubMenuPanel::OnClickPopup3() { HubMenuParts::Popups()->ShowPopup3(); }
void HubMenuPanel::OnClickPopup6() { HubMenuParts::Popups()->ShowPopup6(); }
void HubMenuPanel::OnClickPopup7() { HubMenuParts::Popups()->ShowPopup7(); }
void HubMenuPanel::OnClickPopup21() { HubMenuParts::Popups()->ShowPopup21(); }
void HubMenuPanel::OnClickPopup23Page0() { HubMenuParts::Popups()->ShowPopup23(0); }
void HubMenuPanel::OnClickPopup23Page1() { HubMenuParts::Popups()->ShowPopup23(1); }
void HubMenuPanel::OnClickPopup23Page2() { HubMenuParts::Popups()->ShowPopup23(2); }
void HubMenuPanel::OnClickPopup23Page3() { HubMenuParts::Popups()->ShowPopup23(3); }
void HubMenuPanel::OnClickPopup26() { HubMenuParts::Popups()->ShowPopup26(); }
void HubMenuPanel::OnClickPopup28() { HubMenuParts::Popups()->ShowPopup28(); }
void HubMenuPanel::OnClickPopup33() { HubMenuParts::Popups()->ShowPopup33(); }
void HubMenuPanel::OnClickPopup100() { HubMenuParts::Popups()->ShowPopup100Variant2(); }

// Hides the button's second child before the popup opens. A missing group, button or child only
// skips the hiding; the popup opens in any case.
void HubMenuPanel::OnClickPopup25()
{
    cv::Ref<VexraEngine::GameObject> hud(hudGroup);
    if (!hud.IsNull())
        if (VexraEngine::Transform* button = hud->get_transform()->Find(HubMenuParts::Text(kNewMarkPath)))
            if (button->get_childCount() > 1)
                button->GetChild(1)->get_gameObject()->SetActive(false);
    HubMenuParts::Popups()->ShowPopup25(0);
}

void HubMenuPanel::OnClickNotices() { NoticeListOpener::Open(); }
}  // namespace Game
