// The auto-play gauge of the play HUD (UIManager.h names the layout): the charge count, the switch
// between the normal and the mode view (the stop element in the item bar's place), and the start
// and stop of the countdown that drains one charge after the other while the mode runs (its loop
// is HudCounters.cpp's, over the manager's GaugeCountdown).
#include <cstdint>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/PlayHud/GaugeCountdown.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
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
        [](StageParameterRecord* r) { return r->nameKey == UIManager::TextOf(kGaugeSecondsParameter); });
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
    GaugeCountdown* countdown = GetGaugeCountdown();
    countdown->seconds = GaugeSecondsSetting();
    countdown->remaining = static_cast<float>(countdown->seconds);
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
            Localization::Get(TextOf(on ? kGaugeLabelOnKey : kGaugeLabelOffKey)));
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

GaugeCountdown* UIManager::GetGaugeCountdown()
{
    if (gaugeCountdown.IsNull())
    {
        auto* made = cv::New<GaugeCountdown>();
        made->seconds = kDefaultGaugeSeconds;
        made->remaining = static_cast<float>(made->seconds);
        made->takeNextCharge = cv::Bind<&UIManager::TakeNextGaugeCharge>(this);
        made->onChargeTaken = cv::Bind<&UIManager::OnGaugeChargeTaken>(this);
        made->onStopped = cv::Bind<&UIManager::OnGaugeCountdownStopped>(this);
        gaugeCountdown = made;
    }
    return gaugeCountdown.Get();
}

bool UIManager::TakeNextGaugeCharge() { return UserOptions::UseAutoItem(); }

void UIManager::OnGaugeChargeTaken(bool left)
{
    RefreshGaugeCount();
    SetModeView(left);
}

void UIManager::OnGaugeCountdownStopped()
{
    // The routine ends itself after this call: only its handle is cleared.
    gaugeRoutine = nullptr;
    gaugeSteps = nullptr;
    UserOptions::get_Instance()->StopAuto();
    SetGaugeRunning(false);
}

bool UIManager::IsGaugeRunning() const { return gaugeRoutine != nullptr && gaugeSteps != nullptr && !gaugeSteps->IsFinished(); }

void UIManager::SetGaugeRunning(bool run)
{
    if (UserProfile::get_Instance()->GetModeCode() != kUnlimitedModeCode)
    {
        GameSceneManager* host = GameSceneManager::GetExisting();
        if (!run)
        {
            if (IsGaugeRunning() && host != nullptr)
                host->StopCoroutine(gaugeRoutine);
            gaugeRoutine = nullptr;
            gaugeSteps = nullptr;
        }
        else if (!IsGaugeRunning() && host != nullptr)
        {
            GaugeCountdown* countdown = GetGaugeCountdown();
            countdown->stop = GetGaugeStop();
            gaugeSteps = GaugeCountdownRoutine(countdown);
            gaugeRoutine = host->StartCoroutine(gaugeSteps);
            // A countdown that ended at its first step (no stop element) holds no handle.
            if (gaugeSteps->IsFinished())
                gaugeRoutine = nullptr, gaugeSteps = nullptr;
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

void UIManager::OnGaugeClicked()
{
    if (!HasModeEntries())
    {
        MessageBoxManager::ShowMessageKey(TextOf(kNoModeEntriesKey));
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
