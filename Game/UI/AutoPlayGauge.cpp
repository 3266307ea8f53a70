// The auto-play gauge of the play HUD (UIManager.h names the layout): the charge count, the switch
// between the normal and the mode view (the stop element in the item bar's place), and the
// countdown that drains one charge after the other while the mode runs.
#include <cstdint>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/GameFieldManager.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Flow/PlayController.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/DataRecordSet.h"
#include "Game/Player/UserProfile.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIWidget.h"

namespace Game
{
namespace
{
// The stage parameter giving the seconds one charge lasts (kDefaultGaugeSeconds without it).
constexpr char16_t kGaugeSecondsParameter[] = u"stage_auto_charge_seconds";

int32_t GaugeSecondsSetting()
{
    StageParameterRecord* row = MasterDataRegistry::get_Instance()->get_StageParameterTable()->Find(
        [](StageParameterRecord* r) { return r->nameKey == UIManager::NameText(kGaugeSecondsParameter); });
    return row != nullptr && row->value > 0 ? row->value : UIManager::kDefaultGaugeSeconds;
}

bool GaugeAvailable()
{
    return !DataRecordSet::get_Instance()->CheckFirstValueLimit() && UserProfile::get_Instance()->IsState3();
}

NGUI::UIProgressBar* StopBarOf(VexraEngine::Transform* stop)
{
    return stop->GetChild(0)->GetComponent<NGUI::UIProgressBar>();
}

void WireGaugeClick(VexraEngine::Transform* holder, NGUI::EventDelegate::Callback* callback)
{
    NGUI::EventDelegate::Add(holder->GetComponent<NGUI::UIButton>()->onClick, callback);
}
}  // namespace

bool UIManager::HasModeEntries() { return UserOptions::GetAutoItemCount() > 0; }

VexraEngine::Transform* UIManager::GetGauge()
{
    if (!GaugeAvailable())
        return nullptr;
    if (!gauge.IsNull())
        return gauge.Get();
    VexraEngine::Transform* made = MakeInContainer(kGaugeContainer, kGaugePath);
    if (made == nullptr)
        return nullptr;
    gauge = made;
    VexraEngine::Transform* button = made->GetChild(0);
    WireGaugeClick(button, cv::Bind<&UIManager::OnGaugeClicked>(this));
    made->Find(cv::Str(kGaugeExtraName))->get_gameObject()->SetActive(true);
    gaugeSeconds = GaugeSecondsSetting();
    gaugeRemaining = static_cast<float>(gaugeSeconds);
    const bool entries = HasModeEntries();
    button->GetChild(0)->get_gameObject()->SetActive(entries);
    button->GetChild(1)->get_gameObject()->SetActive(!entries);
    // The first charge ever held: the guide points at the gauge once.
    if (entries && UserOptions::GetAutoItemCount() == 1)
        if (GameFieldManager* guide = GameFieldManager::GetInstance(); guide != nullptr && guide->CanInteract(kGaugeGuideStep))
            guide->ShowSimple(kGaugeGuideStep, button);
    return gauge.Get();
}

void UIManager::RefreshGaugeCount()
{
    if (VexraEngine::Transform* made = GetGauge())
        made->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>()->set_text(
            cv::DecimalText(UserOptions::GetAutoItemCount()));
}

void UIManager::SetGaugeLabel(bool on)
{
    if (VexraEngine::Transform* made = GetGauge())
        made->GetChild(1)->GetChild(0)->GetComponent<NGUI::UILabel>()->set_text(
            Localization::Get(NameText(on ? kGaugeLabelOnKey : kGaugeLabelOffKey)));
}

VexraEngine::Transform* UIManager::GetGaugeStop()
{
    if (!gaugeStop.IsNull())
        return gaugeStop.Get();
    VexraEngine::Transform* made = MakeInContainer(kBarContainer, kGaugeStopPath);
    if (made == nullptr)
        return nullptr;
    gaugeStop = made;
    WireGaugeClick(made->Find(cv::Str(kStopButtonName)), cv::Bind<&UIManager::StopMode>(this));
    WireGaugeClick(made->Find(cv::Str(kStopButtonSecondName)), cv::Bind<&UIManager::StopMode>(this));
    return gaugeStop.Get();
}

void UIManager::SetModeView(bool on)
{
    VexraEngine::Transform* made = GetGauge();
    if (made == nullptr)
        return;
    made->Find(cv::Str(kGaugeExtraName))->get_gameObject()->SetActive(!on);
    if (VexraEngine::Transform* stop = GetGaugeStop())
        stop->get_gameObject()->SetActive(on);
    // The stop element takes the item bar's place.
    SetItemBarActive(!on);
}

void UIManager::SetGaugeRunning(bool run)
{
    if (UserProfile::get_Instance()->GetModeCode() != kUnlimitedModeCode)
    {
        GameSceneManager* host = GameSceneManager::GetExisting();
        if (!run)
        {
            if (gaugeRoutine != nullptr && host != nullptr)
                host->StopCoroutine(gaugeRoutine);
            gaugeRoutine = nullptr;
        }
        else if (gaugeRoutine == nullptr && host != nullptr)
        {
            gaugeRoutine = host->StartCoroutine(GaugeCountdown());
            // A countdown that ended at its first step (no stop element) holds no handle.
            if (gaugeCountdownEnded)
                gaugeRoutine = nullptr;
        }
        return;
    }
    // Unlimited: a full cyan bar with its marker, and no countdown.
    VexraEngine::Transform* stop = GetGaugeStop();
    if (stop == nullptr)
        return;
    NGUI::UIProgressBar* bar = StopBarOf(stop);
    bar->set_value(1.0f);
    bar->get_foregroundWidget()->set_color(ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f));
    stop->GetChild(0)->GetChild(2)->get_gameObject()->SetActive(true);
}

