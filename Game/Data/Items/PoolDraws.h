#pragma once
// The drawable rows of every pool of a weighted pool table, with their running totals, so that a
// draw costs one lookup by key and one binary search instead of a walk over the whole table.
//
//     PoolDraw* pool = drawCache->Find(this, poolKey, &PoolRowsOf<ItemPoolRecord>);
//     int32_t index = pool == nullptr ? -1 : pool->PickIndex();   // same r, same row as the walk
//
// A pool's rows stand in row order and leave out weights of 0 or less, the rows a running-total
// draw skips, so PickIndex takes the random number PickWeightedIndex would take (none for a pool
// of one row) and gives the row the walk over the same rows gives. The cache is rebuilt, in one
// pass over the rows, the first time it is asked after the table's row list changed (every add,
// replace and clear moves the list's version); records are never changed in place, a merge
// brings new ones. Main thread only, as the tables are.
#include "Game/Common/MasterTableCore.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PoolDraw final : public System::Object
{
public:
    // The pool's rows of positive weight in row order, and the sum of the weights up to each.
    cv::List<System::Object*>* rows = nullptr;
    cv::List<int32_t>* totals = nullptr;
    // The sum of all; above INT32_MAX the pool cannot be drawn (a patch never lets it get there).
    int64_t sum = 0;

    // The position of a row drawn by weight; -1 for an empty pool or a sum past 32 bits.
    int32_t PickIndex();

    CV_CLASS(PoolDraw, System::Object, CV_PRIVATE(rows, totals, sum));
};

class PoolDrawCache final : public System::Object
{
public:
    // Reads the pool key and weight of a row.
    using RowKey = void (*)(System::Object* row, cv::Str& key, int32_t& weight);

    // The pool of the key (null for a null key or one that no row of positive weight holds),
    // after rebuilding the pools when the table's rows changed since the last call.
    PoolDraw* Find(MasterTableCore* table, cv::Str key, RowKey rowKey);

private:
    void Rebuild(MasterTableCore* table, RowKey rowKey);

    cv::Dictionary<cv::Str, PoolDraw*>* m_Pools = nullptr;
    cv::List<System::Object*>* m_Rows = nullptr;
    int32_t m_Version = 0;

public:
    CV_CLASS(PoolDrawCache, System::Object, CV_PRIVATE(m_Pools, m_Rows, m_Version));
};
// Every row of every pool of a pool table, in row order, weights of 0 or less included, for draws
// that choose among a pool's rows themselves (the skill pools leave out the skills earlier slots
// drew), with two numbers of each row side by side (the skill pools' skill id and weight) so that
// a draw reads them without visiting the records. Rebuilt like PoolDrawCache, the first time it is
// asked after the row list changed.
class PoolRows final : public System::Object
{
public:
    cv::List<System::Object*>* rows = nullptr;
    // Two numbers a row, in row order, when the cache reads them; else empty. With them, the
    // running sums of the positive second numbers (capped at INT32_MAX) and their whole sum.
    cv::List<int32_t>* pairs = nullptr;
    cv::List<int32_t>* totals = nullptr;
    int64_t sum = 0;

    CV_CLASS(PoolRows, System::Object, CV_PRIVATE(rows, pairs, totals, sum));
};

class PoolRowsCache final : public System::Object
{
public:
    // Reads the pool key of a row, and (when given) the row's two numbers.
    using RowKey = cv::Str (*)(System::Object* row);
    using RowPair = void (*)(System::Object* row, int32_t& first, int32_t& second);

    // The rows of the key; null for a null key or one that no row holds.
    PoolRows* Find(MasterTableCore* table, cv::Str key, RowKey rowKey, RowPair rowPair = nullptr);

private:
    cv::Dictionary<cv::Str, PoolRows*>* m_Pools = nullptr;
    cv::List<System::Object*>* m_Rows = nullptr;
    int32_t m_Version = 0;
    // The last text asked for (the same text object is asked for again and again: the rows of one
    // catalogue line share their key literals) and its rows, valid while the pools are.
    System::String* m_LastKey = nullptr;
    PoolRows* m_LastRows = nullptr;

public:
    CV_CLASS(PoolRowsCache, System::Object, CV_PRIVATE(m_Pools, m_Rows, m_Version, m_LastKey, m_LastRows));
};

// An index drawn by weight: -1 for a null or empty list; one element gives 0 when its weight is
// positive, else -1; otherwise r = RandomUtil::Range(0, sum of the weights) and the first element
// of non-zero weight whose running sum exceeds r. Weights below 0 count as 0, and weights whose
// sum is 0 or does not fit 32 bits give -1 (the draw cannot be made).
int32_t PickWeightedIndex(cv::List<int32_t>* weights);
// The same pick; a weight below 0 (master rows a server patch can change) is logged with the
// pool's name, once per call, and counts as 0.
int32_t PickWeightedIndex(cv::List<int32_t>* weights, cv::Str poolName);
// A chance in thousandths: 0 or less false and 1000 or more true, both without a draw; otherwise
// one draw r = RandomUtil::Range(1, 1001) and r > 1000 - chance.
bool RollPerThousand(int32_t chance);
// The value when it is not above the step; otherwise the value less its remainder by the step (the
// remainder with the value's sign; a step of 0 leaves the value as the remainder; a negative
// remainder counts as 0): 17 by 5 gives 15, by 0 gives 0, by -1 gives 17.
int32_t RoundDownToMultiple(int32_t value, int32_t step);

// The three as the game's utility class names them.
struct WeightedPick
{
    static int32_t PickWeightedIndex(cv::List<int32_t>* weights) { return Game::PickWeightedIndex(weights); }
    static bool RollPerThousand(int32_t chance) { return Game::RollPerThousand(chance); }
    static int32_t RoundDownToMultiple(int32_t value, int32_t step) { return Game::RoundDownToMultiple(value, step); }
};
}  // namespace Game
