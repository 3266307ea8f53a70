#pragma once
// A scene behaviour for scripted runs of the rewards on screen against the loopback server, on a
// test screen standing in for the hub: the shell's scripted key 1 (49) sends a user action (1400,
// once no other request waits,
// action `actionCode`, one popup then notices: `notifyMode`) whose answer grants what the server's
// fixture lists (a currency, an item, equipment, a character), taken at frame `answerFrame` (the
// run waits for it there, so its frames do not depend on the server's speed); each grant's notice
// shows its card in
// the acquisition row and the character opens popup 18, which the next tap after its hold closes.
// The run logs the request, the answer, and the row's shown cards at each change
// ("RewardRun: row icon_coin 100, ..."). At its start it makes the scene manager (the row's
// routines run on it) and a new profile.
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
    int32_t answerFrame = 60;
    cv::Str lastRow = cv::EmptyString();
    bool sendWaiting = false;

    void Start();
    void Update();
    void OnAnswered();
    void OnFailed();
    CV_CLASS(RewardRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(actionCode, notifyMode, answerFrame), CV_NONSERIALIZED(lastRow, sendWaiting),
             CV_METHODS(Start, Update, OnAnswered, OnFailed));
};
}  // namespace Game
