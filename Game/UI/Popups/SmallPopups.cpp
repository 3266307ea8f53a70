/*
 * Runs three small popups that are set up by named calls carrying one argument. Popups 42 and 41
 * keep an id, send it with the player's count or text, and wait for the answer before they close
 * and show popup 40. Popup 83 instead runs a countdown from `OnEnable`, which ends in the caller's
 * timeout action unless confirming or disabling stops it first. Its `generation` number tells a
 * running countdown whether it is still the current one.
 */
#include "Game/UI/Popups/SmallPopups.h"

#include "Game/Common/Localization.h"
#include "Game/Common/UnscaledClock.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/UI/Account/CodePicker.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// A non-null pointer is not enough: `CvEqualsNull` must also deny that the object counts as null.
bool IsLiveObject(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

template <class T>
T* ComponentAt(VexraEngine::Transform* root, std::initializer_list<int32_t> path)
{
    return ScreenParts::PartAt<T>(root, path);
}

bool FirstNumber(cv::Array<System::Object*>* args, int32_t& value) { return ScreenParts::ArgNumber(args, 0, value); }

bool IsCall(cv::Str call, cv::Str a, cv::Str b) { return call == a || call == b; }

void ClosePopupAndShowList(int32_t id)
{
    PopupManager* popups = PopupManager::GetInstance();
    popups->ClosePopup(id, false);
    popups->ShowPopup40();
}
}  // namespace

// --- Popup 83 ------------------------------------------------------------------------------------

void UiPanelBehaviour01::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (IsCall(call, CV_LIT(u"UiPanelBehaviour01.Setup"), CV_LIT(u"UiPanelBehaviour01.SetTimeoutAction")) && args != nullptr &&
        args->Length() > 0)
        SetTimeoutAction(cv::As<Action>((*args)[0]));
}

void UiPanelBehaviour01::Awake()
{
    countdownLabel = ComponentAt<NGUI::UILabel>(get_transform(), {1});
    valueLabel = ComponentAt<NGUI::UILabel>(get_transform(), {0});
}

void UiPanelBehaviour01::OnEnable()
{
    UserCollectionModel* tracks = UserCollectionModel::get_Instance();
    if (valueLabel != nullptr)
        valueLabel->set_text(cv::Format(CV_LIT(kValueFormat), tracks->GetEntryValue(kTrackKind),
                                        tracks->GetMaxCharge(kTrackKind)));
    // Raises `generation` before the next line reads it, so the new routine gets a number no
    // earlier run holds. If this makes it 1, a later stop makes it 2 and the run holding 1 ends at
    // its next check.
    StopCountdown();
    routine = StartCoroutine(CountdownRoutine(this, generation));
}

void UiPanelBehaviour01::OnDisable() { StopCountdown(); }

void UiPanelBehaviour01::StopCountdown()
{
    ++generation;
    if (routine != nullptr)
        StopCoroutine(routine);
    routine = nullptr;
}

void UiPanelBehaviour01::OnConfirm()
{
    // Stopped before the request goes out, so the timeout action cannot fire while the answer is
    // awaited. The popup closes when `RequestSwitch` calls the action back.
    StopCountdown();
    UserCollectionModel::get_Instance()->RequestSwitch(kTrackKind, 0,
                                                      Action::FromLambda([] { UiPanelBehaviour01::ClosePopup83(); }));
}

void UiPanelBehaviour01::ClosePopup83() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

// The start value is shown for two waits. With `seconds` = 3 the label reads 3, 3, 2, 1 and the
// action runs after about 4 s; with 0 or less it runs after the first wait. `seconds` is copied at
// the start, so a later change does not affect a running countdown.
cv::Coroutine UiPanelBehaviour01::CountdownRoutine(UiPanelBehaviour01* popup, int32_t run)
{
    const cv::Str format = Localization::Get(CV_LIT(kCountdownKey));
    const int32_t seconds = popup->seconds;
    if (popup->countdownLabel != nullptr)
        popup->countdownLabel->set_text(cv::Format(format, seconds));
    // Each second is waited on the unscaled clock, frame by frame.
    for (float until = UnscaledClock::get_Time() + 1.0f; UnscaledClock::get_Time() < until;)
        co_yield nullptr;
    for (int32_t counter = seconds;; --counter)
    {
        // A stopped run that the scheduler still steps ends without touching the popup.
        if (run != popup->generation || !IsLiveObject(popup))
            co_return;
        if (counter < 1)
        {
            // Cleared before the action runs: if the action closes the popup and `OnDisable`
            // follows, `StopCountdown` finds no routine and does not try to stop the one it is
            // being called from.
            popup->routine = nullptr;
            ++popup->generation;
            if (popup->timeoutAction != nullptr)
                popup->timeoutAction->Invoke();
            co_return;
        }
        if (popup->countdownLabel != nullptr)
            popup->countdownLabel->set_text(cv::Format(format, counter));
        // The deadline counts from the current frame, not from the previous deadline, so frame
        // overshoot adds up and a long countdown runs slightly over.
        for (float until = UnscaledClock::get_Time() + 1.0f; UnscaledClock::get_Time() < until;)
            co_yield nullptr;
    }
}

