/*
 * Drives the item side of the inventory screen: it fills the bag and storage grids, opens a picked
 * item's panel, lists the units that can take it and uses it on the clicked one. State flows
 * through selectedKey: ShowEntry sets it, Refresh filters eligibleUnits by it, OnInitializeItem
 * indexes that list, and BindUnitStats and ApplyToUnit look the item up again from the key. A key
 * of 0 means no pick. The grids share m_Binding, so each count refresh must point it at its own
 * list before FillGrid calls BindSlot.
 */
#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Inventory/InventoryParts.h"
#include "Game/UI/Screens/Inventory/InventoryTab.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
namespace P = InventoryParts;

namespace
{
ItemInventory* Items() { return ItemInventory::get_Instance(); }
MenuScreenManager* ItemMenus() { return MenuScreenManager::GetInstance(); }
ItemRecord* RowOf(ListEntry* entry) { return entry != nullptr ? entry->get_Value() : nullptr; }
// A missing entry, a missing row and a row worth 0 all come out as 0, so callers can pass a failed
// lookup straight in and have it refused as unsellable.
int64_t SaleValueOf(ListEntry* entry) { return RowOf(entry) != nullptr ? RowOf(entry)->value : 0; }
}  // namespace

ItemTab::ItemTab() : eligibleUnits(cv::New<Units>()), selectedMasterKey(cv::EmptyString()) {}

// The number is the position in the array plus one, not the digits in the key: item_category_03
// stands first and gives 1, item_category_01 gives 2. A null entry or row gives 0, the same as an
// unknown key, and OnBagClosed relies on that when nothing is selected.
int32_t ItemTab::EffectKind(ListEntry* entry)
{
    ItemRecord* row = RowOf(entry);
    if (row == nullptr)
        return 0;
    const char16_t* kinds[] = {kLevelBandKind, kStatAKind, kStatBKind, kAnyStateKind};
    for (int32_t i = 0; i < 4; ++i)
        if (row->categoryKey == P::Text(kinds[i]))
            return i + 1;
    return 0;
}

// Kind 1 needs state 0 and a band equal to value, so value 3 takes band 3 only, not 2 or 4. Kinds
// 2 and 3 need a stat strictly below its computed maximum: 70 of 100 passes, 100 of 100 does not.
// In the special scene they also need state exactly 0, elsewhere any state from 0 up. Without a
// scene manager the normal rule applies.
bool ItemTab::PassesFilter(int32_t kind, CharacterUnitModel* unit, int32_t value)
{
    const int32_t state = unit->GetState();
    GameSceneManager* scenes = GameSceneManager::GetExisting();
    const bool specialMode = scenes != nullptr && scenes->currentSceneName == P::Text(P::kFullBarsMode);
    switch (kind)
    {
    case 1: return state == 0 && unit->GetBand() == value;
    case 2:
    case 3:
        if (specialMode ? state != 0 : state < 0)
            return false;
        return kind == 2 ? unit->GetCurrentStatA() < unit->ComputeStatA() : unit->GetCurrentStatB() < unit->ComputeStatB();
    case 4: return state != 2;
    default: return true;
    }
}

ListEntry* ItemTab::SelectedItem() { return selectedKey > 0 ? Items()->FindEntry(selectedKey) : nullptr; }

bool ItemTab::CanSelect(int64_t id) { return SaleValueOf(Items()->FindEntry(id)) > 0; }

void ItemTab::ToggleSelect(int64_t id, VexraEngine::Transform* slot)
{
    if (id < 1)
        return;
    // Only an id that is not yet marked is tested, so one already in the selection reaches the
    // base toggle without the refusal message.
    if (!selection->Contains(id) && !CanSelect(id))
    {
        MessageBoxManager::ShowMessageKey(P::Text(P::kCannotSellKey));
        return;
    }
    InventoryTab::ToggleSelect(id, slot);
}

int64_t ItemTab::GetValue(int64_t id)
{
    // Asking for a value is not silent: a value of 0 also shows the cannot-sell message.
    const int64_t value = SaleValueOf(Items()->FindEntry(id));
    if (value == 0)
        MessageBoxManager::ShowMessageKey(P::Text(P::kCannotSellKey));
    return value;
}

