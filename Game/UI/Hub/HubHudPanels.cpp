// The hub's HUD panels (UIManager.h, "The hub's HUD"): the profile counters panel and its
// count-ups, the status panel, the menu bar with its progress percentage, the size toggle and the
// popup button panel.
#include "Game/UI/Manager/UIManager.h"

#include <cmath>
#include <cstdint>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerApiState.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Hub/HubHudParts.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// Lets SendMessage pass quietly when no component on the target handles the message.
constexpr int32_t kHubNoReceiver = static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver);

// A holder without a label is passed over quietly, so a changed prefab shows up as a text that is
// not updated rather than as an error.
void HubSetLabel(VexraEngine::Transform* holder, cv::Str text)
{
    if (auto* label = HubHud::ComponentOf<NGUI::UILabel>(holder))
        label->set_text(text);
}

// The object tagged as the scene's message target; null without one (or the tag undefined).
VexraEngine::GameObject* HubSceneMessageTarget()
{
    try
    {
        cv::Ref<VexraEngine::GameObject> found(
            VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(PopupManager::kSceneMessageTag)));
        return found.IsNull() ? nullptr : found.Get();
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}

bool HubInScene0() { return GameSceneManager::IsActiveSceneIndex(0); }

// Any number other than 1 or 2 means the third counter. CounterSource and AnimateCounter pick by
// the same rule, so the three have to change together.
const char16_t* CounterLabelName(int32_t counter)
{
    return counter == 1 ? UIManager::kCounter1LabelName
                        : counter == 2 ? UIManager::kCounter2LabelName : UIManager::kCounter3LabelName;
}

// The counter's source now: the two currencies, the held record's count (0 without one).
int32_t CounterSource(int32_t counter)
{
    UserProfile* profile = UserProfile::get_Instance();
    if (counter == 1)
        return profile->GetCurrencyA();
    if (counter == 2)
        return profile->GetCurrencyB();
    HeldRecord* held = ServerApiState::get_Instance()->GetHeldRecord();
    return held != nullptr ? held->GetCount() : 0;
}

// Refreshes and shows the profile panel, then hides it after kProfileShowSeconds. The refresh runs
// before the first wait and overwrites the stored counter values, which AnimateCounter has to
// allow for.
cv::Coroutine ProfileShowSteps(UIManager* ui)
{
    VexraEngine::Transform* panel = ui->GetProfilePanel();
    if (panel == nullptr)
        co_return;
    ui->RefreshProfileCounters();
    HubHud::SetActive(panel, true);
    co_yield cv::New<VexraEngine::WaitForSeconds>(UIManager::kProfileShowSeconds);
    // With a popup open at this moment the panel is left showing, and this routine does not come
    // back to hide it.
    if (PopupManager::GetInstance()->GetOpenPopupCount() > 0)
        co_return;
    // The field is read again instead of using the pointer from before the wait, as the panel may
    // have gone in the meantime.
    HubHud::SetActive(HubHud::Live(ui->profilePanel), false);
}

cv::Coroutine MenuProgressSteps(UIManager* ui, bool celebrate)
{
    StageParameterRecord* row = MasterDataRegistry::get_Instance()->get_StageParameterTable()->Find(
        [](StageParameterRecord* r) { return r->nameKey == UIManager::TextOf(UIManager::kProgressKey); });
    // Both numbers are read before the wait for popups, so the text shows the progress as it was
    // when the routine started. A missing row gives goal 0, which MenuProgressText turns into 0%.
    const int32_t goal = row != nullptr ? row->value : 0;
    const int32_t current = DataRecordSet::get_Instance()->GetFirstValue();
    // The stage's lighting follows the progress (the lantern lit or the field dark).
    if (PlayController* play = PlayController::FindTagged(); play != nullptr && !play->CvEqualsNull())
        play->UpdateLantern();
    // Checks once a frame until no popup is open, so the new percentage and its effect do not
    // appear behind one.
    while (PopupManager::GetInstance()->GetOpenPopupCount() > 0)
        co_yield nullptr;
    // GetMenuBar makes the bar if there is none yet. Under its entry 3, child 0 is the label,
    // child 1 is shown only for progress above zero, and child 2 carries the particles for a
    // celebration.
    VexraEngine::Transform* holder = HubHud::Child(ui->GetMenuBar(), 3);
    if (holder == nullptr)
        co_return;
    HubSetLabel(HubHud::Child(holder, 0), UIManager::MenuProgressText(current, goal));
    HubHud::SetActive(HubHud::Child(holder, 1), current > 0);
    if (celebrate)
        if (VexraEngine::Transform* effect = HubHud::Child(holder, 2))
            if (auto* particles = effect->GetComponent<VexraEngine::ParticleSystem>())
                particles->Play();
}

