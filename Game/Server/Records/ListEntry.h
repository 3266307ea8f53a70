#pragma once
// The stacks of the player's inventories: one possession record as the server sends it joined with
// the master row that describes it, its count kept within the row's stack limit. ListEntry is an
// item stack (UserItemData over ItemTable, limit the row's `one`: one piece a stack),
// ServerDataEntry a material stack (UserMaterialData over MaterialTable, limit `maxStack`).
//
//     auto* stack = cv::New<Game::ListEntry>(1, uniqueId, 203001, 3);   // resolved: count 1
//     stack->GetCountIfValid();                                          // 1
//     list->Sort([](ListEntry* a, ListEntry* b) { return ListEntry::CompareForList(a, b) < 0; });
//
// A stack is valid while its record's id is not 0 and its row is set; the ...IfValid getters
// answer 0 (null) otherwise. Resolve looks the row up for the record's id (again when the row is
// another id's) and cuts the count down to the limit; it fails only for an id the table lacks.
// SetData keeps the old record when the new one does not resolve; SetId changes nothing for an id
// the table lacks; SetCount clears the stack when it does not resolve. Only the inventories change
// stacks; screens read them.
//
// The list order: items of one category by id, two stacks of one item by the hash of their unique
// ids (the low 32 bits XOR the high 32 bits, signed); otherwise the higher category rank first
// (CategoryRank), and by id (then the unique-id hash) when two categories rank the same. The ranks
// belong to the category literals of the item table's rows; a literal no rank names, and the empty
// category, rank 10. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Items/UserItemData.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ItemRecord;
class MaterialRecord;

class ListEntry final : public System::Object
{
public:
    UserItemData* data = nullptr;
    ItemRecord* row = nullptr;
    // The stack's key text in the server's item storage lists (ServerStorage); null when none.
    cv::Str entryKey;

    // An empty record, no row.
    ListEntry();
    // A copy of the record (null raises NullReferenceException), then Resolve.
    explicit ListEntry(const UserItemData* source);
    // A new record of the values, obtained now (local time), then Resolve.
    ListEntry(int32_t slotCode, int64_t uniqueId, int32_t id, int32_t count);

    UserItemData* get_Data() const { return data; }
    void set_Data(UserItemData* value) { data = value; }
    ItemRecord* get_Value() const { return row; }
    void set_Value(ItemRecord* value) { row = value; }

    bool Resolve();
    // The record reset (its slot code kept), no row.
    void Clear();
    bool IsValid() const;
    int32_t GetIdIfValid() const;
    int64_t GetUniqueIdIfValid() const;
    int32_t GetCountIfValid() const;
    int32_t GetSlotCodeIfValid() const;
    // The record (null raises NullReferenceException) in place of the old one when it resolves.
    bool SetData(UserItemData* record);
    bool SetId(int32_t id);
    bool SetCount(int32_t count);
    // Valid, and the count plus delta from 0 to the limit.
    bool CanAdd(int32_t delta) const;
    bool Add(int32_t delta);
    // The record's values whatever the stack's state.
    int32_t get_Id() const { return data->itemId; }
    int32_t get_Count() const { return data->count; }
    int64_t get_UniqueId() const { return data->key; }
    int32_t get_SlotCode() const { return data->kind; }

    // The list rank of the row's category: 100 down to 0 for the ranked literals, 10 for any other
    // literal, an empty category and a null row.
    static int32_t CategoryRank(ItemRecord* row);
    // Below 0 when a comes before b, 0 for the same place, above 0 when b comes first. A stack
    // without a row counts as id 0 of an unranked category.
    static int32_t CompareForList(ListEntry* a, ListEntry* b);
    // The low 32 bits XOR the high 32 bits of the unique id, signed.
    static int32_t UniqueIdHash(int64_t uniqueId);

    // The stack's own key text (null while the stack has none).
    cv::Str GetTextIfValid() const { return entryKey; }
    // The item key of the row; null without a row.
    cv::Str GetItemKey() const;

    CV_CLASS(ListEntry, System::Object, CV_PRIVATE(data, row), CV_NONSERIALIZED(entryKey));
};

class ServerDataEntry final : public System::Object
{
public:
    UserMaterialData* data = nullptr;
    MaterialRecord* row = nullptr;

    ServerDataEntry();
    explicit ServerDataEntry(const UserMaterialData* source);
    // A new record of the values, obtained at the server clock's now, then Resolve.
    ServerDataEntry(int32_t slotCode, int64_t uniqueId, int32_t id, int32_t count);

    UserMaterialData* get_Data() const { return data; }
    void set_Data(UserMaterialData* value) { data = value; }
    MaterialRecord* get_Record() const { return row; }
    void set_Record(MaterialRecord* value) { row = value; }

    // As the item stack's, over MaterialTable and the row's maxStack.
    bool Resolve();
    void Clear();
    bool IsValid() const;
    int32_t GetIdIfValid() const;
    int64_t GetUniqueIdIfValid() const;
    int32_t GetValueIfValid() const;
    int32_t GetSlotCodeIfValid() const;
    bool SetData(UserMaterialData* record);
    bool SetId(int32_t id);
    bool SetCount(int32_t count);
    bool CanAdd(int32_t delta) const;
    bool Add(int32_t delta);
    int32_t get_Id() const { return data->MaterialId; }
    int32_t get_Count() const { return data->Count; }
    int64_t get_UniqueId() const { return data->UniqueId; }
    int32_t get_SlotCode() const { return data->SlotCode; }

    CV_CLASS(ServerDataEntry, System::Object, CV_PRIVATE(data, row));
};
}  // namespace Game
