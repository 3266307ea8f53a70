/*
 * Drives the unit list from outside, prepares the state it needs and reports what it shows as log
 * lines. Awake sets up the profile; Update then resets the server clock in every frame and waits
 * for the start-up answers before it seeds the timers and begins to answer keys. The `started`
 * flag gates both the keys and the tap. The log methods are static and look up the roster, the
 * timers and the open screen again at each call, so they keep no pointer between frames.
 */
#include "Game/UI/Units/UnitListRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Units/UnitSorters.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Units/UnitListScreen.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
void UnitListRun::Awake()
{
    // The popups are made under the interface root through the scene manager.
    GameSceneManager::GetInstance();
    PrepareProfile(capacity);
    // A negative `uiSize`, the default, leaves the stored preference as it is.
    if (uiSize >= 0)
        VexraEngine::PlayerPrefs::SetInt(cv::Str(PopupManager::kUiSizeKey), uiSize);
}

void UnitListRun::PrepareProfile(int32_t unitCapacity)
{
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has its level record is kept. This has to come before the capacity is
    // written, since that write goes through `levelInfo` without a null check.
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    // Only a step of 0 or less is raised, so progress already made is not set back.
    if (profile->GetProgressStep() <= 0)
        profile->SetProgressStep(1);
    profile->levelInfo->CapacityA = unitCapacity;
}

// The time is computed from the frame count, not added up, so a second call in one frame gives the
// same time unless `clockShift` changed. The product is taken in 64 bits before the division by
// 60: frame 90 gives 15,000,000 ticks, so the clock reads 08:00:01.5.
void UnitListRun::FollowClock()
{
    // The server clock follows the frames (a sixtieth of a second each) from a fixed morning, so
    // the countdowns the frames show do not hang on how fast the run goes.
    const int64_t ticks = (static_cast<int64_t>(VexraEngine::Time::get_frameCount()) * System::TimeSpan::TicksPerSecond) / 60 +
                          clockShift * System::TimeSpan::TicksPerSecond;
    ServerClock::SetServerTime(System::DateTime(2026, 3, 25, 8, 0, 0).AddTicks(ticks));
}

void UnitListRun::Update()
{
    // Runs ahead of the start-up and the keys so that both read this frame's time.
    FollowClock();
    if (!started)
    {
        // The start-up answers are in once nothing waits and the session has answered.
        if (ServerClient::Instance()->PendingCount() == 0 && VexraEngine::Time::get_frameCount() > 30)
        {
            // Set at once, so the block below runs a single time.
            started = true;
            // What the hub's start does with the parties' answer: the active party's unit list.
            UnitRosterManager* roster = UnitRosterManager::get_Instance();
            roster->RebuildPartyUnitList(1, 0);
            const System::DateTime now = ServerClock::Now();
            // Both starts are counted back from the one `now`: at 08:00:10 an ago of 3600 gives
            // 07:00:10. A key of 0 means no unit, and a unit the roster lacks or that has no data
            // is passed over.
            for (const auto& [key, ago] : {std::pair<int64_t, int32_t>{timerUnitA, timerAgoA}, {timerUnitB, timerAgoB}})
                if (CharacterUnitModel* unit = key != 0 ? roster->TryGet(key) : nullptr; unit != nullptr && unit->data != nullptr)
                    unit->data->dispatchStart = now.AddSeconds(-static_cast<double>(ago));
            UnitDispatchManager::get_Instance()->Refresh();
            GameLog::Info(cv::Format(CV_LIT(u"UnitListRun: {0} units of {1}"), roster->GetMainCount(),
                                     UnitRosterManager::GetCapacity()));
            LogParty();
        }
        // Keys are first read in the frame after the start-up.
        return;
    }
    if (VexraEngine::Input::GetKeyDown(kLogKeyCode))
        LogParty();
    if (VexraEngine::Input::GetKeyDown(kAdvanceKeyCode))
    {
        // Presses add up: two with `advanceSeconds` at 3600 put the clock two hours ahead.
        clockShift += advanceSeconds;
        // Without this second call the redraw and the timer lines below would still use the time
        // from before the shift.
        FollowClock();
        UnitListScreen* screen = VexraEngine::Object::FindObjectOfType<UnitListScreen>();
        if (screen != nullptr && !screen->CvEqualsNull())
            screen->Refresh();
        // Logged even when no list is open, as it reads the managers and not the screen.
        LogTimers();
    }
    if (VexraEngine::Input::GetKeyDown(kConfirmKeyCode))
        if (MessageDialog* box = MessageBoxManager::LastDialog())
            box->Confirm();
    if (VexraEngine::Input::GetKeyDown(kSizeKeyCode))
        LogTitleSize();
}

