/*
 * Keeps a stack's record, its master row and its stack limit in agreement, and orders item stacks
 * for lists. The rules are written once as templates; a kind struct tells them which members,
 * table and limit column to use, and both stack classes forward to them. ResolveStack is the
 * centre: the constructors that take values, SetData, SetId and SetCount all go through it, so the
 * row follows the id and the count is cut to the limit. Add skips it, because CanAdd has already
 * checked the sum.
 */
#include "Game/Server/Records/ListEntry.h"

#include <string_view>

#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Kits/Corvic/Runtime.h"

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
// Matched by value from the top, stopping at the first hit. item_category_04 ranks 0, below the 10
// of an unlisted category, so it sorts after the unlisted ones.
constexpr CategoryRankRow kCategoryRanks[] = {
    {u"item_category_03", 100}, {u"item_category_01", 99}, {u"item_category_02", 98},
    {u"item_category_06", 97},  {u"event_d", 96},          {u"item_category_07", 90},
    {u"item_category_11", 51},  {u"item_category_05", 50}, {u"item_category_10", 11},
    {u"item_category_04", 0},
};
constexpr int32_t kUnrankedCategory = 10;

// The view borrows the string's characters, so it must not outlive the text. A null text becomes
// an empty view, which makes null and empty categories compare equal.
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

