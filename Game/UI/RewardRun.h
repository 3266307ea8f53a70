#pragma once
// A scene behaviour for scripted runs of the rewards on screen against the loopback server, on a
// test screen standing in for the hub: the shell's scripted key 1 (49) sends a user action (1400,
// action `actionCode`, one popup then notices: `notifyMode`) whose answer grants what the server's
// fixture lists (a currency, an item, equipment, a character); each grant's notice shows its card in
// the acquisition row and the character opens popup 18, which the next tap after its hold closes.
// The run logs the request, the answer, and the row's shown cards at each change
// ("RewardRun: row icon_coin 1100, ..."). At its start it makes the scene manager (the row's
// routines run on it) and a new profile. The request client runs its frame while requests wait.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class RewardRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t actionCode = 90;
    int32_t notifyMode = 1;
    cv::Str lastRow = cv::EmptyString();

    void Start();
    void Update();
    void OnAnswered();
    void OnFailed();
    CV_CLASS(RewardRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(actionCode, notifyMode), CV_NONSERIALIZED(lastRow),
             CV_METHODS(Start, Update, OnAnswered, OnFailed));
};
}  // namespace Game
