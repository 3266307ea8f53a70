#pragma once
// The countdown that drains the auto-play gauge, one charge every `seconds` of unpaused play in
// 0.2 s ticks. The gauge's element owns one (UIManager::GetGaugeCountdown) and starts and stops it
// (UIManager::SetGaugeRunning): `remaining` (kept between countdowns, so a countdown started with
// time left goes on from it), `seconds` a charge lasts, the stop element (child 0 holds the
// draining bar) and three calls: the next charge taken (true while charges remain), the charge's
// aftermath (the count redrawn and the mode view set by that answer) and the stop (no charge
// left). The routine (UIManager::GaugeCountdownRoutine) drains only while the manager's
// `gaugePaused` is clear and a play controller lets it (`CanDrainGauge`); each tick waits until its
// due time, and a remainder under half a tick counts as none. Main thread only.
//
//     auto* gauge = cv::New<Game::GaugeCountdown>();
//     gauge->seconds = 5; gauge->stop = stopElement; gauge->takeNextCharge = ...;
//     manager->StartCoroutine(Game::UIManager::GetInstance()->GaugeCountdownRoutine(gauge));
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class GaugeCountdown final : public System::Object
{
public:
    static constexpr float kTick = 0.2f;
    float remaining = 0.0f;
    int32_t seconds = 0;
    cv::Ref<VexraEngine::Transform> stop;
    // The draining bar when the owner has it (else the stop element's child 0's).
    cv::Ref<NGUI::UIProgressBar> bar;
    cv::Delegate<bool()>* takeNextCharge = nullptr;
    cv::Delegate<void(bool)>* onChargeTaken = nullptr;
    cv::Delegate<void()>* onStopped = nullptr;
    CV_CLASS(GaugeCountdown, System::Object,
             CV_NONSERIALIZED(remaining, seconds, stop, bar, takeNextCharge, onChargeTaken, onStopped));
};
}  // namespace Game
