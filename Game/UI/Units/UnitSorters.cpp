#include "Game/UI/Units/UnitSorters.h"

#include <algorithm>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Server/UserUnitData.h"
#include "Game/UI/Units/UnitListModel.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
int32_t UnitSortKeys::Rank(CharacterUnitModel* unit) { return unit->GetBand(); }
int32_t UnitSortKeys::Level(CharacterUnitModel* unit) { return unit->GetLevel(); }
int32_t UnitSortKeys::CharacterId(CharacterUnitModel* unit)
{
    return unit->data == nullptr ? 0 : unit->data->characterId;
}
int64_t UnitSortKeys::Serial(CharacterUnitModel* unit) { return unit->GetUnitKey(); }
int32_t UnitSortKeys::State(CharacterUnitModel* unit) { return unit->GetState(); }
int32_t UnitSortKeys::ClassId(CharacterUnitModel* unit) { return unit->classRow == nullptr ? 0 : unit->classRow->id; }
// The character row's flag value (the value the effect targets "flag_0" and "flag_1" match).
int32_t UnitSortKeys::Flag(CharacterUnitModel* unit) { return unit->character == nullptr ? 0 : unit->character->category; }

namespace
{
int32_t SortOrder(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A key compared high first in the default order.
int32_t SortHighFirst(int32_t a, int32_t b, bool defaultOrder)
{
    const int32_t c = SortOrder(b, a);
    return defaultOrder ? c : -c;
}
// A key compared low first in the default order.
int32_t SortLowFirst(int32_t a, int32_t b, bool defaultOrder)
{
    const int32_t c = SortOrder(a, b);
    return defaultOrder ? c : -c;
}
}  // namespace

int32_t UnitSorter::CompareTieBreak(CharacterUnitModel* a, CharacterUnitModel* b)
{
    if (int32_t c = SortOrder(UnitSortKeys::Rank(b), UnitSortKeys::Rank(a)))
        return c;
    if (int32_t c = SortOrder(UnitSortKeys::CharacterId(b), UnitSortKeys::CharacterId(a)))
        return c;
    // The serial ends every order: two different units never compare equal.
    return SortOrder(UnitSortKeys::Serial(a), UnitSortKeys::Serial(b));
}

namespace
{
// The key compared in the sorter's direction (high or low first by default), then the tie-break.
template <int32_t (*Key)(CharacterUnitModel*), bool HighFirstByDefault>
int32_t SortCompareBy(const UnitSorter& sorter, CharacterUnitModel* a, CharacterUnitModel* b)
{
    const int32_t c = HighFirstByDefault ? SortHighFirst(Key(a), Key(b), sorter.defaultOrder)
                                         : SortLowFirst(Key(a), Key(b), sorter.defaultOrder);
    return c != 0 ? c : UnitSorter::CompareTieBreak(a, b);
}
}  // namespace

int32_t RankSorter::Compare(CharacterUnitModel* a, CharacterUnitModel* b)
{
    return SortCompareBy<&UnitSortKeys::Rank, true>(*this, a, b);
}
int32_t LevelSorter::Compare(CharacterUnitModel* a, CharacterUnitModel* b)
{
    return SortCompareBy<&UnitSortKeys::Level, true>(*this, a, b);
}
int32_t ClassSorter::Compare(CharacterUnitModel* a, CharacterUnitModel* b)
{
    return SortCompareBy<&UnitSortKeys::ClassId, false>(*this, a, b);
}
int32_t StateSorter::Compare(CharacterUnitModel* a, CharacterUnitModel* b)
{
    return SortCompareBy<&UnitSortKeys::State, false>(*this, a, b);
}
int32_t FlagSorter::Compare(CharacterUnitModel* a, CharacterUnitModel* b)
{
    return SortCompareBy<&UnitSortKeys::Flag, false>(*this, a, b);
}

int32_t PartyFirstSorter::Compare(CharacterUnitModel* a, CharacterUnitModel* b)
{
    const bool inA = party != nullptr && party->IsInParty(UnitSortKeys::Serial(a));
    const bool inB = party != nullptr && party->IsInParty(UnitSortKeys::Serial(b));
    if (inA != inB)
        return inA ? -1 : 1;
    return CompareTieBreak(a, b);
}

UnitSorter* UnitSorters::Create(int32_t key, UnitListModel* party)
{
    switch (key)
    {
    case 0:
        return cv::New<RankSorter>();
    case 1:
        return cv::New<LevelSorter>();
    case 2:
        return cv::New<ClassSorter>();
    case 3:
    {
        auto* sorter = cv::New<PartyFirstSorter>();
        sorter->party = party;
        return sorter;
    }
    case 4:
        return cv::New<StateSorter>();
    default:
        return nullptr;
    }
}

UnitSorter* UnitSorters::FromName(cv::Str name, UnitListModel* party)
{
    if (name.IsNull() || name.Length() == 0)
        return nullptr;
    for (int32_t key = 0; key <= 4; ++key)
    {
        UnitSorter* sorter = Create(key, party);
        if (sorter->Name() == name)
            return sorter;
    }
    FlagSorter* flag = cv::New<FlagSorter>();
    return flag->Name() == name ? flag : nullptr;
}

namespace
{
cv::List<CharacterUnitModel*>* SortCopy(cv::List<CharacterUnitModel*>* list)
{
    auto* copy = cv::New<cv::List<CharacterUnitModel*>>();
    copy->EnsureCapacity(list->get_Count());
    for (int32_t i = 0; i < list->get_Count(); ++i)
        copy->Add((*list)[i]);
    return copy;
}

// Reorders the list by the positions of `order` (indexes into the list as it was); positions
// left out of `order` drop their unit.
void SortReorder(cv::List<CharacterUnitModel*>* list, const std::vector<int32_t>& order)
{
    auto* before = SortCopy(list);
    list->Clear();
    for (int32_t index : order)
        list->Add((*before)[index]);
}

bool SortInRankRange(int32_t rank) { return rank >= 1 && rank <= 5; }

// The stable order of the list's units of rank 1-5 by the two keys (the first more significant),
// both compared high first when their flag is set.
template <class KeyA, class KeyB>
void SortStableBuckets(cv::List<CharacterUnitModel*>* list, KeyA keyA, bool highA, KeyB keyB, bool highB)
{
    if (list == nullptr || list->get_Count() == 0)
        return;
    struct Entry
    {
        int32_t a, b, index;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(list->get_Count()));
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        CharacterUnitModel* unit = (*list)[i];
        if (unit == nullptr || !SortInRankRange(UnitSortKeys::Rank(unit)))
            continue;
        entries.push_back({keyA(unit), keyB(unit), i});
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        if (x.a != y.a)
            return highA ? x.a > y.a : x.a < y.a;
        if (x.b != y.b)
            return highB ? x.b > y.b : x.b < y.b;
        return false;
    });
    std::vector<int32_t> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.index);
    SortReorder(list, order);
}
}  // namespace

