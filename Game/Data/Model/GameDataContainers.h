#pragma once
// The game data containers the flow's title step resets and asks, in their least form until the
// game data model's containers are built: the game data container keeps its flag (what Setup was
// given; Reset sets it up with 1, as the container's reset does before clearing its player data)
// and its completion test; the second container counts its resets. Main thread only.
#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class GameDataContainer final : public LazySingleton<GameDataContainer>
{
public:
    bool flag = false;
    bool complete = false;
    int32_t resets = 0;

    void Setup(int32_t value) { flag = value != 0; }
    // Setup with 1, then the player data cleared (not complete).
    void Reset()
    {
        Setup(1);
        complete = false;
        ++resets;
    }
    bool GetFlag() const { return flag; }
    bool IsComplete() const { return complete; }
    CV_CLASS(GameDataContainer, LazySingleton<GameDataContainer>, CV_NONSERIALIZED(flag, complete, resets));
};

class SecondDataContainer final : public LazySingleton<SecondDataContainer>
{
public:
    int32_t resets = 0;
    void Reset() { ++resets; }
    CV_CLASS(SecondDataContainer, LazySingleton<SecondDataContainer>, CV_NONSERIALIZED(resets));
};
}  // namespace Game
