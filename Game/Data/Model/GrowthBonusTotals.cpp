/*
 * Turns growth rows into amounts per kind: a row's kind name is looked up as a code, the code
 * picks one of eight totals, and the amount for the level is added there. The name map is built
 * from StatTexts::kGrowthNames on the first lookup and shared through class-level statics. A
 * separate pair of functions sorts ids into categories by range and touches no totals.
 */
#include "Game/Data/Model/GrowthBonusTotals.h"

#include "Game/Common/Conversions.h"
#include "Game/Data/Model/StatTexts.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct GrowthStatics
{
    cv::Dictionary<cv::Str, int32_t>* kindByName = nullptr;
};

// Kinds count from 1 and the array from 0, so kind 8 gives slots[7], total8; null tells AddAmount
// there is nothing to add to.
int32_t* TotalSlot(GrowthBonusTotals* totals, int32_t kind)
{
    int32_t* slots[] = {&totals->total1, &totals->total2, &totals->total3, &totals->total4,
                        &totals->total5, &totals->total6, &totals->total7, &totals->total8};
    return kind >= 1 && kind <= 8 ? slots[kind - 1] : nullptr;
}

// Computed in 64 bits so that nothing overflows before the wrap. Base 100 with 5 per level gives
// 110 at level 3 (100 + 5 x 2).
int32_t Grown(int32_t baseAmount, int32_t perLevel, int32_t level)
{
    return WrapToInt32(int64_t{baseAmount} + int64_t{perLevel} * (int64_t{level} - 1));
}
}  // namespace

void GrowthBonusTotals::Clear() { total1 = total2 = total3 = total4 = total5 = total6 = total7 = total8 = 0; }

bool GrowthBonusTotals::AddAmount(int32_t kind, int32_t baseAmount, int32_t perLevel, int32_t level)
{
    int32_t* slot = TotalSlot(this, kind);
    if (level <= 0 || slot == nullptr)
        return false;
    *slot = WrapToInt32(int64_t{*slot} + Grown(baseAmount, perLevel, level));
    return true;
}

bool GrowthBonusTotals::Add(GrowthRow* row, int32_t level)
{
    if (row == nullptr)
        return false;
    return AddAmount(GrowthKindNames::OfRecord(row), row->baseAmount, row->perLevel, level);
}

int32_t GrowthBonusTotals::KindOf(GrowthRow* row) { return GrowthKindNames::OfRecord(row); }

int32_t GrowthBonusTotals::ValueAt(GrowthRow* row, int32_t level)
{
    // KindOf gives 0 for a null row too, so this test also guards the reads of row below.
    if (KindOf(row) == 0)
        return 0;
    return Grown(row->baseAmount, row->perLevel, level);
}

int32_t GrowthKindNames::FromName(cv::Str name)
{
    if (name.IsNull())
        return 0;
    GrowthStatics& s = cv::Statics<GrowthStatics>();
    if (s.kindByName == nullptr)
    {
        auto* made = cv::New<cv::Dictionary<cv::Str, int32_t>>();
        for (const StatTexts::NameRow& row : StatTexts::kGrowthNames)
            made->set_Item(RowText(row.text), row.value);
        s.kindByName = made;
    }
    int32_t kind = 0;
    return s.kindByName->TryGetValue(name, kind) ? kind : 0;
}

int32_t GrowthKindNames::OfRecord(GrowthRow* row) { return row == nullptr ? 0 : FromName(row->kindName); }

int32_t GrowthKindNames::StageCategory(int32_t id)
{
    if ((id >= 400000 && id <= 400999) || (id >= 610000 && id <= 610999))
        return 1;
    if (id >= 411000 && id <= 411999)
        return 2;
    if (id >= 430000 && id <= 434999)
        return 3;
    return 0;
}

bool GrowthKindNames::IsCategory1Or3(int32_t id)
{
    const int32_t category = StageCategory(id);
    return category == 1 || category == 3;
}
}  // namespace Game
