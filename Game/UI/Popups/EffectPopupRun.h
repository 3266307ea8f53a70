#pragma once
// A scene behaviour for the scripted run of the effect popups on a test screen: key 1 (49) opens
// popup 43 with a success (count 3), key 2 (50) with a failure (count 3), key 3 (51) popup 60 with
// the number 7 and key 4 (52) popup 58 without a callback. Each frame it logs what changed: popup
// 43's count ("EffectPopupRun: count "+3" gold"), its shown group, popup 60's picture and name, and
// each popup's close. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class EffectPopupRun final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str lastState = cv::EmptyString();

    void Start();
    void Update();
    CV_CLASS(EffectPopupRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(lastState), CV_METHODS(Start, Update));
};
}  // namespace Game
