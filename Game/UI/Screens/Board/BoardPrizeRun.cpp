/*
 * Seeds the master, material and prize data for a test scene, then drives the board popup and the
 * prize box panel step by step, logging what their widgets show. Start changes the records in
 * place before a screen has read them. The steps lean on each other: key 1 finds the board panel
 * that keys 2 and 3 work on, and key 3 makes the prize panel that key 4 resets. A step whose panel
 * is missing still logs, with zeros or dashes in place of the widgets' values.
 */
#include "Game/UI/Screens/Board/BoardPrizeRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Units/NodeBoardManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/PrizeBoxData.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
void BoardPrizeRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has its level info and data is kept; a new one is made just when
    // either is null.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    CharacterRecord* character = data->get_CharacterTable()->Get(kCharacter);
    cv::List<ObjectPlacementRecord*>* cells =
        data->get_ObjectPlacementTable()->Board(character != nullptr ? character->groupKey : cv::Str(cv::EmptyString()));
    // The first page holds nodes in its first ten cells (an empty one takes the node before it)
    // and empty cells after them; the last page ends early.
    const int32_t count = cells->get_Count();
    // The last page loses 21 - 15 = 6 cells, so 126 cells leave 120. Cells from this index on get
    // another group key in the loop.
    const int32_t keep = count - (CharacterBoardPanel::kSlotsPerPage - kLastPageCells);
    int32_t lastNode = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        ObjectPlacementRecord* cell = cells->get_Item(i);
        // Writes the last non-zero object id into an empty cell among the first ten: ids 7, 0, 0,
        // 9 become 7, 7, 7, 9. A first cell that is empty stays empty, as there is no id before
        // it.
        if (i < kFirstPageNodes && cell->objectId == 0)
            cell->objectId = lastNode;
        lastNode = cell->objectId != 0 ? cell->objectId : lastNode;
        // Comes after the fill and the lastNode update, and touches cells 10 to 20 of the first
        // page. With object id 0 the panel hides their slots.
        if (i >= kFirstPageNodes && i < CharacterBoardPanel::kSlotsPerPage)
            cell->objectId = 0;
        // The panel asks for its cells by the character's group key, so a cell under another key
        // drops out of that board. Other fields of the record stay as they were.
        if (i >= keep)
            cell->groupKey = CV_LIT(u"board_cut");
    }
    if (count > 0)
    {
        // Levels are kept by the cell's own id, while the definition on the next line is found by
        // the cell's object id; the two are not interchangeable.
        NodeBoardManager::get_Instance()->SetNodeLevel(kCharacter, cells->get_Item(0)->id, 1);
        SceneObjectRecord* node = data->get_SceneObjectTable()->Get(cells->get_Item(0)->objectId);
        // The node names its material by key, but the inventory is filled by the material's id, so
        // the row is looked up first. Without a definition or a material row nothing is added.
        if (MaterialRecord* material = node != nullptr ? MaterialInventory::FindMaterialRowByKey(node->materialKey) : nullptr)
            MaterialInventory::get_Instance()->AddMaterial(1, 9000000000000601, material->id, kMaterialCount, false);
    }
    PrizeBoxData* boxes = PrizeBoxData::get_Instance();
    boxes->Clear();
    // Prize ids run from 1 to 7, with 100, 200 and so on up to 700 as the last argument.
    for (int32_t i = 0; i < kPrizeCount; ++i)
        boxes->AddPrize(kBoxId, 1 + i, 3, CV_LIT(u"coin"), cv::EmptyString(), 100 * (i + 1));
    boxes->SetTicket(kBoxId, kTickets, 1);
    boxes->SetBox(kEmptyBoxId);
    boxes->AddPrize(kEmptyBoxId, 50, 1, CV_LIT(u"coin"), cv::EmptyString(), 10);
    GameLog::Info(cv::Format(CV_LIT(u"BoardPrizeRun: board records {0}"), keep));
}

// Reads page 0's live slots, not the records, so the line shows what BuildPage really drew. If the
// first ten cells all have definitions, the rows read 1 2 3 4 0 0.
void BoardPrizeRun::ReportBoard(int32_t key)
{
    VexraEngine::Transform* pages = ScreenParts::IsLive(board) ? board->pagesRoot : nullptr;
    VexraEngine::Transform* page = ScreenParts::ChildAt(pages, 0);
    cv::Str rows = cv::EmptyString();
    int32_t used = 0;
    // Row r holds r + 1 slots and used is the index of its first slot: 0, 1, 3, 6, 10, 15. A
    // missing slot counts as not shown, so without a board each row gives 0.
    for (int32_t row = 0; row < CharacterBoardPanel::kRowCount; ++row)
    {
        int32_t shown = 0;
        for (int32_t k = 0; k <= row; ++k)
            if (VexraEngine::Transform* slot = ScreenParts::ChildAt(page, used + k))
                shown += slot->get_gameObject()->get_activeSelf() ? 1 : 0;
        used += row + 1;
        rows = cv::Concat({rows, cv::Format(CV_LIT(u" {0}"), shown)});
    }
    VexraEngine::Transform* first = ScreenParts::ChildAt(page, 0);
    auto* amounts = ScreenParts::PartAt<NGUI::UILabel>(first, {1});
    auto* level = ScreenParts::PartAt<NGUI::UILabel>(first, {2});
    GameLog::Info(cv::Format(CV_LIT(u"BoardPrizeRun: key {0} rows shown{1} node 0 \"{2}\" \"{3}\" message {4}"), key, rows,
                             amounts != nullptr ? amounts->get_text() : cv::Str(CV_LIT(u"-")),
                             level != nullptr ? level->get_text() : cv::Str(CV_LIT(u"-")), ScriptedRunKeys::LastMessageKey()));
}