// Takes the opener as a member pointer, so each click handler only names its popup. The component
// the opener returns is not used.
void HubOpenPopup(VexraEngine::Component* (PopupManager::*opener)())
{
    (PopupManager::GetInstance()->*opener)();
}

void HubOpenShop(int32_t page) { PopupManager::GetInstance()->ShowPopup100(page); }
}  // namespace

// --- The profile counters panel ------------------------------------------------------------------

VexraEngine::Transform* UIManager::GetProfilePanel()
{
    if (HubInScene0())
        return nullptr;
    // The panel is made once and then reused. Its buttons are wired only on the way that makes it,
    // so repeated calls do not add a second handler to them.
    if (!profilePanel.IsNull())
        return profilePanel.Get();
    // No interface root (a scene without a HUD): no panel, quietly.
    if (GetInterfaceRoot() == nullptr)
        return nullptr;
    VexraEngine::Transform* panel = CreateUnderRoot(TextOf(kProfilePanelPath));
    if (panel == nullptr)
        return nullptr;
    profilePanel = panel;
    HubHud::Wire(HubHud::Named(panel, UIManager::TextOf(UIManager::kCurrencyButton1Name)), cv::Bind<&UIManager::OnCurrency1Clicked>(this));
    HubHud::Wire(HubHud::Named(panel, UIManager::TextOf(UIManager::kCurrencyButton2Name)), cv::Bind<&UIManager::OnCurrency2Clicked>(this));
    return panel;
}

void UIManager::ShowProfilePanel(bool show)
{
    if (HubInScene0())
        return;
    VexraEngine::Transform* panel = GetProfilePanel();
    if (panel == nullptr)
        return;
    // Only a showing refreshes the numbers; hiding leaves the stored values alone, so a later
    // count-up still starts from what was last shown.
    if (show)
        RefreshProfileCounters();
    HubHud::SetActive(panel, show);
}

// Stores the three values as well as writing the labels, because the stored ones are the start of
// the next count-up in AnimateCounter.
void UIManager::RefreshProfileCounters()
{
    VexraEngine::Transform* panel = GetProfilePanel();
    if (panel == nullptr)
        return;
    UserProfile* profile = UserProfile::get_Instance();
    counter1Value = profile->GetCurrencyA();
    counter2Value = profile->GetCurrencyB();
    // Without a held record the third counter keeps its last stored value.
    if (HeldRecord* held = ServerApiState::get_Instance()->GetHeldRecord())
        counter3Value = held->GetCount();
    HubSetLabel(HubHud::Named(panel, UIManager::TextOf(UIManager::kCounter1LabelName)), cv::DecimalText(counter1Value));
    HubSetLabel(HubHud::Named(panel, UIManager::TextOf(UIManager::kCounter2LabelName)), cv::DecimalText(counter2Value));
    HubSetLabel(HubHud::Named(panel, UIManager::TextOf(UIManager::kCounter3LabelName)), cv::DecimalText(counter3Value));
}

