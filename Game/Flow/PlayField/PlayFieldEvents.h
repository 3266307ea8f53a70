#pragma once
// The field events of the play controller: a reached field event's resolution and its requests,
// treasures, the special stage, cell commands and deployments, cell traps, the scene actors, the
// units' model rebuild and the field service panels. The controller owns the state; it calls these.
#include "Game/Flow/Play/PlayLinks.h"
#include "Game/Flow/Play/PlayPart.h"

namespace Game
{
class PlayFieldEvents final : public PlayPart
{
public:
    explicit PlayFieldEvents(PlayController& owner) : PlayPart(owner) {}

    // The field event being approached is entered, and closed with its result (null: none); both
    // are counted (PlayControllerFieldEvents.cpp).
    void EnterFieldEvent();
    void CloseFieldEvent(System::Object* result);
    // --- stage ends and encounters: field events, treasures and their play requests
    // (PlayControllerFieldEvents.cpp) -----------------------------------------------------------
    // A field event reached (EnterFieldEvent) is resolved at once when its kind is 2, else its
    // object leaves the field and, when it is a treasure (its stage object row's type is
    // kChestObjectType, or its name holds kTreasureNamePart), the treasure opens. An event's marker
    // leaves the field when its object is taken (kind 1) or the event closes: through the link's
    // takeObjectAt and removeEvent, else the play's stage field takes the marker at the cell and
    // its object is hidden. ResolveFieldEvent reads the stage object row by the event id (its reward
    // kind name, key3, as a kind code): an item kind with the first storage full or an equipment kind with the
    // second one full shows the storage-full message and stops (the event stays and can be entered
    // again); codes 101 and 102 play the special object sound; code 2 with an offer count above 0
    // offers the video bonus (the bonus pass requests it at once); otherwise the plain request
    // 1400 of kind 2 goes out, whose answer closes the event with the reply and whose failure
    // closes it without one. A treasure sends kind 1 (or offers the bonus, kind 58, when the roll
    // is below the treasure rate); its failure unlocks the input. The rewards come from the
    // answer only (the request's own result handler applies them, each shown as a reward notice).
    // Main thread only.
    //
    //     controller->SetFieldEvent(1, 403001, 7, cell, anchor);
    //     controller->fieldEvents.EnterFieldEvent();     // ... the answer: OnTreasureOpened / CloseFieldEvent
    static constexpr int32_t kFieldEventRequestKind = 2, kTreasureRequestKind = 1, kTreasureBonusRequestKind = 58;
    static constexpr int32_t kHighlightAmount = 80, kCellHighlightAmount = 120, kZoomBack = 30;
    // The first unit's move speed once a field event resolves (units a second).
    static constexpr float kEventMoveSpeed = 2.0f;
    static constexpr char16_t kTreasureNamePart[] = u"Treasure";
    static constexpr char16_t kChestObjectType[] = u"obj_chest";
    static constexpr char16_t kOpeningClip[] = u"open";
    static constexpr char16_t kEventOfferKey[] = u"field_event_offer_count";
    static constexpr char16_t kTreasureOfferKey[] = u"treasure_offer_count";
    static constexpr char16_t kStorageFullKey[] = u"storage_full_message";
    static constexpr char16_t kOfferTextKey[] = u"video_bonus_offer";
    static void SetFieldEventLink(const FieldEventLink& link);
    static const FieldEventLink& GetFieldEventLink();
    bool ResolveFieldEvent();
    bool OpenTreasure();
    void ContinueAfterEvent();
    bool AwaitsFieldEvent();
    bool SendFieldAction(UserValueRecord* record, RequestListener* done, RequestListener* failed);
    void SendPlainFieldEvent();
    // The offer's four texts follow its message in the message box.
    void OfferBonus(cv::Delegate<void()>* requestNow, cv::Delegate<void()>* watch, cv::Delegate<void()>* decline,
                    cv::Str text1, cv::Str text2, cv::Str text3, cv::Str text4);
    void InvokeFieldChanged();
    void StartFieldRoutine();
    // --- field events and scene actors (PlayControllerFieldPlay.cpp, PlayFieldEventsActors.cpp,
    // PlayFieldEventsTraps.cpp) ----------------------------------------------------------------
    // In a special stage (the play records' first value past its limit) a field event sends no
    // request: the four special objects below grant their reward locally (a new local record id of
    // the id kind), the last two also open their event view and suspend the play after 1 s; every
    // other id is only opened and closed.
    static constexpr int32_t kSpecialMaterialEvent = 403286, kSpecialEquipmentEvent = 403287;
    static constexpr int32_t kEventOneViewEvent = 403579, kEventTwoViewEvent = 403580;
    static constexpr int32_t kEventOneView = 31, kEventTwoView = 20;
    static constexpr int32_t kMaterialRewardKind = 40, kEquipmentRewardKind = 30;
    static constexpr int32_t kMaterialIdKind = 9, kEquipmentIdKind = 4;
    static constexpr float kSpecialSuspendDelay = 1.0f;
    static constexpr char16_t kSpecialMaterialKeyA[] = u"material_special_ore";
    static constexpr char16_t kSpecialMaterialKeyB[] = u"material_special_crystal";
    static constexpr char16_t kSpecialMaterialKeyC[] = u"material_special_shard";
    static constexpr char16_t kSpecialEquipmentKey[] = u"special_stage_equipment_key";
    // The offers' texts after the message: the label, and the treasure's bonus row and last text.
    static constexpr char16_t kOfferLabelText[] = u"video_bonus_label";
    static constexpr char16_t kTreasureRateRow[] = u"treasure_offer_rate";
    static constexpr char16_t kTreasureBonusRow[] = u"treasure_offer_bonus";
    static constexpr char16_t kTreasureOfferTail[] = u"video_bonus_tail";
    // The field-event offer's two bonus numbers: at least 1, else the parameter rows below.
    static constexpr const char16_t* kEventBonusRows[] = {u"field_event_bonus_first", u"field_event_bonus_second"};
    static int32_t OfferBonusNumber(int32_t which);
    static void SetFieldPlayLink(const FieldPlayLink& link);
    static const FieldPlayLink& GetFieldPlayLink();
    // The special stage's handling of the current event (ResolveFieldEvent's step in one).
    void ResolveSpecialEvent(StageObjectRecord* row);
    static bool IsSpecialStage();
    // Whether a field object is a treasure: the stage object row of the id is a chest, or the
    // object's name holds kTreasureNamePart.
    static bool IsTreasureObject(int32_t eventId, VexraEngine::Transform* object);
    // The cell commands of a skill run aimed at cells (currentSkillRun, only while a turn runs):
    // a run of the cell targeting takes the field object at the cell (highlighted, its sound, a
    // treasure opened), else its owner's cell target handler performs the command on the target it
    // names and accepts; a run of any other targeting is stepped.
    void ApplyCellCommand(int32_t a, GridCell cell, int32_t b);
    void ApplyCellCommandToCells(int32_t a, cv::List<GridCell>* cells, int32_t b);
    // A unit deployed from the roster onto the field (the next slot); the unit panels are laid out
    // again even when the field cannot place it.
    void DeployUnit(CharacterUnitModel* data);
    // The play's quit: the saved entry cleared, the user options' managers reset, the fade-out,
    // then the leave step (SuspendForExit).
    void LeavePlay();
    // Cell traps: PlaceCellTrap adds an active trap with its marker from the pool under
    // cellTrapParent (the first inactive child, else a new instance of cellTrapPrefab) at the top
    // of the cell's tile; RemoveCellTrap takes the first trap of the cell, hiding its marker for
    // reuse. Markers are never destroyed here, so after warm-up no marker is instantiated
    // (markersMade counts the instances).
    //
    //     controller->fieldEvents.PlaceCellTrap({3, 4}, unit, 1.5f);
    //     controller->fieldEvents.RemoveCellTrap({3, 4});
    void PlaceCellTrap(GridCell cell, BattleUnit* owner, float power);
    void RemoveCellTrap(GridCell cell);
    // Scene actors: the player units on the field, sceneActors (the ones the stage's scripts made)
    // and placedObjects (the stage's other placed objects) searched by actor id or key. A key that
    // holds kPlayerActorMarker is resolved by the profile number (1: kPlayerActorKeyA, 0:
    // kPlayerActorKeyB) for the first two lists; the placed objects are searched by the key as
    // given. The get-or-create forms make a story actor from the character table's row (by id: none
    // without a row; by key: id 0 without one); the destroy forms destroy the found actor's model
    // and drop it from sceneActors (nothing when none is found). A null key finds nothing.
    //
    //     SceneObjectHandle* guide = controller->fieldEvents.GetOrCreateActorByKey(CV_LIT(u"guide"));
    //     controller->fieldEvents.DestroyActorById(guide->actorId);
    static constexpr char16_t kPlayerActorMarker[] = u"{player}";
    static constexpr char16_t kPlayerActorKeyA[] = u"player_actor_first";
    static constexpr char16_t kPlayerActorKeyB[] = u"player_actor_second";
    cv::Str ResolveActorKey(cv::Str key);
    SceneObjectHandle* FindActorById(int32_t id);
    SceneObjectHandle* FindActorByKey(cv::Str key);
    SceneObjectHandle* GetOrCreateActorById(int32_t id);
    SceneObjectHandle* GetOrCreateActorByKey(cv::Str key);
    void DestroyActorById(int32_t id);
    void DestroyActorByKey(cv::Str key);
    // The units of a character (the unit id its controller reports): every player unit refreshed,
    // the ones of the id with their character's weapons, slot skills and stats again.
    void RefreshUnitsOfCharacter(int64_t unitId);
    static constexpr float kRebuildFocusDistance = 5.0f;
    // A player unit's model rebuilt after its character changed (nothing when no player unit has
    // the id): the old model goes, the new one stands where it stood, set up on the field, named by
    // the character's display name (the badge, motion, shadow, class prop, weapons, owner tag,
    // voices and HUD through setUpModel); a selected unit keeps the selection cursor and the
    // camera, and the lead unit is selected again.
    void RebuildUnitModel(int64_t unitId);
    // The first player unit becomes the selected unit (none without units); with light the spot
    // light is switched on for it.
    void SelectLeadUnit(bool light);
    void DrawGizmo();

};
}  // namespace Game
