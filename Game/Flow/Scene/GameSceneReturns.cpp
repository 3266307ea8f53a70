// The scene manager's operations that end a phase of the game: back to the title, back home,
// the two status-change variants that go home on the server's answer, and the exit. Every step of
// a return runs even when an earlier one raised (each failure logged): a half-reset player must
// never stay stranded on the scene the return was meant to leave.
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"

#include "Game/Battle/BattleUnitRegistry.h"
#include "Game/Common/GameLog.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/PlayStores.h"
#include "Game/Player/Stages/StageRunManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerErrorHandler.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
GameSceneManager::ReturnStepObserver gStepObserver = nullptr;

// Runs one step; a managed exception it raises is logged with the operation and the step.
template <class Body>
void RunStep(const char* operation, const char* step, Body body)
{
    if (gStepObserver != nullptr)
        gStepObserver(operation, step);
    try
    {
        body();
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0}: {1} failed ({2}); the other steps go on"), cv::Str(operation),
                                  cv::Str(step), e->get_Message()));
    }
}

constexpr char kTitleReturn[] = "Return to title";
constexpr char kHomeReturn[] = "Return home";
constexpr char kLeavePlay[] = "Leave the play";
}  // namespace

void GameSceneManager::SetReturnStepObserver(ReturnStepObserver observer) { gStepObserver = observer; }

void GameSceneManager::ReturnToTitle(bool wipeAccount)
{
    GameSceneManager* manager = GetInstance();
    ++manager->titleReturns;
    manager->lastTitleWipe = wipeAccount;
    RunStep(kTitleReturn, "closing the connection", [] { ServerClient::Instance()->CloseConnection(); });
    RunStep(kTitleReturn, "resetting the player data", [] { UserProfile::get_Instance()->ResetAll(); });
    RunStep(kTitleReturn, "resetting the request manager", [] { ServerRequestManager::GetInstance()->Reset(); });
    if (wipeAccount)
    {
        RunStep(kTitleReturn, "resetting the saved service data", [] {
            if (FlowScreenLink::Get().resetSavedData != nullptr)
                FlowScreenLink::Get().resetSavedData();
        });
        RunStep(kTitleReturn, "forgetting the stored account", [] {
            // The empty account is written before the title loads: the next start finds none.
            ServerSession* session = ServerSession::get_Instance();
            session->Reset();
            session->Save();
        });
    }
    RunStep(kTitleReturn, "loading the title", [manager] { manager->ChangeScene(CV_LIT(FlowNames::kTitleScene), true, nullptr); });
}

void GameSceneManager::ReturnHome(bool full)
{
    GameSceneManager* manager = GetInstance();
    if (full)
    {
        RunStep(kHomeReturn, "dropping the play's current record", [] {
            DataRecordSet* records = DataRecordSet::get_Instance();
            records->Reset(false);
            records->ActivateFirst();
        });
        RunStep(kHomeReturn, "emptying and writing the pending records", [] {
            PendingRecordSet* pending = PendingRecordSet::get_Instance();
            pending->ClearLists();
            pending->Flush();
        });
    }
    // The play's stores, in this order, whatever the play left in them.
    RunStep(kHomeReturn, "resetting the stage run's context", [] { StageRunManager::get_Instance()->ResetContext(); });
    RunStep(kHomeReturn, "resetting the story triggers", [] { StoryTriggerList::get_Instance()->Reset(); });
    RunStep(kHomeReturn, "clearing the weekly event", [] { WeeklyEventManager::get_Instance()->ClearAll(); });
    RunStep(kHomeReturn, "clearing the battle units", [] { BattleUnitRegistry::get_Instance()->Clear(); });
    // Every unit of the roster recomputes what its skills add (the play may have left effects on
    // it) and drops its temporary state.
    RunStep(kHomeReturn, "resetting the roster's unit states", [] { UnitRosterManager::get_Instance()->ResetUnitStates(); });
    RunStep(kHomeReturn, "setting the user state's mode", [] { UserStateHelperA::get_Instance()->SetMode(1); });
    RunStep(kHomeReturn, "changing to the home scene", [manager] { manager->ChangeScene(CV_LIT(FlowNames::kScene2), false, nullptr); });
}

