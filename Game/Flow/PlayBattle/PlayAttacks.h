#pragma once
// The attacks of the play controller: an action's resolution and damage, the hit's numbers,
// flashes and reactions, the counter, the unit action sequences, the skill action routines, the
// move, multi-attack and hazard routines, the charge, the knock-back and a unit's defeat and
// removal. The controller owns the state (the counters, the held routines, the unit lists' views).
#include "Game/Flow/Play/PlayLinks.h"
#include "Game/Flow/Play/PlayPart.h"

namespace Game
{
class PlayAttacks final : public PlayPart
{
public:
    explicit PlayAttacks(PlayController& owner) : PlayPart(owner) {}

    // --- Action resolution and damage (PlayControllerDamage.cpp) --------------------------------
    // One unit acts on another: the basic blow or heal (PerformBasicAction), a skill's or a scene
    // object's action (ResolveAction: it always hits), a trap's blow (TriggerCellTraps), and the
    // damage with all that follows (ApplyDamage): the shields absorb first, the rest leaves the hit
    // points, the number shows in its style, the target faces its attacker, a fall raises event 22,
    // ends the play when no player unit is left and is the attacker's kill (overkill: the amount at
    // least the overkill ratio times the maximum hit points of a second-kind unit), and the hit
    // effect plays. Damage is the calculator's float damage truncated toward zero, changed by the
    // target's incoming modifiers in float and truncated again (TruncToInt32). ResolveAction on a
    // target below 1 hit point, a null target, a null attacker or a destroyed target ends quietly
    // with nothing changed; so does PerformBasicAction with no target and no partner or a
    // destroyed target, and ApplyDamage on a destroyed target. Every hit on a player unit updates
    // its HUD panel (PlayActionLink::refreshUnitPanel).
    //
    //     controller->ResolveAction(attacker, target, 1, attacker->CurrentSlot, 0);
    //     controller->attacks.ApplyDamage(1, 12, false, attacker, target, false, false, 0);
    static constexpr int32_t kStyleNormal = 0, kStyleMissed = 1, kStyleCritical = 2, kStyleHalved = 3,
                             kStyleAbsorbed = 4;
    // The basic action's name that heals instead of striking.
    static constexpr char16_t kHealActionName[] = u"heal";
    // The parameter table's overkill ratios of a boss and of any other second-kind unit (no row:
    // no overkill).
    static constexpr char16_t kOverkillBossKey[] = u"overkill_ratio_boss";
    static constexpr char16_t kOverkillKey[] = u"overkill_ratio";
    static constexpr float kShakeStrong = 0.06f, kShakeLight = 0.03f;
    // A blow's camera shake (the scene manager's shake routine: rate, steps, damping) and the hit
    // flash of a unit other than the player's (CreateHitFlashRoutine: its renderer's material lit
    // for this long).
    static constexpr int32_t kShakeRate = 40, kShakeCount = 4;
    static constexpr float kShakeDamping = -0.8f;
    static constexpr float kHitFlashSeconds = 0.14f;
    PlayRoutine* CreateHitFlashRoutine(BattleUnit* unit);
    // A blow's shake of the main camera at the amplitude along x (counted in cameraShakes).
    void ShakeCamera(float amplitude);
    // The hit stop of a blow dealt without a prop (CreateHitStop, started by the controller): an
    // attacker with an animator freezes (animator speed 0) for kHitStopSeconds while the impact
    // effect (impactEffectObject) plays at the point, facing along the attacker model's forward,
    // and the main camera's screen effect is on; then the screen effect goes off, the camera rig
    // narrows the view by one degree and the animator runs at speed 1 again. An attacker without
    // an animator stops nothing. The blow's impact effect (PerformBasicAction's impactEffect) is
    // the effect manager's effect kImpactEffect at the target.
    //
    //     controller->StartCoroutine(controller->CreateHitStop(attacker, hitEffect->get_position()));
    static constexpr float kHitStopSeconds = 0.2f;
    static constexpr int32_t kImpactEffect = 0;
    PlayRoutine* CreateHitStop(BattleUnit* attacker, Vector3f point);
    // The texture flash of a player unit that takes damage (CreateTextureFlash, TextureFlashRoutine):
    // the renderer's material shows unitTextures entry textureIndex (kHitFlashTexture) for
    // kTextureFlashSeconds, then the lit entry (kLitTexture) when the field is lit (lanternLit),
    // else the dark one (kDarkTexture). The textures are a scene setting; without them, or without
    // a live renderer and material, nothing flashes. An index past the array is the caller's fault
    // and raises the index exception. Held as objects, as the ring textures.
    static constexpr float kTextureFlashSeconds = 0.2f;
    static constexpr int32_t kLitTexture = 0, kHitFlashTexture = 2, kDarkTexture = 4;
    PlayRoutine* CreateTextureFlash(BattleUnit* unit, int32_t textureIndex);
    // A skill's charge (StartChargeSequence, the routine of CreateChargeSequence): the timed effects
    // and the unit action machine's current state pause, the unit is marked charging (its blows
    // repeat its last one, RepeatLastHit), it runs toward the first target at kChargeSpeed until it
    // stands within kChargeReach of it (facing it), then plays its charge motion (the slot motion
    // of its current slot) with the targets. When the motion has reached them, the charge ends:
    // the mark is cleared, the machine and the timed effects resume. No targets, or a first target gone, skip the run; no motion ends the charge
    // there. Counted in chargeStarts.
    //
    //     controller->attacks.StartChargeSequence(unit, targets);
    static constexpr float kChargeSpeed = 8.0f, kChargeReach = 1.0f;
    void StartChargeSequence(BattleUnit* unit, cv::List<BattleUnit*>* targets);
    PlayRoutine* CreateChargeSequence(BattleUnit* unit, cv::List<BattleUnit*>* targets);
    // The game bundle's hit, heal and overkill effects (their tones on their audio sources) and the
    // localisation keys of the number styles, by style.
    static constexpr char16_t kHitEffectPath[] = u"Effects/BattleHit";
    static constexpr char16_t kHealEffectPath[] = u"Effects/BattleHeal";
    static constexpr char16_t kOverkillEffectPath[] = u"Effects/BattleOverkill";
    static constexpr const char* kNumberStyleKeys[] = {"battle_number_normal", "battle_number_missed",
                                                       "battle_number_critical", "battle_number_halved",
                                                       "battle_number_absorbed"};
    static int32_t GridDistance(BattleUnit* a, BattleUnit* b);
    void PerformBasicAction(BattleUnit* attacker, BattleUnit* target, bool impactEffect, int32_t type);
    void ApplyDamage(int32_t kind, int32_t amount, bool missed, BattleUnit* attacker, BattleUnit* target, bool critical,
                     bool halve, int32_t type);
    void TriggerCellTraps(BattleUnit* unit);
    // The slot action: a unit's action of a kind at a slot, resolved when its slot motion reaches
    // the target (DeferredResolve: not once the target has left the fight). The unit's body takes
    // material effect 5 first; a unit without a motion at the slot does nothing more.
    //
    //     controller->attacks.PerformSlotAction(unit, target, 1, 2, 0);
    static constexpr int32_t kSlotActionMaterialEffect = 5;
    void PerformSlotAction(BattleUnit* unit, BattleUnit* target, int32_t kind, int32_t slot, int32_t fixedPower);
    // The number over the unit (the field messages, through PlayActionLink), kept in shownNumbers.
    void ShowDamageNumber(BattleUnit* unit, int32_t amount, int32_t style);
    // A message over the unit at its position with its four flags passed on unchanged
    // (PlayActionLink::showMessage).
    void ShowFieldMessageAtUnit(BattleUnit* unit, int32_t amount, int32_t critical, int32_t missed, int32_t halved,
                                int32_t absorbed);
    // A value label over the unit in cyan (the field messages' floating text): the value in the
    // label format (kValueLabelFormat) between the variant's prefix and the common suffix. With the
    // variant set, a boss of the enemy side then refreshes the boss gauge with its id, its name
    // and its hit points and maximum. Nothing without the field messages or a unit.
    //
    //     controller->attacks.ShowValueLabel(unit, true, 12.5f);   // "+12.5%" over the unit, in cyan
    static constexpr char16_t kValueLabelPrefix[] = u"+";
    static constexpr char16_t kValueLabelPrefixOther[] = u"-";
    static constexpr char16_t kValueLabelSuffix[] = u"%";
    static constexpr char16_t kValueLabelFormat[] = u"{0:F1}";
    void ShowValueLabel(BattleUnit* unit, bool variant, float value);
    // The defeat's handling (PlayAttacksUnitEvents.cpp, "Unit events and knock-back" below) and
    // the lost play (PlayControllerTurns.cpp): recorded in defeatedUnits and playLosses; a defeated
    // unit's fallen flag is set, its entry leaves the action sequence's turns, a player unit goes
    // to the fallen units, an enemy leaves both enemy lists and joins the stage's removed enemies
    // (which the turn report names), and it leaves the field. The last argument destroys a unit of
    // the second kind at once (an overkill).
    void OnUnitDefeated(BattleUnit* attacker, BattleUnit* target, int32_t kind, bool overkill);
    // --- Unit action sequences (PlayAttacksSequences.cpp) -------------------------------------
    // Three routines of the routine form (PlayRoutine) that move and animate one unit over frames:
    // the unit action (the unit's range drawn in colour 3, a boss on the enemy side without the
    // cells of pattern 2 around it; it turns to its partner while its attack state plays or for
    // 0.3 s, then strikes it with its basic action when it has a legacy animation and holds while
    // the attack clip plays or for 0.3 s; held in unitActionRoutine, StartUnitAction), the event
    // approach (the unit walks up to 0.8 from the current field event's anchor and enters it; a
    // second approach waits while eventApproachRunning is set; input stays locked) and the walk to
    // the unit's target point (moveTarget, at 5 a second; it stops within one step of the point,
    // then stands, holds and reports its step). A unit's done mark is set when it has no prop
    // object, after the range alone always.
    //
    //     controller->attacks.StartUnitAction(unit, unit->get_Partner());
    //     controller->StartCoroutine(controller->CreateEventApproach(unit));
    //     controller->StartCoroutine(controller->CreateWalkToTarget(unit, 0, onStepDone));
    static constexpr float kTurnHold = 0.3f, kApproachDistance = 0.8f, kApproachSpeed = 4.0f, kWalkSpeed = 5.0f;
    static constexpr int32_t kRangeColour = 3;
    // The two action states an approach plays on an animator, the event kind resolved at once.
    static constexpr char16_t kEventActionState[] = u"EventAction";
    static constexpr char16_t kEventTouchState[] = u"EventTouch";
    static constexpr int32_t kInstantEventKind = 2;
    static constexpr char16_t kHitFallbackClip[] = u"damage";
    // A surviving target's hit reaction: one of the hit clips at random into the slot of entry 0,
    // then the one-shot state (SceneObjectHandle::PlayHitReaction); counted in hitReactions.
    void PlayHitReaction(BattleUnit* target);
    PlayRoutine* CreateUnitActionRoutine(BattleUnit* unit, BattleUnit* partner);
    void StartUnitAction(BattleUnit* unit, BattleUnit* partner);
    PlayRoutine* CreateEventApproach(BattleUnit* unit);
    // onStepDone (may be null) is the step record's report to the battle's step scheduler.
    PlayRoutine* CreateWalkToTarget(BattleUnit* unit, float hold, cv::Delegate<void()>* onStepDone);
    // A unit's walking or standing motion while the play is not paused, for a unit without its own
    // motion driver (an animator): its action flag (walking) with turnRunning as the restart.
    void SetWalkPose(BattleUnit* unit, bool walking);
    // --- Skill action routines and the counter (PlayAttacks.cpp, PlayControllerDamage.cpp)
    // An action's look (ExecuteAction) comes from its slot object's skill visual (SkillVisual,
    // Game/Battle/Flow/BattleCommand.h: SlotVisual; none: the action plays no sound, effect or
    // routine): its sound (PlayActionLink::kSkillSound), its effect on the unit's model, then,
    // unless the action is immediate, its routine: a unit with an animator attacks
    // (CreateAttackRoutine with the visual's clip key and partner flag), a legacy unit its partner
    // (CreatePartnerAttackRoutine). The attack waits out the action (entry 24) and fallen (22)
    // states; with the partner flag it stands kAttackStandOff from its target cell's top (the
    // attack effect, attackEffect, there facing back), plays the action state with the key's clip
    // under kActionClipSlot, holds the battle (the state machine's current state paused and the
    // sequencer busy, BeginBattleBusy), puts kDefaultActionClip back, waits kAttackReturnDelay,
    // walks home while the state plays, shows the active marker and releases the hold; the hold is
    // released however the routine ends. The partner attack shares the unit action's opening (the
    // one-shot state waited out, the action state cross-faded, the voice one time in two:
    // ActionOpening) and its turn to the partner (TurnToPartner), plays the strike sound and, with
    // a legacy animation, shows the skill's area between its two skill clips. The sequencer's busy
    // count is PlayBattleLink's when set, else the action sequencer's (which starts no entry while
    // busy). Counted in attackRoutines, partnerAttackRoutines, skillVisualPlays; battleBusyHolds
    // is the count this controller holds.
    //
    //     controller->StartCoroutine(controller->CreateAttackRoutine(unit, CV_LIT(u"Slash"), true));
    static constexpr char16_t kActionClipSlot[] = u"Action";
    static constexpr char16_t kDefaultActionClip[] = u"ActionDefault";
    static constexpr float kAttackStandOff = 1.2f, kAttackReturnDelay = 0.2f, kAttackReturnRate = 4.0f;
    PlayRoutine* CreateAttackRoutine(BattleUnit* unit, cv::Str clipKey, bool moveToTarget);
    PlayRoutine* CreatePartnerAttackRoutine(BattleUnit* unit);
    // playAction: the state as an action (a legacy unit plays its clips for it), else the
    // animator's cross-fade alone.
    cv::Coroutine ActionOpening(BattleUnit* unit, int32_t stateHash, bool playAction = false);
    cv::Coroutine TurnToPartner(BattleUnit* unit, BattleUnit* partner, int32_t stateHash);
    void BeginBattleBusy();
    void EndBattleBusy();
    static SkillVisual* SlotVisual(BattleUnit* unit, int32_t slot);
    void PlaySkillVisual(BattleUnit* unit, SkillVisual* visual);
    void StartActionRoutine(SkillAction* action, SkillVisual* visual);
    // The counter (PerformBasicAction): a target whose counter check passed takes the attacker as
    // its counter target only when the attacker stands within the target's strike reach (its
    // reach, at least the next cell); the timed material effect kCounterMaterialEffect then starts
    // on the target's body. Counted in counterStarts.
    static constexpr int32_t kCounterMaterialEffect = 1;
    // The cell highlighter's drawing (highlightedCells above): SetHighlight shows the cells in
    // the colour whatever the mode (the unit action's range), ClearHighlight empties it.
    static constexpr char16_t kCellHighlighterPath[] = u"Effects/CellHighlighter";
    static constexpr float kHighlightLift = 0.03f;
    // ShowSkillArea's slot object (the unit's slot marker of the action's slot, with a model): it
    // stands at the target cell's top, turned as the model, is shown and receives the area's cells
    // (kAreaCellsMessage) and the skill's id (kAreaSkillMessage), no receiver required. Counted in
    // slotAreaShows.
    static constexpr char16_t kAreaCellsMessage[] = u"OnSkillAreaCells";
    static constexpr char16_t kAreaSkillMessage[] = u"OnSkillAreaSkill";
    void SetCounterTarget(BattleUnit* target, BattleUnit* attacker);
    // --- Unit events and knock-back (PlayAttacksUnitEvents.cpp, PlayAttacksKnockback.cpp) ---
    // A unit's defeat is handled once however many hits reach it in its last frame (the unit's
    // defeated flag, BattleUnit::defeated, until it is revived): the defeat particles
    // (defeatParticles, a scene setting) play half a unit over it, a current action of the unit is
    // dropped and the next pending one whose unit still stands starts (the defeated unit's pending
    // actions leave the queue), the unit leaves the action sequence, the unit lists (a player unit
    // to the fallen units, an enemy out of both enemy lists: its cell is free) and the stage's
    // enemies, and then leaves the field: a unit of the second kind through RemoveUnit (destroyed at
    // once with destroyNow, else vanishing, and pushed one cell away from its attacker unless it
    // leads its group), any other through RemoveFallenUnit (vanishing, the party renumbered and,
    // unless it is now empty, the leader refreshed). The knock-back (StartKnockback, one at a time: nothing while
    // knockbackRoutine is set) pushes a unit cell by cell away from its pusher over the tiles' tops
    // (6 a second); with commit it stops before a cell another unit stands on, moves the unit's
    // cell with it and resumes the unit action machine's current state at its end. Every end of
    // the routine (its last step, its unit destroyed during the push, a failure, its disposal)
    // clears knockbackRoutine and releases what it holds, so the next knock-back always starts.
    //
    //     controller->attacks.OnUnitDefeated(attacker, enemy, 0, false);   // once; later calls do nothing
    //     controller->attacks.StartKnockback(enemy, attacker, 2, 1);       // two cells, committed
    static constexpr float kKnockbackSpeed = 6.0f, kKnockbackLift = 0.01f, kDefeatParticleLift = 0.5f;
    void RemoveFallenUnit(BattleUnit* unit);
    void RemoveUnit(BattleUnit* attacker, BattleUnit* unit, bool destroyNow);
    // The defeat recorded, then the unit's object destroyed at once (fade 0 or less) or vanishing.
    void RemoveUnitObjects(BattleUnit* unit, int32_t fade);
    // The appearance of the unit of a character model's owner (searched among the fallen units as
    // well), or of a unit: its appear routine.
    void StartUnitAppear(CharacterUnitModel* model);
    void StartAppearRoutine(BattleUnit* unit);
    // The marks: a unit whose move reach (its move type's area around its cell) holds the other's
    // cell takes it as its target and shows material effect kMarkMaterialEffect; a linked object is
    // kept on the unit with material effect kLinkMaterialEffect; while an active unit exists, a
    // partner becomes the unit's target with the link value (its ActionValue).
    static constexpr int32_t kMarkMaterialEffect = 1, kLinkMaterialEffect = 7;
    void TryMarkTarget(BattleUnit* unit, BattleUnit* other);
    void SetUnitLink(BattleUnit* unit, System::Object* object);
    void LinkPartner(BattleUnit* unit, BattleUnit* partner, int32_t value);
    // A duel: the sound manager's impact cue, then the move-and-attack routines of both units at
    // the shared target (the unit's with no end record, the target's with the end record).
    void StartDuel(BattleUnit* unit, BattleUnit* target, BattleUnit* sharedTarget, SequenceEntry* endRecord);
    // A shot of the unit whose data is given, from the slot: the slot kept on the unit, its shot
    // sound played (PlayActionLink::kShotSound), then its projectile flown at its target, or, with
    // no projectile object, the attack at once. AttackWithActive is the strike of a shot that
    // landed (the unit defaults to the acting unit) from its shot's slot; PerformAttack (unit,
    // target, flag, kind) is the basic action with the flag as its impact effect and the kind as
    // its type.
    void OnShot(int64_t unitData, int32_t slot);
    void AttackWithActive(BattleUnit* unit, BattleUnit* target);
    void PerformAttack(BattleUnit* unit, BattleUnit* target, int32_t flag, int32_t kind);
    void StartKnockback(BattleUnit* unit, BattleUnit* pusher, int32_t steps, int32_t commit);
    PlayRoutine* CreateKnockbackRoutine(BattleUnit* unit, BattleUnit* pusher, int32_t steps, bool commit);
    // --- move, attack and hazard routines (PlayAttacksMoveAttack.cpp, PlayAttacksHazard.cpp)
    // Three routines of the routine form that show a unit's blow on the field, and the hazard that
    // strikes the whole party:
    //  - The move-and-attack (CreateMoveAttackRoutine; a duel starts one for each of its two units,
    //    the second with the sequence entry to finish): a target is the given one or the nearest
    //    living opponent (CreateSubstituteTarget) and becomes the unit's partner. With an entry the
    //    scene light turns blue and a unit of the first kind with an override controller and no
    //    legacy animation strikes where it stands after 0.1 s: the strike clip of its kind key
    //    (ChooseStrikeClip: 9 keys, 7 clips and animator speeds; another key keeps the speed and
    //    empties the slot) takes the strike slot, the strike state (entry 25) plays at once, effect
    //    kStrikeEffect plays at the unit, the voice sounds one time in two and the strike sound on
    //    its channel, and the unit slides to its destination (WalkDestination, rate 3) facing the
    //    target while the strike state plays or for kStrikeHold; then the animator speed is 1 again.
    //    Any other unit walks to its destination (6 a second with an entry, 5 without), stops and
    //    plays the skill state (entry 20), facing the target while it plays or for kSkillHold. At
    //    the end a unit off the field is marked done; one with a legacy animation whose target is
    //    still there fires its shot (OnShot) and waits out its attack clip or kShotHold, is marked
    //    done unless it carries a prop; any other is marked done and clears supportRoutine. A
    //    strike clip its controller lacks is logged once by name and the strike plays with the
    //    empty slot. The entry is finished and the light restored however the routine ends (the
    //    end, a destroyed unit, Dispose, an exception), once.
    //  - The multi-target chain (CreateMultiAttackRoutine): the battle held (the sequencer busy, the
    //    state machine's current state paused) and the unit busy while it turns to each target at
    //    once, makes it its partner and plays the skill state for at least kSkillHold, waiting out
    //    a running support routine first; released at its end, on Dispose, on a destroyed unit and
    //    on an exception alike.
    //  - The party hazard (CreatePartyHazardRoutine): the event object (kHazardResource, made once
    //    under the scene manager and reused; its two clips at kHazardClipSpeed) floats over the
    //    party's average position at its highest unit's height, turned -135 degrees, glows up
    //    (shader entry 6 of its second child's material, to 3 at 4 a second) while the charge clip
    //    plays, bursts (the camera rig's bump, the impact cue, its third child's particles, the
    //    share of each player unit's maximum hit points taken: DamagePlayerUnitsByRatio, the
    //    defeat particles there, the main camera's shake, the burst clip) and fades out (to 0 at 2
    //    a second). The share is a tuning value chosen by play mode and the current stage record
    //    (kHazardShareKeys: mode 6 F; kind 5 E; by the record's name A, B, C; else D; no record:
    //    kHazardDefaultShare) and is shown as a whole percent in magenta under the title
    //    (hazardTitle, hazardShareText; the field display's banner through SetHazardLabelHook). The
    //    scene light is red meanwhile. The sequencer's busy count and the light are released and the
    //    event object hidden however the routine ends.
    //
    //     controller->StartCoroutine(controller->CreateMoveAttackRoutine(unit, target, entry));
    //     controller->StartCoroutine(controller->CreateMultiAttackRoutine(unit, targets));
    //     controller->StartCoroutine(controller->CreatePartyHazardRoutine());
    static constexpr float kWalkActSpeed = 6.0f, kWalkPlainSpeed = 5.0f, kStrikeSlideSpeed = 3.0f;
    static constexpr float kStrikeDelay = 0.1f, kSkillHold = 0.2f, kStrikeHold = 0.3f, kShotHold = 0.3f;
    static constexpr float kWalkLift = 0.01f, kTurnRate = 10.0f;
    static constexpr int32_t kStrikeEffect = 3;
    static constexpr int32_t kStrikeKindCount = 9;
    PlayRoutine* CreateMoveAttackRoutine(BattleUnit* unit, BattleUnit* target, SequenceEntry* endRecord);
    PlayRoutine* CreateMultiAttackRoutine(BattleUnit* unit, cv::List<BattleUnit*>* targets);
    // The nearest opponent with hit points left (null when none).
    static BattleUnit* CreateSubstituteTarget(BattleUnit* unit);
    // The battle held (the state machine's current state paused, the sequencer busy) and let go;
    // the attack routines' and the chain's hold.
    void HoldBattle();
    void ReleaseBattle();
    // The strike clip name and animator speed of a kind key; false (nothing set) outside the table.
    static bool ChooseStrikeClip(cv::Str kindKey, cv::Str& clip, float& speed);
    // Support strikes (PlayAttacksSupport.cpp): StartSupport ends the unit's turn instead when
    // the active unit has left the field; otherwise it starts the unit's support routine at its
    // partner and keeps it in supportRoutine, or, while one runs, a chain that waits for it
    // (kSupportChainWait at most, then stops it) and starts the unit's in its place. The support
    // routine is the unit's move-and-attack at its partner with no end record (whose end clears
    // supportRoutine); supportRoutines counts those made.
    //
    //     controller->attacks.StartSupport(unit);   // unit->get_Partner() is struck
    static constexpr float kSupportChainWait = 2.0f;
    void TraceRoutine(cv::Str routine, BattleUnit* unit, cv::Str step);
    static constexpr char16_t kHazardResource[] = u"Effects/PartyHazard";
    static constexpr char16_t kHazardChargeClip[] = u"HazardCharge";
    static constexpr char16_t kHazardBurstClip[] = u"HazardBurst";
    static constexpr float kHazardClipSpeed = 0.3f, kHazardDefaultShare = 0.25f;
    static constexpr float kHazardGlowPeak = 3.0f, kHazardGlowRise = 4.0f, kHazardGlowFade = 2.0f;
    static constexpr float kHazardFadeStart = 2.0f, kHazardYaw = -135.0f, kHazardCameraSpeed = 5.0f;
    static constexpr int32_t kHazardShakeRate = 40, kHazardShakeCount = 5;
    static constexpr float kHazardShakeAmplitude = 0.1f, kHazardShakeDamping = -0.8f;
    // The share keys A to F and the stage record names that choose A (two), B and C.
    static constexpr const char16_t* kHazardShareKeys[] = {
        u"party_hazard_share_a", u"party_hazard_share_b", u"party_hazard_share_c",
        u"party_hazard_share_d", u"party_hazard_share_e", u"party_hazard_share_f"};
    static constexpr const char16_t* kHazardRecordNames[] = {u"storm_ridge", u"storm_valley", u"ember_keep",
                                                             u"frost_hollow"};
    static constexpr char16_t kHazardTitleKey[] = u"party_hazard_title";
    static constexpr char16_t kHazardShareKey[] = u"party_hazard_share";
    PlayRoutine* CreatePartyHazardRoutine();
    // The share of the current play mode and stage record.
    static float HazardShare();
    // The field display's banner (title, text, colour), set by the UI's registration.
    static void SetHazardLabelHook(void (*hook)(cv::Str title, cv::Str text, ColorRGBAf colour));


