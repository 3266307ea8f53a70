/*
 * Stores node levels per character and derives stat values from them on request. A write passes
 * from the manager to the character's board and on to the node, creating whichever is missing;
 * reads create nothing. Values are not cached: each GetValue looks up the cell's row, then its
 * object's row, in the master tables.
 */
#include "Game/Player/Units/NodeBoardManager.h"

#include <algorithm>

#include "Game/Data/Master/MasterDataRegistry.h"

namespace Game
{
int32_t BoardNode::GetValue() const
{
    // Levels below 1 return before any table is touched.
    if (level < 1)
        return 0;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    ObjectPlacementRecord* cell = data->get_ObjectPlacementTable()->Get(layoutId);
    if (cell == nullptr || cell->objectId == 0)
        return 0;
    return SceneObjectTable::ValueAt(data->get_SceneObjectTable()->Get(cell->objectId), level);
}

NodeBoard::NodeBoard() : nodes(cv::New<cv::List<BoardNode*>>()) {}

BoardNode* NodeBoard::Find(int32_t layoutId) const
{
    // A linear search; SetNodeLevel adds a node only after it fails, which keeps layout ids
    // unique.
    for (BoardNode* node : *nodes)
        if (node->layoutId == layoutId)
            return node;
    return nullptr;
}

int32_t NodeBoard::GetNodeLevel(int32_t layoutId) const
{
    BoardNode* node = Find(layoutId);
    return node != nullptr ? node->level : 0;
}

void NodeBoard::SetNodeLevel(int32_t layoutId, int32_t level)
{
    BoardNode* node = Find(layoutId);
    if (node == nullptr)
    {
        node = cv::New<BoardNode>();
        node->layoutId = layoutId;
        nodes->Add(node);
    }
    node->level = level;
}

int32_t NodeBoard::GetTotal() const
{
    // Summed in 64 bits, so a large intermediate total cannot wrap before the clamp.
    int64_t total = 0;
    for (BoardNode* node : *nodes)
        total += node->GetValue();
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

NodeBoardManager::NodeBoardManager() : boards(cv::New<cv::Dictionary<int32_t, NodeBoard*>>()) {}

NodeBoard* NodeBoardManager::GetBoard(int32_t characterId) const
{
    NodeBoard* board = nullptr;
    return boards->TryGetValue(characterId, board) ? board : nullptr;
}

void NodeBoardManager::SetNodeLevel(int32_t characterId, int32_t layoutId, int32_t level)
{
    NodeBoard* board = GetBoard(characterId);
    // The first level set for a character creates its board, even when that level is 0.
    if (board == nullptr)
    {
        board = cv::New<NodeBoard>();
        boards->set_Item(characterId, board);
    }
    board->SetNodeLevel(layoutId, level);
}

void NodeBoardManager::Clear() { boards->Clear(); }
}  // namespace Game
