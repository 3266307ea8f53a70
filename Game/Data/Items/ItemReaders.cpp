// The lookups and draws that the equipment and item readers make of the item and pool tables,
// beyond the family's own Get, GetByNumber and Find.
#include <algorithm>

#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Items/PoolDraws.h"

namespace Game
{
cv::Str SkillPoolTable::NoPoolKey() { return RowText(&MasterTexts::kBlankKey); }

PoolRows* SkillPoolTable::GetPoolRows(cv::Str poolKey)
{
    if (poolRows == nullptr)
        poolRows = cv::New<PoolRowsCache>();
    return poolRows->Find(
        this, poolKey, [](System::Object* row) { return static_cast<SkillPoolRecord*>(row)->poolKey; },
        [](System::Object* row, int32_t& skillId, int32_t& weight) {
            skillId = static_cast<SkillPoolRecord*>(row)->skillId;
            weight = static_cast<SkillPoolRecord*>(row)->weight;
        });
}

void SkillPoolTable::RollSlots(const cv::Str (&keys)[3], int32_t (&slots)[3])
{
    SkillPoolRecord* drawnRows[3];
    RollSlots(keys, slots, drawnRows);
}

void SkillPoolTable::RollSlots(const cv::Str (&keys)[3], int32_t (&slots)[3], SkillPoolRecord* (&drawnRows)[3])
{
    drawnRows[0] = drawnRows[1] = drawnRows[2] = nullptr;
    int32_t drawn[2] = {0, 0};
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        const cv::Str key = keys[slot];
        if (key.IsNull() || key == NoPoolKey())
            continue;
        PoolRows* pool = GetPoolRows(key);
        if (pool == nullptr)
            continue;
        // PickWeightedIndex over the eligible rows: one eligible row is taken without a draw when
        // its weight is positive; otherwise r in [0, sum of the positive weights) and the first
        // row whose running sum exceeds it. Both walks read the pool's skill ids and weights side
        // by side, not the records.
        const int32_t size = pool->rows->get_Count();
        const int32_t* pairs = pool->pairs->_items->Elements();
        const int32_t first = slot > 0 ? drawn[0] : 0, second = slot > 1 ? drawn[1] : 0;
        const auto eligible = [&](int32_t i) {
            const int32_t skillId = pairs[2 * i];
            return (first == 0 || skillId != first) && (second == 0 || skillId != second);
        };
        int32_t picked = -1;
        if (first == 0 && second == 0)
        {
            // Nothing excluded: every row is a candidate, drawn by the pool's running sums.
            if (size == 1)
                picked = pairs[1] > 0 ? 0 : -1;
            else if (pool->sum > 0 && pool->sum <= INT32_MAX)
            {
                const int32_t r = RandomUtil::Range(0, static_cast<int32_t>(pool->sum));
                const int32_t* totals = pool->totals->_items->Elements();
                picked = static_cast<int32_t>(std::upper_bound(totals, totals + size, r) - totals);
            }
        }
        else
        {
            int32_t count = 0, only = -1;
            int64_t sum = 0;
            for (int32_t i = 0; i < size; ++i)
            {
                const bool in = eligible(i);
                const int32_t weight = pairs[2 * i + 1];
                count += in;
                only = in ? i : only;
                sum += in && weight > 0 ? weight : 0;
            }
            if (count == 1)
                picked = pairs[2 * only + 1] > 0 ? only : -1;
            else if (count > 1 && sum > 0 && sum <= INT32_MAX)
            {
                const int64_t r = RandomUtil::Range(0, static_cast<int32_t>(sum));
                int64_t running = 0;
                for (int32_t i = 0; i < size; ++i)
                {
                    const int32_t weight = pairs[2 * i + 1];
                    if (weight > 0 && eligible(i) && (running += weight) > r)
                    {
                        picked = i;
                        break;
                    }
                }
            }
        }
        if (picked < 0)
            continue;
        auto* row = static_cast<SkillPoolRecord*>((*pool->rows)[picked]);
        if (slot < 2)
            drawn[slot] = row->skillId;
        slots[slot] = row->skillId == 0 ? 0 : row->id;
        drawnRows[slot] = row->skillId == 0 ? nullptr : row;
    }
}

