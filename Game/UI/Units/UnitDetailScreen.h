#pragma once
// Popup 2's behaviour: the detail of one unit of the roster. A header (name, title, class, level
// and its progress, rarity, state, the lock toggle), three tabs (0 status, 1 skills, 2 equipment),
// previous and next over the list the player came from, and the status tab's growth points, paid
// resets, purchase of an offered unit and action buttons. The skills tab's model view
// (UnitModelView, a component of the screen's object: the prefab's, or one the screen adds) and the
// equipment tab (UnitEquipmentTab) are classes of their own that the screen makes at Awake, hands
// its parts and calls.
//
//     popups->ShowPopup2(unitId);           // activates the popup, then "UnitDetailScreen.Setup"
//     popups->ShowPopup2Variant2(unit);     // the same with the unit model itself
//
// The screen's object: children 0, 1, 2 are the status, skill and equipment pages. Named children
// of the root: "TabBar" (a SharedItemView; children 0-2 the tab buttons, each an IntTag of its tab
// and a "Badge" child), "ClassPanel" ("ClassName", "ClassIcon", "CategoryGrid"), "HeaderPanel"
// ("Title", "Progress", "Level" with its child 0 label, "Rarity", "StateCode", "ProfileBadge",
// "HeaderExtra" holding "HeaderNote"), "EquipmentColumn" (child 0 the five slots, each slot's
// child 3 its selection marker), "CaptionBar" (child 0 its label), "Name", "LockButton" (child 0
// the lock icon) and "SideButton". The skill page holds "SkillName" and "NoSkill"; the status page
// "StatGrid", "ActionRow" (the buttons "ActionA" to "ActionF" and "ResetButton"), "OfferPanel"
// ("PriceButton" holding the "Price" label), "TimerPanel" (a label; child 0 its second part),
// "ConfirmBar" (child 0 confirm, child 1 cancel), "GrowthBadge" (child 0's child 0 the points'
// label; child 1 the guide target) and "GrowthStats" (children 0-2, each child 0 the label of a
// growth stat, each a button adding a point). Buttons are wired by name at Awake.
//
// A stat row (a copy of statRowPrefab): child 0 the value label, child 1 the stat's name label,
// child 3 its icon sprite. The eight rows are made once, on the first refresh.
//
// Requests: the growth allocation (unit action 3), the purchase (command 23), the two paid resets
// (62 growth, 63 skills). While one of them waits for its answer the screen sends no other: the
// confirm, price and reset buttons are inactive, so a second tap before the answer sends nothing.
//
// The lock flag stays local while the unit is shown; leaving the unit (navigation, close) sends it
// once when it differs from the flag at set-up. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Units/UnitEquipmentTab.h"
#include "Game/UI/Units/UnitModelView.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterUnitModel;
class ServerRequest;

// The result a hire's answer carries (its action record's third text, a JSON object): the hired
// character's bond points and stage value, which only raise the stored ones.
class UnitHireResult final : public System::Object
{
public:
    int32_t bondPoints = 0;
    int32_t stageValue = 0;
    CV_CLASS(UnitHireResult, System::Object, CV_SERIALIZED(bondPoints, stageValue));
};

