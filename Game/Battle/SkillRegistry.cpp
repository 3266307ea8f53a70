/*
 * Turns the keys of skill records into behaviour. At construction the registry fills three
 * dictionaries that map a logic key to an effect factory, a bonus applier or a party applier, and
 * the appliers all read one table of small steps that change stat blocks. For active skills,
 * ActiveSkillFactory reads the number in the key, builds one skill object and keeps it on the
 * unit. That object then needs Resolve before its target queries mean anything, since Resolve sets
 * the caster, the area and the target list the other methods read.
 */
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/StatusApplier.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/CellAction.h"
#include "Game/Battle/Passive/FactoryFrame.h"
#include "Game/Battle/Passive/FactoryTable.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "Game/Common/Conversions.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/ChosenTargetSkill.h"
#include "Game/Battle/SmallSkills.h"
#include "Game/Battle/Units/RepeatStrikeSkill.h"
#include "Game/Battle/Support/SkillVariants.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Skills/SceneSkills.h"
#include "Game/Battle/Skills/FactorySkills.h"
#include "Game/Battle/Units/EffectGrantingSkills.h"
#include "Game/Battle/Units/RangedGuardSkill.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Player/Units/BattleController.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/BattleCalc.h"

namespace Game
{
namespace
{
// A registry key: a shared vocabulary text, or a literal of its own.
struct KeyRow
{
    // One of the two fields is set in each row and the other is null. KeyText tests this one
    // first, so a row with a vocabulary text does not use its literal.
    const System::String* vocabulary;
    const char* text;
};
// A numbered key: the prefix and the number in at least `digits` digits.
cv::Str NumberedKey(const char* prefix, int32_t number, int32_t digits)
{
    std::string digitsText = std::to_string(number);
    // Pads on the left only when the number is short: 3 in two digits gives "03", while 108 in
    // three digits stays as it is. A number longer than asked is kept whole, never cut.
    if (int32_t(digitsText.size()) < digits)
        digitsText.insert(0, size_t(digits) - digitsText.size(), '0');
    return cv::Str((prefix + digitsText).c_str());
}
cv::Str KeyText(const KeyRow& row) { return row.vocabulary != nullptr ? RowText(row.vocabulary) : cv::Str(row.text); }
struct ApplierRow
{
    // Some stat names, kStat16 among them, stand both here and among the effect keys. The two
    // dictionaries are separate, so one record can build an effect and also change stats.
    KeyRow key;
    // A number counted from 1 into kAppliers, so entry 5 means the row marked B5, which sits at
    // index 4.
    int32_t entry;
};

// Effect keys in registration order: the battle-trigger rows' keys, then (in RegisterAll) "effect_logic_077" ... "effect_logic_108",
// which no row names yet.
constexpr KeyRow kEffectKeys[] = {
    {&StatTexts::kStat16, nullptr}, {&StatTexts::kStat17, nullptr}, {&StatTexts::kStat18, nullptr},
    {&StatTexts::kStat19, nullptr}, {&StatTexts::kStat23, nullptr}, {&StatTexts::kStat24, nullptr},
    {&StatTexts::kStat32, nullptr}, {nullptr, "enemy_logic_03"}, {nullptr, "enemy_logic_04"},
    {nullptr, "enemy_logic_06"}, {nullptr, "enemy_logic_07"}, {nullptr, "enemy_logic_09"},
    {nullptr, "enemy_logic_11"}, {nullptr, "enemy_logic_12"}, {nullptr, "enemy_logic_14"},
    {nullptr, "enemy_logic_15"}, {nullptr, "enemy_logic_17"}, {nullptr, "enemy_logic_18"},
    {nullptr, "enemy_logic_19"}, {nullptr, "enemy_logic_21"}, {nullptr, "enemy_logic_22"},
    {nullptr, "enemy_logic_00"}, {nullptr, "enemy_logic_02"}, {nullptr, "enemy_logic_05"},
    {nullptr, "enemy_logic_08"}, {nullptr, "enemy_logic_10"}, {nullptr, "enemy_logic_13"},
    {nullptr, "class_logic_01"}, {nullptr, "class_logic_02"}, {nullptr, "class_logic_03"},
    {nullptr, "chara_logic_26"}, {nullptr, "chara_logic_28"}, {nullptr, "chara_logic_29"},
    {nullptr, "chara_logic_30"}, {nullptr, "chara_logic_32"}, {nullptr, "chara_logic_34"},
    {nullptr, "chara_logic_35"}, {nullptr, "chara_logic_37"}, {nullptr, "chara_logic_38"},
    {nullptr, "chara_logic_40"}, {nullptr, "chara_logic_41"}, {nullptr, "chara_logic_43"},
    {nullptr, "chara_logic_44"}, {nullptr, "chara_logic_00"}, {nullptr, "chara_logic_01"},
    {nullptr, "chara_logic_03"}, {nullptr, "chara_logic_04"}, {nullptr, "chara_logic_05"},
    {nullptr, "chara_logic_06"}, {nullptr, "chara_logic_07"}, {nullptr, "chara_logic_09"},
    {nullptr, "chara_logic_10"}, {nullptr, "chara_logic_12"}, {nullptr, "chara_logic_13"},
    {nullptr, "chara_logic_15"}, {nullptr, "chara_logic_16"}, {nullptr, "chara_logic_18"},
    {nullptr, "chara_logic_19"}, {nullptr, "chara_logic_21"}, {nullptr, "chara_logic_22"},
    {nullptr, "chara_logic_24"}, {nullptr, "chara_logic_25"}, {nullptr, "chara_logic_27"},
    {nullptr, "chara_logic_31"}, {nullptr, "chara_logic_33"}, {nullptr, "chara_logic_36"},
    {nullptr, "chara_logic_39"}, {nullptr, "chara_logic_42"}, {nullptr, "chara_logic_45"},
    {nullptr, "chara_logic_02"}, {nullptr, "chara_logic_08"}, {nullptr, "chara_logic_11"},
    {nullptr, "chara_logic_14"}, {nullptr, "chara_logic_17"}, {nullptr, "chara_logic_20"},
    {nullptr, "chara_logic_23"},
   
   
   
   
   
   
   
   
   
   
};
// Bonus keys (stat names) and the applier each selects.
constexpr ApplierRow kBonusKeys[] = {
    {{&StatTexts::kStat04, nullptr}, 5}, {{&StatTexts::kStat05, nullptr}, 7}, {{&StatTexts::kStat06, nullptr}, 26},
    {{&StatTexts::kStat07, nullptr}, 15}, {{&StatTexts::kStat08, nullptr}, 8}, {{&StatTexts::kStat09, nullptr}, 17},
    {{&StatTexts::kStat10, nullptr}, 13}, {{&StatTexts::kStat11, nullptr}, 9}, {{&StatTexts::kStat12, nullptr}, 43},
    {{&StatTexts::kStat13, nullptr}, 42}, {{&StatTexts::kStat14, nullptr}, 12}, {{&StatTexts::kStat15, nullptr}, 10},
    {{&StatTexts::kStat19, nullptr}, 53}, {{&StatTexts::kStat20, nullptr}, 21}, {{&StatTexts::kStat21, nullptr}, 18},
    {{&StatTexts::kStat22, nullptr}, 23}, {{&StatTexts::kStat25, nullptr}, 30}, {{&StatTexts::kStat26, nullptr}, 19},
    {{&StatTexts::kStat27, nullptr}, 49}, {{&StatTexts::kStat28, nullptr}, 38}, {{&StatTexts::kStat29, nullptr}, 40},
    {{&StatTexts::kStat30, nullptr}, 39}, {{&StatTexts::kStat31, nullptr}, 48}, {{&StatTexts::kStat33, nullptr}, 55},
    {{&StatTexts::kStat34, nullptr}, 56}, {{&StatTexts::kStat35, nullptr}, 57}, {{&StatTexts::kStat36, nullptr}, 58},
    {{&StatTexts::kStat37, nullptr}, 20}, {{&StatTexts::kStat38, nullptr}, 22}, {{&StatTexts::kStat40, nullptr}, 60},
    {{&StatTexts::kStat39, nullptr}, 59}, {{&StatTexts::kStat41, nullptr}, 1}, {{&StatTexts::kStat01, nullptr}, 2},
    {{&StatTexts::kStat02, nullptr}, 3}, {{&StatTexts::kStat03, nullptr}, 4}, {{&StatTexts::kStat16, nullptr}, 11},
    {{&StatTexts::kStat17, nullptr}, 14}, {{&StatTexts::kStat18, nullptr}, 16}, {{&StatTexts::kStat23, nullptr}, 31},
    {{&StatTexts::kStat24, nullptr}, 27}, {{&StatTexts::kStat32, nullptr}, 51}, {{&StatTexts::kStat42, nullptr}, 24},
    {{&StatTexts::kStat43, nullptr}, 41}, {{&StatTexts::kStat44, nullptr}, 25},
};

// Party keys and their appliers: the 5th and 13th keys share one, so do the 11th and 12th.
constexpr int32_t kSecondaryEntries[SkillRegistry::kSecondaryKeyCount] = {28, 29, 44, 50, 61, 35, 32,
                                                                          33, 36, 37, 45, 45, 61, 46};
// The table may be shorter than the count, because the positions after its last row get numbered
// keys. A longer table would leave its last rows unregistered.
static_assert(std::size(kEffectKeys) <= SkillRegistry::kEffectKeyCount);
// Here the sizes must be equal: registration uses each number below the count as an index into
// this table.
static_assert(std::size(kBonusKeys) == SkillRegistry::kBonusKeyCount);

// The applier steps. Own: the model's bonus record; Side: its side's. An amount is the channel's
// exact value, its truncation, or the channel's value / 100 times base stat A (Scale) or C (Speed),
// truncated or not.
enum class Target : uint8_t { Own, Side };
// Set overwrites whatever the slot held, so among several skills that set one slot the last
// applied wins. Add and Sub build on the earlier content and accumulate.
enum class Op : uint8_t { Add, Set, Sub };
// The digit at the end of a name is the formula channel it reads. With a channel 2 value of 25 and
// a base stat of 130, the scaled amount is 32.5, which the truncating kinds turn into 32.
enum class Amount : uint8_t { Exact1, Exact2, Int1, Int2, ScaleTrunc2, SpeedTrunc2, Speed2 };
struct Step
{
    Target target;
    // The index into the values of the stat block that the target selects. The same number is used
    // for the unit's own block and for its side's.
    uint8_t slot;
    Op op;
    Amount amount;
};
struct Applier
{
    uint8_t count;
    // Four is the longest list in the table (B33 and B45). Only the first `count` steps are run;
    // the rest of the array is zero-filled and would otherwise read as additions to slot 0.
    Step steps[4];
};
// The defaults cover the commonest row: Own(0) adds the exact value of channel 1 to slot 0 of the
// unit's own block.
constexpr Step Own(uint8_t slot, Amount a = Amount::Exact1, Op op = Op::Add) { return {Target::Own, slot, op, a}; }
constexpr Step Side(uint8_t slot, Amount a = Amount::Exact1, Op op = Op::Add) { return {Target::Side, slot, op, a}; }
// Short names that keep the table below readable; they add no kinds of their own.
constexpr Amount E1 = Amount::Exact1, E2 = Amount::Exact2, I1 = Amount::Int1, I2 = Amount::Int2;
constexpr Op Set = Op::Set, Sub = Op::Sub;
// B1 ... B61; B6 writes slot 48 from the battle unit's refresh and B34 reads the unit's linked set,
// so neither has steps here (and neither is registered).
constexpr Applier kAppliers[] = {
    {2, {Own(44), Own(45, E2)}},                                        // B1
    {1, {Own(0)}}, {1, {Own(1)}}, {1, {Own(2)}},                        // B2-B4
    {3, {Own(0), Own(1), Own(2)}},                                      // B5
    {0, {}},                                                            // B6
    {1, {Own(4)}}, {1, {Own(7)}}, {1, {Own(10)}}, {1, {Own(15)}},       // B7-B10
    {1, {Own(16)}}, {1, {Own(13)}}, {1, {Own(9)}},                      // B11-B13
    {1, {Own(17, E1, Set)}}, {1, {Side(18)}}, {1, {Own(19, E1, Set)}},  // B14-B16
    {2, {Own(17, E1, Set), Own(22, I2)}},                               // B17
    {2, {Side(17, E1, Set), Side(22, E2)}},                             // B18
    {2, {Own(13), Own(10)}}, {2, {Side(13), Side(10, E2)}},             // B19, B20
    {1, {Own(22)}}, {1, {Side(22)}}, {1, {Own(24)}}, {1, {Side(24)}},   // B21-B24
    {1, {Side(5)}}, {1, {Own(5)}}, {1, {Side(26)}}, {1, {Side(9)}},     // B25-B28
    {1, {Side(4)}}, {1, {Side(27)}}, {1, {Own(25)}},                    // B29-B31
    {2, {Own(0), Own(6, Amount::ScaleTrunc2)}},                         // B32
    {4, {Own(0), Own(1), Own(2), Own(3, Amount::Speed2)}},              // B33
    {0, {}},                                                            // B34
    {2, {Own(7, E1, Sub), Side(3, E2)}},                                // B35
    {2, {Own(0, I1), Own(15, Amount::ScaleTrunc2)}},                    // B36
    {2, {Own(17, I1, Set), Own(22, E2)}},                               // B37
    {1, {Own(30)}}, {1, {Own(32)}}, {1, {Own(31)}},                     // B38-B40
    {2, {Own(2, I1), Own(3, Amount::SpeedTrunc2)}},                     // B41
    {1, {Own(12)}}, {2, {Own(11), Own(16)}},                            // B42, B43
    {2, {Side(17), Side(23, I2)}},                                      // B44
    {4, {Own(0), Own(1), Own(2), Own(23, E2)}},                         // B45
    {2, {Own(2), Own(6, Amount::SpeedTrunc2)}},                         // B46
    {2, {Own(17, E1, Set), Own(19, E2, Set)}},                          // B47
    {1, {Own(33)}}, {1, {Own(29)}}, {2, {Side(11), Side(12)}},          // B48-B50
    {1, {Own(34)}}, {1, {Own(33)}}, {1, {Own(21)}}, {1, {Own(21)}},     // B51-B54
    {1, {Own(35)}}, {1, {Own(36)}}, {1, {Own(37)}}, {1, {Own(38)}},     // B55-B58
    {1, {Own(41)}}, {1, {Own(42)}}, {1, {Side(4)}},                     // B59-B61
};
// The position in the table is the applier's number, and the key tables refer to it by that
// number. A new row belongs at the end, because one put in the middle would shift the rows after
// it under keys meant for others.
static_assert(std::size(kAppliers) == 61);

// The class keys of the active skill factory: key n is "chara_logic_" followed by n in two digits.
constexpr char kClassKeyPrefix[] = "chara_logic_";
using Outcome = ActiveSkillFactory::Outcome;
// The outcome of each class key: the plain damage skill, four keys of the damage skill whose status
// chance is the record's second value, the classes of this part of the battle, and the classes
// other parts build (Pending: the linked-effect skill, the in-scene effects' ally restore or
// strike and a variant of the scene objects'). A key whose
// skill rows name their class builds it: 28 the timed state skill (row 312138), 18 and 33 the
// guarded strike (rows 312266 and 312143, whose strike the skill tells apart by id; it serves two
// keys alike). The other in-scene kinds take the key of their factory case where that key was
// free (15, 16, 22, 23, 27, 34, 36); those of cases 1 to 12, whose keys hold the plain classes,
// take the free keys 17 to 35 in case order (the ally restore or strike of case 9 keeps 30):
//     17 primary rate down   19 data modifier      20 self cost          21 percent query down
//     24 skill text          25 self effect        26 entry rate down    29 double rate down
//     31 signed down         32 damage share       35 quantity share
// Key 37 (the active row 312101) builds the repeat-strike skill. Keys 43 to 45 build the UI
// support's three skills: 43 the status-kind skill, 44 the attack-modifier status skill and 45 the
// announcing effect variant. Key 38 stays for a class not built yet.
constexpr Outcome kClassOutcomes[] = {
    Outcome::Damage,           Outcome::DamageWithChance, Outcome::DamageWithChance, Outcome::DamageWithChance,
    Outcome::DamageWithChance, Outcome::RecordLink,       Outcome::HealOrStrike,     Outcome::EvasionBuff,
    Outcome::TurnEndNotice,    Outcome::StatusResistBuff, Outcome::RangedGuard,      Outcome::AllyAttackBuff,
    Outcome::SelfStrikeStance, Outcome::AllyRecovery,     Outcome::AllyRecoveryStatus, Outcome::SweepTriggerGrant,
    Outcome::ActiveUnitsSelf,  Outcome::PrimaryRateDown,  Outcome::GuardedStrike,    Outcome::DataModifier,
    Outcome::SelfCost,         Outcome::PercentQueryDown, Outcome::SummonOnFreeCells, Outcome::ChanceLink,
    Outcome::SkillText,        Outcome::SelfEffectFromDamage, Outcome::EntryRateDown, Outcome::RateDownWithFollowUp,
    Outcome::TimedState,       Outcome::DoubleRateDown,   Outcome::Pending,          Outcome::SignedDown,
    Outcome::DamageShare,      Outcome::GuardedStrike,    Outcome::ConditionState,   Outcome::QuantityShare,
    Outcome::BarrierGrant,     Outcome::RepeatStrike,     Outcome::Pending,          Outcome::ValueTrigger,
    Outcome::ValueTriggerFlagged, Outcome::SplitTarget,   Outcome::ChosenTarget,     Outcome::SetStatusKind,
    Outcome::AttackModifierStatus, Outcome::AnnounceEffectVariant,
};
// The index is the number in the class key, so "chara_logic_28" reads element 28, TimedState.
// Moving an element gives a key another class, and this check catches only a changed length.
static_assert(std::size(kClassOutcomes) == ActiveSkillFactory::kClassKeyCount);
// The nine status names and their status kinds.
constexpr const System::String* kEffectTexts[] = {
    &MasterTexts::kEffectCode0, &MasterTexts::kEffectCode1, &MasterTexts::kEffectCode2,
    &MasterTexts::kEffectCode3, &MasterTexts::kEffectCode4, &MasterTexts::kEffectCode5,
    &MasterTexts::kEffectCode6, &MasterTexts::kEffectCode7, &MasterTexts::kEffectCode8};
// Paired with kEffectTexts by position: kEffectCode0 gives 13 and kEffectCode7 gives 1. A name
// added there needs its number at the same place here.
constexpr int32_t kEffectCodes[] = {13, 5, 6, 12, 9, 4, 10, 1, 14};
// The position of a text is cast straight to SkillBase::TargetRule by RuleOf, so this order has to
// follow the order of that enum.
constexpr const System::String* kRuleTexts[] = {
    &MasterTexts::kRuleSelf,     &MasterTexts::kRuleFoeHigh,  &MasterTexts::kRuleFoeLow,
    &MasterTexts::kRuleFoeNear,  &MasterTexts::kRuleFoeFar,   &MasterTexts::kRuleAllyHigh,
    &MasterTexts::kRuleAllyWeak, &MasterTexts::kRuleAllyNear, &MasterTexts::kRuleAllyFar};

// The skill formula's two channels for the steps of one applier. A channel that scales with no
// stat (its stat name is empty, as for most skills) has one value at every step and is computed
// once; one that scales with a stat is computed at each step, since an earlier step may have
// changed the bonuses its stat reads.
class StepChannels
{
public:
    // Made afresh for one run of one applier. The remembered values hold only for this model,
    // skill and level, so an instance must not be kept for a later run.
    StepChannels(IBattleController* model, SkillRecord* skill, int32_t level) : model_(model), skill_(skill), level_(level) {}

