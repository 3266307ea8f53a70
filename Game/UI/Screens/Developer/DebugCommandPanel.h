#pragma once
// The developer command panel: buttons that grant rewards to the signed-in player through the
// server, send fixed and typed commands and switch the game's mode. It is compiled into the game
// but reachable only with the development setting (DeveloperAccess: a build option and a
// command-line flag, both off by default): without it the panel hides itself when it wakes or is
// enabled, and every operation that would send something refuses, logs and sends nothing. Every
// command sent is logged first.
//
// Parts: the child kRootName of the panel's transform is the content root; its child 0 the slot
// grid (child 0 of the grid the slot template, a slot's child 0 its icon sprite, an IntTag on the
// slot its id), its child kExtraName a part Close hides, its child kFilterRowName the equipment
// filters (shown only with the equipment list). commandLabel and commandInput (scene data) are the
// text command box.
//
// - Grant lists: the equipment of rarityFilter (1), levelFilter (10, 10 ... 200 in steps of 10)
//   and the categories of groupKey (one of kGroupKey0-4); the materials of the category
//   kMaterialCategory or of every other; the items of kItemCategory or of every other. Slots sit
//   on a block grid of 8 columns of 100 x 100 units (GameSceneManager::BlockGridOffset); more rows
//   than slots clone the template, fewer leave the surplus hidden. A tapped slot grants its id
//   (command 9999: the list's kind name, the id, the material amount text for materials, else the
//   default amount text).
// - Fixed commands: one record of command 9999 each (the table of GrantKind1 ... SendResetCommand);
//   UnlockAreas sends eight (kind 5, the areas 490001 to 490008); FillCharacterBox one with a
//   kind-15 entry per character id from 100002 up for the room left in the roster less one, at
//   most 58 (ids 100002 ... 100059).
// - SendTextCommand: the label's text less the nine markup texts kRemovedTexts, the label and the
//   input emptied; a non-empty rest goes as a text message of kind kTextKind (request 5001).
// - Shortcuts: SuspendPlay, the play checks, the catalog flag (OpenCatalog) and the mode switches
//   (ReturnToStart to kModeR, ResetRecordSet to kModeH, OpenCatalog to kModeE).
// - Resets and refills: RefillUnits (every player unit's two gauges restored in full),
//   SendRecordSetRequest (the record set's status request, its answer ignored), ResetRecordSet
//   (the battle unit list cleared, then kModeH), ResetLocalData (the preferences deleted but the
//   kept numbers, the device record renewed, the profile reset, then kModeR), ResetFieldParameter
//   (the field's shown-guide parameter stored as 0 with the server, read back by the field
//   manager kFieldReloadSeconds later).
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DebugCommandPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kCommandCode = 9999;
    static constexpr int32_t kTextKind = 100;
    static constexpr int32_t kEquipmentKind = 31;
    static constexpr int32_t kMaterialKind = 41;
    static constexpr int32_t kItemKind = 21;
    static constexpr int32_t kColumns = 8;
    static constexpr float kCellSize = 100.0f;
    static constexpr int32_t kLowestLevel = 10;
    static constexpr int32_t kHighestLevel = 200;
    static constexpr int32_t kLevelStep = 10;
    static constexpr int32_t kFirstCharacterId = 100002;
    static constexpr int32_t kLastCharacterId = 100059;
    static constexpr int32_t kCharacterKind = 15;
    static constexpr int32_t kFirstAreaId = 490001;
    static constexpr int32_t kAreaCount = 8;
    static constexpr int32_t kRefillPercent = 100;
    static constexpr int32_t kRecordSetRequestValue = 1;
    static constexpr float kFieldReloadSeconds = 1.0f;

    static constexpr char16_t kRootName[] = u"Root";
    static constexpr char16_t kExtraName[] = u"Extra";
    static constexpr char16_t kFilterRowName[] = u"Filters";
    static constexpr char16_t kLevelPrefix[] = u"Lv ";
    static constexpr char16_t kRarityRowName[] = u"Rarities";
    static constexpr char16_t kGroupRowName[] = u"Groups";
    static constexpr char16_t kLevelDownName[] = u"Down";
    static constexpr char16_t kLevelUpName[] = u"Up";
    static constexpr char16_t kGroupKey0[] = u"equip_slot_0";
    static constexpr char16_t kGroupKey1[] = u"equip_slot_1";
    static constexpr char16_t kGroupKey2[] = u"equip_slot_2";
    static constexpr char16_t kGroupKey3[] = u"equip_slot_3";
    static constexpr char16_t kGroupKey4[] = u"equip_cat_11";
    static constexpr int32_t kGroupCount = 5;
    static constexpr char16_t kMaterialCategory[] = u"material_cat_01";
    static constexpr char16_t kItemCategory[] = u"item_category_01";
    static constexpr char16_t kDefaultAmount[] = u"1";
    static constexpr char16_t kMaterialAmount[] = u"99";
    static constexpr char16_t kAmountA[] = u"100";
    static constexpr char16_t kAmountB[] = u"1000";
    static constexpr char16_t kAmountC[] = u"10";
    static constexpr char16_t kAmountD[] = u"10000";
    static constexpr char16_t kAmountE[] = u"1000000";
    static constexpr char16_t kAmountF[] = u"999";
    static constexpr char16_t kItemKey1[] = u"203001";
    static constexpr char16_t kItemKey2[] = u"203002";
    static constexpr char16_t kMaterialKey1[] = u"220001";
    static constexpr char16_t kMaterialKey2[] = u"220002";
    static constexpr char16_t kMaterialKey3[] = u"220003";
    static constexpr char16_t kKey51[] = u"100002";
    static constexpr char16_t kKey52[] = u"203001";
    static constexpr char16_t kKey53[] = u"210001";
    static constexpr char16_t kKey54[] = u"220001";
    static constexpr char16_t kCommandB[] = u"debug_clear_progress";
    static constexpr char16_t kCommandC[] = u"debug_clear_storage";
    static constexpr char16_t kCommandR[] = u"debug_reset_account";
    static constexpr char16_t kKeyG[] = u"all";
    static constexpr char16_t kNotNowText[] = u"Not available in this mode.";
    static constexpr char16_t kCatalogText[] = u"The catalog opens only in mode 2.";
    static constexpr char16_t kCatalogPreference[] = u"debug_catalog";
    static constexpr char16_t kModeR[] = u"Title";
    static constexpr char16_t kModeH[] = u"Home";
    static constexpr char16_t kModeE[] = u"Event";
    static constexpr const char16_t* kRemovedTexts[] = {u"[-]", u"[b]", u"[/b]", u"[i]", u"[/i]",
                                                         u"[u]", u"[/u]", u"[s]", u"[/s]"};

    VexraEngine::Transform* root = nullptr;
    VexraEngine::Transform* slotGrid = nullptr;
    VexraEngine::Transform* extraPart = nullptr;
    int32_t rarityFilter = 1;
    cv::Str groupKey = CV_LIT(kGroupKey0);
    int32_t levelFilter = kLowestLevel;
    int32_t listKind = 0;
    NGUI::UILabel* commandLabel = nullptr;
    NGUI::UIInput* commandInput = nullptr;
    // Seconds until the field manager reads its parameter back (ResetFieldParameter); below 0: none.
    float fieldReloadWait = -1.0f;

    // Hides the panel without the development setting; else finds the parts and wires the buttons.
    void Awake();
    void OnEnable();
    // The parts by name, then the click lists of the slots (OnSlotClicked), of the buttons under
    // the filter row's kRarityRowName (OnRarityButton) and kGroupRowName (OnGroupButton) and of the
    // level row's kLevelDownName and kLevelUpName: the handlers that read the clicked button's tag
    // or parent, which a relayed message does not carry.
    void FindParts();
    // The group key of a group button's tag 0-4; null for any other tag.
    static cv::Str GroupKey(int32_t tag);
    // The slot's button clicks OnSlotClicked.
    void WireSlot(VexraEngine::Transform* slot);
    void PrepareList(bool showFilters);
    void PlaceSlot(int32_t count, int32_t index, int32_t id, cv::Str iconName);

    // The lists; each gives the number of slots shown.
    int32_t ShowEquipmentList();
    void OnRarityButton();
    void OnGroupButton();
    void OnLevelUp();
    void OnLevelDown();
    int32_t ShowMaterialsMatching() { return ShowRowList(kMaterialKind, true); }
    int32_t ShowMaterialsOther() { return ShowRowList(kMaterialKind, false); }
    int32_t ShowItemsMatching() { return ShowRowList(kItemKind, true); }
    int32_t ShowItemsOther() { return ShowRowList(kItemKind, false); }
    // The material (kMaterialKind) or item list: the rows of the fixed category, or of every other.
    int32_t ShowRowList(int32_t kind, bool matching);
    // The level filter moved by the step, the list rebuilt and the level label set.
    void StepLevel(int32_t step);
    void OnSlotClicked();
    void Close();
    void HideRoot();
    static void CloseAllScreens();

    // The fixed commands; each gives whether it was sent.
    bool GrantKind1();
    bool GrantKind2();
    bool GrantKind4();
    bool GrantKind6();
    bool GrantKind7();
    bool GrantItemA();
    bool GrantItemB();
    bool GrantRandomItem();
    bool GrantMaterialA();
    bool GrantMaterialB();
    bool GrantMaterialC();
    bool GrantKind51();
    bool GrantKind52();
    bool GrantKind53();
    bool GrantKind54();
    bool SendCommandB();
    bool SendCommandC();
    bool SendEmptyCommand();
    bool SendResetCommand();
    // The number of requests sent; each answer goes to OnAreaGranted.
    int32_t UnlockAreas();
    // An area grant's answer: its texts D and E the area number and the value (decimal). In
    // profile state 1 the area's progress takes the value (AreaRewardProgress::AddClaim), popup 32
    // opens (its close switches to kModeH) and the record set's first record is activated; in state
    // 6 the first record is activated and the mode switched to kModeH; in any other state nothing.
    // A failed grant (null) changes nothing; an answer without the two numbers is logged.
    static void OnAreaGranted(UserValueRecord* answer);
    static void EnterModeH() { SwitchMode(kModeH); }
    bool FillCharacterBox();
    // Adds a kind-15 entry for each character id from 100002 up while the room, lowered by one a
    // step, stays at 1 or more (so room - 1 entries, at most 58); gives the number added.
    static int32_t AddCharacterEntries(UserValueRecord* record, int32_t room);

    // The typed command; gives whether a text was sent.
    bool SendTextCommand();
    // The text less every occurrence of each of kRemovedTexts, in their order.
    static cv::Str RemoveMarkupTexts(cv::Str text);

    // The shortcuts.
    void SuspendPlay();
    void OpenCatalog();
    void CheckPlayState();
    void CheckPlayState2();
    void ResetRecordSet();
    void ReturnToStart();
    // The resets and the refill (each refused, logged, without the development setting).
    void RefillUnits();
    // False (nothing sent) without the development setting; else true once request 1309 is handed
    // to the request layer.
    bool SendRecordSetRequest();
    void ResetLocalData();
    void ResetFieldParameter();
    // Steps the field parameter's reload.
    void Update();
    // The field manager (when one is live) reads its parameter back.
    static void ReloadFieldParameter();

    // A command-9999 record with the kind's name, the key and the amount text (null: not set).
    static UserValueRecord* MakeGrant(int32_t kind, cv::Str key, cv::Str amount);
    // Logs the record and sends it through the request builder (the answer, when asked for, to the
    // callback); false (nothing sent) without the development setting.
    static bool SendRecord(UserValueRecord* record, RequestDone* answered = nullptr);
    // The text message sender (request 5001 with the kind and the text); tests capture the
    // messages with it, null restores the request layer's.
    using TextSender = bool (*)(int32_t kind, cv::Str text);
    static void SetTextSender(TextSender sender);
    // A switch to the mode key (the scene of that name).
    static void SwitchMode(const char16_t* key);

    CV_CLASS(DebugCommandPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(commandLabel, commandInput),
             CV_NONSERIALIZED(root, slotGrid, extraPart, rarityFilter, groupKey, levelFilter, listKind),
             CV_NONSERIALIZED(fieldReloadWait),
             CV_METHODS(Awake, OnEnable, ShowEquipmentList, OnRarityButton, OnGroupButton, OnLevelUp, OnLevelDown,
                        ShowMaterialsMatching, ShowMaterialsOther, ShowItemsMatching, ShowItemsOther, OnSlotClicked,
                        Close, GrantKind1, GrantKind2, GrantKind4, GrantKind6, GrantKind7, GrantItemA, GrantItemB,
                        GrantRandomItem, GrantMaterialA, GrantMaterialB, GrantMaterialC, GrantKind51, GrantKind52,
                        GrantKind53, GrantKind54, SendCommandB, SendCommandC, SendEmptyCommand, SendResetCommand,
                        UnlockAreas, FillCharacterBox, SendTextCommand, SuspendPlay, OpenCatalog, CheckPlayState,
                        CheckPlayState2, ResetRecordSet, ReturnToStart),
             CV_METHODS(RefillUnits, SendRecordSetRequest, ResetLocalData, ResetFieldParameter, Update));
};

void RegisterDeveloperClasses(cv::Image* image);
}  // namespace Game
