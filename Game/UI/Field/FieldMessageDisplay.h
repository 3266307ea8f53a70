#pragma once
// The field's HUD while a stage is played: the behaviour the play controller drives (through
// IFieldMessages, Game/Flow/Field/FieldMessages.h) and that the field's talk points register their
// characters with (IFieldCharacters, Game/Field/FieldUi.h). It owns every on-screen element of the
// field that is not a popup; it decides nothing about the battle: it takes items from its
// containers (the first inactive child, else a new one from the prefab: a container is a pool
// that only grows), fills, places and animates them, and forwards the presses on its slots and
// buttons to the play controller.
//
// Its sources: FieldMessageDisplay.cpp (set-up, the controls, the menu and auto modes, the party
// slots and their drag, the press tracking and the small handlers), FieldMessageDisplayPanels.cpp
// (the unit detail panel, the message rows, the action icons, the gauge, the banners, the step
// counter, the order strip, the notices and the announcement), FieldMessageDisplayWorld.cpp (the
// items over the world: floating messages, hit numbers, health bars, world labels, markers and the
// cut-ins). Every timed behaviour is a coroutine of the display on the engine's time. Main thread
// only.
//
//     FieldHud (tag "FieldMessage")
//     + Game.FieldMessageDisplay slotPrefab=... slotRoot=... messageRoot=... orderPanel=...
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Field/FieldUi.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/Field/HitNumberIndex.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/AudioClasses.h"

namespace Game
{

class FieldMessageDisplay final : public VexraEngine::MonoBehaviour, public IFieldMessages, public IFieldCharacters
{
public:
    // --- Scene objects and state (the scene's data assigns the prefabs, roots and panels) -------
    VexraEngine::GameObject* slotPrefab = nullptr;
    VexraEngine::GameObject* healthBarPrefab = nullptr;
    VexraEngine::Transform* markerPrefab = nullptr;
    // Children 0 and 1 carry a text mesh each.
    VexraEngine::Transform* worldLabelPrefab = nullptr;
    VexraEngine::GameObject* floatingTextPrefab = nullptr;
    VexraEngine::Transform* hitNumberPrefab = nullptr;
    // Carries a kit panel; hidden on wake.
    VexraEngine::Transform* controlsPanel = nullptr;
    VexraEngine::Transform* healthBarRoot = nullptr;
    VexraEngine::Transform* slotRoot = nullptr;
    VexraEngine::Transform* hitNumberRoot = nullptr;
    VexraEngine::Transform* markerRoot = nullptr;
    VexraEngine::Transform* worldLabelRoot = nullptr;
    VexraEngine::Transform* floatingTextRoot = nullptr;
    // The play controller on the object tagged PlayController::kTag, found on wake.
    PlayController* playController = nullptr;
    VexraEngine::AudioClip* announceClip = nullptr;
    // Carries a kit panel; child 0 holds its label.
    VexraEngine::Transform* announcePanel = nullptr;
    VexraEngine::Transform* actionIconRoot = nullptr;
    VexraEngine::Transform* noticeObject = nullptr;
    VexraEngine::GameObject* actionIconPrefab = nullptr;
    VexraEngine::Transform* messageRoot = nullptr;
    // Child 0 holds the order icons.
    VexraEngine::Transform* orderPanel = nullptr;
    VexraEngine::GameObject* orderIconPrefab = nullptr;
    VexraEngine::GameObject* messageRowPrefab = nullptr;
    // The unit whose messages the rows show (0: none).
    int64_t messageUnitKey = 0;
    // Child 0 carries the renderer that shows the speaker's picture.
    VexraEngine::Transform* messagePortrait = nullptr;
    NGUI::UIProgressBar* gaugeBar = nullptr;
    NGUI::UILabel* stageLabel = nullptr;
    NGUI::UILabel* eventLabel = nullptr;
    // Child 0 carries a press-scale button.
    VexraEngine::Transform* detailPanel = nullptr;
    VexraEngine::Transform* singleCutIn = nullptr;
    VexraEngine::Coroutine* singleCutInRoutine = nullptr;
    VexraEngine::Transform* duoCutIn = nullptr;
    VexraEngine::Coroutine* duoCutInRoutine = nullptr;
    VexraEngine::Coroutine* messageClearRoutine = nullptr;
    // Carries a kit panel; child 0 and child 2 labels, child 1 a sprite.
    VexraEngine::Transform* resultBanner = nullptr;
    bool autoMode = false;
    // Child 0 the step label, child 1 the remaining bar.
    VexraEngine::Transform* stepCounter = nullptr;
    ColorRGBAf allyColour = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    ColorRGBAf enemyColour = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    // The sprite of orderPanel's child kOrderFrameName, found on wake.
    NGUI::UISprite* orderFrame = nullptr;
    bool markerShown = false;
    // The units that have a floating message waiting or playing.
    cv::List<int64_t>* pendingMessageUnits = nullptr;
    // The index of hitNumberRoot's items (made with the display, never replaced).
    HitNumberIndex* hitNumbers = nullptr;

