// The statistics of a character unit: parameters, stats A and B with their current values, the
// derived statistics, the class statistic and the battle extras.
#include "Game/Player/Units/CharacterUnitModel.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Game/Player/Links/BattleLink.h"
#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/AccountBonusTable.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Units/StatFormula.h"
#include "Game/Player/Links/GameUi.h"

namespace Game
{
namespace
{
TunableFloat gDerived1Factor(&MasterTexts::kParamDerived1Factor, 1.0f);
TunableFloat gDerived2Factor(&MasterTexts::kParamDerived2Factor, 1.0f);
TunableFloat gDerived3Factor(&MasterTexts::kParamDerived3Factor, 0.1f);
TunableFloat gDerived4Rate(&MasterTexts::kParamDerived4Rate, 1.0f);
TunableFloat gDerived5Factor(&MasterTexts::kParamDerived5Factor, 0.1f);
TunableFloat gDerived6Factor(&MasterTexts::kParamDerived6Factor, 0.1f);

constexpr float kNoBonuses[StatBlock::kCount] = {};
// The statistics read slots 0-20, the battle extras 35-38, 47 and 48 of the registry's sets. The
// sets are summed over slots 0-47 in one run, four at a time (the slots between are summed
// unread), and slot 48 alone.
constexpr int32_t kSummedRun = 48;
constexpr int32_t kLastReadSlot = 48;
static_assert(kLastReadSlot < StatBlock::kCount && kSummedRun <= kLastReadSlot && kSummedRun % 4 == 0);
constexpr int32_t kPlayerUnitState = 2;

int32_t I(float x) { return TruncToInt32(x); }
int32_t Wrap(int64_t x) { return WrapToInt32(x); }
// 1 + a percent, the percent summed in floats; PercentInt truncates the sum to an int first.
float Percent(float a, float b) { return (a + b) / 100.0f + 1.0f; }
float PercentInt(float a, float b) { return static_cast<float>(I(a + b)) / 100.0f + 1.0f; }

// The slots of the registry's sums that the parameters alone read (ParamBase and ParamTotal).
constexpr int32_t kParamSlots[] = {0, 1, 2, 47, kLastReadSlot};

// What one computation reads: the own set u, the battle registry's sums r (read once: nothing
// between the terms of one computation changes them), the account table and the unit's rows and
// records. Building it allocates nothing. Built for the parameters only, it sums the slots they
// read (the others are unset: only ParamBase and ParamTotal may read it) and reads no factor: a parameter total asked for alone, as a skill's
// amount asks for one, does not sum the other slots or look up the tunables.
struct StatSources
{
    enum class Reads : uint8_t { All, Params };

    CharacterUnitModel* unit;
    UserUnitData* data;
    const float* u;
    float r[StatBlock::kCount];
    bool gated;
    int32_t element;
    AccountBonusTable* account;
    StatBonusTotals* placed;
    ModelTable* store;
    // The slot set's five sums (parameters 1-3, derived 1 and 2).
    int32_t slotSums[5] = {};
    // The derived statistics' factors (4: the rate).
    float factor[6];

