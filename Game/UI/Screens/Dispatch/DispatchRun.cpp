/*
 * Plays a dispatch from start to finish without a user, logging what the screen shows and taking
 * three screenshots on the way. Start prepares the profile, the server clock and a party of three;
 * Update then works through numbered steps: open the screen, choose a mission, pick two units,
 * send the start, look at the running view twice and send the end. Steps that depend on a server
 * answer repeat each frame until the board shows its effect. The clock is moved by hand, so the
 * mission's duration never has to pass in real time.
 */
#include "Game/UI/Screens/Dispatch/DispatchRun.h"

#include <initializer_list>

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/Screens/Dispatch/GroupCScreen.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{

namespace
{
// The key of the first party unit; the others count up from it, so the two units of character
// 100000 still have different keys.
constexpr int64_t kDispatchRunFirstUnitKey = INT64_C(9100000000000001);
constexpr char16_t kDispatchScreenPrefab[] = u"UI/Dispatch/DispatchScreen";
// The frames the run takes three frames after the step that shows each, by its shot number.
constexpr int32_t kDispatchRunShotFrames = 3;

// Shot 0 is the list and 1 the selection; any other number gives the running view's file.
cv::Str DispatchRunShotFile(int32_t shot)
{
    switch (shot)
    {
    case 0:
        return CV_LIT(u"dispatch-list.png");
    case 1:
        return CV_LIT(u"dispatch-selection.png");
    default:
        return CV_LIT(u"dispatch-running.png");
    }
}

// Reads the object's own active flag, not its parents', so a row switched on inside a hidden view
// still counts as active. A missing part counts as inactive.
bool DispatchRunActive(VexraEngine::Transform* at) { return ScreenParts::IsLive(at) && at->get_gameObject()->get_activeSelf(); }
}  // namespace

void DispatchRun::Start()
{
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has its level record is kept; only an empty one is created anew.
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    ServerClock::SetServerTime(MissionBoard::TimeOfUnixSeconds(startUnixSeconds));
    // The party: three units, the strongest of another class (the missions' bonus class).
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    const int32_t characters[] = {100000, 100002, 100000};
    const int32_t extra[] = {10, 60, 30};
    for (int32_t i = 0; i < 3; ++i)
    {
        // A unit that cannot be created is skipped, which leaves the party smaller but the run
        // going.
        CharacterUnitModel* unit = CharacterUnitModel::Create(kDispatchRunFirstUnitKey + i, characters[i], 0, 0, 1, 0);
        if (unit == nullptr)
            continue;
        unit->get_Data()->allocated1 += extra[i];
        unit->SetCurrentStatA(1);
        roster->AddUnit(unit, false);
        roster->get_PartyUnitList()->Add(unit);
    }
}

void DispatchRun::MakeScreen()
{
    // Under the interface root, as a game scene's screen: on the interface layer that its camera
    // draws (a copy under the run's own object would take that object's layer).
    GameSceneManager::GetInstance();
    VexraEngine::Transform* made = UIManager::GetInstance()->CreateUnderRoot(CV_LIT(kDispatchScreenPrefab));
    VexraEngine::Transform* root = made != nullptr ? made->Find(CV_LIT(u"Dispatch")) : nullptr;
    screen = root != nullptr ? root->get_gameObject()->GetComponent<GroupCScreen>() : nullptr;
    if (!ScreenParts::IsLive(screen))
    {
        GameLog::Error(cv::Format(CV_LIT(u"DispatchRun: no dispatch screen in \"{0}\""), cv::Str(CV_LIT(kDispatchScreenPrefab))));
        screen = nullptr;
        // No case has the number 100, so Update falls to its default and does nothing more.
        step = 100;
    }
}

void DispatchRun::LogList()
{
    int32_t shown = 0;
    for (VexraEngine::Transform* row : *screen->missionWrap->Rows())
    {
        // Inactive rows are skipped, so the count logged below is that of the missions on view,
        // not of the rows the wrap holds.
        if (!DispatchRunActive(row))
            continue;
        ++shown;
        // A row without a tag is logged as mission 0, and a missing label as an empty text, so a
        // gap in the layout shows up in the log.
        GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: mission {0} | {1} | {2} | {3} | {4} | reward {5}"),
                                 ScreenParts::PartOf<IntTag>(row) != nullptr ? ScreenParts::PartOf<IntTag>(row)->get_Value() : 0,
                                 DispatchParts::TextOf(row->GetChild(1)), DispatchParts::TextOf(ScreenParts::ChildAt(row, {2, 0})), DispatchParts::TextOf(ScreenParts::ChildAt(row, {3, 0})),
                                 DispatchParts::TextOf(ScreenParts::ChildAt(row, {4, 0})), DispatchParts::TextOf(ScreenParts::ChildAt(row->Find(CV_LIT(u"RewardBox")), 1))));
    }
    GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: list of {0}, dispatches {1}, refresh {2}"), shown,
                             DispatchParts::TextOf(screen->rootTransform->Find(CV_LIT(u"DispatchCount"))),
                             DispatchParts::TextOf(ScreenParts::ChildAt(DispatchRunActive(screen->refreshButton) ? screen->refreshButton : screen->ticketRefreshButton, 0))));
}

