#pragma once
// The character points popup: for one character, the player's bond points (CharacterBondManager),
// the level they reach, the points towards the next threshold, five bonus rows that unlock as the
// points reach the five level thresholds, the player's rank for the character (asked of the
// server, 1232, only from kRankMinimumRow's points on) and a first-use guide.
//
//     PopupManager::GetInstance()->ShowPopup39(cv::BoxValue<int32_t>(100002));   // popup 39
//     popup->Setup(100002);          // or SetupVariant2(ownerKey) for an owned unit
//     popup->get_gameObject()->SetActive(true);   // OnEnable fills it
//
// Children of the root: 0 the main page (also the content root), 1 the sub page, and by name
// kBonusColumnName (parent of the five rows, made by Awake 88 apart from y = 176 down) and
// kGridAreaName. Under the content root: 0 the character image, 1 › 0 the level label, 1 › 1 the
// level sprite, 2 the points label, and by name kMaxPointsName (shown instead of the points label
// at the top threshold; its label shows the stage value), kClassName (with its type sprite as
// child 0), kRankName and kGuideFocusName. A bonus row: 0 the unlocked mark, 1 the level-name
// label, 2 the bonus label, 3 the level sprite, 5 the threshold label.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ServerRequest;
class ListEntry;

class CharacterPointsPopup final : public PopupScreenComponent
{
public:
    // Popup 39's opener calls: Setup with a character id (int), SetupVariant2 with an owned
    // unit's key (int64).
    static constexpr int32_t kPopupId = 39;
    static constexpr char16_t kSetupCall[] = u"ScrollContainerPanel.Setup";
    static constexpr char16_t kSetupVariant2Call[] = u"ScrollContainerPanel.SetupVariant2";
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    static constexpr int32_t kBonusRows = 5;
    static constexpr int32_t kRowSpacing = 88;
    // The guide kind of this popup and its last step.
    static constexpr int32_t kGuideKind = 21;
    static constexpr int32_t kGuideLastStep = 4;
    // The ThresholdTableA row whose points are the least that hold a rank.
    static constexpr int32_t kRankMinimumRow = 4;
    static constexpr char16_t kBonusColumnName[] = u"BonusColumn";
    static constexpr char16_t kGridAreaName[] = u"ItemGrid";
    static constexpr char16_t kMaxPointsName[] = u"MaxPoints";
    static constexpr char16_t kClassName[] = u"ClassName";
    static constexpr char16_t kRankName[] = u"Rank";
    static constexpr char16_t kGuideFocusName[] = u"GuideFocus";
    // The item grid: the category of box-1 items it lists, four columns of 110 by 110, and the
    // message of a click while the character is not owned.
    static constexpr char16_t kGridCategory[] = u"item_category_03";
    static constexpr int32_t kGridColumns = 4;
    static constexpr int32_t kGridCell = 110;
    static constexpr char16_t kNotOwnedKey[] = u"msg_bond_character_not_owned";
    // Texts: the no-rank label (shared with the ranking popups), the points format (points, next
    // threshold), a threshold's format, the class name suffix, the type sprite prefix, a bonus's
    // title and value suffixes, the unlocked prefix and the two separators.
    static constexpr char16_t kNoRankKey[] = u"ranking_no_rank";
    static constexpr char16_t kPointsFormatKey[] = u"common_value_of_max";
    static constexpr char16_t kThresholdFormatKey[] = u"bond_threshold_format";
    static constexpr char16_t kClassSuffix[] = u"_class_name";
    static constexpr char16_t kTypeSpritePrefix[] = u"icon_type_";
    static constexpr char16_t kTitleSuffix[] = u"_title";
    static constexpr char16_t kValueSuffix[] = u"_value";
    static constexpr char16_t kUnlockedPrefix[] = u"[b]";
    static constexpr char16_t kLockedSeparator[] = u" ";
    static constexpr char16_t kUnlockedSeparator[] = u"[/b] ";

    VexraEngine::Transform* mainPage = nullptr;
    VexraEngine::Transform* subPage = nullptr;
    VexraEngine::Transform* contentRoot = nullptr;
    VexraEngine::Transform* bonusColumn = nullptr;
    CharacterUnitModel* unitModel = nullptr;
    VexraEngine::GameObject* gridItemPrefab = nullptr;
    VexraEngine::GameObject* bonusRowPrefab = nullptr;
    VexraEngine::Transform* gridArea = nullptr;
    int32_t bonusRowCount = kBonusRows;
    int32_t guideStep = 0;
    VexraEngine::GameObject* guideTarget = nullptr;
    int32_t characterId = 0;
    // Rank requests sent (each opening at or above the rank minimum sends one).
    int32_t rankRequests = 0;

    // The character shown and its owned unit (null when the player does not own it).
    void Setup(int32_t id);
    // An owned unit's key: the unit and its character; an unknown key leaves the popup as it was.
    void SetupVariant2(int64_t ownerKey);
    void Awake();
    void OnEnable();
    void RefreshBonusRows();
    void NextGuideStep();
    // Cells for the player's item capacity (made as needed, those past it left as they are), the
    // first ones filled with the category's stacks, the rest cleared; the scroll view reset.
    void RefreshItemGrid();
    // The clicked cell's stack opens the item menu for the character's unit (a message box when
    // the character is not owned; nothing for a key no stack has).
    void OnGridItemClicked();
    void RestoreAfterMenu();
    void RefreshAfterMenuAction();
    void OnRankingButton();
    static void FillGridItem(VexraEngine::Transform* cell, ListEntry* entry);
    static void ClearGridItem(VexraEngine::Transform* cell);
    // Cell `index` of `count` in four columns, centred by integer halving.
    static Vector3f GridCellOffset(int32_t count, int32_t index);
    void OnRankReceived();
    void OnRankAnswer(ServerRequest* request);
    void ShowSubPage();
    // The least points that hold a rank (INT32_MAX when the table lacks its row: no request).
    static int32_t RankMinimum();
    VexraEngine::Transform* RankLabel() const;

    CV_CLASS(CharacterPointsPopup, PopupScreenComponent, CV_SERIALIZED(gridItemPrefab, bonusRowPrefab, guideTarget),
             CV_NONSERIALIZED(mainPage, subPage, contentRoot, bonusColumn, unitModel, gridArea, bonusRowCount, guideStep,
                              characterId, rankRequests),
             CV_METHODS(Awake, OnEnable, NextGuideStep, OnRankReceived, ShowSubPage, OnGridItemClicked, RestoreAfterMenu,
                        RefreshAfterMenuAction, OnRankingButton));
};

void RegisterCharacterScreenClasses(cv::Image* image);
}  // namespace Game
