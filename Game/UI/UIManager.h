#pragma once
// The UI manager as the player's data reaches it: the reward popup and the short reward notices,
// the redraw of the material counter, the refresh routine, the popup that a granted preset opens
// for its unit, a unit's XP gain and the redraw of what shows a unit's current stat A or B. Until
// the UI layer exists every call is recorded in order (the screens' tests read the record) and
// written to the engine's log. The player's state and the field reach it through
// Game/Player/GameUi.h and Game/Field/FieldUiLink.h (InstallUiHooks, UiHooks.h, sets both). Main
// thread only.
//
//     Game::UIManager::GetInstance()->ShowRewardNotice(20, key, 3);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
// One recorded call: what was asked (one of the UIManager::k... names) and its values.
class UiCall final : public System::Object
{
public:
    cv::Str what;
    int32_t kind = 0;
    cv::Str key;
    int64_t value = 0;
    CV_CLASS(UiCall, System::Object, CV_NONSERIALIZED(what, kind, key, value));
};

// One XP gain shown: the unit, the levels gained, a constant, the progress before and after.
class XpGainRecord final : public System::Object
{
public:
    int64_t unitKey = 0;
    int32_t levels = 0, value = 0;
    float before = 0, after = 0;
    CV_CLASS(XpGainRecord, System::Object, CV_NONSERIALIZED(unitKey, levels, value, before, after));
};

// One download of a localised list file: the path it fetches (which names its language), the URL
// and the requester's callback. A download that a newer one replaced is stopped: its late answer is
// dropped.
class NoticeListDownload final : public System::Object
{
public:
    cv::Str path;
    cv::Str url;
    cv::Delegate<void(bool)>* callback = nullptr;
    bool stopped = false;
    bool answered = false;
    CV_CLASS(NoticeListDownload, System::Object, CV_NONSERIALIZED(path, url, callback, stopped, answered));
};

// Fetches a download's URL (an HTTP GET into memory, with no time-out of its own) and answers it
// once through UIManager::OnNoticeListFetched, on the same or a later frame.
using NoticeListFetcher = void (*)(NoticeListDownload* download);

class UIManager final : public LazySingleton<UIManager>
{
public:
    static constexpr const char16_t* kRewardPopup = u"RewardPopup";
    static constexpr const char16_t* kCloseAllMenus = u"CloseAllMenus";
    static constexpr const char16_t* kRewardNotice = u"RewardNotice";
    static constexpr const char16_t* kMaterialDisplay = u"MaterialDisplay";
    static constexpr const char16_t* kRefreshRoutine = u"RefreshRoutine";
    static constexpr const char16_t* kUpdateRequest = u"UpdateRequest";
    static constexpr const char16_t* kUnitPopup = u"UnitPopup";
    static constexpr const char16_t* kStatAChanged = u"StatAChanged";
    static constexpr const char16_t* kStatBChanged = u"StatBChanged";
    static constexpr const char16_t* kTrackIndicators = u"TrackIndicators";
    static constexpr const char16_t* kTracksToPlay = u"TracksToPlay";
    static constexpr const char16_t* kAutomationResult = u"AutomationResult";
    static constexpr const char16_t* kStepDisplay = u"StepDisplay";
    static constexpr const char16_t* kPointsDisplay = u"PointsDisplay";
    static constexpr const char16_t* kStartBanner = u"StartBanner";
    static constexpr const char16_t* kStopBanner = u"StopBanner";
    static constexpr const char16_t* kBannerText = u"BannerText";
    // A value panel's redraw after an item's use (kind: 1 value A, 2 value B, 3 the lantern count).
    static constexpr const char16_t* kValuePanel = u"ValuePanel";
    // What a popup run switches (kind 1 shown, 0 hidden; the size toggle's value: its help button):
    // the popup button panel, the profile counters, the size toggle, and the side menu closed.
    static constexpr const char16_t* kPopupButtonPanel = u"PopupButtonPanel";
    static constexpr const char16_t* kProfilePanel = u"ProfilePanel";
    static constexpr const char16_t* kSizeToggle = u"SizeToggle";
    static constexpr const char16_t* kSideMenu = u"SideMenu";
    // The two display switches a result popup turns off over the screen (kind 1 on, 0 off): the
    // header's and the timer's.
    static constexpr const char16_t* kHeaderSwitch = u"HeaderSwitch";
    static constexpr const char16_t* kTimerSwitch = u"TimerSwitch";
    // A kit button's press: the click effect (recorded at each spawn) and the click sound
    // (recorded at each press), and the scale of a pressed button.
    static constexpr const char16_t* kClickEffect = u"ClickEffect";
    static constexpr const char16_t* kClickSound = u"ClickSound";
    static constexpr float kPressedScale = 1.05f;
    // The highest kind code that has a notice (codes 0 to 41).
    static constexpr int32_t kLastNoticeKind = 41;

