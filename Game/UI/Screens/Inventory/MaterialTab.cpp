/*
 * Draws the bag grid from the MaterialInventory entries and the unit list from what ListedUnits
 * returns. Open hides the footer and sell bar, fills the grid, builds the unit list and ends with
 * Refresh, which sizes the wrap content and places its rows. OnInitializeItem reads the units list
 * that Refresh stored, so that list has to be set before the rows are placed. In apply mode the
 * unit list has no items. The storage panel is hidden and the unavailable notice shown in its
 * place.
 */
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/Screens/Inventory/InventoryParts.h"
#include "Game/UI/Screens/Inventory/InventoryTab.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
namespace P = InventoryParts;

namespace
{
MaterialInventory* Materials() { return MaterialInventory::get_Instance(); }
}  // namespace

void MaterialTab::Open(VexraEngine::Transform* footer, VexraEngine::Transform* sellBar,
                       VexraEngine::GameObject* unitItemPrefab, VexraEngine::GameObject* slotPrefab)
{
    slotItemPrefab = slotPrefab;
    P::Show(footer, false);
    P::Show(sellBar, false);
    RefreshBagCounts();
    BuildUnitList(unitItemPrefab);
    Refresh(false);
}

void MaterialTab::ExitMultiSelect(VexraEngine::Transform* footer, VexraEngine::Transform* bag)
{
    InventoryTab::ExitMultiSelect(footer, bag);
    // Comes after the base call, so the footer ends up hidden whatever the base method did with
    // it.
    P::Show(footer, false);
}

void MaterialTab::RefreshBagCounts()
{
    InventoryTab::RefreshBagCounts();
    // Sorted before the grid is filled, because BindSlot picks its entry by position in this same
    // list.
    Materials()->SortEntries();
    VexraEngine::Transform* grid = P::Child(bagPanel, 0);
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
        if (auto* icon = P::Child(grid->GetChild(i), P::kSlotIcon)->GetComponent<NGUI::UISprite>(); P::IsLive(icon))
            icon->SetVariantB(false);
    FillGrid(grid, kSlots, Materials()->get_Entries()->get_Count(), false);
}

void MaterialTab::BindSlot(VexraEngine::Transform* slot, int32_t index, int32_t count)
{
    cv::List<ServerDataEntry*>* list = Materials()->get_Entries();
    // Both limits count: with 3 entries, slots 0 to 2 are bound and slot 3 is cleared, and a count
    // larger than the list cannot lead to a read past its end.
    if (index >= count || index >= list->get_Count())
    {
        ClearSlot(slot);
        return;
    }
    ServerDataEntry* entry = (*list)[index];
    BindPlainSlot(slot, entry->get_UniqueId(),
                  entry->get_Record() != nullptr ? entry->get_Record()->displayKey : cv::Str(cv::EmptyString()),
                  entry->GetValueIfValid(), IsNew(Materials(), entry->get_UniqueId()));
}

void MaterialTab::RefreshStorageCounts()
{
    P::Show(storagePanel, false);
    P::Show(P::Named(storagePanelRoot, P::kUnavailable), true);
}

void MaterialTab::SetMode(bool mode)
{
    applyMode = mode;
    P::Show(storagePanel, false);
    P::Show(P::Named(storagePanelRoot, P::kUnavailable), true);
}

void MaterialTab::ShowEntry(int64_t id)
{
    selectedKey = id;
    if (Materials()->FindEntry(id) == nullptr)
        return;
    P::Show(storagePanel, false);
    P::Show(bagPanel, false);
    P::Show(P::Child(bagPanel->get_parent(), 1), false);
    // The delegate holds a bare pointer to this tab, so the tab has to exist when it runs. It
    // drops the selection and shows the bag that was hidden just above.
    MenuScreenManager::GetInstance()->OpenPanel(0, id, cv::Delegate<void()>::FromLambda([self = this] {
                                                    self->selectedKey = 0;
                                                    P::Show(self->bagPanel, true);
                                                }),
                                                selectedKey, applyMode);
    P::Show(unitWrap->get_transform(), true);
    P::Show(P::Child(unitArea, 1), false);
    units = ListedUnits();
    if (selectedKey > 0)
        Refresh(false);
}

void MaterialTab::Refresh(bool)
{
    HookItemCallback();
    if (applyMode)
    {
        RefreshStorageCounts();
        // The units list keeps its old content here; OnInitializeItem returns in apply mode before
        // reading it.
        unitWrap->ShowFirstItems(0);
    }
    else
    {
        units = ListedUnits();
        unitWrap->ShowFirstItems(units->get_Count());
        PlacePartyMarker(CountInParty(units));
        SetListState(true, units->get_Count(), P::Localized(P::kNoUnitKey), false);
        dirty = false;
    }
    unitWrap->RepositionChildren();
}

void MaterialTab::OnInitializeItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    if (applyMode)
    {
        P::Show(item->get_transform(), false);
        return;
    }
    // An index outside the list becomes a null unit: with 5 units, index 5 passes null on to
    // BindUnitItem.
    CharacterUnitModel* unit = realIndex >= 0 && realIndex < units->get_Count() ? (*units)[realIndex] : nullptr;
    InventoryTab::BindUnitItem(item->get_transform(), unit, realIndex);
}

void MaterialTab::MoveToStorage() { cv::ThrowByName("System", "NotSupportedException", "Specified method is not supported."); }
}  // namespace Game
