#pragma once
// The field's walk state: StopWalk stops the current walk of the play controller it knows (clears
// its destination and arrival callback) and counts the refresh of the field interface that follows
// (the interface itself comes with the hub screens). Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Singleton.h"
#include "Game/Flow/Play/PlayControllerTypes.h"

namespace Game
{
class FieldMoveState final : public Singleton<FieldMoveState>
{
public:
    cv::Ref<PlayController> controller;
    int32_t interfaceRefreshes = 0;
    void StopWalk()
    {
        if (controller != nullptr)
            controller->walk.ClearDestination();
        ++interfaceRefreshes;
    }
    CV_CLASS(FieldMoveState, Singleton<FieldMoveState>, CV_NONSERIALIZED(controller, interfaceRefreshes));
};
}  // namespace Game
