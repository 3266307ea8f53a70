#pragma once
// A scene behaviour for scripted runs of the player against a game server: the dispatch screen
// (GroupCScreen) made under the interface root from its prefab "UI/Dispatch/DispatchScreen" (the views,
// the tabs, the guide's targets and the templates of the mission items and unit cards), driven
// step by step a frame apart as a player's taps would, each step's outcome logged ("DispatchRun: ..."). It sits beside a ServerRecordRun that sends the
// board's start-up requests (1226 state, 1227 missions); once they are answered:
//
//   1. the list: the three mission items (name, condition, units, duration, reward amount),
//   2. the first mission opens the unit selection: the candidates' statistic, strongest first,
//   3. the two strongest are picked (the strongest of the bonus class): the bonus reward shown,
//   4. the start sends 1326; its answer shows the running view, logged with the server clock moved
//      to 2 h 5 min before the end and to the end (the done state),
//   5. the end sends player action 75; its answer's missions show the list again.
//
// Each shown state is also taken as a frame three frames after its step, once its widgets have laid
// out: "dispatch-list.png" (step 1), "dispatch-selection.png" (the two picked, before the start) and
// "dispatch-running.png" (2 h 5 min 30 s before the end).
//
// The roster's units are the run's own (three of the party list, keys 9100000000000001 on); the
// server clock starts at startUnixSeconds. With `refuse` set the server is expected to refuse the start,
// and the run logs the message box shown and stops.
//
//     + Game.DispatchRun startUnixSeconds=1777636800
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"

#include "Game/UI/Screens/Dispatch/GroupCScreen.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{

class DispatchRun final : public VexraEngine::MonoBehaviour
{
public:
    int64_t startUnixSeconds = 1777636800;
    bool refuse = false;
    int32_t step = 0;
    int32_t waitFrames = 0;
    int32_t shot = -1;
    GroupCScreen* screen = nullptr;

    void Start();
    void Update();
    CV_CLASS(DispatchRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(startUnixSeconds, refuse),
             CV_NONSERIALIZED(step, waitFrames, shot, screen), CV_METHODS(Start, Update));

private:
    void MakeScreen();
    void LogList();
    void LogRunning(const char* when);
};
}  // namespace Game
