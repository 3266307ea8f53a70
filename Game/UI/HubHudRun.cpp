/*
 * Brings up the hub's HUD on its own and logs how it behaves. Update waits for the server session,
 * calls Build once, and from then on counts frames to grant one reward and to open the side menu.
 * LogChanges runs at the end of each such update and compares the profile panel's counters with
 * the text last seen, so the log shows the effect of the reward.
 */
#include "Game/UI/HubHudRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/RewardManager.h"
#include "Game/Player/UserProfile.h"
#include "Game/Server/ServerRequestManager.h"
#include "Game/Server/ServerSession.h"
#include "Game/UI/UIManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// A missing holder or label reads as empty text, so LogChanges can join and compare the counters
// without testing each one.
cv::Str HubRunLabel(VexraEngine::Transform* panel, const char16_t* name)
{
    VexraEngine::Transform* holder = panel->Find(UIManager::TextOf(name));
    auto* label = holder != nullptr ? holder->GetComponent<NGUI::UILabel>() : nullptr;
    return label != nullptr ? label->get_text() : cv::Str(cv::EmptyString());
}
}  // namespace

void HubHudRun::Update()
{
    if (!built)
    {
        if (!ServerSession::get_Instance()->IsReady())
            return;
        Build();
    }
    // Both events count from the build, not from the program's start: built at frame 100 with
    // rewardFrame 60, the reward comes at frame 160. Each flag is set as its event fires, so it
    // happens once.
    const int32_t frame = VexraEngine::Time::get_frameCount() - builtFrame;
    if (!rewarded && frame >= rewardFrame)
    {
        rewarded = true;
        GameLog::Info(cv::Format(CV_LIT(u"HubHudRun: a reward of {0} coins"), rewardCoins));
        // The grant carries the new balance as text beside the amount: 100 coins and a reward of
        // 50 send 150. The balance is read before the grant for that reason.
        const int32_t total = UserProfile::get_Instance()->GetCurrencyA() + rewardCoins;
        RewardManager::get_Instance()->Grant(1, nullptr, rewardCoins, cv::EmptyString(), cv::DecimalText(total),
                                             cv::EmptyString());
    }
    if (!menuOpened && frame >= menuFrame)
    {
        menuOpened = true;
        UIManager* ui = UIManager::GetInstance();
        ui->SetSideMenuOpen(true);
        int32_t buttons = 0;
        if (VexraEngine::Transform* menu = ui->sideMenu.IsNull() ? nullptr : ui->sideMenu.Get())
            for (int32_t i = 0; i < menu->GetChild(0)->get_childCount(); ++i)
                if (menu->GetChild(0)->GetChild(i)->get_gameObject()->get_activeSelf())
                    ++buttons;
        GameLog::Info(cv::Format(CV_LIT(u"HubHudRun: side menu open with {0} buttons"), buttons));
    }
    LogChanges();
}

void HubHudRun::Build()
{
    // Set before anything can fail, so a build that stops early is logged once and not repeated
    // every frame.
    built = true;
    builtFrame = VexraEngine::Time::get_frameCount();
    UIManager* ui = UIManager::GetInstance();
    VexraEngine::Transform* root = ui->GetInterfaceRoot();
    if (root == nullptr)
    {
        GameLog::Error(CV_LIT(u"HubHudRun: no interface root"));
        return;
    }
    // An orthographic size is half the visible height, so a height of 800 gives 400 and one world
    // unit spans one unit of interface height.
    if (auto* camera = root->GetComponentInChildren<VexraEngine::Camera>())
        camera->set_orthographicSize(static_cast<float>(interfaceHeight) / 2.0f);
    // An environment of 0 keeps the current one.
    if (environment != 0 && !ServerRequestManager::GetInstance()->SetEnvironment(environment))
        GameLog::Error(cv::Format(CV_LIT(u"HubHudRun: environment {0} refused"), environment));
    // What the start-up would bring: a loaded profile with its coins.
    UserProfile* profile = UserProfile::get_Instance();
    // The coins are written through levelInfo and its record, so a profile lacking either is
    // created first. An existing one is kept, but its coins are overwritten.
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    profile->levelInfo->record->CurrencyA = startCoins;
    // The refreshes below need these parts, so the first one missing ends the build.
    if (ui->GetStatusPanel() == nullptr || ui->GetMenuBar() == nullptr || ui->GetTabBar() == nullptr ||
        ui->GetProfilePanel() == nullptr)
    {
        GameLog::Error(CV_LIT(u"HubHudRun: the hub's HUD could not be made"));
        return;
    }
    ui->RefreshStatusPanel();
    ui->RefreshProfileCounters();
    ui->SetMenuBarBadge2(true);
    ui->SetSideMenuBadge(true);
    ui->ShowProfilePanel(false);
    GameLog::Info(CV_LIT(u"HubHudRun: the hub's HUD is shown"));
}

void HubHudRun::LogChanges()
{
    UIManager* ui = UIManager::GetInstance();
    if (ui->profilePanel.IsNull())
        return;
    VexraEngine::Transform* panel = ui->profilePanel.Get();
    if (!panel->get_gameObject()->get_activeSelf())
    {
        // Clearing `shown` makes the hiding logged once and lets the next showing log its first
        // text.
        if (!cv::Str::IsNullOrEmpty(shown))
            GameLog::Info(CV_LIT(u"HubHudRun: counters hidden"));
        shown = cv::EmptyString();
        return;
    }
    const cv::Str now = cv::Concat({HubRunLabel(panel, UIManager::kCounter1LabelName), CV_LIT(u" "),
                                    HubRunLabel(panel, UIManager::kCounter2LabelName), CV_LIT(u" "),
                                    HubRunLabel(panel, UIManager::kCounter3LabelName)});
    // The panel's showing and the count's end, not every step of the count.
    const bool settled = HubRunLabel(panel, UIManager::kCounter1LabelName) == cv::DecimalText(ui->counter1Value);
    if (now != shown && (cv::Str::IsNullOrEmpty(shown) || settled))
        GameLog::Info(cv::Concat({CV_LIT(u"HubHudRun: counters "), now}));
    shown = now;
}
}  // namespace Game