// Shows the profile panel and counts one counter from its old value to its present one. If
// currency A went from 100 to 150, old keeps 100, the refresh inside the show routine stores 150,
// and the label then runs from 100 to 150.
void UIManager::AnimateCounter(int32_t counter)
{
    // References to the chosen fields, so the assignments below write straight to the counter's
    // own value and routine.
    int32_t& shown = counter == 1 ? counter1Value : counter == 2 ? counter2Value : counter3Value;
    VexraEngine::Coroutine*& countUp = counter == 1 ? counter1Routine : counter == 2 ? counter2Routine : counter3Routine;
    // Must be read before the show routine starts: its refresh overwrites the stored value, and
    // the count would then run from the new number to itself.
    const int32_t old = shown;
    // With no panel there is nothing to animate, but the value is still brought up to date, so the
    // next count does not begin from a stale number.
    if (GetProfilePanel() == nullptr)
    {
        shown = CounterSource(counter);
        return;
    }
    // One show routine: a later change keeps the panel up 2 s after itself.
    HubHud::StopRoutine(profileShowRoutine);
    profileShowRoutine = HubHud::StartRoutine(ProfileShowSteps(this));
    const int32_t now = CounterSource(counter);
    // The refresh above wrote the new value; the count-up takes the label back to the old one at
    // once. A count still running for this counter gives way to the new one.
    HubHud::StopRoutine(countUp);
    if (auto* label = HubHud::ComponentOf<NGUI::UILabel>(HubHud::Named(HubHud::Live(profilePanel), UIManager::TextOf(CounterLabelName(counter)))))
        countUp = GameSceneManager::GetInstance()->StartSequenceCoroutine(
            label, cv::EmptyString(), nullptr, cv::EmptyString(), cv::EmptyString(), nullptr, kCounterDelay,
            kCounterDuration, static_cast<float>(old), static_cast<float>(now));
    // Set at once rather than at the end of the count. A change that comes while the label is
    // still running starts from this value, not from the number on screen.
    shown = now;
}

void UIManager::OnCurrency1Clicked() { HubOpenShop(1); }
void UIManager::OnCurrency2Clicked() { HubOpenShop(2); }

// --- The status panel ------------------------------------------------------------------------------

bool UIManager::HasHudContainer(const char* name)
{
    // Asks whether the scene has a given container before anything is made in it. The setters
    // below use it to do nothing in scenes without that part of the HUD.
    VexraEngine::Transform* root = GetInterfaceRoot();
    return root != nullptr && root->Find(cv::Str(name)) != nullptr;
}

void UIManager::SetMenuVisible(bool visible)
{
    menuVisible = visible;
    // Recorded before the container test, so the wish is kept even in a scene that has no menu bar
    // to show.
    Record(kMenuVisible, visible ? 1 : 0, nullptr, 0);
    // The menu bar is made at its first showing; a scene without its container has none.
    if (!HasHudContainer(kMenuContainer))
        return;
    // Showing may make the bar; hiding takes only one that exists, so no bar is built just to be
    // switched off.
    if (VexraEngine::Transform* bar = visible ? GetMenuBar() : HubHud::Live(menuBar))
        HubHud::SetActive(bar, visible);
}

void UIManager::SetHudVisible(bool visible)
{
    hudVisible = visible;
    Record(kHudVisible, visible ? 1 : 0, nullptr, 0);
    // The HUD's status panel and tab bar, made at the first showing where the scene holds their
    // containers (home's); GetStatusPanel makes nothing before the session is ready.
    if (!HasHudContainer(kStatusContainer) || !HasHudContainer(kMenusAnchor))
        return;
    if (visible)
    {
        GetStatusPanel();
        GetTabBar();
    }
    // Read back through the fields, since GetStatusPanel may have made nothing and a hide does not
    // make either of them.
    HubHud::SetActive(HubHud::Live(statusPanel), visible);
    HubHud::SetActive(HubHud::Live(tabBar), visible);
}

void UIManager::RefreshPlayerHeader()
{
    Record(kPlayerHeader, 0, nullptr, 0);
    // RefreshStatusPanel would make a missing panel, so this test keeps a header refresh from
    // bringing one up.
    if (!statusPanel.IsNull())
        RefreshStatusPanel();
}

VexraEngine::Transform* UIManager::GetStatusPanel()
{
    // Tested before the stored panel, so while the session is not ready callers get null even if a
    // panel was made earlier.
    if (!ServerSession::get_Instance()->IsReady())
        return nullptr;
    if (!statusPanel.IsNull())
        return statusPanel.Get();
    VexraEngine::Transform* panel = MakeInContainer(kStatusContainer, kStatusPanelPath);
    if (panel == nullptr)
        return nullptr;
    statusPanel = panel;
    HubHud::Wire(panel, cv::Bind<&UIManager::OnStatusPanelClicked>(this));
    return panel;
}

void UIManager::SetStatusPanelHidden(bool hidden)
{
    // Goes through the getter, so even a call to hide can make the panel. When there is none to be
    // had, the tab bar is left as it is too.
    VexraEngine::Transform* panel = GetStatusPanel();
    if (panel == nullptr)
        return;
    HubHud::SetActive(panel, !hidden);
    SetTabBarActive(!hidden);
}

