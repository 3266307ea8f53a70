#pragma once
// Popup 5: the area select screen. One horizontal list of areas centred on the selected one, in
// one of two modes (AreaSelectRules): mode 1 the main areas (1 to 20, cleared count from the area
// prize boxes), mode 0 the special areas (1001 to 1015, the local story progress); offline it is
// always mode 0. The list opens centred on the last main area entered (the player preference
// AreaSelectRules::kLastAreaKey), else on the cleared count; a re-activated screen stays where the
// player left it unless Setup gave an index or the mode was switched.
//
//     PopupManager::GetInstance()->ShowPopup5(1, 3);   // Setup(1, 3), then the popup shows
//
// A tap on a side row centres it; a tap on the centred row checks the area (lock, clear mark,
// leader level, own character, party limit, party order: a message box for each refusal), asks
// for confirmation (mode 1: popup 36, or popup 70 from four units; mode 0 starts at once) and
// starts the area: online through request 1309 (DataRecordSet::StartStage), whose answer starts
// the area run (StartRunOfAnswer) and enters it; offline the area run starts locally
// (AreaRunManager::StartAt) and enters at once. Entering
// stores the last main area, checks every party unit's readiness before anything switches, resets
// the managers, takes the story step of a guided entry (TakeStoryStep: the story's character into
// the party, the story's step stored; no step: nothing is entered), then sets the play mode,
// activates the party, prepares its units and changes to the field scene (kFieldScene). A stage
// the tables cannot build (IsStagePlayable) skips the level and party checks, asks for the server's
// data again and starts served.
//
// Children of the popup's root: 0 the list (UIScrollView), 0 › 0 the rows (UIWrapContent with a
// UICenterOnChild, kListRows rows made from itemPrefab); kTitleName the title label; kBadgeName the
// badge root (mode 1 only). A row: an IntTag (its area number), a UIButton, a UITweener; child 0
// the icon sprite (its child 0 the highlight of the centred row); kLockName, kRequirementName (child
// 0 a label), kClearName, kCostName (with a label), kNameName and kInfoName labels. headerRoot: child
// 0 the switch's label, child 1 its sprite. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class AreaRecord;
class ServerRequest;
class StageRecord;

