/*
 * Shows the player's equipment pieces in the bag and storage grids, lists the units that can wear
 * the selected piece and puts it on one of them. A refresh sorts a list, stores it in m_Binding
 * and fills the grid, whose cells BindSlot reads from that field. ShowEntry records the tapped
 * piece in selectedKey; Refresh then narrows the unit list by it, and the equip steps look the
 * piece up again by that key. ApplyToUnit or ConfirmEquip leads to Equip, which either waits for
 * the server's answer in OnEquipped or applies the change locally. Both ways end in AfterEquip,
 * which clears the selection.
 */
#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Inventory/InventoryParts.h"
#include "Game/UI/Screens/Inventory/InventoryTab.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
namespace P = InventoryParts;

namespace
{
MenuScreenManager* EquipMenus() { return MenuScreenManager::GetInstance(); }
UserStorage* Store() { return UserStorage::get_Instance(); }

// These readers accept a null entry or a missing half and give 0, so sorting and binding need no
// null tests of their own.
int32_t RarityOf(DataEntry* entry) { return entry != nullptr && entry->get_Second() != nullptr ? entry->get_Second()->rarity : 0; }
int32_t LevelOf(DataEntry* entry) { return entry != nullptr && entry->get_Second() != nullptr ? entry->get_Second()->level : 0; }
int64_t UidOf(DataEntry* entry) { return entry != nullptr && entry->get_First() != nullptr ? entry->get_First()->uid : 0; }
// A null or invalid entry reads as unlocked (0). Callers treat a value above 0 as locked.
int32_t LockOf(DataEntry* entry) { return entry != nullptr && entry->IsValid() ? entry->GetFirstMark() : 0; }
// Unlike the readers above, this one needs a non-null entry; only a missing second half falls back
// to the empty string.
cv::Str IconOf(DataEntry* entry) { return entry->get_Second() != nullptr ? entry->get_Second()->key4 : cv::Str(cv::EmptyString()); }
}  // namespace

EquipmentTab::EquipmentTab() : eligibleUnits(cv::New<Units>()) {}

// Higher rarity comes first, then higher level, then the lower uid. SortPieces encodes this same
// order in its keys, so a change to one must be made in the other.
bool EquipmentTab::SortsBefore(DataEntry* a, DataEntry* b)
{
    const int32_t rarityA = RarityOf(a), rarityB = RarityOf(b);
    if (rarityA != rarityB)
        return rarityA > rarityB;
    const int32_t levelA = LevelOf(a), levelB = LevelOf(b);
    if (levelA != levelB)
        return levelA > levelB;
    return UidOf(a) < UidOf(b);
}

// Sorts the given list in place: keys are built beside it, sorted, and the entries written back by
// index, so the count must not change meanwhile.
void EquipmentTab::SortPieces(cv::List<DataEntry*>* list)
{
    // One key a piece, read once: rarity and level (both highest first) packed in one number,
    // then the uid (lowest first). Uids are unique, so the order is total.
    struct Keyed
    {
        // Smaller ranks sort first, which is why both parts are subtracted from INT32_MAX.
        int64_t rank;
        int64_t uid;
        DataEntry* entry;
    };
    const int32_t count = list->get_Count();
    cv::ScannedVector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        DataEntry* entry = (*list)[i];
        // Rarity fills the high 32 bits and level the low 32. Rarity 5 gives a high part of
        // 2147483642 and rarity 4 gives 2147483643, so the rarity 5 piece sorts first whatever the
        // levels are. The level part stays below 2^32 and cannot carry into the rarity. Rarity
        // must not be negative, or the product leaves the int64 range.
        const int64_t rank = (int64_t{INT32_MAX} - RarityOf(entry)) * (int64_t{1} << 32) + (int64_t{INT32_MAX} - LevelOf(entry));
        keyed.push_back({rank, UidOf(entry), entry});
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return a.rank != b.rank ? a.rank < b.rank : a.uid < b.uid; });
    for (int32_t i = 0; i < count; ++i)
        (*list)[i] = keyed[static_cast<size_t>(i)].entry;
}

// The piece is looked up by key on each call instead of being kept as a pointer, so one that has
// left the store comes back as null; callers have to test for that.
DataEntry* EquipmentTab::SelectedPiece() { return selectedKey > 0 ? Store()->GetOrNull(selectedKey) : nullptr; }

