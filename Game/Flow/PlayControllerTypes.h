#pragma once
// The play controller with the classes its members name complete: what a file that reaches the
// controller's managed type (a component look-up, a class registration) includes instead of
// PlayController.h alone.
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Flow/PlayController.h"
#include "Game/Player/CharacterUnitModel.h"

#include <string>

namespace Game
{
// A managed text of a literal's UTF-16 units (the routines' names and keys).
inline cv::Str FlowText(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}
}  // namespace Game
