#pragma once
// The seven stat formulas of the units and the battle: two level-growth formulas, three reductions
// of a value by a ratio with a cap, and two percentages with bounds. Inputs and results are 32-bit
// integers; every step in between is single precision, in the order written below.
//
//     int32_t attack = Game::StatFormula::GrowStat(base, level, extra);
//     int32_t hit = Game::StatFormula::ReduceByRatio(damage, defence);
//
//   GrowStat(base, level, extra)     trunc((r * float(level - 1) + 1) * float(base)) + trunc(f * float(extra))
//   GrowStatSecond                   the same with the second rate and factor
//   ReduceByRatio(value, reducer)    max(1, trunc((1 - min(reducer / value, cap)) * value))
//   ReduceByRatioSecond / Third      max(0, ...) with their own caps
//   CriticalPercent(value, scale)    clamp(trunc(value / (w * float(scale + 5) + value) * 100), lo, hi)
//   SharePercent(own, other)         clamp(trunc(own / float(own + other) * s * 100), lo, hi)
//
// The min of a reduction keeps a quotient that is not a number (a zero value and reducer); clamp
// tests the minimum first. Integer steps (level - 1, scale + 5, own + other) wrap at 32 bits and
// the growth sum saturates, so no input gives an undefined result; trunc cuts toward zero, gives 0
// for NaN and the nearest 32-bit bound beyond the range (an infinite percentage).
//
// The tunables live in the parameter store (ModelTable) under these names, each looked up
// with its default stored when the name is missing, so a server-set value takes effect at the next
// call: class_stat1_growth 1.0, class_stat1_factor 1.0, class_stat2_growth 1.0, class_stat2_factor
// 1.0, reduction_cap_a 0.5, reduction_cap_b 0.5, reduction_cap_c 0.5, critical_weight 10.0,
// critical_min_percent 0, critical_max_percent 50, share_factor 2.0, share_min_percent 20,
// share_max_percent 80. A stored text that is not a number gives the default, with one logged
// error (ModelTable::GetFloat and GetInt). A formula's tunables are kept between calls until the
// store changes (Tunable, TunableSet: one check of the store's revision and version per call), and
// the bodies are inline, so a caller's loop pays that check and the arithmetic. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Conversions.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
namespace StatFormulaTunables
{
GAME_ROW_TEXT(kReductionCapA, u"reduction_cap_a");
GAME_ROW_TEXT(kReductionCapB, u"reduction_cap_b");
GAME_ROW_TEXT(kReductionCapC, u"reduction_cap_c");
GAME_ROW_TEXT(kCriticalWeight, u"critical_weight");
GAME_ROW_TEXT(kCriticalMinPercent, u"critical_min_percent");
GAME_ROW_TEXT(kCriticalMaxPercent, u"critical_max_percent");
GAME_ROW_TEXT(kShareFactor, u"share_factor");
GAME_ROW_TEXT(kShareMinPercent, u"share_min_percent");
GAME_ROW_TEXT(kShareMaxPercent, u"share_max_percent");

struct Growth
{
    float rate, factor;
};
struct Bounded
{
    float weight;
    int32_t lo, hi;
};
inline cv::Str Key(const System::String* text) { return RowText(text); }
inline Growth ReadGrowthA(ModelTable* store)
{
    return {store->GetFloat(Key(&MasterTexts::kParamClassStat1Growth), 1.0f),
            store->GetFloat(Key(&MasterTexts::kParamClassStat1Factor), 1.0f)};
}
inline Growth ReadGrowthB(ModelTable* store)
{
    return {store->GetFloat(Key(&MasterTexts::kParamClassStat2Growth), 1.0f),
            store->GetFloat(Key(&MasterTexts::kParamClassStat2Factor), 1.0f)};
}
inline Bounded ReadCritical(ModelTable* store)
{
    return {store->GetFloat(Key(&kCriticalWeight), 10.0f), store->GetInt(Key(&kCriticalMinPercent), 0),
            store->GetInt(Key(&kCriticalMaxPercent), 50)};
}
inline Bounded ReadShare(ModelTable* store)
{
    return {store->GetFloat(Key(&kShareFactor), 2.0f), store->GetInt(Key(&kShareMinPercent), 20),
            store->GetInt(Key(&kShareMaxPercent), 80)};
}

inline constinit TunableSet<Growth> growthA(&ReadGrowthA), growthB(&ReadGrowthB);
inline constinit TunableFloat capA(&kReductionCapA, 0.5f), capB(&kReductionCapB, 0.5f), capC(&kReductionCapC, 0.5f);
inline constinit TunableSet<Bounded> critical(&ReadCritical), share(&ReadShare);
}  // namespace StatFormulaTunables

