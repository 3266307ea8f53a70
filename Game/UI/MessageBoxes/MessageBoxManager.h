#pragma once
// Message boxes. Every box asked for is recorded (the last key, the last box with callbacks and a
// running count, which the screens' tests read) and written to the engine's log ("Message box:
// TEXT"). It is also drawn when the game has the box prefabs: a pool of one box a kind (0 a notice
// that closes by itself after clamp(0.07 x its length, 1, 2) s of game time, 1 one button, 2 and
// 3 two buttons, 3 with its extra line), each made once from "UI/MessageBox/MessageBox<kind>"
// under the manager's object ("MessageBoxManager", under the interface root, else at the scene's
// top) and kept. Its children by name: "Message" (UILabel, required), "Detail" (UILabel, its first
// child's UISprite the icon; optional), "FirstButton" and "SecondButton" (UIButton, optional),
// "Extra" (UILabel, kind 3); kind 4, a timed choice: "Progress" (UIProgressBar, filled over 5 s of
// game time, then the box closes with its second action), each button's label (named as the detail
// line) and "Icon" (UISprite), from the detail and the second texts and icons. While a box of kind 1
// to 3 shows, a new box is drawn over nothing: it is dropped (still recorded and logged); a notice
// or a kind-4 box is replaced (its timer stopped, its second action not run). A kind outside 0 to 4
// or a box that cannot be loaded is logged, and leaves the manager's object (the touch blocker)
// inactive.
// The layers below show their boxes through Game/Server/Transport/MessageBoxLink.h, which InstallUiHooks
// (UiHooks.h) points at ShowMessageKey and Show. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Links/GameUi.h"
#include "Game/Scene/SceneMoverBehaviour02.h"
#include "Game/UI/Manager/UiContentNames.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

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
    // The player pressed the first button: the drawn box (when it is this one) closes, then the
    // confirm callback runs.
    void Confirm();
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

class MessageBoxManager final : public SceneMoverBehaviour02
{
public:
    static constexpr int32_t kKinds = 5;
    static constexpr const char* kObjectName = UiContentNames::kMessageBoxObject;
    static constexpr const char* kPrefabPrefix = UiContentNames::kMessageBoxPrefix;
    static constexpr const char* kMessageChild = UiContentNames::kMessageChild;
    static constexpr const char* kDetailChild = UiContentNames::kDetailChild;
    static constexpr const char* kFirstButtonChild = UiContentNames::kFirstButtonChild;
    static constexpr const char* kSecondButtonChild = UiContentNames::kSecondButtonChild;
    static constexpr const char* kExtraChild = UiContentNames::kExtraChild;
    // Kind 4: the time-out bar, and each button's icon beside its label (named as the detail line).
    static constexpr const char* kProgressChild = UiContentNames::kProgressChild;
    static constexpr const char* kButtonIconChild = UiContentNames::kButtonIconChild;
    // A kind-4 box's bar fills at this rate a second of game time (full: timed out).
    static constexpr float kProgressPerSecond = 0.2f;
    // The layer of the boxes' buttons.
    static constexpr int32_t kButtonLayer = 12;

    // The box of each kind (null until first used), the kind shown last, what the two buttons run
    // and the notice's closing routine.
    cv::Dictionary<int32_t, VexraEngine::Transform*>* popups = nullptr;
    int32_t currentType = 0;
    cv::Delegate<void()>* firstAction = nullptr;
    cv::Delegate<void()>* secondAction = nullptr;
    VexraEngine::Coroutine* routine = nullptr;
    // The record of the box shown (closed with it).
    MessageDialog* dialog = nullptr;

    // The live manager: the stored one, one in the scene, else (when the notice box's prefab
    // exists) a new one; null when none can be had.
    static MessageBoxManager* GetInstance();
    // The stored manager, null when none lives (makes nothing).
    static MessageBoxManager* GetExisting();
    void Awake();
    // The live box of a kind in the pool (null when none was made or it was destroyed).
    VexraEngine::Transform* PopupOf(int32_t type);
    // Whether a box of the pool is active in the hierarchy.
    bool IsShowing();
    // The box of a kind, made from its prefab on first use with its buttons wired; null (logged) for
    // a kind outside 0..4 or a missing prefab.
    VexraEngine::Transform* GetPopup(int32_t type);
    // Takes the box of a kind into the pool and wires its buttons to OnFirstButton and
    // OnSecondButton (GetPopup does it for a box made from its prefab).
    void AdoptPopup(int32_t type, VexraEngine::Transform* popup);
    // How long a notice of that many characters shows, in seconds of game time.
    static float NoticeSeconds(int32_t length);
    // The buttons (the box closes, then the recorded action runs).
    void OnFirstButton();
    void OnSecondButton();
    // Closes the box shown (nothing when the manager's object is inactive).
    void Close();
    // As a modal panel (SceneMoverBehaviour02): shown while its object is active, which it is while
    // a box shows; HideIfShown closes the box.
    void OnHide() override { Close(); }
    // The back key's rule over the drawn boxes: kinds 2 and 3 close with their second action, a
    // notice closes, kind 1 stays; true when a box was shown.
    bool DismissActive();

    // Shows a box with callbacks; until the popup layer exists it is recorded as the last dialog
    // and its text logged.
    static MessageDialog* Show(int32_t type, cv::Str text, cv::Delegate<void()>* onConfirm,
                               cv::Delegate<void()>* onSecond, cv::Str iconName, cv::Str valueText, cv::Str text3,
                               cv::Str text4);
    static MessageDialog* LastDialog();
    // True while the last box shown with callbacks waits for its answer.
    static bool IsBusy();
    // The back key: with a drawn box shown, DismissActive's answer; else a recorded box waiting for
    // its answer keeps it (true); false when no box is shown.
    static bool HandleBackKey();
    static void ShowMessageKey(cv::Str key);
    // A notice of a text already localised (and formatted); LastKey stays as it was.
    static void ShowMessageText(cv::Str text);
    // The shortage messages of the two currencies.
    static cv::Str CurrencyAShortageKey() { return GameUi::CurrencyAShortageKey(); }
    static cv::Str CurrencyBShortageKey() { return GameUi::CurrencyBShortageKey(); }
    static void ShowCurrencyAShortage() { ShowMessageKey(CurrencyAShortageKey()); }
    static void ShowCurrencyBShortage() { ShowMessageKey(CurrencyBShortageKey()); }
    // The key of the last box shown (null before any) and the number shown since start-up.
    static cv::Str LastKey();
    static int32_t ShownCount();
    CV_CLASS(MessageBoxManager, SceneMoverBehaviour02,
             CV_NONSERIALIZED(popups, currentType, firstAction, secondAction, routine, dialog),
             CV_METHODS(Awake, OnFirstButton, OnSecondButton));

private:
    void SetPopupActive(bool show, int32_t type);
    bool Setup(int32_t type, cv::Str text, cv::Delegate<void()>* first, cv::Delegate<void()>* second, cv::Str detailIcon,
               cv::Str detailText, cv::Str secondIcon, cv::Str secondText);
    // Draws the box on the pool when there is one; false when it is dropped or cannot be drawn.
    static bool Draw(MessageDialog* dialog);
};
}  // namespace Game