    IBattleController* Model() const { return model_; }

    float Value(int32_t channel)
    {
        // Channels are numbered 1 and 2, the arrays from 0. Another channel number would index
        // outside both arrays.
        const int32_t k = channel - 1;
        if (known_[k])
            return values_[k];
        const float value = BattleCalc::GetEffectValue(model_, skill_, level_, channel);
        // Channel 1 scales with mainStat and channel 2 with subStat. B5 adds channel 1 to three
        // slots: with an empty mainStat the formula runs once for all three, with a named stat it
        // runs three times.
        if (cv::Str::IsNullOrEmpty(channel == 1 ? skill_->mainStat : skill_->subStat))
        {
            values_[k] = value;
            known_[k] = true;
        }
        return value;
    }

private:
    IBattleController* model_;
    SkillRecord* skill_;
    int32_t level_;
    float values_[2] = {};
    // Marks which entries of values_ hold a result. A value of 0 is a valid result, so it could
    // not serve as the mark itself.
    bool known_[2] = {};
};

// The amount of a step for a unit whose skill formulas scale with its three stats A, B and C (for
// a character unit its parameter totals 1 to 3, for an enemy its primary values).
float AmountOf(Amount amount, StepChannels& channels)
{
    // Every kind but the first two named here reads channel 2, including the scaled ones. A new
    // kind on channel 1 has to be added to this test, or it would silently use the other channel.
    const int32_t channel = amount == Amount::Exact1 || amount == Amount::Int1 ? 1 : 2;
    const float value = channels.Value(channel);
    IBattleController* model = channels.Model();
    switch (amount)
    {
    case Amount::Exact1:
    case Amount::Exact2: return value;
    case Amount::Int1:
    case Amount::Int2: return static_cast<float>(TruncToInt32(value));  // GetEffectValueInt of the same value
    case Amount::ScaleTrunc2:
        // Stat A is asked for at the moment of the step, so it includes whatever earlier steps of
        // the same applier did to it.
        return static_cast<float>(ClampToInt32(value / 100.0f * static_cast<float>(model->GetStatA())));
    case Amount::SpeedTrunc2:
        return static_cast<float>(ClampToInt32(value / 100.0f * static_cast<float>(model->GetStatC())));
    // Keeps the fraction, unlike SpeedTrunc2: a value of 15 with a stat C of 110 gives 16.5 here
    // and 16 there.
    case Amount::Speed2: return value / 100.0f * static_cast<float>(model->GetStatC());
    }
    return 0;
}
}  // namespace

SkillRegistry::SkillRegistry()
    : EffectFactories(cv::New<cv::Dictionary<cv::Str, SkillEffectFactory*>>()),
      BonusFactories(cv::New<cv::Dictionary<cv::Str, SkillBonusFactory*>>()),
      SecondaryBonusFactories(cv::New<cv::Dictionary<cv::Str, SkillBonusFactory*>>()),
      CachedPredicates(cv::Array<cv::DelegateBase*>::New(kCachedPredicateCount))
{
    // Room is reserved before RegisterAll fills the dictionaries, so that they need not grow step
    // by step while the keys are added.
    EffectFactories->EnsureCapacity(kEffectCapacity);
    BonusFactories->EnsureCapacity(kBonusCapacity);
    SecondaryBonusFactories->EnsureCapacity(kSecondaryCapacity);
    RegisterAll();
}

// Fills a slot on its first request and answers with the same delegate from then on. Once the slot
// is filled `make` is ignored, so a slot number must stand for a single predicate across all
// callers.
cv::DelegateBase* SkillRegistry::CachedPredicate(int32_t slot, cv::DelegateBase* (*make)())
{
    VEXRA_ASSERT(slot >= 0 && slot < kCachedPredicateCount);
    // A reference into the array, so the assignment below stores the new delegate in the slot
    // itself and not in a local copy.
    cv::DelegateBase*& cached = (*CachedPredicates)[slot];
    if (cached == nullptr)
    {
        cached = make();
        VEXRA_ASSERT(cached != nullptr);
    }
    return cached;
}

namespace
{
// The factory number of the effect key at a 1-based registration position: the 25th and 26th
// keys share one factory.
constexpr int32_t FactoryOfRegistration(int32_t position) { return position <= 25 ? position : position - 1; }
// Ties the two counts together. Position 25 gives factory 25, position 26 gives 25 again, position
// 27 gives 26, and so the last of 108 positions gives 107.
static_assert(FactoryOfRegistration(SkillRegistry::kEffectKeyCount) == 107);

cv::Str EffectKeyAt(int32_t position)
{
    // The table holds 76 rows, so position 77 is the first numbered one and yields
    // "effect_logic_077". Adding a row would take over that position, and the numbered key would
    // no longer be registered.
    return position <= int32_t(std::size(kEffectKeys)) ? KeyText(kEffectKeys[position - 1])
                                                       : NumberedKey("effect_logic_", position, 3);
}

// The factory number is a template argument and must be known at compile time, so the positions
// come as an index sequence instead of a loop. The fold over the comma operator makes one
// registration per position, in order.
template <size_t... I>
void RegisterEffectFactories(SkillRegistry* registry, std::index_sequence<I...>)
{
    (registry->EffectFactories->set_Item(
         EffectKeyAt(int32_t(I) + 1),
         cv::Bind<&SkillRegistry::EffectFactory<FactoryOfRegistration(int32_t(I) + 1)>>(registry)),
     ...);
}
// The applier number is a template argument too, which is why the key table has to be constexpr.
template <size_t... I>
void RegisterBonusFactories(SkillRegistry* registry, std::index_sequence<I...>)
{
    (registry->BonusFactories->set_Item(KeyText(kBonusKeys[I].key),
                                        cv::Bind<&SkillRegistry::BonusApplier<kBonusKeys[I].entry>>(registry)),
     ...);
}
// Party keys count from 1 while the entries count from 0: "party_logic_07" is element 6 of
// kSecondaryEntries and selects applier 32.
template <size_t... I>
void RegisterSecondaryFactories(SkillRegistry* registry, std::index_sequence<I...>)
{
    (registry->SecondaryBonusFactories->set_Item(
         NumberedKey("party_logic_", int32_t(I) + 1, 2),
         cv::Bind<&SkillRegistry::BonusApplier<kSecondaryEntries[I]>>(registry)),
     ...);
}

// The steps of an applier on an enemy's own stat block (an enemy has no party side).
void RunEnemyApplier(int32_t entry, EnemyUnitModel* enemy, SkillRecord* skill, int32_t level)
{
    // A number outside the table is ignored without a message. B6 and B34 pass this test but have
    // no steps, so they change nothing.
    if (entry < 1 || entry > int32_t(std::size(kAppliers)))
        return;
    const Applier& applier = kAppliers[entry - 1];
    StepChannels channels(enemy, skill, level);
    for (int32_t i = 0; i < applier.count; ++i)
    {
        const Step& step = applier.steps[i];
        // Side steps are dropped before their amount is computed. B35 on an enemy therefore only
        // subtracts from slot 7, and B18, which has side steps alone, does nothing.
        if (step.target != Target::Own)
            continue;
        // Computed before the slot is written, so a stat that depends on this slot is read in its
        // old state.
        const float x = AmountOf(step.amount, channels);
        float& slot = (*enemy->bonuses->values)[step.slot];
        // With 10 in the slot and an amount of 4, Set leaves 4, Add leaves 14 and Sub leaves 6.
        slot = step.op == Op::Set ? x : step.op == Op::Add ? slot + x : slot - x;
    }
}

// The candidates of a picker in list order, then one of them through the battle's picking helper.
template <class Accept>
cv::List<CellAction*>* PickEntry(BattleUnit* unit, Accept accept)
{
    // Both a missing unit and a missing action list raise, while an empty list is a normal case
    // and gives an empty result.
    if (unit == nullptr || unit->Actions == nullptr)
        cv::ThrowNullReference();
    auto* candidates = cv::New<cv::List<CellAction*>>();
    for (CellAction* entry : *unit->Actions)
        if (entry != nullptr && accept(entry))
            candidates->Add(entry);
    // The result is a list of its own with one entry or none, so callers test its count and not
    // for null, and changing it does not touch the unit's actions.
    auto* result = cv::New<cv::List<CellAction*>>();
    // Draws only when there is something to choose from, so an empty candidate list also takes no
    // draw.
    if (candidates->get_Count() > 0)
        result->Add(RandomUtil::PickOne(candidates));
    return result;
}
}  // namespace

void SkillRegistry::RegisterAll()
{
    // The three groups go into separate dictionaries, so their order does not matter. The
    // factories are bound to this registry and are called on it later.
    RegisterEffectFactories(this, std::make_index_sequence<kEffectKeyCount>{});
    RegisterBonusFactories(this, std::make_index_sequence<kBonusKeyCount>{});
    RegisterSecondaryFactories(this, std::make_index_sequence<kSecondaryKeyCount>{});
}

// One instance of this function exists for each factory number, so the test for option statuses is
// settled at compile time. The two selectors are used only by the factory table; the option
// statuses are built without them.
template <int32_t Number>
SkillEffect* SkillRegistry::EffectFactory(SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                          int32_t level, int32_t priority, TargetSelector* allies,
                                          TargetSelector* opponents)
{
    // Option statuses: built for a holder on the scene's presenter (without either, the record's
    // effect alone: there is nothing to mark entries for or to present them on).
    if constexpr (IsOptionStatusFactory(Number))
        if (holder != nullptr && presenter != nullptr)
            return BuildOptionStatus(Number, record, presenter, holder, level, priority);
    // The factory's row of the factory table (the effect of the record alone for a factory without one).
    return Passive::FactoryTable::Build(Number, record, presenter, holder, level, priority, allies, opponents);
}

// Chooses the way the steps are run by the actual class of the model. A model that is neither a
// character nor an enemy is left unchanged, whereas a null model raises.
template <int32_t Entry>
void SkillRegistry::BonusApplier(IUnitController* model, SkillRecord* record, int32_t level)
{
    if (model == nullptr)
        cv::ThrowNullReference();
    System::Object* object = model->CvObject();
    if (auto* character = cv::As<CharacterUnitModel>(object))
        RunApplier(Entry, character, record, level);
    else if (auto* enemy = cv::As<EnemyUnitModel>(object))
        RunEnemyApplier(Entry, enemy, record, level);
}

// Looks up the factory of the skill's logic key and lets it build the effect. The result is null
// for a missing skill, a missing key or a key that is not registered, so a caller has to allow for
// a skill without an effect.
SkillEffect* SkillRegistry::CreateEffect(SkillRecord* skill, BattleUnit* holder, int32_t level, int32_t priority,
                                         ISkillPresenter* presenter)
{
    VEXRA_ASSERT_MAIN_THREAD();  // the unit list and the factories are the main thread's
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The selectors are handed over as delegates and not as lists, so a factory or its effect can
    // ask for the units when it needs them.
    TargetSelector* allies = cv::Bind<&BattleUnitList::GetAllies>(units);
    TargetSelector* opponents = cv::Bind<&BattleUnitList::GetOpponents>(units);
    SkillEffectFactory* factory = nullptr;
    // The null tests must stay in front of the lookup: they guard the read of the key and keep a
    // null key out of the dictionary.
    if (skill == nullptr || skill->logicKey.IsNull() || !EffectFactories->TryGetValue(skill->logicKey, factory))
        return nullptr;
    return factory->Invoke(skill, presenter, holder, level, priority, allies, opponents);
}

// Runs the applier of the skill's key, if it has one; other skills pass through without effect. No
// call is remembered, so applying an Add step of 10 twice leaves 20 in the slot, and the caller
// must see to it that a skill is applied once per build-up of the stats.
void SkillRegistry::ApplyPassive(SkillRecord* skill, IUnitController* model, int32_t level)
{
    SkillBonusFactory* applier = nullptr;
    if (skill != nullptr && !skill->logicKey.IsNull() && BonusFactories->TryGetValue(skill->logicKey, applier))
        applier->Invoke(model, skill, level);
}

void SkillRegistry::Apply(SkillRecord* skill, UnitModel* unit, int32_t level)
{
    // Skips a missing unit quietly. ApplyPassive itself would go on to the applier, which raises
    // for a null model.
    if (unit != nullptr)
        ApplyPassive(skill, unit, level);
}

// Differs from ApplyPassive only in the dictionary it searches, so a skill whose key is a stat
// name does nothing here and a party key does nothing there.
void SkillRegistry::ApplyPassiveSecondary(SkillRecord* skill, IUnitController* model, int32_t level)
{
    SkillBonusFactory* applier = nullptr;
    if (skill != nullptr && !skill->logicKey.IsNull() &&
        SecondaryBonusFactories->TryGetValue(skill->logicKey, applier))
        applier->Invoke(model, skill, level);
}

int32_t SkillRegistry::FindSkillSlot(BattleUnit* unit, int32_t skillId)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    IUnitController* controller = unit->GetController();
    if (controller == nullptr)
        cv::ThrowNullReference();
    // The lowest of the four slots wins when two hold the same skill. An id that no slot holds
    // also answers 0, so the result alone does not prove that the unit has the skill.
    for (int32_t slot = 0; slot < 4; ++slot)
        if (SkillRecord* record = controller->GetSkill(slot); record != nullptr && record->id == skillId)
            return slot;
    return 0;
}

