#pragma once
// The open popups by id, as far as the player's data reaches them: whether a popup is open, its
// screen, and the messages sent to the list popup (11). A popup's screen registers itself with
// Open when it is shown and leaves with Close. The player's state reaches the popups through
// Game/Player/Links/GameUi.h and the field through Game/Field/FieldUiLink.h (InstallUiHooks, UiHooks.h,
// sets both). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/UI/Notices/NoticeBanner.h"
#include "ScriptingAPI/EngineObjectClasses.h"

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

// A popup: the screen a shown popup registered (Open), and the registered popup object with its
// layer, opening style and messages (OpenPopup / RegisterPopup), hidden while it is closed.
class PopupRecord final : public System::Object
{
public:
    PopupScreen* screen = nullptr;
    bool active = true;

    int32_t id = 0;
    // 0 fade-in, 1 swing-in, 3 one-frame reveal; any other value plays nothing.
    int32_t style = 0;
    cv::Ref<VexraEngine::Transform> root;
    // Receives the open (with the root), close and restore messages.
    cv::Ref<VexraEngine::Component> target;
    int32_t layer = 0;
    cv::Str openMessage, closeMessage;
    bool isOpen = false;
    // The scale the popup's prefab gives its root (the size its window is laid out to fit the
    // screen at, 1 for most), taken as it registers: opening draws the root at this scale times
    // the interface's.
    float ownScale = 1.0f;
    // A run it starts switches the backdrop on (and, off layer 1, the backdrop message and the
    // popup culling mask); a run it ends (off layer 1) sends the backdrop message off.
    bool sceneEffect = true;
    // Per page: whether a help text exists for it.
    cv::List<bool>* pageHelp = nullptr;
    // The open call's values: its integer, second integer and data text, the object told when the
    // popup closes with the message's name, the two options of its last argument, the keys of the
    // popup's item texts. Texts are empty, never null; the item keys an empty list.
    int32_t PopupValue = 0;
    int32_t PopupExtra = 0;
    VexraEngine::GameObject* RootObject = nullptr;
    System::Object* CallbackTarget = nullptr;
    cv::Str CallbackName = cv::EmptyString();
    cv::Str PopupData = cv::EmptyString();
    bool OpenOption1 = true;
    bool OpenOption2 = true;
    cv::List<int64_t>* ItemKeys = nullptr;

    PopupRecord() : ItemKeys(cv::New<cv::List<int64_t>>()) {}
    explicit PopupRecord(int32_t popupId) : PopupRecord() { id = popupId; }
    int32_t get_PopupId() const { return id; }
    // Whether the popup is shown (a new record's is not).
    bool get_IsActive() const { return isOpen; }
    CV_CLASS(PopupRecord, System::Object,
             CV_NONSERIALIZED(screen, active, id, style, root, target, layer, openMessage, closeMessage, isOpen,
                              ownScale, sceneEffect, pageHelp, PopupValue, PopupExtra, RootObject, CallbackTarget,
                              CallbackName, PopupData, OpenOption1, OpenOption2, ItemKeys),
             CV_METHODS(get_PopupId, get_IsActive));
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

// The screen component of a popup object: the openers hand it their arguments as one call by name
// ("<Screen>.<Operation>", or the name of the field a popup stores) with the values in order.
class PopupScreenComponent : public VexraEngine::MonoBehaviour
{
public:
    virtual void ReceiveCall(cv::Str, cv::Array<System::Object*>*) {}
    // A value for the screen to show (SetPanelLabel, when the popup registered no PopupScreen).
    virtual void SetLabel(System::Object*) {}
    CV_CLASS(PopupScreenComponent, VexraEngine::MonoBehaviour);
};

// The backdrop image effect on the main camera behind a run of popups with the scene effect: the
// run's first popup switches it on, its last one off. Only its enabled state is kept until the
// game's image effects draw it.
class PopupBackdropEffect final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(PopupBackdropEffect, VexraEngine::MonoBehaviour);
};

enum PopupOpenerSource : int32_t
{
    kRoot,
    kTarget,
};

enum PopupOpenerFlags : uint32_t
{
    kNoOpenMessage = 1u << 0,              // registered without the open message
    kPageArgument = 1u << 1,               // the first argument is the page activated
    kNoActivation = 1u << 2,               // filled, left hidden
    kSkipWhenSecondIsMinusOne = 1u << 3,   // no call when the second argument is -1
    kOnlyWithComponent = 1u << 4,          // a missing screen skips the call, the popup still opens
    kOnlyWithArgument = 1u << 5,           // a null first argument skips the call
    kAfterCallAtCreationFirst = 1u << 6,   // the call after runs once, right after creation, first
    kGateStageKind = 1u << 7,              // the gates of the openers that may refuse (not built yet)
    kGateLeaderLevel = 1u << 8,            // a signed-in leader of kLevelGateKey's level (3 by default)
    kGateOnce = 1u << 9,
    kGateServerValue = 1u << 10,
};