// Null on either side counts as unable to wear, so lookups that may fail can be passed in
// directly. The unit's state is not part of this test; Refresh and ApplyToUnit check it
// separately.
bool EquipmentTab::CanWear(CharacterUnitModel* unit, DataEntry* piece)
{
    return unit != nullptr && piece != nullptr && unit->CanEquipEntry(piece) && unit->MeetsEquipRequirement(piece);
}

// --- Opening, mode and counts ---------------------------------------------------------------------

void EquipmentTab::Open(VexraEngine::Transform* footer, VexraEngine::Transform* sellBar,
                        VexraEngine::GameObject* unitItemPrefab, VexraEngine::GameObject* slotPrefab)
{
    // The detail panel sits beside the unit area under the same parent. It is looked up again only
    // when the kept reference is null or destroyed.
    if (!P::IsLive(unitDetailPanel))
        unitDetailPanel = P::Named(unitArea->get_parent(), P::kUnitDetail);
    // The flag limits the wiring to one opening, since the tab can be opened repeatedly. One
    // handler serves the whole row and works out the slot from the clicked button.
    if (!slotButtonsWired)
    {
        VexraEngine::Transform* row = P::Named(P::Child(unitDetailPanel, 0), P::kSlotRow);
        for (int32_t i = 0; i < row->get_childCount(); ++i)
            if (NGUI::UIButton* button = row->GetChild(i)->GetComponent<NGUI::UIButton>(); P::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&EquipmentTab::OnUnitSlotButton>(this));
        slotButtonsWired = true;
    }
    // The shared opening runs last, when the detail panel is already known and its buttons are
    // wired.
    InventoryTab::Open(footer, sellBar, unitItemPrefab, slotPrefab);
}

// Refresh and ShowEntry both branch on applyMode, so it is set before the storage side is
// switched.
void EquipmentTab::SetMode(bool mode)
{
    applyMode = mode;
    ShowStorageSide(mode);
}

// An id the store does not hold is worth 0, so it adds nothing to a sum.
int64_t EquipmentTab::GetValue(int64_t id)
{
    DataEntry* entry = Store()->GetOrNull(id);
    return entry != nullptr && entry->get_Second() != nullptr ? entry->get_Second()->value : 0;
}

// Only a lock mark above 0 blocks selection; an id without an entry reads as 0 and passes.
bool EquipmentTab::CanSelect(int64_t id) { return LockOf(Store()->GetOrNull(id)) <= 0; }

void EquipmentTab::ToggleSelect(int64_t id, VexraEngine::Transform* slot)
{
    // Ids below 1 name no piece and are ignored without a message; a locked piece does get one.
    if (id < 1)
        return;
    if (LockOf(Store()->GetOrNull(id)) <= 0)
        InventoryTab::ToggleSelect(id, slot);
    else
        MessageBoxManager::ShowMessageKey(P::Text(P::kLockedKey));
}

void EquipmentTab::MarkSeen(int64_t id, VexraEngine::Transform* slot)
{
    // The badge is hidden at once, without rebinding the slot. The next BindSlot decides it afresh
    // through IsNew.
    P::Show(P::Named(slot, P::kNewBadge), false);
    Store()->Unregister(cv::DecimalText(id));
}

void EquipmentTab::RefreshBagCounts()
{
    InventoryTab::RefreshBagCounts();
    cv::List<DataEntry*>* bag = Store()->GetListForKind(1);
    // Sorting and setting m_Binding come before FillGrid because BindSlot takes its entries from
    // m_Binding by index; the old list would put the wrong pieces in the cells.
    SortPieces(bag);
    m_Binding = bag;
    // A negative capacity is treated as 0 for both the grid and the count text.
    const int32_t capacity = std::max(0, UserProfile::get_Instance()->GetCapacityC());
    FillGrid(P::Child(bagPanel, 0), capacity, bag->get_Count(), false);
    P::SetText(P::Child(P::Named(bagPanel, P::kFooter), 0), CountText(bag->get_Count(), capacity));
}