class AreaSelectScreen final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 5;
    static constexpr const char16_t kSetupCall[] = u"AreaSelectScreen.Setup";
    static constexpr const char16_t kTitleName[] = u"Title";
    static constexpr const char16_t kBadgeName[] = u"Badge";
    static constexpr const char16_t kLockName[] = u"Lock";
    static constexpr const char16_t kRequirementName[] = u"Requirement";
    static constexpr const char16_t kClearName[] = u"Clear";
    static constexpr const char16_t kCostName[] = u"Cost";
    static constexpr const char16_t kNameName[] = u"Name";
    static constexpr const char16_t kInfoName[] = u"Info";
    // The sprites (of the hub's atlas): a main row's icon, a special row's (both followed by a
    // number), a locked special row's; the switch's sprite per mode.
    static constexpr const char16_t kMainIconPrefix[] = u"hud_tab_";
    static constexpr const char16_t kSpecialIconPrefix[] = u"hub_page_";
    static constexpr const char16_t kLockedIcon[] = u"hub_page_locked";
    static constexpr const char16_t kSwitchSpriteMain[] = u"GemIcon";
    static constexpr const char16_t kSwitchSpriteSpecial[] = u"CoinIcon";
    // The localisation keys (a name key is kNamePrefix followed by the row's sub-number).
    static constexpr const char16_t kNamePrefix[] = u"area_name_";
    static constexpr const char16_t kMainTitleKey[] = u"area_select_title_main";
    static constexpr const char16_t kSpecialTitleKey[] = u"area_select_title_special";
    static constexpr const char16_t kMainSwitchKey[] = u"area_select_switch_to_special";
    static constexpr const char16_t kSpecialSwitchKey[] = u"area_select_switch_to_main";
    static constexpr const char16_t kRequirementKey[] = u"area_select_required_level";
    static constexpr const char16_t kPartyLimitKey[] = u"area_select_party_limit";
    static constexpr const char16_t kNumberKey[] = u"area_select_number";
    static constexpr const char16_t kGroupCaptionKey[] = u"area_select_group";
    static constexpr const char16_t kInfoSeparator[] = u" ";
    static constexpr const char16_t kOfflineKey[] = u"area_select_offline";
    static constexpr const char16_t kLockedKey[] = u"area_select_locked";
    static constexpr const char16_t kNotYetKey[] = u"area_select_not_yet";
    static constexpr const char16_t kClearedKey[] = u"area_select_cleared";
    static constexpr const char16_t kLevelMessageKey[] = u"area_select_level_message";
    static constexpr const char16_t kLevelCaptionKey[] = u"area_select_level_caption";
    static constexpr const char16_t kOwnCharacterKey[] = u"area_select_own_character";
    static constexpr const char16_t kPartyLimitMessageKey[] = u"area_select_party_limit_message";
    static constexpr const char16_t kPartyOrderKey[] = u"area_select_party_order";
    static constexpr const char16_t kPartyConfirmKey[] = u"area_select_party_confirm";
    static constexpr const char16_t kPendingPlayKey[] = u"area_select_pending_play";
    static constexpr const char16_t kUnitNotReadyKey[] = u"area_select_unit_not_ready";
    static constexpr const char16_t kStartFailedKey[] = u"area_select_start_failed";
    // The field scene entering an area changes to, the game mode it sets and the profile's state
    // codes a start sets: the scenario's state, in which the scenario player presents the stage's
    // end (it records its step and sends the chapter's result), and the served state, in which the
    // stage itself reports its result and the result popups lay out what it gave.
    static constexpr const char16_t kFieldScene[] = u"Field";
    static constexpr int32_t kPlayMode = 4;
    static constexpr int32_t kPlayableState = 4, kOtherState = 1;
    // The special areas from this number on show the not-yet text while locked.
    static constexpr int32_t kNotYetFrom = 1003;
    // The stored ints reset before an online start.
    static constexpr const char16_t kStartCountKeyA[] = u"area_start_count_a";
    static constexpr const char16_t kStartCountKeyB[] = u"area_start_count_b";
    static constexpr float kSpringStrength = 14.0f;

    VexraEngine::GameObject* itemPrefab = nullptr;
    VexraEngine::Transform* headerRoot = nullptr;
    VexraEngine::Transform* badgeRoot = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    VexraEngine::Transform* centeredItem = nullptr;
    int32_t requiredLevel = 0;
    int32_t pendingIndex = -1;
    int32_t mode = 1;
    int32_t centeredNumber = 0;
    bool centeredOnce = false;
    // An online start sent and not answered yet (a second tap sends nothing).
    bool startPending = false;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(int32_t shownMode, int32_t index);
    void Awake();
    void OnEnable();
    void OnInitializeItem(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void OnCenter(VexraEngine::GameObject* row);
    void OnClickItem();
    void OnClickSwitchMode();
    void OnClickOpen29();
    void CenterOnIndex(int32_t index);
    void ConfirmParty();
    void StartArea();
    // The state code a start sets: the scenario's state only for a playable stage the scenario
    // player guides; every other start, a first play of an area included, is served.
    static int32_t StartState(bool playable, bool guidedPlay);
    // The answer's run record (kRunRecordKey, the JSON of the run's progress record) adopted
    // (AreaRunManager::StartServedRun); an answer without one leaves the run's draw to the game
    // (AreaRunManager::StartAt at the area's first position, as offline). False when the run did
    // not start: the start-failed message then shows and nothing is entered.
    static constexpr char16_t kRunRecordKey[] = u"f1309c";
    static bool StartRunOfAnswer(ServerRequest* request, int32_t areaNo);
    void EnterArea();
    void OpenPopup23();
    // A stage may be played when the tables can build it: a stage id, its area's row and at least
    // one map its map pool draws. Entering a stage that is not playable starts a served play and
    // asks for the server's data again.
    static bool IsStagePlayable(StageRecord* stage);
    // The story step of an entry the scenario player guides (its chapter has rows): the step the
    // chapter's story plays next (SceneObjectController::FindStageStep, 0 when the chapter's story
    // is done), -1 when no story guides the entry.
    static int32_t StoryValue();
    // Puts the roster's unit of the story's character (its asset key) into the current party when
    // no member is of that character: into the first empty slot, else in place of the last member.
    // False (logged) when the key names no character or the roster holds no unit of it.
    static bool EnsureStoryUnit(cv::Str assetKey);
    // With a story: the story's character made sure to be in the party and the story's step stored
    // as the scenario progress; false when the story has no step to play (nothing is entered).
    bool TakeStoryStep();
    // The list's row count and opening index in the current mode.
    void OpeningOf(int32_t& count, int32_t& index) const;

    static AreaRecord* FindArea(int32_t number);
    static StageRecord* FindStageOfArea(int32_t number);

    CV_CLASS(AreaSelectScreen, PopupScreenComponent, CV_SERIALIZED(itemPrefab, headerRoot),
             CV_NONSERIALIZED(badgeRoot, wrapContent, scrollView, centeredItem, requiredLevel, pendingIndex, mode,
                              centeredNumber, centeredOnce, startPending),
             CV_METHODS(Setup, Awake, OnEnable, OnClickItem, OnClickSwitchMode, OnClickOpen29, ConfirmParty, StartArea,
                        EnterArea, OpenPopup23));

private:
    static cv::Coroutine FillRoutine(AreaSelectScreen* screen);
    void ShowTexts();
    void FillMainRow(VexraEngine::Transform* row, int32_t r);
    void FillSpecialRow(VexraEngine::Transform* row, int32_t r);
    void ShowLevelMessage();
    void OnStarted(ServerRequest* request);
    void OnStartFailed(ServerRequest* request);
};

void RegisterAreaSelectClasses(cv::Image* image);
}  // namespace Game
