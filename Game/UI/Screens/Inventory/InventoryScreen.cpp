/*
 * Runs the inventory popup. It resolves the widget tree into fields, creates three tab objects and
 * hands most taps to the current one, while the screen itself keeps what the tabs do not: the
 * mode, the picked entry and unit, the sale list, the tour step and the exp fill. Awake has to
 * come first, because Setup and OnEnable both use the widgets and currentTab it fills in. Setup
 * stores the mode and shows the matching panels; OnEnable opens the tab. The exp fill takes an
 * input lock that is released at its end or in OnDisable.
 */
#include "Game/UI/Screens/Inventory/InventoryScreen.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Inventory/InventoryParts.h"
#include "Game/UI/Screens/Inventory/InventoryTab.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
namespace P = InventoryParts;

namespace
{
MenuScreenManager* ScreenMenus() { return MenuScreenManager::GetInstance(); }

// The last screen set up, for the re-openers' question, behind a weak handle (a collected or
// destroyed screen reads as none).
uint32_t gLastScreen = 0;

// Two checks are needed: the handle gives null once the object was collected, and CvEqualsNull
// catches a screen the engine has destroyed while something still references it. The unchecked
// cast holds because RememberScreen is the one place that writes the handle.
InventoryScreen* LastScreenOrNull()
{
    auto* screen = gLastScreen != 0 ? static_cast<InventoryScreen*>(cv::HandleTarget(gLastScreen)) : nullptr;
    return screen != nullptr && !screen->CvEqualsNull() ? screen : nullptr;
}

void RememberScreen(InventoryScreen* screen)
{
    // Setting up the same screen again keeps its handle.
    if (LastScreenOrNull() == screen)
        return;
    // The old handle is freed before it is overwritten, as its number would be lost and the handle
    // would stay allocated.
    if (gLastScreen != 0)
        cv::FreeHandle(gLastScreen);
    gLastScreen = cv::NewWeakHandle(screen);
}
}  // namespace

InventoryScreen::InventoryScreen()
    : sellKeys(cv::New<cv::List<int64_t>>()), selectedItemText(cv::EmptyString()),
      units(cv::New<cv::List<CharacterUnitModel*>>())
{
}

InventoryScreen* InventoryScreen::Current()
{
    // The open check comes before the fallback, so a remembered screen that is still alive is not
    // returned while the popup is closed.
    if (!PopupManager::IsPopupOpen(kPopupId))
        return nullptr;
    VexraEngine::Transform* root = PopupManager::GetInstance()->GetRoot(kPopupId);
    if (P::IsLive(root))
        if (InventoryScreen* screen = root->GetComponent<InventoryScreen>(); P::IsLive(screen))
            return screen;
    // A popup registered without its root (a screen opened by its record): the last screen set up.
    return LastScreenOrNull();
}

int32_t InventoryScreen::GetValue()
{
    // Unlike Current, this does not ask whether the popup is open, so the mode can still be read
    // after closing, for as long as the screen object lives. Reopen depends on that.
    InventoryScreen* screen = LastScreenOrNull();
    return screen == nullptr ? -1 : screen->mode;
}

void InventoryScreen::Reopen()
{
    const int32_t current = GetValue();
    if (current == 1)
        PopupManager::GetInstance()->ShowPopup1Variant2();
    else if (current == 0)
        PopupManager::GetInstance()->ShowPopup1();
}

void InventoryScreen::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t value = 0;
    // Setup runs when the first argument reads as a number; another call name or an unreadable
    // argument is dropped without effect.
    if (call == cv::Str(CV_LIT(u"InventoryScreen.Setup")) && ScreenParts::ArgNumber(args, 0, value))
        Setup(value);
}

// --- Widgets ------------------------------------------------------------------------------------