int32_t ItemTab::GetRequestCode()
{
    // The whole selection is tested again before a sale, and one unsellable or vanished entry
    // refuses all of it: with three marked and the second worth 0, the result is -1, the base's
    // code for no request.
    for (int64_t id : *selection)
        if (SaleValueOf(Items()->FindEntry(id)) <= 0)
        {
            MessageBoxManager::ShowMessageKey(P::Text(P::kCannotSellKey));
            return -1;
        }
    return kSaleRequest;
}

void ItemTab::SetMode(bool mode)
{
    applyMode = mode;
    ShowStorageSide(mode);
}

// --- Counts and slots -----------------------------------------------------------------------------

void ItemTab::RefreshBagCounts()
{
    InventoryTab::RefreshBagCounts();
    // The list is sorted before it is fetched and bound, because BindSlot addresses entries by
    // position.
    Items()->SortSlot1();
    cv::List<ListEntry*>* bag = Items()->GetListBySlot(1);
    m_Binding = bag;
    // Capacity, not the entry count, decides how many slots are shown: 12 entries in a capacity of
    // 50 give 50 slots, 38 of them cleared. A negative capacity counts as 0.
    const int32_t capacity = std::max(0, UserProfile::get_Instance()->GetCapacityB());
    VexraEngine::Transform* grid = P::Child(bagPanel, 0);
    // Resets the icon variant on the slots that already exist, before FillGrid binds them; slots
    // that FillGrid makes afterwards are not visited.
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
        if (auto* icon = P::Child(grid->GetChild(i), P::kSlotIcon)->GetComponent<NGUI::UISprite>(); P::IsLive(icon))
            icon->SetVariantB(false);
    FillGrid(grid, capacity, bag->get_Count(), false);
    P::SetText(P::Child(P::Named(bagPanel, P::kFooter), 0), CountText(bag->get_Count(), capacity));
}

void ItemTab::RefreshStorageCounts()
{
    InventoryTab::RefreshStorageCounts();
    Items()->SortSlot2();
    cv::List<ListEntry*>* storage = Items()->GetListBySlot(2);
    m_Binding = storage;
    const int32_t capacity = std::max(0, UserProfile::GetTierCapacityB());
    FillGrid(P::Child(storagePanel, 0), capacity, storage->get_Count(), true);
    P::SetText(P::Child(P::Named(storagePanel, P::kFooter), 0), CountText(storage->get_Count(), capacity));
}

void ItemTab::BindSlot(VexraEngine::Transform* slot, int32_t index, int32_t count)
{
    // Slots are reused between refreshes, so one past the last entry must be cleared or it would
    // keep showing its former item. The check against the list itself covers a count that no
    // longer matches it.
    if (index >= count || m_Binding == nullptr || index >= m_Binding->get_Count())
    {
        ClearSlot(slot);
        return;
    }
    ListEntry* entry = (*m_Binding)[index];
    BindPlainSlot(slot, entry->get_UniqueId(), RowOf(entry) != nullptr ? RowOf(entry)->displayKey : cv::Str(cv::EmptyString()),
                  entry->get_Count(), IsNew(Items(), entry->get_UniqueId()));
}

// --- Showing an item ------------------------------------------------------------------------------

