#pragma once
// The inventory screen's tabs (InventoryScreen.h): the base InventoryTab and its three kinds, the
// equipment tab (tab 0: the equipment store's bag and storage lists, five typed slots a unit,
// equipping through request 1307), the item tab (tab 1: the item inventory's two lists, use on a
// unit by the item's effect kind) and the material tab (tab 2: one fixed grid of 100 slots, no
// storage, no sale, no use). A tab is a plain object the screen makes once and keeps.
//
// The base owns the unit list (a wrap content of recycled unit items), the grid slots' shared
// parts, the multi-select mode in which entries are marked for sale with a running total, and the
// sale request (the action record of kind 15 or 16 with the JSON array of the marked ids).
//
//     tab->Init(unitArea, nullptr, bagPanel, storageRoot, onEntry, onApply, onParty);
//     tab->Open(footer, sellBar, unitItemPrefab, slotItemPrefab);
//     tab->OnEntryPicked(id, slot);   // marks in multi-select, else shows the entry
//
// Widgets are found by the names in InventoryParts.h; a missing one raises
// NullReferenceException before anything is changed. A tab row with more buttons than the three
// tabs writes the three labels and logs the extra buttons once. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Server/Records/ListEntry.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{

class InventoryTab : public System::Object
{
public:
    using Callback = cv::Delegate<void()>;
    using Units = cv::List<CharacterUnitModel*>;

    int64_t selectedKey = 0;
    bool multiSelect = false;
    cv::List<int64_t>* selection = nullptr;
    // Sums of sale values: a 64-bit total, so that values near 2^31 cannot wrap.
    int64_t selectionTotal = 0;
    bool applyMode = false;
    Units* units = nullptr;
    VexraEngine::Transform* unitArea = nullptr;
    NGUI::UIWrapContent* unitWrap = nullptr;
    VexraEngine::Transform* bagPanel = nullptr;
    VexraEngine::Transform* storagePanelRoot = nullptr;
    VexraEngine::Transform* storagePanel = nullptr;
    VexraEngine::GameObject* slotItemPrefab = nullptr;
    Callback* entryCallback = nullptr;
    Callback* applyCallback = nullptr;
    Callback* partyCallback = nullptr;
    bool dirty = false;
    // Whether a tab row button of no counted tab was reported.
    bool extraButtonsLogged = false;
    // The marker placed after the units of the current party (the screen's; may be null).
    VexraEngine::Transform* partyMarker = nullptr;
    // Slot texts made once per value: the level label ("Lv.n") and the rarity frame sprite name.
    cv::List<cv::Str>* levelTexts = nullptr;
    cv::List<cv::Str>* frameTexts = nullptr;

    InventoryTab();

    // --- Non-virtual operations
    void Init(VexraEngine::Transform* unitArea, Units* initialUnits, VexraEngine::Transform* bagPanel,
              VexraEngine::Transform* storagePanelRoot, Callback* entryCb, Callback* applyCb, Callback* partyCb);
    void CopyStateFrom(InventoryTab* other);
    void CancelMultiSelect(VexraEngine::Transform* footer, VexraEngine::Transform* bagPanel);
    void SetListState(bool hasList, int32_t count, cv::Str emptyText, bool allowScroll);
    void ResetView();
    void BuildUnitList(VexraEngine::GameObject* prefab);
    void OpenUnitPopup();
    void ConfirmSell();
    void ClearSelection();
    void TogglePartyMember();
    void OnSold();
    void OnSaleFailed();
    bool IsMultiSelect() const { return multiSelect; }
    // The party's units as the unit list shows them: the working list in profile state 3, else the
    // current party's members first, then the other main units.
    static Units* ListedUnits();
    // The number of the units that are in the current party.
    static int32_t CountInParty(Units* list);
    static void BindSlotBadge(VexraEngine::Transform* slot, DataEntry* entry);
    // The party toggle of a unit: out of the current party when in it, else in (a unit of a
    // negative state refused with its message, a full party left as it is); the roster's object
    // told. False when nothing changed.
    static bool ToggleParty(int64_t unitId);
    // Binds an item or material slot: no type sprite, the neutral frame, the icon, the uid, the
    // count and the new badge.
    static void BindPlainSlot(VexraEngine::Transform* slot, int64_t uid, cv::Str icon, int32_t count, bool isNew);
    static void ClearSlot(VexraEngine::Transform* slot);
    // The capacity count text "n / capacity".
    static cv::Str CountText(int64_t count, int64_t capacity);
    // Whether the registry still lists the uid as new (no text made while it lists none).
    template <class TRegistry>
    static bool IsNew(TRegistry* registry, int64_t uid)
    {
        return registry->entries->get_Count() > 0 && registry->Contains(cv::DecimalText(uid));
    }
    // The text of a prefix and a value, made once for values 0 to 999 and kept in the cache.
    static cv::Str CachedText(cv::List<cv::Str>* cache, const char16_t* prefix, int32_t value);
    // Runs the wrap content's item callback again for each shown item.
    static void RefreshUnitItems(NGUI::UIWrapContent* wrap);