void InventoryScreen::Awake()
{
    // Read once: a screen set up before its first activation keeps its tabs.
    if (equipmentTab != nullptr)
        return;
    VexraEngine::Transform* root = get_transform();
    // The layout is fixed by child order: child 0 of the root is the unit area, 1 the bag and 2
    // the storage. Reordering them in the prefab would bind the wrong widgets here, so the indices
    // and the prefab have to change together.
    VexraEngine::Transform* unitArea = P::Child(root, 0);
    unitListMarker = P::Named(unitArea, P::kUnitMarker);
    unitListRoot = P::Child(unitArea, 0);
    unitDetailPanel = P::Named(root, P::kUnitDetail);
    unitWrap = P::Part<NGUI::UIWrapContent>(P::Child(unitListRoot, 0));
    bagPanelRoot = P::Child(root, 1);
    bagPanel = P::Child(bagPanelRoot, 0);
    bagGrid = P::Child(bagPanel, 0);
    bagTabRow = P::Named(bagPanel, P::kTabRow);
    bagFooter = P::Named(bagPanel, P::kFooter);
    storagePanelRoot = P::Child(root, 2);
    storagePanel = P::Child(storagePanelRoot, 0);
    storageGrid = P::Child(storagePanel, 0);
    storageTabRow = P::Named(storagePanel, P::kTabRow);
    storageFooter = P::Named(storagePanel, P::kFooter);
    // The initializer fills the three fields and the array in one go. The array order matches the
    // tab indices 0, 1 and 2 that SwitchTab uses.
    InventoryTab* tabs[3] = {equipmentTab = cv::New<EquipmentTab>(), itemTab = cv::New<ItemTab>(),
                             materialTab = cv::New<MaterialTab>()};
    for (InventoryTab* tab : tabs)
    {
        // The three tabs get the same callbacks, which lead back to this screen and from there to
        // the current tab or the shared party toggle.
        tab->Init(unitArea, initialUnits, bagPanel, storagePanelRoot, cv::Bind<&InventoryScreen::OnEntryButton>(this),
                  cv::Bind<&InventoryScreen::OnApplyButton>(this), cv::Bind<&InventoryScreen::OnPartyToggle>(this));
        tab->partyMarker = unitListMarker;
    }
    // SwitchTab copies state out of currentTab, so there has to be one before the first switch. On
    // a first switch to tab 0 the equipment tab is both source and target.
    currentTab = equipmentTab;
    // The tab buttons switch by their tag.
    for (int32_t i = 0; i < bagTabRow->get_childCount(); ++i)
        if (auto* button = bagTabRow->GetChild(i)->GetComponent<NGUI::UIButton>(); P::IsLive(button))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&InventoryScreen::OnTabButton>(this));
}

VexraEngine::Transform* InventoryScreen::SellBar() { return P::Named(bagPanel, P::kSellBar); }

// --- Modes and tabs -------------------------------------------------------------------------------

void InventoryScreen::Setup(int32_t value)
{
    mode = value;
    RememberScreen(this);
    // The mode is stored first because ApplyMode reads it from the field.
    ApplyMode();
}

void InventoryScreen::ApplyMode()
{
    // Any other value leaves the panels as they are, although the field already holds it; Reopen
    // then opens nothing either.
    if (mode != 0 && mode != 1)
        return;
    const bool storage = mode == 1;
    P::Show(storagePanelRoot, storage);
    // The parent of the list root is the whole unit area, so the party marker found under it
    // disappears together with the list.
    P::Show(unitListRoot->get_parent(), !storage);
    cv::Ref(currentTab)->SetMode(storage);
}

void InventoryScreen::OnEnable()
{
    // The party list is rebuilt before the tab opens. The tab opened is the one in tabIndex, which
    // survives hiding, so the player returns to the tab they left.
    UnitRosterManager::get_Instance()->RebuildPartyUnitList(0, DataRecordSet::get_Instance()->GetLinkedValueIfSet());
    SwitchTab(tabIndex);
    // The tour starts on the first activation in guide 5: a later one (the popup shown again while
    // a step waits for its tap) would skip the waiting step.
    GameFieldManager* field = GameFieldManager::GetInstance();
    // guideStep leaves 0 with the first step, which is what keeps a second activation from
    // starting the tour again.
    if (field != nullptr && field->GetCurrentGuide() == kGuide && mode == 0 && guideStep == 0)
        RunGuideStep();
}

void InventoryScreen::OnDisable()
{
    if (MenuScreenManager* menus = MenuScreenManager::Current())
        menus->CloseAll();
    sellTotal = 0;
    // A fill stopped with the screen gives the input back.
    if (expRoutine != nullptr)
    {
        // A stopped routine never reaches its own last lines, so the field is cleared here and the
        // lock is released below.
        StopCoroutine(expRoutine);
        expRoutine = nullptr;
    }
    // Does nothing when no fill had taken the lock, so it can be called on each hide.
    UnlockInput();
}

