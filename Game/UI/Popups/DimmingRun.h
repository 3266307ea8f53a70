#pragma once
// A scene behaviour for the scripted run of the popups' dimming on a test screen: popup 11 (the
// skill list of the unit growth run's second unit, slot 1; ClassPromotionRun::MakeGrowthUnits)
// is shown, then popup 999, of layer 21, over it, then 999 is closed. Each state is reached by the
// popups' own state, not by a count of frames: popup 11's fade-in done (its panel at alpha 1),
// popup 999's done with popup 11's panel at 0.2, popup 999 hidden with popup 11's back at 1. At
// each the run logs the alphas ("DimmingRun: ..."), and at the dimmed and the restored state,
// two frames later, it takes the frames "dimming-dimmed.png" and "dimming-restored.png".
//
//     + Game.DimmingRun
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DimmingRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t step = 0;
    int32_t waitFrames = 0;

    void Update();
    CV_CLASS(DimmingRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(step, waitFrames), CV_METHODS(Update));

private:
    void Log(const char* state);
};
}  // namespace Game
