/*
 * Plays scripted key presses against the reward inbox and logs what the popup then shows. Update
 * finds a key and calls Press, which acts on the popup and usually leaves the key in reportKey;
 * Report runs once no answers are pending. Claim-all is followed separately: while watchingClaims
 * is set, Update and LateUpdate both call LogNewClaims until the panel has finished. Start has to
 * run first, because it creates the list of logged claims and sets the clock.
 */
#include "Game/UI/Screens/Misc/InboxRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// A missing label and an empty one both log as a dash, so each place in the log line is filled.
cv::Str InboxRunText(NGUI::UILabel* label)
{
    return ScreenParts::IsLive(label) && !cv::Str::IsNullOrEmpty(label->get_text()) ? label->get_text()
                                                                                    : cv::Str(CV_LIT(u"-"));
}

cv::Str InboxRunYesNo(bool value) { return value ? cv::Str(CV_LIT(u"yes")) : cv::Str(CV_LIT(u"no")); }

bool InboxRunBadge(ToggleListPanel* panel, int32_t tab)
{
    VexraEngine::Transform* button = ScreenParts::ChildAt(panel->tabBar, tab);
    VexraEngine::Transform* badge = ScreenParts::IsLive(button) ? UIManager::FindNamed(button, ToggleListPanel::kBadgeName) : nullptr;
    // This reads the badge's own active flag, so a badge under a hidden parent can still count as
    // shown.
    return ScreenParts::IsLive(badge) && badge->get_gameObject()->get_activeSelf();
}

// Runs in Start and again on key 1, just before the popup opens, so the list is built from the
// same instant however late the key comes.
void InboxRunSetClock()
{
    ServerClock::SetServerTime(System::DateTime(1970, 1, 1, 0, 0, 0).AddSeconds(static_cast<double>(InboxRun::kRunUnixSeconds)));
}
}  // namespace

void InboxRun::Start()
{
    // The scene manager loads the prefabs the interface root takes.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has its data is kept. CreateNew runs only when something is missing,
    // and it must leave levelInfo set, because the capacity is written through it below.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    // Room in the item box for the item gift.
    profile->levelInfo->CapacityB = 20;
    loggedClaims = cv::New<cv::List<int64_t>>();
    InboxRunSetClock();
}

// The popup is looked up on every call and not cached, since it can open or close between frames.
// Null means there is no live popup object or no panel on it.
ToggleListPanel* InboxRun::Panel()
{
    VexraEngine::GameObject* root = PopupManager::GetInstance()->GetPopupObject(ToggleListPanel::kPopupId);
    return ScreenParts::IsLive(root) ? root->GetComponent<ToggleListPanel>() : nullptr;
}

void InboxRun::Report(int32_t key)
{
    ToggleListPanel* panel = Panel();
    if (panel == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"InboxRun: key {0}: no popup 25"), key));
        return;
    }
    cv::Str rows = cv::EmptyString();
    if (ScreenParts::IsLive(panel->wrapContent))
    {
        VexraEngine::Transform* wrap = panel->wrapContent->get_transform();
        for (int32_t i = 0; i < wrap->get_childCount(); ++i)
        {
            VexraEngine::Transform* row = wrap->GetChild(i);
            // Hidden rows are left out, so the line holds only rows that are switched on.
            if (!row->get_gameObject()->get_activeSelf())
                continue;
            auto* tag = row->GetComponent<ObjectTag>();
            // A row with no tag, or one whose target is not a gift, is still logged, with -1 for
            // both id and kind.
            auto* gift = tag == nullptr ? nullptr : cv::As<GiftItem>(tag->get_Target());
            rows = cv::Concat({rows, cv::Format(CV_LIT(u" [{0} kind {1}: {2} / {3}]"), gift == nullptr ? int64_t{-1} : gift->id,
                                               gift == nullptr ? -1 : gift->rewardKind,
                                               InboxRunText(ScreenParts::PartAt<NGUI::UILabel>(row, {1})),
                                               InboxRunText(ScreenParts::PartAt<NGUI::UILabel>(row, {3})))});
        }
    }
    // The ids in the panel's entries are logged beside the rows, so a difference between the data
    // and what is displayed can be seen in one line.
    cv::Str listed = cv::EmptyString();
    for (GiftItem* gift : *panel->entries)
        listed = cv::Concat({listed, cv::Format(CV_LIT(u" {0}"), gift->id)});
    GameLog::Info(cv::Format(CV_LIT(u"InboxRun: key {0} tab {1} count {2} box {3} badges {4}/{5} message {6} listed{7}, rows{8}"),
                             key, panel->tabIndex, InboxRunText(panel->countLabel), GiftBox::get_Instance()->Count(),
                             InboxRunYesNo(InboxRunBadge(panel, 0)), InboxRunYesNo(InboxRunBadge(panel, 1)),
                             cv::Str::IsNullOrEmpty(MessageBoxManager::LastKey()) ? cv::Str(CV_LIT(u"-")) : MessageBoxManager::LastKey(),
                             listed, rows));
}