    FieldMessageDisplay();

    // --- Names the scene's objects are found by --------------------------------------------------
    // orderPanel's child whose sprite frames the first order icon; the badge under a slot's child
    // 0; a slot's second button child; an order icon's holder of numbered badges.
    static constexpr const char kOrderFrameName[] = "Frame";
    static constexpr const char kSlotBadgeName[] = "Badge";
    static constexpr const char kSlotActionButtonName[] = "ActionButton";
    static constexpr const char kOrderBadgesName[] = "Badges";
    // The auto-play banner's title (white while the play controller has a result code, red
    // without one) and its text, formatted with the count of engaged enemies.
    static constexpr const char kAutoTitleKey[] = "field_auto_title";
    static constexpr const char kAutoTitleFirstKey[] = "field_auto_title_first";
    static constexpr const char kAutoTextKey[] = "field_auto_text";
    // The column of party slots and the rules of a press on one: a slot dragged more than 200
    // to the right ends the drag; a press held less than 0.3 s that moves no slot is a tap; the
    // slot that follows the pointer is one of at most 4.
    static constexpr int32_t kSlotSpacing = 96;
    static constexpr float kDragRightLimit = 200.0f;
    static constexpr float kTapSeconds = 0.3f;
    static constexpr int32_t kMaxSlots = 4;
    static constexpr float kSlotEaseRate = 10.0f;
    // A press on the action button that moves more than this many pixels along x or y cancels.
    static constexpr float kActionMoveLimit = 60.0f;
    // The controls fade at 3 a second (a third of a second).
    static constexpr int32_t kControlsFadeSpeed = 3;

    // --- Set-up, controls and modes (FieldMessageDisplay.cpp) -------------------------------------
    // Wake: the play controller found by its tag, the controls hidden, world labels drawn over the
    // scene (render queue 4000 on the label prefab's font material), the order frame found, the
    // action press on the detail panel's button. Start: the hub's elements set for the field.
    void Awake();
    void Start();
    static void RefreshPendingIndicator();
    void SetControlsVisible(bool show);
    // While the menu is open the controls, the world labels (always hidden in auto mode) and the
    // hit numbers hide; opening dismisses the popup manager's timed notices and resumes play a
    // frame later unless popup 26 or 66 is open; closing refreshes the pending indicator.
    void SetMenuOpen(bool open);
    void SetAutoMode(bool on);
    // Hides the component's object when it is alive.
    static void HideObject(VexraEngine::Component* component);

    // --- Party slots (FieldMessageDisplay.cpp) ----------------------------------------------------
    // One slot per unit model (a null list does nothing), then the column laid out (also for an
    // empty list). In progress stage 3 the slots take no presses.
    void BuildPartySlots(cv::List<CharacterUnitModel*>* units) override;
    // One more slot unless 4 or more exist (no layout).
    void AddPartySlot(CharacterUnitModel* unit);
    void RefreshPartySlot(BattleUnit* unit);
    void SetSlotBadgesVisible(bool visible);
    // A slot's press (UIPressScaleButton::current is the slot): starts its drag, none in auto mode.
    void OnSlotPressed();
    // The drag of a slot: the others ease to their column heights in the order of their height,
    // the slot follows the pointer through the UI camera until release or until it passes 200 to
    // the right; the children of slotRoot then stand in that order at their heights. No change
    // and a press under 0.3 s opens the unit's detail (popup 2, unless the UI manager shows the
    // unit's entry); a change tells the play controller the slot's new index.
    cv::Coroutine SlotDragSteps(VexraEngine::Transform* slot);

