#pragma once
// The skill registry: the code that a skill row's logicKey selects. Three dictionaries filled once
// at construction map a key to an effect factory (108 keys), to a bonus applier used by
// ApplyPassive (44 keys) and to a bonus applier used by ApplyPassiveSecondary (14 keys, the party
// skills). A key a dictionary does not hold does nothing: no effect, no bonus.
//
//     Game::SkillRegistry* registry = Game::SkillRegistry::get_Instance();
//     registry->ApplyPassive(skill, model, level);           // adds the skill's amounts to bonus slots
//     Game::SkillEffect* trigger = registry->CreateEffect(skill, unit, level, priority, presenter);
//
// An applier adds the skill's amounts (BattleCalc::GetEffectValue, blocks 1 and 2, with the
// model and level) into slots of a stat bonus record, once per call: the model's own record
// (CharacterUnitModel::bonuses) or its side's (BattleUnitList::GetSideBonus). The appliers are one
// table of steps (slot, add / set / subtract, which amount); applying one twice adds twice, and a
// "set" step replaces what an earlier skill wrote. An effect factory builds a SkillEffect that
// copies the row's id, area, target rule, keys and the level; two keys share one factory.
//
// ActiveSkillFactory turns a unit's active skill record into its skill logic object (SkillBase and
// its classes, Skills/), whose Resolve picks the target by the record's target rule and collects
// the area's cells and the targets.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Skills/ISkill.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleCalc;
class BattleUnit;
class CharacterUnitModel;
class ISkillStage;
class SkillRecord;
class TriggerParams;
class UnitModel;

class IUnitController;
class CellAction;

// An effect factory: (record, presenter, holder, level, priority, allies selector, opponents
// selector) -> the new effect. A bonus applier: (unit controller, record, level). Both may be
// chains: the earlier entries run first and the last one's result counts.
using SkillEffectFactory = cv::Delegate<SkillEffect*(SkillRecord*, ISkillPresenter*, BattleUnit*, int32_t, int32_t,
                                                     TargetSelector*, TargetSelector*)>;
using SkillBonusFactory = cv::Delegate<void(IUnitController*, SkillRecord*, int32_t)>;

// The three dictionaries hold callbacks bound to the registry itself: each effect key to one of
// its factory operations (the 25th and 26th keys to the same one, so 108 keys name 107), each
// bonus and party key to one of its applier operations (one per applier number; two party
// appliers serve two keys each). RegisterAll sets every entry (set semantics); Reregister sets
// them again to equal callbacks.
//
// A factory runs the common build (BuildEffect): the effect of the record, then its triggers and
// actions as the factory gives them, then every trigger is attached to the holder. A factory the
// battle does not build yet gives the effect alone. The pickers choose one of a unit's action
// entries through RandomUtil::PickOne (one draw over the whole list, so the last can be chosen).
class SkillRegistry final : public Singleton<SkillRegistry>
{
public:
    static constexpr int32_t kEffectKeyCount = 108, kBonusKeyCount = 44, kSecondaryKeyCount = 14;
    // The dictionaries' first capacities.
    static constexpr int32_t kEffectCapacity = 128, kBonusCapacity = 64, kSecondaryCapacity = 16;
    // The capture-free predicates the factories share: each slot is made by the first factory that
    // asks for it and kept for every effect built later (the first three are the effect factories
    // 47, 63 and 64's).
    static constexpr int32_t kCachedPredicateCount = 6;

    cv::Dictionary<cv::Str, SkillEffectFactory*>* EffectFactories = nullptr;
    cv::Dictionary<cv::Str, SkillBonusFactory*>* BonusFactories = nullptr;
    cv::Dictionary<cv::Str, SkillBonusFactory*>* SecondaryBonusFactories = nullptr;
    cv::Array<cv::DelegateBase*>* CachedPredicates = nullptr;

    SkillRegistry();
    void RegisterAll();
    // Registers everything again; the dictionaries keep the same content.
    void Reregister() { RegisterAll(); }