// Does for kind 2 what RefreshBagCounts does for kind 1, with the tier's capacity. Both grids
// share the one m_Binding field, so this call replaces the bag's list there.
void EquipmentTab::RefreshStorageCounts()
{
    InventoryTab::RefreshStorageCounts();
    cv::List<DataEntry*>* storage = Store()->GetListForKind(2);
    SortPieces(storage);
    m_Binding = storage;
    const int32_t capacity = std::max(0, UserProfile::GetTierCapacityC());
    VexraEngine::Transform* grid = P::Child(storagePanel, 0);
    FillGrid(grid, capacity, storage->get_Count(), true);
    // The grid and footer are shown and the unavailable notice hidden each time, whichever state
    // the panel was left in.
    P::Show(grid, true);
    P::Show(P::Named(storagePanelRoot, P::kUnavailable), false);
    VexraEngine::Transform* footer = P::Named(storagePanel, P::kFooter);
    P::Show(footer, true);
    P::SetText(P::Child(footer, 0), CountText(storage->get_Count(), capacity));
}

void EquipmentTab::BindSlot(VexraEngine::Transform* slot, int32_t index, int32_t count)
{
    // Capacity can exceed the number of pieces: with 50 cells and 12 pieces, indices 12 to 49 are
    // cleared. The list's own size is tested too, in case it no longer matches the count passed
    // in.
    if (index >= count || m_Binding == nullptr || index >= m_Binding->get_Count())
    {
        ClearSlot(slot);
        return;
    }
    DataEntry* entry = (*m_Binding)[index];
    VexraEngine::Transform* icon = P::Child(slot, P::kSlotIcon);
    P::Show(icon, true);
    auto* iconSprite = P::Part<NGUI::UISprite>(icon);
    iconSprite->set_spriteName(IconOf(entry));
    VexraEngine::Transform* type = P::Child(slot, P::kSlotType);
    P::Show(type, true);
    const int32_t rarity = RarityOf(entry);
    P::SetSprite(type, CachedText(frameTexts, P::kRarityFramePrefix, rarity));
    // Without a scene manager the tint is skipped and the widget keeps its previous colour.
    if (GameSceneManager* scenes = GameSceneManager::GetExisting())
        P::Part<NGUI::UIWidget>(P::Child(icon, 0))->set_color(scenes->GetTypeColor(rarity));
    // The uid goes on the slot's tag, so the cell can be traced back to its piece without its
    // index, which changes with sorting.
    P::SetTagId(slot, UidOf(entry));
    // A flag of 1 replaces the level text with the special text and switches the icon to its
    // variant.
    if (entry->get_Second() != nullptr && entry->get_Second()->flag == 1)
    {
        P::SetText(P::Child(slot, P::kSlotCount), P::Text(P::kSpecialText));
        iconSprite->SetVariantB(true);
    }
    else
    {
        P::SetText(P::Child(slot, P::kSlotCount), CachedText(levelTexts, P::kLevelPrefix, LevelOf(entry)));
        // Cells are reused, so the variant has to be turned off explicitly; otherwise a cell that
        // last showed a flagged piece would keep it.
        iconSprite->SetVariantB(false);
    }
    P::Show(P::Named(slot, P::kNewBadge), IsNew(Store(), UidOf(entry)));
    BindSlotBadge(slot, entry);
}

// --- The unit list --------------------------------------------------------------------------------

void EquipmentTab::Refresh(bool)
{
    HookItemCallback();
    // In apply mode the unit list's content is left alone: the wrap returns to its first items and
    // the eligible units are not rebuilt.
    if (applyMode)
    {
        unitWrap->ShowFirstItems(0);
        unitWrap->RepositionChildren();
        return;
    }
    SetListShown();
    units = ListedUnits();
    eligibleUnits->Clear();
    DataEntry* piece = nullptr;
    // A selected key whose piece is gone ends the refresh here, with the eligible list already
    // emptied and dirty left as it was.
    if (selectedKey > 0)
    {
        piece = Store()->GetOrNull(selectedKey);
        if (piece == nullptr)
            return;
    }
    // With no piece selected each listed unit is kept, even one with a negative state. With a
    // piece, the unit needs a state of 0 or more and must be able to wear it.
    for (CharacterUnitModel* unit : *units)
        if (piece == nullptr || (unit->GetState() >= 0 && CanWear(unit, piece)))
            eligibleUnits->Add(unit);
    const int32_t inParty = CountInParty(eligibleUnits);
    // The party marker is placed only when the list has a unit to place it among.
    if (eligibleUnits->get_Count() > 0)
        PlacePartyMarker(inParty);
    SetListState(true, eligibleUnits->get_Count(), P::Localized(P::kNoUnitCanEquipKey), false);
    dirty = false;
}