// One opener row (PopupOpenerRows.h).
struct PopupOpenerRow
{
    const char* name;
    int32_t id, layer, style;
    bool sceneEffect;
    int32_t pages;
    PopupOpenerSource source;
    const char16_t* beforeCall;
    const char16_t* afterCall;
    uint32_t flags;
};

// The rows in their file's order, and their count (107 openers of 89 ids).
const PopupOpenerRow* GetPopupOpenerRows();
int32_t GetPopupOpenerRowCount();

class PopupManager final : public System::Object
{
public:
    // --- The registered popups ------------------------------------------------------------------
    // Every registered popup in registration order; the shown ids in activation order; the popups
    // closed by a newer one, the newest last, one restored as a popup closes. `displaced` holds one
    // entry per id (a popup displaced again moves to the top) and never an open popup's, so a close
    // cannot bring back a popup the player has closed since; the page of a run's first activation.
    cv::List<PopupRecord*>* records = nullptr;
    cv::List<int32_t>* openIds = nullptr;
    cv::List<PopupRecord*>* displaced = nullptr;
    int32_t activePage = 0;
    // More than this many records evicts a closed one (its object destroyed).
    static constexpr int32_t kCachedRecords = 6;
    // Layers: 1 the base; while a popup of a layer above kDimmingLayer is shown the panels of popups
    // kDimmedPopups (11 and 12, shown or not, when their objects exist) are at kDimmedAlpha.
    static constexpr int32_t kBaseLayer = 1;
    static constexpr int32_t kDimmingLayer = 20;
    static constexpr float kDimmedAlpha = 0.2f;
    static constexpr int32_t kDimmedPopups[] = {11, 12};
    // The tag of the scene's message target and the messages sent to it and to the targets.
    static constexpr const char kSceneMessageTag[] = "SceneMessage";
    static constexpr const char16_t* kPopupStateMessage = u"OnPopupState";
    static constexpr const char16_t* kBackdropMessage = u"OnPopupBackdrop";
    static constexpr const char16_t* kRestoreMessage = u"OnPopupRestored";
    static constexpr const char16_t* kOpenMessage = u"OnPopupOpen";
    static constexpr const char16_t* kCloseMessage = u"OnPopupClose";
    // The back key's messages: to a layer-1 popup's target, to the back-confirm target once confirmed, and
    // popup 1's refresh; the confirmation text's key.
    static constexpr const char16_t* kBackMessage = u"OnBackKey";
    static constexpr const char16_t* kConfirmMessage = u"OnBackKeyConfirmed";
    static constexpr const char16_t* kRefreshMessage = u"OnPopupRefresh";
    static constexpr const char16_t* kBackKeyConfirmKey = u"BackKeyConfirm";
    // The quit confirmation and the time-stopping popup.
    static constexpr int32_t kQuitPopup = 1000;
    static constexpr int32_t kTimePopup = 1001;
    // One of the message names above as a managed text.
    static cv::Str MessageText(const char16_t* name);
    // The preference of the large interface (1 when nothing is stored) and its scale.
    static constexpr const char kUiSizeKey[] = "UiSize";
    static constexpr float kLargeUiScale = 1.15f;

    // The leader-level gate (popup 26): the model-table value of the required level and the
    // message, formatted with it, shown instead of the popup below it.
    static constexpr char16_t kLevelGateKey[] = u"popup26_required_level";
    static constexpr int32_t kLevelGateDefault = 3;
    static constexpr char16_t kLevelGateMessageKey[] = u"popup26_level_required";
    // Whether a signed-in player's leader stands at the required level; shows the message when
    // only the level is short.
    static bool PassesLeaderLevelGate();

