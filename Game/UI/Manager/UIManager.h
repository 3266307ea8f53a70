#pragma once
// The UI manager as the player's data reaches it: the reward popup and the short reward notices,
// the redraw of the material counter, the refresh routine, the popup that a granted preset opens
// for its unit, a unit's XP gain and the redraw of what shows a unit's current stat A or B. Every
// such call is recorded in order (the screens' tests read the record) and written to the engine's
// log; the play HUD's elements below (unit panels, counters and notices, entry buttons) take the
// XP gain and the stat redraws over in place, the record staying as the tests' view. The player's state and the field reach it through
// Game/Player/Links/GameUi.h and Game/Field/FieldUiLink.h (InstallUiHooks, UiHooks.h, sets both). Main
// thread only.
//
//     Game::UIManager::GetInstance()->ShowRewardNotice(20, key, 3);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/UI/PlayHud/GaugeCountdown.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/CameraClasses.h"

namespace Game
{
class BattleUnit;
class CharacterUnitModel;
class PlayController;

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
// dropped. A download with an answer handler (the notice list's) gets its answer there (failed, the
// text) instead of being read as the paged list.
class NoticeListDownload final : public System::Object
{
public:
    cv::Str path;
    cv::Str url;
    cv::Delegate<void(bool)>* callback = nullptr;
    cv::Delegate<void(bool, cv::Str)>* answer = nullptr;
    bool stopped = false;
    bool answered = false;
    CV_CLASS(NoticeListDownload, System::Object, CV_NONSERIALIZED(path, url, callback, answer, stopped, answered));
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
    // A battle's begin on the field: the field press begun anew (kind 0) and the field panels'
    // mode cleared (kind 0).
    static constexpr const char16_t* kBeginFieldPress = u"BeginFieldPress";
    static constexpr const char16_t* kClearFieldMode = u"ClearFieldMode";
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
    // During a play (user state 3): a track switched on for the play controller (kind: the
    // track's), and the heads-up gauges of both tracks redrawn (kind 0).
    static constexpr const char16_t* kPlayControllerNotice = u"PlayControllerNotice";
    static constexpr const char16_t* kCollectionGauges = u"CollectionGauges";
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
    // The interface's main panel, handed over by the screen that owns it (null until then), and
    // its marker: the object kMarkerName under the panel's child kMarkerHolder. SetMarkerActive
    // shows or hides it while the panel exists; without a panel, a holder or a marker nothing
    // changes.
    cv::Ref<VexraEngine::GameObject> panelObject;
    static constexpr int32_t kMarkerHolder = 5;
    static constexpr const char16_t* kMarkerName = u"Marker";
    void SetMarkerActive(bool active);
    // A copy of the game object stored at the resource path as a child of parent (the kit's
    // add-child: the parent's layer), at the prefab's local position; null when nothing, or no game
    // object, is stored there.
    static VexraEngine::Transform* LoadChildPrefab(VexraEngine::GameObject* parent, cv::Str path);
    // The heads-up element of the prefab path, made under the interface root on first use and
    // kept while its object lives (an element destroyed with its scene is made again on the next
    // request); null, with the path logged, when the prefab is missing.
    VexraEngine::Transform* GetElement(cv::Str prefabPath);
    // GetElement's element, shown (a copy shown again runs its OnEnable); null as GetElement.
    VexraEngine::Transform* ShowMadeElement(cv::Str prefabPath);
    // The element of the prefab path when the UI manager made it and it is still alive; never
    // makes one (null without a UI manager).
    static VexraEngine::Transform* FindMadeElement(cv::Str prefabPath);
    // Whether that element is shown; HideMadeElement hides a shown one and says whether it did.
    static bool IsMadeElementShown(cv::Str prefabPath);
    static bool HideMadeElement(cv::Str prefabPath);

    // --- The focus spotlight (UIManagerFocus.cpp) ------------------------------------------------
    // The mask: child 0 a shade (FocusShade, FocusSpotlight.h) over the window, dark but for a hole
    // its border leaves; child 1 the frame (a kit sprite) shown round the target once the hole has
    // closed on it.
    static constexpr char16_t kFocusMaskPrefab[] = u"UI/Guide/FocusMask";
    // The hole closes at this many interface units a second (along the straight line of the four
    // border values).
    static constexpr float kFocusCloseSpeed = 2000.0f;
    cv::Ref<VexraEngine::Transform> focusMask;
    // The window's size in interface units (the root panel's window size, truncated), read by
    // RefreshWindowSize.
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    VexraEngine::Coroutine* focusRoutine = nullptr;
    PlayRoutine* focusSteps = nullptr;
    // The window size from the root's panel (the screen in the root's units without one; the
    // screen's pixels without a root).
    void RefreshWindowSize();
    // The camera of the interface root's first child; null without one.
    VexraEngine::Camera* GetUICamera();
    // The cached mask, made under the root on first use with its shade sized to the window; null
    // (the prefab's path logged) when it cannot be made.
    VexraEngine::Transform* GetFocusMask();
    // Stops the running focus routine and starts a new one on the scene manager: after a frame the
    // target's box (its box collider's size x the interface scale, truncated, halved by integer
    // division) and its screen point give the hole; the pointer goes beside the target (offsets in
    // half-boxes), the frame is sized to the box at the target and hidden; after the delay (when
    // positive) the mask and the pointer show and the hole closes from the whole window at
    // kFocusCloseSpeed; at the box the frame shows. No mask, or a target without a box collider:
    // nothing visible changes.
    void ShowFocus(VexraEngine::Component* target, VexraEngine::Transform* pointer, float delay, float offsetX,
                   float offsetY);
    // Hides the mask; a running routine goes on unseen.
    void HideFocus();
    static PlayRoutine* FocusRoutine(UIManager* ui, VexraEngine::Component* target, VexraEngine::Transform* pointer,
                                     float delay, float offsetX, float offsetY);

    // --- The guides' pointing (UIManagerFocus.cpp) ---------------------------------------------
    // The guide's pointer box placed beside the target: at the target, moved kPointOffset units
    // toward the screen's middle (against x, along y: the direction the guide manager gives),
    // then as far as it takes to lie inside the interface's window (a target near an edge), and
    // shown; the box pointed last is the pointer HidePointer hides.
    static constexpr float kPointOffset = 60.0f;
    static constexpr char16_t kGuideRootPrefab[] = u"UI/Guide/GuideRoot";
    // The battle's turn banner, made as a heads-up element when the play controller asks for it.
    static constexpr char16_t kTurnBannerPrefab[] = u"UI/Hud/TurnBanner";
    cv::Ref<VexraEngine::Transform> pointerBox;
    void PointAt(VexraEngine::Transform* target, VexraEngine::Transform* box, int32_t x, int32_t y);
    void HidePointer();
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

