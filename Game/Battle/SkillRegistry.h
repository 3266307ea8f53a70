#pragma once
// The skill registry: the code that a skill row's logicKey selects. Three dictionaries filled once
// at construction map a key to an effect factory (108 keys), to a bonus applier used by
// ApplyPassive (44 keys) and to a bonus applier used by ApplyPassiveSecondary (14 keys, the party
// skills). A key a dictionary does not hold does nothing: no effect, no bonus.
//
//     Game::SkillRegistry* registry = Game::SkillRegistry::get_Instance();
//     registry->ApplyPassive(skill, model, level);           // adds the skill's amounts to bonus slots
//     Game::SkillEffect* trigger = registry->CreateEffect(skill, unit, level, slot);
//
// An applier adds the skill's amounts (BattleCalc::GetEffectValue, blocks 1 and 2, with the
// model and level) into slots of a stat bonus record, once per call: the model's own record
// (CharacterUnitModel::bonuses) or its side's (BattleUnitList::GetSideBonus). The appliers are one
// table of steps (slot, add / set / subtract, which amount); applying one twice adds twice, and a
// "set" step replaces what an earlier skill wrote. An effect factory builds a SkillEffect that
// copies the row's id, area, target rule, keys and the level; two keys share one factory.
//
// SkillActionFactory::CreateAction gives a unit's action, made once and kept on the unit: its class
// is chosen by logicKey among 46 keys (0, the default action, for any other), and one of the nine
// effect texts gives it the codes 13, 5, 6, 12, 9, 4, 10, 1 or 14 (any other text leaves -1).
// SkillBase::Resolve picks a skill's target by its target rule and collects its area's cells.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/GridCell.h"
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

// What an effect factory built for a unit's skill, with the triggers its effects add.
class SkillEffect final : public System::Object
{
public:
    int32_t id = 0, areaCode = 0;
    cv::Str targetRule = cv::EmptyString(), logicKey = cv::EmptyString(), effectKey = cv::EmptyString();
    int32_t level = 0, slot = 0;
    // The factory that built it (1-based, in the registry's factory order).
    int32_t factory = 0;
    BattleUnit* holder = nullptr;
    cv::List<System::Object*>* triggers = nullptr;

    SkillEffect();
    static SkillEffect* Make(SkillRecord* skill, BattleUnit* holder, int32_t level, int32_t slot, int32_t factory);
    void AddTrigger(System::Object* trigger) { triggers->Add(trigger); }
    // Ends the effect: every trigger that is an effect component leaves the holder, then the
    // trigger list and the holder are dropped (an effect disposed twice does nothing more).
    void Dispose();
    // The trigger at the index; null out of range.
    System::Object* GetTrigger(int32_t index)
    {
        return triggers == nullptr || index < 0 || index >= triggers->get_Count() ? nullptr : (*triggers)[index];
    }
    // The first trigger, from index 0, that is a T; null when none is or there is no list.
    template <class T>
    T* FindFirstTriggerOfType()
    {
        if (triggers == nullptr)
            return nullptr;
        for (int32_t i = 0; i < triggers->get_Count(); ++i)
            if (T* found = cv::As<T>((*triggers)[i]))
                return found;
        return nullptr;
    }
    CV_CLASS(SkillEffect, System::Object,
             CV_NONSERIALIZED(id, areaCode, targetRule, logicKey, effectKey, level, slot, factory, holder, triggers));
};

class SkillRegistry final : public Singleton<SkillRegistry>
{
public:
    static constexpr int32_t kEffectKeyCount = 108, kBonusKeyCount = 44, kSecondaryKeyCount = 14;

    // Key -> effect factory number (1-based); key -> applier number (B1 = 1 ...).
    cv::Dictionary<cv::Str, int32_t>* EffectFactories = nullptr;
    cv::Dictionary<cv::Str, int32_t>* BonusFactories = nullptr;
    cv::Dictionary<cv::Str, int32_t>* SecondaryBonusFactories = nullptr;

    SkillRegistry();
    void RegisterAll();
    // Registers everything again; the dictionaries keep the same content.
    void Reregister() { RegisterAll(); }

    // The effect of the row's key for the unit; null for no row or a key without a factory.
    SkillEffect* CreateEffect(SkillRecord* skill, BattleUnit* holder, int32_t level, int32_t slot);
    void ApplyPassive(SkillRecord* skill, CharacterUnitModel* model, int32_t level);
    // The bonus applier of the row's key for any unit model: a character unit's ApplyPassive; for an
    // enemy the steps on its own stat block (an enemy has no party side). Nothing for another kind,
    // no row or a key without an applier.
    void Apply(SkillRecord* skill, UnitModel* unit, int32_t level);
    void ApplyPassiveSecondary(SkillRecord* skill, CharacterUnitModel* model, int32_t level);
    // A party skill of the model for the whole current party: its party-key applier with the
    // model's amounts, every step written into the model's side record (the party's set).
    void ApplyPartySkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level);
    // A self skill of the model (its bonus-key applier).
    void ApplySelfSkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level) { ApplyPassive(skill, model, level); }
    // Runs applier `entry` (1-61) for the model; nothing for a number without steps. With toSide
    // every step writes the side record.
    static void RunApplier(int32_t entry, CharacterUnitModel* model, SkillRecord* skill, int32_t level,
                           bool toSide = false);

    CV_CLASS(SkillRegistry, Singleton<SkillRegistry>,
             CV_NONSERIALIZED(EffectFactories, BonusFactories, SecondaryBonusFactories));
};

