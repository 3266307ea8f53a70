#pragma once
// A scene behaviour for scripted runs of the rewards on screen against the loopback server, on a
// test screen standing in for the hub. The shell's scripted key 1 (49) first asks for the
// master-data patches (1402, answered at once: the server's patch makes a character the compiled-in
// rows lack), then sends a user action (1400, once no other request waits; action `actionCode`,
// one popup then notices: `notifyMode`) whose answer grants what the server's fixture lists (a
// currency, an item, equipment, a character), taken at frame `answerFrame` (the run waits for it
// there, so its frames do not depend on the server's speed); each grant's notice shows its card in
// the acquisition row and the character opens popup 18, which the next tap after its hold closes.
// Key 2 (50) sends the action again, its answer (the fixture's next: the patched character) taken
// at frame `secondAnswerFrame`.
// The run logs the requests, the answers, the patched character's row ("RewardRun: character
// 100900 chara_100900", or "none") and the row's shown cards at each change ("RewardRun: row
// icon_coin 100, ..."). At its start it makes the scene manager (the row's routines run on it) and
// a new profile.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ServerClient;

class RewardRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t actionCode = 90;
    int32_t notifyMode = 1;
    int32_t answerFrame = 60;
    int32_t secondAnswerFrame = 380;
    int32_t patchedCharacter = 100900;
    cv::Str lastRow = cv::EmptyString();
    bool sendWaiting = false;
    bool patchWaiting = false;
    int32_t actionsSent = 0;

    void Start();
    void Update();
    void OnAnswered();
    void OnFailed();
    CV_CLASS(RewardRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(actionCode, notifyMode, answerFrame, secondAnswerFrame, patchedCharacter),
             CV_NONSERIALIZED(lastRow, sendWaiting, patchWaiting, actionsSent), CV_METHODS(Start, Update, OnAnswered, OnFailed));

private:
    // Runs the client's frames until no request waits (10 s at most).
    static void Drain(ServerClient* client);
    void LogRow();
};
}  // namespace Game