    // Opens the reward popup for one granted reward (key: the reward's key, as text): the effect
    // popup, then its card (ShowAcquisitionAfterEffect).
    void ShowRewardPopup(int32_t kind, System::Object* key, int32_t count);
    // The short notice of a granted reward, its card in the acquisition row (ShowAcquisition);
    // kinds outside 0 to 41 are ignored.
    void ShowRewardNotice(int32_t kind, System::Object* key, int32_t count);
    void RefreshMaterialDisplay();
    void StartRefreshRoutine(int32_t value);
    // Asks the screens that show the player's progress to redraw at the next frame.
    void RequestUpdate();
    // Opens a unit's popup (the character detail popup) for the unit key.
    void ShowUnitPopup(int32_t popupId, int64_t unitKey);
    // A unit's XP gain: the levels gained, a constant, the progress before and after (recorded in
    // xpGains). In user state 3 the unit's panel shows it (UnitPanels.cpp): the XP group's bar fills
    // from before through a lap per level to after in 0.5 s (OnUnitLevelUp at each lap), its
    // percentage counts up with it, and 2 s later the group fades out; the panels start 0.2 s
    // apart by the unit's stagger index; levels gained recompute and refresh the unit first.
    void ShowXpGain(int64_t unitKey, int32_t levels, int32_t value, float before, float after);
    // A unit's current stat A (or B) changed: recorded (the unit key as the value), then its panel's
    // bar refreshed (RefreshStatABarByData).
    void OnStatAChanged(int64_t unitKey);
    void OnStatBChanged(int64_t unitKey);
    // The running banner of the current timed-reward period: started with the period's step (the
    // event count's refresh on that limit, StartEventCountRefresh), stopped (RemoveEventCount); a
    // text shown in the banner line.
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
    // The player data's names of the auto-play gauge (AutoPlayGauge.cpp): the mode view and the
    // countdown.
    bool IsAutoRoutineRunning() { return IsGaugeRunning(); }
    void SetAutoIndicator(bool on) { SetModeView(on); }
    void SetAutoRoutine(bool on) { SetGaugeRunning(on); }

    // --- The item bar and the item picker (ItemBar.cpp) ----------------------------------------
    // The bar: made in the play scene on first request under the interface root's child
    // kBarContainer from kItemBarPath; three quick slots (the row's children 0 to 2: a button, an
    // IntTag with the slot's item id, child 0 the icon sprite, child 1 the count label), the
    // fixed-item button (row child 3, child 1 its count), the open button (bar child 2) and the
    // picker (found by name: child 0 the grid, whose child 0 is the item template; the selection
    // marker and the slot arrow found by name). A slot shows one item of its type (slot 1 type A,
    // 2 type B, 3 type C), remembered on the device; its tap opens (or closes) its picker and arms
    // the item; while the picker is open a tap on a unit uses one of the armed item on it.
    // Unavailable (null, every operation quiet) while the first record is past its limit or the
    // profile is not in state 3.
    static constexpr const char16_t kItemBarPath[] = u"UI/Hud/ItemBar";
    static constexpr const char kBarContainer[] = "HudBottom";
    static constexpr const char kPickerName[] = "ItemPicker";
    static constexpr const char kSelectionMarkerName[] = "Selection";
    static constexpr const char kSlotArrowName[] = "SlotArrow";
    // The device keys of the slots' items and their defaults.
    static constexpr const char16_t kSlot1Key[] = u"item_bar_slot_1";
    static constexpr const char16_t kSlot2Key[] = u"item_bar_slot_2";
    static constexpr const char16_t kSlot3Key[] = u"item_bar_slot_3";
    static constexpr int32_t kSlot1Default = 203001, kSlot2Default = 203006, kSlot3Default = 203027;
    // The item types of the slots (the item rows' category keys) and of the fixed item.
    static constexpr const char16_t kItemTypeA[] = u"item_category_01";
    static constexpr const char16_t kItemTypeB[] = u"item_category_02";
    static constexpr const char16_t kItemTypeC[] = u"event_d";
    static constexpr const char16_t kItemTypeD[] = u"item_category_06";
    // The localisation keys of the bar's boxes.
    static constexpr const char16_t kPlayBusyKey[] = u"hud_play_busy";
    static constexpr const char16_t kFixedItemConfirmKey[] = u"hud_fixed_item_confirm";
    static constexpr const char16_t kFixedItemNoneKey[] = u"hud_fixed_item_none";
    static constexpr const char16_t kItemPurchaseKey[] = u"hud_item_purchase";
    // The picker's row: items 70 units apart, centred; the slot arrow 52 below the slot.
    static constexpr float kPickerSpacing = 70.0f, kSlotArrowY = -52.0f;
    // The slide: in to y 0 at 1000 units a second, out to y -100 at 500.
    static constexpr float kSlideInSpeed = 1000.0f, kSlideOutSpeed = 500.0f, kSlideOutY = -100.0f;

    cv::Ref<VexraEngine::Transform> itemBar;
    int32_t slot1ItemId = kSlot1Default;
    int32_t slot2ItemId = kSlot2Default;
    int32_t slot3ItemId = kSlot3Default;
    VexraEngine::Coroutine* itemBarSlideRoutine = nullptr;
    int32_t chosenItemId = 0;

    VexraEngine::Transform* GetItemBar();
    void RefreshSlot1() { RefreshSlot(1); }
    void RefreshSlot2() { RefreshSlot(2); }
    void RefreshSlot3() { RefreshSlot(3); }
    void RefreshFixedItemCount();
    void SlideItemBar(bool in);
    void SetItemBarActive(bool active);
    // Opens the slot's picker (0 closes it); nothing off the play scene, for the open slot or
    // without player units.
    void OpenItemPicker(int32_t slot);
    // A tap on a player unit (a battle unit, or its character model) while the picker is open: one
    // of the armed item used on it; false (not handled) while the picker is closed.
    bool UseChosenItemOn(System::Object* unit);
    void OnOpenBarClicked();
    void OnSlot1Clicked() { OnSlotClicked(1); }
    void OnSlot2Clicked() { OnSlotClicked(2); }
    void OnSlot3Clicked() { OnSlotClicked(3); }
    void OnFixedItemClicked();
    void OnPickerItemClicked();
    // The owned count of an item (slot-1 stacks of the id) and its icon's sprite name.
    static int32_t OwnedItemCount(int32_t itemId);
    static cv::Str ItemIconName(int32_t itemId);
    // The slot's item id (1 to 3; 0 for another slot).
    int32_t SlotItemId(int32_t slot) const;

    // --- The auto-play gauge (AutoPlayGauge.cpp) -------------------------------------------------
    // The gauge (kGaugePath under kGaugeContainer): child 0 the button, its child 0 the
    // charges-available object with the count label, its child 1 the no-charges object; child 1's
    // child 0 the state label; the child kGaugeExtraName shown in the normal view only. The stop
    // element (kGaugeStopPath under kBarContainer, in the item bar's place in the mode view): child
    // 0 the progress bar (its child 2 the unlimited marker), the buttons kStopButtonName and
    // kStopButtonSecondName. The countdown drains the stop element's bar in 0.2 s ticks of game
    // time and takes the next charge when one runs out; it runs on the scene manager's object, one
    // at a time (gaugeRoutine), and not at all with the profile's mode code 3 (a full cyan bar with
    // the unlimited marker instead). The charges are the auto-play item count of the server's
    // list (UserOptions: taking one sends its action).
    static constexpr const char16_t kGaugePath[] = u"UI/Hud/Gauge";
    static constexpr const char16_t kGaugeStopPath[] = u"UI/Hud/GaugeStop";
    static constexpr const char kGaugeContainer[] = "HudTop";
    static constexpr const char kGaugeExtraName[] = "GaugeExtra";
    static constexpr const char kStopButtonName[] = "StopButton";
    static constexpr const char kStopButtonSecondName[] = "StopBarButton";
    static constexpr const char16_t kGaugeLabelOnKey[] = u"hud_auto_label_on";
    static constexpr const char16_t kGaugeLabelOffKey[] = u"hud_auto_label_off";
    static constexpr const char16_t kNoModeEntriesKey[] = u"hud_auto_no_entries";
    static constexpr int32_t kGaugeGuideStep = 28;
    static constexpr int32_t kUnlimitedModeCode = 3;
    // Seconds one charge lasts while no stage parameter gives them.
    static constexpr int32_t kDefaultGaugeSeconds = 10;

