/*
 * Keeps the latest level change handed to the screen in plain fields, each call overwriting the
 * one before, and writes it to the log.
 */
#include "Game/UI/CharacterDetailScreen.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void CharacterDetailScreen::SetActiveState(CharacterUnitModel* unit, int32_t levelBefore, int32_t levelAfter,
                                           float progressBefore, float progressAfter)
{
    // A null unit is recorded as key 0, and its levels are still stored, counted and logged.
    unitKey = unit != nullptr ? unit->get_UnitData()->unitKey : 0;
    oldLevel = levelBefore;
    newLevel = levelAfter;
    oldProgress = progressBefore;
    newProgress = progressAfter;
    ++levelChanges;
    GameLog::Info(cv::Format(CV_LIT(u"Character detail: unit {0} level {1} to {2}"), unitKey, levelBefore, levelAfter));
}
}  // namespace Game
