/*
 * Draws rows by weight and caches the grouping of a table's rows by key that such draws need. A
 * cache builds its pools on the first lookup and again when the table's row list or its version
 * changes; a pool keeps rows and running totals in table order. PoolDraw::PickIndex searches those
 * totals, while PickWeightedIndex walks a plain list of weights, but both choose the first entry
 * whose running sum exceeds a random r below the total. Two small helpers roll a chance per
 * thousand and round to a multiple.
 */
#include "Game/Data/Items/PoolDraws.h"

#include <algorithm>
#include <climits>

#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// Relies on Rebuild having kept only positive weights. Weights 2, 3 and 5 give totals 2, 5 and 10,
// so r 2 picks index 1. As r stays below the last total, the search cannot run past the end.
int32_t PoolDraw::PickIndex()
{
    const int32_t count = rows->get_Count();
    if (count == 0 || sum > INT32_MAX)
        return -1;
    if (count == 1)
        return 0;
    // The first row whose running total exceeds r, as the walk over the weights finds it.
    const int32_t r = RandomUtil::Range(0, static_cast<int32_t>(sum));
    const int32_t* first = totals->_items->Elements();
    return static_cast<int32_t>(std::upper_bound(first, first + count, r) - first);
}

// The pools are built with the rowKey of the call that triggers a rebuild, so callers of one cache
// must pass the same one each time. A key with no row of positive weight gives null.
PoolDraw* PoolDrawCache::Find(MasterTableCore* table, cv::Str key, RowKey rowKey)
{
    if (key.IsNull())
        return nullptr;
    // Changing a weight inside a record alters neither the list nor its version, so the old totals
    // would stay in use.
    if (m_Pools == nullptr || m_Rows != table->rows || m_Version != table->rows->_version)
        Rebuild(table, rowKey);
    PoolDraw* pool = nullptr;
    return m_Pools->TryGetValue(key, pool) ? pool : nullptr;
}

void PoolDrawCache::Rebuild(MasterTableCore* table, RowKey rowKey)
{
    m_Pools = cv::New<cv::Dictionary<cv::Str, PoolDraw*>>();
    for (System::Object* row : *table->rows)
    {
        cv::Str key;
        int32_t weight = 0;
        rowKey(row, key, weight);
        if (key.IsNull() || weight <= 0)
            continue;
        PoolDraw* pool = nullptr;
        if (!m_Pools->TryGetValue(key, pool))
        {
            pool = cv::New<PoolDraw>();
            pool->rows = cv::New<cv::List<System::Object*>>();
            pool->totals = cv::New<cv::List<int32_t>>();
            m_Pools->Add(key, pool);
        }
        pool->sum += weight;
        pool->rows->Add(row);
        // Past 32 bits the pool is not drawn at all; the totals stop growing so they stay exact
        // up to there.
        pool->totals->Add(static_cast<int32_t>(std::min<int64_t>(pool->sum, INT32_MAX)));
    }
    m_Rows = table->rows;
    m_Version = table->rows->_version;
}

// Unlike PoolDrawCache, this keeps rows of any weight. Row i has its pair at 2 * i and 2 * i + 1
// in pairs; without rowPair, pairs and totals stay empty.
PoolRows* PoolRowsCache::Find(MasterTableCore* table, cv::Str key, RowKey rowKey, RowPair rowPair)
{
    if (key.IsNull())
        return nullptr;
    if (m_Pools == nullptr || m_Rows != table->rows || m_Version != table->rows->_version)
    {
        m_Pools = cv::New<cv::Dictionary<cv::Str, PoolRows*>>();
        for (System::Object* row : *table->rows)
        {
            const cv::Str rowKeyText = rowKey(row);
            if (rowKeyText.IsNull())
                continue;
            PoolRows* pool = nullptr;
            if (!m_Pools->TryGetValue(rowKeyText, pool))
            {
                pool = cv::New<PoolRows>();
                pool->rows = cv::New<cv::List<System::Object*>>();
                pool->pairs = cv::New<cv::List<int32_t>>();
                pool->totals = cv::New<cv::List<int32_t>>();
                m_Pools->Add(rowKeyText, pool);
            }
            pool->rows->Add(row);
            if (rowPair != nullptr)
            {
                int32_t first = 0, second = 0;
                rowPair(row, first, second);
                pool->pairs->Add(first);
                pool->pairs->Add(second);
                // A weight of 0 or less repeats the previous total, which an upper-bound search
                // skips: weights 3, 0 and 2 give totals 3, 3 and 5, and r 3 lands on index 2.
                pool->sum += second > 0 ? second : 0;
                pool->totals->Add(static_cast<int32_t>(std::min<int64_t>(pool->sum, INT32_MAX)));
            }
        }
        m_Rows = table->rows;
        m_Version = table->rows->_version;
        m_LastKey = nullptr;
    }
    else if (key.Get() == m_LastKey)
        return m_LastRows;
    PoolRows* pool = nullptr;
    if (!m_Pools->TryGetValue(key, pool))
        pool = nullptr;
    // Remembers the text object, not its content, so a repeated lookup with the same object skips
    // the dictionary. A miss is remembered too.
    m_LastKey = key.Get();
    m_LastRows = pool;
    return pool;
}

int32_t PickWeightedIndex(cv::List<int32_t>* weights)
{
    if (weights == nullptr || weights->get_Count() == 0)
        return -1;
    if (weights->get_Count() == 1)
        return (*weights)[0] > 0 ? 0 : -1;
    int64_t sum = 0;
    for (int32_t weight : *weights)
        sum += weight > 0 ? weight : 0;
    if (sum <= 0 || sum > INT32_MAX)
        return -1;
    const int32_t r = RandomUtil::Range(0, static_cast<int32_t>(sum));
    int64_t running = 0;
    for (int32_t i = 0; i < weights->get_Count(); ++i)
    {
        const int32_t weight = (*weights)[i];
        if (weight <= 0)
            continue;
        running += weight;
        if (running > r)
            return i;
    }
    return -1;
}

int32_t PickWeightedIndex(cv::List<int32_t>* weights, cv::Str poolName)
{
    if (weights != nullptr)
        for (int32_t weight : *weights)
            if (weight < 0)
            {
                GameLog::Error(cv::Format(CV_LIT(u"The pool \"{0}\" holds a negative weight ({1}); it counts as 0."),
                                          poolName, weight));
                break;
            }
    return PickWeightedIndex(weights);
}

// A chance of 250 succeeds for rolls 751 to 1000, which is 250 of 1000 values. Chances at or
// beyond either end are settled without a roll.
bool RollPerThousand(int32_t chance)
{
    if (chance <= 0)
        return false;
    if (chance >= 1000)
        return true;
    return RandomUtil::Range(1, 1001) > 1000 - chance;
}

// Rounds 17 down to 15 for step 5, but returns 4 unchanged, since a value not above the step is
// kept. With step 0 the whole value counts as remainder, so a positive value becomes 0.
int32_t RoundDownToMultiple(int32_t value, int32_t step)
{
    if (value <= step)
        return value;
    // In 64 bits: INT32_MIN by -1 has no 32-bit remainder.
    int64_t remainder = step == 0 ? value : int64_t{value} % step;
    if (remainder < 0)
        remainder = 0;
    return static_cast<int32_t>(value - remainder);
}
}  // namespace Game