void InventoryScreen::SwitchTab(int32_t index)
{
    // An index outside 0 to 2 is stored, but the tab object stays the same and is opened again.
    tabIndex = index;
    InventoryTab* tabs[3] = {equipmentTab, itemTab, materialTab};
    if (index >= 0 && index < 3)
    {
        // The copy has to come before currentTab moves on, as the old tab is the source.
        tabs[index]->CopyStateFrom(currentTab);
        currentTab = tabs[index];
    }
    currentTab->selectedKey = 0;
    currentTab->Open(bagFooter, SellBar(), unitItemPrefab.Get(), slotItemPrefab.Get());
    // Changing tabs ends marking: the flag is dropped, the multi-select widgets are put away and
    // the selection is emptied, so marks made in one tab do not carry over to the next.
    currentTab->multiSelect = false;
    currentTab->ExitMultiSelect(bagFooter, bagPanel);
    currentTab->ClearSelection();
}

void InventoryScreen::OnTabButton()
{
    // The tab index sits in the button's IntTag. Awake binds this handler to the live buttons of
    // the row, so a new tab button needs a tag, not a handler of its own.
    IntTag* tag = P::Part<IntTag>(P::ClickedButton());
    if (MenuScreenManager* menus = MenuScreenManager::Current())
        menus->CloseAll();
    SwitchTab(tag->get_Value());
}

// --- Forwarding handlers --------------------------------------------------------------------------

void InventoryScreen::RefreshCurrentTab() { cv::Ref(currentTab)->ResetView(); }

void InventoryScreen::OnShowInStorageButton()
{
    // The request goes to the item tab whichever tab is open; the view that gets reset is the
    // current tab's.
    itemTab->ShowFirstEntryAt(2, 1, true);
    cv::Ref(currentTab)->ResetView();
}

void InventoryScreen::OnShowInBagButton()
{
    itemTab->ShowFirstEntryAt(1, 0, true);
    cv::Ref(currentTab)->ResetView();
}

void InventoryScreen::OnTabAnimationDone() { cv::Ref(currentTab)->OnAnimationDone(); }
void InventoryScreen::OnRefreshStorageCounts() { cv::Ref(currentTab)->RefreshStorageCounts(); }
void InventoryScreen::OnRefreshBagCounts() { cv::Ref(currentTab)->RefreshBagCounts(); }
void InventoryScreen::OnUnitChanged() { cv::Ref(currentTab)->OnUnitChanged(selectedUnitKey); }
void InventoryScreen::OnApplyButton() { cv::Ref(currentTab)->ApplyToUnit(); }
void InventoryScreen::OnPartyButton() { cv::Ref(currentTab)->TogglePartyMember(); }
void InventoryScreen::OnSellConfirmButton() { cv::Ref(currentTab)->ConfirmSell(); }
void InventoryScreen::OnSelectAllButton() { cv::Ref(currentTab)->SelectAll(); }
bool InventoryScreen::IsMultiSelect() { return cv::Ref(currentTab)->IsMultiSelect(); }

void InventoryScreen::OnEntryButton()
{
    VexraEngine::Transform* button = P::ClickedButton();
    const int64_t id = P::TagId(button);
    // While the tab handles the pick, selectedEntryKey still holds the previous one. The new key
    // is stored afterwards, and step 3 of the tour looks it up to find the piece's slot.
    cv::Ref(currentTab)->OnEntryPicked(id, button);
    selectedEntryKey = id;
}

void InventoryScreen::OnExpandBagButton() { UserProfile::get_Instance()->OfferCapacityExpansion(tabIndex); }
void InventoryScreen::OnExpandStorageButton() { UserProfile::get_Instance()->OfferTierExpansion(tabIndex); }

void InventoryScreen::RefreshVisibleUnits()
{
    InventoryTab::RefreshUnitItems(unitWrap);
}

// --- Entry panels ---------------------------------------------------------------------------------

