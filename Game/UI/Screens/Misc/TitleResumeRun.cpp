/*
 * Turns the first touch on the title into a resumed play by filling the managers directly and then
 * letting the scene flow choose where to go. Update waits for the touch, lets the server client
 * catch up and calls Proceed once. Proceed works in a fixed order: session and profile, data
 * container, party and player, the area run, and last the scene change, which relies on what the
 * earlier steps stored.
 */
#include "Game/UI/Screens/Misc/TitleResumeRun.h"

#include <algorithm>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Data/Model/GameDataContainers.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/UI/Screens/Misc/AreaEnterRun.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/InputClasses.h"

namespace Game
{
void TitleResumeRun::Update()
{
    if (proceeded)
        return;
    for (int32_t i = 0; i < VexraEngine::Input::get_touchCount(); ++i)
        if (VexraEngine::Input::GetTouch(i).get_phase() == VexraEngine::TouchPhase::Began)
        {
            // Set before the wait and Proceed, so later frames return at the top of Update and the
            // setup cannot run twice.
            proceeded = true;
            // The start-up answers are in before the title goes, as for TouchSceneChange.
            if (ServerClient* client = ServerClient::Instance())
                client->UpdateUntilAnswered(10.0);
            Proceed();
            return;
        }
}

void TitleResumeRun::Proceed()
{
    ServerSession* session = ServerSession::get_Instance();
    if (session->GetAccountKind() == 0)
        session->record->loginType = 1;
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr)
        profile->levelInfo = cv::New<PlayerLevelInfo>();
    profile->loaded = true;
    profile->levelInfo->record->PlayerId = session->GetPlayerId();
    profile->SetStateCode(1, false);
    GameDataContainer::get_Instance()->Setup(1);
    // The party of a standard play (made when the roster holds none yet), then its members.
    UnitRosterManager::get_Instance()->ActivateParty(1, 0, false, true);
    AreaEnterRun::SetUpPlayer(AreaEnterRun::kLeaderLevel, AreaEnterRun::kPartySize, AreaEnterRun::kStoredArea);
    // Each apostrophe becomes a double quote, so {'areaNo':4} turns into {"areaNo":4}; the
    // record's own texts therefore cannot hold an apostrophe.
    std::u16string record(runRecord.Chars(), static_cast<size_t>(runRecord.Length()));
    std::replace(record.begin(), record.end(), u'\'', u'"');
    // A refused start is logged and does not stop the run: the title is left either way.
    const bool started = AreaRunManager::get_Instance()->StartServedRun(
        cv::NewString(record.data(), static_cast<int32_t>(record.size())), areaNumber);
    GameLog::Info(cv::Format(CV_LIT(u"TitleResumeRun: the run of area {0} {1}, stage {2}"), areaNumber,
                             started ? cv::Str(CV_LIT(u"started")) : cv::Str(CV_LIT(u"refused")),
                             AreaRunManager::get_Instance()->GetCurrentStageId()));
    GameSceneManager* scenes = GameSceneManager::GetInstance();
    scenes->ProceedFromTitle();
    GameLog::Info(cv::Format(CV_LIT(u"TitleResumeRun: the title goes to {0}"), scenes->currentSceneName));
}
}  // namespace Game
