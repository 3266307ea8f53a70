#pragma once
// The player's mission board. Its own issue fills in the missions; until then the profile's
// reset clears nothing.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class MissionBoard final : public LazySingleton<MissionBoard>
{
public:
    // Whether a mission is under way (set by the board's own operations).
    bool activeMission = false;
    void Clear() {}
    bool HasActiveMission() const { return activeMission; }
    CV_CLASS(MissionBoard, LazySingleton<MissionBoard>, CV_NONSERIALIZED(activeMission));
};
}  // namespace Game