    // --- Virtual operations (the base behaviour where a tab keeps it)
    virtual void Open(VexraEngine::Transform* footer, VexraEngine::Transform* sellBar, VexraEngine::GameObject* unitItemPrefab,
                      VexraEngine::GameObject* slotItemPrefab);
    virtual void OnEntryPicked(int64_t id, VexraEngine::Transform* slot);
    virtual void ToggleSelect(int64_t id, VexraEngine::Transform* slot);
    virtual void SelectAll();
    virtual bool CanSelect(int64_t) { return false; }
    virtual void MarkSeen(int64_t id, VexraEngine::Transform* slot);
    virtual void ToggleMultiSelect(VexraEngine::Transform* footer, VexraEngine::Transform* bagPanel);
    virtual void ExitMultiSelect(VexraEngine::Transform* footer, VexraEngine::Transform* bagPanel);
    virtual void BindUnitItem(VexraEngine::Transform* item, CharacterUnitModel* unit, int32_t index);
    virtual void RefreshBagCounts();
    virtual void BindSlot(VexraEngine::Transform*, int32_t, int32_t) {}
    virtual void RefreshStorageCounts();
    virtual void SendSellRequest();
    virtual void BindUnitStats(VexraEngine::Transform* stats, VexraEngine::Transform* levelPanel,
                               VexraEngine::Transform* slotRow, VexraEngine::Transform* applyButton,
                               VexraEngine::Transform* mainButton);
    virtual void OnUnitChanged(int64_t) {}
    virtual void ShowEntry(int64_t) {}
    virtual void SetMode(bool mode) { applyMode = mode; }
    virtual int32_t GetRequestCode() { return -1; }
    virtual int64_t GetValue(int64_t) { return 0; }
    virtual void Refresh(bool) {}
    virtual void OnInitializeItem(VexraEngine::GameObject*, int32_t, int32_t) {}
    virtual void ApplyToUnit() {}
    virtual void OnUnitSlotButton() {}
    virtual void OnAnimationDone() {}

    CV_CLASS(InventoryTab, System::Object,
             CV_NONSERIALIZED(selectedKey, multiSelect, selection, selectionTotal, applyMode, units, unitArea, unitWrap,
                              bagPanel, storagePanelRoot, storagePanel, slotItemPrefab, entryCallback, applyCallback,
                              partyCallback, dirty, extraButtonsLogged, partyMarker, levelTexts, frameTexts));

protected:
    // Fills the count label of each button of a tab row with the count of the button's tab.
    void WriteTabCounts(VexraEngine::Transform* row, const int64_t (&counts)[3], const int64_t (&capacities)[3]);
    // The total label (child 0 of the total panel of the bag panel).
    void ShowTotal(cv::Str text);
    // Shows the grid's first `shown` slots (made from the slot prefab where missing) and binds each
    // through BindSlot with n entries; places the slots when any was made.
    void FillGrid(VexraEngine::Transform* grid, int32_t shown, int32_t n, bool storage);
    // Every unit item: its main button shown or its apply container (apply).
    void ShowApplyButtons(bool apply);
    void SetListShown();
    // The storage panel root and panel shown exactly in apply mode.
    void ShowStorageSide(bool mode);
    // The wrap content's item callback becomes the tab's OnInitializeItem.
    void HookItemCallback();
    // Opens the side panel of a picked entry in apply mode: slot 1 over the storage, else slot 0
    // over the bag with its buttons off.
    void OpenInApplyMode(bool inStorage, int64_t id, Callback* onClose);
    // After a side panel closed in apply mode: the storage shown when slot 1 is closed, the bag
    // (and the pick cleared) when slot 0 is.
    void RestoreSides();
    void PlacePartyMarker(int32_t inParty);
    // Runs the wrap content's item callback for each of its children.
    void UpdateUnitItems();
};

class EquipmentTab final : public InventoryTab
{
public:
    static constexpr int32_t kSaleRequest = 15;
    Units* eligibleUnits = nullptr;
    VexraEngine::Transform* unitDetailPanel = nullptr;
    int64_t targetUnitId = 0;
    bool slotButtonsWired = false;

    EquipmentTab();
    // The bag and storage order: rarity, then level, both highest first, then uid ascending (a
    // strict weak order; a piece without a row sorts as rarity and level 0).
    static bool SortsBefore(DataEntry* a, DataEntry* b);
    static void SortPieces(cv::List<DataEntry*>* list);
    DataEntry* SelectedPiece();
    static bool CanWear(CharacterUnitModel* unit, DataEntry* piece);
    void Equip(int64_t unitId);
    void ConfirmEquip();
    void AfterEquip();
    void OnEquipped(int64_t pieceId, int64_t unitId);
    void ShowUnitDetail(CharacterUnitModel* unit, DataEntry* slotEntry);
    void BindUnitEquipSlots(VexraEngine::Transform* row, CharacterUnitModel* unit, DataEntry* highlight);
    void OnBagClosed();
    void OnApplyModeClosed();
    void OnDetailClosed();