    static PopupManager* GetInstance();
    // A new hidden record of the values (pageHelp from the help texts of `pages` pages),
    // registered: true when it was.
    bool OpenPopup(int32_t id, int32_t style, int32_t layer, VexraEngine::Transform* root,
                   VexraEngine::Component* target, cv::Str openMessage, cv::Str closeMessage, bool sceneEffect,
                   int32_t pages);
    // Refuses a missing or destroyed root and an id that has a live record (a record whose root
    // was destroyed is replaced). A seventh record evicts the first closed record from the second
    // on that is neither the new one nor waiting on the restore stack (none: the cache keeps one
    // more); its object is destroyed.
    bool RegisterPopup(PopupRecord* record);
    PopupRecord* FindPopup(int32_t id);
    bool HasPopup(int32_t id) { return FindPopup(id) != nullptr; }
    bool IsRegisteredOpen(int32_t id);
    bool SetSceneEffect(int32_t id, bool flag);
    // Shows the popup with its layer rules; its target, or null when it is refused (no record, a
    // destroyed root, the scenario restriction: then the refusal message box shows and nothing
    // else changes).
    VexraEngine::Component* ActivatePopup(int32_t id, int32_t page);
    // The scenario restriction applies off scene 0 while the first record's value is past its
    // limit or the session is not signed in; the ids of kUnrestrictedPopups always pass, any other
    // only when the stored scenario step's row lists it (its allowed-popups text split at commas,
    // each entry compared as the id's decimal text).
    static constexpr int32_t kUnrestrictedPopups[] = {4, 10, 18, 21, 32, 37, 998, 1000};
    static constexpr const char16_t* kRestrictedKey = u"PopupRestrictedByScenario";
    static bool IsRestrictedByScenario();
    static bool PassesScenarioStep(int32_t id);
    // Hides a shown popup; unless keepStack, the top of the restore stack comes back when its layer
    // is at least the closed one's. True when a shown popup was closed.
    bool ClosePopup(int32_t id, bool keepStack);
    void CloseAllPopups();
    void CloseLayer(int32_t layer);
    bool RemovePopup(int32_t id);
    void CloseAndForgetAll();
    void ForgetAll();
    int32_t GetOpenPopupCount() { return openIds->get_Count(); }
    int32_t GetOpenIdOnLayer(int32_t layer);
    VexraEngine::Component* GetOpenTargetOnLayer(int32_t layer);
    VexraEngine::Component* GetFirstOpenTarget();
    VexraEngine::Transform* GetRoot(int32_t id);
    // The object of the popup's root; null without a record or once the object was destroyed.
    VexraEngine::GameObject* GetPopupObject(int32_t id);
    VexraEngine::Component* GetTarget(int32_t id);
    int32_t GetPageIndex() const { return activePage; }
    void ClearDisplaced() { displaced->Clear(); }
    // --- The back key and the relays -----------------------------------------------------------
    cv::Ref<VexraEngine::Component> backConfirmTarget;
    bool eventRefreshPending = false;
    // The first rule that applies consumes the key (true): a message box keeps it; the field's
    // shown panel asks whether to leave; a menu window closes; a back-confirm target asks for
    // confirmation; the newest shown popup closes (off layer 1) or is sent the back message
    // (layer 1: consumed when it closed itself). False when none applies.
    bool HandleBackKey();
    // While set, the back key asks for confirmation and the confirmed box tells the target
    // (kConfirmMessage); null clears it.
    void SetBackConfirmTarget(VexraEngine::Component* target) { backConfirmTarget = target; }
    bool HasBackConfirmTarget() { return !backConfirmTarget.IsNull(); }
    void OnBackKeyConfirmed();
    void NotifyPopup1();
    // The message to whichever popup is shown on layer 11.
    void SendToLayer11(cv::Str message);
    static void StopTime();
    void RestartTimeAndClose1001();
    void RestartTime() { RestartTimeAndClose1001(); }
    void Close1001() { ClosePopup(kTimePopup, false); }

    static int32_t GetUiSizeSetting();
    static float GetUiScale();
    // The scale a part of a registered popup draws at: its popup's own scale times the
    // interface's (the interface's alone for a part of no registered popup).
    float GetDrawnScale(VexraEngine::Transform* part);

    PopupManager();

    // --- The openers ----------------------------------------------------------------------------
    // The prefab path of a popup's object ("UI/Popups/Popup<id>"; 87 and 88 share 87's).
    static cv::Str PopupPrefabPath(int32_t id);
    // An opener row run with the arguments of its two calls: the popup object created once (under
    // the UI root, registered with the row's values and the standard messages), the call before,
    // the activation (page 0, or the first argument), the call after; the activation's target.
    VexraEngine::Component* RunOpener(int32_t row, cv::Array<System::Object*>* before,
                                      cv::Array<System::Object*>* after);
#define VEXRA_POPUP_OPENER(name, id, layer, style, scene, pages, source, before, after, flags, params, bargs, aargs) \
    VexraEngine::Component* name params;
#include "Game/UI/Popups/PopupOpenerRows.h"
#undef VEXRA_POPUP_OPENER