    cv::Ref<VexraEngine::Transform> gaugeStop;
    cv::Ref<VexraEngine::Transform> gauge;
    // The countdown's state (GaugeCountdown.h: the seconds left of the charge, kept between
    // countdowns, and the seconds a charge lasts), made with the manager's three calls on first use.
    cv::Ref<GaugeCountdown> gaugeCountdown;
    // The running countdown's handle on the scene manager and its steps (finished once it ended by
    // itself).
    VexraEngine::Coroutine* gaugeRoutine = nullptr;
    PlayRoutine* gaugeSteps = nullptr;
    // The countdown stands still while set (its ticks pass without draining).
    bool gaugePaused = false;

    VexraEngine::Transform* GetGauge();
    static bool HasModeEntries();
    void RefreshGaugeCount();
    void SetModeView(bool on);
    VexraEngine::Transform* GetGaugeStop();
    void SetGaugeLabel(bool on);
    void SetGaugeRunning(bool run);
    bool IsGaugeRunning() const;
    void OnGaugeClicked();
    void StopMode();
    // The manager's countdown state: the charge's seconds from the stage parameter, full at first;
    // its calls take the next charge from the options, redraw the count and the mode view, and
    // stop the mode after the last.
    GaugeCountdown* GetGaugeCountdown();
    bool TakeNextGaugeCharge();
    void OnGaugeChargeTaken(bool left);
    void OnGaugeCountdownStopped();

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
    // Hands the download to the fetcher (answered failed, logged, when there is none).
    void StartNoticeListFetch(NoticeListDownload* download);
    // The notice list's download (Notices/NoticeListPanel.h): forgets notices loaded for another
    // language; answers at once when they are loaded, else downloads and parses the language's
    // list; the callback gets true when the list holds at least one notice.
    void FetchBannerState(cv::Delegate<void(bool)>* callback);
    // The URL of a path at the server time (the address by the request manager's environment).
    static cv::Str NoticeListUrl(cv::Str path, System::DateTime now);
    // Sets the fetcher (null: none, every download then fails with a logged error).
    static void SetNoticeListFetcher(NoticeListFetcher fetcher);

    // --- The play scene (UIManagerPlay.cpp) -----------------------------------------------------
    // The play controller: null outside user state 3 (the cache left alone); otherwise the cached
    // one while it lives, else the one on the object tagged PlayController::kTag (null when none).
    cv::Ref<VexraEngine::MonoBehaviour> playController;
    PlayController* GetPlayController();
    // Whether the play scene is busy: only in scene 2 with a play controller, then its busy flag.
    bool IsPlayBusy();
    // A track's switch changed during a play: outside user state 3 nothing; else recorded
    // (kPlayControllerNotice with the track's kind). The heads-up gauges of both tracks redrawn:
    // recorded (kCollectionGauges). Least forms until the play's track effects and the heads-up
    // track gauges are built, which take these calls over.
    void NotifyPlayController(int32_t kind);
    void RefreshCollectionGauges() { Record(kCollectionGauges, 0, nullptr, 0); }

    // --- Unit panels (UnitPanels.cpp) ----------------------------------------------------------
    // Every player unit's panel, kept in step with the unit (the panel belongs to the unit:
    // BattleUnit::hudPanel). The layout from the panel root: an ObjectTag on the root (its target
    // the unit's controller); child 0 the full view (its child 0 the portrait sprite, 1 and 2 the
    // stat A and stat B bars) and child 1 the reduced view; found by name below the root (at any
    // depth): the growth marker, the slot icon holder (its child 0 a sprite), the stat display
    // (its child 0 the stat text label; the item picker switches it), the level-up effect, the XP
    // group (a panel; in it the XP bar, whose child 2 is the percentage label), the flash marker
    // (a panel), the countdown holder of the reduced view (child 0 the fill sprite, child 1 the
    // seconds label) and the level label. The status bar object: its child 0 holds the stat A bar
    // (child 0) and the shield bar (child 1). Every unit operation returns at once for a null unit
    // or a unit without a live panel (the status bar likewise without its object). Controller
    // data is the unit key of the controller (BattleUnit::GetControllerData).
    static constexpr const char16_t* kGrowthMarkerName = u"GrowthMarker";
    static constexpr const char16_t* kSlotIconName = u"SlotIcon";
    static constexpr const char16_t* kStatDisplayName = u"StatDisplay";
    static constexpr const char16_t* kLevelUpEffectName = u"LevelUpEffect";
    static constexpr const char16_t* kXpGroupName = u"XpGroup";
    static constexpr const char16_t* kXpBarName = u"XpBar";
    static constexpr const char16_t* kFlashMarkerName = u"FlashMarker";
    static constexpr const char16_t* kCountdownName = u"Countdown";
    static constexpr const char16_t* kLevelLabelName = u"LevelLabel";
    // The column's spacing and the seconds of a fallen unit's countdown.
    static constexpr int32_t kUnitPanelSpacing = 96;
    static constexpr int32_t kUnitCountdownSeconds = 10;
    // The slot whose item picker is open: 0 closed, 1 to 3 (the item bar sets it). While the
    // picker of slot 1 (2) is open, a stat A (B) bar refresh also writes the unit's stat text.
    int32_t pickerSlot = 0;
    // The stat text of the item picker's stat display: for slot 1 stat A's prefix, the current
    // stat A, the separator, the total (ComputeStatA) and the suffix; for slot 2 stat B's; the
    // empty text for another slot or no model.
    static constexpr const char16_t* kStatAPrefix = u"HP ";
    static constexpr const char16_t* kStatBPrefix = u"SP ";
    static constexpr const char16_t* kStatSeparator = u" / ";
    static constexpr const char16_t* kStatSuffix = u"";
    static cv::Str UnitStatText(CharacterUnitModel* model, int32_t slot);
    // A bar's value for current over maximum as the kit stores the float quotient, without the
    // division by zero: a maximum of 0 gives 0 for a current of 0 or less (not a number, or
    // minus infinity) and 1 above (infinity).
    static float BarRatio(int32_t current, int32_t maximum);
    // The first object named `name` at or below the root, breadth first; null when none.
    static VexraEngine::Transform* FindNamed(VexraEngine::Transform* root, const char16_t* name);

    void AttachUnitPanelByData(VexraEngine::Transform* panel, int64_t data);
    void AttachUnitPanel(VexraEngine::Transform* panel, BattleUnit* unit, int64_t data);
    void ShowFullUnitPanel(BattleUnit* unit);
    void ShowReducedUnitPanel(BattleUnit* unit);
    void RefreshSlotIcon(BattleUnit* unit);
    void RefreshUnitBars(BattleUnit* unit);
    void RefreshStatABar(BattleUnit* unit);
    void RefreshStatBBar(BattleUnit* unit);
    void RefreshStatBar(BattleUnit* unit, int32_t slot);
    void RefreshUnitBarsByData(int64_t data);
    void RefreshStatABarByData(int64_t data);
    void RefreshStatBBarByData(int64_t data);
    void RefreshStatusBar(BattleUnit* unit);
    void RefreshGrowthMarker(BattleUnit* unit);
    void RefreshGrowthMarkerIfActive(BattleUnit* unit);
    void RefreshLevelLabel(BattleUnit* unit);
    // Main units then reserve units (the fallen list) at (0, 96 (total - 1) / 2 - 96 i, 0), the
    // halving in integers; a unit without a live panel keeps its index.
    void LayoutUnitPanels();
    // Every player unit on the field whose roster state is above 0: its flash marker shown at
    // alpha 1 and faded out by the scene manager after 2 s.
    void FlashUnitMarkers();
    // The fallen unit's countdown on the scene manager: its reduced view's holder shown, the
    // seconds from 10 down to 0 with the fill 1 - 0.1 x the seconds, then the label emptied and
    // the play controller's per-unit routine started. Each step waits until the next whole second
    // of the count, so late frames never add up to a skipped second.
    void StartUnitCountdown(BattleUnit* unit);
    // The XP display's lap callback: the level label, the level-up effect, guide step 4 and the
    // bars.
    void OnUnitLevelUp(int64_t data);
    void OnUnitLevelUpLap(System::Object* data, int32_t lapsLeft);
    void IgnoreUnit(System::Object* any) { (void)any; }