    explicit StatSources(CharacterUnitModel* model, Reads reads = Reads::All)
        : unit(model),
          data(model->data),
          u(model->bonuses != nullptr ? model->bonuses->values->begin() : kNoBonuses),
          gated(model->remoteUnit),
          element(CharacterUnitModel::GetElementCode(model->classRow)),
          account(AccountBonusTable::get_Instance()),
          placed(model->characterRecord != nullptr ? model->characterRecord->bonusTotals : nullptr),
          store(ModelTable::get_Instance())
    {
        // The registry's sets summed slot by slot in their order: the values of the combined set.
        StatBlock* sets[5];
        const int32_t count = BattleLink::BonusSetsOf(model, sets, element);
        const float* values[5];
        for (int32_t k = 0; k < count; ++k)
            values[k] = sets[k]->values->begin();
        if (model->linkedSet != nullptr)
            model->linkedSet->SumAll(slotSums);
        if (reads == Reads::Params)
        {
            // Each slot's sum in the sets' order, as below: the same values in the slots read.
            // The other slots stay unset (zeroing the whole block cost more than the sums).
            std::fill(std::begin(factor), std::end(factor), 0.0f);
            for (int32_t slot : kParamSlots)
            {
                r[slot] = 0;
                for (int32_t k = 0; k < count; ++k)
                    r[slot] += values[k][slot];
            }
            return;
        }
        // Four slots at a time, each slot's sum in the sets' order: the four sums sit in a local
        // group the compiler keeps in one vector register (the same single-precision additions as
        // one slot at a time).
        for (int32_t slot = 0; slot < kSummedRun; slot += 4)
        {
            float sum[4] = {};
            for (int32_t k = 0; k < count; ++k)
                for (int32_t lane = 0; lane < 4; ++lane)
                    sum[lane] += values[k][slot + lane];
            std::memcpy(r + slot, sum, sizeof sum);
        }
        r[kLastReadSlot] = 0;
        for (int32_t k = 0; k < count; ++k)
            r[kLastReadSlot] += values[k][kLastReadSlot];
        TunableFloat* tunables[] = {&gDerived1Factor, &gDerived2Factor, &gDerived3Factor,
                                    &gDerived4Rate,   &gDerived5Factor, &gDerived6Factor};
        for (int32_t n = 0; n < 6; ++n)
            factor[n] = tunables[n]->Get(store);
    }

    int32_t Placed(int32_t kind) const { return placed != nullptr ? placed->Get(kind) : 0; }
    // An account bonus that a remoteUnit does not get.
    int32_t Gated(int32_t value) const { return gated ? 0 : value; }
    int32_t SlotSum(int32_t index) const { return slotSums[index]; }

    // Parameter i (0-2) of a complete unit.
    int32_t ParamBase(int32_t i) const
    {
        const CharacterRecord* character = unit->character;
        const int32_t bases[] = {character->baseValueA, character->baseValueB, character->baseValueC};
        int64_t s = bases[i];
        if (data->state != kPlayerUnitState && unit->band != nullptr)
            s += unit->band->attributeBonus;
        if (data->level >= 2)
        {
            const int32_t growth[] = {unit->growth->growthA, unit->growth->growthB, unit->growth->growthC};
            s += int64_t(growth[i]) * (data->level - 1);
        }
        const int32_t points[] = {data->allocated1, data->allocated2, data->allocated3};
        s += points[i];
        return I(Percent(u[48], r[48]) * static_cast<float>(Wrap(s)));
    }

    int32_t ParamTotal(int32_t i, int32_t base) const
    {
        const int32_t accountBonus = i == 0   ? account->GetParamBonus1(element)
                                     : i == 1 ? account->GetParamBonus2(element)
                                              : account->GetParamBonus3(element);
        const int32_t adjust[] = {unit->battleAdjust1, unit->battleAdjust2, unit->battleAdjust3};
        return Wrap(int64_t(base) + SlotSum(i) + Gated(accountBonus) + adjust[i] + I(u[i]) + I(r[i]) + I(r[47]));
    }

    int32_t StatA(int32_t total1) const
    {
        const int32_t g = StatFormula::GrowStat(unit->classRow->baseStatA, data->level, total1, store);
        const int64_t sum = int64_t(g) + Placed(1) + Gated(account->GetStatABonus()) + I(u[17]) + I(r[17]);
        return I(Percent(u[18], r[18]) * static_cast<float>(Wrap(sum)));
    }

    int32_t StatB(int32_t total3) const
    {
        const int32_t g = StatFormula::GrowStatSecond(unit->classRow->baseStatB, data->level, total3, store);
        const int64_t sum = int64_t(g) + Gated(account->GetStatBBonus()) + Placed(2) + I(u[19]) + I(r[19]);
        return I(PercentInt(u[20], r[20]) * static_cast<float>(Wrap(sum)));
    }

