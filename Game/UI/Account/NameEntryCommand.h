#pragma once
// The scenario's name entry step (least form of the scenario player's `NameEntryCommand`): `Run`
// lets the popup manager take its pending states and opens the name entry (popup 10) in its first
// mode with `OnNameConfirmed` as the confirm handler. The first mode registers the player itself
// (NameEntryPanel: the name request, the new profile, the start-up data and home again); a panel
// that hands its answer to the handler gets it closed and the profile started from the name.
// The scenario player that builds this command from the step table is not built yet: the hub's
// start-up runs it through `SceneObjectController::StartStepRoutine` for a player this device has
// no profile of. The input lock the command takes while it waits belongs to that player's scene
// hosts, which are not built either.
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class NameEntryCommand final
{
public:
    // True when the name entry opened (false: refused by the popup manager, or already open).
    static bool Run();
    static void OnNameConfirmed(cv::Str name, int32_t value);
};
}  // namespace Game
