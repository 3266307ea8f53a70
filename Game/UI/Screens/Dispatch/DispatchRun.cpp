#include "Game/UI/Screens/Dispatch/DispatchRun.h"

#include <initializer_list>

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/MissionBoard.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserProfile.h"
#include "Game/Player/UserProfileData.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/ServerClient.h"
#include "Game/Server/UserUnitData.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/ScreenParts.h"
#include "Game/UI/Screens/Dispatch/DispatchParts.h"
#include "Game/UI/Screens/Dispatch/GroupCScreen.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace Game
{
using namespace DispatchParts;
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using VexraEngine::GameObject;
using VexraEngine::Transform;

namespace
{
constexpr int64_t kFirstUnitKey = INT64_C(9100000000000001);

Transform* LabelPart(Transform* parent, const char16_t* name)
{
    Transform* at = NewPart(parent, name);
    at->get_gameObject()->AddComponent<NGUI::UILabel>();
    return at;
}
Transform* SpritePart(Transform* parent, const char16_t* name)
{
    Transform* at = NewPart(parent, name);
    at->get_gameObject()->AddComponent<NGUI::UISprite>();
    return at;
}
void RewardPair(Transform* row)
{
    for (const char16_t* name : {u"Main", u"Bonus"})
    {
        Transform* reward = NewPart(row, name);
        SpritePart(reward, u"Icon");
        LabelPart(reward, u"Amount");
    }
}
bool Active(Transform* at) { return IsLive(at) && at->get_gameObject()->get_activeSelf(); }
}  // namespace

void DispatchRun::Start()
{
    UserProfile* profile = UserProfile::get_Instance();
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
        CharacterUnitModel* unit = CharacterUnitModel::Create(kFirstUnitKey + i, characters[i], 0, 0, 1, 0);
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
    Transform* root = NewPart(get_transform(), u"Dispatch");
    Transform* missions = NewPart(root, u"Missions");
    NewPart(NewPart(NewPart(missions, u"Scroll"), u"Panel"), u"Grid")->get_gameObject()->AddComponent<NGUI::UIWrapContent>()->itemSize =
        300;
    NewPart(missions, u"NoMissions");
    LabelPart(NewPart(missions, u"Button"), u"Cost");
    LabelPart(NewPart(missions, u"TicketButton"), u"Cost");
    Transform* running = NewPart(root, u"Running");
    for (const char16_t* name : {u"Name", u"Condition", u"Units"})
        LabelPart(running, name);
    Transform* time = LabelPart(running, u"Time");
    NewPart(time, u"Spare");
    NewPart(time, u"Bar")->get_gameObject()->AddComponent<NGUI::UIProgressBar>();
    LabelPart(running, u"Bonus");
    Transform* images = NewPart(NewPart(running, u"Images"), u"Row");
    for (int32_t i = 0; i < 3; ++i)
        SpritePart(images, u"Image");
    NewPart(running, u"Spare");
    SpritePart(running, u"Icon");
    RewardPair(NewPart(NewPart(running, u"RewardBox"), u"Row"));
    NewPart(running, u"Done");
    LabelPart(running, u"Status");
    Transform* level = NewPart(root, u"Level");
    Transform* head = NewPart(level, u"Head");
    NewPart(head, u"Spare");
    LabelPart(head, u"Level");
    NewPart(head, u"Bar")->get_gameObject()->AddComponent<NGUI::UIProgressBar>();
    LabelPart(NewPart(level, u"ActionA"), u"Cost");
    LabelPart(NewPart(level, u"ActionB"), u"Cost");
    LabelPart(level, u"Countdown");
    Transform* select = NewPart(root, u"Select");
    NewPart(NewPart(select, u"Scroll"), u"Grid")->get_gameObject()->AddComponent<NGUI::UIWrapContent>()->itemSize = 120;
    LabelPart(select, u"Count");
    LabelPart(select, u"Bonus");
    RewardPair(NewPart(select, u"Rewards"));
    NewPart(select, u"NoUnits");
    LabelPart(select, u"Summary");
    LabelPart(root, u"DispatchCount");
    // The templates: a mission item and a unit card.
    Transform* item = NewPart(get_transform(), u"Mission");
    SpritePart(item, u"Icon");
    LabelPart(item, u"Name");
    for (const char16_t* name : {u"Condition", u"Units", u"Duration", u"Bonus"})
        LabelPart(NewPart(item, name), u"Text");
    Transform* box = NewPart(item, u"RewardBox");
    SpritePart(box, u"Icon");
    LabelPart(box, u"Amount");
    LabelPart(box, u"Name");
    NewPart(item, u"Button")->get_gameObject()->AddComponent<NGUI::UIButton>();
    Transform* card = NewPart(get_transform(), u"Card");
    card->get_gameObject()->AddComponent<NGUI::UIButton>();
    NewPart(card, u"Portrait")->get_gameObject()->AddComponent<NGUI::UITexture>();
    NewPart(card, u"Hidden");
    NewPart(card, u"Spare");
    Transform* info = NewPart(card, u"Info");
    SpritePart(info, u"Band");
    LabelPart(LabelPart(info, u"Stat"), u"StatName");
    LabelPart(LabelPart(info, u"Class"), u"Under");
    LabelPart(info, u"Level");
    Transform* overlay = NewPart(card, u"Overlay");
    NewPart(overlay, u"Selected");
    NewPart(overlay, u"Unavailable");
    root->get_gameObject()->SetActive(false);
    screen = root->get_gameObject()->AddComponent<GroupCScreen>();
    screen->missionItemPrefab = item->get_gameObject();
    screen->unitItemPrefab = card->get_gameObject();
    screen->viewFrame = NewPart(root, u"Frame")->get_gameObject();
    root->get_gameObject()->SetActive(true);
    item->get_gameObject()->SetActive(false);
    card->get_gameObject()->SetActive(false);
}

void DispatchRun::LogList()
{
    int32_t shown = 0;
    for (Transform* row : *screen->missionWrap->Rows())
    {
        if (!Active(row))
            continue;
        ++shown;
        GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: mission {0} | {1} | {2} | {3} | {4} | reward {5}"),
                                 ScreenParts::PartOf<IntTag>(row) != nullptr ? ScreenParts::PartOf<IntTag>(row)->get_Value() : 0,
                                 TextOf(row->GetChild(1)), TextOf(ChildAt(row, {2, 0})), TextOf(ChildAt(row, {3, 0})),
                                 TextOf(ChildAt(row, {4, 0})), TextOf(ChildAt(row->Find(CV_LIT(u"RewardBox")), 1))));
    }
    GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: list of {0}, dispatches {1}, refresh {2}"), shown,
                             TextOf(screen->rootTransform->Find(CV_LIT(u"DispatchCount"))),
                             TextOf(ChildAt(Active(screen->refreshButton) ? screen->refreshButton : screen->ticketRefreshButton, 0))));
}