    void StartSupport(BattleUnit* unit);
    PlayRoutine* CreateSupportRoutine(BattleUnit* unit, BattleUnit* partner);
    PlayRoutine* CreateSupportChainRoutine(BattleUnit* unit, BattleUnit* partner);

    // The closures a skill use, the slot action and the other areas' searches take (PlayClosures.h):
    // the deferred resolution of an action, a skill use's captured scope, and the skill row of an id
    // (ValueMatch; null when the skill table lacks it).
    DeferredResolve* CreateDeferredResolve(BattleUnit* actor, BattleUnit* target, int32_t kind, int32_t slot,
                                           float fixedPower);
    CaptureScope* CreateCaptureScope(BattleUnit* unit, int32_t actionArg);
    static SkillRecord* FindByValue(int32_t value);
    // Records every player unit (unitSnapshot), then the snapshot's end (OnSnapshotDone): the
    // camera on unit 0 (zoom 5), input unlocked, and automatic play, when it is on, plans the next
    // move (PlayStage::StartAutoPlay), else the destination tile is cleared.
    void TakeUnitSnapshot();
    void OnSnapshotDone();

    void ReleaseSweepHold();
    bool TryQueueSecondTarget(BattleUnit* source, BattleUnit* target);
    void StartPassiveWalk(BattleUnit* unit, SequenceEntry* entry);
};
}  // namespace Game
