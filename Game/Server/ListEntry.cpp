#include "Game/Server/ListEntry.h"

#include <string_view>

#include "Game/Data/Master/ExternalTables.h"

namespace Game
{
namespace
{
// The category literals of the item rows 203011, 203001, 203006, 203019, 203027, 203025, 203061,
// 203018, 203035 and 203016, highest rank first (the game's test of the item table checks that
// those rows still carry them).
struct CategoryRankRow
{
    std::u16string_view literal;
    int32_t rank;
};
constexpr CategoryRankRow kCategoryRanks[] = {
    {u"item_category_03", 100}, {u"item_category_01", 99}, {u"item_category_02", 98},
    {u"item_category_06", 97},  {u"event_d", 96},          {u"item_category_07", 90},
    {u"item_category_11", 51},  {u"item_category_05", 50}, {u"item_category_10", 11},
    {u"item_category_04", 0},
};
constexpr int32_t kUnrankedCategory = 10;

std::u16string_view TextOf(const cv::Str& text)
{
    return text.IsNull() ? std::u16string_view() : std::u16string_view(text.Chars(), text.Length());
}
}  // namespace

int32_t ListEntry::CategoryRank(ItemRecord* row)
{
    const std::u16string_view category = row == nullptr ? std::u16string_view() : TextOf(row->categoryKey);
    for (const CategoryRankRow& ranked : kCategoryRanks)
        if (ranked.literal == category)
            return ranked.rank;
    return kUnrankedCategory;
}

int32_t ListEntry::CompareForList(ListEntry* a, ListEntry* b)
{
    ItemRecord* rowA = a == nullptr ? nullptr : a->row;
    ItemRecord* rowB = b == nullptr ? nullptr : b->row;
    const int32_t idA = rowA == nullptr ? 0 : rowA->id;
    const int32_t idB = rowB == nullptr ? 0 : rowB->id;
    // Ids are positive 32-bit row ids; compare rather than subtract so no pair overflows.
    const int32_t byId = idA < idB ? -1 : (idA > idB ? 1 : 0);
    const std::u16string_view categoryA = rowA == nullptr ? std::u16string_view() : TextOf(rowA->categoryKey);
    const std::u16string_view categoryB = rowB == nullptr ? std::u16string_view() : TextOf(rowB->categoryKey);
    if (categoryA == categoryB)
        return byId;
    const int32_t rankA = CategoryRank(rowA), rankB = CategoryRank(rowB);
    return rankA != rankB ? rankB - rankA : byId;
}
}  // namespace Game

namespace Game
{
cv::Str ListEntry::GetItemKey() const { return row != nullptr ? row->nameKey : cv::Str(); }
}  // namespace Game