    // The effect the record's key builds for the holder, with the two selectors bound to the unit
    // list's GetAllies and GetOpponents; null for a key without a factory, a record without a key
    // and no record.
    SkillEffect* CreateEffect(SkillRecord* skill, BattleUnit* holder, int32_t level, int32_t priority,
                              ISkillPresenter* presenter = nullptr);
    // The record key's applier of BonusFactories (ApplyPassiveSecondary: of SecondaryBonusFactories)
    // run on the model; nothing for a key without one, a record without a key and no record.
    void ApplyPassive(SkillRecord* skill, IUnitController* model, int32_t level);
    void ApplyPassiveSecondary(SkillRecord* skill, IUnitController* model, int32_t level);
    // The bonus applier of the row's key for any unit model: a character unit's ApplyPassive; for an
    // enemy the steps on its own stat block (an enemy has no party side). Nothing for another kind,
    // no row or a key without an applier.
    void Apply(SkillRecord* skill, UnitModel* unit, int32_t level);
    // A party skill of the model for the whole current party: its party-key applier with the
    // model's amounts, every step written into the model's side record (the party's set).
    void ApplyPartySkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level);
    // A self skill of the model (its bonus-key applier).
    void ApplySelfSkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level);
    // Runs applier `entry` (1-61) for the model; nothing for a number without steps. With toSide
    // every step writes the side record.
    static void RunApplier(int32_t entry, CharacterUnitModel* model, SkillRecord* skill, int32_t level,
                           bool toSide = false);

    // --- The skill trigger of a unit model outside a battle (SkillRegistry.cpp, its last block) --
    // When the record's key has a bonus applier, runs it for the unit at the level the argument
    // gives: a boxed int32 is the level; any other argument (none too) stands for the level of the
    // unit's slot that holds the skill. True when it ran; nothing for no record or unit, a key
    // without an applier, or no level (another argument and no slot of the unit holds the skill).
    bool ApplyTrigger(SkillRecord* skill, CharacterUnitModel* unit, System::Object* argument);
    static int32_t TriggerLevelOf(SkillRecord* skill, CharacterUnitModel* unit, System::Object* argument);

    // The cached predicate of the slot (0 to 5), made by `make` on its first use; the same object
    // from then on (VEXRA_ASSERT for a slot out of range or a make that gives none).
    cv::DelegateBase* CachedPredicate(int32_t slot, cv::DelegateBase* (*make)());
    template <class P>
    P* CachedPredicateAs(int32_t slot, cv::DelegateBase* (*make)())
    {
        return static_cast<P*>(CachedPredicate(slot, make));
    }

    // The first of the unit's skill slots 0 to 3 whose record has the id; 0 when none has (as for
    // slot 0). NullReferenceException for a null unit or one without a controller.
    static int32_t FindSkillSlot(BattleUnit* unit, int32_t skillId);
    // One of the unit's action entries, or none: of kind 6 with a unit on it; of kind 5; of kind 5
    // or 7 within `range` steps (rows plus columns) of the unit's cell. A new list of 0 or 1
    // entries; NullReferenceException for a null unit or one without entries.
    static cv::List<CellAction*>* PickRandomOccupiedEntry(BattleUnit* unit);
    static cv::List<CellAction*>* PickRandomKind5Entry(BattleUnit* unit);
    static cv::List<CellAction*>* PickRandomEntryInRange(BattleUnit* unit, int32_t range);

    // The factory operations (the number in the registry's factory order, 1 to 111) and the
    // applier operations (1 to 61) the dictionaries bind.
    template <int32_t Number>
    SkillEffect* EffectFactory(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder, int32_t level,
                               int32_t priority, TargetSelector* allies, TargetSelector* opponents);
    template <int32_t Entry>
    void BonusApplier(IUnitController* model, SkillRecord* record, int32_t level);

    // --- Option statuses (Passive/OptionStatuses.h, Passive/OptionStatuses.cpp) ---------------------
    // The actions an option status marks the holder's action entries with: each makes a passive
    // effect (no presentation) with one turn-close trigger for the holder and one SpawnObjectsAction
    // (inner action, entry trigger or null, provider), attaches the trigger to the holder and makes
    // the effect the holder's AttachedSkillEffect. The turn trigger's gate: a chance in percent; every
    // `period`-th turn, restarted by every reset of the holder (its entry 1); a chance behind the
    // turn predicate; once, re-armed by every reset of the holder.
    using EntryProvider = cv::Delegate<cv::List<CellAction*>*()>;
    PassiveSkillEffect* CreateOptionStatus(Passive::SkillAction* inner, SkillTrigger* entryTrigger, SkillRecord* record,
                                           ISkillPresenter* presenter, BattleUnit* holder, int32_t level,
                                           int32_t priority, int32_t chance, EntryProvider* provider);
    PassiveSkillEffect* CreateOptionStatusEveryNth(Passive::SkillAction* inner, SkillTrigger* entryTrigger,
                                                   SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                                   int32_t level, int32_t priority, int32_t period,
                                                   EntryProvider* provider);
    PassiveSkillEffect* CreateOptionStatusGuarded(Passive::SkillAction* inner, SkillTrigger* entryTrigger,
                                                  SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                                  int32_t level, int32_t priority, int32_t chance,
                                                  cv::Delegate<bool(BattleUnit*)>* turnPredicate,
                                                  EntryProvider* provider);
    PassiveSkillEffect* CreateOptionStatusOnce(Passive::SkillAction* inner, SkillTrigger* entryTrigger,
                                               SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                               int32_t level, int32_t priority, EntryProvider* provider);
    // The fifteen factories that build an option status (95 to 111 but 103 and 110).
    static constexpr bool IsOptionStatusFactory(int32_t number)
    {
        return number >= 95 && number <= 111 && number != 103 && number != 110;
    }
    // The option status of factory `number` for the holder, its OptionMode written; null for a number
    // that builds none. NullReferenceException for a null record, holder or presenter.
    PassiveSkillEffect* BuildOptionStatus(int32_t number, SkillRecord* record, ISkillPresenter* presenter,
                                          BattleUnit* holder, int32_t level, int32_t priority);
    // The cached predicate slot of the option statuses' turn predicate (half of the skill points).
    static constexpr int32_t kHalfSpPredicateSlot = 3;

    CV_CLASS(SkillRegistry, Singleton<SkillRegistry>,
             CV_NONSERIALIZED(EffectFactories, BonusFactories, SecondaryBonusFactories, CachedPredicates));
};

