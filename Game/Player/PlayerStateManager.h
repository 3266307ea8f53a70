#pragma once
// The reward operations' state of the player. Its own issue fills it in; until then the
// profile's reset clears nothing.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class PlayerStateManager final : public LazySingleton<PlayerStateManager>
{
public:
    void Clear() {}
    CV_CLASS(PlayerStateManager, LazySingleton<PlayerStateManager>);
};
}  // namespace Game