    // --- The field HUD's calls (UIManagerField.cpp) ----------------------------------------------
    // The party slots of the field's HUD are the units' panels (the layout above): BindUnitSlot
    // sets the slot's LongTag to the owner key and attaches the slot as the unit's panel
    // (AttachUnitPanel: the unit's slot reference, then filled); BindUnitSlotByOwner finds the
    // unit of the key first (none: nothing); LayoutUnitSlots is LayoutUnitPanels.
    void BindUnitSlot(VexraEngine::Transform* slot, BattleUnit* unit, int64_t ownerKey);
    void BindUnitSlotByOwner(VexraEngine::Transform* slot, int64_t ownerKey);
    void LayoutUnitSlots() { LayoutUnitPanels(); }
    // The hub's header, menu, state view, map view and event button are not built: what the
    // field's HUD switches on them is recorded (kind 1 on, 0 off) and the flags kept; the banner's
    // restart is StartBanner. TryShowUnitEntry asks nothing while the entry flag is clear (false);
    // with it set the request is recorded (the owner key as value) and it answers true.
    static constexpr const char16_t* kMenuVisible = u"MenuVisible";
    static constexpr const char16_t* kPlayerHeader = u"PlayerHeader";
    static constexpr const char16_t* kStateView = u"StateView";
    static constexpr const char16_t* kHudVisible = u"HudVisible";
    static constexpr const char16_t* kCounterLabel = u"CounterLabel";
    static constexpr const char16_t* kAutoLabel = u"AutoLabel";
    static constexpr const char16_t* kNoticeState = u"NoticeState";
    static constexpr const char16_t* kPanelEntryBadge2 = u"PanelEntryBadge2";
    static constexpr const char16_t* kHudHiddenForAuto = u"HudHiddenForAuto";
    static constexpr const char16_t* kMapViewHidden = u"MapViewHidden";
    static constexpr const char16_t* kEventButton = u"EventButton";
    static constexpr const char16_t* kUnitEntry = u"UnitEntry";
    bool menuVisible = false;
    bool hudVisible = false;
    bool hubCovered = false;
    bool unitEntryFlag = false;
    // The menu bar, the HUD (status panel and tab bar) and the header's level and name: made at
    // their first showing and refreshed where the scene holds their containers under the interface
    // root (home's HudStatus, HudMenu, HudMenus); elsewhere only recorded.
    void SetMenuVisible(bool visible);
    void RefreshPlayerHeader();
    void EnsureStateView() { Record(kStateView, 0, nullptr, 0); }
    void SetHudVisible(bool visible);
    // True when the interface root has the named child (quietly: GetContainer logs a missing one).
    bool HasHudContainer(const char* name);
    void RefreshCounterLabel() { Record(kCounterLabel, 0, nullptr, 0); }
    void SetAutoLabel(bool on) { Record(kAutoLabel, on ? 1 : 0, nullptr, 0); }
    // The notice state: whether the first-visit popup is due (its model-table switch
    // "hub_first_visit_popup" on, 1 by default, the request manager signed in, state 10, and the
    // profile's record not in state 2). Kept in noticeDue and shown as the status panel's badge
    // where the scene holds its container (home's); when due the status panel is refreshed too.
    // Recorded (kNoticeState, kind 1 when due).
    bool noticeDue = false;
    static bool IsFirstVisitPopupDue();
    void RefreshNoticeState();
    // The badge of the menu bar's entry 2 (the pending count's), where the scene holds the menu
    // bar's container; elsewhere only recorded (kPanelEntryBadge2, kind 1 on).
    void SetPanelEntryBadge2(bool on);
    // HUD entry 2 is the tab bar's tab 2 (null without a tab bar); its badge the hub list's.
    VexraEngine::Transform* GetHudEntry2() { return GetTab2(); }
    void SetHudEntryBadge2(bool on) { SetTabBadge2(on); }
    void HideHudForAuto(bool hide) { Record(kHudHiddenForAuto, hide ? 1 : 0, nullptr, 0); }
    void SetMapViewHidden(bool hidden) { Record(kMapViewHidden, hidden ? 1 : 0, nullptr, 0); }
    void SetEventButtonVisible(bool visible) { Record(kEventButton, visible ? 1 : 0, nullptr, 0); }
    // The result popups' calls (recorded until the menu's overlay state, its periodic routine and
    // the prompt preference are built): the overlay state (false: the menu under a popup), the
    // periodic routine on or off, the prompt flag read again.
    static constexpr const char16_t* kOverlayMode = u"OverlayMode";
    static constexpr const char16_t* kTickerActive = u"TickerActive";
    static constexpr const char16_t* kPromptFlag = u"PromptFlag";
    void SetOverlayMode(bool on) { Record(kOverlayMode, on ? 1 : 0, nullptr, 0); }
    void SetTickerActive(bool on) { Record(kTickerActive, on ? 1 : 0, nullptr, 0); }
    void ReloadPromptFlag() { Record(kPromptFlag, 0, nullptr, 0); }
    void RestartBannerRoutine(int32_t value) { StartBanner(value); }
    void SetHubCovered(bool covered) { hubCovered = covered; }
    bool TryShowUnitEntry(int64_t ownerKey);