void ItemTab::ShowEntry(int64_t id)
{
    if (id == 0)
        return;
    selectedKey = id;
    ListEntry* entry = Items()->FindEntry(id);
    if (entry == nullptr)
        return;
    isSimpleItem = EffectKind(entry) == 0;
    // Remembers which item was picked apart from its entry id, so that ShowFirstEntryAt can find
    // another entry of the same item once this one is used up.
    selectedMasterKey = RowOf(entry) != nullptr ? RowOf(entry)->nameKey : cv::Str(cv::EmptyString());
    const bool inStorage = entry->get_SlotCode() == 2;
    MenuScreenManager* menus = ItemMenus();
    VexraEngine::Transform* bagSibling = P::Child(bagPanel->get_parent(), 1);
    // In apply mode both sides are on screen, so the panel opens over the side holding the item
    // and each side has its own close callback.
    if (applyMode)
    {
        OpenInApplyMode(inStorage, id,
                        inStorage ? cv::Bind<&ItemTab::OnStorageClosed>(this) : cv::Bind<&ItemTab::OnBagClosed>(this));
        return;
    }
    P::Show(bagPanel, false);
    P::Show(storagePanel, false);
    // Outside apply mode the storage side is not shown, so a storage item also closes through
    // OnBagClosed, which brings the bag back.
    if (inStorage)
        menus->OpenPanel(1, id, cv::Bind<&ItemTab::OnBagClosed>(this), 0, false);
    else
    {
        P::Show(bagSibling, false);
        menus->OpenPanel(0, id, cv::Bind<&ItemTab::OnBagClosed>(this), selectedKey, false);
        if (!isSimpleItem)
            menus->SetFirstPanelButtons(true);
    }
    // The unit list is rebuilt for the new pick only while panel 1 is closed; selectedKey is
    // already set here, and Refresh filters by it.
    if (!menus->IsPanelActive(1))
    {
        SetListShown();
        units = ListedUnits();
        if (selectedKey > 0)
            Refresh(false);
    }
}

// Here location is the slot code to search and side is the panel to open. It depends on
// selectedMasterKey from the last ShowEntry, which the close callbacks empty. If no entry of that
// item is left there, all panels close and selectedKey stays as it was.
void ItemTab::ShowFirstEntryAt(int32_t location, int32_t side, bool keepOpen)
{
    MenuScreenManager* menus = ItemMenus();
    if (Items()->CountByKeyAndSlot(location, selectedMasterKey) <= 0)
    {
        menus->CloseAll();
        return;
    }
    ListEntry* entry = Items()->FindByKeyAndSlot(location, selectedMasterKey);
    if (entry == nullptr)
    {
        menus->CloseAll();
        return;
    }
    selectedKey = entry->get_UniqueId();
    if (side == 1)
        menus->OpenPanel(1, selectedKey, cv::Bind<&ItemTab::OnStorageClosed>(this), 0, keepOpen);
    else
        menus->OpenPanel(0, selectedKey, cv::Bind<&ItemTab::OnBagClosed>(this), 0, keepOpen);
    if (!keepOpen)
        menus->SetFirstPanelButtons(!isSimpleItem);
}

// --- The unit list --------------------------------------------------------------------------------

void ItemTab::Refresh(bool allowScroll)
{
    // The callback is hooked before anything is shown, so that the items are bound by this tab's
    // OnInitializeItem.
    HookItemCallback();
    if (applyMode)
    {
        unitWrap->ShowFirstItems(0);
        unitWrap->RepositionChildren();
        return;
    }
    units = ListedUnits();
    eligibleUnits->Clear();
    ListEntry* entry = nullptr;
    if (selectedKey > 0)
    {
        entry = SelectedItem();
        if (entry == nullptr)
        {
            unitWrap->ShowFirstItems(units->get_Count());
            unitWrap->RepositionChildren();
            return;
        }
    }
    const int32_t kind = entry != nullptr ? EffectKind(entry) : 0;
    // Only kind 1 reads this value, as the band a unit must have.
    const int32_t value = entry != nullptr && RowOf(entry) != nullptr ? RowOf(entry)->amount : 0;
    // Units of negative state are dropped here for every kind, even those PassesFilter would
    // accept, such as kind 4. With no item picked the state is the only test.
    for (CharacterUnitModel* unit : *units)
        if (unit->GetState() >= 0 && (entry == nullptr || PassesFilter(kind, unit, value)))
            eligibleUnits->Add(unit);
    const int32_t eligible = eligibleUnits->get_Count();
    // The marker position is a count, which works because filtering keeps the order of
    // ListedUnits, where party members come first outside profile state 3.
    PlacePartyMarker(CountInParty(eligibleUnits));
    // Scrolling needs more than four units: four stay fixed, five scroll if the caller allows it.
    SetListState(true, eligible, entry != nullptr ? P::Localized(P::kNoUnitKey) : cv::Str(cv::EmptyString()),
                 eligible > 4 && allowScroll);
    ShowApplyButtons(entry != nullptr && !isSimpleItem);
    dirty = false;
}