void UnitListRun::LogTitleSize()
{
    UnitListScreen* screen = VexraEngine::Object::FindObjectOfType<UnitListScreen>();
    if (screen == nullptr || screen->CvEqualsNull() || screen->titleLabel == nullptr)
        return;
    // The title's box from its lower left corner to its upper right one, through the camera under
    // the interface root it is drawn under (the topmost object above it).
    NGUI::UILabel* title = screen->titleLabel;
    VexraEngine::Camera* camera = title->get_transform()->get_root()->GetComponentInChildren<VexraEngine::Camera>();
    if (camera == nullptr)
        return;
    VexraEngine::Transform* at = title->get_transform();
    // Halved as floats, so an odd size keeps its half: a width of 35 gives corners at -17.5 and
    // 17.5.
    const float w = static_cast<float>(title->get_width()) / 2.0f, h = static_cast<float>(title->get_height()) / 2.0f;
    const Vector3f low = camera->WorldToScreenPoint(at->TransformPoint(-w, -h, 0.0f));
    const Vector3f high = camera->WorldToScreenPoint(at->TransformPoint(w, h, 0.0f));
    // Adding 0.5 before the cast rounds a size to the nearest pixel: 34.6 becomes 35.
    const auto pixels = [](float v) { return cv::DecimalText(static_cast<int64_t>(v + 0.5f)); };
    GameLog::Info(cv::Format(CV_LIT(u"UnitListRun: title {0} x {1} pixels"), pixels(high.x - low.x), pixels(high.y - low.y)));
}

void UnitListRun::LogTimers()
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    for (int32_t i = 0; i < timers->GetAwayCount(); ++i)
    {
        CharacterUnitModel* unit = roster->TryGet(timers->GetAwayKeyAt(i));
        // An away key the roster does not hold gets no line.
        if (unit == nullptr)
            continue;
        // The duration depends on the unit's rank, so two units sent off together can end at
        // different times.
        const System::DateTime end = UnitListModel::TimerEnd(unit, timers->GetDuration(UnitSortKeys::Rank(unit)));
        GameLog::Info(cv::Format(CV_LIT(u"UnitListRun: timer {0} {1}"), unit->GetUnitKey(),
                                 UnitListModel::CountdownText(UnitListModel::CountdownOf(end, ServerClock::Now()))));
    }
}

void UnitListRun::OnClick()
{
    // Taps before the start-up is done are ignored.
    if (started)
        PopupManager::GetInstance()->ShowPopup23(mode);
}

void UnitListRun::LogParty()
{
    UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty();
    cv::Str serials = cv::EmptyString();
    // The loop condition also covers a missing party, which is logged as "none". An empty slot is
    // written as 0, so each serial keeps its position in the line.
    for (int32_t slot = 0; party != nullptr && slot < party->SlotCount(); ++slot)
    {
        CharacterUnitModel* member = party->GetMemberAt(slot);
        serials = cv::Concat({serials, slot == 0 ? cv::Str(cv::EmptyString()) : cv::Str(CV_LIT(u" ")),
                              cv::DecimalText(member != nullptr ? member->GetUnitKey() : 0)});
    }
    GameLog::Info(cv::Concat({CV_LIT(u"UnitListRun: party "), party != nullptr ? serials : cv::Str(CV_LIT(u"none"))}));
    // The open list's units in their rows and its topmost row.
    UnitListScreen* screen = VexraEngine::Object::FindObjectOfType<UnitListScreen>();
    if (screen == nullptr || screen->CvEqualsNull())
        return;
    // Each entry brings its own leading space, which is why the format has none after "list"; an
    // empty list reads "list, top 0" when the top row is 0.
    cv::Str rows = cv::EmptyString();
    for (CharacterUnitModel* unit : *screen->model->shownUnits)
        rows = cv::Concat({rows, CV_LIT(u" "), cv::DecimalText(unit != nullptr ? unit->GetUnitKey() : 0)});
    GameLog::Info(cv::Format(CV_LIT(u"UnitListRun: list{0}, top {1}"), rows, screen->FirstShownIndex()));
    // The party being formed, in its slots' order (written to the party only when the list closes).
    if (screen->model->mode != 0 && screen->model->mode != 4)
        return;
    cv::Str slots = cv::EmptyString();
    for (int64_t serial : *screen->model->partySerials)
        slots = cv::Concat({slots, CV_LIT(u" "), cv::DecimalText(serial)});
    GameLog::Info(cv::Concat({CV_LIT(u"UnitListRun: slots"), slots}));
}
}  // namespace Game
