#pragma once
// The player's growth boards, one per character: each node a cell of the character's board
// (an ObjectPlacementTable row, its layout id) at the level the player raised it to.
//
//     auto* boards = Game::NodeBoardManager::get_Instance();
//     boards->SetNodeLevel(100002, 115000, 3);          // the cell raised to level 3
//     if (Game::NodeBoard* board = boards->GetBoard(100002))
//         for (Game::BoardNode* node : *board->nodes) total += node->GetValue();
//
// A node's value is its SceneObjectTable node's stat value at its level (SceneObjectTable::
// ValueAt); a level below 1, a cell the table lacks or an empty cell give 0. Least form: the
// levels are set through SetNodeLevel and cleared with Clear, until the player's board data from
// the server (its levels, maximums and bonus record) is built and fills the boards behind these
// calls. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BoardNode final : public System::Object
{
public:
    int32_t layoutId = 0;
    int32_t level = 0;
    int32_t GetValue() const;
    CV_CLASS(BoardNode, System::Object, CV_SERIALIZED(layoutId, level));
};

class NodeBoard final : public System::Object
{
public:
    cv::List<BoardNode*>* nodes = nullptr;
    NodeBoard();
    // The node of the cell, none when the board has no entry for it.
    BoardNode* Find(int32_t layoutId) const;
    int32_t GetNodeLevel(int32_t layoutId) const;
    // Stores the level, the node added when missing.
    void SetNodeLevel(int32_t layoutId, int32_t level);
    // The sum of the nodes' values (kept within 32 bits).
    int32_t GetTotal() const;
    CV_CLASS(NodeBoard, System::Object, CV_NONSERIALIZED(nodes));
};

class NodeBoardManager final : public LazySingleton<NodeBoardManager>
{
public:
    cv::Dictionary<int32_t, NodeBoard*>* boards = nullptr;
    NodeBoardManager();
    // The character's board, none when the player has none for it.
    NodeBoard* GetBoard(int32_t characterId) const;
    void SetNodeLevel(int32_t characterId, int32_t layoutId, int32_t level);
    void Clear();
    CV_CLASS(NodeBoardManager, LazySingleton<NodeBoardManager>, CV_NONSERIALIZED(boards));
};
}  // namespace Game