// One use of a skill that the play controller runs: its skill record, the acting unit, the action
// argument, its execution mode (0 waits its turn, 1 and 2 start at once) and its finished marker
// (0 new, 1 running, 2 finished).
class SkillAction final : public System::Object
{
public:
    static constexpr int32_t kRunning = 1, kFinished = 2;
    SkillRecord* skill = nullptr;
    BattleUnit* unit = nullptr;
    // The play controller that runs the use (an ISkillStage; kept untyped for the stored form).
    System::Object* controller = nullptr;
    int32_t actionArg = 0;
    int32_t mode = 0;
    int32_t finished = 0;
    cv::Delegate<void()>* onDone = nullptr;
    // As a battle action: its kind (kPlain, or kAimed for an area skill aimed at a cell), whether
    // it runs without its animation, the skill slot, its name and its owner's name (the actions of
    // one name are ended together).
    static constexpr int32_t kPlain = 0, kAimed = 2;
    int32_t kind = kPlain;
    bool immediate = false;
    int32_t slot = 0;
    cv::Str nameText;
    cv::Str ownerName;
    // A use another skill started (ISkillStage::UseSkillFromSkill); the factory of the normal
    // uses keeps it, special uses never have it.
    bool fromSkill = false;

    bool IsFinished() const { return finished == kFinished; }
    bool IsRunning() const { return finished == kRunning; }
    // The use is stopped: finished, without its completion.
    void Stop() { finished = kFinished; }
    // Starts the use through the play controller; a mode-0 use is then running.
    void Start();
    // The use is over: finished, then its completion (when set).
    void Finish();
    CV_CLASS(SkillAction, System::Object, CV_NONSERIALIZED(skill, unit, controller, actionArg, mode, finished, onDone),
             CV_NONSERIALIZED(kind, immediate, slot, nameText, ownerName, fromSkill));
};

