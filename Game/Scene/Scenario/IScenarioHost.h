#pragma once
// The scene controller that serves the scenario player's commands (Game/UI/Scenario): the field's
// play controller or the hub scene's component. The player finds the host by the scene kind and
// forwards to it; a missing host makes every forward do nothing. The slots keep their order: the
// second and seventh are the hosts' own and the player never calls them. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SceneObjectHandle;

class IScenarioHost : public System::Interface
{
public:
    // Blocks (true) or releases (false) the player's input while commands run.
    virtual void SetInputLocked(bool locked) = 0;
    virtual void RefreshScene() = 0;
    virtual SceneObjectHandle* FindCharacterHandle(int32_t characterId) = 0;
    virtual SceneObjectHandle* FindHandle(cv::Str key) = 0;
    virtual SceneObjectHandle* FindHandleByNumber(int32_t number) = 0;
    // The second lookup of a command's target, asked when FindHandle found none.
    virtual SceneObjectHandle* FindHandleAlt(cv::Str key) = 0;
    virtual void ForwardValue(System::Object* value) = 0;
    // Told before a character's figure is replaced by a joining one (its object's name).
    virtual void ReleaseCharacter(cv::Str objectName) = 0;
    // The point a performing character turns to face (null: none).
    virtual VexraEngine::Transform* GetFocusTransform() = 0;
    // The walking lead unit reached its destination.
    virtual void NotifyArrival() = 0;
    CV_INTERFACE(IScenarioHost);

protected:
    ~IScenarioHost() = default;
};

// The number a command's key gives (a character id, a party place): digits only, at most nine;
// any other text is 0.
inline int32_t ScenarioKeyNumber(cv::Str key)
{
    if (key.IsNull() || key.Length() == 0 || key.Length() > 9)
        return 0;
    int32_t value = 0;
    for (int32_t i = 0; i < key.Length(); ++i)
    {
        if (key[i] < u'0' || key[i] > u'9')
            return 0;
        value = value * 10 + (key[i] - u'0');
    }
    return value;
}
}  // namespace Game