    // --- Presses and small handlers (FieldMessageDisplay.cpp) -------------------------------------
    // The action press: nothing while an action waits; otherwise the unit action begins and the
    // press is watched: moved more than 60 pixels along x or y it cancels the selection, released
    // it confirms the action.
    void OnActionPressed();
    cv::Coroutine ActionPressSteps();
    void CancelSelection();
    void CancelIfAllowed();
    void BeginUnitAction();
    void ConfirmAction();
    void SwitchSceneLight(bool value);
    void OpenPopup26();
    // The controls' menu button: the stage menu (the prefab kStageMenuResource, made beside this
    // display under the interface root at the first press, shown again after) opens and the menu
    // mode starts (SetMenuOpen). A missing prefab is logged and nothing opens.
    static constexpr const char kStageMenuResource[] = "UI/PlayMenu/PlayMenu";
    VexraEngine::Transform* stageMenu = nullptr;
    void OnClickMenu();
    // The stage menu's close (its close button, the back key while it shows): the menu hides and
    // the menu mode ends, so the controls come back and the field takes its touches again. False
    // when the menu is not shown (nothing changes).
    bool CloseStageMenu();
    // CloseStageMenu on the display of the field (none: false).
    static bool CloseStageMenuOnField();
    void OpenPopup23Page2();
    void OpenPopup65InAuto();
    void AcknowledgeUnit(BattleUnit*) {}
    // The battle's other hit hooks on the display of the object tagged "FieldMessage" (none:
    // nothing): PlayActionLink::showMessage shows the hit's number with its four flags in order
    // (red word, grey word A, fast, grey word B); releaseGauge gives the unit's health bar back
    // (a unit without a live one: nothing) and the unit lets go of it.
    static void ShowMessageOnField(BattleUnit* unit, int32_t amount, int32_t redWord, int32_t greyWordA, int32_t fast,
                                   int32_t greyWordB, Vector3f position);
    static void ReleaseGaugeOnField(BattleUnit* unit);
    // The routines the display ran for its presses (counted as they start).
    int32_t dragsStarted = 0;
    int32_t pressesWatched = 0;

    // --- Panels, message rows and counters (FieldMessageDisplayPanels.cpp) ------------------------
    static constexpr const char kDefaultSkillSprite[] = "skill_none";
    static constexpr const char kSkillNameSuffix[] = "_name";
    static constexpr const char kUnitRowName[] = "UnitMessage";
    static constexpr const char kPinnedRowName[] = "PinnedMessage";
    static constexpr const char kGaugeCaptionName[] = "Caption";
    static constexpr const char kGaugeValuePrefix[] = "x";
    static constexpr const char kOrderIconSuffix[] = "_order";
    static constexpr const char kOrderBadgePathSuffix[] = "/Badges";
    static constexpr const char kEventLabelKey[] = "field_event_notice";
    static constexpr const char kStageLabelKey[] = "field_stage_bonus";
    // Message rows stand 90 apart, at most 3 at once; unit messages clear 1.5 s after the last.
    static constexpr int32_t kRowSpacing = 90;
    static constexpr int32_t kMaxRows = 3;
    static constexpr float kMessageClearSeconds = 1.5f;
    static constexpr float kAutoOffClearSeconds = 0.5f;
    static constexpr int32_t kIconSpacing = 90;
    // The order strip: at most 6 icons 50 apart, each sliding up from 50 below for 0.3 s.
    static constexpr int32_t kMaxOrderIcons = 6;
    static constexpr int32_t kOrderSpacing = 50;
    static constexpr float kOrderSlideSeconds = 0.3f;
    static constexpr float kOrderSlideRate = 10.0f;
    static constexpr float kReadyFlashSeconds = 1.5f;