void ItemTab::OnInitializeItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    if (applyMode)
    {
        P::Show(item->get_transform(), false);
        return;
    }
    // An index outside the list becomes a null unit, so a recycled item beyond the end does not
    // read past eligibleUnits.
    CharacterUnitModel* unit =
        realIndex >= 0 && realIndex < eligibleUnits->get_Count() ? (*eligibleUnits)[realIndex] : nullptr;
    InventoryTab::BindUnitItem(item->get_transform(), unit, realIndex);
}

void ItemTab::BindUnitStats(VexraEngine::Transform* stats, VexraEngine::Transform* levelPanel,
                            VexraEngine::Transform* slotRow, VexraEngine::Transform* applyButton,
                            VexraEngine::Transform* mainButton)
{
    ListEntry* entry = SelectedItem();
    if (entry == nullptr)
    {
        InventoryTab::BindUnitStats(stats, levelPanel, slotRow, applyButton, mainButton);
        P::Show(mainButton, true);
        return;
    }
    P::Show(slotRow, false);
    P::Show(mainButton, isSimpleItem);
    P::Show(applyButton, !isSimpleItem);
    // The unit is identified by the tag above the stats widget, so the unit item must carry its
    // tag before this runs.
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(P::TagIdAbove(stats));
    if (unit == nullptr || unit->get_UnitData() == nullptr)
        return;
    const int32_t kind = EffectKind(entry);
    if (kind == 2)
    {
        // The unit's bond points against the last level's threshold.
        CharacterBondManager* bonds = CharacterBondManager::get_Instance();
        const int32_t characterId = unit->GetMasterId();
        const int32_t points = bonds->GetBondPoints(characterId);
        auto* rows = MasterDataRegistry::get_Instance()->get_ThresholdTableB()->GetAll();
        // The last row serves as the full mark, which assumes the table is in ascending order. An
        // empty table gives 0, and the bar then shows 0 instead of dividing by it.
        const int32_t limit = rows->get_Count() > 0 ? (*rows)[rows->get_Count() - 1]->points : 0;
        P::Show(levelPanel, true);
        P::SetText(P::Child(levelPanel, 0),
                   Localization::Get(cv::ConcatParts({P::Text(CharacterBondManager::LevelKeyPrefix),
                                                      cv::DecimalText(bonds->GetLevelIndex(points))})));
        P::Part<NGUI::UIProgressBar>(P::Child(levelPanel, 1))
            ->set_value(limit > 0 ? std::clamp(static_cast<float>(points) / static_cast<float>(limit), 0.0f, 1.0f) : 0.0f);
        P::SetText(P::Child(levelPanel, 2), cv::Format(P::Text(P::kPointsFormat), points, limit));
        P::Show(stats, false);
        return;
    }
    if (kind == 1)
    {
        const int32_t level = unit->GetLevel(), cap = unit->GetLevelCap();
        const int32_t xp = unit->get_UnitData()->xp;
        const int32_t here = unit->GetExpForLevel(level), next = unit->GetExpForLevel(level + 1);
        P::Show(levelPanel, true);
        auto* bar = P::Part<NGUI::UIProgressBar>(P::Child(levelPanel, 1));
        if (level < cap)
        {
            // The label names the next level and the experience still missing: at level 10 with
            // 1200 points and 1500 needed for level 11, it shows 11 and 300. The sums are widened
            // to 64 bits first so they cannot overflow.
            P::SetText(P::Child(levelPanel, 0),
                       cv::ConcatParts({Localization::Format(P::Text(P::kToLevelKey), int64_t{level} + 1), P::Text(P::kSeparator),
                                        cv::DecimalText(int64_t{next} - xp)}));
            bar->set_value(std::clamp(unit->GetLevelProgress(), 0.0f, 1.0f));
        }
        else
        {
            P::SetText(P::Child(levelPanel, 0), P::Localized(P::kMaximumKey));
            bar->set_value(1.0f);
        }
        P::SetText(P::Child(levelPanel, 2), cv::Format(P::Text(P::kPointsFormat), int64_t{xp} - here, next));
        P::Show(stats, false);
        return;
    }
    // Kinds 0, 3 and 4 use the base's stat view. The two buttons are written after the base call
    // so that these states are the final ones.
    InventoryTab::BindUnitStats(stats, levelPanel, slotRow, applyButton, mainButton);
    P::Show(mainButton, isSimpleItem);
    P::Show(applyButton, !isSimpleItem);
}