    cv::List<UiCall*>* calls = nullptr;
    // The XP gains shown, in order.
    cv::List<XpGainRecord*>* xpGains = nullptr;
    cv::List<int32_t>* shownTrackIndicators = nullptr;
    // The code and value of each automation result shown, "code:value", in order.
    cv::List<cv::Str>* automationDetails = nullptr;
    cv::Ref<VexraEngine::Transform> interfaceRoot;
    // The heads-up elements by prefab path.
    cv::Dictionary<cv::Str, VexraEngine::Transform*>* elements = nullptr;
    cv::Ref<VexraEngine::Transform> clickEffect;
    // Whether the special entry is on offer now.
    bool specialEntryFlag = false;

    UIManager();
    static UIManager* GetInstance() { return get_Instance(); }

    // The tag of the interface root's object.
    static constexpr const char kRootTag[] = "UIRoot";
    // The interface root: the transform of the object tagged kRootTag, found on first use and
    // kept while it lives; null when there is none (or the tag is not defined).
    VexraEngine::Transform* GetInterfaceRoot();
    // A copy of the prefab at the resource path under the interface root, its local placement
    // kept; null, logged with the path, when there is no root or no such prefab.
    VexraEngine::Transform* CreateUnderRoot(cv::Str prefabPath);
    // A copy of the game object stored at the resource path as a child of parent (the kit's
    // add-child: the parent's layer), at the prefab's local position; null when nothing, or no game
    // object, is stored there.
    static VexraEngine::Transform* LoadChildPrefab(VexraEngine::GameObject* parent, cv::Str path);
    // The heads-up element of the prefab path, made under the interface root on first use and
    // kept while its object lives (an element destroyed with its scene is made again on the next
    // request); null, with the path logged, when the prefab is missing.
    VexraEngine::Transform* GetElement(cv::Str prefabPath);
    // The prefab of the click effect, and its single instance: made at the origin, with no parent,
    // on first use and again once its object is gone; null, with the path logged, when the prefab
    // is missing.
    static constexpr const char kClickEffectPath[] = "UI/ClickEffect";
    VexraEngine::Transform* GetClickEffect();
    // The click effect moved to the world position and its particle system (the first at or below
    // its root) played; nothing without its prefab.
    void SpawnClickEffect(const Vector3f& position);
    // The back key (the popup manager's rules): true when consumed.
    bool HandleBackKey();

    // Opens the reward popup for one granted reward (key: the reward's key, as text).
    void ShowRewardPopup(int32_t kind, System::Object* key, int32_t count);
    // The short notice of a granted reward; kinds outside 0 to 41 are ignored.
    void ShowRewardNotice(int32_t kind, System::Object* key, int32_t count);
    void RefreshMaterialDisplay();
    void StartRefreshRoutine(int32_t value);
    // Asks the screens that show the player's progress to redraw at the next frame.
    void RequestUpdate();
    // Opens a unit's popup (the character detail popup) for the unit key.
    void ShowUnitPopup(int32_t popupId, int64_t unitKey);
    // A unit's XP gain: the levels gained, a constant, the progress before and after.
    void ShowXpGain(int64_t unitKey, int32_t levels, int32_t value, float before, float after);
    // What shows a unit's current stat A (or B) redraws; the unit key is recorded as the value.
    void OnStatAChanged(int64_t unitKey);
    void OnStatBChanged(int64_t unitKey);
    // The running banner: started with its banner value, stopped; a text shown in the banner line.
    void StartBanner(int32_t value);
    void StopBanner();
    void ShowBannerText(cv::Str text);
    // The special entry's name among the server's dated entries.
    static cv::Str SpecialEntryName();
    // Whether start < now < end (Unix milliseconds of the server clock) for the two date texts; a
    // text that is not a date is logged and counts as not active.
    static bool IsActiveNow(cv::Str startText, cv::Str endText, int64_t nowMillis);
    bool get_SpecialEntryFlag() const { return specialEntryFlag; }
    void set_SpecialEntryFlag(bool value) { specialEntryFlag = value; }

