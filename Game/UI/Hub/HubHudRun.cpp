/*
 * Drives a scripted run of the hub from a per-frame Update. Once the session is ready it builds
 * the interface and profile, then starts each configured step when the frames counted since the
 * build reach that step's number. Latches keep a finished step from running again. After the
 * steps, the log methods compare the interface with values remembered from earlier frames and
 * write a line when something has changed. The guide and grid steps leave behind the state that
 * their log methods wait for, so until then those methods do nothing.
 */
#include "Game/UI/Hub/HubHudRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Widgets/UIGridScrollView.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Widgets/UISpringToTarget.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIRoot.h"

namespace Game
{
namespace
{
// The panel itself must be live, since it is used unchecked; a missing child or a child without a
// label reads as empty text.
cv::Str HubRunLabel(VexraEngine::Transform* panel, const char16_t* name)
{
    VexraEngine::Transform* holder = panel->Find(UIManager::TextOf(name));
    auto* label = holder != nullptr ? holder->GetComponent<NGUI::UILabel>() : nullptr;
    return label != nullptr ? label->get_text() : cv::Str(cv::EmptyString());
}

// The pointer is tested first because a non-null pointer can still stand for an object that the
// engine counts as null, and that second test is a call on the object.
bool HubRunLive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// A text's last line (after its last line feed): the guide's messages put their heading first.
cv::Str HubRunLastLine(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return cv::EmptyString();
    const char16_t* units = text.Chars();
    // Walks back until the unit before `start` is a line feed. For "Title\nTap" it stops at 6 and
    // gives "Tap"; a text without a line feed comes back whole, and one that ends in a line feed
    // gives an empty text.
    int32_t start = text.Length();
    while (start > 0 && units[start - 1] != u'\n')
        --start;
    return cv::ConcatParts({cv::TextPart(units + start, text.Length() - start)});
}

// A float as whole units for the run's lines (the positions the scroll arithmetic gives are whole).
cv::Str HubRunUnits(float value)
{
    // The cast drops the fraction, so half a unit is added away from zero first: -12.6 becomes
    // -13.1 and then -13, and 12.4 becomes 12.9 and then 12.
    return cv::DecimalText(static_cast<int64_t>(value < 0.0f ? value - 0.5f : value + 0.5f));
}
}  // namespace

// Steps due in the same frame run in the order written here, and the logging comes last so that it
// sees their results in that same frame. Steps test with >= and a latch, so one whose exact frame
// was missed still runs later.
void HubHudRun::Update()
{
    if (!built)
    {
        if (!ServerSession::get_Instance()->IsReady())
            return;
        Build();
    }
    // Frames are counted from the build, not from the program's start: built at frame 500, a
    // `rewardFrame` of 30 is due at frame 530. In the build's own frame the count is 0, so no step
    // can be due yet.
    const int32_t frame = VexraEngine::Time::get_frameCount() - builtFrame;
    if (rewardFrame > 0 && !rewarded && frame >= rewardFrame)
    {
        rewarded = true;
        GameLog::Info(cv::Format(CV_LIT(u"HubHudRun: a reward of {0} coins"), rewardCoins));
        // The grant is given the amount and, as text, the total it leads to: 120 coins held and a
        // reward of 30 give "150".
        const int32_t total = UserProfile::get_Instance()->GetCurrencyA() + rewardCoins;
        RewardManager::get_Instance()->Grant(1, nullptr, rewardCoins, cv::EmptyString(), cv::DecimalText(total),
                                             cv::EmptyString());
    }
    // The server's stored parameters (1219), which the profile made above cleared; asked again on
    // the next frame while the request manager refuses (a request of the start-up still waiting).
    if (parameterFrame > 0 && !parametersAsked && frame >= parameterFrame)
    {
        parametersAsked = ServerCallGate::Send(1219, cv::New<ParamBag>(), false, static_cast<RequestListener*>(nullptr),
                                               nullptr, nullptr);
        // The answer is taken in this frame (waited for by the wall clock, 10 s at most), so the
        // guide's frames do not hang on how fast the loopback server answered.
        ServerClient* client = ServerClient::Instance();
        // A refused request has no answer to wait for, so the wait depends on the send having been
        // taken.
        if (parametersAsked && client != nullptr)
            client->UpdateUntilAnswered(10.0);
    }
    if (guideFrame > 0 && !guideAsked && frame >= guideFrame)
        AskForGuide();
    // The `grid` pointer is this step's latch. The step stands before the scrolls so that a scroll
    // due in the same frame already finds the view.
    if (gridFrame > 0 && grid == nullptr && frame >= gridFrame)
        MakeGrid();
    if (nearFrame > 0 && !nearScrolled && frame >= nearFrame)
    {
        // Set even when no grid exists yet, in which case ScrollGridTo returns without scrolling.
        // `gridFrame` must therefore not be later than `nearFrame` or `farFrame`, or that scroll
        // is lost.
        nearScrolled = true;
        ScrollGridTo(nearItem, false);
    }
    if (farFrame > 0 && !farScrolled && frame >= farFrame)
    {
        farScrolled = true;
        ScrollGridTo(farItem, true);
    }
    if (menuFrame > 0 && !menuOpened && frame >= menuFrame)
    {
        menuOpened = true;
        UIManager* ui = UIManager::GetInstance();
        ui->SetSideMenuOpen(true);
        // Counts the entries directly under the menu's first child whose own active flag is set,
        // so entries switched off are left out.
        int32_t buttons = 0;
        if (VexraEngine::Transform* menu = ui->sideMenu.IsNull() ? nullptr : ui->sideMenu.Get())
            for (int32_t i = 0; i < menu->GetChild(0)->get_childCount(); ++i)
                if (menu->GetChild(0)->GetChild(i)->get_gameObject()->get_activeSelf())
                    ++buttons;
        GameLog::Info(cv::Format(CV_LIT(u"HubHudRun: side menu open with {0} buttons"), buttons));
    }
    LogChanges();
    LogGuide();
    LogGrid();
}

void HubHudRun::Build()
{
    // Set before the early returns, so a build that fails is reported once instead of being tried
    // again on every frame.
    built = true;
    builtFrame = VexraEngine::Time::get_frameCount();
    // The start-up's answers asked for before the hub are in now (waited for by the wall clock,
    // 10 s at most): the scene's entry fade waits for the network to be idle, so a slow answer
    // would move every later frame of the run.
    if (ServerClient* client = ServerClient::Instance())
        client->UpdateUntilAnswered(10.0);
    UIManager* ui = UIManager::GetInstance();
    VexraEngine::Transform* root = ui->GetInterfaceRoot();
    if (root == nullptr)
    {
        GameLog::Error(CV_LIT(u"HubHudRun: no interface root"));
        return;
    }
    // The scene's root rule lays the hub out (1280 x 800 fitted to the screen); a root without one
    // gets the game's.
    if (root->GetComponent<NGUI::UIRoot>() == nullptr)
    {
        auto* layout = root->get_gameObject()->AddComponent<NGUI::UIRoot>();
        layout->fitWidth = true;
        layout->UpdateScale();
    }
    if (environment != 0 && !ServerRequestManager::GetInstance()->SetEnvironment(environment))
        GameLog::Error(cv::Format(CV_LIT(u"HubHudRun: environment {0} refused"), environment));
    // What the start-up would bring: a loaded profile with its coins.
    UserProfile* profile = UserProfile::get_Instance();
    // An existing level record is kept; a new profile is made only when there is none, because the
    // coins are written into that record below.
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    profile->levelInfo->record->CurrencyA = startCoins;
    // The refreshes below run only when all four parts are there; the test stops at the first
    // missing one.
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

// Compares the counters' panel with `shown`, the text read on the previous frame; an empty `shown`
// means that the panel was hidden.
void HubHudRun::LogChanges()
{
    UIManager* ui = UIManager::GetInstance();
    if (ui->profilePanel.IsNull())
        return;
    VexraEngine::Transform* panel = ui->profilePanel.Get();
    if (!panel->get_gameObject()->get_activeSelf())
    {
        if (!cv::Str::IsNullOrEmpty(shown))
            GameLog::Info(CV_LIT(u"HubHudRun: counters hidden"));
        // Clearing the text makes the next showing count as new, so it is logged even if the
        // numbers are the same as before.
        shown = cv::EmptyString();
        return;
    }
    const cv::Str now = cv::Concat({HubRunLabel(panel, UIManager::kCounter1LabelName), CV_LIT(u" "),
                                    HubRunLabel(panel, UIManager::kCounter2LabelName), CV_LIT(u" "),
                                    HubRunLabel(panel, UIManager::kCounter3LabelName)});
    // The panel's showing and the count's end, not every step of the count.
    const bool settled = HubRunLabel(panel, UIManager::kCounter1LabelName) == cv::DecimalText(ui->counter1Value);
    // If the first label climbs from 120 to a `counter1Value` of 150, the line is written when the
    // panel appears and again at 150, but not for the steps between. Only the first counter
    // decides whether the count has settled.
    if (now != shown && (cv::Str::IsNullOrEmpty(shown) || settled))
        GameLog::Info(cv::Concat({CV_LIT(u"HubHudRun: counters "), now}));
    shown = now;
}

VexraEngine::Transform* HubHudRun::GuideTarget()
{
    UIManager* ui = UIManager::GetInstance();
    VexraEngine::Transform* panel = ui->statusPanel.IsNull() ? nullptr : ui->statusPanel.Get();
    return panel != nullptr ? panel->Find(CV_LIT(u"StatusButton")) : nullptr;
}

// Asks for page 0 and hands over the callback that brings page 1. A guide that may not be shown,
// or whose Show fails, is marked as ended so that LogGuide stops following it, and the spotlight
// is not started.
void HubHudRun::AskForGuide()
{
    guideAsked = true;
    VexraEngine::Transform* target = GuideTarget();
    if (target == nullptr)
    {
        GameLog::Error(CV_LIT(u"HubHudRun: the guide's target is missing"));
        return;
    }
    GameFieldManager* guides = GameFieldManager::GetOrCreateInstance();
    if (!guides->CanShowGuide(guideKind) ||
        !guides->Show(guideKind, 0, target, cv::Bind<&HubHudRun::ShowSecondGuidePage>(this)))
    {
        guideEnded = true;
        GameLog::Info(cv::Format(CV_LIT(u"HubHudRun: guide {0} not shown"), guideKind));
        return;
    }
    UIManager::GetInstance()->ShowFocus(target->GetComponent<VexraEngine::BoxCollider>(), nullptr, 0.0f, 0.0f, 0.0f);
}

void HubHudRun::ShowSecondGuidePage()
{
    // The button is looked up again because the panel may have gone while the first page was open;
    // without it there is no second page.
    if (VexraEngine::Transform* target = GuideTarget())
        GameFieldManager::GetOrCreateInstance()->Show(guideKind, 1, target, nullptr);
}

void HubHudRun::LogGuide()
{
    if (!guideAsked || guideEnded)
        return;
    GameFieldManager* guides = GameFieldManager::GetInstance();
    if (guides == nullptr || guides->CvEqualsNull())
        return;
    UIManager* ui = UIManager::GetInstance();
    // The closing tap passed on to the button: the status panel's click recorded.
    int32_t clicks = 0;
    // The whole call list is recounted each frame and compared with the last count. This comes
    // before the test for a closed guide, since that test ends the logging and the closing tap
    // would then be missed.
    for (UiCall* call : *ui->calls)
        if (call->what == UIManager::TextOf(UIManager::kStatusPanelClicked))
            ++clicks;
    if (clicks != panelClicks)
    {
        panelClicks = clicks;
        GameLog::Info(CV_LIT(u"HubHudRun: the status panel's click passed on"));
    }
    VexraEngine::Transform* root = guides->guideRoot;
    // 0 means that no guide is up. `guideSeen` tells a guide that has closed from one that has not
    // appeared yet.
    if (guides->GetCurrentGuide() == 0)
    {
        if (guideSeen)
        {
            guideEnded = true;
            ui->HideFocus();
            GameLog::Info(CV_LIT(u"HubHudRun: guide closed"));
        }
        return;
    }
    if (!HubRunLive(root) || root->get_childCount() < 3)
        return;
    guideSeen = true;
    cv::Str now = cv::EmptyString();
    const bool done = root->GetChild(2)->get_gameObject()->get_activeSelf();
    // Child 2 holds the completion message and takes precedence while active; otherwise child 0,
    // the page, is read if it is active.
    VexraEngine::Transform* holder = root->GetChild(done ? 2 : 0);
    if (done || holder->get_gameObject()->get_activeSelf())
        if (auto* label = holder->GetComponentInChildren<NGUI::UILabel>(true); HubRunLive(label))
            now = HubRunLastLine(label->get_text());
    if (cv::Str::IsNullOrEmpty(now) || now == guideText)
        return;
    guideText = now;
    GameLog::Info(cv::Concat({done ? CV_LIT(u"HubHudRun: guide done: ") : CV_LIT(u"HubHudRun: guide page: "), now}));
}

void HubHudRun::MakeGrid()
{
    VexraEngine::Transform* made = UIManager::GetInstance()->CreateUnderRoot(CV_LIT(kGridScrollPrefab));
    auto* view = made != nullptr ? made->GetComponent<UIGridScrollView>() : nullptr;
    if (!HubRunLive(view))
    {
        // Turns the step off, since `grid` stays null and Update would otherwise try again on
        // every frame.
        gridFrame = 0;
        GameLog::Error(CV_LIT(u"HubHudRun: the grid scroll view could not be made"));
        return;
    }
    grid = view;
    gridX = made->get_localPosition().x;
    // Starts at the limit, so the view's first position is not logged as a rest; only a move sets
    // the count back to 0.
    gridStill = kGridRestFrames;
    const AABB bounds = view->get_bounds();
    const Vector3f min = bounds.GetMin(), max = bounds.GetMax();
    GameLog::Info(cv::Concat({CV_LIT(u"HubHudRun: grid bounds "), HubRunUnits(min.x), CV_LIT(u","), HubRunUnits(min.y),
                              CV_LIT(u" to "), HubRunUnits(max.x), CV_LIT(u","), HubRunUnits(max.y)}));
}

void HubHudRun::ScrollGridTo(int32_t item, bool alignFar)
{
    if (!HubRunLive(grid) || grid->grid == nullptr)
        return;
    VexraEngine::Transform* target = grid->grid->GetChild(item);
    if (target == nullptr || !UISpringToTarget::ScrollToTarget(grid, target, alignFar, false, grid->cellSize.x))
        GameLog::Error(cv::Format(CV_LIT(u"HubHudRun: the grid could not scroll to item {0}"), item));
}

void HubHudRun::LogGrid()
{
    if (!HubRunLive(grid))
        return;
    const float x = grid->get_transform()->get_localPosition().x;
    if (x != gridX)
    {
        gridX = x;
        gridStill = 0;
        return;
    }
    // The count stops at the limit, so each rest gives one line. After a last move seen at frame
    // 200 it goes from 1 at frame 201 to 10 at frame 210, where the position is logged.
    if (gridStill < kGridRestFrames && ++gridStill == kGridRestFrames)
        GameLog::Info(cv::Concat({CV_LIT(u"HubHudRun: grid at rest at "), HubRunUnits(x)}));
}
}  // namespace Game
