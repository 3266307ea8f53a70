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
#include "Kits/Corvic/Collections.h"

namespace Game
{
class CharacterUnitModel;
class SkillRecord;
class UnitModel;

// What an effect factory built for a unit's skill.
class SkillEffect final : public System::Object
{
public:
    int32_t id = 0, areaCode = 0;
    cv::Str targetRule = cv::EmptyString(), logicKey = cv::EmptyString(), effectKey = cv::EmptyString();
    int32_t level = 0, slot = 0;
    // The factory that built it (1-based, in the registry's factory order).
    int32_t factory = 0;
    BattleUnit* holder = nullptr;

    static SkillEffect* Make(SkillRecord* skill, BattleUnit* holder, int32_t level, int32_t slot, int32_t factory);
    CV_CLASS(SkillEffect, System::Object,
             CV_NONSERIALIZED(id, areaCode, targetRule, logicKey, effectKey, level, slot, factory, holder));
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

// A unit's active skill action.
class SkillAction final : public System::Object
{
public:
    static constexpr int32_t kActionKeyCount = 46;
    // 1-46 for the action keys, 0 for the default action.
    int32_t actionClass = 0;
    // The effect code, -1 when unset.
    int32_t code = -1;
    SkillRecord* skill = nullptr;
    CV_CLASS(SkillAction, System::Object, CV_NONSERIALIZED(actionClass, code, skill));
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

class SkillBase final : public System::Object
{
public:
    // The target rule number (0-8) of a text; -1 for any other text (the nearest opponent, as rule 3).
    static int32_t RuleOf(cv::Str targetRule);
    // The target of the rule among the acting unit's allies and opponents; null when none.
    static BattleUnit* PickTarget(SkillRecord* skill, BattleUnit* acting);
    // The cells the skill reaches: its area (BattleCalc::GetTargetCells) around the target's
    // cell; the target in `target`; an empty list when there is no target.
    static cv::List<GridCell>* Resolve(SkillRecord* skill, BattleUnit* acting, BattleUnit** target);
    CV_CLASS(SkillBase, System::Object);
};
}  // namespace Game