cv::List<CellAction*>* SkillRegistry::PickRandomOccupiedEntry(BattleUnit* unit)
{
    return PickEntry(unit, [](CellAction* entry) {
        // The kind is tested first, then the unit list, which may be null as well as empty. An
        // entry that passes has at least one element in that list.
        return entry->kind == CellAction::kStrike && entry->units != nullptr && entry->units->get_Count() > 0;
    });
}

// The skill effect's own picker is the registry's occupied-entry picker without the unit test.
cv::List<CellAction*>* SkillEffect::PickRandomKindSix(BattleUnit* unit)
{
    return PickEntry(unit, [](CellAction* entry) { return entry->kind == CellAction::kStrike; });
}

cv::List<CellAction*>* SkillRegistry::PickRandomKind5Entry(BattleUnit* unit)
{
    return PickEntry(unit, [](CellAction* entry) { return entry->kind == CellAction::kReachable; });
}

cv::List<CellAction*>* SkillRegistry::PickRandomEntryInRange(BattleUnit* unit, int32_t range)
{
    // Tested here although PickEntry tests it too, because the cell of the unit is read before
    // PickEntry is called.
    if (unit == nullptr)
        cv::ThrowNullReference();
    const GridCell centre = unit->get_Cell();
    // The filter holds copies of the cell and the range, so distances are measured from where the
    // unit stood at the call. From (2, 3) to (4, 4) the distance is 2 + 1 = 3, which passes a
    // range of 3 but not of 2.
    return PickEntry(unit, [centre, range](CellAction* entry) {
        return (entry->kind == CellAction::kReachable || entry->kind == CellAction::kNear) &&
               GridCell::ManhattanDistance(entry->cell, centre) <= range;
    });
}

