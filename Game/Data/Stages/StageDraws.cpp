/*
 * Turns a stage's pool keys, count ranges and chances into concrete maps, objects and enemies.
 * Each weighted draw runs through Gather, which collects a pool's rows and weights, and Pick,
 * which chooses one row whose id is then checked against its target table. Objects and enemies
 * repeat the pick in DrawMany, while the map, the extra enemy and the extra stage take a single
 * one. MapChoices and Theme only read tables and use no random numbers.
 */
#include "Game/Data/Stages/StageDraws.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Items/PoolDraws.h"

namespace Game
{
namespace
{
// A pool gathered once: its rows in row order and their weights, for any number of draws.
template <class TRow>
struct GatheredPool
{
    // Both lists have the same length and order, because Pick uses an index chosen from weights to
    // read rows.
    cv::List<TRow*>* rows = nullptr;
    cv::List<int32_t>* weights = nullptr;

    // The row of one weighted pick; null when the pool gives none.
    TRow* Pick() const
    {
        const int32_t index = PickWeightedIndex(weights);
        return index < 0 ? nullptr : (*rows)[index];
    }
};

template <class TRow, class TTable>
GatheredPool<TRow> Gather(TTable* table, cv::Str poolKey)
{
    GatheredPool<TRow> pool;
    // A null key matches no row, so the pool is empty and Pick gives null.
    pool.rows = table->FindAll([&](TRow* r) { return !poolKey.IsNull() && r->poolKey == poolKey; });
    pool.weights = cv::New<cv::List<int32_t>>();
    for (TRow* r : *pool.rows)
        pool.weights->Add(r->weight);
    return pool;
}

// count draws from the pool into a list, in draw order. A drawn row whose target the target table
// lacks ends the draw, with one line naming the stage, the pool and the target.
template <class TRow, class TTarget, class TPoolTable, class TTargetTable>
cv::List<TTarget*>* DrawMany(StageRecord* stage, TPoolTable* pools, cv::Str poolKey, int32_t count,
                             TTargetTable* targets, int32_t TRow::*target, const char* what)
{
    auto* drawn = cv::New<cv::List<TTarget*>>();
    if (count < 1)
        return drawn;
    // Gathering outside the loop scans the pool table once for all draws. Rows are not removed
    // after a pick, so the same target can appear several times.
    const GatheredPool<TRow> pool = Gather<TRow>(pools, poolKey);
    for (int32_t i = 0; i < count; ++i)
    {
        TRow* row = pool.Pick();
        if (row == nullptr)
            break;  // a pool without a positive weight gives nothing, every time
        TTarget* found = targets->Get(row->*target);
        // The draw stops instead of skipping the row: with a count of 5 and a missing target on
        // the third pick, the list keeps 2 entries and the log says 2 of 5 drawn.
        if (found == nullptr)
        {
            GameLog::Error(cv::Concat({CV_LIT(u"Stage "), cv::DecimalText(stage->id), CV_LIT(u": pool \""), poolKey,
                                       CV_LIT(u"\" names "), cv::Str(what), CV_LIT(u" "),
                                       cv::DecimalText(row->*target), CV_LIT(u", which is not in its table; "),
                                       cv::DecimalText(drawn->get_Count()), CV_LIT(u" of "), cv::DecimalText(count),
                                       CV_LIT(u" drawn")}));
            break;
        }
        drawn->Add(found);
    }
    return drawn;
}
}  // namespace

int32_t StageDraws::DrawCount(int32_t min, int32_t max)
{
    // Min 3 with max 2 gives 0. Min is not raised to 0 here; DrawMany treats a count below 1 as no
    // draws.
    if (max < 1 || max < min)
        return 0;
    return RandomUtil::RangeInclusive(min, max);
}

StageMapRecord* StageDraws::DrawMap(StageRecord* stage)
{
    if (stage == nullptr)
        return nullptr;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    StageMapPoolRecord* row = Gather<StageMapPoolRecord>(data->get_StageMapPoolTable(), stage->mapPoolKey).Pick();
    return row == nullptr ? nullptr : data->get_StageMapTable()->Get(row->mapId);
}

cv::List<StageMapRecord*>* StageDraws::MapChoices(StageRecord* stage)
{
    auto* maps = cv::New<cv::List<StageMapRecord*>>();
    if (stage == nullptr)
        return maps;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    // The weight is tested before the lookup because Pick cannot choose a row without a positive
    // weight. Contains drops a map that several pool rows name.
    for (StageMapPoolRecord* row : *Gather<StageMapPoolRecord>(data->get_StageMapPoolTable(), stage->mapPoolKey).rows)
        if (StageMapRecord* map = row->weight > 0 ? data->get_StageMapTable()->Get(row->mapId) : nullptr;
            map != nullptr && !maps->Contains(map))
            maps->Add(map);
    return maps;
}

int32_t StageDraws::Theme(StageRecord* stage)
{
    if (stage == nullptr)
        return kFirstTheme;
    const int32_t number = stage->areaNumber;
    AreaRecord* area = MasterDataRegistry::get_Instance()->get_AreaTable()->Find(
        [&](AreaRecord* a) { return a->areaNumber == number; });
    if (area == nullptr || area->groupNameKey.IsNull())
        return kFirstTheme;
    const cv::Str key = area->groupNameKey;
    // Walks back over the trailing digits; for "area_group_3", of length 12, start stops at 11 and
    // leaves one digit.
    int32_t start = key.Length();
    while (start > 0 && key.Chars()[start - 1] >= u'0' && key.Chars()[start - 1] <= u'9')
        --start;
    // More than two digits is no theme (nor does it fit the sum below).
    if (start == key.Length() || key.Length() - start > 2)
        return kFirstTheme;
    int32_t theme = 0;
    // Digits "12" build up as 1, then 12, which is above kLastTheme and falls back to 1; "03"
    // gives 3.
    for (int32_t i = start; i < key.Length(); ++i)
        theme = theme * 10 + (key.Chars()[i] - u'0');
    return theme >= kFirstTheme && theme <= kLastTheme ? theme : kFirstTheme;
}

cv::List<StageObjectRecord*>* StageDraws::DrawObjects(StageRecord* stage)
{
    if (stage == nullptr)
        return cv::New<cv::List<StageObjectRecord*>>();
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    // The count is drawn before any pool pick, so it uses the random sequence first, even if the
    // pool turns out empty.
    const int32_t count = DrawCount(stage->objectCountMin, stage->objectCountMax);
    return DrawMany<StageObjectPoolRecord, StageObjectRecord>(stage, data->get_StageObjectPoolTable(),
                                                              stage->objectPoolKey, count, data->get_StageObjectTable(),
                                                              &StageObjectPoolRecord::objectId, "object");
}

cv::List<EnemyRecord*>* StageDraws::DrawEnemies(StageRecord* stage)
{
    if (stage == nullptr)
        return cv::New<cv::List<EnemyRecord*>>();
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    const int32_t count = DrawCount(stage->enemyCountMin, stage->enemyCountMax);
    // The member pointer tells DrawMany which column of the pool row holds the target id; the word
    // "enemy" serves only its log line.
    return DrawMany<EnemySpawnPoolRecord, EnemyRecord>(stage, data->get_EnemySpawnPoolTable(), stage->spawnPoolKey,
                                                       count, data->get_EnemyTable(), &EnemySpawnPoolRecord::enemyId,
                                                       "enemy");
}

EnemyRecord* StageDraws::DrawPickEnemy(StageRecord* stage)
{
    // The null test must come first, as it guards the read of pickChance; a failed chance returns
    // before the pool is gathered.
    if (stage == nullptr || !RandomUtil::ChancePercent(stage->pickChance))
        return nullptr;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    EnemyPickPoolRecord* row = Gather<EnemyPickPoolRecord>(data->get_EnemyPickPoolTable(), stage->pickPoolKey).Pick();
    return row == nullptr ? nullptr : data->get_EnemyTable()->Get(row->enemyId);
}

int32_t StageDraws::DrawExtraStage(cv::Str poolKey)
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    StageExtraPoolRecord* row = Gather<StageExtraPoolRecord>(data->get_StageExtraPoolTable(), poolKey).Pick();
    // Only the id is returned, so it is confirmed with Exists first; the null test before it
    // guards the read of stageId.
    return row != nullptr && data->get_StageExtraTableA()->Exists(row->stageId) ? row->stageId : 0;
}
}  // namespace Game