void InventoryScreen::ShowPickedEntry()
{
    // Opens the detail panel on the side where the entry lies: location 2 hides the storage panel
    // and opens panel 1, any other location hides the bag and opens panel 0. The matching close
    // handler brings the hidden side back.
    const int64_t id = P::TagId(P::ClickedButton());
    selectedEntryKey = id;
    // An empty slot has tag 0. The key is stored before this check, so tapping one also clears the
    // earlier pick.
    if (id == 0)
        return;
    // Materials (tab 2) are not looked up, so they keep this default and open on the bag side.
    int32_t location = 1;
    if (tabIndex == 1)
    {
        ListEntry* entry = ItemInventory::get_Instance()->FindEntry(id);
        // An entry that is gone opens nothing, and the panels stay visible because nothing has
        // been hidden yet.
        if (entry == nullptr)
            return;
        location = entry->get_SlotCode();
        selectedItemText = entry->get_Value() != nullptr ? entry->get_Value()->nameKey : cv::Str(cv::EmptyString());
    }
    else if (tabIndex == 0)
    {
        DataEntry* piece = UserStorage::get_Instance()->GetOrNull(id);
        if (piece == nullptr)
            return;
        location = piece->get_First()->code;
    }
    MenuScreenManager* menus = ScreenMenus();
    if (location != 2)
    {
        P::Show(bagPanel, false);
        P::Show(bagTabRow, false);
        menus->OpenPanel(0, id, cv::Bind<&InventoryScreen::OnBagPanelClosed>(this), 0, mode == 1);
        menus->SetFirstPanelButtons(false);
    }
    else
    {
        P::Show(storagePanel, false);
        P::Show(storageTabRow, false);
        menus->OpenPanel(1, id, cv::Bind<&InventoryScreen::OnStoragePanelClosed>(this), 0, mode == 1);
    }
}

void InventoryScreen::OnBagPanelClosed()
{
    selectedEntryKey = 0;
    // Closing the bag's detail panel takes panel 1, the storage side's, with it.
    ScreenMenus()->ClosePanelAt(1);
    P::Show(bagPanel, true);
    P::Show(bagTabRow, true);
    // The apply buttons are put away and the pending flag is dropped before the tab resets its
    // view.
    LeaveApplyMode();
    cv::Ref(currentTab)->ResetView();
}

void InventoryScreen::OnStoragePanelClosed()
{
    selectedEntryKey = 0;
    P::Show(storagePanel, true);
    P::Show(storageTabRow, true);
    LeaveApplyMode();
    cv::Ref(currentTab)->ResetView();
}

void InventoryScreen::LeaveApplyMode()
{
    // A pending flag counts only while its own tab is open: with tab 0 showing and just
    // itemRefreshPending set, the method returns and the flag stays. At most one of the two locals
    // can be true, which is why the code below needs just one else branch.
    const bool equipment = tabIndex == 0 && equipRefreshPending;
    const bool item = tabIndex == 1 && itemRefreshPending;
    if (!equipment && !item)
        return;
    VexraEngine::Transform* wrap = unitWrap->get_transform();
    // Inactive children are reset too. NGUI's wrap content reuses its children for other rows, so
    // one left out could come back with the apply button still showing.
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
    {
        VexraEngine::Transform* content = P::Child(wrap->GetChild(i), 0);
        P::Show(P::Named(content, P::kApply), false);
        P::Show(P::Named(content, P::kMain), true);
        if (equipment)
            P::Show(P::Named(content, P::kParty), true);
        else
        {
            P::Show(P::Named(content, P::kStats), true);
            P::Show(P::Named(content, P::kLevelPanel), false);
        }
    }
    if (equipment)
    {
        equipRefreshPending = false;
        ScreenMenus()->SetFirstPanelMarker(false);
    }
    else
    {
        itemRefreshPending = false;
        ScreenMenus()->SetFirstPanelButtons(true);
    }
    // The picked unit is forgotten only when an apply mode was really left, as the early return
    // above skips this line.
    selectedUnitKey = 0;
}

void InventoryScreen::BackToUnitList()
{
    P::Show(unitListRoot, true);
    P::Show(unitDetailPanel, false);
    selectedUnitKey = 0;
    MenuScreenManager* menus = ScreenMenus();
    menus->SetFirstPanelButtons(false);
    // With panel 0 still open the pending equip choice is dropped, and the tab is told 0, which
    // stands for no unit.
    if (menus->IsPanelActive(0))
    {
        equipRefreshPending = false;
        cv::Ref(currentTab)->OnUnitChanged(0);
    }
}

// --- Party and unit popups ------------------------------------------------------------------------

void InventoryScreen::OnPartyToggle()
{
    // While a piece or an item waits for a unit to be applied to, a tap must not change the party.
    if (equipRefreshPending || itemRefreshPending)
        return;
    // The toggle sits two levels below the unit item whose tag is the unit key. Moving the button
    // in the prefab changes the number needed here.
    InventoryTab::ToggleParty(P::TagId(P::ClickedAncestor(2)));
}