void EquipmentTab::OnInitializeItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    // The wrap may ask for an index outside the list, negative ones included. That becomes a null
    // unit, which BindUnitItem turns into a hidden item.
    CharacterUnitModel* unit =
        realIndex >= 0 && realIndex < eligibleUnits->get_Count() ? (*eligibleUnits)[realIndex] : nullptr;
    BindUnitItem(item->get_transform(), unit, realIndex);
}

void EquipmentTab::BindUnitItem(VexraEngine::Transform* item, CharacterUnitModel* unit, int32_t index)
{
    if (unit == nullptr)
    {
        P::Show(item, false);
        return;
    }
    // The shared binding runs first; the slot row is then shown and filled with the selected
    // piece's slot lit.
    InventoryTab::BindUnitItem(item, unit, index);
    VexraEngine::Transform* row = P::Named(P::Child(item, 0), P::kSlotRow);
    P::Show(row, true);
    BindUnitEquipSlots(row, unit, SelectedPiece());
}

// Units here are judged by what they wear, so the slot row takes the place of the stats and level
// panel. The apply button starts hidden; ShowEntry asks for the apply buttons once a piece is
// chosen.
void EquipmentTab::BindUnitStats(VexraEngine::Transform* stats, VexraEngine::Transform* levelPanel,
                                 VexraEngine::Transform* slotRow, VexraEngine::Transform* applyButton,
                                 VexraEngine::Transform* mainButton)
{
    P::Show(stats, false);
    P::Show(levelPanel, false);
    P::Show(slotRow, true);
    P::Show(applyButton, false);
    P::Show(mainButton, true);
}

// Draws what the unit wears into a row of slots and lights the slot that matches the highlighted
// piece. A null highlight lights none, and a unit without a set shows empty slots.
void EquipmentTab::BindUnitEquipSlots(VexraEngine::Transform* row, CharacterUnitModel* unit, DataEntry* highlight)
{
    EquipmentSet* set = unit->get_LinkedSet();
    // The smaller count bounds the loop, so neither a short row nor a row with extra children is
    // indexed out of range.
    const int32_t slots = std::min(row->get_childCount(), EquipmentSet::kSlotCount);
    for (int32_t i = 0; i < slots; ++i)
    {
        VexraEngine::Transform* slot = row->GetChild(i);
        // A piece's type doubles as its slot index: type 2 belongs in slot 2.
        const bool lit = highlight != nullptr && highlight->get_Type() == i;
        P::Part<NGUI::UIWidget>(P::Child(slot, 1))
            ->set_color(lit ? ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(1.0f, 1.0f, 1.0f, 0.25f));
        VexraEngine::Transform* icon = P::Child(slot, 0);
        if (set != nullptr && set->IsSlotValid(i))
        {
            DataEntry* worn = set->GetSlot(i);
            P::SetSprite(icon, IconOf(worn));
            P::SetSprite(P::Child(icon, 0), cv::ConcatParts({P::Text(P::kRarityFramePrefix), cv::DecimalText(RarityOf(worn))}));
            // The stored value starts at 1 for an unenhanced piece, so the label shows one less: 4
            // reads as +3, and 1 or below leaves the text empty.
            const int32_t plus = worn->GetFirstValueIfValid();
            P::SetText(P::Child(icon, 1), plus > 1 ? cv::Format(P::Text(P::kPlusFormat), plus - 1) : cv::Str(cv::EmptyString()));
        }
        else
        {
            // Empty slots have a sprite for each position, such as slot_empty_2 for the third.
            // Frame and plus text are blanked as well, because the row is reused between units.
            P::SetSprite(icon, cv::ConcatParts({P::Text(P::kEmptySlotPrefix), cv::DecimalText(i)}));
            P::SetSprite(P::Child(icon, 0), cv::EmptyString());
            P::SetText(P::Child(icon, 1), cv::EmptyString());
        }
    }
}

// --- Showing a piece and equipping ---------------------------------------------------------------