namespace
{
RequestListener* GoHome()
{
    return RequestListener::FromLambda([](ServerRequest*) { GameSceneManager::ReturnHome(true); });
}

bool SendStatusChangeThenHome(bool marked)
{
    // The status change of the data-record set (action 3, the value 3 as text), with the mark in
    // its second text when asked; its success and its failure both go home.
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(DataRecordSet::kStatusChangeAction));
    params->Set(CV_LIT(u"firstText"), cv::DecimalText(3).Get());
    params->Set(CV_LIT(u"secondText"),
                marked ? CV_LIT(GameSceneManager::kHomeMarkText) : cv::EmptyString());
    params->Set(CV_LIT(u"thirdText"), cv::EmptyString());
    return ServerCallGate::Send(DataRecordSet::kStartRequestCode, params, true, GoHome(), GoHome(), nullptr);
}
}  // namespace

bool GameSceneManager::SendRequest1309ThenHome() { return SendStatusChangeThenHome(false); }

bool GameSceneManager::SendRequest1309MarkedThenHome()
{
    // Stored before the request is queued: it holds even when the request fails.
    ParameterStore::SetChecked(CV_LIT(kHomeMarkParameter), cv::BoxValue<int32_t>(2));
    return SendStatusChangeThenHome(true);
}

bool GameSceneManager::ReportRetire()
{
    ParameterStore::SetChecked(CV_LIT(kRetirePromptParameter), cv::BoxValue<int32_t>(2));
    return DataRecordSet::get_Instance()->SendPlayEnd(3, GoHome(), GoHome(), true);
}

bool GameSceneManager::EndPlay() { return DataRecordSet::get_Instance()->SendPlayEnd(3, GoHome(), GoHome(), false); }

void GameSceneManager::LeavePlay(bool saveData)
{
    GameSceneManager* manager = GetInstance();
    RunStep(kLeavePlay, "resetting the request manager", [] { ServerRequestManager::GetInstance()->Reset(); });
    RunStep(kLeavePlay, "clearing the play mode", [] { UserProfile::get_Instance()->SetModeCode(0); });
    if (saveData)
        RunStep(kLeavePlay, "writing and emptying the pending records", [] {
            PendingRecordSet* pending = PendingRecordSet::get_Instance();
            pending->Flush();
            pending->ClearLists();
        });
    RunStep(kLeavePlay, "changing to the home scene", [manager] { manager->ChangeScene(CV_LIT(FlowNames::kScene2), false, nullptr); });
}

void GameSceneManager::InstallConnectionHooks()
{
    // The connection's error exits and counted errors return to the title through the flow; its
    // play time counts from the player's progress, and the start request tells a loaded player.
    ServerRequestManager::SetReturnToTitleHook(&GameSceneManager::ReturnToTitle);
    GameSessionController::SetProgressSource([]() -> int32_t {
        UserProfile* profile = UserProfile::get_Instance();
        return profile->get_IsLoaded() ? profile->GetProgressStep() : 0;
    });
    GameSessionController::SetProfileLoadedSource([] { return UserProfile::get_Instance()->get_IsLoaded(); });
    // A returning player: the stored profile and the managers' lists are read when the session
    // names the player, so the screens that follow have a record to show.
    GameSessionController::SetPlayerDataRefresh([] {
        RunStep("Session granted", "reading the player data", [] { UserProfile::get_Instance()->Refresh(false); });
    });
    // A new player (a grant without one): no player data, the preferences reset keeping the device's
    // identity and the stored account, then the title is left.
    GameSessionController::SetNewPlayerPath([] {
        RunStep("New player", "resetting the player data", [] { UserProfile::get_Instance()->ResetAll(); });
        RunStep("New player", "resetting the preferences", [] { DeviceInfo::ResetData(DeviceInfo::get_Instance(), true); });
        RunStep("New player", "leaving the title", [] { GetInstance()->ProceedFromTitle(); });
    });
}

void GameSceneManager::StartConnection()
{
    // The request layer's one error listener and the manager's tick, from the game's first scene;
    // the account server of the start's environment (1 unless one was chosen) from the game's
    // settings, unless an address is known already.
    ServerErrorHandler::Install(ServerClient::Instance());
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    if (cv::Str::IsNullOrEmpty(manager->login->baseUrl))
        manager->SetEnvironment(manager->environment != 0 ? manager->environment : 1);
    manager->StartTicking();
}

void GameSceneManager::ShowQuitConfirmation()
{
    if (FlowScreenLink::Get().showQuitConfirmation != nullptr)
        FlowScreenLink::Get().showQuitConfirmation();
}

void GameSceneManager::QuitGame()
{
    RunStep("Quit", "resetting the request manager", [] { ServerRequestManager::GetInstance()->Reset(); });
    VexraEngine::Application::Quit();
}
}  // namespace Game