void InventoryScreen::OpenUnitPopup()
{
    const int64_t id = P::TagId(P::ClickedAncestor(2));
    // A tag of -1 opens no popup.
    if (id != -1)
        PopupManager::GetInstance()->ShowPopup2(id);
}

void InventoryScreen::OpenUnitPopupNested()
{
    // Same as OpenUnitPopup, for a button one level deeper under its unit item.
    const int64_t id = P::TagId(P::ClickedAncestor(3));
    if (id != -1)
        PopupManager::GetInstance()->ShowPopup2(id);
}

int32_t InventoryScreen::GetSelectedUnitIndex()
{
    // The result is a position in the party list, counting empty places. With the list {A, null,
    // B} and B selected it is 2. A unit outside the party gives -1.
    cv::List<CharacterUnitModel*>* party = UnitRosterManager::get_Instance()->GetPartyUnitList();
    for (int32_t i = 0; i < party->get_Count(); ++i)
        if ((*party)[i] != nullptr && (*party)[i]->GetUnitKey() == selectedUnitKey)
            return i;
    return -1;
}

void InventoryScreen::SetPartyMark(VexraEngine::Transform* item, bool shown)
{
    P::Show(P::Named(P::Named(P::Child(item, 0), P::kParty), P::kMark), shown);
}

// --- The screen's sale list -----------------------------------------------------------------------

void InventoryScreen::OnSellModeButton()
{
    VexraEngine::Transform* button = P::ClickedButton();
    InventoryTab* tab = cv::Ref(currentTab);
    tab->ToggleMultiSelect(bagFooter, bagPanel);
    // The tab has already flipped its flag, so multiSelect is the new state here, and the button's
    // second child shows exactly while marking is on.
    P::Show(P::Child(button, 1), tab->multiSelect);
    if (!tab->multiSelect)
        ClearSellMarks();
}

void InventoryScreen::ClearSellMarks()
{
    // Both grids are cleared, whichever tab or mode is open. A child with too few children to hold
    // a check mark at kSlotCheck is skipped, since GetChild would fail on it.
    for (VexraEngine::Transform* grid : {bagGrid, storageGrid})
        for (int32_t i = 0; i < grid->get_childCount(); ++i)
            if (grid->GetChild(i)->get_childCount() > P::kSlotCheck)
                P::Show(grid->GetChild(i)->GetChild(P::kSlotCheck), false);
    sellKeys->Clear();
    sellTotal = 0;
    P::SetText(P::Child(P::Named(bagPanel, P::kTotalPanel), 0), cv::DecimalText(0));
}

void InventoryScreen::CancelSellMode()
{
    // This has to come first: it writes 0 into the total label, which is then replaced below by
    // the idle text.
    ClearSellMarks();
    P::Show(P::Child(SellBar(), 1), false);
    VexraEngine::Transform* total = P::Named(bagPanel, P::kTotalPanel);
    P::Show(total, false);
    P::SetText(P::Child(total, 0), P::Text(P::kTotalIdle));
    // The material tab goes without the bag footer here.
    if (tabIndex != 2)
        P::Show(bagFooter, true);
}

void InventoryScreen::SendSellRequest()
{
    if (tabIndex == 2)
    {
        MessageBoxManager::ShowMessageKey(P::Text(P::kMaterialsUnsellableKey));
        return;
    }
    // Items are checked before anything is sent, and one bad entry stops the whole sale: with
    // three keys of which the second has value 0, the message appears, no request goes out and the
    // marks stay for the player to correct. Equipment has no such check.
    if (tabIndex == 1)
        for (int64_t id : *sellKeys)
        {
            ListEntry* entry = ItemInventory::get_Instance()->FindEntry(id);
            if (entry == nullptr || entry->get_Value() == nullptr || entry->get_Value()->value <= 0)
            {
                MessageBoxManager::ShowMessageKey(P::Text(P::kCannotSellKey));
                return;
            }
        }
    auto* record = cv::New<UserValueRecord>();
    record->SetA(tabIndex == 0 ? EquipmentTab::kSaleRequest : ItemTab::kSaleRequest);
    // The keys are turned into text now, so clearing sellKeys in the answer handlers does not
    // alter what was sent.
    record->SetB(JsonUtil::Serialize(sellKeys));
    // Success and failure both clear the marks; only success also resets the tab's view, as only
    // then the stock may have changed.
    RewardManager::get_Instance()->SendUserAction(record, RequestListener::FromLambda([self = this](ServerRequest*) {
                                                      cv::Ref(self->currentTab)->ResetView();
                                                      self->ClearSellMarks();
                                                  }),
                                                  RequestListener::FromLambda([self = this](ServerRequest*) { self->ClearSellMarks(); }),
                                                  1);
}