    // The track indicators of the play screen: which kinds show one (set by the play screen), their
    // redraw, and the tracks' state handed to the running play.
    bool IsTrackIndicatorShown(int32_t kind) { return shownTrackIndicators->Contains(kind); }
    void SetTrackIndicatorShown(int32_t kind, bool shown);
    void RefreshTrackIndicators();
    void ApplyTracksToPlay();
    // The result of an automatic combine or sale: the action code, a value, the reward kind, key and
    // count (recorded as kind = reward kind, key, value = count; the code and value in detail).
    void ShowAutomationResult(int32_t code, int32_t value, int32_t kind, cv::Str key, int32_t count);
    // The step reward display and the points display redraw.
    void RefreshStepDisplay();
    void RefreshPointsDisplay();
    // The auto-play indicator (which of its two objects shows) and the auto-play routine; the
    // routine is not started while the profile's mode code is 3.
    bool autoIndicator = false;
    bool autoRoutine = false;
    bool IsAutoRoutineRunning() const { return autoRoutine; }
    void SetAutoIndicator(bool on) { autoIndicator = on; }
    void SetAutoRoutine(bool on);

    // The value panels' redraws (kValuePanel), recorded until the panels are built.
    void RefreshValuePanel(int32_t panel) { Record(kValuePanel, panel, nullptr, 0); }
    // The header and its timer are not built: the switches are recorded.
    static void SetHeaderSwitch(bool on) { get_Instance()->Record(kHeaderSwitch, on ? 1 : 0, nullptr, 0); }
    static void SetTimerSwitch(bool on) { get_Instance()->Record(kTimerSwitch, on ? 1 : 0, nullptr, 0); }
    // The localised list of the paged list panel (PagedListPanel.h). LoadNoticeList answers the
    // callback (may be null) with true at once when the list of the player's language is stored;
    // otherwise it stops the running download and fetches the language's file, falling back once
    // to the default language's file when the answer failed, was empty, did not begin with '[',
    // was longer than kMaxNoticeListLength or did not parse; false when that failed too. A list
    // that parses empty is stored and answered true (the requester must not wait for ever).
    static constexpr int64_t kMaxNoticeListLength = 4 * 1024 * 1024;  // UTF-16 units
    NoticeListDownload* noticeListRoutine = nullptr;
    void LoadNoticeList(cv::Delegate<void(bool)>* callback);
    void NoticeListRoutine(cv::Str path, cv::Delegate<void(bool)>* callback);
    void RetryNoticeListWithDefault(cv::Str path, cv::Delegate<void(bool)>* callback);
    // The fetcher's answer to a download: failed, or the downloaded text.
    void OnNoticeListFetched(NoticeListDownload* download, bool failed, cv::Str text);
    // The URL of a path at the server time (the address by the request manager's environment).
    static cv::Str NoticeListUrl(cv::Str path, System::DateTime now);
    // Sets the fetcher (null: none, every download then fails with a logged error).
    static void SetNoticeListFetcher(NoticeListFetcher fetcher);

    // The recorded calls named what (one of the k... names), in order.
    int32_t CountOf(const char16_t* what);
    void ClearCalls() { calls->Clear(); }
    // Records (and logs) a call of the screens that are not built yet.
    void RecordCall(const char16_t* what, int32_t kind, int64_t value) { Record(what, kind, nullptr, value); }
    CV_CLASS(UIManager, LazySingleton<UIManager>,
             CV_NONSERIALIZED(calls, xpGains, shownTrackIndicators, automationDetails, specialEntryFlag, autoIndicator,
                              autoRoutine, interfaceRoot, elements, clickEffect, noticeListRoutine));

private:
    void Record(const char16_t* what, int32_t kind, System::Object* key, int64_t value);
};
}  // namespace Game
