#pragma once
// A scene behaviour for the scripted run of the character board and the prize boxes on a test
// screen. At Start the compiled-in board of character kCharacter (126 cells) is laid out for the
// run: its first page holds nodes in its first kFirstPageNodes cells and empty cells after them,
// the last page ends after kLastPageCells cells (120 cells in all); its first node stands at level
// 1, the player holds kMaterialCount of the nodes' material, and the
// prize data holds box kBoxId (kPrizeCount prizes of three, kTickets tickets) and the empty box
// kEmptyBoxId. The shell's scripted keys drive the screens:
//
//   key 1 (49)  popup 8 for the character (serial kSerial): its rows reported
//   key 2 (50)  node 0 clicked and raised: command 43 sent, the answer's level on its labels
//   key 3 (51)  the prize box panel made under the interface root from kPrizeBoxPrefab, its first
//               draw (command 45, request mode 2) and the answer on the grid
//   key 4 (52)  the empty box selected and reset: refused with the message
//
// Each key logs a line ("BoardPrizeRun: ...") once the answers the previous key asked for are in
// (10 s at most). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Board/CharacterBoardPanel.h"
#include "Game/UI/Screens/Board/PrizeBoxPanel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class BoardPrizeRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kCharacter = 100002;
    static constexpr int64_t kSerial = 9000000000000501;
    static constexpr int32_t kFirstPageNodes = 10;
    static constexpr int32_t kLastPageCells = 15;
    static constexpr int32_t kMaterialCount = 50;
    static constexpr int32_t kBoxId = 490001;
    static constexpr int32_t kEmptyBoxId = 490002;
    static constexpr int32_t kPrizeCount = 7;
    static constexpr int32_t kTickets = 3;
    static constexpr const char16_t kPrizeBoxPrefab[] = u"UI/Board/PrizeBoxPanel";

    CharacterBoardPanel* board = nullptr;
    PrizeBoxPanel* prizes = nullptr;

    void Start();
    void Update();
    CV_CLASS(BoardPrizeRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(board, prizes), CV_METHODS(Start, Update));

private:
    void Press(int32_t key);
    void ReportBoard(int32_t key);
    void ReportGrid(int32_t key);
};
}  // namespace Game
