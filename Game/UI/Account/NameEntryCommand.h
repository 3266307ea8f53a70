#pragma once
// The scenario's name entry steps (ScenarioCommands.h): `NameEntryCommand` lets the popup manager
// take its pending states, locks the input and opens the name entry (popup 10) in its first mode
// with `OnNameConfirmed` as the confirm handler; `AlternateNameEntryCommand` opens it in its second
// mode. The first mode registers the player itself (NameEntryPanel: the name request, the new
// profile, the start-up data and home again); a panel that hands its answer to the handler gets it
// closed, the profile started from the name (the second mode's with the alternate flag), the input
// released (the second mode keeps it locked) and the scenario continued. The hub's start-up runs the
// first for a player this device has no profile of (SceneObjectController::StartStepRoutine).
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Scenario/ScenarioCommands.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class NameEntryCommand : public ScenarioCommand
{
public:
    cv::Coroutine Run() override;
    // Opens the popup in the mode (false: the first); true when it opened (false: refused by the
    // popup manager, or already open).
    bool Open(bool secondMode);
    void OnNameConfirmed(cv::Str name, int32_t value);
    virtual bool IsAlternate() const { return false; }
    CV_CLASS(NameEntryCommand, ScenarioCommand, CV_METHODS(OnNameConfirmed));
};

class AlternateNameEntryCommand final : public NameEntryCommand
{
public:
    bool IsAlternate() const override { return true; }
    CV_CLASS(AlternateNameEntryCommand, NameEntryCommand);
};
}  // namespace Game
