#pragma once
// Message boxes by localisation key. Until the popup layer exists, a shown key is recorded (the
// last one and a running count, which the screens' tests read) and written to the engine's log.
// The layers below show their boxes through Game/Server/MessageBoxLink.h, which InstallUiHooks
// (UiHooks.h) points at ShowMessageKey and Show.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/GameUi.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
// A confirmation box: its type, text, the callback of its confirm button, the icon and value
// texts it shows.
class MessageDialog final : public System::Object
{
public:
    int32_t type = 0;
    cv::Str text, iconName, valueText, text3, text4;
    cv::Delegate<void()>* onConfirm = nullptr;
    cv::Delegate<void()>* onSecond = nullptr;
    bool open = true;  // shown and not yet answered
    // Runs the confirm callback (the player pressed the button).
    void Confirm()
    {
        open = false;
        if (onConfirm != nullptr)
            onConfirm->Invoke();
    }
    CV_CLASS(MessageDialog, System::Object,
             CV_NONSERIALIZED(type, text, iconName, valueText, text3, text4, onConfirm, onSecond, open));
};

// A scene behaviour for scripted runs: the first touch that begins while a box waits for its
// answer confirms it, standing in for the box's button until the popup layer draws the boxes.
class TouchConfirmsMessageBox final : public VexraEngine::MonoBehaviour
{
public:
    void Update();
    CV_CLASS(TouchConfirmsMessageBox, VexraEngine::MonoBehaviour, CV_METHODS(Update));
};

class MessageBoxManager final : public System::Object
{
public:
    // Shows a box with callbacks; until the popup layer exists it is recorded as the last dialog
    // and its text logged.
    static MessageDialog* Show(int32_t type, cv::Str text, cv::Delegate<void()>* onConfirm,
                               cv::Delegate<void()>* onSecond, cv::Str iconName, cv::Str valueText, cv::Str text3,
                               cv::Str text4);
    static MessageDialog* LastDialog();
    // True while the last box shown with callbacks waits for its answer.
    static bool IsBusy();
    // The back key: a box waiting for its answer keeps it (true); false when no box is shown.
    static bool HandleBackKey() { return IsBusy(); }
    static void ShowMessageKey(cv::Str key);
    // The shortage messages of the two currencies.
    static cv::Str CurrencyAShortageKey() { return GameUi::CurrencyAShortageKey(); }
    static cv::Str CurrencyBShortageKey() { return GameUi::CurrencyBShortageKey(); }
    static void ShowCurrencyAShortage() { ShowMessageKey(CurrencyAShortageKey()); }
    static void ShowCurrencyBShortage() { ShowMessageKey(CurrencyBShortageKey()); }
    // The key of the last box shown (null before any) and the number shown since start-up.
    static cv::Str LastKey();
    static int32_t ShownCount();
    CV_CLASS(MessageBoxManager, System::Object);
};
}  // namespace Game
