#pragma once
// The stage record of a battle against another player's units (play mode 3): the action request
// (1400) with a record of kind 5 when the battle ends on the field and of kind 6 when the stage's
// result is asked after a lost battle. Least form until the play-state records are built: the
// record carries its kind only, and the answer is counted (answers, failures; a failure is logged)
// instead of being applied to the record set, which those records' work adds. Main thread only.
//
//     StageRecordState::Send(1);   // the battle's end: kind 5
#include "Game/Common/GameNamespace.h"
#include <cstdint>

namespace Game
{
struct StageRecordState
{
    static constexpr int32_t kBattleEndKind = 5, kResultKind = 6;
    // The kind a flag sends: 1 the battle's end (5), anything else the result (6).
    static constexpr int32_t KindOf(int32_t flag) { return flag == 1 ? kBattleEndKind : kResultKind; }
    // Sends the record of the flag's kind; false when the request could not be sent.
    static bool Send(int32_t flag);
    // The answers and failures the requests had since the program started.
    static int32_t answers;
    static int32_t failures;
};
}  // namespace Game