    void HideUnitDetail();
    // Shows the detail panel on the unit's slot (nothing when the unit has lost its slot).
    void ShowUnitDetail(BattleUnit* unit);
    void RefreshUnitDetail(BattleUnit* unit);
    // A row of the unit's message: another unit's (or a kept one) hides the rows first; a fourth
    // row hides the container's first; unless kept the rows clear 1.5 s after the last message.
    void ShowUnitMessage(BattleUnit* unit, cv::Str textA, cv::Str textB, cv::Str spriteName, cv::Str portraitName,
                         bool keep);
    void ShowPinnedMessage(int64_t unitKey, cv::Str textA, cv::Str textB, cv::Str spriteName, cv::Str portraitName,
                           bool force);
    void HidePinnedMessage();
    void ClearMessages();
    // The clearing of the rows after the delay.
    cv::Coroutine MessageClearSteps(float delay);
    void AddActionIcon(cv::Str spriteName, NGUI::EventDelegate::Callback* callback);
    void SetGauge(int32_t value, cv::Str captionKey, int32_t current, int32_t maximum);
    void ShowResultBanner(cv::Str textA, cv::Str textB, ColorRGBAf colour);
    void SetStepCounter(int32_t current, int32_t end);
    void RefreshActionOrder();
    void HideOrderBadge(int64_t unitKey, int32_t number);
    void ShowNotice();
    void HideNotice();
    void RefreshEventLabel();
    void ShowAnnouncement() override;
    cv::Coroutine AnnouncementSteps();
    cv::Coroutine OrderSlideSteps(VexraEngine::Transform* icon, Vector3f target);

    // --- The field's characters (IFieldCharacters) -------------------------------------------------
    cv::List<cv::Str>* names = nullptr;
    cv::List<UiCallback*>* callbacks = nullptr;
    // Registers (or re-registers) a character: its entry's callback list becomes the callback.
    void SetActiveState14(cv::Str characterName, UiCallback* tapCallback) override;
    // A tap on the character's entry; false when no entry has that name.
    bool Tap(cv::Str characterName);

    // --- What a battle's turns show (IFieldMessages) ----------------------------------------------
    // A floating text rises as a floating message over its transform (ShowFloatingMessage, the
    // unit's data its key) and a gauge is a health bar of the pool in the colour, following its
    // transform (its object returned, null without a health-bar root or prefab). Kept as well: the
    // battle state, the turn layout, the banner's texts and whether it shows, the unit whose
    // information shows, the last floating text with its owner, transform and colour, the boss
    // gauge's values, the skill information and whether it shows, the progress; counted: the icon
    // refreshes, the floating texts, the gauges asked for and the event pointer's hides.
    bool battleState = false;
    bool turnHud = false;
    bool bannerShown = false;
    int64_t bannerUnit = 0;
    cv::Str bannerMessage;
    cv::Str bannerName;
    BattleUnit* infoUnit = nullptr;
    int32_t iconRefreshes = 0;
    void ShowBattleState() override { battleState = true; }
    void SetTurnHud(bool on) override { turnHud = on; }
    void ShowTurnBanner(int64_t unitData, cv::Str message, cv::Str name) override;
    void HideTurnBanner() override { bannerShown = false; }
    void ShowUnitInfo(BattleUnit* unit) override { infoUnit = unit; }
    void RefreshEffectIcons() override { ++iconRefreshes; }
    int32_t floatingTexts = 0;
    int64_t floatingUnit = 0;
    VexraEngine::Transform* floatingFollow = nullptr;
    cv::Str floatingText;
    ColorRGBAf floatingColour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool bossGaugeShown = false;
    int64_t bossId = 0;
    cv::Str bossTitle;
    int32_t bossHp = 0, bossMaxHp = 0;
    void ShowFloatingText(int64_t unitData, VexraEngine::Transform* follow, cv::Str text, ColorRGBAf colour) override;
    void SetBossGauge(int64_t id, cv::Str title, int32_t hp, int32_t maxHp) override;
    cv::Str skillTitle, skillText, skillName;
    bool skillInfoShown = false;
    // The skill-information panel (scene settings; none: the texts are only kept): its object,
    // shown while the skill information is visible, and its title, text and name labels, which
    // take the texts each time they are told.
    VexraEngine::GameObject* skillPanel = nullptr;
    NGUI::UILabel* skillTitleLabel = nullptr;
    NGUI::UILabel* skillTextLabel = nullptr;
    NGUI::UILabel* skillNameLabel = nullptr;
    void ShowSkillInfo(cv::Str title, cv::Str text, cv::Str name, bool visible) override;
    int32_t gaugeRequests = 0;
    VexraEngine::Transform* gaugeFollow = nullptr;
    VexraEngine::GameObject* CreateGauge(VexraEngine::Transform* follow, ColorRGBAf colour) override;
    int32_t progressNumber = 0;
    float progressWarning = 0.0f;
    void SetProgress(int32_t number, float warning) override;
    int32_t eventPointerHides = 0;
    void HideEventPointer() override { ++eventPointerHides; }