// --- Popup 42 ------------------------------------------------------------------------------------

void UiPanelBehaviour03::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t id = 0;
    if (IsCall(call, CV_LIT(u"UiPanelBehaviour03.Setup"), CV_LIT(u"UiPanelBehaviour03.SetTargetId")) && FirstNumber(args, id))
        SetTargetId(id);
}

void UiPanelBehaviour03::Awake()
{
    countSprite = ComponentAt<NGUI::UISprite>(get_transform(), {1, 0});
    countLabel = ComponentAt<NGUI::UILabel>(get_transform(), {1, 3});
}

void UiPanelBehaviour03::OnEnable()
{
    // Every opening starts from the maximum; a count chosen earlier is not kept.
    count = kMaxCount;
    ShowCount();
}

void UiPanelBehaviour03::Increase()
{
    // Together with `Decrease` this holds `count` between 1 and `kMaxCount`; a press at either end
    // leaves it unchanged.
    count = count + 1 < kMaxCount ? count + 1 : kMaxCount;
    ShowCount();
}

void UiPanelBehaviour03::Decrease()
{
    count = count - 1 > 1 ? count - 1 : 1;
    ShowCount();
}

void UiPanelBehaviour03::ShowCount()
{
    const cv::Str digits = cv::DecimalText(count);
    // The sprite name is the prefix plus the digits, so raising `kMaxCount` calls for a sprite for
    // each added number.
    if (countSprite != nullptr)
        countSprite->set_spriteName(cv::Concat({CV_LIT(kCountSpritePrefix), digits}));
    if (countLabel != nullptr)
        countLabel->set_text(digits);
}

bool UiPanelBehaviour03::OnConfirm()
{
    // One listener fills both listener arguments, so whichever is called closes the popup and
    // shows the list; the request's content is not read.
    auto* answer = RequestListener::FromLambda([](ServerRequest* request) { CloseAndShowList(request); });
    return ServerResultHandlers::Send1316Int(targetId, count, answer, answer);
}

void UiPanelBehaviour03::CloseAndShowList(ServerRequest*) { ClosePopupAndShowList(kPopupId); }

// --- Popup 41 ------------------------------------------------------------------------------------

void TextEntryPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    // The opener's row names the call by the popup's first behaviour name.
    int32_t id = 0;
    if (IsCall(call, CV_LIT(u"TextEntryPanel.Setup"), CV_LIT(u"UiPanelBehaviour08.Setup")) && FirstNumber(args, id))
        Setup(id);
}

bool TextEntryPanel::OnConfirm()
{
    NGUI::UILabel* label = ComponentAt<NGUI::UILabel>(get_transform(), {0, 0});
    // A missing label counts as empty text, which shows the message, sends nothing and leaves the
    // popup open. Text made only of spaces is not empty and is sent.
    const cv::Str text = label != nullptr ? label->get_text() : cv::Str(cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kEmptyTextKey));
        return false;
    }
    auto* answer = RequestListener::FromLambda([](ServerRequest* request) { OnAnswer(request); });
    return ServerResultHandlers::Send1316Json(entryId, text, answer, answer);
}

void TextEntryPanel::OnAnswer(ServerRequest*) { ClosePopupAndShowList(kPopupId); }

void RegisterSmallPopupClasses(cv::Image* image)
{
    cv::RegisterClass<UiPanelBehaviour01>(image);
    cv::RegisterClass<UiPanelBehaviour03>(image);
    cv::RegisterClass<TextEntryPanel>(image);
    cv::RegisterClass<UiPanelBehaviour04>(image);
}
}  // namespace Game