    // The scaled part of derived statistic n (1-6) from the three parameter totals.
    int32_t Scaled(int32_t n, const int32_t (&t)[3]) const
    {
        switch (n)
        {
        case 1:
            return I(Percent(u[4], r[4]) *
                     static_cast<float>(Wrap(int64_t(SlotSum(3)) + I(factor[0] * static_cast<float>(t[0])))));
        case 2:
            return I(PercentInt(u[7], r[7]) *
                     static_cast<float>(Wrap(int64_t(SlotSum(4)) + I(factor[1] * static_cast<float>(t[1])))));
        case 3:
            return I(PercentInt(u[9], r[9]) * static_cast<float>(I(factor[2] * static_cast<float>(t[2]))));
        case 4: return I((factor[3] + u[14] / 100.0f + r[14] / 100.0f) * static_cast<float>(t[1]));
        case 5:
            return I(PercentInt(u[16], r[16]) * static_cast<float>(I(factor[4] * static_cast<float>(t[1]))));
        default:
            return I(PercentInt(u[11], r[11]) * static_cast<float>(I(factor[5] * static_cast<float>(t[1]))));
        }
    }

    // Parameter total 3 turned into points of derived statistic 2.
    int32_t Conversion(int32_t total3) const
    {
        if (gated)
            return I(u[49] * static_cast<float>(total3 / 100));
        return account->ConvertParam3(total3);
    }

    int32_t Flat(int32_t n, int32_t total3) const
    {
        switch (n)
        {
        case 1: return Wrap(int64_t(I(u[3])) + account->GetDerivedBonus1(element) + Placed(3) + I(r[3]));
        case 2:
            return Wrap(int64_t(Conversion(total3)) + I(u[6]) + Gated(account->GetDerivedBonus2()) + Placed(4) + I(r[6]));
        case 3: return Wrap(int64_t(Gated(account->GetDerivedBonus3())) + I(u[8]) + Placed(7) + I(r[8]));
        case 4: return Wrap(int64_t(Gated(account->GetDerivedBonus4())) + I(u[13]) + Placed(6) + I(r[13]));
        case 5: return Wrap(int64_t(Gated(account->GetDerivedBonus5())) + I(u[15]) + Placed(5) + I(r[15]));
        default: return Wrap(int64_t(Gated(account->GetDerivedBonus6())) + I(u[10]) + Placed(8) + I(r[10]));
        }
    }

    int32_t ClassStat() const { return Wrap(int64_t(unit->classRow->baseStatC) + I(u[12]) + I(r[12])); }
    int32_t Extra(int32_t k) const { return Wrap(int64_t(I(u[35 + k])) + I(r[35 + k])); }