    // --- The items over the world (FieldMessageDisplayWorld.cpp) ---------------------------------
    // Floating messages, hit numbers and health bars are kit widgets placed by their follow
    // component (UIFollowTargetHud); world labels and markers stand in the world. Each comes from
    // its container's pool: the first inactive child (health bars: the child named kFreeItemName;
    // hit numbers: a free item of hitNumbers, the container's index), else a new copy of the prefab. Each floating message and hit number runs a routine of its own
    // that touches only its item and ends at the next frame once the item is hidden from outside.
    // The units are held by their keys (BattleUnit::GetControllerData), and every followed or
    // marked transform is tested with the engine-object rule, so nothing outlives its unit.
    static constexpr const char16_t kFreeItemName[] = u"FreeItem";
    static constexpr const char16_t kUsedItemName[] = u"UsedItem";
    // The localisation keys of the hit numbers' words: red (critical), grey A (missed), grey B
    // (absorbed).
    static constexpr const char16_t kHitWordRedKey[] = u"hit_word_critical";
    static constexpr const char16_t kHitWordGreyAKey[] = u"hit_word_miss";
    static constexpr const char16_t kHitWordGreyBKey[] = u"hit_word_absorb";
    // The cut-ins' tint colour property, and the resource folder their pictures load from.
    static constexpr const char16_t kCutInTintProperty[] = u"_TintColor";
    static constexpr const char16_t kCutInPicturePrefix[] = u"Textures/CutIn/";
    static constexpr float kFloatingStagger = 0.4f;
    static constexpr float kPopup47Delay = 0.5f;