SkillRecord* SkillPoolTable::ResolveSlot(int32_t slotId, int32_t* level)
{
    SkillPoolRecord* row = slotId == 0 ? nullptr : Get(slotId);
    SkillRecord* skill = row == nullptr ? nullptr : MasterDataRegistry::get_Instance()->get_SkillTable()->Get(row->skillId);
    if (level != nullptr)
        *level = skill == nullptr ? 0 : row->skillLevel;
    return skill;
}
}  // namespace Game

namespace Game
{
MaterialRecord* MaterialTable::FindByKey(cv::Str key)
{
    return key.IsNull() ? nullptr : Find([&](MaterialRecord* r) { return r->nameKey == key; });
}

int32_t MaterialTable::AddToStock(int32_t materialId, int32_t held, int32_t n)
{
    MaterialRecord* row = Get(materialId);
    if (row == nullptr)
        return held;
    // In 64 bits: a patched cap or a large grant cannot wrap the count.
    const int64_t sum = int64_t(held) + n;
    const int64_t capped = sum < row->maxStack ? sum : row->maxStack;
    // A cap patched below what the player holds does not take away what is held.
    return int32_t(n > 0 && capped < held ? held : capped < INT32_MIN ? INT32_MIN : capped);
}
namespace
{
// The id a pool's draw names: a row picked by weight (PickWeightedIndex), whose id counts when
// `exists` holds for it; 0 for an empty pool, a failed pick or a missing target.
template <class TRecord, class TTarget, class TExists>
int32_t DrawFromPool(cv::List<TRecord*>* pool, TTarget target, TExists exists)
{
    if (pool->get_Count() == 0)
        return 0;
    auto* weights = cv::New<cv::List<int32_t>>();
    for (TRecord* r : *pool)
        weights->Add(r->weight);
    const int32_t picked = PickWeightedIndex(weights);
    if (picked < 0)
        return 0;
    const int32_t id = target((*pool)[picked]);
    return exists(id) ? id : 0;
}

// Whether every row of a non-empty pool names an existing target.
template <class TRecord, class TTarget, class TExists>
bool PoolTargetsExist(cv::List<TRecord*>* pool, TTarget target, TExists exists)
{
    for (TRecord* r : *pool)
        if (!exists(target(r)))
            return false;
    return pool->get_Count() > 0;
}

bool MaterialExists(int32_t id) { return MasterDataRegistry::get_Instance()->get_MaterialTable()->Exists(id); }
bool ItemExists(int32_t id) { return MasterDataRegistry::get_Instance()->get_ItemTable()->Exists(id); }
int32_t MaterialOf(MaterialPoolRecord* r) { return r->materialId; }
int32_t ItemOf(ItemPoolRecord* r) { return r->itemId; }

// Rows of weight 0 or less take no part in an item or drop pool: they are neither drawn nor looked
// up.
template <class TRecord, class TTable>
cv::List<TRecord*>* PositivePool(TTable* table, cv::Str poolKey)
{
    return table->FindAll([&](TRecord* r) { return !poolKey.IsNull() && r->poolKey == poolKey && r->weight > 0; });
}
template <class TRecord>
void PoolRowKey(System::Object* row, cv::Str& key, int32_t& weight)
{
    auto* record = static_cast<TRecord*>(row);
    key = record->poolKey;
    weight = record->weight;
}
// The target of a row drawn through the table's cache of its pools' running totals.
template <class TRecord, class TTable, class TTarget, class TExists>
int32_t DrawFromCachedPool(TTable* table, cv::Str poolKey, TTarget target, TExists exists)
{
    if (table->drawCache == nullptr)
        table->drawCache = cv::New<PoolDrawCache>();
    PoolDraw* pool = table->drawCache->Find(table, poolKey, &PoolRowKey<TRecord>);
    const int32_t picked = pool == nullptr ? -1 : pool->PickIndex();
    if (picked < 0)
        return 0;
    const int32_t id = target(static_cast<TRecord*>((*pool->rows)[picked]));
    return exists(id) ? id : 0;
}
bool EquipmentExists(int32_t id) { return MasterDataRegistry::get_Instance()->get_EquipmentTable()->Exists(id); }
int32_t EquipmentOf(EquipmentDropPoolRecord* r) { return r->equipmentId; }
}  // namespace

cv::List<MaterialPoolRecord*>* MaterialPoolTable::GetPool(cv::Str poolKey)
{
    return FindAll([&](MaterialPoolRecord* r) { return !poolKey.IsNull() && r->poolKey == poolKey; });
}
int32_t MaterialPoolTable::PickMaterial(cv::Str poolKey)
{
    return DrawFromPool(GetPool(poolKey), MaterialOf, MaterialExists);
}
bool MaterialPoolTable::IsValidPool(cv::Str poolKey)
{
    return PoolTargetsExist(GetPool(poolKey), MaterialOf, MaterialExists);
}

cv::List<ItemPoolRecord*>* ItemPoolTable::GetPool(cv::Str poolKey) { return PositivePool<ItemPoolRecord>(this, poolKey); }
int32_t ItemPoolTable::PickItem(cv::Str poolKey)
{
    return DrawFromCachedPool<ItemPoolRecord>(this, poolKey, ItemOf, ItemExists);
}
bool ItemPoolTable::IsValidPool(cv::Str poolKey) { return PoolTargetsExist(GetPool(poolKey), ItemOf, ItemExists); }

cv::List<EquipmentDropPoolRecord*>* EquipmentDropPoolTable::GetPool(cv::Str poolKey)
{
    return PositivePool<EquipmentDropPoolRecord>(this, poolKey);
}
int32_t EquipmentDropPoolTable::PickEquipment(cv::Str poolKey)
{
    return DrawFromCachedPool<EquipmentDropPoolRecord>(this, poolKey, EquipmentOf, EquipmentExists);
}
bool EquipmentDropPoolTable::IsValidPool(cv::Str poolKey)
{
    return PoolTargetsExist(GetPool(poolKey), EquipmentOf, EquipmentExists);
}
}  // namespace Game