class StatFormula final : public System::Object
{
public:
    // Each takes the store when the caller holds it (null: the singleton, whose accessor locks).
    static int32_t GrowStat(int32_t base, int32_t level, int32_t extra, ModelTable* store = nullptr)
    {
        const StatFormulaTunables::Growth& t = StatFormulaTunables::growthA.Get(Store(store));
        return Grow(t.rate, t.factor, base, level, extra);
    }
    static int32_t GrowStatSecond(int32_t base, int32_t level, int32_t extra, ModelTable* store = nullptr)
    {
        const StatFormulaTunables::Growth& t = StatFormulaTunables::growthB.Get(Store(store));
        return Grow(t.rate, t.factor, base, level, extra);
    }
    static int32_t ReduceByRatio(int32_t value, int32_t reducer, ModelTable* store = nullptr)
    {
        return Reduce(StatFormulaTunables::capA.Get(Store(store)), value, reducer, 1);
    }
    static int32_t ReduceByRatioSecond(int32_t value, int32_t reducer, ModelTable* store = nullptr)
    {
        return Reduce(StatFormulaTunables::capB.Get(Store(store)), value, reducer, 0);
    }
    static int32_t ReduceByRatioThird(int32_t value, int32_t reducer, ModelTable* store = nullptr)
    {
        return Reduce(StatFormulaTunables::capC.Get(Store(store)), value, reducer, 0);
    }
    static int32_t CriticalPercent(int32_t value, int32_t scale, ModelTable* store = nullptr)
    {
        const StatFormulaTunables::Bounded& t = StatFormulaTunables::critical.Get(Store(store));
        const float d = t.weight * static_cast<float>(WrapToInt32(int64_t(scale) + 5)) + static_cast<float>(value);
        return Clamp(Trunc(static_cast<float>(value) / d * 100.0f), t.lo, t.hi);
    }
    static int32_t SharePercent(int32_t own, int32_t other, ModelTable* store = nullptr)
    {
        const StatFormulaTunables::Bounded& t = StatFormulaTunables::share.Get(Store(store));
        const float quotient = static_cast<float>(own) / static_cast<float>(WrapToInt32(int64_t(own) + other));
        return Clamp(Trunc(quotient * t.weight * 100.0f), t.lo, t.hi);
    }

    // Truncation toward zero of a formula's float: 0 for NaN, the nearest bound beyond 32 bits.
    static int32_t Trunc(float value) noexcept
    {
        if (value != value)
            return 0;
        if (value >= 2147483648.0f)
            return INT32_MAX;
        if (value <= -2147483648.0f)
            return INT32_MIN;
        return static_cast<int32_t>(value);
    }
    // The bounds' order of the percentages: below lo gives lo, else above hi gives hi.
    static int32_t Clamp(int32_t value, int32_t lo, int32_t hi) noexcept
    {
        return value < lo ? lo : value > hi ? hi : value;
    }

    CV_CLASS(StatFormula, System::Object);

private:
    static ModelTable* Store(ModelTable* store) { return store != nullptr ? store : ModelTable::get_Instance(); }
    // The tunables are read before any arithmetic.
    static int32_t Grow(float r, float f, int32_t base, int32_t level, int32_t extra) noexcept
    {
        const float g = r * static_cast<float>(WrapToInt32(int64_t(level) - 1)) + 1.0f;
        const int32_t x = Trunc(g * static_cast<float>(base));
        const int32_t y = Trunc(f * static_cast<float>(extra));
        return SaturateToInt32(int64_t(x) + y);
    }
    static int32_t Reduce(float cap, int32_t value, int32_t reducer, int32_t floor) noexcept
    {
        const float q = static_cast<float>(reducer) / static_cast<float>(value);
        // A quotient that is not a number compares false and stays.
        const float m = q > cap ? cap : q;
        const int32_t t = Trunc((1.0f - m) * static_cast<float>(value));
        return t > floor ? t : floor;
    }
};
}  // namespace Game