    // A message rising over the followed transform; messages of one unit follow 0.4 s apart.
    void ShowFloatingMessage(int64_t unitKey, VexraEngine::Transform* follow, cv::Str text, ColorRGBAf colour);
    // The unit's hit number at the world position: the first set flag of red, grey B, grey A picks
    // the word and colour (none: the yellow amount); fast runs three times as quickly; a slow one
    // lifts the unit's number already on screen (its oldest).
    void ShowHitNumber(BattleUnit* unit, int32_t amount, bool redWord, bool greyWordA, bool fast, bool greyWordB,
                       float x, float y, float z);
    // Kind 1 grey word A, 2 red word, 3 fast, 4 grey word B, any other none.
    void ShowHitNumberOfKind(BattleUnit* unit, int32_t amount, int32_t kind, Vector3f position);
    // The floating item named by the id in decimal freed and hidden (none: nothing).
    void ReleaseFloatingItem(int64_t id);
    // A health bar following the target, full, white for an ally and red for an enemy; or its fill
    // in the colour given.
    VexraEngine::Transform* AttachHealthBar(VexraEngine::Transform* target, bool ally);
    VexraEngine::Transform* AttachHealthBarColoured(VexraEngine::Transform* target, ColorRGBAf colour);
    void ReleaseHealthBar(VexraEngine::Transform* bar);
    // A label in the world: the localised key as its main text (the label named by the key), the
    // sub-text as it is (hidden when empty).
    VexraEngine::Transform* ShowWorldLabel(cv::Str key, cv::Str subText, Vector3f position, ColorRGBAf colour,
                                           ColorRGBAf subColour);
    // Every label's main text localised again from its name, hidden labels included.
    void RelocaliseWorldLabels();
    void HideWorldLabels();
    // A marker `height` over the target (null or destroyed: nothing).
    void ShowTargetMarker(VexraEngine::Transform* target, float height);
    void HideTargetMarkers();
    // The cut-ins of one and of two pictures (loaded by name from kCutInPicturePrefix; a picture
    // that loads nothing: nothing happens). A new cut-in of a kind stops the running one of it.
    void PlaySingleCutIn(cv::Str pictureName);
    void PlayDuoCutIn(cv::Str pictureA, cv::Str pictureB);
    // A routine for the caller to start: popup 47 after kPopup47Delay seconds.
    System::Collections::IEnumerator* CreateDelayedPopup47Routine();
    // The display on the object tagged "FieldMessage" (null: none), and the battle's hooks on it
    // (PlayActionLink::showNumber: the hit's number; showOverkill: the shaking notice).
    static FieldMessageDisplay* FindOnField();
    static void ShowNumberOnField(BattleUnit* unit, int32_t amount, int32_t style, Vector3f position);
    static void ShowOverkillOnField(BattleUnit* unit);

    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(FieldMessageDisplay, VexraEngine::MonoBehaviour, CV_INTERFACES(IFieldMessages, IFieldCharacters),
             CV_SERIALIZED(slotPrefab, healthBarPrefab, markerPrefab, worldLabelPrefab, floatingTextPrefab,
                           hitNumberPrefab, controlsPanel, healthBarRoot, slotRoot, hitNumberRoot, markerRoot,
                           worldLabelRoot, floatingTextRoot),
             CV_NONSERIALIZED(playController),
             CV_SERIALIZED(announceClip, announcePanel, actionIconRoot, noticeObject, actionIconPrefab, messageRoot,
                           orderPanel, orderIconPrefab, messageRowPrefab),
             CV_NONSERIALIZED(messageUnitKey),
             CV_SERIALIZED(messagePortrait, gaugeBar, stageLabel, eventLabel, detailPanel, singleCutIn),
             CV_NONSERIALIZED(singleCutInRoutine), CV_SERIALIZED(duoCutIn),
             CV_NONSERIALIZED(duoCutInRoutine, messageClearRoutine), CV_SERIALIZED(resultBanner),
             CV_NONSERIALIZED(autoMode), CV_SERIALIZED(stepCounter),
             CV_NONSERIALIZED(allyColour, enemyColour, orderFrame, markerShown, pendingMessageUnits),
             CV_NONSERIALIZED(names, callbacks, battleState, turnHud, bannerShown, bannerUnit, bannerMessage, bannerName,
                              infoUnit, iconRefreshes),
             CV_NONSERIALIZED(floatingTexts, floatingUnit, floatingFollow, floatingText, floatingColour, bossGaugeShown,
                              bossId, bossTitle, bossHp, bossMaxHp, skillTitle, skillText, skillName, skillInfoShown),
             CV_SERIALIZED(skillPanel, skillTitleLabel, skillTextLabel, skillNameLabel),
             CV_NONSERIALIZED(gaugeRequests, gaugeFollow, progressNumber, progressWarning, eventPointerHides),
             CV_NONSERIALIZED(dragsStarted, pressesWatched), CV_NONSERIALIZED(hitNumbers), CV_NONSERIALIZED(stageMenu),
             CV_METHODS(Awake, Start, SetControlsVisible, SetMenuOpen, SetAutoMode, OnSlotPressed, OnActionPressed,
                        CancelSelection, CancelIfAllowed, BeginUnitAction, ConfirmAction, SwitchSceneLight,
                        SetSlotBadgesVisible, OpenPopup26, OnClickMenu, OpenPopup23Page2, OpenPopup65InAuto, HideNotice));
};

// Registers the display (the game's registration calls it with the UI's classes).
void RegisterFieldDisplayClasses(cv::Image* image);
}  // namespace Game