void SkillRegistry::ApplyPartySkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level)
{
    // The dictionary answers at once whether the key is a party key, so other skills leave before
    // any key text is built for comparison.
    if (skill == nullptr || skill->logicKey.IsNull() || !SecondaryBonusFactories->ContainsKey(skill->logicKey))
        return;
    // The party key's applier number, every step into the side record.
    for (int32_t i = 0; i < kSecondaryKeyCount; ++i)
        if (NumberedKey("party_logic_", i + 1, 2) == skill->logicKey)
        {
            // The stored delegate cannot be used here, as it takes no side flag. The loop recovers
            // the applier's number instead, and `true` sends even Own steps to the side's block.
            // For "party_logic_07" both steps of B32 land there, while the amounts still come from
            // this model's own stats.
            RunApplier(kSecondaryEntries[i], model, skill, level, true);
            return;
        }
}

void SkillRegistry::ApplySelfSkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level)
{
    // Goes by the stat-name dictionary, so the Own steps reach the unit's own block and the Side
    // steps its side's.
    ApplyPassive(skill, model, level);
}

// Runs the steps of one applier in table order on a character. The order matters: an amount that
// scales with a stat can depend on bonuses that an earlier step of the same applier has just
// written.
void SkillRegistry::RunApplier(int32_t entry, CharacterUnitModel* model, SkillRecord* skill, int32_t level, bool toSide)
{
    // Bad numbers and missing objects end the call before the first write, so no applier is left
    // half applied for these reasons.
    if (entry < 1 || entry > int32_t(std::size(kAppliers)) || model == nullptr || skill == nullptr)
        return;
    const Applier& applier = kAppliers[entry - 1];
    // The side's record is found once (a search of both unit lists): the steps change no list.
    StatBlock* side = nullptr;
    StepChannels channels(model, skill, level);
    for (int32_t i = 0; i < applier.count; ++i)
    {
        const Step& step = applier.steps[i];
        // Looked up at the first step that needs it, so an applier with Own steps alone costs no
        // search unless toSide is set.
        if (side == nullptr && (step.target != Target::Own || toSide))
            side = BattleUnitList::get_Instance()->GetSideBonus(model);
        // Only an Own step without toSide reaches the unit's own block. B35 thus splits: slot 7 is
        // lowered on the unit and slot 3 raised on its side.
        StatBlock* record = step.target == Target::Own && !toSide ? model->GetBonuses() : side;
        // Taken before the write below, so a step does not see its own change.
        const float x = AmountOf(step.amount, channels);
        float& slot = (*record->values)[step.slot];
        slot = step.op == Op::Set ? x : step.op == Op::Add ? slot + x : slot - x;
    }
}

