#pragma once
// The character collection: every playable character of the CharacterTable as a tile of a grid of
// four columns (kColumns cells of kCellWidth x kCellHeight, the block centred), from the table's
// third row on; the first row numbered above kLastNumber ends the grid, whatever follows it.
//
// Children: 0 › 0 the grid (the tiles' parent). A tile (a copy of tilePrefab): an IntTag with its
// character id, child 0 the picture sprite, child 1 three buttons (0: rank, its label child 0 and
// sprite child 1, opens popup 39; 1: board total, its label child 0, opens popup 8; 2 opens popup
// 40, the character's entry list), child 2 the name label and 3 the class label.
//
// The tiles are built once (Awake) and refilled each time the panel is shown (OnEnable): the
// picture dimmed while the roster holds no unit of the character, the rank and its sprite
// (CharacterRankTable), the board total (NodeBoardManager; 0 without a board) and the texts
// "<id>_text" and "<class id>_text". A tile is refilled from the row of its own id, so a table
// patched between the two steps cannot shift the texts onto other tiles; a tile whose row left
// the table is hidden. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterRecord;

class CharacterCollectionPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kFirstRow = 2;
    static constexpr int32_t kLastNumber = 200;
    static constexpr int32_t kColumns = 4;
    static constexpr float kCellWidth = 250.0f;
    static constexpr float kCellHeight = 140.0f;
    static constexpr const char16_t kTextSuffix[] = u"_text";

    VexraEngine::Transform* grid = nullptr;
    VexraEngine::GameObject* tilePrefab = nullptr;

    void Awake() { BuildTiles(); }
    void OnEnable() { RefreshTiles(); }
    void BuildTiles();
    void RefreshTiles();
    void RefreshTile(VexraEngine::Transform* tile);
    // Buttons 0-2 of a tile: the clicked button's tile (UIButton::current's parent's parent).
    void OpenPopup39();
    void OpenPopup8();
    void OpenPopup40();
    // The picture sprite name of a row: the character text table's text when it holds the id.
    static cv::Str PictureName(CharacterRecord* row);
    // The clicked button's tile's character id, 0 when there is none.
    static int32_t ClickedCharacterId();

    CV_CLASS(CharacterCollectionPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(tilePrefab), CV_NONSERIALIZED(grid),
             CV_METHODS(Awake, OnEnable, BuildTiles, RefreshTiles, OpenPopup39, OpenPopup8, OpenPopup40));
};

void RegisterCollectionClasses(cv::Image* image);
}  // namespace Game