namespace Game
{
EquipmentLevelCostRecord* EquipmentLevelCostTable::FindLevel(int32_t level)
{
    return Find([level](EquipmentLevelCostRecord* r) { return r->equipmentLevel == level; });
}

int32_t EquipmentLevelCostTable::MaterialCount(EquipmentLevelCostRecord* row, int32_t rarity)
{
    if (row == nullptr)
        return 0;
    switch (rarity)
    {
    case 1: return row->materialCountRarity1;
    case 2: return row->materialCountRarity2;
    case 3: return row->materialCountRarity3;
    case 4: return row->materialCountRarity4;
    case 5: return row->materialCountRarity5;
    default: return 0;
    }
}

EquipmentLevelCostTable::Operation EquipmentLevelCostTable::CheckOperation(int64_t pieceId, int32_t level,
                                                                           int32_t rarity, const int32_t* held,
                                                                           int64_t balance)
{
    if (pieceId <= 0)
        return Operation::NoPiece;
    // Levels 1 and 5 carry a cost of 0: the operation is refused there whatever the player holds.
    EquipmentLevelCostRecord* row = FindLevel(level);
    if (row == nullptr || row->currencyCost <= 0)
        return Operation::NotOffered;
    if (held == nullptr || *held < MaterialCount(row, rarity))
        return Operation::ShortOfMaterial;
    return balance < row->currencyCost ? Operation::ShortOfCurrency : Operation::Allowed;
}
}  // namespace Game
