/*
 * Drives the timed event panel by hand with the number keys 1 to 5, on a simulated server clock
 * and with fixed player values. Start seeds the state, and Update moves the clock, waits for
 * outstanding answers, and passes each pressed key to Press, which acts and logs a line through
 * Report. Key 1 creates the panel, so it has to come first: the actions of keys 2 to 5 are skipped
 * without a live one. A challenge from key 4 that is not yet pending is retried by Update on later
 * frames.
 */
#include "Game/UI/Screens/RankedEvent/RankedEventRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// Wednesday 2026-03-25 08:00, two days after the Monday reset.
System::DateTime RunStart() { return System::DateTime(2026, 3, 25, 8, 0, 0); }

// A dash stands for a missing label or a null text, so the log line keeps all its fields.
cv::Str TextOf(NGUI::UILabel* label)
{
    return ScreenParts::IsLive(label) && !label->get_text().IsNull() ? label->get_text() : cv::Str(CV_LIT(u"-"));
}
}  // namespace

// Derives the time from the frame count at 60 frames a second, not from the device clock: frame
// 600 gives 08:00:10 whatever the real speed. Multiplying before dividing keeps the part below a
// second. clockShift is in seconds.
void RankedEventRun::FollowClock()
{
    const int64_t ticks = (static_cast<int64_t>(VexraEngine::Time::get_frameCount()) * System::TimeSpan::TicksPerSecond) / 60 +
                          clockShift * System::TimeSpan::TicksPerSecond;
    ServerClock::SetServerTime(RunStart().AddTicks(ticks));
}

void RankedEventRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile is created only when none is loaded, so existing data is kept.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    // Fixed short texts make the logged labels independent of the language tables: 1 hour and 5
    // minutes reads "1h 5m".
    for (auto [key, text] : {std::pair{TimedEventPanel::kHoursMinutesKey, u"{0}h {1}m"},
                             {TimedEventPanel::kMinutesSecondsKey, u"{0}m {1}s"},
                             {TimedEventPanel::kSecondsKey, u"{0}s"},
                             {TimedEventPanel::kDaysHoursKey, u"{0}d {1}h"},
                             {TimedEventPanel::kTallyKey, u"Tally"},
                             {TimedEventPanel::kOpenKey, u"Open"},
                             {TimedEventPanel::kClosedKey, u"Closed"}})
        Localization::SetOverride(UIManager::TextOf(key), UIManager::TextOf(text));
    for (int32_t tier = 1; tier <= 10; ++tier)
        Localization::SetOverride(cv::Concat({PlayerStateManager::TierNamePrefix(), cv::DecimalText(tier)}),
                                  cv::Concat({CV_LIT(u"T"), cv::DecimalText(tier)}));
    // Has to come before the charge time at the end of this method, which is taken from
    // ServerClock::Now().
    FollowClock();
    // The event is open: its record ends after the run, so no new record is asked for.
    auto* record = cv::New<Response1218Entry>();
    record->RankValue = 1;
    record->ValueB = 7;
    record->EndAt = ServerClockState::ToUnixMillis(System::DateTime(2026, 4, 6, 12, 0, 0));
    WeeklyEventManager::get_Instance()->eventRecord = record;
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    // The same 300 goes into the table and into the state's chargeSeconds below, so both sources
    // agree.
    ModelTable::get_Instance()->Set(PlayerStateManager::ChargeSecondsKey(), CV_LIT(u"300"));
    state->chargeMax = 5;
    state->chargeSeconds = 300;
    state->status->chargeCount = 3;
    state->status->levelValue = 18;
    state->status->tierIndex = 3;
    state->status->pointCount = 1250;
    // The last charge was 200 s ago, which leaves 100 s of the 300 s interval on a counter that
    // stands at 3 of 5.
    state->chargeLastTime = ServerClock::Now().AddTicks(-200 * System::TimeSpan::TicksPerSecond);
}

