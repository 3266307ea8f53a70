#pragma once
// A scene behaviour for the scripted run of the skill inheritance panel on a test screen (a
// signed-in session, the loopback server answering the user action 1400). Its first frame puts the
// own character (character 100000 at level 10, class 101001, key 4100) and three party units in
// the roster: 5001 (character 100003, class 101001, rank 3: slots 0-2 open), 5002 (character
// 100004, class 101001, rank 5: every slot open, its slot 1 at level 3) and 5003 (character
// 100002, another class); it opens the character's first skill slot at level 1 and gives the
// player 6000 coins, the cost of a level-3 inheritance. The shell's scripted keys:
//
//   key 1 (49)  popup 2 for the own character on its skills tab, and a click on its slot 1's
//               button: popup 12 with the candidates of slot 1
//   key 2 (50)  the row of 5002's slot 1 clicked and its confirmation accepted: action 33 sent,
//               its answer giving the character the skill at level 3 and showing popup 43
//
// Each key logs a line ("SkillInheritRun: ...") once the answers it asked for are in. Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/CharacterUnitModel.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class SkillInheritRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int64_t kLeaderKey = 4100;
    static constexpr int64_t kSourceKey = 5002;
    static constexpr int32_t kTargetSlot = 1;

    CharacterUnitModel* leader = nullptr;
    int32_t reportKey = 0;
    bool made = false;

    void Update();
    CV_CLASS(SkillInheritRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(leader, reportKey, made), CV_METHODS(Update));

private:
    void MakeUnits();
    void Press(int32_t key);
    void Report(int32_t key);
};
}  // namespace Game