// The two factories of skill uses: special skills through the first (mode 1: at once), others
// through the second (mode 2 when the argument is the unit's own action argument, else 0).
class SkillLogic05 final : public System::Object
{
public:
    static SkillAction* Create(BattleUnit* unit, ISkillStage* controller, int32_t actionArg, cv::Delegate<void()>* onDone);
    CV_CLASS(SkillLogic05, System::Object);
};
class SkillLogic06 final : public System::Object
{
public:
    // fromSkill: the use was started by another skill (kept on the use, SkillAction::fromSkill).
    static SkillAction* Create(BattleUnit* unit, ISkillStage* controller, int32_t actionArg, cv::Delegate<void()>* onDone,
                               bool fromSkill = false);
    CV_CLASS(SkillLogic06, System::Object);
};

// The skill callback bound to a target, handed to the effect routine.
class SkillCallback final : public System::Object
{
public:
    BattleUnit* target = nullptr;
    static SkillCallback* Make(BattleUnit* target);
    CV_CLASS(SkillCallback, System::Object, CV_NONSERIALIZED(target));
};

// One run of the skill effect routine, as the skill keeps it.
class SkillEffectRun final : public System::Object
{
public:
    BattleUnit* unit = nullptr;
    SkillRecord* record = nullptr;
    SkillCallback* callback = nullptr;
    int32_t ownerProperty = 0;
    int32_t value = 0;
    int32_t effectType = -1;
    CV_CLASS(SkillEffectRun, System::Object, CV_NONSERIALIZED(unit, record, callback, ownerProperty, value, effectType));
};

// The base of the skill logic classes: the targeting state every active skill shares and all of
// ISkill but the hit, which each subclass's Execute makes (the base's answers 0 and does nothing).
//
//     skill->Prepare(record, caster);       // Resolve: the rule's main target, the area, the targets
//     if (skill->GetTargetCount() > 0) ...  // a skill without targets is refused
//
// Resolve (record, caster): SkillId = the record's id; with no opponent left it returns at once and
// keeps the last preparation. Else AreaCells is a new list, TargetCell the caster's cell, Targets
// cleared, and the record's target rule picks MainTarget (its cell the TargetCell):
//
//     rule                list       pick                              start   skips marked  listed
//     Self                -          the caster                        -       -             no
//     HighestHpOpponent   opponents  highest hit points                0       no            no
//     LowestHpOpponent    opponents  lowest hit points                 99999   no            no
//     NearestOpponent     opponents  smallest grid distance            100     yes           yes
//     FarthestOpponent    opponents  largest grid distance             0       yes           no
//     HighestHpAlly       allies     highest hit points                0       no            no
//     LowestHpRatioAlly   allies     lowest hit points / maximum       1.0     no            no
//     NearestAlly         allies     smallest steps (rows + columns)   100     yes           no
//     FarthestAlly        allies     largest steps                     0       yes           no
//
// A scan goes in list order and a unit replaces the best only when strictly better, so the earlier
// of equal units wins; the chosen index starts at 0, so when no unit beats the start value the
// first unit is chosen, even one the rule skips. A text that names no rule takes the nearest
// opponent under 100 that is not marked, or no main target (TargetCell stays the caster's cell).
// Then AreaCells = the record's area around TargetCell (BattleCalc::GetTargetCells) and
// CollectTargets: the allies (TargetsOwnSide) not yet listed, or every opponent not marked,
// standing on an area cell, in list order (a listed nearest opponent inside the area is listed
// twice and counts twice).
//
// GetTargetCount counts each listed target once, a marked one only when it is on the caster's
// side. ApplyStatusEffect inflicts StatusKind (1, 4, 5, 6, 9, 10, 12, 13 the forced move, 14 the
// clear; any other kind nothing) on a target that has hit points left.
//
// The members after TargetsOwnSide are the trigger skills' (ChosenTargetSkill.h, SmallSkills.h):
// their activation, their unit events and their effect routine. Main thread only.
class SkillBase : public System::Object, public ISkill
{
public:
    enum TargetRule : int32_t
    {
        Self = 0,
        HighestHpOpponent,
        LowestHpOpponent,
        NearestOpponent,
        FarthestOpponent,
        HighestHpAlly,
        LowestHpRatioAlly,
        NearestAlly,
        FarthestAlly,
        RuleCount,
    };