// Accepts only the exact form of prefix and two digits and reads the number as an index. Any other
// key, a null one included, gives the plain damage skill, so an unknown key still yields a usable
// skill.
ActiveSkillFactory::Outcome ActiveSkillFactory::ClassOf(cv::Str classKey)
{
    // sizeof counts the closing zero of the literal, hence the minus one. The prefix has 12
    // characters, so a valid key has 14.
    constexpr int32_t prefixLength = sizeof(kClassKeyPrefix) - 1;
    if (classKey.IsNull() || classKey.Length() != prefixLength + 2)
        return Outcome::Damage;
    const char16_t* key = classKey.Chars();
    for (int32_t i = 0; i < prefixLength; ++i)
        if (key[i] != char16_t(kClassKeyPrefix[i]))
            return Outcome::Damage;
    const char16_t a = key[prefixLength], b = key[prefixLength + 1];
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return Outcome::Damage;
    // For "chara_logic_28" the digits give 2 * 10 + 8 = 28. Two digits reach 99, beyond the end of
    // the table, which is why the next line tests the range.
    const int32_t n = (a - u'0') * 10 + (b - u'0');
    return n < kClassKeyCount ? kClassOutcomes[n] : Outcome::Damage;
}

// Finds the number of a status name by comparing texts. The answer 0 stands for no status and is
// not a kind of its own: ApplyStatusEffect does nothing for it and RunEffect leaves early.
int32_t ActiveSkillFactory::StatusKindOf(cv::Str statusName)
{
    if (statusName.IsNull())
        return 0;
    for (size_t i = 0; i < std::size(kEffectTexts); ++i)
        if (statusName == RowText(kEffectTexts[i]))
            return kEffectCodes[i];
    return 0;
}

