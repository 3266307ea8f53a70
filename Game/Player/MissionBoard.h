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
    void Clear() {}
    CV_CLASS(MissionBoard, LazySingleton<MissionBoard>);
};
}  // namespace Game
