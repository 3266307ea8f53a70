// The hub's side menu, tab bar, novelty badges and small openers (UIManager.h, "The side menu,
// the tab bar, the badges and the small openers").
#include "Game/UI/Manager/UIManager.h"

#include <cstdint>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Hub/HubHudParts.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Screens/Daily/DailyScreenOpener.h"
#include "Game/UI/Screens/Options/OptionsScreenOpener.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
namespace
{
// The stage kind the tab bar reads: the profile's mode code.
int32_t MenuStageKind() { return UserProfile::get_Instance()->GetModeCode(); }

// Indexed from zero, while GetIndexText takes numbers from 1. Its upper bound of 5 is the length
// of this array, so the two must change together.
constexpr const char16_t* kIndexTexts[] = {u"I", u"II", u"III", u"IV", u"V"};
}  // namespace

// Builds the menu on the first call and returns the kept transform afterwards. The wiring, the
// choice of visible buttons and the background height are therefore settled once, at build time.
// Returns null when the prefab could not be made, and the next call tries again.
VexraEngine::Transform* UIManager::GetSideMenu()
{
    if (!sideMenu.IsNull())
        return sideMenu.Get();
    VexraEngine::Transform* menu = MakeInContainer(kMenusAnchor, kSideMenuPath);
    if (menu == nullptr)
        return nullptr;
    sideMenu = menu;
    VexraEngine::Transform* list = HubHud::Child(menu, 0);
    HubHud::Wire(HubHud::Child(list, 0), cv::Bind<&UIManager::OnSideButton0Clicked>(this));
    HubHud::Wire(HubHud::Child(list, 1), cv::Bind<&UIManager::OnSideButton1Clicked>(this));
    HubHud::Wire(HubHud::Child(list, 2), cv::Bind<&UIManager::OnSideButton2Clicked>(this));
    HubHud::Wire(HubHud::Child(list, 3), cv::Bind<&UIManager::OnSideButton3Clicked>(this));
    HubHud::Wire(HubHud::Child(list, 4), cv::Bind<&UIManager::OnSideButton4Clicked>(this));
    // Button 5 is hidden and gets no handler, but it keeps its place in the list, so the indices
    // after it still match the handler names and the recorded numbers.
    HubHud::SetActive(HubHud::Child(list, 5), false);
    HubHud::Wire(HubHud::Child(list, 6), cv::Bind<&UIManager::OnSideButton6Clicked>(this));
    // The permission is read only while the menu is being built. A change to it later does not
    // show or hide button 7 on a menu that already exists.
    if (ServerRequestManager::GetInstance()->IsExtraMenuAllowed())
    {
        HubHud::Wire(HubHud::Child(list, 7), cv::Bind<&UIManager::OnSideButton7Clicked>(this));
        HubHud::SetActive(HubHud::Child(list, 7), true);
    }
    else
        HubHud::SetActive(HubHud::Child(list, 7), false);
    HubHud::SetActive(HubHud::Child(list, 8), false);
    // Applies the flag SetSideMenuBadge kept, which may have been set before there was a menu to
    // show it on.
    if (VexraEngine::Transform* first = HubHud::Child(list, 0))
        HubHud::SetActive(first->Find(TextOf(kSideBadgeName)), sideMenuBadge);
    int32_t shown = 0;
    if (list != nullptr)
    {
        // Placed by their count among the buttons shown (each one's own flag), not their index.
        GameSceneManager::LayoutActiveChildren(list, false, kSideButtonSpacing, 0);
        // This must come after every button has been switched on or off above. The count reads
        // each button's own flag, so it holds even if a parent is inactive. With nine children,
        // all active except 5 and 8, the count is 7; with button 7 refused as well, it is 6.
        for (int32_t i = 0; i < list->get_childCount(); ++i)
            if (list->GetChild(i)->get_gameObject()->get_activeSelf())
                ++shown;
    }
    // The background's height follows the count, so it spans one spacing for each visible button.
    if (VexraEngine::Transform* background = menu->Find(TextOf(kSideBackgroundName)))
        if (auto* sprite = background->GetComponent<NGUI::UIWidget>())
            sprite->SetDimensions(kSideMenuWidth, kSideButtonSpacing * shown);
    return menu;
}

