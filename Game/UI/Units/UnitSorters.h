#pragma once
// The sort orders of the unit list: six sorter kinds, each a comparer of two unit models with a
// fixed name (the name the saved settings store), and the two stable bucket sorts by rank and by
// level. A sorter's `defaultOrder` false reverses its key; the direction is never saved.
//
//     UnitSorter* sorter = UnitSorters::Create(3, listModel);    // key of the sort button
//     UnitSorters::Apply(units, sorter);                         // bucket sort or the list sort
//
// Every comparer ends on the common tie-break: higher rank, then higher character id, then the
// lower unit serial, so two different units never compare equal and the list sort's result does
// not depend on the order it was given. A sorter compares its kind's key (PrimaryKey), high or low
// first, then the tie-break; Apply reads every unit's keys once and sorts the positions with the
// same comparison. The rank and level kinds are applied by stable bucket sorts (a unit whose rank
// lies outside 1-5 is left out of their result, as the bucket table has no place for it); the
// others by the core library's List.Sort. A sort that List.Sort refuses (an inconsistent comparer)
// is logged and leaves the list in its previous order.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class CharacterUnitModel;
class UnitListModel;

// The sort keys of one unit, read from its model and its rows.
struct UnitSortKeys
{
    static int32_t Rank(CharacterUnitModel* unit);
    static int32_t Level(CharacterUnitModel* unit);
    static int32_t CharacterId(CharacterUnitModel* unit);
    static int64_t Serial(CharacterUnitModel* unit);
    static int32_t State(CharacterUnitModel* unit);
    static int32_t ClassId(CharacterUnitModel* unit);
    static int32_t Flag(CharacterUnitModel* unit);
};

// The keys of one unit as a comparison reads them.
struct UnitSortEntry
{
    int32_t primary = 0;
    int32_t rank = 0;
    int32_t level = 0;
    int32_t character = 0;
    int64_t serial = 0;
};

class UnitSorter : public System::Object
{
public:
    bool defaultOrder = true;

    virtual cv::Str Name() const = 0;
    // The key of the sort button that makes this kind (-1: made only from saved settings).
    virtual int32_t Key() const = 0;
    // The index of the sort bar's button that shows this kind.
    virtual int32_t SortIndex() const = 0;
    // The kind's key of a unit, and whether it orders high first in the default order.
    virtual int32_t PrimaryKey(CharacterUnitModel* unit) = 0;
    virtual bool HighFirst() const { return false; }
    // Whether `defaultOrder` false reverses the key.
    virtual bool Directed() const { return true; }
    // Called once before a sort reads the keys of its units, and once they are read.
    virtual void BeginSort() {}
    virtual void EndSort() {}

    // Negative: a first.
    int32_t Compare(CharacterUnitModel* a, CharacterUnitModel* b);
    UnitSortEntry EntryOf(CharacterUnitModel* unit);
    // The comparison of two read entries: the key in the sorter's direction, then the tie-break.
    static int32_t CompareEntries(const UnitSortEntry& a, const UnitSortEntry& b, bool highFirst);
    // Higher rank first, then higher character id, then the lower serial.
    static int32_t CompareTieBreak(CharacterUnitModel* a, CharacterUnitModel* b);
    static int32_t CompareTieBreak(const UnitSortEntry& a, const UnitSortEntry& b);
    // Whether the key orders high first with the current direction.
    bool HighFirstNow() const { return Directed() && !defaultOrder ? !HighFirst() : HighFirst(); }

    CV_CLASS(UnitSorter, System::Object, CV_NONSERIALIZED(defaultOrder));
};

// Rank, high first.
class RankSorter final : public UnitSorter
{
public:
    cv::Str Name() const override { return CV_LIT(u"RankSorter"); }
    int32_t Key() const override { return 0; }
    int32_t SortIndex() const override { return 1; }
    int32_t PrimaryKey(CharacterUnitModel* unit) override { return UnitSortKeys::Rank(unit); }
    bool HighFirst() const override { return true; }
    CV_CLASS(RankSorter, UnitSorter);
};