int32_t ListEntry::UniqueIdHash(int64_t uniqueId)
{
    // Going through unsigned makes the shift bring in zeros for negative ids too. 4294967299 has
    // low half 3 and high half 1, giving 2; distinct ids can collide, as 0 and -1 both give 0.
    const uint64_t bits = static_cast<uint64_t>(uniqueId);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

int32_t ListEntry::CompareForList(ListEntry* a, ListEntry* b)
{
    ItemRecord* rowA = a == nullptr ? nullptr : a->row;
    ItemRecord* rowB = b == nullptr ? nullptr : b->row;
    const int32_t idA = rowA == nullptr ? 0 : rowA->id;
    const int32_t idB = rowB == nullptr ? 0 : rowB->id;
    // Compare rather than subtract: no pair of ids or hashes overflows.
    auto order = [](int32_t x, int32_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
    // Uses the id of the row, not of the record, so two unresolved stacks tie at 0 here and go on
    // to the hash.
    auto byIdThenHash = [&] {
        if (idA != idB)
            return order(idA, idB);
        const int64_t uidA = a == nullptr || a->data == nullptr ? 0 : a->data->key;
        const int64_t uidB = b == nullptr || b->data == nullptr ? 0 : b->data->key;
        return order(UniqueIdHash(uidA), UniqueIdHash(uidB));
    };
    const std::u16string_view categoryA = rowA == nullptr ? std::u16string_view() : TextOf(rowA->categoryKey);
    const std::u16string_view categoryB = rowB == nullptr ? std::u16string_view() : TextOf(rowB->categoryKey);
    // Equal categories have equal ranks, so this shortcut gives the same order as the rank path
    // without scanning the table twice.
    if (categoryA == categoryB)
        return byIdThenHash();
    const int32_t rankA = CategoryRank(rowA), rankB = CategoryRank(rowB);
    // Ranks lie between 0 and 100, so the subtraction cannot overflow. With a at rank 100 and b at
    // 99 it gives -1, and a comes first.
    return rankA != rankB ? rankB - rankA : byIdThenHash();
}

cv::Str ListEntry::GetItemKey() const { return row != nullptr ? row->nameKey : cv::Str(); }

// --- The two stack kinds ------------------------------------------------------------------------
//
// One set of stack rules over each kind's record members, table and limit column.
namespace
{
// Id and Count return references because the shared rules write through them as well as read.
struct ItemStackKind
{
    using Record = UserItemData;
    using Row = ItemRecord;
    static int32_t& Id(Record* r) { return r->itemId; }
    static int32_t& Count(Record* r) { return r->count; }
    static int64_t UniqueId(const Record* r) { return r->key; }
    static int32_t SlotCode(const Record* r) { return r->kind; }
    static int32_t Limit(const Row* row) { return row->one; }
    static Row* Lookup(int32_t id) { return MasterDataRegistry::get_Instance()->get_ItemTable()->Get(id); }
};

struct MaterialStackKind
{
    using Record = UserMaterialData;
    using Row = MaterialRecord;
    static int32_t& Id(Record* r) { return r->MaterialId; }
    static int32_t& Count(Record* r) { return r->Count; }
    static int64_t UniqueId(const Record* r) { return r->UniqueId; }
    static int32_t SlotCode(const Record* r) { return r->SlotCode; }
    static int32_t Limit(const Row* row) { return row->maxStack; }
    static Row* Lookup(int32_t id) { return MasterDataRegistry::get_Instance()->get_MaterialTable()->Get(id); }
};

template <class Kind, class Stack>
bool ResolveStack(Stack* stack)
{
    typename Kind::Record* record = stack->data;
    const int32_t id = Kind::Id(record);
    // A row that already matches the id is kept, which spares the table lookup when only the count
    // changed.
    if (stack->row == nullptr || stack->row->id != id)
        stack->row = Kind::Lookup(id);
    if (stack->row == nullptr)
        return false;
    // Reached only with a row, so a failed resolve leaves the count as it was. A count of 3 under
    // a limit of 1 becomes 1.
    const int32_t limit = Kind::Limit(stack->row);
    if (Kind::Count(record) > limit)
        Kind::Count(record) = limit;
    return true;
}

template <class Kind, class Stack>
bool ValidStack(const Stack* stack)
{
    // The count plays no part: a stack at 0 with an id and a row is still valid.
    return stack->data != nullptr && Kind::Id(stack->data) != 0 && stack->row != nullptr;
}

template <class Kind, class Stack>
bool SetStackData(Stack* stack, typename Kind::Record* record)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    // The stack takes the caller's record itself, not a copy, so a count above the limit is cut in
    // that record.
    typename Kind::Record* old = stack->data;
    stack->data = record;
    if (ResolveStack<Kind>(stack))
        return true;
    stack->data = old;
    // The failed attempt left the row null, so the old record has to be resolved again to get its
    // row back.
    ResolveStack<Kind>(stack);
    return false;
}

template <class Kind, class Stack>
bool SetStackId(Stack* stack, int32_t id)
{
    // Checked before the id is written, so a refusal leaves the record and row untouched.
    if (Kind::Lookup(id) == nullptr)
        return false;
    Kind::Id(stack->data) = id;
    // Fetches the new id's row and applies its limit: 50 pieces moved to a row that allows 20
    // become 20.
    ResolveStack<Kind>(stack);
    return true;
}

template <class Kind, class Stack>
bool SetStackCount(Stack* stack, int32_t count)
{
    Kind::Count(stack->data) = count;
    // True means the row was found, not that the whole count was kept: 5 under a limit of 1
    // returns true and stores 1.
    if (ResolveStack<Kind>(stack))
        return true;
    stack->Clear();
    return false;
}

template <class Kind, class Stack>
bool CanAddToStack(const Stack* stack, int32_t delta)
{
    if (!ValidStack<Kind>(stack))
        return false;
    // Summed in 64 bits so that a large count plus delta cannot wrap. With count 1 and limit 1, a
    // delta of 1 is refused and -1 is accepted, leaving 0.
    const int64_t total = int64_t{Kind::Count(stack->data)} + delta;
    return total >= 0 && int64_t{Kind::Limit(stack->row)} >= total;
}
}  // namespace

// Nothing is resolved here, so the row stays null and the stack is not valid until it is given an
// id the table has.
ListEntry::ListEntry() : data(cv::New<UserItemData>()) {}
ListEntry::ListEntry(const UserItemData* source) : data(UserItemData::Copy(source)) { Resolve(); }
ListEntry::ListEntry(int32_t slotCode, int64_t uniqueId, int32_t id, int32_t count)
    : data(cv::New<UserItemData>(slotCode, uniqueId, id, count))
{
    Resolve();
}
bool ListEntry::Resolve() { return ResolveStack<ItemStackKind>(this); }
void ListEntry::Clear()
{
    data->Reset();
    row = nullptr;
}
bool ListEntry::IsValid() const { return ValidStack<ItemStackKind>(this); }
int32_t ListEntry::GetIdIfValid() const { return IsValid() ? data->itemId : 0; }
int64_t ListEntry::GetUniqueIdIfValid() const { return IsValid() ? data->key : 0; }
int32_t ListEntry::GetCountIfValid() const { return IsValid() ? data->count : 0; }
int32_t ListEntry::GetSlotCodeIfValid() const { return IsValid() ? data->kind : 0; }
bool ListEntry::SetData(UserItemData* record) { return SetStackData<ItemStackKind>(this, record); }
bool ListEntry::SetId(int32_t id) { return SetStackId<ItemStackKind>(this, id); }
bool ListEntry::SetCount(int32_t count) { return SetStackCount<ItemStackKind>(this, count); }
bool ListEntry::CanAdd(int32_t delta) const { return CanAddToStack<ItemStackKind>(this, delta); }
bool ListEntry::Add(int32_t delta)
{
    if (!CanAdd(delta))
        return false;
    // CanAdd has shown the sum lies between 0 and the limit, so this 32-bit addition cannot
    // overflow.
    data->count += delta;
    return true;
}

ServerDataEntry::ServerDataEntry() : data(cv::New<UserMaterialData>()) {}
// The result of Resolve is dropped, so callers learn of an unknown id through IsValid. The count
// is cut in the new record, not in the source.
ServerDataEntry::ServerDataEntry(const UserMaterialData* source) : data(cv::New<UserMaterialData>(source)) { Resolve(); }
ServerDataEntry::ServerDataEntry(int32_t slotCode, int64_t uniqueId, int32_t id, int32_t count)
    : data(cv::New<UserMaterialData>(slotCode, uniqueId, id, count))
{
    Resolve();
}
bool ServerDataEntry::Resolve() { return ResolveStack<MaterialStackKind>(this); }
void ServerDataEntry::Clear()
{
    data->Reset();
    // Without a row the stack is invalid whatever the record holds, and the next Resolve must look
    // the row up again.
    row = nullptr;
}
bool ServerDataEntry::IsValid() const { return ValidStack<MaterialStackKind>(this); }
int32_t ServerDataEntry::GetIdIfValid() const { return IsValid() ? data->MaterialId : 0; }
int64_t ServerDataEntry::GetUniqueIdIfValid() const { return IsValid() ? data->UniqueId : 0; }
int32_t ServerDataEntry::GetValueIfValid() const { return IsValid() ? data->Count : 0; }
int32_t ServerDataEntry::GetSlotCodeIfValid() const { return IsValid() ? data->SlotCode : 0; }
bool ServerDataEntry::SetData(UserMaterialData* record) { return SetStackData<MaterialStackKind>(this, record); }
bool ServerDataEntry::SetId(int32_t id) { return SetStackId<MaterialStackKind>(this, id); }
bool ServerDataEntry::SetCount(int32_t count) { return SetStackCount<MaterialStackKind>(this, count); }
bool ServerDataEntry::CanAdd(int32_t delta) const { return CanAddToStack<MaterialStackKind>(this, delta); }
bool ServerDataEntry::Add(int32_t delta)
{
    if (!CanAdd(delta))
        return false;
    // Taking the last pices away leaves a valid stack with count 0; removing it is up to the
    // caller.
    data->Count += delta;
    return true;
}
}  // namespace Game