// Built once and kept, like the side menu: the number of tabs and the last tab's icon reflect the
// profile as it was at the first call. A bar without a first child is still kept and returned, but
// with no tabs set up, since that child is the template.
VexraEngine::Transform* UIManager::GetTabBar()
{
    if (!tabBar.IsNull())
        return tabBar.Get();
    VexraEngine::Transform* bar = MakeInContainer(kMenusAnchor, kTabBarPath);
    if (bar == nullptr)
        return nullptr;
    tabBar = bar;
    const bool state3 = UserProfile::get_Instance()->IsState3();
    const bool kind1 = MenuStageKind() == 1;
    // Three tabs only when the profile is in state 3 and the mode code is not 1; every other
    // combination gives four.
    const int32_t count = state3 && !kind1 ? 3 : 4;
    VexraEngine::Transform* templateTab = HubHud::Child(bar, 0);
    if (templateTab == nullptr)
        return bar;
    for (int32_t i = 0; i < count; ++i)
    {
        // Tabs already in the prefab are reused, and only the missing ones are copied from the
        // first. Each copy is parented to the bar, so a bar with a single child gains its second
        // at i = 1, its third at i = 2, and so on.
        VexraEngine::Transform* tab = HubHud::Child(bar, i);
        if (tab == nullptr)
        {
            auto* copy = static_cast<VexraEngine::GameObject*>(VexraEngine::Object::Instantiate(templateTab->get_gameObject(), bar));
            tab = copy->get_transform();
            tab->set_localScale(templateTab->get_localScale());
        }
        tab->set_localPosition(Vector3f(static_cast<float>(kTabSpacing * i), 0.0f, 0.0f));
        // The first three tabs take sprites 1 to 3. The fourth takes 4 in state 3 with mode code
        // 1, and 5 outside state 3; state 3 with another mode code never gets this far, as it has
        // only three tabs.
        const int32_t sprite = i < 3 ? i + 1 : (state3 && kind1 ? 4 : 5);
        if (auto* icon = HubHud::Child(tab, 0) != nullptr ? HubHud::Child(tab, 0)->GetComponent<NGUI::UISprite>() : nullptr)
            icon->set_spriteName(cv::Concat({TextOf(kTabSpritePrefix), cv::DecimalText(sprite)}));
        // A copy carries no click list of the template's: each tab is wired on its own.
        switch (i)
        {
            case 0: HubHud::Wire(tab, cv::Bind<&UIManager::OnTab0Clicked>(this)); break;
            case 1: HubHud::Wire(tab, cv::Bind<&UIManager::OnTab1Clicked>(this)); break;
            case 2: HubHud::Wire(tab, cv::Bind<&UIManager::OnTab2Clicked>(this)); break;
            // Reached only for i = 3, since the count is never above four.
            default: HubHud::Wire(tab, cv::Bind<&UIManager::OnTab3Clicked>(this)); break;
        }
    }
    return bar;
}

// Does nothing when the state is unchanged, so the two counters are updated only on a real change.
// Opening may build the menu; closing reads the kept field instead of calling GetSideMenu, so that
// it never builds a menu just to hide it.
void UIManager::SetSideMenuOpen(bool open)
{
    if (open == sideMenuOpen)
        return;
    sideMenuOpen = open;
    UpdateEventCountForMenu(open);
    UpdateCollectionCounterForMenu(open);
    if (open)
    {
        HubHud::SetActive(GetSideMenu(), true);
        return;
    }
    HubHud::SetActive(sideMenu.IsNull() ? nullptr : sideMenu.Get(), false);
    HubHud::SetActive(eventCount.IsNull() ? nullptr : eventCount.Get(), true);
}

void UIManager::SetElementBadge(VexraEngine::Transform* element, int32_t index, bool on)
{
    if (VexraEngine::Transform* child = HubHud::Child(element, index))
        HubHud::SetActive(child->Find(TextOf(kBadgeName)), on);
}

// Keeps the flag first, so a menu built later picks it up in GetSideMenu, and touches the button
// only if the menu already exists. The same state is passed on to the first tab's badge.
void UIManager::SetSideMenuBadge(bool on)
{
    sideMenuBadge = on;
    if (!sideMenu.IsNull())
        if (VexraEngine::Transform* first = HubHud::Child(HubHud::Child(sideMenu.Get(), 0), 0))
            HubHud::SetActive(first->Find(TextOf(kSideBadgeName)), on);
    SetTabBadge0(on);
}

void UIManager::SetBannerBadge(bool on)
{
    bannerBadge = on;
    VexraEngine::GameObject* hub = nullptr;
    try
    {
        // The hub is looked up on every call and not kept. No object with the tag gives null and
        // an undefined tag throws; either way hub stays null and only the flag is stored.
        cv::Ref<VexraEngine::GameObject> found(VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(kHubMenuTag)));
        hub = found.IsNull() ? nullptr : found.Get();
    }
    catch (System::Exception*)
    {
        // A bundle without the hub's tag has no hub to show the badge on.
    }
    if (hub != nullptr)
        HubHud::SetActive(hub->get_transform()->Find(TextOf(kBannerBadgePath)), on);
}

