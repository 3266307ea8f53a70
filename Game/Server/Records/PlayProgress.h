#pragma once
// The player's progress record of the current play as the view sequence reaches it: the number
// of items played. The server call layer owns the record and sends it with the play's result;
// until that layer keeps more of it, the counter is all it holds. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Singleton.h"

namespace Game
{
class PlayProgress final : public Singleton<PlayProgress>
{
public:
    int32_t playedItems = 0;
    // One more item of the current play was played.
    void CountPlayed() { ++playedItems; }
    CV_CLASS(PlayProgress, Singleton<PlayProgress>, CV_NONSERIALIZED(playedItems));
};
}  // namespace Game