    GridCell OriginCell;
    GridCell TargetCell;
    cv::List<GridCell>* AreaCells = nullptr;
    BattleUnit* MainTarget = nullptr;
    cv::List<BattleUnit*>* Targets = nullptr;
    BattleUnit* Caster = nullptr;
    int32_t StatusKind = 0;
    int32_t SkillId = 0;
    bool TargetsOwnSide = false;

    uint8_t active = 0;
    SkillRecord* record = nullptr;
    cv::List<System::Object*>* effectList = nullptr;
    cv::List<System::Object*>* triggerList = nullptr;
    cv::List<SkillEffectRun*>* runs = nullptr;
    // The two flag bytes a trigger skill is made with, the value its activation keeps and the
    // trigger record it builds from that value.
    uint8_t firstFlag = 0, secondFlag = 0;
    int32_t skillValue = 0;
    TriggerParams* triggerParams = nullptr;

    SkillBase();
    SkillBase(uint8_t first, uint8_t second);

    void Prepare(SkillRecord* skill, BattleUnit* caster) override { Resolve(skill, caster); }
    GridCell GetTargetCell() override;
    int32_t Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker, BattleUnit* target,
                    System::Object* ignored, ISkillStage* stage, bool minimal) override;
    cv::List<GridCell>* GetAreaCells() override { return AreaCells; }
    int32_t get_StatusKind() override { return StatusKind; }
    void set_StatusKind(int32_t value) override { StatusKind = value; }
    BattleUnit* FindTargetAtCell(GridCell cell) override;
    bool IsValidTarget(BattleUnit* unit) override { return unit != nullptr; }
    int32_t GetTargetCount() override;
    void OnUsed(ISkillStage*) override {}
    System::Object* CvObject() noexcept override { return this; }

    void Resolve(SkillRecord* skill, BattleUnit* caster);
    virtual void CollectTargets(cv::List<BattleUnit*>* allies, cv::List<BattleUnit*>* opponents);
    // Whether any effect of the unit carries this skill's id.
    bool HasEffectOfKind(BattleUnit* unit);
    // Hit indexes count from 1: the first hit, or the only one.
    static bool IsFirstHit(int32_t hitCount, int32_t hitIndex) { return hitCount < 2 || hitIndex < 2; }
    void ApplyStatusEffect(BattleUnit* target, SkillRecord* skill, SkillReporter* reporter, int32_t value,
                           int32_t turns);
    // The rule a target rule text names; RuleCount for a text that names none (and a null one).
    static TargetRule RuleOf(cv::Str targetRule);

    // A trigger skill's activation for a unit; its result the skill's value for the caller.
    virtual int32_t Activate(SkillRecord* skill, BattleUnit* unit);
    // A unit event reaching a trigger skill: the raising unit, the event's kind and its target.
    virtual int32_t OnUnitEvent(BattleUnit* raiser, int32_t eventKind, BattleUnit* target);
    // The trigger skills' effect routine: the status of the record's status name (1, 5, 6, 9, 10
    // and 12) on the unit, every run kept in `runs`; nothing for a null unit, a unit whose
    // controller state is below 1 or another kind.
    static void RunEffect(SkillBase* skill, BattleUnit* unit, SkillRecord* record, SkillCallback* callback,
                          int32_t ownerProperty, int32_t value);
    // The two values of the record on the unit: the slot holding the record's id gives the
    // calculation's values of blocks 1 and 2 at the slot's level; 0 and 0 when no slot holds it.
    // NullReferenceException for a null unit or one without a controller (model).
    static void CountTargets(BattleCalc* calc, SkillRecord* record, BattleUnit* unit, int32_t& first, int32_t& second);

    CV_CLASS(SkillBase, System::Object, CV_INTERFACES(ISkill),
             CV_NONSERIALIZED(OriginCell, TargetCell, AreaCells, MainTarget, Targets, Caster, StatusKind, SkillId,
                              TargetsOwnSide),
             CV_NONSERIALIZED(active, record, effectList, triggerList, runs, firstFlag, secondFlag, skillValue,
                              triggerParams));
};

