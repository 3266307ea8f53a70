#pragma once
// The play controller with the classes its members name complete: what a file that reaches the
// controller's managed type (a component look-up, a class registration) includes instead of
// PlayController.h alone.
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Flow/Play/PlayController.h"

namespace Game
{
// What the controller's routine files share (PlayAttacksMoveAttack.cpp): the frame's time step
// and a managed string of a constant text (a table's null-terminated name).
float PlayFrameTime();
cv::Str PlayText(const char16_t* text);
}  // namespace Game
