#pragma once
// A scene behaviour for the guide's scripted runs (Tools/LoopbackServer): it stands in for the
// game flow that starts a guide track. Key 1 shows the next step of `track`
// (GuideManager::Advance), key 2 closes the dialogue shown (without its next step) and runs the
// track's completion step, key 3 logs the hub menu's button of the track and the guide marker on
// it:
//
//     GuideTrackRun: Track1Button shown, action 11, caption hub_button_track1,
//                    new-feature icon placed, marker on it
//
// The request client runs its frame while requests wait (the stored steps' 1319, the report's
// 1329). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class GuideTrackRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t track = 1;

    void Update();
    void LogHubButton();
    CV_CLASS(GuideTrackRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(track), CV_METHODS(Update));
};
}  // namespace Game
