#pragma once
// The open popups by id, as far as the player's data reaches them: whether a popup is open, its
// screen, and the messages sent to the list popup (11). A popup's screen registers itself with
// Open when it is shown and leaves with Close. The player's state reaches the popups through
// Game/Player/GameUi.h and the field through Game/Field/FieldUiLink.h (InstallUiHooks, UiHooks.h,
// sets both). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
// The screen object of an open popup: it redraws itself on Refresh and reacts to the messages the
// popup is sent. Both do nothing by default.
class PopupScreen : public System::Object
{
public:
    virtual void Refresh() {}
    virtual void ReceiveMessage(cv::Str) {}
    // The screen's info panel takes a value to show (the account panel a banner record, the
    // toggle list its refreshed state).
    virtual void SetLabel(System::Object*) {}
    CV_CLASS(PopupScreen, System::Object);
};

// The record of an open popup.
class PopupRecord final : public System::Object
{
public:
    PopupScreen* screen = nullptr;
    bool active = true;
    CV_CLASS(PopupRecord, System::Object, CV_NONSERIALIZED(screen, active));
};

// The field's speech popup as last shown: its anchor, texts and close callback; open until hidden.
class FieldMessageRecord final : public System::Object
{
public:
    VexraEngine::Transform* anchor = nullptr;
    cv::Str title, body, second;
    cv::Delegate<void()>* onClose = nullptr;
    bool open = true;
    CV_CLASS(FieldMessageRecord, System::Object, CV_NONSERIALIZED(anchor, title, body, second, onClose, open));
};

// A popup shown with a flag and a value before and after a change, as last shown.
class ValuePopupRecord final : public System::Object
{
public:
    int32_t id = 0;
    bool flag = false;
    int32_t oldValue = 0;
    int32_t newValue = 0;
    CV_CLASS(ValuePopupRecord, System::Object, CV_NONSERIALIZED(id, flag, oldValue, newValue));
};

class PopupManager final : public System::Object
{
public:
    static constexpr int32_t kListPopup = 11;
    // The talk popup a field character opens (its screen comes with the hub screens).
    static constexpr int32_t kFieldTalkPopup = 40;
    // The popup that shows a status change: the level before and after it.
    static constexpr int32_t kStatusChangePopup = 50;
    // Records the popup as open (active) with its screen, replacing an earlier record of the id.
    static void Open(int32_t id, PopupScreen* screen);
    // Removes the popup's record; nothing when it is not open.
    static void Close(int32_t id);
    // Redraws every open, active popup (a scene change begins); forgets every record (the scene
    // change's fade has ended: the popups go with the scene).
    static void RefreshAllPopups();
    static void ClearPopups();
    // Marks an open popup's record active or inactive (a popup hidden behind another).
    static void SetActive(int32_t id, bool active);
    // True when a record with the id exists and is active.
    static bool IsPopupOpen(int32_t id);
    // The popup's screen; null when the popup has no record.
    static PopupScreen* GetPopupLink(int32_t id);
    // Sends the message to the screen of popup 11 when it exists.
    static void SendToPopup11(cv::Str message);
    // Redraws the parameter popup (4) when it is open; the value selects its page (0 the first).
    static void Refresh4(int32_t page);
    // Hands the value to the info panel of the popup's screen when the popup is open.
    static void SetPanelLabel(int32_t id, System::Object* value);
    // Lets the managers settle before a new box: true when a message box is waiting to be
    // answered, or after it consumed the game flow's pending state.
    static bool CheckManagerStates();
    // Opens the field talk popup (kFieldTalkPopup) without a screen.
    static void OpenFieldTalk();
    // The field-message popup: shows the speech bubble anchored to the transform (until the hub
    // screens exist, the record below is what is shown); a new one replaces the last.
    static void ShowFieldMessage(VexraEngine::Transform* anchor, cv::Str title, cv::Str body, cv::Str second,
                                 cv::Delegate<void()>* onClose);
    // Hides the field message when one is shown; nothing otherwise.
    static void HideFieldMessage();
    // The field message last shown (null when none was shown since the last Reset).
    static FieldMessageRecord* GetFieldMessage();
    // Opens the status change popup (kStatusChangePopup) with the flag and the values before and
    // after the change (until its screen exists, the record below is what is shown).
    static void ShowPopup50(bool flag, int32_t oldValue, int32_t newValue);
    // The status change popup as last shown (null when none was shown since the last Reset).
    static ValuePopupRecord* GetValuePopup();
    // Forgets the open popups, the field message and the value popup (tests and a fresh start).
    static void Reset();
    CV_CLASS(PopupManager, System::Object);
};
}  // namespace Game