// Turns a unit's active skill record into its skill logic object, kept on the unit, and values the
// record's two level-scaled amounts.
//
//     ISkill* skill = Game::ActiveSkillFactory::CreateForUnit(record, unit);   // unit->ActiveSkill
//     Game::ActiveSkillFactory::GetLevelValues(record, unit, turns, amount);
//
// CreateForUnit: a unit whose ActiveSkill is set gets it back whatever the record. Otherwise the
// record's class key picks the class among the 46 keys "chara_logic_00" ... "chara_logic_45"
// (ClassOf; the table in SkillRegistry.cpp), and the record's status name one of the nine status
// kinds (13, 5, 6, 12, 9, 4, 10, 1, 14 in the order of the texts); a missing or unknown class key
// builds a DamageSkill with chance 0, a missing or unknown status name leaves the kind 0. Keys 18
// and 33 build the GuardedStrikeSkill (the skill rows 312266 and 312143 carry them), key 28 the
// TimedStateSkill (row 312138); the other in-scene kinds (Skills/SceneSkills.h,
// Skills/FactorySkills.h) have the keys listed beside the table; keys 43 to 45 build the UI
// support's SetStatusKindSkill, AttackModifierStatusSkill and AnnounceEffectSkillVariant
// (Support/SkillVariants.h). The keys whose classes are not
// built yet build the DamageSkill.
// GetLevelValues: the level of the last of the unit's four slots holding the record's id (0 when
// none), then BattleCalc::GetEffectValueInt of blocks 1 and 2 at that level. Null units and
// records raise NullReferenceException. Main thread only.
class ActiveSkillFactory final : public Singleton<ActiveSkillFactory>
{
public:
    static constexpr int32_t kClassKeyCount = 46;
    // The outcomes of the class keys.
    enum class Outcome : int32_t
    {
        Damage,
        DamageWithChance,
        RecordLink,
        HealOrStrike,
        EvasionBuff,
        TurnEndNotice,
        StatusResistBuff,
        RangedGuard,
        AllyAttackBuff,
        SelfStrikeStance,
        AllyRecovery,
        AllyRecoveryStatus,
        ValueTrigger,
        ValueTriggerFlagged,
        SplitTarget,
        ChosenTarget,
        TimedState,
        GuardedStrike,
        // The in-scene skill kinds (Skills/SceneSkills.h, Skills/FactorySkills.h).
        PrimaryRateDown,
        DataModifier,
        SelfCost,
        PercentQueryDown,
        SkillText,
        SelfEffectFromDamage,
        EntryRateDown,
        DoubleRateDown,
        SignedDown,
        DamageShare,
        QuantityShare,
        SweepTriggerGrant,
        ActiveUnitsSelf,
        RateDownWithFollowUp,
        SummonOnFreeCells,
        ChanceLink,
        ConditionState,
        BarrierGrant,
        // The repeat-strike skill (Units/RepeatStrikeSkill.h).
        RepeatStrike,
        // The UI support's three skills (Support/SkillVariants.h).
        SetStatusKind,
        AttackModifierStatus,
        AnnounceEffectVariant,
        // A class of another part of the battle that is not built, or a key not yet assigned to a
        // built class: the DamageSkill stands in.
        Pending,
    };

    static ISkill* CreateForUnit(SkillRecord* record, BattleUnit* unit);
    static void GetLevelValues(SkillRecord* record, BattleUnit* unit, int32_t& value1, int32_t& value2);
    // The outcome of a class key; Damage for a key not in the table and a null one.
    static Outcome ClassOf(cv::Str classKey);
    // The status kind of a status name; 0 for a name not in the table and a null one.
    static int32_t StatusKindOf(cv::Str statusName);
    // A new object of the outcome (the value-dependent DamageSkill chance from the record).
    static SkillBase* Build(Outcome outcome, SkillRecord* record, BattleUnit* unit);
    CV_CLASS(ActiveSkillFactory, Singleton<ActiveSkillFactory>);
};
}  // namespace Game