// Maps an outcome to a new skill object and always answers with one, which lets CreateForUnit set
// the status kind without a test. The record and the unit are read only for the damage skill with
// a chance.
SkillBase* ActiveSkillFactory::Build(Outcome outcome, SkillRecord* record, BattleUnit* unit)
{
    switch (outcome)
    {
    case Outcome::DamageWithChance:
    {
        // Only the second value is used, as the status chance. The first is fetched along with it
        // because GetLevelValues fills both.
        int32_t value1 = 0, value2 = 0;
        GetLevelValues(record, unit, value1, value2);
        return cv::New<DamageSkill>(value2);
    }
    case Outcome::RecordLink: return cv::New<RecordLinkSkill>();
    case Outcome::HealOrStrike: return cv::New<HealOrStrikeSkill>();
    case Outcome::EvasionBuff: return cv::New<EvasionBuffSkill>();
    case Outcome::TurnEndNotice: return cv::New<TurnEndNoticeSkill>();
    case Outcome::StatusResistBuff: return cv::New<StatusResistBuffSkill>();
    case Outcome::RangedGuard: return cv::New<RangedGuardSkill>();
    case Outcome::AllyAttackBuff: return cv::New<AllyAttackBuffSkill>();
    case Outcome::SelfStrikeStance: return cv::New<SelfStrikeStanceSkill>();
    case Outcome::AllyRecovery: return cv::New<AllyRecoverySkill>();
    case Outcome::AllyRecoveryStatus: return cv::New<AllyRecoveryStatusSkill>();
    // The two value-trigger outcomes share one class and differ only in this flag.
    case Outcome::ValueTrigger: return cv::New<ValueTriggerSkill>(uint8_t{0});
    case Outcome::ValueTriggerFlagged: return cv::New<ValueTriggerSkill>(uint8_t{1});
    case Outcome::SplitTarget: return cv::New<SplitTargetSkill>();
    case Outcome::ChosenTarget: return cv::New<ChosenTargetSkill>();
    case Outcome::TimedState: return cv::New<TimedStateSkill>();
    case Outcome::GuardedStrike: return cv::New<GuardedStrikeSkill>();
    case Outcome::PrimaryRateDown: return cv::New<PrimaryRateDownSkill>();
    case Outcome::DataModifier: return cv::New<DataModifierSkill>();
    case Outcome::SelfCost: return cv::New<SelfCostSkill>();
    case Outcome::PercentQueryDown: return cv::New<PercentQueryDownSkill>();
    case Outcome::SkillText: return cv::New<SkillTextSkill>();
    case Outcome::SelfEffectFromDamage: return cv::New<SelfEffectFromDamageSkill>();
    case Outcome::EntryRateDown: return cv::New<EntryRateDownSkill>();
    case Outcome::DoubleRateDown: return cv::New<DoubleRateDownSkill>();
    case Outcome::SignedDown: return cv::New<SignedDownSkill>();
    case Outcome::DamageShare: return cv::New<DamageShareTriggerSkill>(uint16_t{3});
    case Outcome::QuantityShare: return cv::New<QuantityShareTriggerSkill>();
    case Outcome::SweepTriggerGrant: return cv::New<SweepTriggerGrantSkill>();
    case Outcome::ActiveUnitsSelf: return cv::New<ActiveUnitsSelfSkill>();
    case Outcome::RateDownWithFollowUp: return cv::New<RateDownWithFollowUpSkill>();
    case Outcome::SummonOnFreeCells: return cv::New<SummonOnFreeCellsSkill>();
    case Outcome::ChanceLink: return cv::New<ChanceLinkSkill>();
    case Outcome::ConditionState: return cv::New<SceneLogic14>();
    case Outcome::BarrierGrant: return cv::New<SceneLogic17>();
    case Outcome::RepeatStrike: return cv::New<RepeatStrikeSkill>();
    case Outcome::SetStatusKind: return cv::New<SetStatusKindSkill>(uint8_t{1});
    case Outcome::AttackModifierStatus: return cv::New<AttackModifierStatusSkill>();
    case Outcome::AnnounceEffectVariant: return cv::New<AnnounceEffectSkillVariant>();
    case Outcome::Damage:
    // Keys 30 and 38 arrive here, and so get the plain damage skill built below the switch.
    case Outcome::Pending: break;
    }
    return cv::New<DamageSkill>();
}

ISkill* ActiveSkillFactory::CreateForUnit(SkillRecord* record, BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    // A unit keeps the first skill built for it. A later call with a different record still gets
    // the old object until ActiveSkill is cleared, and for such a unit the record may even be
    // null.
    if (unit->ActiveSkill != nullptr)
        return unit->ActiveSkill;
    if (record == nullptr)
        cv::ThrowNullReference();
    SkillBase* skill = Build(ClassOf(record->logicKey), record, unit);
    // The class comes from logicKey and the status from effectKey, so the two are independent: any
    // class of skill can carry any of the nine statuses or none.
    skill->set_StatusKind(StatusKindOf(record->effectKey));
    unit->ActiveSkill = skill;
    return skill;
}

void ActiveSkillFactory::GetLevelValues(SkillRecord* record, BattleUnit* unit, int32_t& value1, int32_t& value2)
{
    if (record == nullptr || unit == nullptr || unit->get_Controller() == nullptr)
        cv::ThrowNullReference();
    IUnitController* controller = unit->get_Controller();
    int32_t level = 0;
    // There is no early exit, so the last slot that holds the skill gives the level. If no slot
    // holds it the level stays 0 and the formulas are evaluated for that.
    for (int32_t slot = 0; slot < CharacterUnitModel::kSlotCount; ++slot)
    {
        SkillRecord* held = controller->GetSkill(slot);
        if (held != nullptr && held->id == record->id)
            level = controller->GetSkillLevel(slot);
    }
    // The formulas need the battle view of the unit, which not every controller must offer. One
    // without it raises instead of giving values of zero.
    auto* stats = cv::As<IBattleController>(controller->CvObject());
    if (stats == nullptr)
        cv::ThrowNullReference();
    BattleCalc* calc = BattleCalc::get_Instance();
    value1 = calc->GetEffectValueInt(stats, record, level, 1);
    value2 = calc->GetEffectValueInt(stats, record, level, 2);
}

// Turns the rule text of a record into a rule by its position in kRuleTexts. RuleCount, one past
// the last rule, means no known rule and sends Resolve to its own search.
SkillBase::TargetRule SkillBase::RuleOf(cv::Str targetRule)
{
    if (targetRule.IsNull())
        return RuleCount;
    for (size_t i = 0; i < std::size(kRuleTexts); ++i)
        if (targetRule == RowText(kRuleTexts[i]))
            return TargetRule(i);
    return RuleCount;
}

namespace
{
// Answers 0 for a unit without a controller. The ratio of such a unit with HP left becomes
// infinite in floating point, which is not below 1, so the lowest-ratio search passes it over.
int32_t MaxHpOf(BattleUnit* unit) { return unit->get_Controller() == nullptr ? 0 : unit->get_Controller()->GetMaxHp(); }

// The index of the best unit of the list: a unit replaces the best only when `better` holds
// strictly against the best so far, which starts at `start`; the index starts at 0.
template <class Value, class Score, class Better>
int32_t ScanBest(cv::List<BattleUnit*>* units, Value start, bool skipMarked, Score score, Better better)
{
    // Index 0 is also the answer when no unit beats `start`. If all allies are at full HP, no
    // ratio is below 1.0 and the lowest-ratio rule gives the first ally.
    int32_t chosen = 0;
    Value best = start;
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        BattleUnit* unit = (*units)[i];
        if (unit == nullptr || (skipMarked && unit->HasMarkEffect()))
            continue;
        const Value value = score(unit);
        // A tie keeps the earlier unit: of the distances 3, 2 and 2 a search for the nearest gives
        // index 1.
        if (better(value, best))
        {
            best = value;
            chosen = i;
        }
    }
    return chosen;
}

