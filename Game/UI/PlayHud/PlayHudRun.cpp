/*
 * Drives the play HUD on a test stage from a single per-frame update. The first frame that finds
 * party units builds everything once: profile state, leader, charges, bar, gauge and panels. After
 * that each frame turns touches into item uses, shows the notices when their frame comes, and then
 * logs. The two loggers run last, so they see what the same frame changed, and each compares its
 * text with the last one logged to write only differences.
 */
#include "Game/UI/PlayHud/PlayHudRun.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/PlayHud/GaugeCountdown.h"
#include "Game/UI/Notices/NoticeBanner.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
cv::Str LabelText(VexraEngine::Transform* holder)
{
    // A holder without a label gives an empty text, so the log line keeps its shape.
    auto* label = holder->GetComponent<NGUI::UILabel>();
    return label != nullptr ? label->get_text() : cv::Str(cv::EmptyString());
}
}  // namespace

void PlayHudRun::Update()
{
    if (!built)
    {
        // Build takes unit 0 as the leader, so it has to wait until the list holds at least one
        // unit.
        if (BattleUnitList::get_Instance()->get_Count() == 0)
            return;
        Build();
    }
    HandleUnitTap();
    // Compared with "at or after", so the notices still appear if the party arrives later than the
    // chosen frame.
    if (noticeFrame > 0 && !noticesShown && VexraEngine::Time::get_frameCount() >= noticeFrame)
        ShowNotices();
    LogChanges();
    LogNotices();
}

void PlayHudRun::Build()
{
    // Set before any work, so a build that fails logs its error once and is not tried again on
    // every frame.
    built = true;
    // Must come before the item bar is asked for: GetItemBar returns null while the profile is not
    // in state 3.
    UserProfile::get_Instance()->SetStateCode(3, false);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    if (roster->mainUnits->get_Count() == 0)
        roster->InitNewPlayer();
    if (roster->mainUnits->get_Count() > 0)
    {
        CharacterUnitModel* model = roster->mainUnits->get_Item(0);
        model->SetCurrentStatA(0);
        BattleUnitList::get_Instance()->GetAt(0)->SetController(model);
    }
    // The charges are stored before the gauge is fetched and its count refreshed further down.
    ServerDataList::get_Instance()->SetValue(UserOptions::AutoItemKey(), charges);
    UIManager* ui = UIManager::GetInstance();
    VexraEngine::Transform* gauge = ui->GetGauge();
    if (ui->GetItemBar() == nullptr || gauge == nullptr)
    {
        GameLog::Error(CV_LIT(u"PlayHudRun: the HUD could not be made"));
        return;
    }
    if (chargeSeconds > 0)
    {
        // Length and time left are set together, so the first charge starts full: 5 gives a length
        // of 5 and 5.0 seconds left.
        ui->GetGaugeCountdown()->seconds = chargeSeconds;
        ui->GetGaugeCountdown()->remaining = static_cast<float>(chargeSeconds);
    }
    ui->RefreshGaugeCount();
    ui->SetGaugeLabel(false);
    MakeUnitPanels();
    // Added to the button's click list next to whatever is already there, not in its place.
    NGUI::EventDelegate::Add(gauge->GetChild(0)->GetComponent<NGUI::UIButton>()->onClick,
                             cv::Bind<&PlayHudRun::OnGaugeTapped>(this));
    GameLog::Info(CV_LIT(u"PlayHudRun: the HUD is shown"));
}

void PlayHudRun::MakeUnitPanels()
{
    UIManager* ui = UIManager::GetInstance();
    VexraEngine::Transform* root = ui->GetInterfaceRoot();
    VexraEngine::Transform* column = root != nullptr ? root->Find(cv::Str(kPanelContainer)) : nullptr;
    if (column == nullptr)
    {
        GameLog::Error(CV_LIT(u"PlayHudRun: the interface root has no unit panel column"));
        return;
    }
    // The column is scaled, not the single panels, so their spacing shrinks or grows with them.
    column->set_localScale(Vector3f(panelScale, panelScale, panelScale));
    BattleUnitList* units = BattleUnitList::get_Instance();
    // A panel that cannot be loaded is skipped and the remaining units still get theirs. The
    // layout runs once, after the last one is attached.
    for (int32_t i = 0; i < units->get_Count(); ++i)
        if (VexraEngine::Transform* panel = UIManager::LoadChildPrefab(column->get_gameObject(), UIManager::TextOf(kPanelPath)))
            ui->AttachUnitPanel(panel, units->GetAt(i), units->GetAt(i)->key);
    ui->LayoutUnitPanels();
}

void PlayHudRun::OnGaugeTapped()
{
    UIManager* ui = UIManager::GetInstance();
    // All three must allow it: not started before by this handler, no countdown running, and
    // entries left. The flag is never cleared, so the handler starts the mode at most once.
    if (modeStarted || ui->IsGaugeRunning() || !UIManager::HasModeEntries())
        return;
    modeStarted = true;
    ui->SetModeView(true);
    ui->SetGaugeLabel(true);
    ui->SetGaugeRunning(true);
}

