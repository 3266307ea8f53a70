// The play controller's battle side: the link to the battle's sequencer and state machine, the
// automatic-play indicators.
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Flow/PlayBattleLink.h"

namespace Game
{
namespace
{
// Set at start-up by the battle's registration: plain static storage.
PlayBattleLink battleLink;
}  // namespace

void PlayBattleLink::Set(const PlayBattleLink& link) { battleLink = link; }
const PlayBattleLink& PlayBattleLink::Get() { return battleLink; }

void PlayController::UpdateAutoDisplay(bool on)
{
    autoDisplay = on;
    if (PlayStageLink::Get().setAutoIndicators != nullptr)
        PlayStageLink::Get().setAutoIndicators(on);
}
}  // namespace Game
