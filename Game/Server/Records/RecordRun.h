#pragma once
// A scene behaviour for scripted runs of the player against a game server (the loopback server of
// Tools/LoopbackServer): at its start it points the request layer's socket at `address`
// ("host:port"), connects, and sends each request code of `codes` (decimal codes separated by
// spaces) through ServerCallGate in order. Every answer's records (the lists and inline records
// of a record class) are written to the engine's log as their keyed JSON, one line each:
//
//     ServerRecordRun: 1208 f1208a[0] [{"key":"unique_id","value":"7001"},...]
//
// then "ServerRecordRun: CODE answered" (or "ServerRecordRun: CODE failed"), and after the last
// answer "ServerRecordRun: done". It stands in for the connection's start-up sequence, which is
// not built yet: it marks the player state ready itself (a run starts without stored player data).
//
//     + Game.ServerRecordRun address="127.0.0.1:40123" codes="1204 1208 1209"
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Server/Transport/RequestCallbacks.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ServerRecordRun final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str address = cv::EmptyString();
    cv::Str codes = cv::EmptyString();
    int32_t sent = 0, answered = 0;

    void Start();
    // Runs the request client's frame (its replies and their callbacks) while answers are due.
    void Update();
    // The keyed JSON line of every record the answer holds, in the answer's order.
    static void LogRecords(int32_t code, System::Object* answer);
    CV_CLASS(ServerRecordRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(address, codes),
             CV_NONSERIALIZED(sent, answered), CV_METHODS(Start, Update));

private:
    void OnAnswer(ServerRequest* request, bool completed);
};

// The request layer's endpoints of a scripted run that goes through the connection sequence (the
// title signs in and starts it): at its awake it gives the request manager the account server's
// address (`account`, "http://host:port/path") and the environment, marks the player state ready
// and, with `engineClock` set, makes the engine's real time the request layer's clock (the manual
// display mode makes it the frames' time). It starts nothing itself.
//
//     + Game.ServerRunEndpoints account="http://127.0.0.1:40123/account" environment=501
class ServerRunEndpoints final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str account = cv::EmptyString();
    int32_t environment = 1;
    int32_t engineClock = 1;
    void Awake();
    CV_CLASS(ServerRunEndpoints, VexraEngine::MonoBehaviour, CV_SERIALIZED(account, environment, engineClock),
             CV_METHODS(Awake));
};

void RegisterRecordRunClasses(cv::Image* image);
}  // namespace Game
