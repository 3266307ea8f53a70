#pragma once
// The hand-written callbacks the factory table's rows name by number: predicates, selectors and
// trigger callbacks, each an operation of the factory's capture object (the effect, the record, the
// holder, the presenter, the selectors, the priority and the area code it shares). The first
// action, the second action: the effect's actions 0 and 1, which the row guarantees are of the
// class the operation writes. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/FactoryFrame.h"

namespace Game::Passive
{
class TableCapture : public FactoryCapture
{
public:
    // A selector made by a predicate (its cells) refers back to the capture that made it.
    TableCapture* Outer = nullptr;
    cv::List<GridCell>* Cells = nullptr;

    // Predicates, by the number rows name them with.
    bool HpShareOfUnit(BattleUnit* unit, BattleUnit* other);                 // 1
    bool DistanceAmount(BattleUnit* attacker, BattleUnit* defender);         // 2
    bool SelfCostForValue2(BattleUnit* attacker, BattleUnit* defender);      // 3
    bool ChanceNotInStateSignal(BattleUnit* attacker, BattleUnit* defender); // 7
    bool RateOfDamage(BattleUnit* defender, int32_t damage);                 // 9
    bool ShareOfAmountValue1(BattleUnit* unit, int32_t amount);                    // 12
    bool ShareOfDamageAtLeastOne(BattleUnit* defender, int32_t damage);      // 13
    bool SpPercentAtLeast(BattleUnit* attacker, BattleUnit* defender);       // 14
    bool NeighbourCount(BattleUnit* unit);                                   // 16
    bool HpPercentAtMost(BattleUnit* attacker, BattleUnit* defender);        // 17
    bool StackBelowValue2(BattleUnit* unit);                                 // 18
    bool ShareOfDefenderHp(BattleUnit* attacker, BattleUnit* defender);      // 20
    bool BothActiveShare(BattleUnit* attacker, BattleUnit* defender, int32_t damage);  // 21
    bool DefenderFar(BattleUnit* attacker, BattleUnit* defender);            // 22
    bool AimAtOtherUnit(BattleUnit* unit, BattleUnit* other);                // 23
    bool DefenderLevelBelow(BattleUnit* attacker, BattleUnit* defender);     // 24
    bool AttackerNear(BattleUnit* attacker, BattleUnit* defender);           // 25
    bool SplitDamage(BattleUnit* attacker, BattleUnit* defender, int32_t damage);  // 26
    bool DefenderHpRatioAtMost(BattleUnit* attacker, BattleUnit* defender);  // 28
    bool HolderHpRatioAtMost(BattleUnit* attacker, BattleUnit* defender);    // 29
    bool HolderLevelBelowAttacker(BattleUnit* attacker, BattleUnit* defender);  // 30
    bool HolderHpPercentAtMostValue1(BattleUnit* attacker, BattleUnit* defender, int32_t damage);  // 37
    bool ShareOfAmountValue2(BattleUnit* unit, int32_t amount);              // 43
    bool RateShareOfDamage(BattleUnit* defender, int32_t damage);            // 44
    bool OpposedShares(BattleUnit* defender, int32_t damage);                // 40
    bool ChanceOfValue2(BattleUnit* attacker, BattleUnit* defender);         // 63
    bool DefenderSurvivesWithin(BattleUnit* attacker, BattleUnit* defender, int32_t damage);   // 50
    bool DefenderRatioAfterWithin(BattleUnit* attacker, BattleUnit* defender, int32_t damage); // 52
    bool HolderWalkPending(BattleUnit* attacker, BattleUnit* defender);      // 33
    bool SaveDefenderAtOneOnce(BattleUnit* attacker, BattleUnit* defender, int32_t damage);   // 45
    bool SurviveAtOneOnce(int32_t hitPoints, int32_t damage);                // 47
    bool SurviveWhileCounted(int32_t hitPoints, int32_t damage);             // 49
    bool HealOfOtherRecordOnce(BattleUnit* unit, EffectRecordAction* record, int32_t amount);  // 59
    // The capture-free predicates the registry caches (its slots 0, 1 and 2).
    static bool AttackerIsKind1(BattleUnit* attacker, BattleUnit* defender);
    static bool DefenderIsMarked(BattleUnit* attacker, BattleUnit* defender);
    static bool DefenderIsDisabled(BattleUnit* attacker, BattleUnit* defender);

    // Selectors.
    cv::List<BattleUnit*>* AlliesInSkillCells(BattleUnit* unit);             // 4
    cv::List<BattleUnit*>* OpponentsBeside(BattleUnit* unit);                // 5
    cv::List<BattleUnit*>* OpponentsInHolderArea(BattleUnit* unit);          // 6
    cv::List<BattleUnit*>* PartnerOnly(BattleUnit* unit);                    // 10
    cv::List<BattleUnit*>* OtherAlliesInSkillCells(BattleUnit* unit);        // 11
    cv::List<BattleUnit*>* OpponentsInSkillCells(BattleUnit* unit);          // 15
    cv::List<BattleUnit*>* OpponentsOnSkillCellsLinked(BattleUnit* unit);    // 19
    cv::List<BattleUnit*>* OtherAllies(BattleUnit* unit);                    // 27
    cv::List<BattleUnit*>* OpponentsOnSkillCellsOnce(BattleUnit* unit);      // 32
    cv::List<BattleUnit*>* AlliesInHolderArea(BattleUnit* unit);             // 36
    cv::List<BattleUnit*>* OpponentsAroundHolder(BattleUnit* unit);          // 38
    cv::List<BattleUnit*>* AlliesOfUnitInSkillCells(BattleUnit* unit);       // 39
    cv::List<BattleUnit*>* AlliesOnSkillCells(BattleUnit* unit);             // 60
    cv::List<BattleUnit*>* OpponentsAroundHolderOnce(BattleUnit* unit);      // 35
    // The selector a predicate 23 makes: the opponents of the holder on the outer capture's cells.
    cv::List<BattleUnit*>* OpponentsOnCells(BattleUnit* unit);

    // Trigger callbacks.
    void RearmFirstGate(TriggerKind kind, BattleUnit* unit);                 // 8
    void ResetHealedGateAndContinue(TriggerKind kind, BattleUnit* unit);     // 31
    void ResetFirstGateAndRefresh(TriggerKind kind, BattleUnit* unit);       // 34, 46, 48
    void ActivateOnAlliesInSkillCells(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender, int32_t damage);  // 51
    void HolderThenOthers(TriggerKind kind, BattleUnit* unit);               // 61
    void FirstOnDefenderOfKind1(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender);  // 41
    void SecondOnAllies(TriggerKind kind, BattleUnit* unit);                 // 42
    void AttachSecondToOpponents(TriggerKind kind, BattleUnit* unit);        // 53
    void StrikeDefenderAroundHolder(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender);  // 54
    void AttachDamageTakenToAllies(TriggerKind kind, BattleUnit* unit);      // 55
    void ShareDamageWithHolder(TriggerKind kind, BattleUnit* attacker, BattleUnit* defender, int32_t damage);  // 56
    void AttachSecondToEveryone(TriggerKind kind, BattleUnit* unit);         // 57
    void FirstOnHolderWhenOtherHealed(TriggerKind kind, BattleUnit* unit, EffectRecordAction* record, int32_t amount);  // 58
    // The completion of the holder's presentation in 42: the second action on the holder.
    void SecondOnHolder();

    CV_CLASS(TableCapture, FactoryCapture, CV_NONSERIALIZED(Outer, Cells));
};
}  // namespace Game::Passive