    void Totals(int32_t (&t)[3]) const
    {
        for (int32_t i = 0; i < 3; ++i)
            t[i] = ParamTotal(i, ParamBase(i));
    }
};

// The three parameter totals of a unit (0 each for an incomplete one).
void TotalsOf(CharacterUnitModel* unit, const StatSources& s, int32_t (&t)[3])
{
    if (unit->IsComplete())
        s.Totals(t);
    else
        t[0] = t[1] = t[2] = 0;
}

int32_t ParamBaseOf(CharacterUnitModel* unit, int32_t i)
{
    return unit->IsComplete() ? StatSources(unit, StatSources::Reads::Params).ParamBase(i) : 0;
}

int32_t ParamTotalOf(CharacterUnitModel* unit, int32_t i)
{
    if (!unit->IsComplete())
        return 0;
    const StatSources s(unit, StatSources::Reads::Params);
    return s.ParamTotal(i, s.ParamBase(i));
}

int32_t ScaledOf(CharacterUnitModel* unit, int32_t n)
{
    const StatSources s(unit);
    int32_t t[3];
    TotalsOf(unit, s, t);
    return s.Scaled(n, t);
}

int32_t FlatOf(CharacterUnitModel* unit, int32_t n)
{
    const StatSources s(unit);
    int32_t total3 = 0;
    if (n == 2 && unit->IsComplete())
        total3 = s.ParamTotal(2, s.ParamBase(2));
    return s.Flat(n, total3);
}

int32_t DerivedOf(CharacterUnitModel* unit, int32_t n)
{
    if (!unit->IsComplete())
        return 0;
    const StatSources s(unit);
    int32_t t[3];
    s.Totals(t);
    return Wrap(int64_t(s.Scaled(n, t)) + s.Flat(n, t[2]));
}
}  // namespace

void CharacterUnitModel::ComputeStatistics(Statistics& out)
{
    out = Statistics();
    const StatSources s(this);
    for (int32_t k = 0; k < 4; ++k)
        out.battleExtra[k] = s.Extra(k);
    if (!IsComplete())
        return;
    for (int32_t i = 0; i < 3; ++i)
    {
        out.paramBase[i] = s.ParamBase(i);
        out.paramTotal[i] = s.ParamTotal(i, out.paramBase[i]);
    }
    out.statA = s.StatA(out.paramTotal[0]);
    out.statB = s.StatB(out.paramTotal[2]);
    for (int32_t n = 1; n <= 6; ++n)
        out.derived[n - 1] = Wrap(int64_t(s.Scaled(n, out.paramTotal)) + s.Flat(n, out.paramTotal[2]));
    out.classStat = s.ClassStat();
}

int32_t CharacterUnitModel::GetParam1Base() { return ParamBaseOf(this, 0); }
int32_t CharacterUnitModel::GetParam2Base() { return ParamBaseOf(this, 1); }
int32_t CharacterUnitModel::GetParam3Base() { return ParamBaseOf(this, 2); }
int32_t CharacterUnitModel::GetParam1Total() { return ParamTotalOf(this, 0); }
int32_t CharacterUnitModel::GetParam2Total() { return ParamTotalOf(this, 1); }
int32_t CharacterUnitModel::GetParam3Total() { return ParamTotalOf(this, 2); }

int32_t CharacterUnitModel::ComputeStatA()
{
    if (!IsComplete())
        return 0;
    const StatSources s(this);
    return s.StatA(s.ParamTotal(0, s.ParamBase(0)));
}

int32_t CharacterUnitModel::ComputeStatB()
{
    if (!IsComplete())
        return 0;
    const StatSources s(this);
    return s.StatB(s.ParamTotal(2, s.ParamBase(2)));
}

int32_t CharacterUnitModel::GetDerivedStat1() { return DerivedOf(this, 1); }
int32_t CharacterUnitModel::GetDerivedStat2() { return DerivedOf(this, 2); }
int32_t CharacterUnitModel::GetDerivedStat3() { return DerivedOf(this, 3); }
int32_t CharacterUnitModel::GetDerivedStat4() { return DerivedOf(this, 4); }
int32_t CharacterUnitModel::GetDerivedStat5() { return DerivedOf(this, 5); }
int32_t CharacterUnitModel::GetDerivedStat6() { return DerivedOf(this, 6); }
int32_t CharacterUnitModel::GetDerivedStat1Scaled() { return ScaledOf(this, 1); }
int32_t CharacterUnitModel::GetDerivedStat2Scaled() { return ScaledOf(this, 2); }
int32_t CharacterUnitModel::GetDerivedStat3Scaled() { return ScaledOf(this, 3); }
int32_t CharacterUnitModel::GetDerivedStat4Scaled() { return ScaledOf(this, 4); }
int32_t CharacterUnitModel::GetDerivedStat5Scaled() { return ScaledOf(this, 5); }
int32_t CharacterUnitModel::GetDerivedStat6Scaled() { return ScaledOf(this, 6); }
int32_t CharacterUnitModel::GetDerivedStat1Flat() { return FlatOf(this, 1); }
int32_t CharacterUnitModel::GetDerivedStat2Flat() { return FlatOf(this, 2); }
int32_t CharacterUnitModel::GetDerivedStat3Flat() { return FlatOf(this, 3); }
int32_t CharacterUnitModel::GetDerivedStat4Flat() { return FlatOf(this, 4); }
int32_t CharacterUnitModel::GetDerivedStat5Flat() { return FlatOf(this, 5); }
int32_t CharacterUnitModel::GetDerivedStat6Flat() { return FlatOf(this, 6); }

int32_t CharacterUnitModel::GetClassStat() { return IsComplete() ? StatSources(this).ClassStat() : 0; }
int32_t CharacterUnitModel::GetBattleExtraA() { return StatSources(this).Extra(0); }
int32_t CharacterUnitModel::GetBattleExtraB() { return StatSources(this).Extra(1); }
int32_t CharacterUnitModel::GetBattleExtraC() { return StatSources(this).Extra(2); }
int32_t CharacterUnitModel::GetBattleExtraD() { return StatSources(this).Extra(3); }

int32_t CharacterUnitModel::GetCurrentStatA() const { return data != nullptr ? data->statA : 0; }
int32_t CharacterUnitModel::GetCurrentStatB() const { return data != nullptr ? data->statB : 0; }

void CharacterUnitModel::SetCurrentStatA(int32_t value)
{
    if (data != nullptr)
        data->statA = value;
}

void CharacterUnitModel::SetCurrentStatB(int32_t value)
{
    if (data != nullptr)
        data->statB = value;
}

float CharacterUnitModel::GetStatARatio()
{
    return static_cast<float>(GetCurrentStatA()) / static_cast<float>(ComputeStatA());
}

float CharacterUnitModel::GetStatBRatio()
{
    return static_cast<float>(GetCurrentStatB()) / static_cast<float>(ComputeStatB());
}

cv::Str CharacterUnitModel::CurrentStatAField() { return CV_LIT(u"statA"); }
cv::Str CharacterUnitModel::CurrentStatBField() { return CV_LIT(u"statB"); }

namespace
{
// int(delta) + current, within 0 ... full (0 when full is below 0). A delta beyond 32 bits counts
// as the nearest bound (a huge heal fills up), a NaN one as 0.
int32_t Adjusted(float delta, int32_t current, int32_t full)
{
    const int64_t change = delta != delta ? 0 : delta >= 2147483648.0f ? INT32_MAX : TruncToInt32(delta);
    const int64_t value = change + current;
    return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(value, full)));
}