    // --- The screens' own records (the screen links) --------------------------------------------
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
    // The popups' root redraws after an item's use; in its least form until the popups' root is
    // built: the call is counted and logged.
    static void RefreshPopupRoot();
    static int32_t GetRootRefreshCount();
    // The scene change's clear: forgets the screens' records and the registered popups with their
    // shown ids (ForgetAll), since every popup object goes with the scene.
    static void ClearPopups();
    // Marks an open popup's record active or inactive (a popup hidden behind another).
    static void SetActive(int32_t id, bool active);
    // True when the screen record of the id exists and is active, or the registered popup is shown.
    static bool IsPopupOpen(int32_t id);
    // The sound manager of the tagged sound object (SoundManager::kSoundTag), found on first use
    // and again once the cached one is destroyed; null when there is none (or the tag is not
    // defined: not asked again until Reset).
    SoundManager* GetSoundManager();
    // The two notice banners, each made under the interface root from its prefab on first use
    // and again once its object is gone (none without the prefab or the root, logged with its
    // path): A shows the five arguments as given; B only while no popup is open, without the icon
    // and the second text. Hiding a banner that was never made does nothing.
    static constexpr const char kNoticeBannerAPath[] = "UI/NoticeBannerA";
    static constexpr const char kNoticeBannerBPath[] = "UI/NoticeBannerB";
    void ShowNoticeA(VexraEngine::Component* target, cv::Str icon, cv::Str text, cv::Str second, System::Object* payload);
    void ShowNoticeB(VexraEngine::Component* target, cv::Str icon, cv::Str text, cv::Str second, System::Object* payload);
    void HideNoticeA();
    // Dismisses the timed notices (both banners) before a screen covers the field.
    void Refresh2()
    {
        HideNoticeA();
        HideNoticeB();
    }
    void HideNoticeB();
    DelayedActionRunner* GetNoticeA() const { return noticeA.IsNull() ? nullptr : noticeA.Get(); }
    DelayedActionRunner* GetNoticeB() const { return noticeB.IsNull() ? nullptr : noticeB.Get(); }
    // The speech window of a unit's line: made once under the interface root from its prefab (again
    // once its object is gone; none without the prefab or the root, logged with its path) and kept.
    // ShowSpeech does nothing while a popup is open; otherwise it shows the window over the target
    // (its follow component's; a destroyed target is not followed) with the text in its label
    // (child 0 of child 0) and holds the callback, which the next HideSpeech runs once. HideSpeech
    // hides a shown window; nothing otherwise.
    static constexpr const char kSpeechWindowPath[] = "UI/Field/SpeechWindow";
    void ShowSpeech(VexraEngine::Transform* target, cv::Str text, cv::Delegate<void()>* onClose);
    void HideSpeech();
    // The window while it is shown; null when hidden or never made.
    VexraEngine::Transform* GetShownSpeech() const;
    // The popup's screen; null when the popup has no record.
    static PopupScreen* GetPopupLink(int32_t id);
    // Sends the message to the screen of popup 11 when it exists.
    static void SendToPopup11(cv::Str message);
    // Redraws the parameter popup (4) when it is open; the value selects its page (0 the first).
    static void Refresh4(int32_t page);
    // Hands the value to the info panel of the popup's screen when the popup is open.
    static void SetPanelLabel(int32_t id, System::Object* value);
    // Lets the managers settle before a new box: true when a message box is waiting to be
    // answered, while a back key the popup manager took this frame is spent (SetBackKeySpent),
    // or after it consumed the game flow's pending state.
    static bool CheckManagerStates();
    // The scene's back key listener: true once HandleBackKey took this frame's press, false at
    // the frame's end.
    static void SetBackKeySpent(bool spent);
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
    // Forgets the open popups, the registered ones, the field message and the value popup (tests
    // and a fresh start), whether the scene message tag is defined and the root's refreshes.
    static void Reset();
    SoundManager* soundManager = nullptr;
    cv::Ref<DelayedActionRunner> noticeA;
    cv::Ref<DelayedActionRunner> noticeB;
    cv::Ref<VexraEngine::Transform> speechWindow;
    cv::Delegate<void()>* speechClosed = nullptr;
    CV_CLASS(PopupManager, System::Object,
             CV_NONSERIALIZED(records, openIds, displaced, activePage, backConfirmTarget, eventRefreshPending,
                              soundManager, noticeA, noticeB, speechWindow, speechClosed));

private:
    // Sets the panel alpha of popups 11 and 12 whose objects exist.
    void DimListPopups(float alpha);
    // Puts a record closed by a newer popup on top of `displaced`, its older entry dropped.
    void PushDisplaced(PopupRecord* record);
    // Closes every open record of the layer (every one for a negative layer), keepStack false.
    void CloseOpenRecords(int32_t layer);
};
// The behaviour of the quit confirmation (popup 1000): confirm quits the game (the scene manager's
// QuitGame: the request manager reset, then the application's quit), cancel closes only the
// confirmation. On a stage (a scene with the tagged play controller) the popup is the stage's leave
// popup: confirm closes it and suspends the stage (PlayController::Suspend: home, the run kept).
class CloseRelay final : public VexraEngine::MonoBehaviour
{
public:
    void OnQuitClicked();
    void OnCancelClicked();
    CV_CLASS(CloseRelay, VexraEngine::MonoBehaviour, CV_METHODS(OnQuitClicked, OnCancelClicked));
};
}  // namespace Game
