#pragma once
// The inventory screen (popup 1): what the player owns in three tabs (0 equipment, 1 items, 2
// materials; InventoryTab.h), each over the bag and the storage. Mode 0 shows the bag beside the
// party's unit list (equip a piece, use an item, move units in and out of the party, mark and
// sell); mode 1 the bag beside the storage. The popup openers call "InventoryScreen.Setup" with
// the mode (ShowPopup1: 0, ShowPopup1Variant2: 1).
//
//     screen->Setup(0);        // the panels of mode 0, the current tab told
//     screen->SwitchTab(1);    // the item tab, its apply flag taken over, re-opened
//     screen->PlayExpGain(unit, 5, 8, 0.2f, 0.6f);   // the shown unit's bar fills and wraps 3 times
//
// The widget tree is read once on Awake (child indices and the names of InventoryParts.h); a
// missing child or component raises NullReferenceException, which the engine's call wrapper logs
// with the screen's name. The tour (guide 5) points at the equipment tab, the first bag slot and
// then the matching slot of the last shown unit item. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Screens/Inventory/InventoryTab.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"


namespace Game
{
class CharacterUnitModel;
class InventoryTab;
class EquipmentTab;
class ItemTab;
class MaterialTab;

class InventoryScreen final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 1;
    static constexpr int32_t kGuide = 5;
    static constexpr float kExpFillSeconds = 0.5f;

    VexraEngine::Transform* unitListRoot = nullptr;
    VexraEngine::Transform* bagPanelRoot = nullptr;
    VexraEngine::Transform* bagPanel = nullptr;
    VexraEngine::Transform* bagTabRow = nullptr;
    VexraEngine::Transform* bagGrid = nullptr;
    VexraEngine::Transform* bagFooter = nullptr;
    VexraEngine::Transform* storagePanelRoot = nullptr;
    VexraEngine::Transform* storagePanel = nullptr;
    VexraEngine::Transform* storageGrid = nullptr;
    VexraEngine::Transform* storageTabRow = nullptr;
    VexraEngine::Transform* storageFooter = nullptr;
    cv::Ref<VexraEngine::GameObject> slotItemPrefab;
    cv::Ref<VexraEngine::GameObject> unitItemPrefab;
    NGUI::UIWrapContent* unitWrap = nullptr;
    int32_t tabIndex = 0;
    VexraEngine::Transform* unitListMarker = nullptr;
    cv::List<int64_t>* sellKeys = nullptr;
    int32_t mode = 0;
    cv::Str selectedItemText;
    VexraEngine::Transform* unitDetailPanel = nullptr;
    InventoryTab* currentTab = nullptr;
    EquipmentTab* equipmentTab = nullptr;
    ItemTab* itemTab = nullptr;
    MaterialTab* materialTab = nullptr;
    int32_t guideStep = 0;
    cv::List<CharacterUnitModel*>* initialUnits = nullptr;
    cv::List<CharacterUnitModel*>* units = nullptr;
    int64_t selectedUnitKey = 0;
    int64_t selectedEntryKey = 0;
    bool equipRefreshPending = false;
    bool itemRefreshPending = false;
    int64_t sellTotal = 0;
    // The running exp animation and whether it holds the input lock.
    VexraEngine::Coroutine* expRoutine = nullptr;
    bool inputLocked = false;

    InventoryScreen();
    // The screen of the open popup 1, or null.
    static InventoryScreen* Current();
    // The mode the screen was last set up with (-1 without a screen); what re-openers read.
    static int32_t GetValue();
    // Opens popup 1 again in the current screen's mode (1: the storage variant, 0: the bag; any
    // other value opens nothing).
    static void Reopen();

    // --- Engine messages and the openers' call
    void Awake();
    void OnEnable();
    void OnDisable();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;

    // --- Modes and tabs
    void Setup(int32_t mode);
    void ApplyMode();
    bool IsStorageMode() const { return mode == 1; }
    void SwitchTab(int32_t index);
    void OnTabButton();
    VexraEngine::Transform* SellBar();

    // --- Forwarding handlers
    void RefreshCurrentTab();
    void OnShowInStorageButton();
    void OnShowInBagButton();
    void OnTabAnimationDone();
    void OnRefreshStorageCounts();
    void OnRefreshBagCounts();
    void OnUnitChanged();
    void OnUnitChangedB() { OnUnitChanged(); }
    void OnApplyButton();
    void OnPartyButton();
    void OnSellConfirmButton();
    void OnSelectAllButton();
    bool IsMultiSelect();
    void OnEntryButton();
    void OnExpandBagButton();
    void OnExpandStorageButton();
    void RefreshVisibleUnits();

    // --- Entry panels, party toggle and the screen's sale list
    void ShowPickedEntry();
    void OnBagPanelClosed();
    void OnStoragePanelClosed();
    void LeaveApplyMode();
    void BackToUnitList();
    void OnPartyToggle();
    void OpenUnitPopup();
    void OpenUnitPopupNested();
    void OnSellModeButton();
    void ClearSellMarks();
    void CancelSellMode();
    void SendSellRequest();
    void ReopenTab();
    int32_t GetSelectedUnitIndex();
    static void SetPartyMark(VexraEngine::Transform* item, bool shown);

    // --- Guided tour and the exp bar
    void RunGuideStep();
    // Animates the exp bar of the unit item showing selectedUnitKey (or, without one, the unit of
    // the argument) from fromFraction through every level gained to toFraction in 0.5 s; input is
    // locked until the end, or until the screen hides.
    void PlayExpGain(CharacterUnitModel* unit, int32_t levelBefore, int32_t levelAfter, float fromFraction,
                     float toFraction);
    void UnlockInput();

    CV_CLASS(InventoryScreen, PopupScreenComponent, CV_SERIALIZED(slotItemPrefab, unitItemPrefab),
             CV_NONSERIALIZED(unitListRoot, bagPanelRoot, bagPanel, bagTabRow, bagGrid, bagFooter, storagePanelRoot,
                              storagePanel, storageGrid, storageTabRow, storageFooter, unitWrap, tabIndex,
                              unitListMarker, sellKeys, mode, selectedItemText, unitDetailPanel, currentTab,
                              equipmentTab, itemTab, materialTab, guideStep, initialUnits, units, selectedUnitKey,
                              selectedEntryKey, equipRefreshPending, itemRefreshPending, sellTotal, expRoutine,
                              inputLocked),
             CV_METHODS(Awake, OnEnable, OnDisable, OnTabButton, RefreshCurrentTab, OnShowInStorageButton,
                        OnShowInBagButton, OnTabAnimationDone, OnRefreshStorageCounts, OnRefreshBagCounts,
                        OnUnitChanged, OnUnitChangedB, OnApplyButton, OnPartyButton, OnSellConfirmButton,
                        OnSelectAllButton, OnEntryButton, OnExpandBagButton, OnExpandStorageButton, ShowPickedEntry,
                        OnBagPanelClosed, OnStoragePanelClosed, BackToUnitList, OnPartyToggle, OpenUnitPopup,
                        OpenUnitPopupNested, OnSellModeButton, CancelSellMode, SendSellRequest, ReopenTab));
};
}  // namespace Game
