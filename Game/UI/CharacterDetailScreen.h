#pragma once
// The character detail screen (the screen of popup 1) in its least form, until the list and detail
// screens are built: SetActiveState keeps the level change it was last asked to show (the unit,
// its level and its progress toward the next level before and after), counts the calls and logs
// them. An item's use reaches it through the popup's screen link (Game/Player/GameUi.h). Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/PopupManager.h"

namespace Game
{
class CharacterUnitModel;

class CharacterDetailScreen final : public PopupScreen
{
public:
    int64_t unitKey = 0;
    int32_t oldLevel = 0, newLevel = 0;
    float oldProgress = 0, newProgress = 0;
    int32_t levelChanges = 0;

    void SetActiveState(CharacterUnitModel* unit, int32_t levelBefore, int32_t levelAfter, float progressBefore,
                        float progressAfter);
    CV_CLASS(CharacterDetailScreen, PopupScreen,
             CV_NONSERIALIZED(unitKey, oldLevel, newLevel, oldProgress, newProgress, levelChanges));
};
}  // namespace Game
