#include "Game/Flow/SmallBehaviours.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/GameSessionController.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
void SceneOverlayCloser::Begin()
{
    cv::Ref<GameSceneManager>(GameSceneManager::GetInstance())->SetOverlay(cv::EmptyString(), 1.0f);
    StartCoroutine(WaitFrame());
}

cv::Coroutine SceneOverlayCloser::WaitFrame() { co_yield nullptr; }

void TouchSceneChange::Update()
{
    if (changed)
        return;
    for (int32_t i = 0; i < VexraEngine::Input::get_touchCount(); ++i)
        if (VexraEngine::Input::GetTouch(i).get_phase() == VexraEngine::TouchPhase::Began)
        {
            changed = true;
            // The answers asked for before the touch are in before the scene changes (waited for
            // by the wall clock, 10 s at most): the next scene's entry waits for the network to be
            // idle, so a slow answer would move every later frame of a scripted run.
            if (ServerClient* client = ServerClient::Instance())
                client->UpdateUntilAnswered(10.0);
            cv::Ref<GameSceneManager>(GameSceneManager::GetInstance())->ChangeScene(scene, false, nullptr);
            return;
        }
}

void ScenarioSession::Awake()
{
    ServerSession* session = ServerSession::get_Instance();
    if (playerId == 0 || session->IsReady())
        return;
    session->SetPlayerId(playerId);
    // A signed-in player is a registered one who has been home before: a profile still at progress
    // 0 (a new player's, whom the hub sends to the name entry) counts the first step, and the
    // hub's ticket notice was seen.
    const char16_t* ticketKey = ParameterStore::kTicketNoticeKey;
    ParameterStore::PutValue(cv::NewString(ticketKey, static_cast<int32_t>(std::char_traits<char16_t>::length(ticketKey))),
                             cv::BoxValue<bool>(false), false);
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo != nullptr && profile->levelInfo->get_ProfileData() != nullptr &&
        profile->levelInfo->get_ProfileData()->get_Count() == 0)
        profile->levelInfo->get_ProfileData()->set_Count(1);
}

namespace
{
struct ConnectionRunState
{
    bool started = false;
    int32_t progress = 0;
};
ConnectionRunState& RunState() { return cv::Statics<ConnectionRunState>(); }
double EngineClock() { return VexraEngine::Time::get_realtimeSinceStartup(); }
}  // namespace

void ConnectionRun::Start()
{
    if (RunState().started)
    {
        GameLog::Info(CV_LIT(u"ConnectionRun: back on the title"));
        return;
    }
    RunState().started = true;
    VexraEngine::Object::DontDestroyOnLoad(get_gameObject());
    if (engineClock != 0)
        ServerClient::SetClock(&EngineClock);
    // The scene manager's start installs the error handler and starts the manager's tick.
    GameSceneManager::GetInstance();
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    if (!manager->SetEnvironment(environment))
        GameLog::Error(cv::Format(CV_LIT(u"ConnectionRun: environment {0} refused"), environment));
    manager->login->baseUrl = account.IsNull() ? cv::Str(cv::EmptyString()) : account;
    ServerSession* session = ServerSession::get_Instance();
    if (session->GetAccountKind() == 0)
        session->SetLogin(1, cv::EmptyString(), true);
    RunState().progress = progress;
    GameSessionController::SetProgressSource([]() -> int32_t { return RunState().progress; });
    manager->playerStateReady = true;
    manager->SetStateChangedHandler(cv::Delegate<void(int32_t)>::FromLambda(
        [](int32_t state) { GameLog::Info(cv::Format(CV_LIT(u"ConnectionRun: state {0}"), state)); }));
    manager->Reconnect();
}

void ConnectionRun::Update()
{
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    // The title's start: the accepted login waits at 3 until the player starts.
    if (!startedFromTitle && manager->GetState() == 3)
    {
        startedFromTitle = true;
        manager->SetAutoConnect(true);
    }
    if (claimed || claimCode == 0 || manager->session->GetPlayTimeSeconds() < claimAt)
        return;
    claimed = true;
    const int32_t code = claimCode;
    GameLog::Info(cv::Format(CV_LIT(u"ConnectionRun: {0} sent"), code));
    ServerCallGate::Send(
        code, nullptr, true,
        ResultHandler::FromLambda([code](int32_t, RequestCallbacks*) {
            GameLog::Info(cv::Format(CV_LIT(u"ConnectionRun: {0} answered"), code));
        }),
        nullptr,
        RequestListener::FromLambda([code](ServerRequest* request) {
            GameLog::Info(cv::Format(CV_LIT(u"ConnectionRun: {0} failed with {1}"), code, request->resultCode));
        }),
        nullptr);
}
}  // namespace Game