void PlayHudRun::HandleUnitTap()
{
    UIManager* ui = UIManager::GetInstance();
    VexraEngine::Camera* view = VexraEngine::Camera::get_main();
    if (ui->pickerSlot == 0 || view == nullptr)
        return;
    for (int32_t i = 0; i < VexraEngine::Input::get_touchCount(); ++i)
    {
        const VexraEngine::Touch touch = VexraEngine::Input::GetTouch(i);
        // Only the first frame of a touch counts; a finger held down would otherwise use an item
        // on every frame.
        if (touch.get_phase() != VexraEngine::TouchPhase::Began)
            continue;
        BattleUnitList* units = BattleUnitList::get_Instance();
        for (int32_t u = 0; u < units->get_Count(); ++u)
        {
            BattleUnit* unit = units->GetAt(u);
            if (unit == nullptr || cv::Ref<VexraEngine::Transform>(unit->root).IsNull())
                continue;
            const Vector3f at = view->WorldToScreenPoint(unit->root->get_position());
            const float dx = at.x - touch.get_position().x, dy = at.y - touch.get_position().y;
            // Squares are compared, which saves the root: the limit is 144, so offsets of 8 and 8
            // (128) hit while 9 and 9 (162) miss.
            if (dx * dx + dy * dy > kTapReach * kTapReach)
                continue;
            // Read before the use, so the log names the item that was armed at the moment of the
            // tap.
            const int32_t item = ui->chosenItemId;
            const bool handled = ui->UseChosenItemOn(unit);
            GameLog::Info(cv::Format(CV_LIT(u"PlayHudRun: item {0} on unit {1}{2}"), item, u,
                                     handled ? cv::Str(cv::EmptyString()) : cv::Str(CV_LIT(u" not handled"))));
            // The first unit in list order within reach wins, not the nearest, and further touches
            // of this frame are dropped.
            return;
        }
    }
}

void PlayHudRun::ShowNotices()
{
    // Keeps the notices to one showing and lets LogNotices start reporting.
    noticesShown = true;
    UIManager::GetInstance()->ShowTimedNotice(CV_LIT(u"Charges spent"));
    BattleUnitList* units = BattleUnitList::get_Instance();
    BattleUnit* leader = units->get_Count() > 0 ? units->GetAt(0) : nullptr;
    VexraEngine::Component* target = leader != nullptr ? static_cast<VexraEngine::Component*>(leader->root) : nullptr;
    PopupManager::GetInstance()->ShowNoticeA(target, CV_LIT(u"ReadyMarker"), CV_LIT(u"Leader ready"),
                                             CV_LIT(u"Tap to act"), nullptr);
}

void PlayHudRun::LogNotices()
{
    if (!noticesShown)
        return;
    cv::Ref<VexraEngine::Transform> notice(UIManager::GetInstance()->timedNotice);
    DelayedActionRunner* banner = PopupManager::GetInstance()->GetNoticeA();
    const bool noticeOn = !notice.IsNull() && notice->get_gameObject()->get_activeSelf();
    const bool bannerOn = cv::Ref<DelayedActionRunner>(banner) != nullptr && banner->get_gameObject()->get_activeSelf();
    const cv::Str now = cv::Format(CV_LIT(u"notice {0} | banner {1}"), cv::Str(noticeOn ? CV_LIT(u"on") : CV_LIT(u"off")),
                                   cv::Str(bannerOn ? CV_LIT(u"on") : CV_LIT(u"off")));
    // The remembered text starts empty, so the first state is always logged, even if both are off.
    if (now == noticesLogged)
        return;
    noticesLogged = now;
    GameLog::Info(cv::Concat({CV_LIT(u"PlayHudRun: "), now}));
}

void PlayHudRun::LogChanges()
{
    UIManager* ui = UIManager::GetInstance();
    // Reads the stored references instead of calling the getters, because GetItemBar would build a
    // bar just for the log.
    VexraEngine::Transform* bar = ui->itemBar.IsNull() ? nullptr : ui->itemBar.Get();
    VexraEngine::Transform* gauge = ui->gauge.IsNull() ? nullptr : ui->gauge.Get();
    if (bar == nullptr || gauge == nullptr)
        return;
    VexraEngine::Transform* row = bar->GetChild(0);
    cv::Str slots = cv::EmptyString();
    // Each slot is written as id, colon, label text and a space, for example "5:2 7:0 9:1 ". The
    // numbers come from the labels, so the log shows what the player sees and not the inventory.
    for (int32_t slot = 1; slot <= 3; ++slot)
        slots = cv::Concat({slots, cv::DecimalText(ui->SlotItemId(slot)), CV_LIT(u":"),
                            LabelText(row->GetChild(slot - 1)->GetChild(1)), CV_LIT(u" ")});
    const cv::Str now = cv::Format(CV_LIT(u"slots {0}| picker {1} | charges {2} | countdown {3}"), slots, ui->pickerSlot,
                                   LabelText(gauge->GetChild(0)->GetChild(0)),
                                   cv::Str(ui->IsGaugeRunning() ? CV_LIT(u"on") : CV_LIT(u"off")));
    if (now == shown)
        return;
    shown = now;
    GameLog::Info(cv::Concat({CV_LIT(u"PlayHudRun: "), now}));
}
}  // namespace Game
