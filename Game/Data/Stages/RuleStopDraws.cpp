/*
 * Filters master tables into row lists by key or offer group, then draws from them in one of two
 * ways: a single row by weight (rule, event, goal, visitors) or each row on its own percent chance
 * (goods, equipment). A drawn record leads to the next step: a rule's offerGroup selects the offer
 * rows, and an event supplies the visitor pool and the discount range. Nothing is stored between
 * calls, but the draws share RandomUtil, so their order affects the results.
 */
#include "Game/Data/Stages/RuleStopDraws.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Items/PoolDraws.h"

namespace Game
{
namespace
{
// The 1-based position of the text in a kind list, 0 when it is none of them.
template <size_t N>
int32_t KindIn(const System::String* const (&kinds)[N], cv::Str text)
{
    // The result is the index plus one, so the order of the kind list must match the header's
    // constants: a match at index 1 gives 2, which is kGoods for a rule and kPaymentGoal for a
    // goal.
    for (size_t i = 0; i < N; ++i)
        if (!text.IsNull() && text == cv::Str(const_cast<System::String*>(kinds[i])))
            return static_cast<int32_t>(i) + 1;
    return 0;
}

// One weighted pick among rows; null when none has a positive weight.
template <class TRow, class TWeight>
TRow* PickByWeight(cv::List<TRow*>* rows, TWeight weightOf)
{
    // One weight is added per row, in row order, so the picked index is valid for rows too;
    // skipping a row here would shift the result.
    auto* weights = cv::New<cv::List<int32_t>>();
    for (TRow* r : *rows)
        weights->Add(weightOf(r));
    const int32_t index = PickWeightedIndex(weights);
    return index < 0 ? nullptr : (*rows)[index];
}

template <class TRow, class TTable>
cv::List<TRow*>* GroupOf(TTable* table, int32_t offerGroup)
{
    return table->FindAll([&](TRow* row) { return row->offerGroup == offerGroup; });
}

// Each row of the group, kept with its own percent chance.
template <class TRow>
cv::List<TRow*>* OpenGroup(cv::List<TRow*>* group)
{
    auto* offered = cv::New<cv::List<TRow*>>();
    // Each row is rolled separately, so the chances need not add up to 100 and the result can hold
    // no row or the whole group.
    for (TRow* r : *group)
        if (RandomUtil::ChancePercent(r->chance))
            offered->Add(r);
    return offered;
}

int32_t UniformIn(int32_t low, int32_t high)
{
    low = low < 0 ? 0 : low;
    // Equal bounds return low without using a random number; -5 and 20 draws from 0 to 20.
    return high <= low ? low : RandomUtil::RangeInclusive(low, high);
}

// 250 becomes 200 and 199 becomes 100, while 80 stays 80 instead of dropping to 0.
int32_t CutToHundreds(int32_t value) { return value > 100 ? value - value % 100 : value; }
}  // namespace

int32_t RuleStopDraws::RuleKindOf(cv::Str kindKey) { return KindIn(MasterTexts::kRuleKinds, kindKey); }

int32_t RuleStopDraws::GoalKindOf(cv::Str kindKey) { return KindIn(MasterTexts::kGoalKinds, kindKey); }

cv::List<StageRuleRecord*>* RuleStopDraws::Candidates(cv::Str ruleKey)
{
    return MasterDataRegistry::get_Instance()->get_StageRuleTable()->FindAll([&](StageRuleRecord* r) {
        return !ruleKey.IsNull() && ruleKey.Length() > 0 && r->ruleKey == ruleKey && r->weight > 0;
    });
}

StageRuleRecord* RuleStopDraws::DrawRule(AreaRecord* area)
{
    if (area == nullptr)
        return nullptr;
    const int32_t number = area->areaNumber;
    // The stage count is tested before the chance, so an area with two stages or fewer uses no
    // random number.
    if (MasterDataRegistry::get_Instance()->get_StageTable()->FindAll([&](StageRecord* s) {
            return s->areaNumber == number;
        })->get_Count() <= 2)
        return nullptr;
    if (!RandomUtil::ChancePercent(area->ruleChance))
        return nullptr;
    // A successful chance can still end in null, when the area's ruleKey has no candidates.
    return PickByWeight(Candidates(area->ruleKey), [](StageRuleRecord* r) { return r->weight; });
}

cv::List<StageLevelRecord*>* RuleStopDraws::GoodsGroup(int32_t offerGroup)
{
    return GroupOf<StageLevelRecord>(MasterDataRegistry::get_Instance()->get_StageLevelTable(), offerGroup);
}

cv::List<StageBonusRecord*>* RuleStopDraws::EquipmentGroup(int32_t offerGroup)
{
    return GroupOf<StageBonusRecord>(MasterDataRegistry::get_Instance()->get_StageBonusTable(), offerGroup);
}

cv::List<StageLevelRecord*>* RuleStopDraws::DrawGoodsRows(int32_t offerGroup) { return OpenGroup(GoodsGroup(offerGroup)); }

RuleStopDraws::GoodsOffer RuleStopDraws::DrawGoodsOffer(StageLevelRecord* row)
{
    GoodsOffer offer;
    if (row == nullptr)
        return offer;
    offer.rowId = row->id;
    // Heal, restore and price are drawn in this order; swapping them would give other offers for
    // the same random sequence.
    offer.healPercent = UniformIn(row->healPercentMin, row->healPercentMax);
    offer.restorePercent = UniformIn(row->restorePercentMin, row->restorePercentMax);
    // The cut comes after the draw, so the price can end below priceMin: 180 drawn from 150 to 250
    // becomes 100.
    offer.price = CutToHundreds(UniformIn(row->priceMin, row->priceMax));
    return offer;
}

cv::List<StageBonusRecord*>* RuleStopDraws::DrawEquipmentRows(int32_t offerGroup)
{
    return OpenGroup(EquipmentGroup(offerGroup));
}

StageEventRecord* RuleStopDraws::DrawEvent(cv::Str eventKey)
{
    auto* group = MasterDataRegistry::get_Instance()->get_StageEventTable()->FindAll(
        [&](StageEventRecord* r) { return !eventKey.IsNull() && r->key1 == eventKey; });
    // value1 is the weight here; DrawVisitors reads key3 as the pool key and value4 as the number
    // of draws, and DrawDiscount reads value2 and value3 as its range.
    return PickByWeight(group, [](StageEventRecord* r) { return r->value1; });
}

cv::List<CharacterRecord*>* RuleStopDraws::DrawVisitors(StageEventRecord* event)
{
    auto* visitors = cv::New<cv::List<CharacterRecord*>>();
    if (event == nullptr || event->value4 < 1)
        return visitors;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    const cv::Str poolKey = event->key3;
    auto* pool = data->get_CharacterLinkTable()->FindAll(
        [&](CharacterLinkRecord* r) { return !poolKey.IsNull() && r->poolKey == poolKey; });
    // The weights stay the same through all turns, so one character can be drawn more than once.
    auto* weights = cv::New<cv::List<int32_t>>();
    for (CharacterLinkRecord* r : *pool)
        weights->Add(r->weight);
    for (int32_t turn = 0; turn < event->value4; ++turn)
    {
        const int32_t index = PickWeightedIndex(weights);
        if (index < 0)
            break;  // a pool without a positive weight gives nothing, every turn
        // A missing character uses up its turn without a replacement draw, so the list can be
        // shorter than value4.
        if (CharacterRecord* character = data->get_CharacterTable()->Get((*pool)[index]->characterId))
            visitors->Add(character);
    }
    return visitors;
}

int32_t RuleStopDraws::DrawDiscount(StageEventRecord* event)
{
    return event == nullptr ? 0 : UniformIn(event->value2, event->value3);
}

int32_t RuleStopDraws::VisitorPrice(int32_t price, int32_t discount)
{
    // Price 1000 with discount 25 gives a share of 0.75, then 750, and 700 after the cut to
    // hundreds. A discount of 0 still applies that cut, so 250 becomes 200.
    const float share = static_cast<float>(discount) * -0.01f + 1.0f;
    const float lowered = share * static_cast<float>(price);
    // Out of int range only for a discount far outside 0-100 (a patch); kept at the ends.
    const int32_t q = lowered >= 2147483520.0f ? INT32_MAX : lowered <= -2147483648.0f ? INT32_MIN
                                                                                     : static_cast<int32_t>(lowered);
    return CutToHundreds(q);
}

StageGoalRecord* RuleStopDraws::DrawGoal(cv::Str goalKey)
{
    auto* group = MasterDataRegistry::get_Instance()->get_StageGoalTable()->FindAll(
        [&](StageGoalRecord* r) { return !goalKey.IsNull() && r->groupKey == goalKey; });
    return PickByWeight(group, [](StageGoalRecord* r) { return r->weight; });
}
}  // namespace Game
