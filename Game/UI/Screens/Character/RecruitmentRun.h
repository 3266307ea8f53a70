#pragma once
// A scene behaviour for the scripted run of the recruitment screen on a test screen (a signed-in
// session, the loopback server answering the recruitment record 1212 and the user actions 1400).
// Its first frame makes the screen from "UI/Character/RecruitmentScreen" under the interface root
// (inactive), puts three units in the roster (7001 of character 100003, 7002 of the first
// candidate's character 100002, 7003 of 100006) and gives the player 100000 coins and 100 gems;
// the shell's scripted keys drive the screen through its handlers:
//
//   key 1 (49)  the screen enabled: the two open slots and their places, prices and tickets
//   key 2 (50)  slot 0's assign button: the picker's order; the first free unit confirmed (47)
//   key 3 (51)  the count-down's end on slot 0; slot 1 bought at its fixed price with too few gems
//               (the shortage, nothing sent)
//   key 4 (52)  slot 0 bought at its current price (48)
//   key 5 (53)  5000 gems; slot 1 bought at its fixed price (49)
//   key 6 (54)  the refresh with tickets and no open candidate: sent at once (50), no dialog
//
// Each key logs a line ("RecruitmentRun: ...") once the answers it asked for are in. Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Character/RecruitmentScreen.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class RecruitmentRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char16_t kScreenPrefab[] = u"UI/Character/RecruitmentScreen";

    RecruitmentScreen* screen = nullptr;
    int32_t reportKey = 0;
    int32_t dialogsBefore = 0;
    bool made = false;

    void Update();
    CV_CLASS(RecruitmentRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(screen, reportKey, dialogsBefore, made),
             CV_METHODS(Update));

private:
    void Make();
    void Press(int32_t key);
    void Report(int32_t key);
};
}  // namespace Game
