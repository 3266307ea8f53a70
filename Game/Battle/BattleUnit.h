#pragma once
// One combatant of a battle: a BattleUnit is the scene object handle of its model on the grid and
// the battle-time state around its unit model, reached through IUnitController (a character or an
// enemy model, Game/Player/Units/UnitController.h). It answers its side and team code, its cell and its
// status condition; it copies its combat stats from the controller and fills the attack and
// defence records of a hit through its modifier hooks; it recovers, regenerates, absorbs damage
// with barriers and spends move and action points; it carries its effects and listeners and runs
// its turn-end handlers one after another. BattleUnitList holds the units of a stage.
//
//     auto* unit = cv::New<Game::BattleUnit>();
//     unit->SetController(enemyModel);           // and SetEnemy(true, 0) for an enemy-driven unit
//     unit->RefreshStats();
//     unit->add_OnModifyDefense(hook);           // a StatModifierHook: (delta, base)
//     Game::DefenseInfo* defense = unit->BuildDefenseInfo(1, distance);
//
// The modifier hooks: a StatModifierHook is called with a reference to a delta (the caller starts
// it at 0) and a reference to the base, and adds to the delta; a ValueModifierHook is called with a
// reference to one value and changes it. Callers pass a temporary and use the result. Each hook's
// add and remove combine or take out a handler by compare-and-exchange (read, combine, exchange,
// retry while another change came between); the handler lists are delegates, so combination order
// is invocation order and removal takes the last equal handler.
//
//     hook                        kind    invoked for
//     OnModifyAttack              stat    attack power of attack kinds other than 2, 3, 4, 6
//     OnModifySkillPower          stat    attack power of attack kinds 2, 3, 4, 6
//     OnModifyDefense             stat    defence against attack kinds other than 2 and 6
//     OnModifyMagicDefense        stat    defence against attack kinds 2 and 6
//     OnModifyStatusPower         stat    status power
//     OnModifyStatusResistance    stat    status resistance
//     OnModifyCriticalRate        stat    critical rate
//     OnModifyCriticalDamage      stat    critical damage
//     OnModifyAttackBonus         value   the attack record's bonus percent
//     OnModifyDefenseBonus        value   the defence record's bonus percent
//     OnModifyRangedDamage        value   ranged damage bonus (distance 2 or more)
//     OnModifyRangedGuard         value   ranged damage reduction
//     OnModifyMeleeDamage         value   melee damage bonus
//     OnModifyMeleeGuard          value   melee damage reduction
//     OnModifyRecovery            value   recovery bonus percent
//     OnModifyDamageTaken         value   damage about to be taken
//     OnModifyEvasion             stat    evasion percent (on the own entry 9 truncated)
//     OnModifySpare               value   never invoked
//     OnModifyPenetration         value   armour penetration of attack kinds 1 and 5
//
// Team codes (GetTeamCode): 0 a player unit, 1 a player-model unit on the enemy side, 2 an enemy,
// 3 an extra ally, 4 an extra enemy. The stat bonus entries the records read: BattleUnitStats.h.
//
// The turn-end chain: AddTurnEndHandler joins a handler to the unit's kind-4 list; the turn end's
// raise of kind 4 (QueueTurnEndHandlers) queues every handler in invocation order in the table's queue, and ContinueTurnEnd runs the next one with
// the unit, or TurnEndDone when none is left. Each handler passes control on by calling
// ContinueTurnEnd (directly or through the continuation it got); a handler that raises is logged
// and the chain goes on with the next one, so the turn still ends.
//
// The unit's collaborators, each with a reference back and no state of its own (BattleUnitPart.h):
// stats (BattleUnitStats.h: combat numbers, records, evasion, condition), skills
// (BattleUnitSkills.h: slots, active and passive skills) and field (BattleUnitField.h: its model,
// turns, world point and renderer); callers name them (unit->stats.RefreshStats()). Least forms
// kept for the skill rows (below the unit's members): side 2 is the opposing side for those rows.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <atomic>
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnitField.h"
#include "Game/Battle/BattleUnitSkills.h"
#include "Game/Battle/BattleUnitStats.h"
#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Battle/Support/HandlerTable.h"
#include "Game/Player/Stages/GridCell.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/Skills/ISkill.h"
#include "Game/Battle/CellAction.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/CombatRecords.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Player/Stages/GridCell.h"
#include "Game/Player/Units/UnitController.h"
#include "Game/Scene/Effects/DamageCalculator.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class CharacterUnitModel;
class EffectComponent;
class SkillAction;
class UnitEffect;
class UnitStatus;
class SkillEffect;
namespace Passive
{
class SkillAction;
}
// BattleClasses.h
void RegisterPassiveSkillClasses(cv::Image* image);
class SkillRecord;
class StatBlock;
class Barrier;
class EffectRecordAction;
class BattleUnit;
class SlotMotion;
class UnitVariantEvents;

using StatModifierHook = cv::Delegate<void(float&, float&)>;
using ValueModifierHook = cv::Delegate<void(float&)>;

class BattleUnit : public HandlerTable
{
public:
    // --- identity, side and the unit model ---------------------------------------------------------
    static constexpr int32_t TeamPlayer = 0;
    static constexpr int32_t TeamPlayerOnEnemySide = 1;
    static constexpr int32_t TeamEnemy = 2;
    static constexpr int32_t TeamExtraAlly = 3;
    static constexpr int32_t TeamExtraEnemy = 4;

    using UnitPairHandler = cv::Delegate<void(BattleUnit*, BattleUnit*)>;
    using EffectRemovedHandler = cv::Delegate<void(BattleUnit*, int32_t, int32_t, UnitEffect*)>;
    using RecoveryHandler = cv::Delegate<void(BattleUnit*, bool, float)>;
    using ModeHandler = cv::Delegate<void(BattleUnit*, int32_t)>;
    using UnitHandler = cv::Delegate<void(BattleUnit*)>;

