#pragma once
// The roster's request sender for tests (UnitRosterManager::SetRequestSender): every send is kept
// with its code, its action kind, its first text and its two listeners (held by strong handles, so
// the collector keeps them until Clear), and reported as made.
//
//     UnitRosterManager::SetRequestSender(&RosterSendRecorder::RecordSend);
//     RosterSendRecorder::Sent()[0].completed->Invoke(answer);
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Runtime.h"

namespace RosterSendRecorder
{
struct SentAction
{
    int32_t code = 0, kind = 0;
    std::string a;
    Game::RequestListener* completed = nullptr;
    Game::RequestListener* failed = nullptr;
};
inline std::vector<SentAction>& Sent()
{
    static std::vector<SentAction> sent;
    return sent;
}
inline std::vector<uint32_t>& Handles()
{
    static std::vector<uint32_t> handles;
    return handles;
}
// Forgets the sends and lets their listeners go.
inline void Clear()
{
    for (uint32_t handle : Handles())
        cv::FreeHandle(handle);
    Handles().clear();
    Sent().clear();
}
inline bool RecordSend(int32_t code, Game::ParamBag* params, bool, Game::RequestListener* completed,
                       Game::RequestListener* failed)
{
    SentAction s;
    s.code = code;
    s.kind = params->GetInt(cv::Str("leadNumber"));
    s.a = Utf8Of(params->GetText(cv::Str("firstText")));
    s.completed = completed;
    s.failed = failed;
    for (Game::RequestListener* listener : {completed, failed})
        if (listener != nullptr)
            Handles().push_back(cv::NewStrongHandle(listener));
    Sent().push_back(s);
    return true;
}
}  // namespace RosterSendRecorder
