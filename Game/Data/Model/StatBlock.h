#pragma once
// A unit's 51 additive stat modifiers (single-precision floats, all 0 when made), read and written
// by property, by index (GetAt) or by one of their name texts (GetByName / SetByName), summed with
// Sum, and read through the bonus kinds (AddKindValue). Plain value holder, main thread only; the
// name maps are built on first use.
//
//     Game::StatBlock* total = Game::StatBlock::Sum(unit->stats, roster->global);
//     total->SetByName(row->statName, total->GetByName(row->statName) + row->bonusValue);
//     int32_t attack = total->AddKindValue(12, baseAttack);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

// The 51 elements in index order.
#define GAME_STAT_ELEMENTS(X)                                                                         \
    X(0, Primary1) X(1, Primary2) X(2, Primary3) X(3, Secondary1) X(4, Secondary1Percent) X(5, Battle5) \
    X(6, Secondary2) X(7, Secondary2Percent) X(8, Secondary3) X(9, Secondary3Percent) X(10, Secondary4) \
    X(11, Secondary4Percent) X(12, Secondary5) X(13, Secondary6) X(14, Secondary6Percent)              \
    X(15, Secondary7) X(16, Secondary7Percent) X(17, ClassStatA) X(18, ClassStatAPercent)              \
    X(19, ClassStatB) X(20, ClassStatBPercent) X(21, Battle21) X(22, Battle22) X(23, Battle23)         \
    X(24, Battle24) X(25, Battle25) X(26, Battle26) X(27, Battle27) X(28, Battle28) X(29, Battle29)    \
    X(30, Battle30) X(31, Battle31) X(32, Battle32) X(33, Battle33) X(34, Battle34) X(35, Battle35)    \
    X(36, Battle36) X(37, Battle37) X(38, Battle38) X(39, Battle39) X(40, Battle40) X(41, Battle41)    \
    X(42, Battle42) X(43, Battle43) X(44, Battle44) X(45, Battle45) X(46, Battle46) X(47, PrimaryAll)  \
    X(48, PrimaryAllPercent) X(49, Primary3Share) X(50, Battle50)

namespace Game
{
class StatBlock final : public System::Object
{
public:
    static constexpr int32_t kCount = 51;

    cv::Array<float>* values = nullptr;

    StatBlock();

#define GAME_DETAIL_STAT_PROPERTY(index, Name)                                                       \
    float get_##Name() { return (*values)[index]; }                                                  \
    void set_##Name(float value) { (*values)[index] = value; }
    GAME_STAT_ELEMENTS(GAME_DETAIL_STAT_PROPERTY)
#undef GAME_DETAIL_STAT_PROPERTY

    // The element at an index; IndexOutOfRangeException outside 0..50.
    float GetAt(int32_t index) { return (*values)[index]; }
    void Clear();
    // a + b element by element as a new block; a missing operand gives the other one itself.
    static StatBlock* Sum(StatBlock* a, StatBlock* b);
    // a - b as a new block; a missing b gives a itself, a missing a gives b itself.
    static StatBlock* Difference(StatBlock* a, StatBlock* b);
    // baseValue plus the kind's element truncated toward zero (32-bit wrap-around); 0 for a kind
    // that selects no element.
    int32_t AddKindValue(int32_t kind, int32_t baseValue);
    // The element a name text resolves to; 0 for null or an unknown name.
    float GetByName(cv::Str name);
    // Writes the element a name text resolves to; nothing for null or an unknown name.
    void SetByName(cv::Str name, float value);

    // The element index of a name text, -1 when none; the element a bonus kind selects, -1 when none.
    static int32_t ElementOfName(cv::Str name);
    static int32_t ElementOfKind(int32_t kind);

    CV_CLASS(StatBlock, System::Object, CV_SERIALIZED(values));
};

// The bonus kinds (codes 1 to 35 with their name texts) and the other vocabularies that lead to
// them. Class-level lookups only; maps built on first use, ordinal comparison.
class FeatureUnlockRecord;
class BonusKindNames final : public System::Object
{
public:
    static constexpr int32_t kKindCount = 35;
    // The kind (1..35) of a name text; 0 for null or any other text.
    static int32_t FromName(cv::Str name);
    // The name text of a kind; the empty text outside 1..35.
    static cv::Str NameOf(int32_t kind);
    // The kind of a feature node's stat key; 0 for a missing record.
    static int32_t OfRecord(FeatureUnlockRecord* record);
    // False for 0 and the kinds 6, 7, 8, 19-26, 29 and 34; true for every other value.
    static bool IsIncluded(int32_t kind);
    // The bonus kind name of a growth kind's name text; the empty text otherwise.
    static cv::Str GrowthToBonusName(cv::Str growthName);
    static cv::Str IndexName(int32_t index);
    static cv::Str SlotName(int32_t index);
    static int32_t ScopeCode(cv::Str scope, cv::Str subScope);
    static cv::Str EffectToBonusName(cv::Str name);
    CV_CLASS(BonusKindNames, System::Object);
};
}  // namespace Game