void EquipmentTab::ShowEntry(int64_t id)
{
    // The key is stored before the lookup, so it stays set even when the piece is missing and the
    // method returns.
    selectedKey = id;
    DataEntry* piece = Store()->GetOrNull(id);
    if (piece == nullptr)
        return;
    // Code 2 marks a piece in storage, matching the kind RefreshStorageCounts asks for.
    const bool inStorage = piece->get_First()->code == 2;
    MenuScreenManager* menus = EquipMenus();
    VexraEngine::Transform* bagSibling = P::Child(bagPanel->get_parent(), 1);
    if (applyMode)
    {
        OpenInApplyMode(inStorage, id, cv::Bind<&EquipmentTab::OnApplyModeClosed>(this));
        return;
    }
    P::Show(storagePanel, false);
    P::Show(bagPanel, false);
    if (inStorage)
        menus->OpenPanel(1, id, cv::Bind<&EquipmentTab::OnBagClosed>(this), 0, false);
    else
    {
        P::Show(bagSibling, false);
        // With no target chosen yet, the unit last written on the detail panel's tag is used, and
        // its id goes along to the opened panel.
        if (targetUnitId < 1)
            targetUnitId = P::TagId(P::Child(unitDetailPanel, 0));
        menus->OpenPanel(0, id, cv::Bind<&EquipmentTab::OnBagClosed>(this), targetUnitId, false);
        menus->SetFirstPanelButtons(false);
    }
    // When a unit's detail is already on show, the piece is weighed against that unit alone: the
    // buttons follow whether it can wear the piece, and the unit list is left as it is.
    if (menus->IsPanelActive(1) && P::Shown(unitDetailPanel))
    {
        CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(P::TagId(P::Child(unitDetailPanel, 0)));
        const bool wears = CanWear(unit, piece);
        menus->SetFirstPanelButtons(wears);
        if (wears)
            BindUnitEquipSlots(P::Named(P::Child(unitDetailPanel, 0), P::kSlotRow), unit, piece);
        return;
    }
    // One unit able to wear the piece is enough to offer the apply buttons.
    bool anyWears = false;
    for (CharacterUnitModel* unit : *units)
        anyWears = anyWears || CanWear(unit, piece);
    if (anyWears)
        ShowApplyButtons(true);
    SetListShown();
    units = ListedUnits();
    Refresh(false);
    // Set a second time because BindUnitStats hides the apply button on items bound during
    // Refresh.
    if (anyWears)
        ShowApplyButtons(true);
}

void EquipmentTab::ApplyToUnit()
{
    // The unit is found from the tag at or above the clicked button, so this must run inside a
    // click. The id is kept for a later ConfirmEquip.
    targetUnitId = P::TagIdAbove(P::ClickedButton());
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(targetUnitId);
    if (unit == nullptr)
        return;
    if (unit->GetState() < 0)
    {
        MessageBoxManager::ShowMessageKey(P::Text(P::kCannotEquipNowKey));
        return;
    }
    DataEntry* piece = SelectedPiece();
    // The slot is lit before the wear test, so the player sees where the piece would go even when
    // the unit cannot wear it.
    BindUnitEquipSlots(P::Named(P::Child(unitDetailPanel, 0), P::kSlotRow), unit, piece);
    if (!CanWear(unit, piece))
        return;
    EquipmentSet* set = unit->get_LinkedSet();
    // A free slot is filled at once. An occupied one first opens the worn piece for comparison,
    // and nothing is equipped yet.
    if (set == nullptr || !set->IsSlotValid(piece->get_Type()))
        Equip(targetUnitId);
    else
        ShowUnitDetail(unit, set->GetSlot(piece->get_Type()));
}

void EquipmentTab::OnUnitSlotButton()
{
    VexraEngine::Transform* button = P::ClickedButton();
    DataEntry* piece = SelectedPiece();
    IntTag* tag = button->GetComponent<IntTag>();
    // The button's own tag gives the slot; without one the selected piece's type stands in, and -1
    // means neither exists. With a type 2 piece selected, tag 2 goes on to ApplyToUnit, while tag
    // 1 shows what is worn in slot 1.
    const int32_t index = P::IsLive(tag) ? tag->get_Value() : piece != nullptr ? piece->get_Type() : -1;
    if (piece != nullptr && index == piece->get_Type())
    {
        ApplyToUnit();
        return;
    }
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(P::TagIdAbove(button));
    if (unit == nullptr || unit->get_LinkedSet() == nullptr)
        return;
    DataEntry* worn = unit->get_LinkedSet()->GetSlot(index);
    if (worn == nullptr || UidOf(worn) == 0)
        return;
    ShowUnitDetail(unit, worn);
    // ShowUnitDetail sets only the icons, so the row is bound again here for frames, plus texts
    // and the lit slot.
    BindUnitEquipSlots(P::Named(P::Child(unitDetailPanel, 0), P::kSlotRow), unit, worn);
}