    // --- HUD counters and timed notices (HudCounters.cpp) ---------------------------------------
    // Each element is made from its prefab on first use and cached while it lives; each timed
    // behaviour is one routine on the scene manager whose handle is kept, so a restart stops the
    // running one first. The event count (under the status panel; its button the element's own or
    // the first below it, as for the card counter; child 1 the count label) shows max(limit - used, 0) with the session record's used count, refreshed
    // every 10 s once the session is ready, the scene is 1 or 2 and the progress card is inactive.
    // The card counter (under the status panel; its button, "CounterLabel" the "shown / steps"
    // label, "Badge" the new-step badge) and the card notice (under the root; "NoticeButton" its
    // button, child 0 the message label) show the progress card: a step waiting to be seen shows
    // its notice once per count (kept under kCardNoticeKey), after 1 s and any wait for a running
    // play, a busy play scene, a back-key interceptor, a layer-1 popup or a pending guide step 15
    // (tested every 0.2 s), for 6 s. The timed notice (under the root, in scene 2 or 1; child 0 its
    // label) hides 8 s after the latest showing. The status panel: the hub's HUD below.
    static constexpr const char16_t* kStatusPanelPath = u"UI/Hud/StatusPanel";
    static constexpr const char16_t* kEventCountPath = u"UI/Hud/EventCount";
    static constexpr const char16_t* kCardCounterPath = u"UI/Hud/CardCounter";
    static constexpr const char16_t* kCardNoticePath = u"UI/Hud/CardNotice";
    static constexpr const char16_t* kTimedNoticePath = u"UI/Hud/TimedNotice";
    static constexpr const char16_t* kCounterLabelName = u"CounterLabel";
    static constexpr const char16_t* kBadgeName = u"Badge";
    static constexpr const char16_t* kNoticeButtonName = u"NoticeButton";
    static constexpr const char16_t* kCardNoticeKey = u"progress_card_notice_seen";
    static constexpr const char16_t* kEventCountClicked = u"EventCountClicked";
    cv::Ref<VexraEngine::Transform> eventCount;
    int32_t eventCountLimit = 30;
    VexraEngine::Coroutine* eventCountRoutine = nullptr;
    cv::Ref<VexraEngine::Transform> collectionCounter;
    cv::Ref<VexraEngine::Transform> collectionNotice;
    VexraEngine::Coroutine* collectionNoticeRoutine = nullptr;
    cv::Ref<VexraEngine::Transform> timedNotice;
    VexraEngine::Coroutine* timedNoticeRoutine = nullptr;
    VexraEngine::Transform* GetStatusPanel();
    VexraEngine::Transform* GetEventCount();
    void RefreshEventCount(int32_t limit);
    void StartEventCountRefresh(int32_t limit);
    void RemoveEventCount();
    void UpdateEventCountForMenu(bool menuOpen);
    // The event count's click (it opens no popup): recorded (kEventCountClicked).
    void OnEventCountClicked() { Record(kEventCountClicked, 0, nullptr, 0); }
    VexraEngine::Transform* GetCollectionCounter();
    void RefreshCollectionCounter();
    void RefreshCollectionCounterVisibility();
    void UpdateCollectionCounterForMenu(bool menuOpen);
    VexraEngine::Transform* GetCollectionNotice();
    void StartCollectionNotice();
    void OnCollectionCounterClicked();
    void HideCollectionNotice();
    void ShowTimedNotice(cv::Str text);
    void SetGaugePaused(bool paused) { gaugePaused = paused; }
    // The gauge's countdown (GaugeCountdown.h) as a routine: made, not started (SetGaugeRunning
    // starts the manager's own on the scene manager).
    PlayRoutine* GaugeCountdownRoutine(GaugeCountdown* gauge);
    // Whether any of the notice's waits holds now (in their order, each tested while it holds).
    bool CardNoticeMustWait(int32_t& step);

    // --- Collection entry buttons (EntryButtons.cpp) -------------------------------------------
    // The two buttons of the collection entries (types 1 and 2), made once from kEntryButtonsPath
    // under the root's child kEntryAnchorName (none there: logged, null) in user state 3 while the
    // model is enabled. Each button ("Entry1", "Entry2", a kit button) has a "Value" label, a
    // "Fill" bar (value over maximum), a "Colour" sprite (orange while the entry is in effect with
    // a value of 1 or more, else grey) and a "Ready" marker, each name followed by the button's
    // type ("Value1": one prefab file names each object once). At the first making button 1 shows
    // exactly when entry 1 is held and button 2 when entry 2 is; with entry 1 held button 2 moves
    // to (-64, 0, 0), and guide step 30, when pending, is shown on button 1. The buttons' clicks
    // (they open nothing) are recorded as kEntryButtonClicked with the type.
    static constexpr const char16_t* kEntryButtonsPath = u"UI/Hud/EntryButtons";
    static constexpr const char16_t* kEntryAnchorName = u"HudAnchor";
    static constexpr const char16_t* kEntryButton1Name = u"Entry1";
    static constexpr const char16_t* kEntryButton2Name = u"Entry2";
    static constexpr const char16_t* kEntryValueName = u"Value";
    static constexpr const char16_t* kEntryFillName = u"Fill";
    static constexpr const char16_t* kEntryColourName = u"Colour";
    static constexpr const char16_t* kEntryReadyName = u"Ready";
    static constexpr const char16_t* kEntryButtonClicked = u"EntryButtonClicked";
    cv::Ref<VexraEngine::Transform> entryButtons;
    VexraEngine::Transform* GetEntryButtons();
    void RefreshEntryButton(int32_t type);
    void RefreshEntryButtons();
    bool IsEntryButtonShown(int32_t type);
    void ApplyEntryButtons();
    void SetEntryButtonsActive(bool on);
    System::Object* GetEntry2Target();
    void RunPlayModeAction();
    void OnEntryButton1Clicked() { Record(kEntryButtonClicked, 1, nullptr, 0); }
    void OnEntryButton2Clicked() { Record(kEntryButtonClicked, 2, nullptr, 0); }

    // --- Rewards on screen: the acquisition row and the bonus toasts (Acquisition.cpp) ------------
    // The acquisition row: the element of kAcquisitionRowPath (under the interface root, shown
    // while a card is) whose child 0 is the row, the cards its children (pooled: a hidden card is
    // taken again before the prefab kAcquisitionCardPath is copied in). A card: child 0 the icon
    // sprite (its child 0 a particle system played when shown, its child 1 a decoration scaled 3
    // while a popup is open, else 1), child 1 the amount label, child 2 the name label, child 3 the
    // grade badge sprite (empty name: none). Each card glides with the kit's SpringPosition to its
    // place in the centred row (x = (j - (N - 1) / 2) x 100, y 200 over the N shown cards), starts
    // at (0, 150), shows for 1.5 s; cards start at least 0.1 s apart (acquisitionBusy). Currency
    // rewards of kind 1 add onto the last currency card while it shows (no sound, no second card);
    // characters (11 to 15) open popup 18 instead; kinds outside 2, 4, 6, 20, 21, 30, 31, 40, 41
    // show nothing. The sound is the sound manager's first cue, recorded as kAcquisitionSound.
    static constexpr const char16_t kAcquisitionRowPath[] = u"UI/Acquisition/Row";
    static constexpr const char16_t kAcquisitionCardPath[] = u"UI/Acquisition/Card";
    static constexpr const char16_t* kAcquisitionSound = u"AcquisitionSound";
    static constexpr float kAcquisitionSpacing = 100.0f, kAcquisitionRowY = 200.0f, kAcquisitionStartY = 150.0f;
    static constexpr float kAcquisitionSpringStrength = 13.0f;
    // The card's texts: the grade badge's prefix (with the rarity), the amount's prefix, the level's
    // prefix and the flagged piece's fixed text; a piece without its record shows none of them.
    static cv::Str GradeBadgePrefix();
    static cv::Str AcquisitionAmountPrefix();
    static cv::Str AcquisitionLevelPrefix();
    static cv::Str AcquisitionFixedText();
    bool acquisitionBusy = false;
    cv::Ref<VexraEngine::Transform> stackableEntry;
    // Cards copied from the prefab so far (the pool only grows).
    int32_t acquisitionCardsMade = 0;
    void ShowAcquisition(int32_t kind, System::Object* id, int32_t amount);
    // Popup 58 (the effect popup) first; its callback shows the reward.
    void ShowAcquisitionAfterEffect(int32_t kind, System::Object* id, int32_t amount);
    // The row (child 0 of the element); null, logged, without its prefab.
    VexraEngine::Transform* GetAcquisitionRow();
    // Every shown card's spring aimed at its place in the centred row.
    void LayoutAcquisitionRow();
    // Whether the granted rewards' notices (ShowRewardNotice) and popups (ShowRewardPopup, after
    // popup 58) reach the row: an interface root and the row's prefab among the resources (a
    // program without them keeps only the record).
    bool HasAcquisitionRow();