// Logs the time text together with whether its object is active, since a hidden label can still
// hold a text. The bar's value is cut to a whole percent: 0.479 is logged as 47.
void DispatchRun::LogRunning(const char* when)
{
    VexraEngine::Transform* r = screen->runningView;
    GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: running at {0}: view {1}, time \"{2}\" shown {3}, bar {4}%, done {5}, status {6}"),
                             cv::Str(when), DispatchRunActive(r) ? 1 : 0, DispatchParts::TextOf(ScreenParts::ChildAt(r, 3)), DispatchRunActive(ScreenParts::ChildAt(r, 3)) ? 1 : 0,
                             static_cast<int32_t>(ScreenParts::PartAt<NGUI::UIProgressBar>(r, {3, 1})->get_value() * 100.0f),
                             DispatchRunActive(r->Find(CV_LIT(u"Done"))) ? 1 : 0, DispatchParts::TextOf(r->Find(CV_LIT(u"Status")))));
}

void DispatchRun::Update()
{
    MissionBoard* board = MissionBoard::get_Instance();
    ServerClient* client = ServerClient::Instance();
    if (waitFrames > 0)
    {
        --waitFrames;
        // The wait starts at 5 and is lowered before this test, so it matches at 2, in the third
        // frame after the step. The screen has had time to settle by then, and two frames remain
        // before the next step changes it. The 5 here must equal the wait set at the end of
        // Update.
        if (shot >= 0 && waitFrames == 5 - kDispatchRunShotFrames)
        {
            VexraEngine::ScreenCapture::CaptureScreenshot(DispatchRunShotFile(shot), 1);
            shot = -1;
        }
        return;
    }
    switch (step)
    {
    case 0:  // the start-up answers
        if (client->PendingCount() != 0 || board->GetMissionCount() == 0)
            return;
        MakeScreen();
        // Returning here keeps LogList from using a null screen and leaves the step at the 100
        // that MakeScreen set.
        if (screen == nullptr)
            return;
        LogList();
        shot = 0;
        break;
    case 1:
    {
        VexraEngine::Transform* first = screen->missionWrap->Rows()->get_Item(0);
        // NGUI sets UIButton::current only around a real click's callbacks, so a handler called
        // directly needs it set first and cleared afterwards.
        NGUI::UIButton::current = ScreenParts::PartOf<NGUI::UIButton>(first->Find(CV_LIT(u"Button")));
        screen->OnMissionClick();
        NGUI::UIButton::current = nullptr;
        cv::Str line = CV_LIT(u"DispatchRun: candidates");
        for (VexraEngine::Transform* card : *screen->unitWrap->Rows())
            if (DispatchRunActive(card))
                line = cv::Format(CV_LIT(u"{0} {1}"), line, DispatchParts::TextOf(ScreenParts::ChildAt(card, {3, 1})));
        GameLog::Info(cv::Format(CV_LIT(u"{0}; {1}; selection shown {2}"), line,
                                 DispatchParts::TextOf(ScreenParts::ChildAt(screen->unitSelectView, 1)), DispatchRunActive(screen->unitSelectView) ? 1 : 0));
        break;
    }
    case 2:
    {
        // The outer loop goes by tag, so the card tagged 0 is clicked before the card tagged 1
        // whatever order the rows are in.
        for (int32_t index = 0; index < 2; ++index)
            for (VexraEngine::Transform* card : *screen->unitWrap->Rows())
                if (DispatchRunActive(card) && ScreenParts::PartOf<IntTag>(card)->get_Value() == index)
                {
                    NGUI::UIButton::current = ScreenParts::PartOf<NGUI::UIButton>(card);
                    screen->OnUnitClick();
                }
        NGUI::UIButton::current = nullptr;
        VexraEngine::Transform* rewards = ScreenParts::ChildAt(screen->unitSelectView, 3);
        // The two x positions show where the main and the bonus reward stand once the units are
        // picked.
        GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: picked {0}; bonus shown {1} \"{2}\" at {3}, main at {4}"),
                                 DispatchParts::TextOf(ScreenParts::ChildAt(screen->unitSelectView, 1)), DispatchRunActive(ScreenParts::ChildAt(rewards, 1)) ? 1 : 0,
                                 DispatchParts::TextOf(ScreenParts::ChildAt(rewards, {1, 1})), ScreenParts::ChildAt(rewards, 1)->get_localPosition().x,
                                 ScreenParts::ChildAt(rewards, 0)->get_localPosition().x));
        shot = 1;
        break;
    }
    case 3:
    {
        screen->OnStartClick();
        GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: start sent, selection {0}"), screen->selectedUnitKeys->get_Count()));
        break;
    }
    case 4:  // the start's answer
        client->Update();
        if (client->PendingCount() != 0)
            return;
        // A run with refuse set expects the start to be turned down: it logs the key of the last
        // message and ends here instead of waiting for an active mission.
        if (refuse)
        {
            GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: refused: {0}"), MessageBoxManager::LastKey()));
            step = 100;
            return;
        }
        // An empty request queue is not enough: the next lines read currentMission and
        // missionStart, so the board must have an active mission first.
        if (!board->HasActiveMission())
            return;
        // Moves the clock to 7530 seconds (2 h 5 min 30 s) before the end. A mission of 14400
        // seconds is thus seen 6870 seconds after its start.
        ServerClock::SetServerTime(board->missionStart.AddSeconds(
            static_cast<double>(board->currentMission->durationSeconds - (2 * 3600 + 5 * 60 + 30))));
        // Refreshed by hand so that the log below reads texts made for the moved clock.
        screen->Refresh();
        LogRunning("2 h 5 min 30 s left");
        shot = 2;
        break;
    case 5:
        // Exactly the start plus the duration, so no time is left. The view is logged before the
        // end request goes out, while the mission is still the board's current one.
        ServerClock::SetServerTime(board->missionStart.AddSeconds(static_cast<double>(board->currentMission->durationSeconds)));
        screen->Refresh();
        LogRunning("the end");
        screen->SendEndMission();
        break;
    case 6:  // the end's answer
        client->Update();
        // Waits until the board has dropped the mission, so the list logged next is the one after
        // the dispatch.
        if (client->PendingCount() != 0 || board->HasActiveMission())
            return;
        LogList();
        break;
    // Reached with 7 after a full run and with 100 after a failed screen or an expected refusal;
    // both stay here for good.
    default:
        return;
    }
    // Only a case that breaks gets here. One that returns early keeps its step and sets no wait,
    // so it is tried again in the next frame.
    ++step;
    waitFrames = 5;
}
}  // namespace Game