void UIManager::SetTabBarActive(bool active) { HubHud::SetActive(GetTabBar(), active); }

// Relies on the order of the prefab's children: 0 is the level label, the first child of 1 is the
// progress fill, and 2 is the profile text. Reordering them would send the values to the wrong
// place without an error.
void UIManager::RefreshStatusPanel()
{
    VexraEngine::Transform* panel = GetStatusPanel();
    if (panel == nullptr)
        return;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    HubSetLabel(HubHud::Child(panel, 0), cv::DecimalText(roster->GetLeaderLevel()));
    if (auto* fill = HubHud::ComponentOf<NGUI::UISprite>(HubHud::Child(HubHud::Child(panel, 1), 0)))
        fill->set_fillAmount(roster->GetLeaderProgress());
    HubSetLabel(HubHud::Child(panel, 2), UserProfile::get_Instance()->GetProfileText());
    // In this state each refresh also notifies the scene's message target, if there is one.
    if (UserProfile::get_Instance()->GetStateCode() == 2)
        if (VexraEngine::GameObject* target = HubSceneMessageTarget())
            target->SendMessage(TextOf(kStatusNotifyMessage), nullptr, kHubNoReceiver);
}

void UIManager::SetStatusBadges(bool on)
{
    // The status badge is set before the menu bar is looked up, so it changes even when no bar has
    // been made.
    HubHud::SetActive(HubHud::Named(HubHud::Live(statusPanel), UIManager::TextOf(UIManager::kStatusBadgeName)), on);
    VexraEngine::Transform* bar = HubHud::Live(menuBar);
    if (bar == nullptr)
        return;
    // Every entry carries a badge (the prefab's rule); a missing one is the prefab's fault, logged.
    for (int32_t i = 0; i < bar->get_childCount(); ++i)
    {
        VexraEngine::Transform* badge = HubHud::Named(bar->GetChild(i), UIManager::TextOf(UIManager::kBadgeName));
        if (badge == nullptr)
            GameLog::Error(cv::Format(CV_LIT(u"UIManager: menu entry {0} has no \"{1}\""), i, TextOf(kBadgeName)));
        HubHud::SetActive(badge, on);
    }
}

bool UIManager::IsFirstVisitPopupDue()
{
    if (ModelTable::get_Instance()->GetIntValue(CV_LIT(u"hub_first_visit_popup"), cv::BoxValue<int32_t>(1)) != 1)
        return false;
    return ServerRequestManager::GetInstance()->GetState() == 10 && UserProfile::get_Instance()->GetStateCode() != 2;
}

void UIManager::RefreshNoticeState()
{
    // Stored and recorded in any scene; only the drawing below depends on the container.
    noticeDue = IsFirstVisitPopupDue();
    Record(kNoticeState, noticeDue ? 1 : 0, nullptr, 0);
    // Where the scene holds the status panel's container (home's); elsewhere only kept.
    if (!HasHudContainer(kStatusContainer))
        return;
    HubHud::SetActive(HubHud::Named(GetStatusPanel(), UIManager::TextOf(UIManager::kStatusBadgeName)), noticeDue);
    // The refresh comes only with a due notice, because it can also send the status message to the
    // scene.
    if (noticeDue)
        RefreshStatusPanel();
}

void UIManager::SetPanelEntryBadge2(bool on)
{
    Record(kPanelEntryBadge2, on ? 1 : 0, nullptr, 0);
    if (HasHudContainer(kMenuContainer))
        SetMenuBarBadge2(on);
}

// --- The menu bar ------------------------------------------------------------------------------------