    // The bonus toast and the floating reward icons (BonusToasts.cpp), in user state 3 while the
    // collection model is enabled (the icons also need its entry 2 and the scene object
    // kFloatingRewardTargetName, which their container follows with its UIFollowTargetHud). The
    // toast (kBonusToastPath under the root's child kBonusToastContainer, made hidden): a kit panel
    // whose alpha fades; child 0 the source row, child 1 the reward row, each with child 0 the icon,
    // 1 the grade badge, 2 the text; a kit tween on it is off while the toast is filled and played
    // from the start when it fades in. The source row by kind: 86 a combination recipe (its input
    // item's icon, the input count), 87 an equipment record (its icon, the badge, kToastLevelKey
    // with its level), 88 an item record (its icon, kToastItemKey); any other kind leaves the row as
    // it was. The reward row: the reward's icon, no badge, kToastAmountKey with the amount. Each
    // toast and each icon waits 0.5 s and then 0.5 s for every one waiting at that moment, a newer
    // toast cutting the older one off; the toast fades in at 10 a second, holds 3 s, fades out at 5.
    // An icon (a child of kFloatingRewardsPath's container whose panel alpha is exactly 0, else a
    // copy of child 0: child 0 the icon, child 1 the amount, kFloatingAmountFormat) rises 9 a
    // second to 20 and fades at 2 a second; entries are pooled.
    static constexpr const char16_t kBonusToastPath[] = u"UI/Acquisition/BonusToast";
    static constexpr const char kBonusToastContainer[] = "HudTop";
    static constexpr const char16_t kFloatingRewardsPath[] = u"UI/Acquisition/FloatingRewards";
    static constexpr const char16_t kFloatingRewardTargetName[] = u"RewardSource";
    static constexpr const char16_t kToastLevelKey[] = u"bonus_toast_level";
    static constexpr const char16_t kToastItemKey[] = u"bonus_toast_item";
    static constexpr const char16_t kToastAmountKey[] = u"bonus_toast_amount";
    static constexpr const char16_t kFloatingAmountFormat[] = u"+{0}";
    cv::Ref<VexraEngine::Transform> bonusToast;
    VexraEngine::Coroutine* bonusToastRoutine = nullptr;
    int32_t pendingBonusToasts = 0;
    cv::Ref<VexraEngine::Transform> floatingRewardContainer;
    int32_t pendingFloatingRewards = 0;
    // Floating entries copied so far (the pool only grows).
    int32_t floatingRewardsMade = 0;
    void ShowBonusReward(int32_t sourceKind, int32_t sourceId, int32_t rewardKind, System::Object* rewardId,
                         int32_t amount);
    void QueueBonusToast(int32_t sourceKind, int32_t sourceId, int32_t rewardKind, System::Object* rewardId,
                         int32_t amount);
    void QueueFloatingReward(int32_t rewardKind, System::Object* rewardId, int32_t amount);
    VexraEngine::Transform* GetBonusToast();
    VexraEngine::Transform* GetFloatingRewardContainer();
    // --- The hub's HUD: profile counters, status panel, menu bar, popup-time controls
    // (HubHudPanels.cpp) ----------------------------------------------------------------------------
    // Every element is made on first request and kept while its object lives (made again after a
    // scene change). The profile counters panel (kProfilePanelPath under the root; never in scene
    // 0): the two currency buttons (kCurrencyButton1Name, kCurrencyButton2Name: a kit button at or
    // below each), a spare child nothing uses and the three counter labels. A counter's change
    // shows the panel for 2 s (kept shown while a popup is open) and counts its label from the
    // value last shown to the new one: the old value at once, after 0.2 s to the new over 1 s at
    // scale 1.2 (the scene manager's count-up); a second change restarts the count from the value
    // the first stored. Counter 1 and 2 are the profile's currencies A and B, counter 3 the held
    // record's count (kept when none is held; counted from 0).
    static constexpr const char16_t* kProfilePanelPath = u"UI/Hud/ProfilePanel";
    static constexpr const char16_t* kCurrencyButton1Name = u"CurrencyButton1";
    static constexpr const char16_t* kCurrencyButton2Name = u"CurrencyButton2";
    static constexpr const char16_t* kProfileSpareName = u"ProfileSpare";
    static constexpr const char16_t* kCounter1LabelName = u"Counter1Label";
    static constexpr const char16_t* kCounter2LabelName = u"Counter2Label";
    static constexpr const char16_t* kCounter3LabelName = u"Counter3Label";
    static constexpr float kCounterDelay = 0.2f, kCounterDuration = 1.0f, kProfileShowSeconds = 2.0f;
    int32_t counter1Value = 0;
    int32_t counter2Value = 0;
    int32_t counter3Value = 0;
    cv::Ref<VexraEngine::Transform> profilePanel;
    VexraEngine::Coroutine* profileShowRoutine = nullptr;
    VexraEngine::Coroutine* counter1Routine = nullptr;
    VexraEngine::Coroutine* counter2Routine = nullptr;
    VexraEngine::Coroutine* counter3Routine = nullptr;
    VexraEngine::Transform* GetProfilePanel();
    void ShowProfilePanel(bool show);
    void RefreshProfileCounters();
    void AnimateCounter1() { AnimateCounter(1); }
    void AnimateCounter2() { AnimateCounter(2); }
    void AnimateCounter3() { AnimateCounter(3); }
    void AnimateCounter(int32_t counter);
    // The currency handlers, shared with the shortage boxes: the shop (popup 100) on its first or
    // second page.
    void OnCurrency1Clicked();
    void OnCurrency2Clicked();

    // The status panel (kStatusPanelPath under the root's child kStatusContainer; none until the
    // session is ready): a kit button at or below the root, child 0 the level label, child 1's
    // child 0 the XP fill sprite, child 2 the profile text label, the badge child kStatusBadgeName.
    // The menu bar (kMenuBarPath under kMenuContainer): entries 0 to 5, each with a kit button and
    // a badge child kBadgeName; entry 2's marker kMenuMarkerName; entry 3 the progress holder (child
    // 0 the percentage label, child 1 shown while progress is above 0, child 2 a particle system).
    // Entries 1 and 2 are off until the session is ready; user state 2 shows entries 4 and 5 in
    // place of 3. The active entries stand in a centred column 90 apart, the first the lowest, by
    // their count (not their child index). The size toggle (kSizeTogglePath under the root): child
    // 0 the help button (popup 999), child 1 the size button, its child 0 the state sprite
    // (kSizeSpritePrefix and the setting). The popup button panel (kPopupButtonPanelPath under the
    // root): child 0 its button.
    static constexpr const char kStatusContainer[] = "HudStatus";
    static constexpr const char kMenuContainer[] = "HudMenu";
    static constexpr const char16_t* kMenuBarPath = u"UI/Hud/MenuBar";
    static constexpr const char16_t* kSizeTogglePath = u"UI/Hud/SizeToggle";
    static constexpr const char16_t* kPopupButtonPanelPath = u"UI/Hud/PopupButtonPanel";
    static constexpr const char16_t* kStatusBadgeName = u"StatusBadge";
    static constexpr const char16_t* kMenuMarkerName = u"MenuMarker";
    static constexpr const char16_t* kSizeSpritePrefix = u"ui_size_";
    // The stage parameter of the progress goal and the format of the percentage (the percent
    // rounded to a whole number; 0 for a goal of 0 or less).
    static constexpr const char16_t* kProgressKey = u"hub_progress_goal";
    static constexpr const char16_t* kProgressFormat = u"{0}%";
    // What the status panel and the size toggle send by name (no receiver required).
    static constexpr const char16_t* kStatusNotifyMessage = u"OnStatusState2";
    static constexpr const char16_t* kSizeChangedMessage = u"OnUiSizeChanged";
    static constexpr int32_t kMenuSpacing = 90;
    static constexpr const char16_t* kStatusPanelClicked = u"StatusPanelClicked";
    static constexpr const char16_t* kPopupPanelClicked = u"PopupPanelClicked";
    cv::Ref<VexraEngine::Transform> statusPanel;
    cv::Ref<VexraEngine::Transform> menuBar;
    cv::Ref<VexraEngine::Transform> popupButtonPanel;
    cv::Ref<VexraEngine::Transform> sizeToggle;
    VexraEngine::Coroutine* menuProgressRoutine = nullptr;
    void SetStatusPanelHidden(bool hidden);
    void SetTabBarActive(bool active);
    void RefreshStatusPanel();
    void SetStatusBadges(bool on);
    VexraEngine::Transform* GetMenuBar();
    void SetMenuBarActive(bool active);
    VexraEngine::Transform* GetMenuProgressHolder();
    VexraEngine::Transform* GetMenuThirdEntry();
    void ShowMenuProgress(bool celebrate);
    // The percentage text of the progress: the format filled with current / goal x 100.
    static cv::Str MenuProgressText(int32_t current, int32_t goal);
    VexraEngine::Transform* GetSizeToggle();
    void ShowSizeToggle(bool show, bool firstButtonShown);
    void OnSizeToggleClicked();
    VexraEngine::Transform* GetPopupButtonPanel();
    void SetPopupButtonPanelActive(bool active);
    // The status panel's and the popup button panel's clicks (they open nothing):
    // recorded.
    void OnStatusPanelClicked() { Record(kStatusPanelClicked, 0, nullptr, 0); }
    void OnPopupPanelClicked() { Record(kPopupPanelClicked, 0, nullptr, 0); }
    // The menu entries' screens: 0 the unit list (popup 3), 1 the party (6), 2 the inventory (1), 3
    // the missions (15), 4 the shop (100), 5 the events (16).
    void OnMenuEntry0Clicked();
    void OnMenuEntry1Clicked();
    void OnMenuEntry2Clicked();
    void OnMenuEntry3Clicked();
    void OnMenuEntry4Clicked();
    void OnMenuEntry5Clicked();