void SendCurrentStat(CharacterUnitModel* unit, int32_t value, cv::Str field)
{
    auto* names = cv::New<cv::List<cv::Str>>();
    names->Add(field);
    UnitRosterManager::get_Instance()->SendUnitItemsRequest(unit->GetUnitKey(), value, names);
}
}  // namespace

void CharacterUnitModel::AdjustStatA(bool save, float delta)
{
    if (data == nullptr)
        return;
    data->statA = data->state == -1 ? 0 : Adjusted(delta, data->statA, ComputeStatA());
    if (!remoteUnit)
        GameUi::OnStatAChanged(GetUnitKey());
    if (save)
        SendCurrentStat(this, 1, CurrentStatAField());
}

void CharacterUnitModel::AdjustStatB(bool save, float delta)
{
    if (data == nullptr)
        return;
    data->statB = Adjusted(delta, data->statB, ComputeStatB());
    if (!remoteUnit)
        GameUi::OnStatBChanged(GetUnitKey());
    if (save)
        SendCurrentStat(this, 2, CurrentStatBField());
}

void CharacterUnitModel::RefillStats()
{
    if (data == nullptr)
        return;
    if (data->state > 0)
    {
        data->statA = ComputeStatA();
        data->statB = ComputeStatB();
    }
    data->property18 = 0;
}

StatBlock* CharacterUnitModel::GetBonuses()
{
    if (bonuses == nullptr)
        bonuses = cv::New<StatBlock>();
    return bonuses;
}

void CharacterUnitModel::AddBonuses(StatBlock* set)
{
    if (set == nullptr)
        return;
    StatBlock* own = GetBonuses();
    for (int32_t i = 0; i < StatBlock::kCount; ++i)
        (*own->values)[i] += (*set->values)[i];
}

void CharacterUnitModel::ResetBonuses() { bonuses = cv::New<StatBlock>(); }
}  // namespace Game