VexraEngine::Transform* UIManager::GetMenuBar()
{
    // Which entries show is decided once, from the session and the profile at the moment the bar
    // is made. Later calls return the bar as it stands and do not look at either again.
    if (!menuBar.IsNull())
        return menuBar.Get();
    VexraEngine::Transform* bar = MakeInContainer(kMenuContainer, kMenuBarPath);
    if (bar == nullptr)
        return nullptr;
    menuBar = bar;
    HubHud::Wire(HubHud::Child(bar, 0), cv::Bind<&UIManager::OnMenuEntry0Clicked>(this));
    HubHud::Wire(HubHud::Child(bar, 1), cv::Bind<&UIManager::OnMenuEntry1Clicked>(this));
    HubHud::Wire(HubHud::Child(bar, 2), cv::Bind<&UIManager::OnMenuEntry2Clicked>(this));
    // Entries 1 and 2 are hidden without a ready session, though their handlers are already wired.
    if (!ServerSession::get_Instance()->IsReady())
    {
        HubHud::SetActive(HubHud::Child(bar, 1), false);
        HubHud::SetActive(HubHud::Child(bar, 2), false);
    }
    // Entry 3, the one that holds the progress, gives way to entries 4 and 5 in this state. Only
    // the entries shown by the branch get a handler there.
    if (UserProfile::get_Instance()->IsState2())
    {
        HubHud::SetActive(HubHud::Child(bar, 3), false);
        HubHud::SetActive(HubHud::Child(bar, 4), true);
        HubHud::SetActive(HubHud::Child(bar, 5), true);
        HubHud::Wire(HubHud::Child(bar, 4), cv::Bind<&UIManager::OnMenuEntry4Clicked>(this));
        HubHud::Wire(HubHud::Child(bar, 5), cv::Bind<&UIManager::OnMenuEntry5Clicked>(this));
    }
    else
    {
        HubHud::SetActive(HubHud::Child(bar, 3), true);
        HubHud::SetActive(HubHud::Child(bar, 4), false);
        HubHud::Wire(HubHud::Child(bar, 3), cv::Bind<&UIManager::OnMenuEntry3Clicked>(this));
    }
    // Has to come last: the layout places active children only, so the entries must have been
    // switched on or off before it.
    GameSceneManager::LayoutActiveChildrenCentered(bar, false, -kMenuSpacing, 0);
    return bar;
}

void UIManager::SetMenuBarActive(bool active)
{
    // Works on an existing bar only and does not make one.
    VexraEngine::Transform* bar = HubHud::Live(menuBar);
    if (bar == nullptr)
        return;
    HubHud::SetActive(bar, active);
    // The marker on entry 2 is only switched on here, whichever way the bar itself was switched.
    if (hasMarkedEntry)
        HubHud::SetActive(HubHud::Named(HubHud::Child(bar, 2), UIManager::TextOf(UIManager::kMenuMarkerName)), true);
}

// Null until the bar has been made; asking does not make it.
VexraEngine::Transform* UIManager::GetMenuProgressHolder() { return HubHud::Child(HubHud::Live(menuBar), 3); }
VexraEngine::Transform* UIManager::GetMenuThirdEntry() { return HubHud::Child(HubHud::Live(menuBar), 2); }

void UIManager::ShowMenuProgress(bool celebrate)
{
    // Only one progress routine runs at a time. A call made while an earlier one still waits for
    // popups replaces it, together with its celebrate choice.
    HubHud::StopRoutine(menuProgressRoutine);
    menuProgressRoutine = HubHud::StartRoutine(MenuProgressSteps(this, celebrate));
}

cv::Str UIManager::MenuProgressText(int32_t current, int32_t goal)
{
    // A missing goal row (0) shows 0 rather than the quotient's infinity.
    const float percent = goal > 0 ? static_cast<float>(current) / static_cast<float>(goal) * 100.0f : 0.0f;
    // Rounds to the nearest whole number, halves upwards: 1 of 8 is 12.5 and shows 13%. Nothing
    // caps the result, so 5 of 4 shows 125%, and 999 of 1000 already shows 100%.
    return cv::Format(CV_LIT(u"{0}%"), static_cast<int32_t>(std::lround(percent)));
}

void UIManager::OnMenuEntry0Clicked() { HubOpenPopup(&PopupManager::ShowPopup3); }
void UIManager::OnMenuEntry1Clicked() { HubOpenPopup(&PopupManager::ShowPopup6); }
// Entry 2, captioned "Items", opens the inventory.
void UIManager::OnMenuEntry2Clicked() { HubOpenPopup(&PopupManager::ShowPopup1); }
void UIManager::OnMenuEntry3Clicked() { HubOpenPopup(&PopupManager::ShowPopup15); }
void UIManager::OnMenuEntry4Clicked() { HubOpenShop(1); }
void UIManager::OnMenuEntry5Clicked() { HubOpenPopup(&PopupManager::ShowPopup16); }

