/*
 * Answers what the player owns and takes in new counts for items and materials, two parallel sets
 * of methods over the same stack list. A grant by name key resolves the key to an id, checks the
 * id against the master table and then overwrites the count in box 1. CanChange only reads the
 * stored count, so passing it alters nothing and the new number has to arrive through a later
 * grant. Lookups and bundles read the master data registry, whose tables must be in place first.
 */
#include "Game/Player/ItemInventory.h"

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/UserProfile.h"
#include "Game/Server/MessageBoxLink.h"

namespace Game
{
namespace
{
MasterDataRegistry* InventoryTables() { return MasterDataRegistry::get_Instance(); }

// Scans the rows in table order, so the first of several rows sharing a key wins. The 0 for no
// match is the id HasId turns down, which lets callers pass the result on unchecked.
template <class Table>
int32_t IdOfNameKey(Table* table, cv::Str nameKey)
{
    if (cv::Str::IsNullOrEmpty(nameKey))
        return 0;
    for (auto* row : *table->GetAll())
        if (row->nameKey == nameKey)
            return row->id;
    return 0;
}

// With 3 owned, an amount of -3 leaves 0 and passes, while -4 gives -1 and shows the message. An
// amount of 0 also ends at the message.
bool CanChangeCount(OwnedCountList* owned, bool known, int32_t box, int32_t id, int32_t amount, cv::Str shortageKey)
{
    if (!known)
        return false;
    // Widened to 64 bits first, since a large count plus a large amount could overflow int32_t.
    if (amount != 0 && int64_t{owned->GetCount(box, id)} + amount >= 0)
        return true;
    ShowMessageBoxKey(shortageKey);
    return false;
}
}  // namespace

OwnedCountList::OwnedCountList()
    : box1(cv::New<cv::Dictionary<int32_t, OwnedCount*>>()), box2(cv::New<cv::Dictionary<int32_t, OwnedCount*>>())
{
}

cv::Dictionary<int32_t, OwnedCount*>* OwnedCountList::Box(int32_t box)
{
    return box == 1 ? box1 : box == 2 ? box2 : nullptr;
}

int32_t OwnedCountList::GetCount(int32_t box, int32_t id)
{
    cv::Dictionary<int32_t, OwnedCount*>* stacks = Box(box);
    OwnedCount* stack = nullptr;
    return stacks != nullptr && stacks->TryGetValue(id, stack) ? stack->count : 0;
}

int32_t OwnedCountList::EntryCount(int32_t box)
{
    cv::Dictionary<int32_t, OwnedCount*>* stacks = Box(box);
    return stacks != nullptr ? stacks->get_Count() : 0;
}

void OwnedCountList::SetCount(int32_t box, int32_t id, cv::Str entryKey, int32_t count)
{
    cv::Dictionary<int32_t, OwnedCount*>* stacks = Box(box);
    if (stacks == nullptr)
        return;
    // Dropping the stack keeps EntryCount, and with it IsFull, from counting ids the player no
    // longer holds.
    if (count <= 0)
    {
        stacks->Remove(id);
        return;
    }
    OwnedCount* stack = nullptr;
    if (!stacks->TryGetValue(id, stack))
    {
        stack = cv::New<OwnedCount>();
        stack->id = id;
        stacks->set_Item(id, stack);
    }
    // An empty entry key leaves the stack's earlier key in place while the count still changes.
    if (!cv::Str::IsNullOrEmpty(entryKey))
        stack->entryKey = entryKey;
    stack->count = count;
}

void OwnedCountList::Clear()
{
    box1->Clear();
    box2->Clear();
}

// --- Items --------------------------------------------------------------------------------------

int32_t ItemInventory::FindIdByKey(cv::Str nameKey) { return IdOfNameKey(InventoryTables()->get_ItemTable(), nameKey); }

bool ItemInventory::HasId(int32_t id) { return id != 0 && InventoryTables()->get_ItemTable()->Get(id) != nullptr; }

bool ItemInventory::CanChange(int32_t box, int32_t id, int32_t amount)
{
    return CanChangeCount(owned, HasId(id), box, id, amount, ShortageKey());
}

void ItemInventory::GrantById(cv::Str entryKey, int32_t id, int32_t count)
{
    if (HasId(id))
        owned->SetCount(1, id, entryKey, count);
}

void ItemInventory::GrantByKey(cv::Str entryKey, cv::Str nameKey, int32_t count)
{
    // An unknown name key becomes id 0, which GrantById ignores.
    GrantById(entryKey, FindIdByKey(nameKey), count);
}

cv::List<int32_t>* ItemInventory::GetBundle(cv::Str bundleKey)
{
    // A fresh list for each call; an id that fills two pool rows appears twice.
    auto* ids = cv::New<cv::List<int32_t>>();
    for (ItemPoolRecord* row : *InventoryTables()->get_ItemPoolTable()->GetPool(bundleKey))
        ids->Add(row->itemId);
    return ids;
}

bool ItemInventory::IsValidBundle(cv::Str bundleKey)
{
    return InventoryTables()->get_ItemPoolTable()->IsValidPool(bundleKey);
}

// Compares the number of different stacks, not the units in them: 40 stacks against a limit of 40
// is full, whatever their counts. GrantById doesn't consult it.
bool ItemInventory::IsFull(int32_t box)
{
    if (box == 1)
        return owned->EntryCount(1) >= UserProfile::get_Instance()->GetCapacityB();
    if (box == 2)
        return owned->EntryCount(2) >= UserProfile::GetTierCapacityB();
    return false;
}

// --- Materials ----------------------------------------------------------------------------------

int32_t MaterialInventory::FindIdByKey(cv::Str nameKey)
{
    return IdOfNameKey(InventoryTables()->get_MaterialTable(), nameKey);
}

bool MaterialInventory::HasId(int32_t id)
{
    return id != 0 && InventoryTables()->get_MaterialTable()->Get(id) != nullptr;
}

bool MaterialInventory::CanChange(int32_t box, int32_t id, int32_t amount)
{
    return CanChangeCount(owned, HasId(id), box, id, amount, ShortageKey());
}

// The count replaces the old one instead of adding to it: 5 held and a grant of 7 leaves 7.
void MaterialInventory::GrantById(cv::Str entryKey, int32_t id, int32_t count)
{
    if (HasId(id))
        owned->SetCount(1, id, entryKey, count);
}

void MaterialInventory::GrantByKey(cv::Str entryKey, cv::Str nameKey, int32_t count)
{
    GrantById(entryKey, FindIdByKey(nameKey), count);
}

cv::List<int32_t>* MaterialInventory::GetBundle(cv::Str bundleKey)
{
    auto* ids = cv::New<cv::List<int32_t>>();
    for (MaterialPoolRecord* row : *InventoryTables()->get_MaterialPoolTable()->GetPool(bundleKey))
        ids->Add(row->materialId);
    return ids;
}

bool MaterialInventory::IsValidBundle(cv::Str bundleKey)
{
    return InventoryTables()->get_MaterialPoolTable()->IsValidPool(bundleKey);
}
}  // namespace Game
