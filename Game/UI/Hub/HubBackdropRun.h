#pragma once
// The hub backdrop's scripted run (the hub-backdrop scenario, Tools/LoopbackServer): gives the
// backdrop it names its four tab prefabs from the resources ("Hub/Tab0" to "Hub/Tab3": the scene
// format names one object a field, not a list), shows firstTab at the first frame and secondTab at
// switchFrame, and logs each switch ("HubBackdrop: tab N colour R G B, tabs made M").
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/Hub/HubBackdrop.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class HubBackdropRun final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<SceneCameraBehaviour02> backdrop;
    int32_t firstTab = 0;
    int32_t secondTab = 2;
    int32_t switchFrame = 10;
    int32_t progress = 0;
    bool shown = false;
    void Awake();
    void Update();
    CV_CLASS(HubBackdropRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(backdrop, firstTab, secondTab, switchFrame, progress),
             CV_NONSERIALIZED(shown), CV_METHODS(Awake, Update));

private:
    SceneCameraBehaviour02* Backdrop();
    void Show(int32_t tab);
};
}  // namespace Game