cv::Coroutine UIManager::GaugeCountdown()
{
    gaugeCountdownEnded = false;
    VexraEngine::Transform* stop = GetGaugeStop();
    if (stop == nullptr)
    {
        gaugeCountdownEnded = true;
        co_return;
    }
    cv::Ref<NGUI::UIProgressBar> bar(StopBarOf(stop));
    stop->get_gameObject()->SetActive(true);
    if (gaugeRemaining <= 0.0f)
        gaugeRemaining = static_cast<float>(gaugeSeconds);
    for (;;)
    {
        if (gaugeRemaining <= 0.0f)
            break;
        PlayController* controller = PlayController::FindTagged();
        if (!gaugePaused && controller != nullptr && !controller->playPaused)
        {
            gaugeRemaining -= kGaugeTick;
            // Single-precision ticks leave a remainder far below a tick (1 - 5 x 0.2 is 3e-8):
            // that is no time left, or each charge would last a tick longer.
            if (gaugeRemaining < kGaugeTick * 0.5f)
                gaugeRemaining = 0.0f;
            if (!bar.IsNull())
                bar->set_value(gaugeRemaining / static_cast<float>(gaugeSeconds));
        }
        co_yield cv::New<VexraEngine::WaitForSeconds>(kGaugeTick);
        if (gaugeRemaining <= 0.0f)
        {
            gaugeRemaining = static_cast<float>(gaugeSeconds);
            const bool left = UserOptions::UseAutoItem();
            RefreshGaugeCount();
            SetModeView(left);
            if (!left)
            {
                // The routine ends itself: only its handle is cleared.
                gaugeRoutine = nullptr;
                UserOptions::get_Instance()->StopAuto();
                SetGaugeRunning(false);
                break;
            }
        }
    }
    gaugeCountdownEnded = true;
    gaugeRoutine = nullptr;
}

void UIManager::OnGaugeClicked()
{
    if (!HasModeEntries())
    {
        MessageBoxManager::ShowMessageKey(NameText(kNoModeEntriesKey));
        return;
    }
    if (IsGaugeRunning())
        StopMode();
    else
        PopupManager::GetInstance()->ShowPopup80();
    OpenItemPicker(0);
}

void UIManager::StopMode()
{
    // The options' stop switches the mode view off and stops the countdown.
    UserOptions::get_Instance()->StopAuto();
    OpenItemPicker(0);
}
}  // namespace Game