// Can run several times in a frame over the same sentClaims. loggedClaims keeps each id to a
// single line, however often it is met.
void InboxRun::LogNewClaims(ToggleListPanel* panel)
{
    for (int64_t id : *panel->sentClaims)
    {
        if (loggedClaims->Contains(id))
            continue;
        loggedClaims->Add(id);
        const float now = VexraEngine::Time::get_time();
        // The first claim sets the zero point and so logs +0.0; later ones are measured from it.
        if (claimsLogged++ == 0)
            firstClaimTime = now;
        // Tenths of a second: the wait is 0.3 s, and a frame of the run is far shorter than 0.05 s.
        const int32_t tenths = static_cast<int32_t>((now - firstClaimTime) * 10.0f + 0.5f);
        GameLog::Info(cv::Format(CV_LIT(u"InboxRun: claim {0} sent (request 1310) at +{1}.{2} s"), id, tenths / 10, tenths % 10));
    }
}

void InboxRun::Press(int32_t key)
{
    // This is null on key 1 if the popup is not open yet; that case does not use it.
    ToggleListPanel* panel = Panel();
    switch (key)
    {
        case 1:
            InboxRunSetClock();
            PopupManager::GetInstance()->ShowPopup25(0);
            // The list is built in this frame, whenever the answer comes: the list's spring starts
            // on the same frame of every run.
            if (ServerClient* client = ServerClient::Instance())
                client->UpdateUntilAnswered(10.0);
            break;
        case 2:
            if (panel != nullptr)
                panel->SetTab(1);
            break;
        case 3:
            if (panel == nullptr)
                return;
            panel->SetTab(0);
            // Reported before claim-all starts, so this line shows the list with its gifts still
            // in it.
            Report(3);
            watchingClaims = true;
            panel->OnClaimAllClicked();
            LogNewClaims(panel);
            // Returning here skips reportKey: the second line for key 3 comes from Update when the
            // claims are finished.
            return;
        // Key 4 does nothing to the popup and only asks for a report.
        case 4:
            break;
        default:
            return;
    }
    reportKey = key;
}

void InboxRun::LateUpdate()
{
    if (ToggleListPanel* panel = watchingClaims ? Panel() : nullptr)
        LogNewClaims(panel);
}

void InboxRun::Update()
{
    ServerClient* client = ServerClient::Instance();
    for (int32_t key = 1; key <= 4; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
        {
            // Settles the previous key's answers before its line is written. During a claim-all
            // this wait is left out, and the answers come through the update for each frame below.
            if (client != nullptr && !watchingClaims)
                client->UpdateUntilAnswered(10.0);
            // The earlier key's line must go out before Press changes the tab or the list, or it
            // would describe the wrong state.
            if (reportKey != 0)
                Report(reportKey);
            reportKey = 0;
            Press(key);
        }
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
    ToggleListPanel* panel = Panel();
    if (watchingClaims && panel != nullptr)
    {
        LogNewClaims(panel);
        // The run is over only when the panel has no routine and no claim work left and no answer
        // is outstanding. LogNewClaims ran just before, so the total includes the last claims.
        if (panel->claimAllRoutine == nullptr && panel->claimWork == nullptr && (client == nullptr || client->PendingCount() == 0))
        {
            watchingClaims = false;
            GameLog::Info(cv::Format(CV_LIT(u"InboxRun: claim-all done, {0} claims sent"), claimsLogged));
            Report(3);
        }
    }
    // Without a server client there is nothing to wait for, and the line is written in the same
    // frame.
    if (reportKey != 0 && (client == nullptr || client->PendingCount() == 0))
    {
        Report(reportKey);
        reportKey = 0;
    }
}
}  // namespace Game
