#pragma once
// Popup 8, a character's growth board: six pages, each a triangle of 21 node slots in six rows
// (row r holds r + 1 slots), filled from the character's ObjectPlacementTable cells (21 a page, in
// table order; a shorter list or a cell of node 0 or of a node SceneObjectTable lacks hides its
// slot). A row is worked on only while every shown node of the row before it has a level: one
// node at level 0 greys the next rows out (icons grey, level labels empty, no stat icon, no check
// mark). Raising a node costs costBase at level 0, else costBase + level x costStep of its material
// (NodeCost: 64-bit sums saturated to 32 bits, so a level of 2^31 - 1 stays bounded); its stat is
// statBase + statStep x (level - 1) (SceneObjectTable::ValueAt). A page's fill bar is scaled to
// 83 x f + 63, f the row field of the cell after the last complete row (6 past the end).
//
//     panel->Initialise();                     // once: the 126 slots from nodePrefab
//     panel->Setup(0, characterId);            // each opening: the roster's unit, the board, stats
//     // a slot's click -> OnNodeClicked -> the detail; its level-up button -> OnLevelUpClicked
//
// Children: 0 the board area (a kit scroll view and a panel whose alpha dims it) › 0 › 0 the
// pages 0-5. A slot: child 0 the icon sprite (its child 0 the check mark), 1 the owned/needed
// label, 2 the level label, 3 the stat icon sprite; an IntTag with the cell id and a kit button.
// The detail window: 0 icon, 1 material name, 2 level, 3 owned/needed, 4 description, and the
// child kValuesName (0 the current value label, its child 0 the stat icon, 1 the next value).
// The stats block's labels 0-7 show the board's bonuses 2, 5, 7, 3, 4, 6, 0, 1 (a bonus is the
// sum of the node values of one stat code, SceneObjectTable::StatCode 1-8).
//
// A level-up sends command 43 (B the unit serial, C the cell id) and takes the answer's D as the
// node's new level. Refusals (each a message box, no request): no unit or no board, a node of the
// previous row at level 0, the node at its maximum level, too little material. Guide 22 runs two
// steps from ContinueGuide. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Units/NodeBoardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
// The parts of one node slot, found once when the slot is made.
class BoardSlotParts final : public System::Object
{
public:
    VexraEngine::Transform* slot = nullptr;
    NGUI::UISprite* icon = nullptr;
    VexraEngine::Transform* check = nullptr;
    NGUI::UILabel* amounts = nullptr;
    NGUI::UILabel* level = nullptr;
    NGUI::UISprite* stat = nullptr;
    IntTag* tag = nullptr;
    // The node definition last drawn here, kept while the cell, its object id and the definitions'
    // table stay the same (a page is drawn again on every level change).
    ObjectPlacementRecord* cell = nullptr;
    SceneObjectRecord* definition = nullptr;
    int32_t objectId = 0;
    int32_t tableVersion = -1;
    // The board's node of the cell, found again when the board, the cell or the board's node count
    // changed (a board only gains nodes; their levels are read on every drawing).
    NodeBoard* nodeBoard = nullptr;
    BoardNode* node = nullptr;
    int32_t nodeLayoutId = 0;
    int32_t nodeCount = -1;
    // The texts this slot last set with the numbers they show: a label still showing one of them
    // is not written again for the same numbers.
    cv::Str amountsText;
    int32_t shownOwned = 0;
    int32_t shownNeeded = 0;
    cv::Str levelText;
    int32_t shownLevel = 0;
    CV_CLASS(BoardSlotParts, System::Object,
             CV_NONSERIALIZED(slot, icon, check, amounts, level, stat, tag, cell, definition, objectId, tableVersion,
                              nodeBoard, node, nodeLayoutId, nodeCount, amountsText, shownOwned, shownNeeded, levelText,
                              shownLevel));
};

class CharacterBoardPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 8;
    static constexpr int32_t kPageCount = 6;
    static constexpr int32_t kRowCount = 6;
    static constexpr int32_t kSlotsPerPage = 21;
    static constexpr int32_t kStatCount = 8;
    static constexpr int32_t kLevelUpCommand = 43;
    static constexpr int32_t kGuideKind = 22;
    static constexpr float kSlotSpacing = 160.0f;
    static constexpr float kRowStep = 150.0f;
    static constexpr float kRowBase = 200.0f;
    static constexpr float kDimmedAlpha = 0.2f;
    // The stats block's labels in order: the bonus record's indices.
    static constexpr int32_t kStatOrder[kStatCount] = {2, 5, 7, 3, 4, 6, 0, 1};
    static constexpr const char16_t kSeparator[] = u" / ";
    static constexpr const char16_t kLevelPrefix[] = u"Lv.";
    static constexpr const char16_t kNotYetKey[] = u"board_level_none";
    static constexpr const char16_t kPlaceholder[] = u"-";
    static constexpr const char16_t kNameSuffix[] = u"_name";
    static constexpr const char16_t kDescriptionSuffix[] = u"_desc";
    static constexpr const char16_t kValuesName[] = u"Values";
    static constexpr const char16_t kColourProperty[] = u"_Color";
    static constexpr const char16_t kNotAvailableKey[] = u"msg_board_not_available";
    static constexpr const char16_t kPreviousRowKey[] = u"msg_board_previous_row";
    static constexpr const char16_t kMaxLevelKey[] = u"msg_board_max_level";
    static constexpr const char16_t kMaterialShortKey[] = u"msg_board_material_short";

    VexraEngine::GameObject* nodePrefab = nullptr;
    VexraEngine::Transform* pagesRoot = nullptr;
    VexraEngine::Transform* pageFillBars = nullptr;
    VexraEngine::Renderer* backgroundRenderer = nullptr;
    VexraEngine::Transform* nodeDetail = nullptr;
    VexraEngine::Transform* statsBlock = nullptr;
    VexraEngine::Transform* boardArea = nullptr;
    cv::List<ObjectPlacementRecord*>* nodes = nullptr;
    int32_t characterId = 0;
    int64_t unitSerial = 0;
    int32_t guideStep = 0;
    NodeBoard* board = nullptr;
    ObjectPlacementRecord* selectedNode = nullptr;
    // The slots' parts by page and slot (21 a page), made by Initialise.
    cv::List<BoardSlotParts*>* slotParts = nullptr;

    // The material a node at the level needs to rise (saturated to 32 bits; costBase at level 0
    // or below); 0 without a node.
    static int32_t NodeCost(SceneObjectRecord* node, int32_t level);
    // The page fill bar's uniform scale for fill level f.
    static float FillScale(int32_t fill) { return 83.0f * static_cast<float>(fill) + 63.0f; }
    // The board's bonus record: per stat code 1-8 the saturated sum of its nodes' values.
    static void ComputeBonuses(NodeBoard* board, int32_t (&bonuses)[kStatCount]);

    // The opener's call (kSetupCall, or the landed opener's kOpenerCall): the unit serial (a boxed
    // number, a roster unit or null) and the character id.
    static constexpr const char16_t kSetupCall[] = u"CharacterBoardPanel.Setup";
    static constexpr const char16_t kOpenerCall[] = u"ItemDetailPanel.Setup";
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Initialise();
    void Setup(int64_t serial, int32_t id);
    bool Reset();
    void ContinueGuide();
    void BuildBoard();
    void ShowStats();
    void ClearStats();
    void OnNodeClicked();
    void ShowNodeDetail();
    void CloseNodeDetail();
    // False when refused (a message box) or not sent.
    bool OnLevelUpClicked();
    void OnLevelUpDone(UserValueRecord* answer);
    // Draws one page from `nodes` (its slots, costs, level labels, row rule and fill bar).
    void BuildPage(int32_t page);

    CV_CLASS(CharacterBoardPanel, PopupScreenComponent,
             CV_SERIALIZED(nodePrefab, pageFillBars, backgroundRenderer, nodeDetail, statsBlock),
             CV_NONSERIALIZED(pagesRoot, boardArea, nodes, characterId, unitSerial, guideStep, board, selectedNode, slotParts),
             CV_METHODS(Initialise, Setup, Reset, ContinueGuide, BuildBoard, ShowStats, ClearStats, OnNodeClicked,
                        ShowNodeDetail, CloseNodeDetail, OnLevelUpClicked, OnLevelUpDone));

private:
    SceneObjectRecord* DefinitionOf(ObjectPlacementRecord* cell) const;
    int32_t LevelOf(ObjectPlacementRecord* cell) const;
};

void RegisterBoardClasses(cv::Image* image);
}  // namespace Game
