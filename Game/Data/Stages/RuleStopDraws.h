#pragma once
// What a run's rule stop is built from, drawn from the rule-stop tables: the rule of an area's
// run, the goods and equipment offers that a rule opens with the drawn values of a goods offer,
// the visitor event with its visitors and their discounts, and the goal. A group is the rows whose
// key (or offer group) equals the rule's, in row order, gathered in one pass; a row of a group is
// drawn by the weighted pick (PickWeightedIndex: weight 0 never wins, a group without a positive
// weight gives none). Percent chances go through RandomUtil::ChancePercent (0 or below never, 100
// or above always).
//
//     StageRuleRecord* rule = RuleStopDraws::DrawRule(registry->get_AreaTable()->Get(490002));
//     if (rule != nullptr && RuleStopDraws::RuleKindOf(rule->kindKey) == RuleStopDraws::kGoods)
//         for (StageLevelRecord* row : *RuleStopDraws::DrawGoodsRows(rule->offerGroup))
//             RuleStopDraws::GoodsOffer offer = RuleStopDraws::DrawGoodsOffer(row);
//
// All randomness comes from RandomUtil. Main thread only.
#include "Game/Data/Master/MasterDataRegistry.h"

namespace Game
{
class RuleStopDraws final : public System::Object
{
public:
    // The kinds of a rule (MasterTexts::kRuleKinds) and of a goal (MasterTexts::kGoalKinds); a
    // text that is none of the three is kind 0.
    static constexpr int32_t kEquipment = 1, kGoods = 2, kEmpty = 3;
    static constexpr int32_t kOfferGoal = 1, kPaymentGoal = 2, kTalkGoal = 3;
    static int32_t RuleKindOf(cv::Str kindKey);
    static int32_t GoalKindOf(cv::Str kindKey);

    // The candidates of a rule key: its rules of weight above 0, in row order (none for a null or
    // empty key, or one that no rule carries).
    static cv::List<StageRuleRecord*>* Candidates(cv::Str ruleKey);
    // The rule stop of a run through the area: for an area with more than two stages, with the
    // chance ruleChance percent, one candidate of its ruleKey drawn by weight; null otherwise.
    static StageRuleRecord* DrawRule(AreaRecord* area);

    // The rows of an offer group, in row order, without a draw: the goods offers and the equipment
    // offers of the group.
    static cv::List<StageLevelRecord*>* GoodsGroup(int32_t offerGroup);
    static cv::List<StageBonusRecord*>* EquipmentGroup(int32_t offerGroup);

    // The goods offers that group opens: each row of the group with its own percent chance, tried
    // once and independently, in row order.
    static cv::List<StageLevelRecord*>* DrawGoodsRows(int32_t offerGroup);
    // The drawn values of a goods offer.
    struct GoodsOffer
    {
        int32_t rowId = 0, healPercent = 0, restorePercent = 0, price = 0;
    };
    // Heal and restore percents uniform within their ranges and a price uniform within its range
    // cut down to whole hundreds when above 100, both ends included; bounds below 0 count as 0 and
    // a lower bound above its upper one gives the lower bound. A null row gives an offer of row 0.
    static GoodsOffer DrawGoodsOffer(StageLevelRecord* row);
    // The equipment offers that group opens, each row with its own percent chance.
    static cv::List<StageBonusRecord*>* DrawEquipmentRows(int32_t offerGroup);

    // One event of the event key's group drawn by weight; null for none.
    static StageEventRecord* DrawEvent(cv::Str eventKey);
    // The event's visitors: visitorCount weighted draws from its character link pool; a draw that
    // gives no character (an empty pool, a character the character table lacks) gives no visitor.
    static cv::List<CharacterRecord*>* DrawVisitors(StageEventRecord* event);
    // A visitor's discount percent, uniform within the event's range (a lower end below 0 counts
    // as 0; an upper end below the lower gives the lower).
    static int32_t DrawDiscount(StageEventRecord* event);
    // A visitor's price: the price lowered by the discount in single precision, cut toward zero,
    // then cut down to whole hundreds when above 100.
    static int32_t VisitorPrice(int32_t price, int32_t discount);

    // One goal of the goal key's group drawn by weight; null for none.
    static StageGoalRecord* DrawGoal(cv::Str goalKey);

    CV_CLASS(RuleStopDraws, System::Object);
};
}  // namespace Game