// Lists the active cells of the prize grid in child order, each as the text of its label at child
// 4 plus a colour letter. Inactive cells are left out, so the list can be shorter than the grid.
void BoardPrizeRun::ReportGrid(int32_t key)
{
    cv::Str cells = cv::EmptyString();
    const int32_t count = ScreenParts::IsLive(prizes) && ScreenParts::IsLive(prizes->gridRoot) ? prizes->gridRoot->get_childCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* cell = prizes->CellAt(i);
        if (!cell->get_gameObject()->get_activeSelf())
            continue;
        auto* remaining = ScreenParts::PartAt<NGUI::UILabel>(cell, {4});
        // An exact match on red 0 and blue 1; green is not looked at. Any other colour, or a
        // missing label, is logged as r.
        const bool cyan = remaining != nullptr && remaining->get_color().r == 0.0f && remaining->get_color().b == 1.0f;
        cells = cv::Concat({cells, cv::Format(CV_LIT(u" {0}{1}"), remaining != nullptr ? remaining->get_text() : cv::Str(CV_LIT(u"-")),
                                               cyan ? cv::Str(CV_LIT(u"c")) : cv::Str(CV_LIT(u"r")))});
    }
    GameLog::Info(cv::Format(CV_LIT(u"BoardPrizeRun: key {0} box {1} tickets {2} cells{3} message {4}"), key,
                             ScreenParts::IsLive(prizes) ? prizes->selectedBoxId : 0,
                             PrizeBoxData::get_Instance()->GetTicketCount(ScreenParts::IsLive(prizes) ? prizes->selectedBoxId : 0),
                             cells, ScriptedRunKeys::LastMessageKey()));
}

void BoardPrizeRun::Press(int32_t key)
{
    switch (key)
    {
        case 1:
            // The two values go in the order in which CharacterBoardPanel::ReceiveCall reads its
            // arguments: the owner first, then the character id.
            PopupManager::GetInstance()->ShowPopup8(cv::BoxValue<int64_t>(kSerial), cv::BoxValue<int32_t>(kCharacter));
            board = ScreenParts::PartOf<CharacterBoardPanel>(PopupManager::GetInstance()->GetRoot(CharacterBoardPanel::kPopupId));
            ReportBoard(1);
            break;
        case 2:
        {
            VexraEngine::Transform* slot = ScreenParts::IsLive(board) ? ScreenParts::ChildAt(board->pagesRoot, {0, 0}) : nullptr;
            // The click has to come before the level-up: it runs OnNodeClicked, which sets the
            // selected node, and without one OnLevelUpClicked gives false and sends nothing.
            if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(slot))
                button->OnClick();
            const bool sent = ScreenParts::IsLive(board) && board->OnLevelUpClicked();
            GameLog::Info(cv::Format(CV_LIT(u"BoardPrizeRun: key 2 level-up sent {0}"), sent ? 1 : 0));
            break;
        }
        case 3:
        {
            // Logged under 20 before the popup closes, as the labels now show the result of key
            // 2's level-up. CloseNodeDetail then puts back the picture's tint and the board's
            // alpha.
            ReportBoard(20);
            if (ScreenParts::IsLive(board))
                board->CloseNodeDetail();
            PopupManager::GetInstance()->ClosePopup(CharacterBoardPanel::kPopupId, false);
            if (VexraEngine::Transform* made = UIManager::GetInstance()->CreateUnderRoot(UIManager::TextOf(kPrizeBoxPrefab)))
                prizes = made->GetComponent<PrizeBoxPanel>();
            // Covers both a prefab that could not be made and one without the component; the draw
            // below needs a live panel.
            if (!ScreenParts::IsLive(prizes))
            {
                GameLog::Info(CV_LIT(u"BoardPrizeRun: key 3 no prize box panel"));
                break;
            }
            prizes->Initialise();
            prizes->Refresh();
            const bool sent = prizes->OnDrawClicked();
            GameLog::Info(cv::Format(CV_LIT(u"BoardPrizeRun: key 3 draw sent {0} mode {1} first {2}"), sent ? 1 : 0,
                                     RewardManager::get_Instance()->get_NotifyMode(), prizes->firstDrawRequest ? 1 : 0));
            break;
        }
        case 4:
            // Reports the grid before the box changes, so this line shows key 3's draw and the one
            // under 40 shows the grid after the reset of the other box.
            ReportGrid(4);
            if (ScreenParts::IsLive(prizes))
            {
                prizes->selectedBoxId = kEmptyBoxId;
                prizes->ShowBoxContents();
                prizes->OnResetClicked();
            }
            ReportGrid(40);
            break;
        default:
            break;
    }
}

void BoardPrizeRun::Update()
{
    // The lambda captures nothing and gets the object back through the void pointer, which must
    // therefore be a BoardPrizeRun.
    ScriptedRunKeys::PressOnly(4, this, [](void* self, int32_t key) { static_cast<BoardPrizeRun*>(self)->Press(key); });
}
}  // namespace Game