void EquipmentTab::ShowUnitDetail(CharacterUnitModel* unit, DataEntry* slotEntry)
{
    // An entry with uid 0 stands for no piece, and there is nothing to open for it.
    if (unit == nullptr || slotEntry == nullptr || UidOf(slotEntry) == 0)
        return;
    MenuScreenManager* menus = EquipMenus();
    // The worn piece goes to panel 1, beside the selected one, and selectedKey is not changed.
    // OnDetailClosed undoes the panel switches made below.
    menus->OpenPanel(1, UidOf(slotEntry), cv::Bind<&EquipmentTab::OnDetailClosed>(this), unit->GetUnitKey(), false);
    menus->SetFirstPanelButtons(true);
    P::Show(unitDetailPanel, true);
    P::Show(unitArea, false);
    VexraEngine::Transform* content = P::Child(unitDetailPanel, 0);
    VexraEngine::Transform* row = P::Named(content, P::kSlotRow);
    EquipmentSet* set = unit->get_LinkedSet();
    for (int32_t i = 0; i < row->get_childCount() && i < EquipmentSet::kSlotCount; ++i)
    {
        VexraEngine::Transform* icon = P::Child(row->GetChild(i), 0);
        // The set is used without a null test: both callers in this class take slotEntry from this
        // unit's set, so it exists.
        if (set->IsSlotValid(i))
            P::SetSprite(icon, IconOf(set->GetSlot(i)));
        else
            P::SetSprite(icon, cv::ConcatParts({P::Text(P::kEmptySlotPrefix), cv::DecimalText(i)}));
    }
    // ShowEntry and ConfirmEquip read this tag back when they have no target unit, so it must name
    // the unit on display.
    P::SetTagId(content, unit->GetUnitKey());
    P::SetText(P::Named(content, P::kName), unit->GetDisplayText());
    P::SetText(P::Named(content, P::kLevel),
               cv::ConcatParts({P::Text(P::kLevelPrefix), cv::DecimalText(unit->GetLevel())}));
    P::SetText(P::Named(content, P::kClass), Localization::Get(unit->GetClassTextKey()));
    P::SetSprite(P::Named(content, P::kPortrait), unit->GetDisplayName());
}