    bool RepeatLastHit = false;
    bool FirstCommand = true;
    bool KeepCountdown = false;
    int32_t PartyIndex = 0;
    cv::Str ClassCode;
    int32_t Level = 0;
    cv::Str NameText;
    float Attack = 0;
    int32_t Defense = 0;
    int32_t MaxHp = 0;
    int32_t MaxSp = 0;
    float MagicDefense = 0;
    float StatusPower = 0;
    float CriticalDamage = 0;
    float StatusResistance = 0;
    float CriticalRate = 0;
    int32_t AreaCode = 0;
    // Stackable move conditions (UnitStatus::MoveBonus each).
    cv::List<UnitStatus*>* MoveModifiers = nullptr;
    System::Object* EvadeAllSource = nullptr;
    int32_t SecondAreaCode = 0;
    // The selected skill slot 0-3, -1 when none.
    int32_t CurrentSlot = -1;
    bool FallenMark = false;
    int32_t InitialCountdown = 0;
    int32_t TurnMode = 0;
    int32_t ActionValue = 0;
    cv::List<GridCell>* AreaCells = nullptr;
    cv::List<BattleUnit*>* TargetCycle = nullptr;
    // The action entries the play controller builds for the unit: its reachable cells, each with
    // its kind code and the units on it (CellAction.h).
    cv::List<CellAction*>* Actions = nullptr;
    IUnitController* Controller = nullptr;
    CharacterUnitModel* CharacterView = nullptr;
    EnemyUnitModel* EnemyView = nullptr;
    DamageCalculator* Calculator = nullptr;
    AttackInfo* AttackRecord = nullptr;
    DefenseInfo* DefenseRecord = nullptr;
    int32_t LastDamage = 0;
    int32_t PendingCount = 0;
    bool LastCritical = false;
    SkillEffect* AttachedSkillEffect = nullptr;
    bool KeepSequenceEntry = false;
    bool IsEnemy = false;
    bool IsExtra = false;
    BattleUnit* Partner = nullptr;
    BattleUnit* SecondTarget = nullptr;
    Vector3f WalkDestination = Vector3f::zero;
    GridCell SkillTargetCell;
    // The percentage of its skill's cost the unit pays.
    int32_t SkillCostPercent = 100;
    cv::List<Barrier*>* Barriers = nullptr;
    int32_t ActionPoints = 2;
    int32_t BaseMovePoints = 2;
    int32_t MovePoints = 2;
    bool WalkPending = false;
    float DamageFactor = 1.0f;
    UnitPairHandler* PairListener = nullptr;
    EffectRemovedHandler* EffectListener = nullptr;
    RecoveryHandler* RecoveryListener = nullptr;
    ModeHandler* ModeListener = nullptr;
    UnitHandler* TurnEndDone = nullptr;
    int32_t StepCount = 0;
    float CachedRatio = 0;
    bool Ready = true;
    int32_t ExtraValueA = 0, ExtraValueB = 0;
    // The passive action a kind-7 turn applies to its targets (the play controller queues it).
    Passive::SkillAction* PendingAction = nullptr;
    // The active skill logic built for the current slot; null until one is built.
    ISkill* ActiveSkill = nullptr;
    // The character's master id, or the spawn record id of an enemy (the scene builders set it).
    int32_t UnitNumber = 0;

    // Scene parts, set by the scene builders: five scene objects (the play controller shows effects
    // at index 3 when it starts an action for the unit and at index 4 when the unit's hit lands),
    // one marker per skill slot, the marker object, the field marker the scene effects make and
    // remove, the field HP gauge, the render layer (10 or 50; not read here), the party panel's
    // gauge, the ride's renderer object (the ride itself is mount, mountAnimator and mounted below)
    // and the material the renderer was set up with.
    static constexpr int32_t kScenePartCount = 5;
    // (The two arrays hold their game objects as objects, as the game's arrays of scene objects do.)
    cv::Array<System::Object*>* SceneParts = nullptr;
    cv::Array<System::Object*>* SlotMarkers = nullptr;
    VexraEngine::GameObject* MarkerObject = nullptr;
    VexraEngine::GameObject* FieldMarker = nullptr;
    VexraEngine::GameObject* HudGauge = nullptr;
    int32_t RenderLayer = 0;
    VexraEngine::GameObject* PanelGauge = nullptr;
    VexraEngine::GameObject* RideRenderer = nullptr;
    VexraEngine::Material* BaseMaterial = nullptr;
    // The unit's motion objects by skill slot; the motion (SlotMotion.h) at a slot, null outside
    // the list or where the entry is none or no motion.
    cv::List<System::Object*>* slotMotions = nullptr;
    // The unit's aura object (a unit with an aura shows its effect when a turn of type 7 is its).
    VexraEngine::Transform* auraObject = nullptr;
    // The transform that mirrors the model's first child's turn while an animator unit approaches
    // a field event (none: nothing is copied), and the flag of a unit that plays no clips of its
    // own when it approaches one.
    VexraEngine::Transform* mirrorTransform = nullptr;
    bool noClip = false;
    SlotMotion* GetSlotMotion(int32_t slot) const;
    // The scene part at the index; null outside 0-4, when unset or when it is no game object.
    VexraEngine::GameObject* GetScenePart(int32_t index);
    // The gauges as the UI draws them: the field gauge's fill (hit points over MaxHp, 0 when MaxHp
    // is 0 or less) and whether it shows the barrier mark (a barrier total above 0).
    float GetGaugeFill();
    bool ShowsBarrierMark() { return GetBarrierTotal() > 0; }
    // Set by the layer that draws the battle (unset: nothing is redrawn; no screen draws a unit's
    // gauges yet): GaugesRedrawn after every change of hit points (the field gauge, then the panel
    // gauge), PanelRefreshed after a player unit's recovery.
    static void (*GaugesRedrawn)(BattleUnit* unit);
    static void (*PanelRefreshed)(BattleUnit* unit);

