#pragma once
// A scene behaviour for the scripted run of the skill popups and the class change on a test screen
// (a signed-in session, the loopback server answering the user action 1400). Its first frame puts
// the unit growth run's units in the roster (ClassPromotionRun::MakeGrowthUnits: the player's own
// character, character 100000 at level 10 and class 101001, and a second unit
// (character 100002 at band 1: slots 0 and 1 open, slot 1's skill at level 3 with 5 skill points)
// and 100000 coins); the shell's scripted keys drive the popups:
//
//   key 1 (49)  popup 2 for the second unit on its skills tab, its slot 1's button clicked: popup
//               11 on the level-3 skill (rate, cost and requirement)
//   key 2 (50)  popup 11's level-up tapped twice before the answer: one action 32, whose answer
//               raises the skill to level 4
//   key 3 (51)  popups 11 and 2 closed; two more units of the own character's class join the
//               roster and the party (5001, character 100003 at band 1, and 5002, character
//               100004 at band 2 with slot 1 at level 3: slot 1 alone open besides the class
//               skill); the own character's slot 1 opens at level 1 (the model table's
//               "skill_slot1_level"); popup 2 for the own character on its skills tab, its slot 1's
//               button clicked: popup 12 with the candidates of slot 1
//   key 4 (52)  popup 12's row of 5002's slot 1 (2000 x 3 = 6000 coins) clicked and its
//               confirmation accepted: action 33, whose answer (taken in the same frame) gives the
//               own character the skill at level 3 and shows popup 43
//   key 5 (53)  popups 43 and 12 closed
//   key 6 (54)  popups 11 and 2 closed, popup 24 for the own character at level 10
//   key 7 (55)  the class 101008 (required level 10) chosen and confirmed: action 34 and its
//               answer changing the class
//
// Each key logs a line ("SkillsClassRun: ...") once the answers it asked for are in. Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Screens/Character/ClassPromotionRun.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SkillsClassRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int64_t kLeaderKey = ClassPromotionRun::kLeaderKey;
    static constexpr int64_t kUnitKey = ClassPromotionRun::kUnitKey;
    static constexpr int32_t kListSlot = 1;
    // Popup 2's skill slot object of kListSlot.
    static constexpr char16_t kListSlotName[] = u"Skill1";
    static constexpr int32_t kTargetClass = 101008;
    // The inheritance: the own character's slot, the two units of its class and the one inherited
    // from.
    static constexpr int32_t kInheritSlot = 1;
    static constexpr int64_t kFirstSourceKey = 5001;
    static constexpr int64_t kSourceKey = 5002;
    static constexpr int32_t kKeyCount = 7;

    CharacterUnitModel* leader = nullptr;
    CharacterUnitModel* unit = nullptr;
    int32_t reportKey = 0;
    bool made = false;

    void Update();
    CV_CLASS(SkillsClassRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(leader, unit, reportKey, made),
             CV_METHODS(Update));

private:
    void MakeUnits();
    void Press(int32_t key);
    void Report(int32_t key);
    // Popup 2 for the unit on its skills tab, and a click on slot kListSlot's button.
    void OpenSkillSlot(int64_t unitKey);
    void AddInheritSources();
    void ReportInheritance(int32_t key);
};
}  // namespace Game