// The unit a known rule picks; null for an empty list.
BattleUnit* PickByRule(SkillBase::TargetRule rule, BattleUnit* caster, cv::List<BattleUnit*>* allies,
                       cv::List<BattleUnit*>* opponents)
{
    using Rule = SkillBase::TargetRule;
    // Needs neither list, so it comes before the test for an empty one.
    if (rule == Rule::Self)
        return caster;
    const GridCell from = caster->get_Cell();
    auto hp = [](BattleUnit* u) { return u->GetHp(); };
    auto ratio = [](BattleUnit* u) { return float(u->GetHp()) / float(MaxHpOf(u)); };
    // Opponents are measured with GridDistance and allies with ManhattanDistance, so the near and
    // far rules of the two sides can rank the same cells differently.
    auto grid = [from](BattleUnit* u) { return GridCell::GridDistance(u->get_Cell(), from); };
    auto steps = [from](BattleUnit* u) { return GridCell::ManhattanDistance(u->get_Cell(), from); };
    auto greater = [](auto a, auto b) { return a > b; };
    auto less = [](auto a, auto b) { return a < b; };
    // Relies on the order of the enum, where the ally rules follow all the opponent rules. A new
    // opponent rule placed after them would search the allies.
    const bool ownSide = rule >= Rule::HighestHpAlly;
    cv::List<BattleUnit*>* units = ownSide ? allies : opponents;
    // ScanBest answers 0 even for an empty list, and indexing with that at the end would read an
    // element that is not there.
    if (units->get_Count() == 0)
        return nullptr;
    int32_t index = 0;
    switch (rule)
    {
    case Rule::HighestHpOpponent:
    case Rule::HighestHpAlly: index = ScanBest(units, 0, false, hp, greater); break;
    // A unit has to be below the start value to be chosen, so 99999 acts as an upper bound for the
    // HP this search tells apart.
    case Rule::LowestHpOpponent: index = ScanBest(units, 99999, false, hp, less); break;
    case Rule::NearestOpponent: index = ScanBest(units, 100, true, grid, less); break;
    case Rule::FarthestOpponent: index = ScanBest(units, 0, true, grid, greater); break;
    // Compares shares and not points: 30 of 100 HP (0.3) is chosen before 20 of 40 (0.5), though
    // it has more HP left.
    case Rule::LowestHpRatioAlly: index = ScanBest(units, 1.0f, false, ratio, less); break;
    case Rule::NearestAlly: index = ScanBest(units, 100, true, steps, less); break;
    case Rule::FarthestAlly: index = ScanBest(units, 0, true, steps, greater); break;
    default: break;
    }
    return (*units)[index];
}
}  // namespace

// Chooses the main target, derives the area from its cell and then gathers the units in that area.
// The steps depend on each other in this order, and the results stay in the skill's fields for the
// methods that run afterwards.
void SkillBase::Resolve(SkillRecord* skill, BattleUnit* caster)
{
    if (skill == nullptr || caster == nullptr)
        cv::ThrowNullReference();
    SkillId = skill->id;
    BattleUnitList* list = BattleUnitList::get_Instance();
    cv::List<BattleUnit*>* allies = list->GetAllies(caster);
    cv::List<BattleUnit*>* opponents = list->GetOpponents(caster);
    // Without opponents the call ends here with only SkillId changed. The other fields keep what
    // an earlier call left in them, even for a skill aimed at its own side.
    if (opponents->get_Count() == 0)
        return;
    AreaCells = cv::New<cv::List<GridCell>>();
    // Starts at the caster's cell, which stays in force when no main target is found, so the area
    // is then laid out from the caster.
    TargetCell = caster->get_Cell();
    Caster = caster;
    // The list lives as long as the skill object, so units from an earlier use have to be removed
    // first.
    Targets->Clear();
    const TargetRule rule = RuleOf(skill->targetRule);
    if (rule != RuleCount)
    {
        MainTarget = PickByRule(rule, caster, allies, opponents);
        if (MainTarget != nullptr)
        {
            TargetCell = MainTarget->get_Cell();
            // Only this rule puts the main target into the list directly. Under the other rules it
            // gets there only if CollectTargets finds it in the area.
            if (rule == NearestOpponent)
                Targets->Add(MainTarget);
        }
    }
    else
    {
        // No rule: the nearest opponent under 100 that is not marked, or none.
        MainTarget = nullptr;
        int32_t best = 100;
        for (BattleUnit* unit : *opponents)
        {
            if (unit == nullptr || unit->HasMarkEffect())
                continue;
            const int32_t distance = GridCell::GridDistance(unit->get_Cell(), caster->get_Cell());
            // The strict comparison keeps the earlier of two equally near units, as ScanBest does.
            if (distance < best)
            {
                best = distance;
                MainTarget = unit;
            }
        }
        if (MainTarget != nullptr)
        {
            TargetCell = MainTarget->get_Cell();
            Targets->Add(MainTarget);
        }
    }
    // Has to follow the choice of TargetCell, which it takes as the point to lay the area out
    // from, and to precede CollectTargets, which reads the cells.
    AreaCells = BattleCalc::get_Instance()->GetTargetCells(skill->areaCode, TargetCell, caster);
    CollectTargets(allies, opponents);
}

// Adds to the units already chosen and does not clear the list. The two sides differ in one rule:
// allies in the area join even when they carry a mark, opponents only without one.
void SkillBase::CollectTargets(cv::List<BattleUnit*>* allies, cv::List<BattleUnit*>* opponents)
{
    if (TargetsOwnSide)
    {
        for (BattleUnit* unit : *allies)
            if (unit != nullptr && !Targets->Contains(unit) && AreaCells->Contains(unit->get_Cell()))
                Targets->Add(unit);
        return;
    }
    for (BattleUnit* unit : *opponents)
        if (unit != nullptr && AreaCells->Contains(unit->get_Cell()) && !unit->HasMarkEffect())
            Targets->Add(unit);
}

GridCell SkillBase::GetTargetCell()
{
    // The zero cell counts as no choice here. The fallback is stored and not just returned, so
    // TargetCell stays changed for code that reads the field afterwards.
    if (MainTarget == nullptr || TargetCell == GridCell::Zero())
        TargetCell = OriginCell;
    return TargetCell;
}

int32_t SkillBase::Execute(int32_t, int32_t, GridCell, BattleUnit*, BattleUnit*, System::Object*, ISkillStage*, bool)
{
    return 0;
}

BattleUnit* SkillBase::FindTargetAtCell(GridCell cell)
{
    // Compares against where the units stand now, not where they stood when the targets were
    // gathered. A target that has moved is found at its new cell only.
    for (BattleUnit* unit : *Targets)
        if (unit != nullptr && unit->get_Cell() == cell)
            return unit;
    return nullptr;
}

// Counts marked units only when they are on the caster's team. An unmarked opponent, a marked
// opponent and a marked ally together give 2; without a caster, marked units do not count at all.
int32_t SkillBase::GetTargetCount()
{
    int32_t count = 0;
    for (BattleUnit* unit : *Targets)
    {
        if (unit == nullptr)
            continue;
        if (!unit->HasMarkEffect())
            ++count;
        else if (Caster != nullptr && unit->GetTeam() == Caster->GetTeam())
            ++count;
    }
    return count;
}

bool SkillBase::HasEffectOfKind(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    for (UnitEffect* effect : *unit->effects)
        if (effect != nullptr && effect->SkillId == SkillId)
            return true;
    return false;
}