void UnitSorters::SortByRankBuckets(UnitList* list, bool defaultOrder)
{
    SortStableBuckets(list, &UnitSortKeys::Rank, defaultOrder, &UnitSortKeys::Level, true);
}

void UnitSorters::SortByLevelBuckets(UnitList* list, bool defaultOrder)
{
    SortStableBuckets(list, &UnitSortKeys::Level, defaultOrder, &UnitSortKeys::Rank, true);
}

bool UnitSorters::Apply(UnitList* list, UnitSorter* sorter)
{
    if (list == nullptr || list->get_Count() == 0 || sorter == nullptr)
        return true;
    if (sorter->Key() == 0)
    {
        SortByRankBuckets(list, sorter->defaultOrder);
        return true;
    }
    if (sorter->Key() == 1)
    {
        SortByLevelBuckets(list, sorter->defaultOrder);
        return true;
    }
    auto* before = SortCopy(list);
    try
    {
        list->Sort([sorter](CharacterUnitModel* a, CharacterUnitModel* b) { return sorter->Compare(a, b) < 0; });
        return true;
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Concat({CV_LIT(u"Unit list: the sort by "), sorter->Name(),
                                   CV_LIT(u" was refused, the list keeps its order: "), error->get_Message()}));
        list->Clear();
        for (int32_t i = 0; i < before->get_Count(); ++i)
            list->Add((*before)[i]);
        return false;
    }
}
}  // namespace Game