void DispatchRun::LogRunning(const char* when)
{
    Transform* r = screen->runningView;
    GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: running at {0}: view {1}, time \"{2}\" shown {3}, bar {4}%, done {5}, status {6}"),
                             cv::Str(when), Active(r) ? 1 : 0, TextOf(ChildAt(r, 3)), Active(ChildAt(r, 3)) ? 1 : 0,
                             static_cast<int32_t>(ScreenParts::PartAt<NGUI::UIProgressBar>(r, {3, 1})->get_value() * 100.0f),
                             Active(r->Find(CV_LIT(u"Done"))) ? 1 : 0, TextOf(r->Find(CV_LIT(u"Status")))));
}

void DispatchRun::Update()
{
    MissionBoard* board = MissionBoard::get_Instance();
    ServerClient* client = ServerClient::Instance();
    if (waitFrames > 0)
    {
        --waitFrames;
        return;
    }
    switch (step)
    {
    case 0:  // the start-up answers
        if (client->PendingCount() != 0 || board->GetMissionCount() == 0)
            return;
        MakeScreen();
        LogList();
        break;
    case 1:
    {
        Transform* first = screen->missionWrap->Rows()->get_Item(0);
        NGUI::UIButton::current = ScreenParts::PartOf<NGUI::UIButton>(first->Find(CV_LIT(u"Button")));
        screen->OnMissionClick();
        NGUI::UIButton::current = nullptr;
        cv::Str line = CV_LIT(u"DispatchRun: candidates");
        for (Transform* card : *screen->unitWrap->Rows())
            if (Active(card))
                line = cv::Format(CV_LIT(u"{0} {1}"), line, TextOf(ChildAt(card, {3, 1})));
        GameLog::Info(cv::Format(CV_LIT(u"{0}; {1}; selection shown {2}"), line,
                                 TextOf(ChildAt(screen->unitSelectView, 1)), Active(screen->unitSelectView) ? 1 : 0));
        break;
    }
    case 2:
    {
        for (int32_t index = 0; index < 2; ++index)
            for (Transform* card : *screen->unitWrap->Rows())
                if (Active(card) && ScreenParts::PartOf<IntTag>(card)->get_Value() == index)
                {
                    NGUI::UIButton::current = ScreenParts::PartOf<NGUI::UIButton>(card);
                    screen->OnUnitClick();
                }
        NGUI::UIButton::current = nullptr;
        Transform* rewards = ChildAt(screen->unitSelectView, 3);
        GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: picked {0}; bonus shown {1} \"{2}\" at {3}, main at {4}"),
                                 TextOf(ChildAt(screen->unitSelectView, 1)), Active(ChildAt(rewards, 1)) ? 1 : 0,
                                 TextOf(ChildAt(rewards, {1, 1})), ChildAt(rewards, 1)->get_localPosition().x,
                                 ChildAt(rewards, 0)->get_localPosition().x));
        screen->OnStartClick();
        GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: start sent, selection {0}"), screen->selectedUnitKeys->get_Count()));
        break;
    }
    case 3:  // the start's answer
        client->Update();
        if (client->PendingCount() != 0)
            return;
        if (refuse)
        {
            GameLog::Info(cv::Format(CV_LIT(u"DispatchRun: refused: {0}"), MessageBoxManager::LastKey()));
            step = 100;
            return;
        }
        if (!board->HasActiveMission())
            return;
        ServerClock::SetServerTime(board->missionStart.AddSeconds(
            static_cast<double>(board->currentMission->durationSeconds - (2 * 3600 + 5 * 60 + 30))));
        screen->Refresh();
        LogRunning("2 h 5 min 30 s left");
        break;
    case 4:
        ServerClock::SetServerTime(board->missionStart.AddSeconds(static_cast<double>(board->currentMission->durationSeconds)));
        screen->Refresh();
        LogRunning("the end");
        screen->SendEndMission();
        break;
    case 5:  // the end's answer
        client->Update();
        if (client->PendingCount() != 0 || board->HasActiveMission())
            return;
        LogList();
        break;
    default:
        return;
    }
    ++step;
    waitFrames = 5;
}
}  // namespace Game