void InventoryScreen::ReopenTab()
{
    // Opens the current tab again without what SwitchTab does around it: no state is copied and
    // the selection is left alone.
    equipRefreshPending = false;
    cv::Ref(currentTab)->Open(bagFooter, SellBar(), unitItemPrefab.Get(), slotItemPrefab.Get());
}

// --- Guided tour ----------------------------------------------------------------------------------

void InventoryScreen::RunGuideStep()
{
    // Each step stores the number of the following one before it shows its page, because the page
    // calls this same method to go on. Set afterwards, a callback arriving during the call would
    // repeat the step.
    GameFieldManager* field = GameFieldManager::GetOrCreateInstance();
    auto* next = cv::Bind<&InventoryScreen::RunGuideStep>(this);
    switch (guideStep)
    {
    case 0:
        guideStep = 1;
        field->Show(kGuide, 1, nullptr, next);
        return;
    case 1:
        // The hint at the equipment tab is needed only when another tab is open. With tab 0
        // already showing, step 1 falls through and points at the first bag slot at once.
        if (tabIndex != 0)
        {
            guideStep = 2;
            field->Show(kGuide, 2, P::Child(bagTabRow, 0), next);
            return;
        }
        [[fallthrough]];
    case 2:
        guideStep = 3;
        field->Show(kGuide, 3, P::Child(P::Child(bagPanel, 0), 0), next);
        return;
    case 3:
    {
        // The step is already advanced when one of the checks below returns, so the next call goes
        // on to close the guide instead of trying to point again.
        guideStep = 4;
        units = UnitRosterManager::get_Instance()->GetPartyUnitList();
        DataEntry* piece = UserStorage::get_Instance()->GetOrNull(selectedEntryKey);
        if (units->get_Count() == 0 || currentTab != equipmentTab || piece == nullptr)
            return;
        // The piece's type doubles as the child index of its slot in the unit's slot row.
        const int32_t slot = piece->get_Type();
        VexraEngine::Transform* items = P::Child(unitListRoot, 0);
        VexraEngine::Transform* last = nullptr;
        // Hidden items are passed over, so the last active child in child order is pointed at:
        // with five children of which the last two are hidden, that is the third.
        for (int32_t i = 0; i < items->get_childCount(); ++i)
            if (items->GetChild(i)->get_gameObject()->get_activeInHierarchy())
                last = items->GetChild(i);
        if (last == nullptr)
            return;
        field->Show(kGuide, 4, P::Child(P::Named(P::Child(last, 0), P::kSlotRow), slot), next);
        return;
    }
    case 4:
        guideStep = 5;
        field->CloseGuide(kGuide, 5, nullptr, nullptr, true);
        return;
    default: ++guideStep; return;
    }
}

// --- The exp bar ----------------------------------------------------------------------------------

namespace
{
// Fills the bar across several levels as one distance. From level 5 at 0.2 to level 8 at 0.6 it is
// 0.6 + 3 - 0.2 = 3.4 bars, so over 0.5 seconds the speed is 6.8 bars per second. Without any
// distance to cover the loop is skipped and the bar goes straight to its target.
cv::Coroutine ExpBarSteps(InventoryScreen* screen, VexraEngine::Transform* levelPanel, CharacterUnitModel* unit,
                          int32_t levelAfter, int32_t levelsLeft, float current, float target, float duration)
{
    // The item can be destroyed between two frames; the held reference is asked after each yield
    // before the panel is touched again.
    cv::Ref<VexraEngine::Transform> held(levelPanel);
    auto* bar = P::Part<NGUI::UIProgressBar>(P::Child(levelPanel, 1));
    bar->set_value(current);
    const float speed = (target + static_cast<float>(levelsLeft) - current) / duration;
    while (current < target + static_cast<float>(levelsLeft))
    {
        current += speed * VexraEngine::Time::get_deltaTime();
        // A wrap takes 1 off both current and levelsLeft, so the distance still to go stays the
        // same. In the example the first wrap leaves 2 levels, and the label shows 8 - 2 = 6.
        if (current > 1.0f && levelsLeft > 0)
        {
            current -= 1.0f;
            --levelsLeft;
            P::SetText(P::Child(levelPanel, 0),
                       cv::ConcatParts({P::Text(P::kLevelPrefix), cv::DecimalText(int64_t{levelAfter} - levelsLeft),
                                        P::Text(P::kSeparator), cv::DecimalText(unit->GetLevelCap())}));
        }
        // A long frame can leave current above 1 even after a wrap, so the bar is held at full.
        bar->set_value(std::min(current, 1.0f));
        co_yield nullptr;
        // The unit item went away with the list: the fill ends and the input comes back.
        if (held.IsNull())
        {
            screen->expRoutine = nullptr;
            screen->UnlockInput();
            co_return;
        }
    }
    // The last frame usually overshoots, for example to 0.65 with a target of 0.6; this sets the
    // exact end.
    bar->set_value(target);
    P::Show(P::Child(levelPanel, 2), true);
    // Cleared before the tab is told, so that nothing reached from there tries to stop a routine
    // that is already ending. The input stays locked until the tab has reacted.
    screen->expRoutine = nullptr;
    cv::Ref(screen->currentTab)->OnAnimationDone();
    screen->UnlockInput();
}
}  // namespace

