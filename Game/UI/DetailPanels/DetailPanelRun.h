#pragma once
// A scene behaviour for scripted runs of the detail panels against a game server, standing in for
// the storage and unit screens that open them. It sits beside a ServerRecordRun that connects and
// sends the start-up requests; once nothing waits it stands in for the rest of the start-up (the
// profile's currency, three equipment pieces and an item of fixed ids), opens the first piece in
// slot 0 and the second in slot 1, and each scripted key 1 (49) that goes down runs the next step
// through the panels' own buttons (the kit's click list of the button, with its current button
// set):
//
//   1. the lock badge of slot 0 (request 1307, mode 3, value 1),
//   2. the lock badge again (value 0),
//   3. the sell button of slot 1: the question,
//   4. the question's confirmation (request 1400, action 15),
//   5. the third piece (worn) in slot 0 with the currency at 0: its unequip button (refused),
//   6. the item in slot 1 in storage mode: its move to list 2 (request 1308, which the scenario
//      fails).
//
// Each step logs what it sent ("DetailPanelRun: sent 1307 ..."), and each answer the state after
// it: the panels' buttons and badge, and whether the stores still hold the objects.
//
//     + Game.DetailPanelRun
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class DetailPanelRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kStepKeyCode = 49;
    static constexpr int64_t kFirstPiece = 40000000000000101LL;
    static constexpr int64_t kSecondPiece = 40000000000000102LL;
    static constexpr int64_t kWornPiece = 40000000000000103LL;
    static constexpr int64_t kItem = 30000000000000104LL;
    static constexpr int64_t kOwnerUnit = 900001;

    int32_t step = 0;
    bool started = false;
    int32_t waitingCode = 0;

    void Update();
    // The panels, the pieces' lock flags and what the stores hold, as one log line.
    static void LogState(const char* after);
    CV_CLASS(DetailPanelRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(step, started, waitingCode), CV_METHODS(Update));

private:
    void Begin();
    void RunStep();
};

// Logs the last request of the code still waiting for its answer as it went out ("<run>: sent 1307
// key=value ...", "<run>: sent nothing"): the scripted runs' record of what they sent.
void LogSentRequest(cv::Str run, int32_t code);
}  // namespace Game
