#pragma once
// One stack of the player's item list: a possession joined with the item row that describes it,
// and the order the item list is shown in.
//
//     list->Sort([](ListEntry* a, ListEntry* b) { return ListEntry::CompareForList(a, b) < 0; });
//
// Items of one category come in id order; otherwise the item whose category ranks higher comes
// first (CategoryRank), and by id when two categories rank the same. The ranks belong to the
// category literals of the item table's rows; a literal no rank names, and the empty category,
// rank 10. A stack of the server's item storage also holds the item's id, the server's own key
// text of the stack and the count it holds.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/ExternalTables.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ItemRecord;

class ListEntry final : public System::Object
{
public:
    ItemRecord* get_Value() const { return row; }
    void set_Value(ItemRecord* value) { row = value; }

    // The list rank of the row's category: 100 down to 0 for the ranked literals, 10 for any other
    // literal, an empty category and a null row.
    static int32_t CategoryRank(ItemRecord* row);
    // Below 0 when a comes before b, 0 for the same place, above 0 when b comes first. A stack
    // without a row counts as id 0 of an unranked category.
    static int32_t CompareForList(ListEntry* a, ListEntry* b);

    // The stack's own key text (null while the stack has none).
    cv::Str GetTextIfValid() const { return entryKey; }
    // The item key of the row; null without a row.
    cv::Str GetItemKey() const;

    ItemRecord* row = nullptr;
    int32_t id = 0;
    cv::Str entryKey;
    int32_t count = 0;

    CV_CLASS(ListEntry, System::Object, CV_PRIVATE(row), CV_NONSERIALIZED(id, entryKey, count));
};
}  // namespace Game
