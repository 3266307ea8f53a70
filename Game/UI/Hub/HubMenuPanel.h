#pragma once
// The home screen's menu: four swipeable pages (0 to 3, children of pagesRoot in order, plus page
// 99 outside the cycle), each with a lock and one action that opens a screen through the popup
// stack; the facility name labels that flash over the hub scene, the speech bubble over one of two
// characters on page 1, the page dots; and the start-up sequence (guided or normal play, the HUD,
// the once-per-process daily checks, the return mode the game flow left), the badges, the guide
// button and the menu hidden while screens cover it.
//
// A page root holds its icon sprite at child 0, its caption label at child 1 and a child named
// kLockChild whose child 0 is the lock text. Labels and dots are pooled: a label or a dot is made
// only when no child can be reused. The two waits are made once on Awake. Main thread only.
//
//     panel->ShowNextPage();          // 3 -> 0, 99 -> 0
//     panel->EnterPage1();            // on page 1: the level check, then popup 74
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Profile/DailyRecords.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class HubMenuPanel final : public VexraEngine::MonoBehaviour
{
public:
    // --- Fixed names -------------------------------------------------------------------------
    static constexpr const char kControllerTag[] = "HubController";
    static constexpr const char kHubSceneTag[] = "HubScene";
    static constexpr const char kGuideParentTag[] = "GuideParent";
    static constexpr const char16_t* kLockChild = u"Lock";
    static constexpr const char16_t* kGuideButtonName = u"GuideButton";
    // The new-content mark of popup 25's button: child 1 of this path under the HUD group.
    static constexpr const char16_t* kNewMarkPath = u"MenuBar/Entry25";
    static constexpr const char16_t* kBubblePrefab = u"UI/Hub/SpeechBubble";
    static constexpr const char16_t* kBubbleKeyPrefix = u"hub_bubble_";
    static constexpr int32_t kBubbleTexts = 8;
    static constexpr const char16_t* kPageSpritePrefix = u"hub_page_";
    static constexpr const char16_t* kLockedSprite = u"hub_page_locked";
    // Lock texts and page-action messages (localisation keys).
    static constexpr const char16_t* kLevelLockKey = u"hub_page_level_lock";
    static constexpr const char16_t* kAreaLockKey = u"hub_page_area_lock";
    static constexpr const char16_t* kLevelButtonKey = u"hub_page_level_button";
    static constexpr const char16_t* kNoUnitsKey = u"hub_no_units";
    static constexpr const char16_t* kUnitAwayKey = u"hub_unit_away";
    static constexpr const char16_t* kPartyRestingKey = u"hub_party_resting";
    static constexpr const char16_t* kPage3BlockedKey = u"hub_page3_blocked";
    static constexpr const char16_t* kPage3AreasKey = u"hub_page3_areas";
    static constexpr const char16_t* kPage99Key = u"hub_page99";
    static constexpr const char16_t* kPromptKey = u"hub_prompt";
    static constexpr const char16_t* kUnitTiredKey = u"hub_unit_tired";
    // Model-table and parameter-store keys.
    static constexpr const char16_t* kPage1LevelKey = u"hub_page1_level";
    static constexpr int32_t kPage1LevelDefault = 20;
    static constexpr const char16_t* kPage2LevelKey = u"hub_page2_level";
    static constexpr const char16_t* kPage3BlockKey = u"hub_page3_block";
    static constexpr const char16_t* kGuideStepKey = u"hub_guide_step";
    static constexpr const char16_t* kTicketNoticeKey = ParameterStore::kTicketNoticeKey;
    // The area category counted by page 3's lock.
    static constexpr int32_t kBoxCategory = 5;
    // Player preferences.
    static constexpr const char kPromptPref[] = "hub_prompt_answered";
    static constexpr const char kDailyDatePref[] = "hub_daily_date";
    static constexpr const char kDailyFlagPref[] = "hub_daily_flag";
    static constexpr const char kReturnModePref[] = "hub_return_mode";
    static constexpr const char kPage0ArgumentPref[] = "hub_page0_argument";
    static constexpr const char kDeviceResumePref[] = "hub_resume";
    static constexpr const char16_t* kPromptAddress = u"https://vexra.example/review";
    static constexpr const char16_t* kNewGameMode = u"Title";
    // The guided-play rows: the scenario step whose scene and command are these.
    static constexpr const char16_t* kGuideSceneKey = u"scene_hub";
    static constexpr const char16_t* kGuideCommand = u"hub_guide";
    static constexpr const char16_t* kGuideHighlightPath = u"Menu/Page0";

    // The UI manager's calls the hub makes that it records until the HUD's named elements land
    // (UIManager::RecordCall; kind 1 on, 0 off).
    static constexpr const char16_t* kMenuLabelsCall = u"HubMenuLabels";
    static constexpr const char16_t* kHudVisibleCall = u"HubHudVisible";
    static constexpr const char16_t* kMenuVisibleCall = u"HubMenuVisible";
    static constexpr const char16_t* kPlayerHeaderCall = u"HubPlayerHeader";
    static constexpr const char16_t* kNoticeStateCall = u"HubNoticeState";
    static constexpr const char16_t* kHubCoveredCall = u"HubCovered";
    static constexpr const char16_t* kHudBadgeCall = u"HubHudBadge2";
    static constexpr const char16_t* kMenuBadgeCall = u"HubMenuBadge";

    static constexpr float kPageOffset = 200.0f;
    static constexpr float kSidePageScale = 0.8f;
    static constexpr float kMarkerHeight = 14.0f;
    static constexpr int32_t kPageCount = 4;
    static constexpr int32_t kOutsidePage = 99;
    static constexpr float kDotSpacing = 32.0f;

    // --- The guide's markers and the buttons a finished guide track unlocks -------------------
    // The tag of the menu's object (the guide finds the menu by it).
    static constexpr const char kMenuTag[] = "HubMenu";
    // A page's button root: this child of the page.
    static constexpr const char16_t* kButtonRootChild = u"Buttons";
    // The main page's children the two tracks unlock, their captions and action numbers, the
    // children the new-feature icon is placed under, and the icon's prefab.
    static constexpr const char16_t* kTrack1Button = u"Buttons/Track1Button";
    static constexpr const char16_t* kTrack2Button = u"Buttons/Track2Button";
    static constexpr const char16_t* kTrack1CaptionKey = u"hub_button_track1";
    static constexpr const char16_t* kTrack2CaptionKey = u"hub_button_track2";
    static constexpr int32_t kTrack1Action = 11;
    static constexpr int32_t kTrack2Action = 12;
    static constexpr const char16_t* kTrack1IconChild = u"Buttons/Track1Button/NewIcon1";
    static constexpr const char16_t* kTrack2IconChild = u"Buttons/Track2Button/NewIcon2";
    static constexpr const char16_t* kNewFeatureIcon = u"UI/Hub/NewFeatureIcon";

    // --- Fields ------------------------------------------------------------------------------
    cv::Ref<VexraEngine::Transform> pagesRoot;
    cv::Ref<VexraEngine::GameObject> hudGroup;
    cv::Ref<VexraEngine::GameObject> labelPrefab;
    cv::Ref<VexraEngine::Transform> labelRoot;
    bool imageEffectsSupported = false;
    cv::Ref<SceneAnimLogic03> hubScene;
    cv::Ref<UiAnimatorBehaviour02> pageBackdrop;
    VexraEngine::WaitForSeconds* shortWait = nullptr;
    VexraEngine::WaitForSeconds* longWait = nullptr;
    int32_t currentPage = 0;
    cv::Ref<VexraEngine::Transform> pageMarker;
    VexraEngine::Coroutine* bubbleRoutine = nullptr;
    cv::Ref<VexraEngine::Transform> speechBubble;
    int32_t bubbleSlot = 0;
    cv::Ref<VexraEngine::Transform> pageDots;
    ColorRGBAf inactiveDotColour = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.3f);
    VexraEngine::Coroutine* labelFlashRoutine = nullptr;
    int32_t labelHoldSeconds = 2;
    bool currentPageLocked = false;
    // The parts hidden while a screen covers home (null while none does), those that were shown
    // when it opened: the HUD group and the HUD's containers under the interface root, and under
    // the name entry the hub's pages, dots, marker, labels and guide markers too; and the cover.
    cv::List<VexraEngine::GameObject*>* hiddenWhileCovered = nullptr;
    int32_t coveredLevel = kUncovered;
    // The guide's markers: their container, the prefab a new one is made from, and the names the
    // player dismissed (a dismissed marker does not show until its dismissal is cleared).
    cv::Ref<VexraEngine::Transform> markerRoot;
    cv::Ref<VexraEngine::GameObject> markerPrefab;
    cv::List<cv::Str>* dismissedMarkers = nullptr;
    // True until the first Start that reaches the daily checks, once per process.
    static inline bool firstVisit = true;
    // Whether the prompt box is due (the UI manager's prompt flag): false once answered.
    static inline bool promptDue = false;

    // --- Engine messages ---------------------------------------------------------------------
    void Awake();
    void Start();

    // --- Pages (HubMenuPanel.cpp) -------------------------------------------------------------
    void ShowNextPage();
    void ShowPreviousPage();
    void GoToPage(int32_t page);
    void ShowPage(int32_t direction);
    void ShowLabels(bool show);
    void Refresh();
    void RefreshPageLocks();
    void RefreshPageLock(int32_t page, VexraEngine::Transform* root);
    void ShowFacilityLabels(bool show);
    void StopSpeechBubble();
    // The next page after `page` and the previous one (the cycle 0-3; page 99 goes to 0 both ways).
    static int32_t NextPage(int32_t page);
    static int32_t PreviousPage(int32_t page);
    // GoToPage's direction from one page to another.
    static int32_t PageDirection(int32_t from, int32_t to);
    // The leader level pages 1 and 2 require.
    static int32_t Page1Level();
    static int32_t Page2Level();
    // Whether page 3's cleared boxes fall short of the category's areas.
    static bool Page3Short();

    // --- Page actions and click handlers (HubMenuActions.cpp) --------------------------------
    void EnterPage0();
    void EnterPage1();
    void EnterPage2();
    void EnterPage3();
    void EnterPage99();
    void OnClickPopup1();
    void OnClickPopup2(int64_t unitId);
    void OnClickPopup3();
    void OnClickPopup6();
    void OnClickPopup7();
    void OnClickPopup21();
    void OnClickPopup23Page0();
    void OnClickPopup23Page1();
    void OnClickPopup23Page2();
    void OnClickPopup23Page3();
    void OnClickPopup25();
    // The notices button: shows the notice list (NoticeListOpener).
    void OnClickNotices();
    void OnClickPopup26();
    void OnClickPopup28();
    void OnClickPopup33();
    void OnClickPopup100();

    // --- Start-up, badges, guide, covered (HubMenuStart.cpp) ---------------------------------
    // A screen over home covers it (checked every frame, whoever opened it): the name entry
    // (popup 10) is a screen of its own, under which the hub and its HUD wait hidden; under any
    // other open popup (the area select, the ticket notice, ...) or a message box (the lost
    // connection's) the HUD waits hidden, the hub's pages showing behind. What a cover hid comes
    // back as it was once it closes.
    static constexpr int32_t kNameEntryPopup = 10;
    static constexpr int32_t kUncovered = 0, kCoveredHud = 1, kCoveredWhole = 2;
    void Update();
    void SetMenuHidden(bool hidden);
    void ShowHud();
    void ShowHud(bool keepParty);
    void SetCameraEffect(bool on);
    static void RefreshMenuBadges();
    // The banner badge from the notices (their download when not loaded for the language): on
    // while one is unread; the last step of RefreshMenuBadges.
    static void RefreshBannerBadge();
    // The answer to the badges' task-list request (kind 5): a list with tasks shows the side
    // menu's badge; a task of status 1 or 2 sets the UI manager's first or second task flag.
    static constexpr int32_t kBadgeTaskKind = 5;
    static void ApplyTaskBadges(cv::List<TaskEntryRecord*>* tasks);
    void CreateGuideButton();
    void OnGuideButtonClick();
    // The daily notice's date number of a local time (year, month and day as yyyyMMdd).
    static int32_t DateNumber(System::DateTime local);

    // --- The guide's operations (HubMenuGuide.cpp) ------------------------------------------
    // Removes the name from the dismissed list; whether it was there.
    bool ClearMarkerDismissal(cv::Str name);
    // show: a marker pointing at the current page's button of that name (nothing when dismissed,
    // or the button is missing or inactive); a free marker is reused, else one is made. Hide with
    // an empty name: every marker; with a name: the marker on that button, and the name is
    // dismissed.
    void SetGuideMarker(bool show, cv::Str name);
    // The main page's button of the track: its caption key and action, and the new-feature icon.
    void PrepareTrack1Button();
    void PrepareTrack2Button();
    // The button root of a page (null when missing) and the current page (the main one outside).
    VexraEngine::Transform* ButtonRoot(VexraEngine::Transform* page);
    VexraEngine::Transform* PageRoot(int32_t page);

    CV_CLASS(HubMenuPanel, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(pagesRoot, hudGroup, labelPrefab, labelRoot, pageMarker, pageDots, markerRoot,
                           markerPrefab),
             CV_NONSERIALIZED(imageEffectsSupported, hubScene, pageBackdrop, shortWait, longWait, currentPage,
                              bubbleRoutine, speechBubble, bubbleSlot, inactiveDotColour, labelFlashRoutine,
                              labelHoldSeconds, currentPageLocked, hiddenWhileCovered, coveredLevel, dismissedMarkers),
             CV_METHODS(Awake, Start, ShowNextPage, ShowPreviousPage, ShowLabels, Refresh, RefreshPageLocks,
                        EnterPage0, EnterPage1, EnterPage2, EnterPage3, EnterPage99, OnClickPopup1, OnClickPopup2,
                        OnClickPopup3, OnClickPopup6, OnClickPopup7, OnClickPopup21, OnClickPopup23Page0,
                        OnClickPopup23Page1, OnClickPopup23Page2, OnClickPopup23Page3, OnClickPopup25, OnClickNotices,
                        OnClickPopup26, OnClickPopup28, OnClickPopup33, OnClickPopup100, SetMenuHidden,
                        SetCameraEffect, CreateGuideButton, OnGuideButtonClick, PrepareTrack1Button,
                        PrepareTrack2Button));

private:
    void PrepareTrackButton(const char16_t* button, const char16_t* captionKey, int32_t action,
                            const char16_t* iconChild);
    // The page's lock mark (null without one).
    static VexraEngine::Transform* LockMark(VexraEngine::Transform* root);
    // The roster's ready units and the party checks of the page actions: true when one stopped.
    bool StopsForNoUnits();
    bool StopsForUnitAway();
    void ShowLevelBox(int32_t level);
    void RunReturnMode();
    void RunDailyChecks();
    void RunNormalStart();
    // The status bar's event state, asked at each start with a ready session: the server's stored
    // parameters (1219: the current event's used count) and the timed rewards' periods (1214,
    // mode 0: the current period's step starts the event count).
    static constexpr int32_t kEventStateMode = 0;
    static void RequestEventState();
    void RunGuidedStart(bool& stop);
    void CheckGuideButton(int32_t guideValue);
};
}  // namespace Game