// Level, high first.
class LevelSorter final : public UnitSorter
{
public:
    cv::Str Name() const override { return CV_LIT(u"LevelSorter"); }
    int32_t Key() const override { return 1; }
    int32_t SortIndex() const override { return 0; }
    int32_t PrimaryKey(CharacterUnitModel* unit) override { return UnitSortKeys::Level(unit); }
    bool HighFirst() const override { return true; }
    CV_CLASS(LevelSorter, UnitSorter);
};

// The class row's id, low first.
class ClassSorter final : public UnitSorter
{
public:
    cv::Str Name() const override { return CV_LIT(u"ClassSorter"); }
    int32_t Key() const override { return 2; }
    int32_t SortIndex() const override { return 2; }
    int32_t PrimaryKey(CharacterUnitModel* unit) override { return UnitSortKeys::ClassId(unit); }
    CV_CLASS(ClassSorter, UnitSorter);
};

// Members of the party being formed first (the direction is not used).
class PartyFirstSorter final : public UnitSorter
{
public:
    // The list whose party is asked (a UnitListModel: UnitListModel::IsInParty).
    System::Object* party = nullptr;
    UnitListModel* Party() const;
    // The party's serials, read by BeginSort into a lookup table for the sort's key reads.
    cv::List<int64_t>* members = nullptr;
    bool sorting = false;
    cv::Str Name() const override { return CV_LIT(u"PartyFirstSorter"); }
    int32_t Key() const override { return 3; }
    int32_t SortIndex() const override { return 3; }
    // 0 for a member, 1 for any other unit.
    int32_t PrimaryKey(CharacterUnitModel* unit) override;
    bool Directed() const override { return false; }
    void BeginSort() override;
    void EndSort() override { sorting = false; }
    CV_CLASS(PartyFirstSorter, UnitSorter, CV_NONSERIALIZED(party, members, sorting));
};

// The state code, low first.
class StateSorter final : public UnitSorter
{
public:
    cv::Str Name() const override { return CV_LIT(u"StateSorter"); }
    int32_t Key() const override { return 4; }
    int32_t SortIndex() const override { return 4; }
    int32_t PrimaryKey(CharacterUnitModel* unit) override { return UnitSortKeys::State(unit); }
    CV_CLASS(StateSorter, UnitSorter);
};

// The character row's flag, low first (restored from saved settings only).
class FlagSorter final : public UnitSorter
{
public:
    cv::Str Name() const override { return CV_LIT(u"FlagSorter"); }
    int32_t Key() const override { return -1; }
    int32_t SortIndex() const override { return 0; }
    int32_t PrimaryKey(CharacterUnitModel* unit) override { return UnitSortKeys::Flag(unit); }
    CV_CLASS(FlagSorter, UnitSorter);
};

class UnitSorters final
{
public:
    using UnitList = cv::List<CharacterUnitModel*>;
    // The sorter of a sort button's key 0-4 (0 rank, 1 level, 2 class, 3 party first, 4 state);
    // null for any other key.
    static UnitSorter* Create(int32_t key, UnitListModel* party);
    // The sorter of a saved name in its default order; null for the empty text or a foreign name.
    static UnitSorter* FromName(cv::Str name, UnitListModel* party);
    // Nothing for a null or empty list or a null sorter; rank and level by their bucket sorts, the
    // other kinds by List.Sort with the sorter's comparison. False when List.Sort refused the
    // comparison (logged; the list keeps its previous order).
    static bool Apply(UnitList* list, UnitSorter* sorter);
    // The sort bar index of a sorter (0 for none).
    static int32_t SortIndex(UnitSorter* sorter) { return sorter == nullptr ? 0 : sorter->SortIndex(); }
    // The sort button key of a sort bar index (the bar's tab at that index): -1 for no button's.
    static int32_t KeyOfIndex(int32_t barIndex);
    // By rank (5 first when defaultOrder, else 1 first), within a rank by level (highest first),
    // within a level in the previous order.
    static void SortByRankBuckets(UnitList* list, bool defaultOrder);
    // By level (highest first when defaultOrder, else lowest first), within a level by rank
    // (highest first), within a rank in the previous order.
    static void SortByLevelBuckets(UnitList* list, bool defaultOrder);
};
}  // namespace Game