// Works without a panel too: its fields then read as dashes, while the row count still comes from
// the player state.
void RankedEventRun::Report(int32_t key)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    const bool live = ScreenParts::IsLive(panel);
    const cv::Str last = MessageBoxManager::LastKey();
    GameLog::Info(cv::Format(CV_LIT(u"RankedEventRun: key {0} timer {1} points {2} rows {3} message {4}"), key,
                             live ? TextOf(panel->TimerLabel()) : cv::Str(CV_LIT(u"-")),
                             live ? TextOf(panel->PointsLabel()) : cv::Str(CV_LIT(u"-")), state->GetWeeklyListCount(),
                             last.IsNull() ? cv::Str(CV_LIT(u"-")) : last));
}

void RankedEventRun::Press(int32_t key)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    switch (key)
    {
        case 1:
            if (VexraEngine::Transform* made = UIManager::GetInstance()->CreateUnderRoot(UIManager::TextOf(kPanelPrefab)))
                panel = made->GetComponent<TimedEventPanel>();
            break;
        case 2:
            if (ScreenParts::IsLive(panel))
            {
                // Switching the object off and on runs its enable step again without creating a
                // new panel.
                panel->get_gameObject()->SetActive(false);
                panel->get_gameObject()->SetActive(true);
            }
            break;
        case 3:
            if (ScreenParts::IsLive(panel))
                panel->LoadMoreRanking();
            break;
        case 4:
        {
            if (!ScreenParts::IsLive(panel))
                break;
            // Set on every press, so earlier challenges cannot leave the player without a charge.
            state->status->chargeCount = 1;
            panel->OnClickChallenge();
            // When the click left no request pending, Update keeps trying StartChallenge.
            challengeWanted = !panel->challengePending;
            // The challenge's opponent and the units its scene takes from it.
            auto* opponent = cv::New<PlayerModel>();
            // The name holds NGUI colour codes, which would tint the text if it were drawn
            // unescaped.
            opponent->label = CV_LIT(u"[ff0000]Rival[-]");
            opponent->key = CV_LIT(u"HERO");
            opponent->score = 4321;
            opponent->level = 33;
            state->currentPlayer = opponent;
            // Cleared first so that pressing the key again does not pile up units; the loop adds
            // four at most and skips any that cannot be created.
            state->builtUnits->Clear();
            for (int32_t i = 0; i < 4; ++i)
                if (CharacterUnitModel* unit = CharacterUnitModel::Create(8000 + i, 100002 + i, 1, 0, 1, 0))
                    state->builtUnits->Add(unit);
            // Created last, after the opponent and the units are in the player state.
            UIManager::GetInstance()->CreateUnderRoot(UIManager::TextOf(kOverlayPrefab));
            break;
        }
        case 5:
            if (!ScreenParts::IsLive(panel))
                break;
            // Monday 2026-03-30 12:05, five minutes into the tally window.
            clockShift += (5 * 24 * 3600 + 4 * 3600 + 5 * 60);
            // Applies the shift at once; otherwise the calls below would still see the old time
            // until the next Update. The shift adds up, so a second press moves the clock on by
            // another 5 days, 4 hours and 5 minutes.
            FollowClock();
            panel->StartChallenge();
            // An extra line under key 50 records the state between StartChallenge and
            // OnClickEntry; the usual line for key 5 follows at the end.
            Report(50);
            panel->OnClickEntry();
            break;
        default:
            break;
    }
    Report(key);
}

void RankedEventRun::Update()
{
    // First in the frame, so that key actions and retries below work with the current simulated
    // time.
    FollowClock();
    ServerClient* client = ServerClient::Instance();
    for (int32_t key = 1; key <= 5; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
        {
            // The answers the last key asked for are in before the next key acts (waited for,
            // 10 s at most), so what a key does not hang on how fast the loopback server answered.
            if (client != nullptr)
                client->UpdateUntilAnswered(10.0);
            Press(key);
        }
    // Retries once a frame until a request is pending. Inside the weekly reset window
    // StartChallenge is not called and the wish is dropped.
    if (challengeWanted && ScreenParts::IsLive(panel))
    {
        if (!PlayerStateManager::IsInWeeklyResetWindowNow())
            panel->StartChallenge();
        challengeWanted = !panel->challengePending && !PlayerStateManager::IsInWeeklyResetWindowNow();
    }
    // Keeps answers coming in on frames without a key press, and skips the client when nothing is
    // outstanding.
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
}
}  // namespace Game
