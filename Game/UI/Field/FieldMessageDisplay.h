#pragma once
// The field's HUD while a stage is played: the behaviour the play controller drives (through
// IFieldMessages, Game/Flow/FieldMessages.h) and that the field's talk points register their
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
#include "Game/Flow/FieldMessages.h"
#include "Game/Flow/PlayController.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineClasses.h"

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

    FieldMessageDisplay();

    // --- The field's characters (IFieldCharacters) -------------------------------------------------
    cv::List<cv::Str>* names = nullptr;
    cv::List<UiCallback*>* callbacks = nullptr;
    // Registers (or re-registers) a character: its entry's callback list becomes the callback.
    void SetActiveState14(cv::Str characterName, UiCallback* tapCallback) override;
    // A tap on the character's entry; false when no entry has that name.
    bool Tap(cv::Str characterName);

    // --- What a battle's turns show (IFieldMessages): kept, not drawn -----------------------------
    // The battle state, the turn layout, the banner's texts and whether it shows, the unit whose
    // information shows, the last floating text with its owner, transform and colour, the boss
    // gauge's values, the skill information and whether it shows, the progress; counted: the icon
    // refreshes, the floating texts, the gauges asked for (none is made) and the event pointer's
    // hides.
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
    // its container's pool: the first inactive child (health bars: the child named kFreeItemName),
    // else a new copy of the prefab. Each floating message and hit number runs a routine of its own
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
    // the word and colour (none: the yellow amount); fast runs three times as quickly.
    void ShowHitNumber(BattleUnit* unit, int32_t amount, bool redWord, bool greyWordA, bool fast, bool greyWordB,
                       float x, float y, float z);
    // Kind 1 grey word A, 2 red word, 3 fast, 4 grey word B, any other none.
    void ShowHitNumberOfKind(BattleUnit* unit, int32_t amount, int32_t kind, Vector3f position);
    // The floating item named by the id in decimal freed and hidden (none: nothing).
    void ReleaseFloatingItem(int64_t id);
    // A health bar following the target, full, white for an ally and red for an enemy.
    VexraEngine::Transform* AttachHealthBar(VexraEngine::Transform* target, bool ally);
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
    // The battle's hooks (PlayActionLink::showNumber): the number of the field's display, if any.
    static void ShowNumberOnField(BattleUnit* unit, int32_t amount, int32_t style, Vector3f position);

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
             CV_NONSERIALIZED(gaugeRequests, gaugeFollow, progressNumber, progressWarning, eventPointerHides));
};

// Registers the display (the game's registration calls it with the UI's classes).
void RegisterFieldDisplayClasses(cv::Image* image);
}  // namespace Game