    // The nineteen modifier hooks, in their order (see the header).
    StatModifierHook* OnModifyAttack = nullptr;
    StatModifierHook* OnModifySkillPower = nullptr;
    StatModifierHook* OnModifyDefense = nullptr;
    StatModifierHook* OnModifyMagicDefense = nullptr;
    StatModifierHook* OnModifyStatusPower = nullptr;
    StatModifierHook* OnModifyStatusResistance = nullptr;
    StatModifierHook* OnModifyCriticalRate = nullptr;
    StatModifierHook* OnModifyCriticalDamage = nullptr;
    ValueModifierHook* OnModifyAttackBonus = nullptr;
    ValueModifierHook* OnModifyDefenseBonus = nullptr;
    ValueModifierHook* OnModifyRangedDamage = nullptr;
    ValueModifierHook* OnModifyRangedGuard = nullptr;
    ValueModifierHook* OnModifyMeleeDamage = nullptr;
    ValueModifierHook* OnModifyMeleeGuard = nullptr;
    ValueModifierHook* OnModifyRecovery = nullptr;
    ValueModifierHook* OnModifyDamageTaken = nullptr;
    StatModifierHook* OnModifyEvasion = nullptr;
    ValueModifierHook* OnModifySpare = nullptr;
    ValueModifierHook* OnModifyPenetration = nullptr;

#define GAME_BATTLE_UNIT_HOOK(Type, Name)                                                            \
    void add_##Name(Type* handler) { AddHook(Name, handler); }                                       \
    void remove_##Name(Type* handler) { RemoveHook(Name, handler); }
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifyAttack)
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifySkillPower)
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifyDefense)
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifyMagicDefense)
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifyStatusPower)
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifyStatusResistance)
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifyCriticalRate)
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifyCriticalDamage)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyAttackBonus)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyDefenseBonus)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyRangedDamage)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyRangedGuard)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyMeleeDamage)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyMeleeGuard)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyRecovery)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyDamageTaken)
    GAME_BATTLE_UNIT_HOOK(StatModifierHook, OnModifyEvasion)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifySpare)
    GAME_BATTLE_UNIT_HOOK(ValueModifierHook, OnModifyPenetration)