void InventoryScreen::UnlockInput()
{
    // Only a lock this screen took is given back; one set by other code is left alone.
    if (!inputLocked)
        return;
    // The flag is cleared even when the scene manager is gone, so a later fill can lock again.
    inputLocked = false;
    if (GameSceneManager* scenes = GameSceneManager::GetExisting(); P::IsLive(scenes))
        scenes->SetUiLock(false);
}

void InventoryScreen::PlayExpGain(CharacterUnitModel* unit, int32_t levelBefore, int32_t levelAfter, float fromFraction,
                                  float toFraction)
{
    // The picked unit wins over the argument, and the key stays 0 when there is neither.
    const int64_t key = selectedUnitKey != 0 ? selectedUnitKey : unit != nullptr ? unit->GetUnitKey() : 0;
    GameLog::Info(cv::Format(CV_LIT(u"Inventory: unit {0} level {1} to {2}"), key, levelBefore, levelAfter));
    // A coroutine cannot start on an inactive object. This and the checks below return before the
    // lock is taken, so there is nothing to undo.
    if (key == 0 || !get_gameObject()->get_activeInHierarchy())
        return;
    VexraEngine::Transform* wrap = unitWrap->get_transform();
    VexraEngine::Transform* item = nullptr;
    for (int32_t i = 0; i < wrap->get_childCount() && item == nullptr; ++i)
    {
        VexraEngine::Transform* child = wrap->GetChild(i);
        // A hidden child may still carry the tag of a unit it showed earlier, so only active ones
        // are compared.
        if (child->get_gameObject()->get_activeInHierarchy() && P::TagId(child) == key)
            item = child;
    }
    if (item == nullptr)
        return;
    // Looked up by key instead of taking the argument, which can be a different unit when one is
    // picked. The routine reads the level cap from it.
    CharacterUnitModel* shown = UnitRosterManager::get_Instance()->TryGet(key);
    if (shown == nullptr)
        return;
    VexraEngine::Transform* levelPanel = P::Named(P::Child(item, 0), P::kLevelPanel);
    // The routine shows this child again once the fill is done.
    P::Show(P::Child(levelPanel, 2), false);
    // A new fill replaces a running one and takes over its lock: inputLocked is still true, so the
    // lock is not requested a second time.
    if (expRoutine != nullptr)
        StopCoroutine(expRoutine);
    if (!inputLocked)
    {
        inputLocked = true;
        if (GameSceneManager* scenes = GameSceneManager::GetExisting(); P::IsLive(scenes))
            scenes->SetUiLock(true);
    }
    // A level count that went down or jumped past any cap is bounded to what the bar can show.
    const int32_t levels = std::clamp(levelAfter - levelBefore, 0, 1000);
    // Fractions outside 0 to 1 are cut to the range of the bar, so 1.3 becomes 1.0.
    expRoutine = StartCoroutine(PlayRoutine::Make(ExpBarSteps(this, levelPanel, shown, levelAfter, levels,
                                                              std::clamp(fromFraction, 0.0f, 1.0f),
                                                              std::clamp(toFraction, 0.0f, 1.0f), kExpFillSeconds)));
}
}  // namespace Game
