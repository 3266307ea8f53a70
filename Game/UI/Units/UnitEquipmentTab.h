#pragma once
// The unit detail screen's equipment part: the column of the unit's five slots (shown on the
// status and equipment tabs) and the equipment tab's grid of candidates, the pieces the player owns
// of the selected slot, new pieces first, then the higher grade, the higher required level and the
// lower uid (a total order: uids are unique). A slot or candidate opens the piece's detail window in
// the menu screens; the equip button equips the selected candidate through request 1307.
//
//     tab->unit = unit;  tab->equipmentColumn = column;  tab->equipmentPage = page;  ...
//     tab->RefreshEquipmentSlots();    // the header's refresh
//     tab->RefreshCandidates();        // tab 2 shown
//
// The screen hands the tab its parts (the fields below) and its callbacks: `showTab` (opens a tab),
// `refreshStats` (the status rows after an equip), `showGlow` and `fillCategoryGrid` (the class
// panel's extras). Refusals (the class, the category, the level or state requirement, a slot whose
// piece is in use) show their message and change nothing. Without a ready server session the equip
// is applied here and kept in the storage as unsent, so that the next sign-in sends it. While an
// equip request waits for its answer a second equip is refused (sent once). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
class DataEntry;
class UserStorage;

class UnitEquipmentTab final : public System::Object
{
public:
    static constexpr int32_t kSlotCount = 5;
    static constexpr int32_t kSlotSpacing = 74;
    static constexpr int32_t kGridColumns = 5;
    static constexpr float kCellSpacing = 100.0f;

    // Message keys (Localization) and the message the play controller's object gets after an equip.
    static constexpr char16_t kReplaceKey[] = u"unit_equip_replace";
    static constexpr char16_t kWrongCategoryKey[] = u"unit_equip_wrong_category";
    static constexpr char16_t kRequirementKey[] = u"unit_equip_requirement";
    static constexpr char16_t kSlotInUseKey[] = u"unit_equip_slot_in_use";
    static constexpr char16_t kEquippedKey[] = u"unit_equip_done";
    static constexpr char16_t kClassMismatchKey[] = u"unit_equip_class_mismatch";
    static constexpr char16_t kEquippedMessage[] = u"OnUnitEquipmentChanged";

    using Callback = cv::Delegate<void()>;
    using TabCallback = cv::Delegate<void(int32_t tab)>;
    using StatsCallback = cv::Delegate<void(bool highlight, bool countUp)>;
    using ShowCallback = cv::Delegate<void(bool show)>;

    // The screen's parts and state.
    CharacterUnitModel* unit = nullptr;
    VexraEngine::Transform* equipmentColumn = nullptr;
    VexraEngine::Transform* equipmentPage = nullptr;
    VexraEngine::Transform* tabBar = nullptr;
    VexraEngine::Transform* classPanel = nullptr;
    VexraEngine::Transform* captionBar = nullptr;
    VexraEngine::GameObject* candidatePrefab = nullptr;
    VexraEngine::GameObject* equipmentSlotPrefab = nullptr;
    // The equip button: shown while the detail of a candidate the unit may wear is open.
    VexraEngine::Transform* equipButton = nullptr;
    // The portrait quad's renderer (its material's colour darkens for a worn-elsewhere piece).
    VexraEngine::Renderer* portrait = nullptr;
    int32_t rosterKind = 0;
    int32_t currentTab = 0;
    int32_t selectedSlot = 0;
    int64_t selectedItemId = 0;
    // An equip request sent and not answered yet.
    bool equipInFlight = false;
    TabCallback* showTab = nullptr;
    StatsCallback* refreshStats = nullptr;
    ShowCallback* showGlow = nullptr;
    Callback* fillCategoryGrid = nullptr;

    // --- The slot column and the candidate grid
    void RefreshEquipmentSlots();
    void RefreshCandidates();
    void RefreshCandidatesAgain() { RefreshCandidates(); }
    // The upgrade label of a slot or candidate: "+(u - 1)" for a valid piece of upgrade value u >= 2,
    // else empty.
    static cv::Str UpgradeText(DataEntry* entry);
    static void SetUpgradeLabel(VexraEngine::Transform* label, DataEntry* entry);

    // The candidates of a slot: every piece of the storage of that slot, in the candidate order.
    static cv::List<DataEntry*>* ListCandidates(UserStorage* store, int32_t slot);
    // The candidate order over the storage's new marks: negative when a goes first.
    static int32_t CompareCandidates(UserStorage* store, DataEntry* a, DataEntry* b);
    static void SortCandidates(UserStorage* store, cv::List<DataEntry*>* list);

    // --- Clicks and the detail windows
    void OnEquipmentSlotClicked();
    void OnCandidateClicked();
    void ShowItemDetail(int64_t itemId);
    void OnItemDetailClosed();
    void OnSpecialItemDetailClosed();
    void ShowClassExtras(bool show);
    void ShowEquipButton(bool show);

    // --- Equipping
    void OnEquipClicked();
    void EquipSelectedItem();
    void OnEquipped();
    void RefreshAfterEquip();
    // The key of the message refusing to equip the piece on the unit (empty: it may be equipped),
    // in the order of the checks: the category, the level or state requirement, the slot's piece
    // in use. CandidateRefusalKey: the class check of a clicked candidate.
    static cv::Str EquipRefusalKey(CharacterUnitModel* unit, DataEntry* entry);
    static cv::Str CandidateRefusalKey(CharacterUnitModel* unit, DataEntry* entry);

    CV_CLASS(UnitEquipmentTab, System::Object,
             CV_NONSERIALIZED(unit, equipmentColumn, equipmentPage, tabBar, classPanel, captionBar, candidatePrefab,
                              equipmentSlotPrefab, equipButton, portrait, rosterKind, currentTab, selectedSlot, selectedItemId,
                              equipInFlight, showTab, refreshStats, showGlow, fillCategoryGrid),
             CV_METHODS(RefreshEquipmentSlots, RefreshCandidates, RefreshCandidatesAgain, OnEquipmentSlotClicked,
                        OnCandidateClicked, OnItemDetailClosed, OnSpecialItemDetailClosed, OnEquipClicked,
                        EquipSelectedItem, OnEquipped, RefreshAfterEquip));

private:
    int64_t UnitId() const;
    void FillSlot(VexraEngine::Transform* slot, int32_t index);
    void FillCandidate(VexraEngine::Transform* cell, DataEntry* entry);
    void Notify(cv::Str key);
    // The selected piece worn by the unit, told and redrawn; false (logged) when it could not be.
    bool ApplyEquip();
};
}  // namespace Game
