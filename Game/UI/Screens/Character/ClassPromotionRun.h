#pragma once
// A scene behaviour for the scripted run of the unit growth popups on a test screen (a signed-in
// session, the loopback server answering the user action 1400). Its first frame puts the leader
// (character 100000 at level 10, class 101001) and a second unit (character 100002) in the roster
// and gives the player 100000 coins; the shell's scripted keys drive the popups through their
// openers:
//
//   key 1 (49)  popup 24 for the leader: the first group's visible rows and their states
//   key 2 (50)  the row of class 101008 (required level 10, the leader's level) clicked and its
//               confirmation accepted: action 34 sent, its answer changing the leader's class
//   key 3 (51)  popup 13 for the second unit at rank 4 and its highest cap (it closes and points
//               to popup 57), then at rank 5 (only the message)
//   key 4 (52)  popup 57 for the second unit at rank 1 and rank 5: the star bars
//
// Each key logs a line ("ClassPromotionRun: ...") once the answers it asked for are in. Main
// thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ClassPromotionRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int64_t kLeaderKey = 4100;
    static constexpr int64_t kUnitKey = 5100;
    static constexpr int32_t kTargetClass = 101008;

    CharacterUnitModel* leader = nullptr;
    CharacterUnitModel* unit = nullptr;
    int32_t reportKey = 0;
    bool made = false;

    void Update();
    // Popup 24's row of the class clicked and its confirmation accepted (action 34 sent); false,
    // logged, when the list shows no such row. Also the skills and class run's step.
    static bool ChooseClass(int32_t classId);
    // Popup 24's class ids in row order, comma-separated.
    static cv::Str ClassRows();
    // The run's start: the leader (kLeaderKey) and the second unit (kUnitKey) in the roster and
    // 100000 coins; false (logged, both null) when they cannot be made.
    static bool MakeGrowthUnits(CharacterUnitModel*& leader, CharacterUnitModel*& unit);
    // The registered popup's live root; null when none.
    static VexraEngine::Transform* PopupRoot(int32_t id);
    CV_CLASS(ClassPromotionRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(leader, unit, reportKey, made),
             CV_METHODS(Update));

private:
    void MakeUnits();
    void Press(int32_t key);
    void Report(int32_t key);
};
}  // namespace Game