// --- Using an item ------------------------------------------------------------------------------

void ItemTab::ApplyToUnit()
{
    // The unit comes from the clicked button, so this must run from that button's click.
    const int64_t unitId = P::TagIdAbove(P::ClickedButton());
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitId);
    if (unit == nullptr)
        return;
    // The state is tested again because it may have changed since Refresh built the list.
    if (unit->GetState() < 0)
    {
        MessageBoxManager::ShowMessageKey(P::Text(P::kCannotUseNowKey));
        return;
    }
    ListEntry* entry = SelectedItem();
    if (entry == nullptr)
        return;
    Items()->UseItem(entry, 1, unitId);
    // Only the entry id is dropped. selectedMasterKey stays, since OnAnimationDone uses it to open
    // the next entry of the same item.
    selectedKey = 0;
    eligibleUnits->Clear();
}

// The id is looked up as an item, not a unit. In apply mode it decides which side's panel opens,
// while the panel's content comes from selectedKey.
void ItemTab::OnUnitChanged(int64_t id)
{
    ListEntry* entry = Items()->FindEntry(id);
    if (entry == nullptr)
        return;
    MenuScreenManager* menus = ItemMenus();
    if (applyMode)
    {
        if (entry->get_SlotCode() == 1)
        {
            P::Show(bagPanel, false);
            menus->OpenPanel(0, selectedKey, cv::Bind<&ItemTab::OnBagClosed>(this), 0, true);
            menus->SetFirstPanelButtons(false);
        }
        else
        {
            P::Show(storagePanel, false);
            menus->OpenPanel(1, selectedKey, cv::Bind<&ItemTab::OnStorageClosed>(this), 0, true);
        }
        return;
    }
    const bool simple = EffectKind(entry) == 0;
    menus->SetFirstPanelButtons(!simple);
    ShowApplyButtons(!simple);
    const bool levelBand = EffectKind(entry) == 1;
    VexraEngine::Transform* wrap = unitWrap->get_transform();
    // Switches the existing unit items in place between level panel and stats; no unit is bound
    // again here.
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
    {
        VexraEngine::Transform* content = P::Child(wrap->GetChild(i), 0);
        P::Show(P::Named(content, P::kLevelPanel), levelBand);
        P::Show(P::Named(content, P::kStats), !levelBand);
    }
}

void ItemTab::OnAnimationDone()
{
    // Must come before Refresh: it selects the next bag entry of the item just used, and Refresh
    // filters the units by that. If none is left, the key stays 0 after ApplyToUnit and the list
    // shows units without an item filter.
    ShowFirstEntryAt(1, 0, false);
    ResetView();
    Refresh(true);
}

// --- Close callbacks ------------------------------------------------------------------------------

void ItemTab::OnBagClosed()
{
    // Read before the key is cleared, because SelectedItem finds the item through selectedKey.
    const bool effectItem = EffectKind(SelectedItem()) != 0;
    selectedKey = 0;
    P::Show(bagPanel, true);
    if (!applyMode && !ItemMenus()->IsPanelActive(1))
    {
        Refresh(false);
        P::Show(unitArea, true);
        // Has to follow Refresh, which itself sets the list state to shown and would undo this.
        if (effectItem)
            SetListState(false, 0, cv::EmptyString(), true);
    }
    selectedMasterKey = cv::EmptyString();
    // Binds the bag again, so that counts and new badges changed while the panel was open are
    // shown.
    RefreshBagCounts();
}

void ItemTab::OnStorageClosed()
{
    // Emptying the item key afterwards ends the search for further entries of that item until
    // ShowEntry sets it again.
    RestoreSides();
    selectedMasterKey = cv::EmptyString();
}
}  // namespace Game