    // --- The map panel, the banner, the text box and the overlay (HubMapPanel.cpp) ------------
    // The map panel (kMapPanelPath under kMapContainer; only in user state 3): child 0's child 0
    // the generated map (GeneratedTextureView, GeneratedTextureView.h) with its renderer, the
    // button kMapButtonName, the counts kMapCountsName (child 0 the total bar, 1 the current bar,
    // 2 the label). The counts' bars are 11 a count wide (the widget's minimum when larger); once
    // hidden (the linked value 3, or a first record of kind 5) they stay hidden. The banner
    // (kBannerPath under kBannerContainer: child 0 the text label, its child 0 the icon) shows 2 s,
    // a new one replacing the running one; the text box (kTextBoxPath under kStatusContainer: child
    // 0 the label, shown and hidden) shows 3 s, dropped while the session is not ready, the play
    // is busy or the user state is 9, its second '|' segment's kStripPattern removed.
    static constexpr const char kMapContainer[] = "HudMap";
    static constexpr const char kBannerContainer[] = "HudBanner";
    static constexpr const char16_t* kMapPanelPath = u"UI/Hud/MapPanel";
    static constexpr const char16_t* kBannerPath = u"UI/Hud/Banner";
    static constexpr const char16_t* kTextBoxPath = u"UI/Hud/TextBox";
    static constexpr const char16_t* kOverlayPath = u"UI/Hud/Overlay";
    static constexpr const char16_t* kMapButtonName = u"MapButton";
    static constexpr const char16_t* kMapCountsName = u"MapCounts";
    static constexpr const char16_t* kMapCountSeparator = u" / ";
    static constexpr const char16_t* kStripPattern = u"|{0}";
    static constexpr int32_t kMapBarUnit = 11;
    cv::Ref<VexraEngine::Transform> banner;
    cv::Ref<VexraEngine::Transform> textBox;
    cv::Ref<VexraEngine::Transform> mapPanel;
    cv::Ref<VexraEngine::GameObject> overlayObject;
    VexraEngine::Coroutine* bannerRoutine = nullptr;
    VexraEngine::Coroutine* textBoxRoutine = nullptr;
    VexraEngine::Transform* GetMapPanel();
    VexraEngine::Texture* GetMapTexture();
    VexraEngine::Material* ShowMapPanel(float r, float g, float b, float a);
    void SetMapCell(int32_t x, int32_t y, int32_t kind);
    void RefreshMapCounts();
    void SetMapPanelHidden(bool hidden);
    VexraEngine::Transform* GetBanner();
    void ShowBanner(cv::Str key, cv::Str spriteName);
    void ShowBannerFormatted(cv::Str key, System::Object* argument, cv::Str spriteName);
    VexraEngine::Transform* GetTextBox();
    void ShowTextBoxMessage(cv::Str text);
    static cv::Str StripSecondSegment(cv::Str text);
    void SetOverlayObjectActive(bool active);
    // The map button opens the map popup 82.
    void OnMapButtonClicked();

    // --- The side menu, the tab bar, the badges and the small openers (HubMenus.cpp) ----------
    // The side menu (kSideMenuPath under kMenusAnchor): child 0 the list of buttons 0 to 8 (kit
    // buttons), button 0's badge kSideBadgeName, the background sprite kSideBackgroundName. Made
    // once: buttons 5 and 8 off, 7 on while the request manager is unrestricted (its flag, or an
    // environment other than 501 and 502); the active buttons 60 apart downwards from 0, the
    // background 180 wide and 60 a button high. The tab bar (kTabBarPath under kMenusAnchor): 4
    // tabs, 3 in user state 3 unless the stage kind is 1, 64 apart from x 0, child 0 the template
    // the others are copied from; each tab a kit button, child 0 its sprite, the badge kBadgeName.
    static constexpr const char kMenusAnchor[] = "HudMenus";
    static constexpr const char16_t* kSideMenuPath = u"UI/Hud/SideMenu";
    static constexpr const char16_t* kTabBarPath = u"UI/Hud/TabBar";
    static constexpr const char16_t* kSideBadgeName = u"SideBadge";
    static constexpr const char16_t* kSideBackgroundName = u"SideBackground";
    static constexpr const char16_t* kTabSpritePrefix = u"hud_tab_";
    static constexpr const char16_t* kPrefUnsetKey = u"hub_intro_seen";
    static constexpr const char16_t* kFirstLink = u"https://support.example.invalid/vexra-game";
    static constexpr const char16_t* kSecondLink = u"https://www.example.invalid/vexra-game";
    static constexpr int32_t kSideButtonSpacing = 60, kSideMenuWidth = 180, kTabSpacing = 64;
    static constexpr const char16_t* kSideMenuButtonClicked = u"SideMenuButtonClicked";
    static constexpr const char16_t* kTabClicked = u"TabClicked";
    cv::Ref<VexraEngine::Transform> sideMenu;
    cv::Ref<VexraEngine::Transform> tabBar;
    bool sideMenuOpen = false;
    bool sideMenuBadge = false;
    bool prefUnset = false;
    bool hasMarkedEntry = false;
    VexraEngine::Transform* GetSideMenu();
    VexraEngine::Transform* GetTabBar();
    void SetSideMenuOpen(bool open);
    void ToggleSideMenu() { SetSideMenuOpen(!sideMenuOpen); }
    void SetMenuBarBadge2(bool on) { SetElementBadge(GetMenuBar(), 2, on); }
    void SetMenuBarBadge5(bool on) { SetElementBadge(GetMenuBar(), 5, on); }
    void SetTabBadge0(bool on) { SetElementBadge(GetTabBar(), 0, on); }
    void SetTabBadge2(bool on) { SetElementBadge(GetTabBar(), 2, on); }
    void SetTabBadge3(bool on) { SetElementBadge(GetTabBar(), 3, on); }
    void SetSideMenuBadge(bool on);
    // The banner badge: whether the notices hold one not read yet (the hub's badge refresh, from
    // the notice list's download; the list clears it). Kept, and shown as the new mark
    // (kBannerBadgePath) of the notices button in the hub's HUD group (the object tagged
    // kHubMenuTag) while a hub is loaded; a hub loaded later shows the kept flag at its start.
    static constexpr const char kHubMenuTag[] = "HubMenu";
    static constexpr const char16_t* kBannerBadgePath = u"HubHud/MenuBar/EntryNotices/NewMark";
    bool bannerBadge = false;
    void SetBannerBadge(bool on);
    VexraEngine::Transform* GetTab2();
    VexraEngine::Transform* GetMenuBarButton0();
    static void OpenPopup80();
    static void OpenPopup999();
    static void OpenPopup81Mode1();
    static void OpenPopup81Mode2();
    static void OpenExternalLink();
    // The link of a link mode: the first for mode 1, the second for any other.
    static cv::Str ExternalLinkOf(int32_t mode);
    static cv::Str GetIndexText(int32_t index);
    void CheckPrefUnset();
    bool IsPrefUnset() const { return prefUnset; }
    void SetHasMarkedEntry(bool on) { hasMarkedEntry = on; }
    bool HasMarkedEntry() const { return hasMarkedEntry; }
    // The side menu's buttons and the tabs (only their owners are named): recorded
    // (kSideMenuButtonClicked, kTabClicked) with the button's or tab's index; buttons 0, 3, 4, 6
    // and 7 open popups 15, 16, 37, 999 and 80, button 1 the daily reward and task screen
    // (DailyScreenOpener), tabs 1 to 3 popups 3, 7 and the shop (100).
    void OnSideButton0Clicked();
    void OnSideButton1Clicked();
    void OnSideButton2Clicked();
    void OnSideButton3Clicked();
    void OnSideButton4Clicked();
    void OnSideButton6Clicked();
    void OnSideButton7Clicked();
    // Tab 0 opens and closes the side menu.
    void OnTab0Clicked()
    {
        Record(kTabClicked, 0, nullptr, 0);
        ToggleSideMenu();
    }
    void OnTab1Clicked();
    void OnTab2Clicked();
    void OnTab3Clicked();