// --- The popup-time controls -------------------------------------------------------------------------

VexraEngine::Transform* UIManager::GetSizeToggle()
{
    if (!sizeToggle.IsNull())
        return sizeToggle.Get();
    // No interface root (a scene without a HUD): no toggle, quietly.
    if (GetInterfaceRoot() == nullptr)
        return nullptr;
    VexraEngine::Transform* toggle = CreateUnderRoot(TextOf(kSizeTogglePath));
    if (toggle == nullptr)
        return nullptr;
    sizeToggle = toggle;
    HubHud::Wire(HubHud::Child(toggle, 0), cv::BindStatic<&UIManager::OpenPopup999>());
    HubHud::Wire(HubHud::Child(toggle, 1), cv::Bind<&UIManager::OnSizeToggleClicked>(this));
    return toggle;
}

// Makes the toggle if needed, even for a hide. The first button's state is set apart from the
// toggle's, and the sprite is named from the saved setting each time, so it is right again after a
// change made elsewhere.
void UIManager::ShowSizeToggle(bool show, bool firstButtonShown)
{
    VexraEngine::Transform* toggle = GetSizeToggle();
    if (toggle == nullptr)
        return;
    HubHud::SetActive(toggle, show);
    HubHud::SetActive(HubHud::Child(toggle, 0), firstButtonShown);
    if (auto* state = HubHud::ComponentOf<NGUI::UISprite>(HubHud::Child(HubHud::Child(toggle, 1), 0)))
        state->set_spriteName(cv::Concat({TextOf(kSizeSpritePrefix), cv::DecimalText(PopupManager::GetUiSizeSetting())}));
}

void UIManager::OnSizeToggleClicked()
{
    // Swaps between the two settings: 0 becomes 1, and 1 becomes 0.
    const int32_t setting = (PopupManager::GetUiSizeSetting() + 1) % 2;
    // Saved before the early returns below, so the choice counts even when no popup is open. The
    // sprite then stays as it was until ShowSizeToggle names it again.
    VexraEngine::PlayerPrefs::SetInt(cv::Str(PopupManager::kUiSizeKey), setting);
    VexraEngine::Transform* toggle = GetSizeToggle();
    if (toggle == nullptr)
        return;
    PopupManager* popups = PopupManager::GetInstance();
    cv::Ref<VexraEngine::Component> target(popups->GetFirstOpenTarget());
    if (target.IsNull())
        return;
    if (auto* state = HubHud::ComponentOf<NGUI::UISprite>(HubHud::Child(HubHud::Child(toggle, 1), 0)))
        state->set_spriteName(cv::Concat({TextOf(kSizeSpritePrefix), cv::DecimalText(setting)}));
    // One factor on all three axes keeps the popup's proportions.
    const float scale = popups->GetDrawnScale(target->get_transform());
    target->get_transform()->set_localScale(Vector3f(scale, scale, scale));
    cv::Ref<VexraEngine::Component> layer11(popups->GetOpenTargetOnLayer(11));
    if (!layer11.IsNull())
        layer11->SendMessage(TextOf(kSizeChangedMessage), nullptr, kHubNoReceiver);
    // Comes after the new scale is set, so the panels are laid out with the popup already at its
    // new size.
    if (MenuScreenManager* menus = MenuScreenManager::Current())
        menus->LayoutPanels();
}

VexraEngine::Transform* UIManager::GetPopupButtonPanel()
{
    if (!popupButtonPanel.IsNull())
        return popupButtonPanel.Get();
    if (GetInterfaceRoot() == nullptr)
        return nullptr;
    VexraEngine::Transform* panel = CreateUnderRoot(TextOf(kPopupButtonPanelPath));
    if (panel == nullptr)
        return nullptr;
    // Stored and wired on the first call only; later calls return early above, so the button has
    // one handler.
    popupButtonPanel = panel;
    HubHud::Wire(HubHud::Child(panel, 0), cv::Bind<&UIManager::OnPopupPanelClicked>(this));
    return panel;
}

// Unlike SetMenuBarActive this goes through the getter, so the panel is made if it is missing,
// even when the call is to hide it.
void UIManager::SetPopupButtonPanelActive(bool active) { HubHud::SetActive(GetPopupButtonPanel(), active); }
}  // namespace Game