#undef GAME_BATTLE_UNIT_HOOK

    // A hook's delta for the base (0 without a handler); a value hook's result on the value. A hook
    // without handlers costs one test (the record fills pass most hooks empty).
    static float HookDelta(StatModifierHook* hook, float base)
    {
        float delta = 0.0f;
        if (hook != nullptr)
            hook->Invoke(delta, base);
        return delta;
    }
    static float RunHook(ValueModifierHook* hook, float value)
    {
        if (hook != nullptr)
            hook->Invoke(value);
        return value;
    }

    // Controller and views. The views are the controller itself as a character (kind 1) or an
    // enemy model (kind 2), cached; null for a missing or mismatched controller.
    IUnitController* get_Controller() const { return Controller; }
    // Sets the controller (and clears the cached views).
    void SetController(IUnitController* controller);
    CharacterUnitModel* GetControllerKind1();
    EnemyUnitModel* GetControllerKind2();
    // The kind-2 view for an enemy-driven or extra unit, else the kind-1 view.
    IUnitController* GetController();
    // The view's key; 0 without a view. The unit lists find units by it.
    int64_t GetControllerData();
    void SetCharacterView(CharacterUnitModel* view) { CharacterView = view; }
    void SetEnemyView(EnemyUnitModel* view) { EnemyView = view; }

    bool get_IsEnemy() const { return IsEnemy; }
    // Sets IsEnemy, then passes the flag to the view.
    void SetEnemy(bool value, int32_t flag);
    // The view's side: true for the enemy side.
    bool GetTeam();
    int32_t GetTeamCode();
    // An enemy unit whose model has hit points left; a character unit whose deployment position is
    // 0 or more. A party unit without a character or without its record is not active.
    bool IsActiveUnit();
    // An enemy-driven unit whose cached enemy model's row is a leading enemy's (kind 1).
    bool HasKind1Record();
    // The character's deployment position (its record's state: below 0 away); 100 without a kind-1
    // view. SetDeployPosition writes it through the view and does nothing without one.
    int32_t GetDeployPosition();
    void SetDeployPosition(int32_t value);
    // The kind-1 view's record takes the view's computed attribute A (NullReferenceException
    // without the view).
    void ApplyCharacterStatA();
    void set_PartyIndex(int32_t value) { PartyIndex = value; }
    BattleUnit* get_Partner() const { return Partner; }
    void set_Partner(BattleUnit* value) { Partner = value; }
    GridCell get_Cell() const { return cell; }
    void set_CellRaw(GridCell value) { cell = value; }

    // Status condition: each test is on the condition's class; a null status answers false.
    UnitStatus* get_Status() const { return status; }
    void set_Status(UnitStatus* value) { status = value; }
    bool IsSideSwapped();
    bool IsStatusImmune();
    bool HasStatusCode6();
    bool HasStatusCode9();
    bool HasStatusCode10();
    bool HasStatusCode12();
    bool HasDisablingStatus() { return IsSideSwapped() || HasStatusCode10() || HasStatusCode6(); }
    // The restraining statuses (codes 9, 10 and 12: the unit is held in place) and the further
    // kind the same checks exclude (the side swap); a place exchange needs its units free of them.
    bool HasStatusGroup1() { return HasStatusCode9() || HasStatusCode10() || HasStatusCode12(); }
    bool HasStatusGroup2() { return IsSideSwapped(); }
    // The first effect holding a component of the type; null when none.
    template <class T, class Effect = UnitEffect>
    Effect* FindEffect()
    {
        for (Effect* effect : *effects)
            if (effect->template FindFirstOfType<T>() != nullptr)
                return effect;
        return nullptr;
    }
    bool HasMarkEffect();

    // Effects: AddEffect announces the effect (once) and appends it; OnEffectRemoved, the removal
    // callback creators give each effect, reports the removal to EffectListener, detaches the
    // effect and drops it from the list.
    void AddEffect(UnitEffect* effect);
    cv::List<UnitEffect*>* GetEffectsById(int32_t skillId);
    void SetTurnsOfEffects(int32_t skillId, uint16_t turns);
    void OnEffectRemoved(UnitEffect* effect);

    // Forwarding accessors (the raw controller, or the view where named).
    int32_t GetLevel() { return Controller->GetLevel(); }
    int32_t GetHp() { return Controller == nullptr ? 0 : Controller->GetHp(); }
    void SetHp(int32_t value) { Controller->SetHp(value); }
    int32_t GetSp() { return Controller == nullptr ? 0 : Controller->GetSp(); }
    void SetSp(int32_t value) { Controller->SetSp(value); }
    int32_t GetModelId() { return View()->GetModelId(); }
    void SetBattleFlag(int32_t value) { View()->SetBattleFlag(value); }
    int32_t GetScalingStat1() { return View()->GetScalingStat1(); }
    int32_t GetScalingStat2() { return View()->GetScalingStat2(); }
    int32_t GetSpeed() { return View()->GetSpeed(); }
    int32_t GetSkillCountdown();
    void SetSkillCountdown(int32_t value) { Controller->SetCountdown(value); }

    // Stores the four listeners the play controller binds.
    void SetListeners(ModeHandler* modeListener, RecoveryHandler* recoveryListener, EffectRemovedHandler* effectListener,
                      UnitPairHandler* pairListener);

    // The unit's entry in the action sequence. IsIdle: neither of the entry's flags is set.
    // AssignSequenceEntry stores the entry and answers KeepSequenceEntry; a unit out of play
    // (KeepSequenceEntry clear) has the entry taken out of the sequence's queue.
    SequenceEntry* get_SequenceEntry() const { return sequenceEntry; }
    void set_SequenceEntry(SequenceEntry* entry) { sequenceEntry = entry; }
    bool IsIdle() const { return sequenceEntry->IsIdle(); }
    void SetEntryName(cv::Str name) { sequenceEntry->DisplayName = name; }
    bool AssignSequenceEntry(SequenceEntry* entry);
    // Empties the handlers of kinds 1 and 2, then disposes AttachedSkillEffect when it is set.
    virtual void ReleaseTurnHandlers();
    // Turn-end handlers (see the header). The continuation runs this unit's ContinueTurnEnd.
    void AddTurnEndHandler(UnitHandler* handler, UnitHandler*& continuation);
    void RemoveTurnEndHandler(UnitHandler* handler) { RemoveKind4Handler(handler); }
    int32_t GetPendingTurnEndHandlerCount() const { return GetQueuedHandlerCount(); }
    virtual void ContinueTurnEnd();
    // NameText when set, else the scene object's name (the empty text without a transform).
    cv::Str GetDisplayName();

    // --- combat numbers ---------------------------------------------------------------------------
    // The enemy side's stat factor of the current stage, applied by RefreshStats in play mode 6,
    // and the current stage's bonus value, which Refresh writes into entry 48 of a player
    // character's own bonus record in that mode (1 and 0 until a stage sets them).
    static float StageEnemyFactor;
    static float StageBonusValue;
    static constexpr int32_t kStageBonusMode = 6, kStageBonusEntry = 48;
    float GetAttackPowerOfKind(int32_t kind, float& delta) { return stats.GetAttackPower(kind, 0, 1, delta); }
    // The two record callbacks.
    float GetAttackBonusAgainst(DefenseInfo* defense);
    float GetGuardAgainst(AttackInfo* attack);
    float GetStatusPowerModifier() { return HookDelta(OnModifyStatusPower, StatusPower); }
    float GetStatusResistanceModifier() { return HookDelta(OnModifyStatusResistance, StatusResistance); }
    float GetCriticalRateModifier() { return HookDelta(OnModifyCriticalRate, CriticalRate); }
    float GetCriticalDamageModifier() { return HookDelta(OnModifyCriticalDamage, CriticalDamage); }
    static constexpr int32_t kStrikeBonusEntry = 44;

    // --- hit points, skill points, barriers, move and action points -------------------------------
    void ApplyRecoveryRecord(System::Object* record, bool flag);
    void RecoverHp(int32_t amount, bool flag);
    void RecoverHpPercent(bool flag, float percent);
    void RecoverSp(int32_t amount, bool flag);
    void RecoverSpPercent(bool flag, float percent);
    void ChangeHpAndRefresh(bool flag, float amount);
    void ChangeSpRaw(int32_t amount, bool flag);
    void NotifyRecovered(bool isHp, float amount);
    void RaiseMaxHp(int32_t amount);
    void RaiseMaxSp(int32_t amount);
    // GetHp over the view's maximum (max receives the maximum).
    float GetHpRatio(float& max);
    float GetHpRatioAfter(int32_t loss, float& max);
    // Regeneration (entries 35 and 36), then the turn-start event (kind 2 with the other unit).
    void OnTurnStart(BattleUnit* other);
    void RegenerateHp(BattleUnit* target);
    void RegenerateSp();
    // Puts a barrier of the id into the list, or merges it into the barrier with the same id.
    void SetBarrier(Barrier* barrier);
    int32_t GetBarrierTotal();
    // The damage (negative) left after the barriers; emptied barriers leave the list.
    int32_t AbsorbDamage(int32_t damage);
    int32_t ComputeMovePoints();
    bool HasMoveModifiers() const { return MoveModifiers != nullptr && MoveModifiers->get_Count() > 0; }
    void ResetMovePoints() { MovePoints = ComputeMovePoints(); }
    void ConsumeMovePoint() { MovePoints -= 1; }
    void ClearMovePoints() { MovePoints = 0; }
    bool CanAct(bool forMove);
    // Shows a unit's recovery number on the screen after a recovery of hit points; set by the
    // layer that draws the battle (unset: nothing is shown).
    static void (*RecoveryNumberShown)(BattleUnit* unit);

    // --- the least forms the skill rows and the play controller use -------------------------------
    static constexpr int32_t kOpposingSide = 2;
    static constexpr int32_t kCharacterKind = 1;
    // The element codes of the class families (CharacterUnitModel::GetElementCode).
    static constexpr int32_t kElement1 = 1, kElement2 = 2, kElement3 = 3;
    // The prefix of a skill's asset path; the skill row's assetName follows it.
    static constexpr const char* kSkillAssetPrefix = "Battle/Skills/";

    int64_t key = 0;
    int32_t side = 0;
    int32_t kind = kCharacterKind;
    CharacterUnitModel* model = nullptr;
    GridCell cell;
    int32_t hitPoints = 0, maxHitPoints = 0;
    // The unit's second resource (attribute A) and its maximum.
    int32_t pointsA = 0, maxPointsA = 0;
    // Left out of the distance rules' searches (a unit leaving play, one already chosen).
    bool excluded = false;
    // A controller's block on the unit's passives.
    bool passivesBlocked = false;
    // A field object standing on the grid rather than a fighter; the marker component, which keeps
    // a unit out of the area skills that exclude marked units.
    bool fieldObject = false;
    bool markerComponent = false;
    float rechargeBonus = 0;
    cv::List<SkillEffect*>* triggers = nullptr;
    // The loaded skill asset of each slot (null until loaded).
    cv::Array<cv::Str>* skillAssets = nullptr;

    BattleUnit();

    bool IsOpposing() const { return side == kOpposingSide; }
    bool get_IsKind2() const { return kind == 2; }
    // The unit's category: a field object 4 on the opposing side and 3 on the player's; any other
    // unit 0 on the player's side, and on the opposing side 2 for a kind-2 unit, else 1.
    int32_t GetCategory() const;
    // The unit's view on the grid: its cell.
    GridCell get_View() const { return cell; }
    bool HasComponentFlag() const { return markerComponent; }

    int32_t refreshCount = 0;

    // The amount event hands over a number (the unit's typed events are its handler table's).
    using AmountHandler = cv::Delegate<void(int32_t)>;
    AmountHandler* amountHandlers = nullptr;
    // The action argument its skill uses carry; nonzero while the unit is out of play; the
    // controller's state (below 1: skill effects pass the unit by).
    int32_t actionArg = 0;
    int32_t outOfPlay = 0;
    int32_t controllerState = 1;
    // The renderer of the unit's body (material effects are shown on it).
    System::Object* bodyRenderer = nullptr;
    // The status slot (never empty: the neutral status from construction), the effects the unit
    // holds, its count marks, and the trigger records applied to it in order.
    UnitStatus* status = nullptr;
    cv::List<UnitEffect*>* effects = nullptr;
    cv::List<EffectComponent*>* marks = nullptr;
    cv::List<System::Object*>* applied = nullptr;
    // The unit's entry in the action sequence (ActionSequencer::RegisterUnit sets it).
    SequenceEntry* sequenceEntry = nullptr;

    // Subscribes a turn-end handler (kind 4 of the handler table, which removes it again).
    void AddKind4Handler(UnitHandler* handler) { AddHandlerOf<4>(handler); }
    void AddEventHandler(AmountHandler* handler) { amountHandlers = AmountHandler::Combine(amountHandlers, handler); }
    void RemoveEventHandler(AmountHandler* handler) { amountHandlers = AmountHandler::Remove(amountHandlers, handler); }
    // Raises the amount event (nothing without handlers).
    // The turn end's raise of kind 4: every kind-4 handler joins the table's queue in invocation
    // order, for ContinueTurnEnd to take out and run one at a time.
    void QueueTurnEndHandlers() { QueueKind4Handlers(this); }
    void RaiseAmount(int32_t amount);
    // Applies an effect or trigger parameter record to the unit.
    void ApplyEffect(System::Object* record);
    System::Object* get_BodyRenderer() { return bodyRenderer; }

    // The unit on the field as the play controller moves it (least forms until the battle units'
    // views are built; the handle's root is the unit's transform, its model the root's first
    // child): its walking flag, whether it follows the one before it, the world point it walks to
    // and its speed, whether it rides its mount (the mount object under its transform), and its
    // walk animation switch (what the play controller last asked of it).
    bool walking = false;
    bool follows = true;
    Vector3f moveTarget = Vector3f::zero;
    float speedValue = 3.0f;
    bool mounted = false;
    VexraEngine::GameObject* mount = nullptr;
    bool walkAnimation = false;
    float walkBlend = 0.0f;
    GridCell GetCell() const { return cell; }
    // The cell alone, as the play controller places units; SetCell (cell, follow) also moves the
    // model and rebuilds an enemy's area cells.
    void SetCell(GridCell value) { cell = value; }
    bool get_Flag2() const { return walking; }
    void set_Flag2(bool value) { walking = value; }

    // What the play controller's presentation and battle input read of a unit (least forms): its
    // model's kind text (the field clips' prefix), its ground ring's renderer, and its mount's
    // animator and shadow renderer (kept when the mount is made).
    cv::Str kindKey;
    VexraEngine::Renderer* groundRing = nullptr;
    VexraEngine::Animator* mountAnimator = nullptr;
    VexraEngine::Renderer* mountShadow = nullptr;
    // The action entry of a cell; null when none.
    CellAction* FindTargetEntry(GridCell at);

    // What the play HUD keeps of a player unit (Game/UI, UIManager's unit panels): its panel (null
    // until attached) and status bar object, whether the panel shows the full view, the index of
    // its slot entry and its maximum of stat A, which RecomputeStats keeps. The roster state is the
    // state of the unit's roster character (100 without a character model); the stagger index is
    // 0 for a unit set apart (excluded), else its party index; the shield total is the barriers'.
    VexraEngine::Transform* hudPanel = nullptr;
    VexraEngine::Transform* statusBarObject = nullptr;
    bool hasFullPanel = true;
    int32_t slotIndex = 0;
    int32_t maxStatA = 0;
    int32_t GetRosterState();
    int32_t GetStaggerIndex() const { return excluded ? 0 : PartyIndex; }
    int32_t GetShieldTotal() { return GetBarrierTotal(); }

    // What the play's turns read of a unit: its remaining turns (-1 unlimited; a unit whose turn
    // begins with 1 left expires), whether it has appeared on the field (a unit that has not takes
    // no turn yet) and its motion-end flag (set when a move of its turn ended, read and cleared by
    // the progress report).
    int32_t RemainingTurns = -1;
    bool Appeared = true;
    bool MotionEnded = false;
    // The unit's turn values (least forms until the units' command data carry them): the two stats
    // RefreshStats takes from the controller's stat slots 9 and 10 (the value change and the event
    // value of a unit whose side loses the play), its entries (the collection GetEntryCount counts;
    // none counts 0) with the count the turn's begin and end keep of them (the turn report's), and
    // its per-turn effects, which a turn's end takes off (ResetPhaseEffects).
    static constexpr int32_t kTurnValueSlot = 9, kTurnEventSlot = 10;
    float TurnValueStat = 0;
    int32_t TurnEventStat = 0;
    cv::List<System::Object*>* Entries = nullptr;
    int32_t entryCount = 0;
    cv::List<UnitEffect*>* PhaseEffects = nullptr;
    int32_t GetEntryCount() const { return Entries == nullptr ? 0 : Entries->get_Count(); }
    // Changes the value of the kind by the amount (kind 1 the hit points, kind 2 the skill points,
    // any other nothing) and redraws the unit's gauges.
    static constexpr int32_t kHpValue = 1, kSpValue = 2;
    void ApplyValueChange(int32_t kind, float amount);
    // The unit event with its two values: the amount event takes the first (RaiseAmount); both are
    // kept, with the count of events raised.
    void OnEvent(int32_t value, int32_t second);
    int32_t eventsRaised = 0, lastEventValue = 0, lastEventSecond = 0;
    // With false every per-turn effect the unit still holds is taken off as a removed effect is
    // (OnEffectRemoved: its listener told, detached), and the list is emptied; with true nothing.
    void ResetPhaseEffects(bool keep);
    void AddPhaseEffect(UnitEffect* effect);
    // A unit of the player's side that still has its command to give: hit points left, ready and
    // without its done mark.
    bool ReportsReady();

    // --- Leaving play, the turn, the skill check, chance, reach and facing (Units/BattleUnitOperations.cpp)
    // LeavePlay: the entry is no longer kept, the default state ("Reset") then the leave state
    // (kLeaveClip) play by name, ResetForReentry
    // (false), the countdown becomes 0, every handler slot is emptied and the skills released; an
    // enemy-side unit then leaves its area cells, the sequence's queue and the engaged enemies (and
    // the lead when it is a leading enemy), a player unit goes to the fallen units, its object is
    // hidden and its entry unregistered. ResetForReentry (skip): nothing when skip; else each effect
    // is told to EffectListener and detached, every move modifier but those of skill 312006 leaves,
    // a fresh neutral status, no evade-all source, no effects or barriers, the HP and SP
    // regeneration (below) and event 1. ReviveAt: kept entry, the defeated flag cleared, 1 hit
    // point, shown, on the cell (its world position from CellPosition when set), the revive state
    // (HashedNames::kRevive's name, "Revive") played by name.
    static constexpr int32_t kKeptMoveSkillId = 312006;
    static constexpr char16_t kLeaveClip[] = u"Leave";
    // The surface position of a cell; set by the layer that lays out the battle's grid. Unset: a
    // revived unit keeps its transform where it is.
    static Vector3f (*CellPosition)(GridCell cell);
    cv::Delegate<void()>* TurnCallback = nullptr;
    void LeavePlay();
    void ResetForReentry(bool skip);
    void ReviveAt(GridCell cell);
    bool RemoveFromAllLists();
    // HP: trunc of the own record's entry 35, for a player unit of element 1 the account's
    // "team_regeneration_element1" (when positive) plus it, plus the side record's entry 35 when
    // positive. SP: an enemy-driven unit's trunc of entry 36, a character's battle extra B plus the
    // side record's entry 36. Each recovered when above 0 (no event flag).
    void RegenerateForReentry();

    void SetTurnMode(int32_t mode);
    void RaiseTurnEvent(BattleUnit* a, BattleUnit* b);
    // PendingCount 0, TurnCallback, the countdown down by one (unless KeepCountdown or TurnMode is
    // not 0), the entry finished; true.
    bool EndTurn();
    bool EndTurnReady();
    bool EndTurnReadyAlt() { return EndTurnReady(); }
    void NotifyPair(BattleUnit* other);
    void RaiseSelfEvent() { RaiseKind24(this); }


    static constexpr int32_t kEvasionEntry = 9;
    float ApplyDamageTakenHook(float value) { return RunHook(OnModifyDamageTaken, value); }

    // The other unit's cell (for a leading enemy any cell of pattern 2 around it) is among the cells
    // of this unit's area around its own cell.
    bool IsInReach(BattleUnit* other);
    void ClearTargetCandidates() { TargetCycle->Clear(); }
    void AddTargetCandidate(BattleUnit* unit) { TargetCycle->Add(unit); }
    // The candidate after the current target (Partner), wrapping to the first; the second when the
    // target is not a candidate; null for none.
    BattleUnit* NextTargetCandidate();
    template <class T, class Effect = UnitEffect>
    bool HasEffectWithComponent()
    {
        for (Effect* effect : *effects)
            if (effect != nullptr && effect->template GetComponent<T>() != nullptr)
                return true;
        return false;
    }
    // With add, merged into a held barrier of the same id or appended; else removed.
    void SetBarrier(Barrier* barrier, bool add);
    Barrier* FindBarrier(Barrier* barrier);


    bool HasMarkerObject() { return cv::Ref<VexraEngine::GameObject>(MarkerObject) != nullptr; }
    int32_t GetRunCount() { return sequenceEntry == nullptr ? 0 : sequenceEntry->RunCount; }
    int32_t get_StepCount() const { return StepCount; }
    void set_StepCount(int32_t value) { StepCount = value; }
    bool get_Ready() const { return Ready; }
    void set_Ready(bool value) { Ready = value; }

    static ISkillPresenter* (*ScenePresenter)();
    static VexraEngine::GameObject* (*SlotMarkerLoaded)(cv::Str path);
    // Registers (on) or drops a cycle call of the unit with the sequencer and its pair list.
    void SetLinked(bool on, UnitHandler* callback, int32_t value);

    // --- What the play controller's battle actions and hits read and set (least forms until the
    // units' command data and scene views carry them; the play controller's flow sets them, the
    // stage builders and skills may): the reach (the strike range in cells), the area pattern its
    // moves take, whether it is rooted, busy or on the field, its action state (1 acting, 2 done)
    // and acting flag, its done mark, the player's manual choice, the attack type of its blows (0
    // a normal blow, 1 and 2 the other kinds, 4 a fixed damage of FixedBlow), its counter (a sure
    // counter, else a percent roll), a boss mark, the count of consumable attack effects, the name
    // of the action its basic action makes (the healing action's name heals), the clips of its hit
    // sound and damage voice, its prop object, the kills it was told of, its counter target, the
    // lost and destroyed-outright marks and the hit counter of its running action.
    int32_t reach = 1;
    int32_t moveType = 2;
    bool rooted = false;
    bool busyFlag = false;
    bool onField = true;
    int32_t actionState = 0;
    bool acting = false;
    bool doneMark = false;
    bool manualChoice = false;
    int32_t attackType = 0;
    int32_t FixedBlow = 0;
    bool sureCounter = false;
    int32_t counterRate = 0;
    bool boss = false;
    int32_t attackEffects = 0;
    cv::Str actionName;
    System::Object* hitSoundClip = nullptr;
    System::Object* damageVoiceClip = nullptr;
    System::Object* propObject = nullptr;
    int32_t kills = 0;
    BattleUnit* counterTarget = nullptr;
    bool lost = false;
    bool destroyedOutright = false;
    // Set when the play controller has handled the unit's defeat (once however many hits arrive in
    // its last frame); cleared when the unit is revived.
    bool defeated = false;
    // What the play controller's shots and marks use (the scene builders set them): the projectile
    // object a shot flies (none: the shot strikes at once), the shot's sound clip, the slot of the
    // unit's last shot and the object linked to the unit.
    VexraEngine::Transform* projectile = nullptr;
    System::Object* shotSound = nullptr;
    int32_t shotSlot = 0;
    System::Object* linkedObject = nullptr;
    int32_t hitCounter = 0;
    int32_t GetReach() const { return reach; }
    bool IsRooted() const { return rooted; }
    bool IsBusy() const { return busyFlag; }
    // A unit may move while it has move points and may act for a move.
    bool CanMove() { return MovePoints > 0 && CanAct(true); }
    void SetActionState(int32_t state) { actionState = state; }
    void set_Marker(bool on) { doneMark = on; }
    bool IsBoss() const { return boss; }
    void MarkLost(bool on) { lost = on; }
    // Uses up one consumable attack effect when the unit holds one.
    void ConsumeAttackEffect()
    {
        if (attackEffects > 0)
            --attackEffects;
    }
    // False for a unit without hit points; true with a sure counter; false for an attack type other
    // than 0; else a percent roll on the counter rate (none at 0).
    bool CheckCounter(int32_t attackerType);
    // The kill of the target is the unit's (its skills hear of it through their events).
    virtual void OnKill(BattleUnit*) { ++kills; }
    // Cell, the controller's MoveTo, and for an enemy the area cells of its area code that the
    // grid's open-floor test (OpenFloor, all when unset) lets through.
    void SetCell(GridCell cell, bool follow);
    static bool (*OpenFloor)(GridCell from, GridCell to);

    // --- What the effect routines and the skill effect display read of a unit (scene settings the
    // stage builders set; each may be missing): the speed of the projectile it shoots (the
    // projectile above: a transform it carries, inactive between shots), the muzzle a second-kind unit shoots from, its two
    // weapon models and its level badge (hidden while it wears the fade look), and its status icons
    // by effect slot (game objects with a UnitStatusIcon, held as objects). The material it was set
    // up with is BaseMaterial; its shown flag is onField.
    float projectileSpeed = 10.0f;
    VexraEngine::Transform* muzzle = nullptr;
    VexraEngine::Transform* weaponModelA = nullptr;
    VexraEngine::Transform* weaponModelB = nullptr;
    VexraEngine::GameObject* levelBadge = nullptr;
    cv::Array<System::Object*>* statusIcons = nullptr;
    // The unit's view objects by side value; a view's presenter plays strikes on it
    // (Game/Battle/Units/StrikePresenter.h). Null until the unit's views are set.
    cv::List<System::Object*>* Views = nullptr;
    // The unit has appeared on the field (the appear routine's end).
    void EndAppear() { Appeared = true; }

    // --- the support variants' unit events (Support/VariantEffects.h) ----------------------------
    // Made on first use: the chance, stat, rate and percent events and the unit's key property (a
    // UnitVariantEvents, held as an object so that this header needs no more than its name).
    System::Object* VariantEvents = nullptr;
    UnitVariantEvents* GetVariantEvents();


    // The collaborators (a reference back each; their state is the fields above): callers reach
    // them by name (unit->stats.RefreshStats(), unit->skills.SlotSkill(slot)).
    BattleUnitStats stats{*this};
    BattleUnitSkills skills{*this};
    BattleUnitField field{*this};
    friend class BattleUnitStats;
    friend class BattleUnitSkills;
    friend class BattleUnitField;

    // The passive skill classes are registered right after the unit is named: the unit lists its
    // effects, which list the units they affect.
    CV_CLASS(BattleUnit, HandlerTable, CV_BUILDER(RegisterPassiveSkillClasses(StaticClass()->image)),
             CV_NONSERIALIZED(kindKey, groundRing, mountAnimator, mountShadow),
             CV_NONSERIALIZED(RemainingTurns, Appeared, MotionEnded, TurnValueStat, TurnEventStat, Entries, entryCount,
                              PhaseEffects, eventsRaised, lastEventValue, lastEventSecond),
             CV_NONSERIALIZED(hudPanel, statusBarObject, hasFullPanel, slotIndex, maxStatA),
             CV_NONSERIALIZED(RepeatLastHit, FirstCommand, KeepCountdown, PartyIndex, ClassCode, Level, NameText, Attack,
                              Defense, MaxHp, MaxSp, MagicDefense, StatusPower, CriticalDamage, StatusResistance,
                              CriticalRate, AreaCode, MoveModifiers, EvadeAllSource, SecondAreaCode, CurrentSlot,
                              FallenMark, InitialCountdown, TurnMode, ActionValue, AreaCells, TargetCycle, Controller,
                              CharacterView, EnemyView, Calculator, AttackRecord, DefenseRecord, LastDamage,
                              PendingCount, LastCritical, AttachedSkillEffect, KeepSequenceEntry, IsEnemy, IsExtra,
                              Partner, SecondTarget, WalkDestination, SkillTargetCell, SkillCostPercent, Barriers,
                              ActionPoints, BaseMovePoints, MovePoints, WalkPending, DamageFactor, PairListener,
                              EffectListener, RecoveryListener, ModeListener, TurnEndDone, StepCount, CachedRatio,
                              Ready, ExtraValueA, ExtraValueB, TurnCallback, PendingAction, ActiveSkill, UnitNumber, Actions),
             CV_NONSERIALIZED(SceneParts, SlotMarkers, MarkerObject, FieldMarker, HudGauge, RenderLayer, PanelGauge,
                              RideRenderer, BaseMaterial, slotMotions, auraObject, mirrorTransform, noClip),
             CV_NONSERIALIZED(OnModifyAttack, OnModifySkillPower, OnModifyDefense, OnModifyMagicDefense,
                              OnModifyStatusPower, OnModifyStatusResistance, OnModifyCriticalRate,
                              OnModifyCriticalDamage, OnModifyAttackBonus, OnModifyDefenseBonus, OnModifyRangedDamage,
                              OnModifyRangedGuard, OnModifyMeleeDamage, OnModifyMeleeGuard, OnModifyRecovery,
                              OnModifyDamageTaken, OnModifyEvasion, OnModifySpare, OnModifyPenetration),
             CV_NONSERIALIZED(walking, follows, moveTarget, speedValue, mounted, mount, walkAnimation, walkBlend,
                              key, side, kind, model, cell, hitPoints, maxHitPoints, pointsA, maxPointsA, excluded, passivesBlocked,
                              fieldObject, markerComponent, rechargeBonus, triggers, skillAssets,
                              refreshCount, amountHandlers, actionArg, outOfPlay, controllerState, bodyRenderer, status, effects, marks,
                              applied, sequenceEntry),
             CV_NONSERIALIZED(reach, moveType, rooted, busyFlag, onField, actionState, acting, doneMark, manualChoice,
                              attackType, FixedBlow, sureCounter, counterRate, boss, attackEffects, actionName,
                              hitSoundClip, damageVoiceClip, propObject, kills, counterTarget, lost, destroyedOutright,
                              hitCounter),
             CV_NONSERIALIZED(defeated, projectile, shotSound, shotSlot, linkedObject),
             CV_NONSERIALIZED(projectileSpeed, muzzle, weaponModelA, weaponModelB, levelBadge, statusIcons),
             CV_NONSERIALIZED(Views),
             CV_NONSERIALIZED(VariantEvents),
             CV_NATIVE(stats, skills, field));

private:
    IUnitController* View();
    // The own bonus record (the controller's), the side record and the view's side record.
    StatBlock* OwnBonuses();
    StatBlock* SideBonuses();
    StatBlock* ViewSideBonuses();
    float RecoveryPercentOf(bool truncateEntries);
    void ShowRecoveryNumber();
    template <class D>
    static void AddHook(D*& field, D* handler)
    {
        std::atomic_ref<D*> slot(field);
        D* seen = slot.load();
        while (!slot.compare_exchange_weak(seen, D::Combine(seen, handler)))
        {
        }
    }
    template <class D>
    static void RemoveHook(D*& field, D* handler)
    {
        std::atomic_ref<D*> slot(field);
        D* seen = slot.load();
        while (!slot.compare_exchange_weak(seen, D::Remove(seen, handler)))
        {
        }
    }
};

}  // namespace Game

// The stage's unit lists (a header of their own, read with the unit by every file that names them).
#include "Game/Battle/BattleUnitList.h"
