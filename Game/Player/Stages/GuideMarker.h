#pragma once
// The auto-play guide marker of the field scene: a scene object that a follow behaviour keeps
// above and ahead of the leader (height and forward offsets, speed 4). The scene implements it;
// GameSceneManager::FindGuideMarker finds it by name.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class IGuideMarker : public System::Interface
{
public:
    // Adds the follow behaviour with its offsets; false when the marker has one already.
    virtual bool AddFollower(float height, float forward) = 0;
    virtual bool HasFollower() = 0;
    virtual void SetFollowTarget(System::Object* target) = 0;
    virtual bool IsActiveInHierarchy() = 0;
    virtual void SetActive(bool active) = 0;
    virtual void SetPosition(Vector3f position) = 0;
    CV_INTERFACE(IGuideMarker);

protected:
    ~IGuideMarker() = default;
};
}  // namespace Game