// A unit's active skill action, and one use of a skill that the play controller runs: the acting
// unit, the action argument, its execution mode (0 waits its turn, 1 and 2 start at once) and its
// finished marker (0 new, 1 running, 2 finished).
class SkillAction final : public System::Object
{
public:
    static constexpr int32_t kActionKeyCount = 46;
    static constexpr int32_t kRunning = 1, kFinished = 2;
    // 1-46 for the action keys, 0 for the default action.
    int32_t actionClass = 0;
    // The effect code, -1 when unset.
    int32_t code = -1;
    SkillRecord* skill = nullptr;
    BattleUnit* unit = nullptr;
    // The play controller that runs the use (an ISkillStage; kept untyped for the stored form).
    System::Object* controller = nullptr;
    int32_t actionArg = 0;
    int32_t mode = 0;
    int32_t finished = 0;
    cv::Delegate<void()>* onDone = nullptr;

    bool IsFinished() const { return finished == kFinished; }
    // Starts the use through the play controller; a mode-0 use is then running.
    void Start();
    // The use is over: finished, then its completion (when set).
    void Finish();
    CV_CLASS(SkillAction, System::Object,
             CV_NONSERIALIZED(actionClass, code, skill, unit, controller, actionArg, mode, finished, onDone));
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
    static SkillAction* Create(BattleUnit* unit, ISkillStage* controller, int32_t actionArg, cv::Delegate<void()>* onDone);
    CV_CLASS(SkillLogic06, System::Object);
};

class SkillActionFactory final : public System::Object
{
public:
    // The unit's kept action, or a new one for the skill; null for no skill or no unit.
    static SkillAction* CreateAction(SkillRecord* skill, BattleUnit* unit);
    // The action class of a key (1-46), 0 for any other; the effect code of a text, -1 for any other.
    static int32_t ActionClassOf(cv::Str logicKey);
    static int32_t EffectCodeOf(cv::Str effectKey);
    CV_CLASS(SkillActionFactory, System::Object);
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

// The base of the skill kinds: the active flag, the kept skill record, the owner unit, its chosen
// target and the cells it reaches, which Resolve sets; the skill's effect and trigger lists. The
// effect routine (RunEffect) applies the status of the record's effect type (1, 5, 6, 9, 10 and
// 12) to the unit and keeps every run in `runs`; nothing for a null unit, a unit whose controller
// state is below 1 or a type outside 1-14.
class SkillBase : public System::Object
{
public:
    uint8_t active = 0;
    SkillRecord* record = nullptr;
    int32_t recordId = 0;
    BattleUnit* owner = nullptr;
    BattleUnit* chosenTarget = nullptr;
    cv::List<GridCell>* targetCells = nullptr;
    cv::List<System::Object*>* effectList = nullptr;
    cv::List<System::Object*>* triggerList = nullptr;
    cv::List<SkillEffectRun*>* runs = nullptr;
    // The two flag bytes a skill kind is made with, the value its activation keeps and the trigger
    // record it builds from that value.
    uint8_t firstFlag = 0, secondFlag = 0;
    int32_t skillValue = 0;
    TriggerParams* triggerParams = nullptr;

    SkillBase();
    SkillBase(uint8_t first, uint8_t second);
    // A skill's activation for a unit; its result the skill's value for the caller.
    virtual int32_t Activate(SkillRecord* skill, BattleUnit* unit);
    // A unit event reaching the skill: the raising unit, the event's kind and its target.
    virtual int32_t OnUnitEvent(BattleUnit* raiser, int32_t eventKind, BattleUnit* target);

    // The resolution: the record id, the owner, the cells and the chosen target by the target rule.
    static void Resolve(SkillBase* skill, SkillRecord* record, BattleUnit* unit);
    static void RunEffect(SkillBase* skill, BattleUnit* unit, SkillRecord* record, SkillCallback* callback,
                          int32_t ownerProperty, int32_t value);
    // The two values of the record on the unit: the slot holding the record's id gives the
    // calculation's values of blocks 1 and 2 at the slot's level; 0 and 0 when no slot holds it.
    // NullReferenceException for a null unit or one without a controller (model).
    static void CountTargets(BattleCalc* calc, SkillRecord* record, BattleUnit* unit, int32_t& first, int32_t& second);
    static bool EitherBelowTwo(int32_t first, int32_t second) { return first < 2 || second < 2; }

    // The target rule number (0-8) of a text; -1 for any other text (the nearest opponent, as rule 3).
    static int32_t RuleOf(cv::Str targetRule);
    // The target of the rule among the acting unit's allies and opponents; null when none.
    static BattleUnit* PickTarget(SkillRecord* skill, BattleUnit* acting);
    // The cells the skill reaches: its area (BattleCalc::GetTargetCells) around the target's
    // cell; the target in `target`; an empty list when there is no target.
    static cv::List<GridCell>* Resolve(SkillRecord* skill, BattleUnit* acting, BattleUnit** target);
    CV_CLASS(SkillBase, System::Object,
             CV_NONSERIALIZED(active, record, recordId, owner, chosenTarget, targetCells, effectList, triggerList, runs,
                              firstFlag, secondFlag, skillValue, triggerParams));
};

// The skill factory: a skill-type text gives a code (the chosen-target skill's "chosen_target" is
// 33; -1 for a text not handled), a code a new skill object (null for a code not handled): codes
// 19 and 20 the value-trigger skill with first flag 0 and 1, 21 the split-target skill, 33 the
// chosen-target skill.
class SkillLogic02 final : public System::Object
{
public:
    static constexpr int32_t kValueTrigger = 19, kValueTriggerFlagged = 20, kSplitTarget = 21;
    static constexpr int32_t kChosenTarget = 33;
    static int32_t CodeOf(cv::Str skillType);
    static SkillBase* CreateByCode(int32_t code);
    static SkillBase* Create(cv::Str skillType) { return CreateByCode(CodeOf(skillType)); }
    CV_CLASS(SkillLogic02, System::Object);
};
}  // namespace Game