void SkillBase::ApplyStatusEffect(BattleUnit* target, SkillRecord* skill, SkillReporter* reporter, int32_t value,
                                  int32_t turns)
{
    // A target that is missing or has no HP left is passed over before the other arguments are
    // checked, so for it even a missing skill or caster does not raise.
    if (target == nullptr || target->GetHp() < 1)
        return;
    if (skill == nullptr || Caster == nullptr)
        cv::ThrowNullReference();
    const int32_t id = skill->id, slot = Caster->CurrentSlot;
    // Only the low 16 bits survive: 65537 turns would become 1 and a negative count a large one,
    // so the caller should pass a number from 0 to 65535.
    const auto t = static_cast<uint16_t>(turns);
    // The kinds differ in what they take: 5 and 10 use the given value, the others the caster's
    // current slot, and 13 and 14 ignore the turns. A kind without a case, 0 included, does
    // nothing.
    switch (StatusKind)
    {
    case 1: StatusApplier::ApplyStatus1(id, slot, target, reporter, t); break;
    case 4: StatusApplier::ApplyStatus4(id, slot, target, reporter, t); break;
    case 5: StatusApplier::ApplyStatus5(id, value, target, reporter, t); break;
    case 6: StatusApplier::ApplyStatus6(id, slot, target, Caster, reporter, t); break;
    case 9: StatusApplier::ApplyStatus9(id, slot, target, reporter, t); break;
    case 10: StatusApplier::ApplyStatus10(id, value, target, reporter, t); break;
    case 12: StatusApplier::ApplyStatus12(id, slot, target, reporter, t); break;
    // The push distance is a draw of one value (1), which still takes a number from the generator.
    case 13: StatusApplier::ApplyStatus13(id, slot, Caster, target, reporter, RandomUtil::Range(1, 2)); break;
    case 14: StatusApplier::ClearStatus(id, slot, target, Caster, reporter); break;
    default: break;
    }
}
}  // namespace Game

namespace Game
{
void SkillAction::Start()
{
    if (auto* stage = cv::As<ISkillStage>(controller))
        stage->StartAction(this);
    // Only an action of mode 0 is marked as running here. The other modes leave the state as it
    // was, though the stage has been told of them just the same.
    if (mode == 0)
        finished = kRunning;
}

void SkillAction::Finish()
{
    // Set before the callback runs, so that code called from it already sees the action as
    // finished. A second call would invoke the callback again.
    finished = kFinished;
    if (onDone != nullptr)
        onDone->Invoke();
}

namespace
{
SkillAction* MakeUse(BattleUnit* unit, ISkillStage* controller, int32_t actionArg, cv::Delegate<void()>* onDone,
                     int32_t mode)
{
    auto* action = cv::New<SkillAction>();
    action->unit = unit;
    // The field holds a general object, so the interface is first turned into its object. Start
    // casts it back to a stage.
    action->controller = controller != nullptr ? controller->CvObject() : nullptr;
    action->actionArg = actionArg;
    action->onDone = onDone;
    action->mode = mode;
    return action;
}
}  // namespace

SkillAction* SkillLogic05::Create(BattleUnit* unit, ISkillStage* controller, int32_t actionArg,
                                  cv::Delegate<void()>* onDone)
{
    // Mode 1 means that Start leaves the state of the action untouched.
    return MakeUse(unit, controller, actionArg, onDone, 1);
}

SkillAction* SkillLogic06::Create(BattleUnit* unit, ISkillStage* controller, int32_t actionArg,
                                  cv::Delegate<void()>* onDone, bool fromSkill)
{
    // An argument equal to the unit's own gives mode 2, any other gives mode 0, the one Start
    // marks as running. A missing unit counts as not equal, so it gets mode 0.
    const bool own = unit != nullptr && actionArg == unit->actionArg;
    SkillAction* action = MakeUse(unit, controller, actionArg, onDone, own ? 2 : 0);
    action->fromSkill = fromSkill;
    return action;
}

SkillCallback* SkillCallback::Make(BattleUnit* target)
{
    auto* made = cv::New<SkillCallback>();
    made->target = target;
    return made;
}

SkillBase::SkillBase()
    : AreaCells(cv::New<cv::List<GridCell>>()), Targets(cv::New<cv::List<BattleUnit*>>()),
      effectList(cv::New<cv::List<System::Object*>>()), triggerList(cv::New<cv::List<System::Object*>>()),
      runs(cv::New<cv::List<SkillEffectRun*>>())
{
}
SkillBase::SkillBase(uint8_t first, uint8_t second) : SkillBase()
{
    // The lists were already made by the default constructor this one delegates to, so both ways
    // of construction leave them non-null, as Resolve and RunEffect expect.
    firstFlag = first;
    secondFlag = second;
}

int32_t SkillBase::Activate(SkillRecord*, BattleUnit*) { return 0; }
int32_t SkillBase::OnUnitEvent(BattleUnit*, int32_t, BattleUnit*) { return 0; }

void SkillBase::RunEffect(SkillBase* skill, BattleUnit* unit, SkillRecord* record, SkillCallback* callback,
                          int32_t ownerProperty, int32_t value)
{
    if (unit == nullptr || unit->controllerState < 1 || record == nullptr)
        return;
    const int32_t type = ActiveSkillFactory::StatusKindOf(record->effectKey);
    // StatusKindOf answers 0 for an unknown effect text, so a record without a status leaves here
    // with nothing recorded or applied.
    if (type < 1 || type > 14)
        return;
    // The skill is optional. Without one the status is still applied, but no run is recorded and
    // the applier gets no caster.
    if (skill != nullptr)
    {
        auto* run = cv::New<SkillEffectRun>();
        run->unit = unit;
        run->record = record;
        run->callback = callback;
        run->ownerProperty = ownerProperty;
        // The run keeps the whole value, while the applier below receives only its low 16 bits.
        run->value = value;
        run->effectType = type;
        skill->runs->Add(run);
    }
    // The status types; the others' effects belong to their skill kinds.
    StatusApplier::ApplyKind(type, unit, record->id, static_cast<uint16_t>(value), skill != nullptr ? skill->Caster : nullptr);
}

// Despite its name it counts no units: it evaluates the record's two formula channels at the level
// the unit holds the skill at. The first slot that holds the skill decides.
void SkillBase::CountTargets(BattleCalc* calc, SkillRecord* record, BattleUnit* unit, int32_t& first, int32_t& second)
{
    if (calc == nullptr || record == nullptr || unit == nullptr || unit->model == nullptr)
        cv::ThrowNullReference();
    // Cleared up front, so a unit that does not hold the skill gives 0 and 0 and not whatever the
    // caller's variables contained.
    first = 0;
    second = 0;
    for (int32_t slot = 0; slot < CharacterUnitModel::kSlotCount; ++slot)
    {
        SkillRecord* held = unit->skills.SlotSkill(slot);
        if (held != nullptr && held->id == record->id)
        {
            const int32_t level = unit->skills.SlotLevel(slot);
            first = calc->GetEffectValueInt(unit->model, record, level, 1);
            second = calc->GetEffectValueInt(unit->model, record, level, 2);
            return;
        }
    }
}

// --- The skill trigger of a unit model (the screens' relay of a skill's event) ---------------------

int32_t SkillRegistry::TriggerLevelOf(SkillRecord* skill, CharacterUnitModel* unit, System::Object* argument)
{
    // A boxed 32-bit integer is taken as the level itself, and the unit's slots are then not
    // searched. With any other argument the level comes from the slot that holds the skill, or is
    // -1 when none does.
    if (argument != nullptr && cv::CanUnboxAs(argument->GetClass(), cv::TypeOf<int32_t>()))
        return cv::UnboxAs<int32_t>(argument);
    for (int32_t slot = 0; slot < CharacterUnitModel::kSlotCount; ++slot)
        if (SkillRecord* held = unit->GetSkillRow(slot); held != nullptr && held->id == skill->id)
            return unit->GetSkillLevel(slot);
    return -1;
}

// True means that an applier was found and called, not that a stat changed. As with ApplyPassive,
// repeated calls add up.
bool SkillRegistry::ApplyTrigger(SkillRecord* skill, CharacterUnitModel* unit, System::Object* argument)
{
    SkillBonusFactory* applier = nullptr;
    if (skill == nullptr || unit == nullptr || skill->logicKey.IsNull() || !BonusFactories->TryGetValue(skill->logicKey, applier))
        return false;
    const int32_t level = TriggerLevelOf(skill, unit, argument);
    // Catches both a skill the unit does not hold and a negative number passed in as the level.
    if (level < 0)
        return false;
    applier->Invoke(unit, skill, level);
    return true;
}

}  // namespace Game