void EquipmentTab::ConfirmEquip()
{
    // Closing a detail clears the target, so the unit still shown on the detail panel is used
    // instead.
    if (targetUnitId < 1 && P::Shown(unitDetailPanel))
        targetUnitId = P::TagId(P::Child(unitDetailPanel, 0));
    if (targetUnitId < 1)
        return;
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(targetUnitId);
    DataEntry* piece = SelectedPiece();
    if (unit == nullptr || piece == nullptr)
        return;
    EquipmentSet* set = unit->get_LinkedSet();
    if (set == nullptr || !set->IsSlotValid(piece->get_Type()))
    {
        Equip(targetUnitId);
        return;
    }
    // The id is copied because targetUnitId can be reset, for example by OnDetailClosed, before
    // the player answers. The piece is not copied: Equip reads the selection again at that time.
    const int64_t unitId = targetUnitId;
    MessageBoxManager::Show(2, P::Localized(P::kReplaceKey),
                            cv::Delegate<void()>::FromLambda([self = this, unitId] { self->Equip(unitId); }), nullptr,
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void EquipmentTab::Equip(int64_t unitId)
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitId);
    DataEntry* piece = SelectedPiece();
    if (unit == nullptr || piece == nullptr || !piece->IsValid())
        return;
    EquipmentSet* set = unit->get_LinkedSet();
    DataEntry* worn = set != nullptr ? set->GetSlot(piece->get_Type()) : nullptr;
    // A locked piece cannot be taken off, so its slot cannot be refilled. An empty slot reads as
    // unlocked.
    if (LockOf(worn) > 0)
    {
        MessageBoxManager::ShowMessageKey(P::Text(P::kCannotRemoveKey));
        return;
    }
    // Ids instead of pointers are handed to the answer, because the piece or unit may be gone by
    // then.
    const int64_t pieceId = UidOf(piece);
    if (ServerSession::get_Instance()->IsReady())
    {
        // Nothing changes locally until the server answers; the rest of the work is done in
        // OnEquipped, hence the return.
        Store()->RequestEquip(piece, unitId,
                              RequestListener::FromLambda([self = this, pieceId, unitId](ServerRequest*) {
                                  self->OnEquipped(pieceId, unitId);
                              }),
                              nullptr);
        return;
    }
    // Without a signed-in link the piece is worn here only; the store keeps it as unsent so the
    // next sign-in sends it.
    if (Store()->Equip(piece, unitId, true))
        Store()->MarkEquipUnsent(pieceId, unitId);
    MessageBoxManager::ShowMessageKey(P::Text(P::kEquippedKey));
    cv::Ref<VexraEngine::GameObject> target(VexraEngine::GameObject::FindWithTag(P::Text(P::kEquipNotifyTag)));
    if (target != nullptr)
        target->SendMessage(P::Text(P::kEquippedMessage), cv::BoxValue<int64_t>(unitId),
                            static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    EquipMenus()->CloseAll();
    AfterEquip();
}

// Finishes an equip the server accepted. Both objects are looked up again by id, and the screen is
// closed and refreshed even when one of them is gone.
void EquipmentTab::OnEquipped(int64_t pieceId, int64_t unitId)
{
    // The answer may have taken the piece or the unit away: nothing is applied then.
    DataEntry* piece = Store()->GetOrNull(pieceId);
    if (piece != nullptr && UnitRosterManager::get_Instance()->TryGet(unitId) != nullptr)
        Store()->Equip(piece, unitId, true);
    else
        GameLog::Info(cv::Format(CV_LIT(u"Inventory: the equip answer left piece {0} or unit {1} absent"), pieceId, unitId));
    MessageBoxManager::ShowMessageKey(P::Text(P::kEquippedKey));
    cv::Ref<VexraEngine::GameObject> target(VexraEngine::GameObject::FindWithTag(P::Text(P::kEquipNotifyTag)));
    if (target != nullptr)
        target->SendMessage(P::Text(P::kEquippedMessage), cv::BoxValue<int64_t>(unitId),
                            static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    // The unit items are updated before the panels close, a step the local path in Equip does not
    // take.
    UpdateUnitItems();
    EquipMenus()->CloseAll();
    AfterEquip();
}

void EquipmentTab::AfterEquip()
{
    eligibleUnits->Clear();
    // The selection has to be cleared before Refresh, which would otherwise filter the unit list
    // by the piece just equipped.
    selectedKey = 0;
    ResetView();
    Refresh(false);
}

// --- Close callbacks ------------------------------------------------------------------------------

void EquipmentTab::OnBagClosed()
{
    // Also serves as the close callback for a storage piece opened outside apply mode.
    RefreshBagCounts();
    selectedKey = 0;
    P::Show(bagPanel, true);
    P::Show(P::Child(bagPanel->get_parent(), 1), true);
    // While panel 1 is still open the unit list stays as it is; it is rebuilt and shown once that
    // panel has closed too.
    if (!EquipMenus()->IsPanelActive(1))
    {
        Refresh(false);
        P::Show(unitArea, true);
        SetListState(false, 0, cv::EmptyString(), true);
    }
}

void EquipmentTab::OnApplyModeClosed()
{
    // Either side may have changed in apply mode, so both are recounted. Storage comes second,
    // which leaves m_Binding on the storage list.
    RefreshBagCounts();
    RefreshStorageCounts();
    RestoreSides();
}

void EquipmentTab::OnDetailClosed()
{
    // The target is dropped so that a later ConfirmEquip cannot act on the unit just closed.
    // selectedKey stays, so the piece remains chosen for another unit.
    targetUnitId = 0;
    P::Show(unitArea, true);
    P::Show(unitDetailPanel, false);
    EquipMenus()->SetFirstPanelButtons(false);
}
}  // namespace Game