    // A text of one of the k... names.
    static cv::Str TextOf(const char16_t* text);
    // The recorded calls named what (one of the k... names), in order.
    int32_t CountOf(const char16_t* what);
    void ClearCalls() { calls->Clear(); }
    // The hub's press flag: cleared when a press on the hub's world ends (UiAnimatorBehaviour02).
    static inline bool hubPress = false;
    static void SetHubPress(bool on) { hubPress = on; }
    static bool IsHubPress() { return hubPress; }
    // Records (and logs) a call of the screens that are not built yet.
    void RecordCall(const char16_t* what, int32_t kind, int64_t value) { Record(what, kind, nullptr, value); }

    // --- The daily task lists' new-content flags: the daily screen shows its task tabs' badges
    // while they are set and clears each when its tab is opened (A: task kind 2, tab 2; B: task
    // kind 1, tab 3).
    bool hasNewTasksA = false;
    bool hasNewTasksB = false;

    CV_CLASS(UIManager, LazySingleton<UIManager>,
             CV_NONSERIALIZED(menuVisible, hudVisible, hubCovered, unitEntryFlag, noticeDue),
             CV_NONSERIALIZED(calls, xpGains, shownTrackIndicators, automationDetails, specialEntryFlag,
                              interfaceRoot, elements, clickEffect, noticeListRoutine, panelObject),
             CV_NONSERIALIZED(playController, pickerSlot),
             CV_NONSERIALIZED(focusMask, windowWidth, windowHeight, focusRoutine, focusSteps, pointerBox),
             CV_NONSERIALIZED(itemBar, slot1ItemId, slot2ItemId, slot3ItemId, itemBarSlideRoutine, chosenItemId),
             CV_NONSERIALIZED(gaugeStop, gauge, gaugeCountdown, gaugeRoutine, gaugeSteps, gaugePaused),
             CV_NONSERIALIZED(eventCount, eventCountLimit, eventCountRoutine, collectionCounter, collectionNotice,
                              collectionNoticeRoutine, timedNotice, timedNoticeRoutine, entryButtons),
             CV_NONSERIALIZED(acquisitionBusy, stackableEntry, acquisitionCardsMade, bonusToast, bonusToastRoutine,
                              pendingBonusToasts, floatingRewardContainer, pendingFloatingRewards, floatingRewardsMade),
             CV_NONSERIALIZED(counter1Value, counter2Value, counter3Value, profilePanel, profileShowRoutine,
                              counter1Routine, counter2Routine, counter3Routine, statusPanel, menuBar, popupButtonPanel,
                              sizeToggle, menuProgressRoutine, banner, textBox, mapPanel, overlayObject, bannerRoutine,
                              textBoxRoutine, sideMenu, tabBar, sideMenuOpen, sideMenuBadge, prefUnset, hasMarkedEntry,
                              bannerBadge),
             CV_NONSERIALIZED(hasNewTasksA, hasNewTasksB),
             CV_METHODS(OnCurrency1Clicked, OnCurrency2Clicked, OnStatusPanelClicked, OnPopupPanelClicked,
                        OnSizeToggleClicked, OnMenuEntry0Clicked, OnMenuEntry1Clicked, OnMenuEntry2Clicked,
                        OnMenuEntry3Clicked, OnMenuEntry4Clicked, OnMenuEntry5Clicked, OnMapButtonClicked, ToggleSideMenu,
                        OnSideButton0Clicked, OnSideButton1Clicked, OnSideButton2Clicked, OnSideButton3Clicked,
                        OnSideButton4Clicked, OnSideButton6Clicked, OnSideButton7Clicked, OnTab0Clicked, OnTab1Clicked,
                        OnTab2Clicked, OnTab3Clicked),
             CV_METHODS(OnOpenBarClicked, OnSlot1Clicked, OnSlot2Clicked, OnSlot3Clicked, OnFixedItemClicked,
                        OnPickerItemClicked, OnGaugeClicked, StopMode, TakeNextGaugeCharge, OnGaugeChargeTaken,
                        OnGaugeCountdownStopped));

private:
    void RefreshSlot(int32_t slot);
    void OnSlotClicked(int32_t slot);
    // The item bar's slide body (SlideItemBar starts it).
    cv::Coroutine SlideRoutine(bool in);
    // The picker (null without a bar) and the child of the interface root named name (logged when
    // missing).
    VexraEngine::Transform* GetPicker();
    VexraEngine::Transform* GetContainer(const char* name);
    // A copy of the prefab at the path under the interface root's child named container; null,
    // logged, without the scene manager, the container or the prefab.
    VexraEngine::Transform* MakeInContainer(const char* container, const char16_t* prefabPath);
    // The unit panels' stat displays for the slot (1 or 2: shown with the unit's stat; 0 hidden).
    void ShowUnitStatDisplays(int32_t slot);
    // The fixed item's use (the confirm box's first action).
    void UseFixedItem();
    void Record(const char16_t* what, int32_t kind, System::Object* key, int64_t value);
    // The badge child (kBadgeName) of the element's child index set on or off; nothing without
    // the element or the child.
    static void SetElementBadge(VexraEngine::Transform* element, int32_t index, bool on);
};
}  // namespace Game