class UnitDetailScreen final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 2;
    static constexpr int32_t kStatusTab = 0, kSkillTab = 1, kEquipmentTab = 2;
    static constexpr int32_t kMainRoster = 0, kOfferRoster = 11;
    static constexpr int32_t kLeaderState = 2;
    static constexpr int32_t kGrowthGuide = 4, kSkillGuide = 20, kClassGuide = 25;
    static constexpr int32_t kHireCommand = 23, kGrowthResetCommand = 62, kSkillResetCommand = 63;
    static constexpr int32_t kStatRows = 8;
    static constexpr float kActionSpacing = 110.0f;

    // The fixed texts: message keys, header texts, sprite names, parameter keys and messages.
    static constexpr const char16_t kCaptionKey[] = u"unit_detail_caption";
    static constexpr const char16_t kProgressKey[] = u"unit_detail_next_level";
    static constexpr const char16_t kLevelCapPrefix[] = u"/";
    static constexpr const char16_t kRarityPrefix[] = u"rank_";
    static constexpr const char16_t kStatePrefix[] = u"unit_state_";
    static constexpr const char16_t kLockedSprite[] = u"LockOn";
    static constexpr const char16_t kUnlockedSprite[] = u"LockOff";
    static constexpr const char16_t kRowSeparator[] = u" / ";
    static constexpr const char16_t kNoPointsKey[] = u"msg_unit_detail_no_growth_points";
    static constexpr const char16_t kResetLevelKey[] = u"msg_unit_detail_reset_level";
    static constexpr const char16_t kGrowthResetQuestionKey[] = u"msg_unit_detail_growth_reset";
    static constexpr const char16_t kSkillResetQuestionKey[] = u"msg_unit_detail_skill_reset";
    static constexpr const char16_t kGrowthResetDoneKey[] = u"msg_unit_detail_growth_reset_done";
    static constexpr const char16_t kSkillResetDoneKey[] = u"msg_unit_detail_skill_reset_done";
    static constexpr const char16_t kHireQuestionKey[] = u"msg_unit_detail_hire";
    static constexpr const char16_t kPricePrefix[] = u"x ";
    static constexpr const char16_t kResetCostText[] = u"x ";
    static constexpr const char16_t kGrowthResetParameter[] = u"unit_growth_reset_cost";
    static constexpr const char16_t kSkillResetParameter[] = u"unit_skill_reset_cost";
    static constexpr const char16_t kTimerBusyKey[] = u"unit_detail_timer_running";
    static constexpr const char16_t kTimerIdleKey[] = u"unit_detail_timer_idle";
    static constexpr const char16_t kReleaseLockedKey[] = u"msg_unit_detail_locked";
    static constexpr const char16_t kReleaseQuestionKey[] = u"msg_unit_detail_release";
    static constexpr const char16_t kListActionQuestionKey[] = u"msg_unit_detail_feed";
    static constexpr const char16_t kRarityRefusalKey[] = u"msg_unit_detail_rank_too_high";
    static constexpr const char16_t kProfileKindRefusalKey[] = u"msg_unit_detail_not_available";
    static constexpr const char16_t kHubSceneTag[] = u"HubScene";
    static constexpr const char16_t kHiredMessage[] = u"OnUnitHired";
    static constexpr const char16_t kPlayControllerTag[] = u"PlayController";
    static constexpr const char16_t kPlayControllerMessage[] = u"OnUnitChosen";
    static constexpr const char16_t kSkillGuideTarget[] = u"SkillGuideTarget";
    // The preview stage and its pooled cell, made when the scene gives no preview camera.
    static constexpr const char16_t kPreviewStagePath[] = u"Units/PreviewStage";
    static constexpr const char16_t kPreviewCellPath[] = u"Effects/PreviewCell";
    static constexpr const char16_t kSlotUpgradeButton[] = u"UpgradeButton";

    // Set in the scene.
    VexraEngine::GameObject* statRowPrefab = nullptr;
    VexraEngine::GameObject* skillSlotPrefab = nullptr;
    VexraEngine::GameObject* candidatePrefab = nullptr;
    VexraEngine::GameObject* equipmentSlotPrefab = nullptr;
    VexraEngine::GameObject* glowEffect = nullptr;
    VexraEngine::Transform* previewCamera = nullptr;
    VexraEngine::Transform* hitEffect = nullptr;
    VexraEngine::Transform* cellRoot = nullptr;
    VexraEngine::Transform* cellPrefab = nullptr;

    // Found at Awake.
    VexraEngine::Transform* rootTransform = nullptr;
    VexraEngine::Transform* statusPage = nullptr;
    VexraEngine::Transform* skillPage = nullptr;
    VexraEngine::Transform* equipmentPage = nullptr;
    VexraEngine::Transform* tabBar = nullptr;
    VexraEngine::Transform* classPanel = nullptr;
    VexraEngine::Transform* headerPanel = nullptr;
    VexraEngine::Transform* headerExtra = nullptr;
    VexraEngine::Transform* headerNote = nullptr;
    VexraEngine::Transform* equipmentColumn = nullptr;
    VexraEngine::Transform* captionBar = nullptr;
    VexraEngine::Transform* skillNamePlate = nullptr;
    VexraEngine::Transform* noSkillNote = nullptr;
    VexraEngine::Transform* statGrid = nullptr;
    VexraEngine::Transform* actionRow = nullptr;
    VexraEngine::Transform* offerPanel = nullptr;
    VexraEngine::Transform* timerPanel = nullptr;
    VexraEngine::Transform* confirmBar = nullptr;
    VexraEngine::Transform* growthBadge = nullptr;
    VexraEngine::Transform* growthStats = nullptr;

    // The skills tab's parts the model view fills (the model, its panel, the preview's effect).
    VexraEngine::Transform* model = nullptr;
    System::Object* modelPanel = nullptr;
    VexraEngine::Component* previewEffect = nullptr;
    bool modelNeedsReload = false;

    // The preview stage made from its resource (null when the scene gives the camera).
    VexraEngine::Transform* previewStage = nullptr;
    // The skills tab's model view and the equipment tab.
    UnitModelView* modelView = nullptr;
    UnitEquipmentTab* equipmentTab = nullptr;

    CharacterUnitModel* unit = nullptr;
    int32_t currentTab = 0;
    bool locked = false;
    bool initialLocked = false;
    bool growthPending = false;
    cv::List<int32_t>* pendingPoints = nullptr;
    int32_t growthGuideStep = 0, skillGuideStep = 0, classGuideStep = 0;
    int64_t selectedItemId = 0;
    int32_t selectedSlot = 0;
    // A request of the screen waits for its answer (allocation, purchase or reset).
    bool requestInFlight = false;
    // The allocation on its way: its unit and its points (the pending points may be left meanwhile).
    CharacterUnitModel* allocationUnit = nullptr;
    cv::List<int32_t>* allocationPoints = nullptr;
    // The purchase's and the resets' cost, kept from the question to its confirmation.
    int32_t pendingCost = 0;
    bool initialised = false;
    // The status tab's labels (the eight rows' values, the three growth stats, the unspent points),
    // found for statusLabelRows rows of the grid.
    cv::Array<NGUI::UILabel*>* statusLabels = nullptr;
    int32_t statusLabelRows = -1;
    // What each of those labels was last given by a refresh: its numbers (two a label) and the
    // string it held then. A label that still holds that string is not formatted again for the
    // same numbers; any other write to it (an animation, another screen) makes the next refresh
    // write it again.
    cv::Array<int32_t>* shownNumbers = nullptr;
    cv::Array<cv::Str>* shownTexts = nullptr;
    // The status caption's text as the last refresh wrote it (null: write it again).
    cv::Str captionShown;

    UnitDetailScreen();

    // --- set-up, header, tabs and navigation (UnitDetailScreen.cpp) ---------------------------------
    void Awake() { Initialise(); }
    void OnEnable();
    void OnDestroy();
    // The popup manager's close message.
    void OnPopupClose();
    // The language changed (the interface's broadcast): the status caption is looked up again.
    void OnLocalize() { captionShown = cv::Str(); }
    void Initialise();
    // "UnitDetailScreen.Setup" (the unit id) and "UnitDetailScreen.SetupVariant2" (the unit model).
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(int64_t unitId);
    void SetupVariant2(CharacterUnitModel* shown);
    void Reload() { SetupVariant2(unit); }
    VexraEngine::Transform* GetValue() { return hitEffect; }
    System::Object* GetValue2() { return modelPanel; }
    VexraEngine::Transform* GetValue3() { return model; }
    void OnTabClicked();
    void ShowTab(int32_t tab);
    void HidePreview();
    // The parts take the screen's unit, its roster list, the tab and the reload mark.
    void SyncParts();
    // The class panel's category grid lights the group of the class's equipment category row.
    void RefreshCategoryGrid();
    void RefreshHeader();
    void RefreshStatusBadge();
    void RefreshSkillBadge();
    void ShowNextUnit() { StepUnit(1); }
    void ShowPreviousUnit() { StepUnit(-1); }
    void ToggleLock();
    // The list the navigation walks and guide 25 reads: every unit in profile state 3, else the
    // current party's.
    static cv::List<CharacterUnitModel*>* NavigationList();
    // The unit's roster list (0 main, 11 on offer), state code, rarity and points.
    static int32_t RosterKindOf(CharacterUnitModel* unit);
    static int32_t StateCodeOf(CharacterUnitModel* unit);
    // The skill-level cost of a slot (its cost row's skill points); false without a row.
    static bool SlotCost(CharacterUnitModel* unit, int32_t slot, int32_t& cost);
    // The first slot 0..3 the unit's skill points afford (enabled or not as asked), -1 for none.
    static int32_t FirstAffordableSlot(CharacterUnitModel* unit, bool enabledOnly);

    // --- status tab (UnitDetailStatus.cpp) --------------------------------------------------------
    void RefreshStats(bool highlightChanges, bool animateGrowthStats);
    void RefreshGrowthPoints();
    void RefreshStatusButtons();
    void AddGrowthPoint1() { AddGrowthPoint(0); }
    void AddGrowthPoint2() { AddGrowthPoint(1); }
    void AddGrowthPoint3() { AddGrowthPoint(2); }
    void AddGrowthPoint(int32_t stat);
    void EnterPendingMode();
    void ConfirmGrowth();
    void OnGrowthConfirmed();
    void OnGrowthFailed();
    void CancelPendingGrowth();
    void ClearPending();
    // The offer list index of the unit (its place among the units on offer), 0 when absent.
    int32_t OfferIndex();
    void OnHireClicked();
    void ConfirmHire();
    void OnHireDone(ServerRequest* response);
    void OnResetClicked();
    void ConfirmGrowthReset();
    void ConfirmSkillReset();
    void OnGrowthResetDone(ServerRequest* response);
    void OnSkillResetDone(ServerRequest* response);
    void OnRequestFailed(ServerRequest* response);
    // The confirm, price and reset buttons follow requestInFlight.
    void RefreshRequestButtons();
    // A status tab label by its index (0-7 the rows, 8-10 the growth stats, 11 the points); null
    // where the prefab has none.
    NGUI::UILabel* StatusLabel(int32_t index);
    // Writes status label `index` as "first" (or "first / second" with a pair) unless it holds
    // what the last refresh wrote for the same numbers; true when its text changed.
    bool ShowStatusNumbers(int32_t index, NGUI::UILabel* label, int32_t first, int32_t second, bool pair);
    // Finds the labels again when the grid's rows changed since they were found.
    void FindStatusLabels();
    // The two gauges' current values of the stat rows "a / full" (full in the home scene for a unit
    // in a positive state).
    void GaugeValues(const CharacterUnitModel::Statistics& stats, int32_t& a, int32_t& b);

    // --- actions and guides (UnitDetailActions.cpp) ------------------------------------------------
    void OnReleaseClicked();
    void ReleaseUnit();
    void OnListActionClicked();
    void SendListAction();
    void SendUnitToPlayController();
    void OpenRecordList();
    void OpenValueRowPanel();
    void OpenValueRowItem();
    void OpenCharacterBoard();
    void OpenUnitListMode2();
    void OpenScrollContainer();
    void OpenUnitListMode1();
    void OpenCharacterEntryList();
    void OpenGroupPanel();
    void OpenRecordItem();
    void OnSkillSlotClicked();
    void PlayGrowthGuide();
    void PlaySkillGuide();
    void PlayClassGuide();

    CV_CLASS(UnitDetailScreen, PopupScreenComponent,
             CV_SERIALIZED(statRowPrefab, skillSlotPrefab, candidatePrefab, equipmentSlotPrefab, glowEffect, previewCamera,
                           hitEffect, cellRoot, cellPrefab),
             CV_NONSERIALIZED(rootTransform, statusPage, skillPage, equipmentPage, tabBar, classPanel, headerPanel,
                              headerExtra, headerNote, equipmentColumn, captionBar, skillNamePlate, noSkillNote, statGrid,
                              actionRow, offerPanel, timerPanel, confirmBar, growthBadge, growthStats, model, modelPanel,
                              previewEffect, modelNeedsReload, previewStage, modelView, equipmentTab, unit, currentTab, locked, initialLocked, growthPending,
                              pendingPoints, growthGuideStep, skillGuideStep, classGuideStep, selectedItemId,
                              selectedSlot, requestInFlight, allocationUnit, allocationPoints, pendingCost, initialised, statusLabels, statusLabelRows,
                              shownNumbers, shownTexts, captionShown),
             CV_METHODS(Awake, OnEnable, OnDestroy, OnPopupClose, OnLocalize, Initialise, Reload, OnTabClicked, ShowTab, RefreshCategoryGrid,
                        ShowNextUnit, ShowPreviousUnit, ToggleLock, AddGrowthPoint1, AddGrowthPoint2, AddGrowthPoint3,
                        ConfirmGrowth, CancelPendingGrowth, OnHireClicked, OnResetClicked, OnReleaseClicked,
                        ReleaseUnit, OnListActionClicked, SendListAction, SendUnitToPlayController, OpenRecordList,
                        OpenValueRowPanel, OpenValueRowItem, OpenCharacterBoard, OpenUnitListMode2,
                        OpenScrollContainer, OpenUnitListMode1, OpenCharacterEntryList, OpenGroupPanel, OpenRecordItem,
                        OnSkillSlotClicked, PlayGrowthGuide, PlaySkillGuide, PlayClassGuide));

private:
    void MakeParts();
    void StepUnit(int32_t direction);
    // Sends the lock flag when it changed since the set-up.
    void SendLockIfChanged();
    void WireButton(VexraEngine::Transform* at, cv::Delegate<void()>* handler);
    // A command record of the unit (its id in decimal), its answer to `done`; requestInFlight until
    // the answer or the failure.
    void SendUnitCommand(int32_t command, void (UnitDetailScreen::*done)(ServerRequest*));
};
}  // namespace Game
