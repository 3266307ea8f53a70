#pragma once
// The option statuses: passive effects that take over how their holder's action entries are used.
// Each of the registry's fifteen option-status factories is one row of a table (OptionStatuses.cpp)
// walked by one builder, SkillRegistry::BuildOptionStatus:
//
//     PassiveSkillEffect* status = registry->BuildOptionStatus(98, record, presenter, holder, level, 1);
//     // holder->AttachedSkillEffect == status; status->OptionMode == 4
//
//   1. a capture object (OptionCapture) holding the record, the holder, the presenter, the
//      registry, the priority and the holder's two integer values of the record at the level;
//   2. the inner action P of the row (fields set, "with id" the record's id, "announced" the
//      presenter's announce callback); P is not added to the effect, it travels with the marks;
//   3. the entry trigger T of the row, when it has one, over a capture operation and predicate;
//   4. the entry provider over a capture operation;
//   5. the row's creation operation (SkillRegistry::CreateOptionStatus and its three forms);
//   6. the row's extra step, then OptionMode = the row's mode (1 to 4).
//
// When the turn trigger passes, the effect marks the provider's entries; when the holder then uses
// a marked entry before its turn ends, the entry's ObjectListAction applies P to the holder (no
// T), fires T at once (an ActionEntryTrigger) or attaches T to the holder until its turn ends (an
// attack, hit or before-hit trigger). T's callbacks play the skill through the presenter (its
// PlaySkill) and, when the presentation is done, apply P to the units they name, in list order.
//
// The table (P; T and its callback; provider; creation with its chance or period; mode):
//     95  AlliesRecordAction (V1 HP, V2 SP)    none                      free      chance 100    3
//     96  StatEntryAction % once               attack: V1 x distance     occupied  chance 100    1
//     97  CriticalRateAction % (V2)            attack: pays V1 % of HP   beside    chance 100    4
//     98  Status10Action (V2 turns)            attack: on the defender   random    chance V1     4
//     99  StrikeAction (own slot)              entry: area opponents     random    every 3rd     4
//     100 OpponentsAction                      attack: a debuff first    crowded   chance 100    4
//     101 NoticeAction                         entry, once per entry 24  random*   chance V1     4
//     102 TurnEndStrikeAction (2 turns)        hit dealt: V2 % of it     random    chance V1     4
//     104 StatEntryAction % once (V2)          entry: pays V1 SP         random    half SP       4
//     105 defence + status 5 (V1 turns)        entry: on the allies      nearest   once          3
//     106 status 13 + status 12                attack: on the defender   occupied  chance V1     4
//     107 StatEntryAction % once (V2)          attack: on the attacker   far       chance 100    4
//     108 two lowering components (V2, 1 turn) entry: on the opponents   kind 5    chance V1     2
//     109 PenetrationAction (V2)               entry: partner or first   random    chance V1     4
//     111 ParticleAction                       before hit: the defender  random    chance V1     4
// (free: kinds 5 and 7; occupied: kind 6; beside: kind 6 within one step; random: one kind-6 entry
// with a unit; random*: none while the holder's TurnMode is above 0; crowded: kind-6 entries with two
// unmarked opponents in the holder's area around them; nearest: the free entry nearest the first
// opponent, or a free one near a random occupied one; far: kind 6 beyond one cell; kind 5: one
// random kind-5 entry; half SP: chance 100 behind "SP at least half of the maximum".) 107 also gives
// the holder an extra move of V1; 101 re-arms its entry gate on the holder's entry 24.
//
// Choices where the rules are silent: a factory without a holder or a presenter is the registry's
// plain effect of the record (SkillRegistry.cpp); the random picks draw over the whole candidate
// list, the last included, as the registry's pickers do; the partner-or-first entry callback (109)
// applies P to the entry's first unit, or to the unit it played on when the entry has none; cells
// are highlighted and damage numbers shown only on a presenter that is the hooked triggers' stage
// (ITriggerStage). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/FactoryFrame.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class BattleUnit;
class EffectRecordAction;
class SkillRegistry;
class CellAction;
}  // namespace Game

namespace Game::Passive
{
class OptionPlay;

// The state an option status's callbacks share (the capture object of its factory call).
class OptionCapture final : public FactoryCapture
{
public:
    SkillRegistry* Registry = nullptr;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    // P, and the second action of the area strike (its recovery record).
    SkillAction* Inner = nullptr;
    EffectRecordAction* Recovery = nullptr;
    int32_t Number = 0;

    // Trigger callbacks (the kind first, not used).
    void AttackByDistance(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender);
    void AttackPayingHp(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender);
    void AttackOnDefender(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender);
    void AttackWithDebuff(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender);
    void AttackOnAttacker(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender);
    void BeforeHitOnDefender(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender);
    void HitOnDefender(TriggerKind kind, BattleUnit* defender, int32_t damage);
    void EntryAreaStrike(TriggerKind kind, BattleUnit* unit, System::Object* entry);
    void EntryOnUnit(TriggerKind kind, BattleUnit* unit, System::Object* entry);
    void EntryOnAllies(TriggerKind kind, BattleUnit* unit, System::Object* entry);
    void EntryOnOpponents(TriggerKind kind, BattleUnit* unit, System::Object* entry);
    void EntryOnPartnerOrFirst(TriggerKind kind, BattleUnit* unit, System::Object* entry);
    // Predicates.
    bool ReadyUnit(BattleUnit* unit);
    bool HitShare(BattleUnit* defender, int32_t damage);
    bool PaysSp(BattleUnit* unit);
    // The turn predicate of the guarded form: SP at least half of the maximum (compared as float).
    static bool HalfSp(BattleUnit* unit);
    // Providers.
    cv::List<CellAction*>* FreeEntries();
    cv::List<CellAction*>* OccupiedEntries();
    cv::List<CellAction*>* OccupiedBeside();
    cv::List<CellAction*>* OccupiedBeyondOne();
    cv::List<CellAction*>* RandomOccupied();
    cv::List<CellAction*>* RandomOccupiedWhenReady();
    cv::List<CellAction*>* RandomKind5();
    cv::List<CellAction*>* CrowdedEntries();
    cv::List<CellAction*>* NearestFreeEntry();

    // Plays the skill of `unit` on the targets; done applies P to each of `receivers` in order.
    void Play(BattleUnit* unit, cv::List<BattleUnit*>* targets, cv::List<BattleUnit*>* receivers);
    // P as row 109 builds it (rebuilt by its done callback when the capture holds none).
    SkillAction* MakePenetration();

    CV_CLASS(OptionCapture, FactoryCapture, CV_NONSERIALIZED(Registry, Value1, Value2, Inner, Recovery, Number));
};

// One presentation in flight: when it is done, P on each receiver, or (with `entry`) on the
// entry's first unit, else on the unit played on.
class OptionPlay final : public System::Object
{
public:
    OptionCapture* capture = nullptr;
    cv::List<BattleUnit*>* receivers = nullptr;
    CellAction* entry = nullptr;
    BattleUnit* played = nullptr;
    void Done();
    void DoneOnEntry();
    CV_CLASS(OptionPlay, System::Object, CV_NONSERIALIZED(capture, receivers, entry, played));
};
}  // namespace Game::Passive