// Unlike GetTabBar, this never builds the bar: it gives null until the bar exists.
VexraEngine::Transform* UIManager::GetTab2()
{
    return tabBar.IsNull() ? nullptr : HubHud::Child(tabBar.Get(), 2);
}

VexraEngine::Transform* UIManager::GetMenuBarButton0() { return HubHud::Child(GetMenuBar(), 0); }

void UIManager::OpenPopup80() { PopupManager::GetInstance()->ShowPopup80(); }
void UIManager::OpenPopup81Mode1() { PopupManager::GetInstance()->ShowPopup81(cv::BoxValue<int32_t>(1)); }
void UIManager::OpenPopup81Mode2() { PopupManager::GetInstance()->ShowPopup81(cv::BoxValue<int32_t>(2)); }
void UIManager::OpenPopup999() { PopupManager::GetInstance()->ShowPopup999(); }

// Mode 1 gives the first link, and every other value gives the second.
cv::Str UIManager::ExternalLinkOf(int32_t mode) { return TextOf(mode == 1 ? kFirstLink : kSecondLink); }

void UIManager::OpenExternalLink()
{
    const cv::Str link = ExternalLinkOf(ServerRequestManager::GetInstance()->GetLinkMode());
    if (!cv::Str::IsNullOrEmpty(link))
        VexraEngine::Application::OpenURL(link);
}

cv::Str UIManager::GetIndexText(int32_t index)
{
    // 4 reads entry 3 and gives "IV"; 0, 6 or a negative number gives an empty string instead of
    // reading outside the array.
    return index >= 1 && index <= 5 ? TextOf(kIndexTexts[index - 1]) : cv::Str(cv::EmptyString());
}

// A key that was never stored reads as the default 0, so a missing key and a stored 0 both count
// as unset.
void UIManager::CheckPrefUnset() { prefUnset = VexraEngine::PlayerPrefs::GetInt(TextOf(kPrefUnsetKey), 0) == 0; }

// The side menu's screens: 0 the missions (popup 15), 1 the daily rewards and tasks
// (DailyScreenOpener), 2 the options screen (OptionsScreenOpener), 3 the events (16), 4 the
// languages (37), 6 the help (999), 7 the auto-play settings (80).
void UIManager::OnSideButton0Clicked()
{
    // Each side button's handler records the click before it opens its screen, using the button's
    // child index from GetSideMenu.
    Record(kSideMenuButtonClicked, 0, nullptr, 0);
    PopupManager::GetInstance()->ShowPopup15();
}

void UIManager::OnSideButton1Clicked()
{
    Record(kSideMenuButtonClicked, 1, nullptr, 0);
    DailyScreenOpener::Open();
}

void UIManager::OnSideButton2Clicked()
{
    Record(kSideMenuButtonClicked, 2, nullptr, 0);
    OptionsScreenOpener::Open();
}

void UIManager::OnSideButton3Clicked()
{
    Record(kSideMenuButtonClicked, 3, nullptr, 0);
    PopupManager::GetInstance()->ShowPopup16();
}

void UIManager::OnSideButton4Clicked()
{
    Record(kSideMenuButtonClicked, 4, nullptr, 0);
    PopupManager::GetInstance()->ShowPopup37();
}

void UIManager::OnSideButton6Clicked()
{
    Record(kSideMenuButtonClicked, 6, nullptr, 0);
    PopupManager::GetInstance()->ShowPopup999();
}

void UIManager::OnSideButton7Clicked()
{
    Record(kSideMenuButtonClicked, 7, nullptr, 0);
    // The same popup as OpenPopup80, which opens it without recording a click.
    PopupManager::GetInstance()->ShowPopup80();
}

void UIManager::OnTab1Clicked()
{
    Record(kTabClicked, 1, nullptr, 0);
    PopupManager::GetInstance()->ShowPopup3();
}

void UIManager::OnTab2Clicked()
{
    Record(kTabClicked, 2, nullptr, 0);
    PopupManager::GetInstance()->ShowPopup7();
}

void UIManager::OnTab3Clicked()
{
    Record(kTabClicked, 3, nullptr, 0);
    // The argument is the popup's page. This tab exists only when GetTabBar made four.
    PopupManager::GetInstance()->ShowPopup100(1);
}
}  // namespace Game
