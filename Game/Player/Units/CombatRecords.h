#pragma once
// The two records of one hit: the attacker fills an AttackInfo, the defender a DefenseInfo, and the
// defender's damage calculator turns the pair into damage, a critical decision and a status chance.
// Each battle unit keeps one of each and refills it before every hit (the fields are overwritten,
// never cleared). Each record carries its side's callback against the other record: the calculator
// adds what the attacker's OnAgainst answers for the defence record to the attack's BonusPercent,
// and what the defender's OnAgainst answers for the attack record to the defence's BonusPercent.
//
//     Game::AttackInfo* attack = attacker->BuildAttackInfo(1, distance, slot, 1);
//     Game::DefenseInfo* defense = defender->BuildDefenseInfo(1, distance);
//     Game::DamageResult* hit = defender->Calculator->Calculate(attack, defense);
//
// Side is 2 for a unit driven by an enemy model, else 1; Key is the unit's controller key (0 for a
// unit without one). Percentages are whole numbers. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class AttackInfo;
class DefenseInfo;

class AttackInfo final : public System::Object
{
public:
    using Against = cv::Delegate<float(DefenseInfo*)>;
    int64_t Key = 0;
    int32_t Side = 0;
    // The attack kind, 1 to 7.
    int32_t Kind = 0;
    int32_t StatusPower = 0;
    int32_t Power = 0;
    float CriticalRate = 0;
    float CriticalDamage = 0;
    // The melee or ranged damage bonus.
    float DamageBonus = 0;
    float BonusPercent = 0;
    float Penetration = 0;
    int32_t Distance = 0;
    // Against the defence's Evasion in the evasion roll.
    int32_t Accuracy = 0;
    // The attribute percent against the defence's AttributeResist.
    float AttributeBonus = 0;
    Against* OnAgainst = nullptr;

    CV_CLASS(AttackInfo, System::Object,
             CV_NONSERIALIZED(Key, Side, Kind, StatusPower, Power, CriticalRate, CriticalDamage, DamageBonus, BonusPercent,
                              Penetration, Distance, Accuracy, AttributeBonus, OnAgainst));
};

class DefenseInfo final : public System::Object
{
public:
    using Against = cv::Delegate<float(AttackInfo*)>;
    int64_t Key = 0;
    int32_t Side = 0;
    int32_t StatusResistance = 0;
    int32_t Level = 0;
    float Defense = 0;
    float BonusPercent = 0;
    // The melee or ranged damage reduction.
    float Guard = 0;
    // The defender is a leading enemy.
    bool IsLeader = false;
    // Against the attack's Accuracy in the evasion roll.
    int32_t Evasion = 0;
    // Lowers the attack's critical chance.
    int32_t CriticalGuard = 0;
    // The attribute percent taken off the attack's AttributeBonus.
    float AttributeResist = 0;
    Against* OnAgainst = nullptr;

    CV_CLASS(DefenseInfo, System::Object,
             CV_NONSERIALIZED(Key, Side, StatusResistance, Level, Defense, BonusPercent, Guard, IsLeader, Evasion,
                              CriticalGuard, AttributeResist, OnAgainst));
};
}  // namespace Game