    void Open(VexraEngine::Transform* footer, VexraEngine::Transform* sellBar, VexraEngine::GameObject* unitItemPrefab,
              VexraEngine::GameObject* slotItemPrefab) override;
    void ToggleSelect(int64_t id, VexraEngine::Transform* slot) override;
    bool CanSelect(int64_t id) override;
    void MarkSeen(int64_t id, VexraEngine::Transform* slot) override;
    void BindUnitItem(VexraEngine::Transform* item, CharacterUnitModel* unit, int32_t index) override;
    void RefreshBagCounts() override;
    void BindSlot(VexraEngine::Transform* slot, int32_t index, int32_t count) override;
    void RefreshStorageCounts() override;
    void BindUnitStats(VexraEngine::Transform* stats, VexraEngine::Transform* levelPanel, VexraEngine::Transform* slotRow,
                       VexraEngine::Transform* applyButton, VexraEngine::Transform* mainButton) override;
    void OnUnitChanged(int64_t) override { ConfirmEquip(); }
    void ShowEntry(int64_t id) override;
    void SetMode(bool mode) override;
    int32_t GetRequestCode() override { return kSaleRequest; }
    int64_t GetValue(int64_t id) override;
    void Refresh(bool allowScroll) override;
    void OnInitializeItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex) override;
    void ApplyToUnit() override;
    void OnUnitSlotButton() override;

    CV_CLASS(EquipmentTab, InventoryTab, CV_NONSERIALIZED(eligibleUnits, unitDetailPanel, targetUnitId, slotButtonsWired),
             CV_PRIVATE(m_Binding));

private:
    // The list being bound by BindSlot (the bag's or the storage's, sorted).
    cv::List<DataEntry*>* m_Binding = nullptr;
};

class ItemTab final : public InventoryTab
{
public:
    static constexpr int32_t kSaleRequest = 16;
    // The four effect kinds: the level-band item (its value a rank), the stat A and stat B
    // restorers and the kind every unit but state 2 takes.
    static constexpr const char16_t kLevelBandKind[] = u"item_category_03";
    static constexpr const char16_t kStatAKind[] = u"item_category_01";
    static constexpr const char16_t kStatBKind[] = u"item_category_02";
    static constexpr const char16_t kAnyStateKind[] = u"item_category_04";
    // The effect kind's number: 1 to 4 for the four kinds above (K1..K4), 0 for any other text.
    static int32_t EffectKind(ListEntry* entry);
    // Whether the unit takes an item of the kind (0: any) and value.
    static bool PassesFilter(int32_t kind, CharacterUnitModel* unit, int32_t value);

    bool isSimpleItem = false;
    Units* eligibleUnits = nullptr;
    cv::Str selectedMasterKey;

    ItemTab();
    ListEntry* SelectedItem();
    void ShowFirstEntryAt(int32_t location, int32_t side, bool keepOpen);
    void OnBagClosed();
    void OnStorageClosed();

    bool CanSelect(int64_t id) override;
    // An item of no sale value is not marked (its message shown); others as the base marks them.
    void ToggleSelect(int64_t id, VexraEngine::Transform* slot) override;
    void RefreshBagCounts() override;
    void BindSlot(VexraEngine::Transform* slot, int32_t index, int32_t count) override;
    void RefreshStorageCounts() override;
    void BindUnitStats(VexraEngine::Transform* stats, VexraEngine::Transform* levelPanel, VexraEngine::Transform* slotRow,
                       VexraEngine::Transform* applyButton, VexraEngine::Transform* mainButton) override;
    void OnUnitChanged(int64_t id) override;
    void ShowEntry(int64_t id) override;
    void SetMode(bool mode) override;
    int32_t GetRequestCode() override;
    int64_t GetValue(int64_t id) override;
    void Refresh(bool allowScroll) override;
    void OnInitializeItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex) override;
    void ApplyToUnit() override;
    void OnAnimationDone() override;

    CV_CLASS(ItemTab, InventoryTab, CV_NONSERIALIZED(isSimpleItem, eligibleUnits, selectedMasterKey), CV_PRIVATE(m_Binding));

private:
    cv::List<ListEntry*>* m_Binding = nullptr;
};

class MaterialTab final : public InventoryTab
{
public:
    static constexpr int32_t kSlots = 100;

    void Open(VexraEngine::Transform* footer, VexraEngine::Transform* sellBar, VexraEngine::GameObject* unitItemPrefab,
              VexraEngine::GameObject* slotItemPrefab) override;
    void ExitMultiSelect(VexraEngine::Transform* footer, VexraEngine::Transform* bagPanel) override;
    void RefreshBagCounts() override;
    void BindSlot(VexraEngine::Transform* slot, int32_t index, int32_t count) override;
    void RefreshStorageCounts() override;
    void ShowEntry(int64_t id) override;
    void SetMode(bool mode) override;
    void Refresh(bool allowScroll) override;
    void OnInitializeItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex) override;
    // Nothing calls a material's storage move: it has no storage side.
    void MoveToStorage();

    CV_CLASS(MaterialTab, InventoryTab);
};
}  // namespace Game
