#pragma once
// What auto play asks of the field's play controller: its move target and second target, its stop
// flag, its guide line, its path buffer and length, its path-failure handling, its movement start
// and its auto-play display. The field scene's controller implements it; tests record the calls.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class IPlayController : public System::Interface
{
public:
    virtual void ClearMoveTarget() = 0;
    // The ground object the next move goes to.
    virtual void SetMoveTarget(System::Object* ground) = 0;
    // Both the move target and the second target.
    virtual void ClearTargets() = 0;
    virtual void SetStopFlag(bool stop) = 0;
    // The guide line shows no points.
    virtual void ClearGuideLine() = 0;
    // The array a path search fills (the search may replace a too short one), and the length
    // found.
    virtual cv::Array<GridCell>*& GetPathBuffer() = 0;
    virtual void SetPathLength(int32_t length) = 0;
    virtual void OnPathFailed() = 0;
    virtual void StartMovement() = 0;
    virtual void UpdateAutoDisplay(bool on) = 0;
    CV_INTERFACE(IPlayController);

protected:
    ~IPlayController() = default;
};
}  // namespace Game
