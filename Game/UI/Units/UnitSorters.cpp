#include "Game/UI/Units/UnitSorters.h"

#include <algorithm>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Units/UnitListModel.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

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
template <class T>
int32_t SortOrder(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

UnitSortEntry UnitSorter::EntryOf(CharacterUnitModel* unit)
{
    UnitSortEntry entry;
    entry.primary = PrimaryKey(unit);
    if (const UserUnitData* data = unit->data)
    {
        entry.rank = data->band;
        entry.level = data->level;
        entry.character = data->characterId;
        entry.serial = data->unitKey;
    }
    return entry;
}

int32_t UnitSorter::CompareTieBreak(const UnitSortEntry& a, const UnitSortEntry& b)
{
    if (a.rank != b.rank)
        return a.rank > b.rank ? -1 : 1;
    if (a.character != b.character)
        return a.character > b.character ? -1 : 1;
    // The serial ends every order: two different units never compare equal.
    return SortOrder(a.serial, b.serial);
}

int32_t UnitSorter::CompareEntries(const UnitSortEntry& a, const UnitSortEntry& b, bool highFirst)
{
    if (a.primary != b.primary)
        return (highFirst ? a.primary > b.primary : a.primary < b.primary) ? -1 : 1;
    return CompareTieBreak(a, b);
}

int32_t UnitSorter::CompareTieBreak(CharacterUnitModel* a, CharacterUnitModel* b)
{
    UnitSortEntry x, y;
    x.rank = UnitSortKeys::Rank(a);
    x.character = UnitSortKeys::CharacterId(a);
    x.serial = UnitSortKeys::Serial(a);
    y.rank = UnitSortKeys::Rank(b);
    y.character = UnitSortKeys::CharacterId(b);
    y.serial = UnitSortKeys::Serial(b);
    return CompareTieBreak(x, y);
}

int32_t UnitSorter::Compare(CharacterUnitModel* a, CharacterUnitModel* b)
{
    return CompareEntries(EntryOf(a), EntryOf(b), HighFirstNow());
}

namespace
{
// The party's serials during a sort: an open-addressing table of a power of two at least twice
// their number (0 marks a free place; serial 0 is never a member). Main thread only.
std::vector<int64_t>& PartyTable()
{
    static std::vector<int64_t> table;
    return table;
}
size_t PartySlot(int64_t serial, size_t mask)
{
    uint64_t h = static_cast<uint64_t>(serial) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & mask;
}
}  // namespace

UnitListModel* PartyFirstSorter::Party() const { return static_cast<UnitListModel*>(party); }

void PartyFirstSorter::BeginSort()
{
    UnitListModel* party = Party();
    // The model's own list in mode 0, else a copy of the roster party's serials.
    cv::List<int64_t>* serials = party != nullptr && party->mode == 0 ? party->partySerials : nullptr;
    if (serials == nullptr)
    {
        if (members == nullptr)
            members = cv::New<cv::List<int64_t>>();
        members->Clear();
        if (party != nullptr)
            party->CopyPartySerials(members);
        serials = members;
    }
    std::vector<int64_t>& table = PartyTable();
    size_t size = 8;
    while (size < static_cast<size_t>(serials->get_Count()) * 2)
        size *= 2;
    table.assign(size, 0);
    for (int64_t serial : *serials)
    {
        if (serial == 0)
            continue;
        size_t at = PartySlot(serial, size - 1);
        while (table[at] != 0 && table[at] != serial)
            at = (at + 1) & (size - 1);
        table[at] = serial;
    }
    sorting = true;
}

int32_t PartyFirstSorter::PrimaryKey(CharacterUnitModel* unit)
{
    const int64_t serial = UnitSortKeys::Serial(unit);
    if (!sorting)
        return Party() != nullptr && Party()->IsInParty(serial) ? 0 : 1;
    const std::vector<int64_t>& table = PartyTable();
    const size_t mask = table.size() - 1;
    for (size_t at = PartySlot(serial, mask);; at = (at + 1) & mask)
    {
        if (table[at] == serial && serial != 0)
            return 0;
        if (table[at] == 0)
            return 1;
    }
}

int32_t UnitSorters::KeyOfIndex(int32_t barIndex)
{
    for (int32_t key = 0; key < 5; ++key)
        if (Create(key, nullptr)->SortIndex() == barIndex)
            return key;
    return -1;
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
// The keys of the sort in progress (plain numbers: the units stay in their list). Main thread only.
std::vector<UnitSortEntry>& SortEntries()
{
    static std::vector<UnitSortEntry> entries;
    return entries;
}
std::vector<int32_t>& SortPositions()
{
    static std::vector<int32_t> positions;
    return positions;
}

// Reads every unit's keys (null units read as rank 0).
void ReadEntries(cv::List<CharacterUnitModel*>* list, UnitSorter* sorter)
{
    VEXRA_ASSERT_MAIN_THREAD();  // the sort's scratch buffers are shared
    std::vector<UnitSortEntry>& entries = SortEntries();
    const int32_t count = list->get_Count();
    entries.resize(static_cast<size_t>(count));
    CharacterUnitModel** units = list->begin();
    for (int32_t i = 0; i < count; ++i)
        entries[static_cast<size_t>(i)] = units[i] == nullptr ? UnitSortEntry{} : sorter->EntryOf(units[i]);
}

// Puts the list in the order of the positions (old indexes, the units to keep first) in place,
// one cycle of the permutation at a time, so every unit stays in the list or in a local; the
// units whose positions come after `kept` are dropped.
void ApplyOrder(cv::List<CharacterUnitModel*>* list, std::vector<int32_t>& order, int32_t kept)
{
    const int32_t count = static_cast<int32_t>(order.size());
    VEXRA_ASSERT(count == list->get_Count());
    CharacterUnitModel** units = list->begin();
    int32_t* next = order.data();
    for (int32_t start = 0; start < count; ++start)
    {
        if (next[start] < 0 || next[start] == start)
            continue;
        CharacterUnitModel* first = units[start];
        int32_t at = start;
        while (true)
        {
            const int32_t from = next[at];
            next[at] = -1;
            if (from == start)
            {
                units[at] = first;
                break;
            }
            units[at] = units[from];
            at = from;
        }
    }
    while (list->get_Count() > kept)
        list->RemoveAt(list->get_Count() - 1);
}

bool InRankRange(int32_t rank) { return rank >= 1 && rank <= 5; }

// One stable counting pass of the positions by a key (high or low first): the bucket sort's step.
// A key range too wide for buckets falls back to a stable comparison sort.
template <int32_t UnitSortEntry::*Key>
void BucketPass(std::vector<int32_t>& order, const std::vector<UnitSortEntry>& entries, bool highFirst)
{
    if (order.size() < 2)
        return;
    int32_t low = entries[static_cast<size_t>(order[0])].*Key, high = low;
    for (int32_t index : order)
    {
        low = std::min(low, entries[static_cast<size_t>(index)].*Key);
        high = std::max(high, entries[static_cast<size_t>(index)].*Key);
    }
    constexpr int64_t kMaxBuckets = 4096;
    if (int64_t(high) - low >= kMaxBuckets)
    {
        std::stable_sort(order.begin(), order.end(), [&entries, highFirst](int32_t x, int32_t y) {
            const int32_t a = entries[static_cast<size_t>(x)].*Key, b = entries[static_cast<size_t>(y)].*Key;
            return highFirst ? a > b : a < b;
        });
        return;
    }
    static std::vector<int32_t> counts, sorted;
    const size_t buckets = static_cast<size_t>(high - low) + 1;
    counts.assign(buckets + 1, 0);
    const auto bucketOf = [&](int32_t index) {
        const size_t b = static_cast<size_t>(entries[static_cast<size_t>(index)].*Key - low);
        return highFirst ? buckets - 1 - b : b;
    };
    for (int32_t index : order)
        ++counts[bucketOf(index) + 1];
    for (size_t b = 1; b <= buckets; ++b)
        counts[b] += counts[b - 1];
    sorted.resize(order.size());
    for (int32_t index : order)
        sorted[static_cast<size_t>(counts[bucketOf(index)]++)] = index;
    order.swap(sorted);
}

// The stable bucket order: units of rank 1-5 by the first key (high or low first), within it by
// the second (high first), then in their previous order; the others dropped.
template <int32_t UnitSortEntry::*First, int32_t UnitSortEntry::*Second>
void StableBuckets(cv::List<CharacterUnitModel*>* list, bool highFirst, UnitSorter* reader)
{
    if (list == nullptr || list->get_Count() == 0)
        return;
    ReadEntries(list, reader);
    const std::vector<UnitSortEntry>& entries = SortEntries();
    std::vector<int32_t>& order = SortPositions();
    static std::vector<int32_t> dropped;
    order.clear();
    dropped.clear();
    for (int32_t i = 0; i < list->get_Count(); ++i)
        (InRankRange(entries[static_cast<size_t>(i)].rank) ? order : dropped).push_back(i);
    // Least significant key first: each pass keeps the order of the one before within a bucket.
    BucketPass<Second>(order, entries, true);
    BucketPass<First>(order, entries, highFirst);
    const int32_t kept = static_cast<int32_t>(order.size());
    order.insert(order.end(), dropped.begin(), dropped.end());
    ApplyOrder(list, order, kept);
}

// The sorter that reads the bucket sorts' keys (the rank and level are read by every sorter).
UnitSorter* BucketReader()
{
    static UnitSorter* reader = nullptr;
    if (reader == nullptr)
    {
        reader = cv::New<RankSorter>();
        cv::NewStrongHandle(reader);
    }
    return reader;
}
}  // namespace

void UnitSorters::SortByRankBuckets(UnitList* list, bool defaultOrder)
{
    StableBuckets<&UnitSortEntry::rank, &UnitSortEntry::level>(list, defaultOrder, BucketReader());
}

void UnitSorters::SortByLevelBuckets(UnitList* list, bool defaultOrder)
{
    StableBuckets<&UnitSortEntry::level, &UnitSortEntry::rank>(list, defaultOrder, BucketReader());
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
    sorter->BeginSort();
    ReadEntries(list, sorter);
    sorter->EndSort();
    // Each unit's comparison packed in three words, compared in turn: the key in the sorter's
    // direction and the rank (higher first), the character id (higher first), the serial.
    struct Packed
    {
        uint64_t first, second, serial;
        bool operator<(const Packed& other) const
        {
            if (first != other.first)
                return first < other.first;
            if (second != other.second)
                return second < other.second;
            return serial < other.serial;
        }
    };
    static std::vector<Packed> packed;
    const std::vector<UnitSortEntry>& entries = SortEntries();
    const bool highFirst = sorter->HighFirstNow();
    const auto ascending = [](int32_t value) { return static_cast<uint64_t>(static_cast<uint32_t>(value) ^ 0x80000000u); };
    const auto descending = [&](int32_t value) { return 0xffffffffull - ascending(value); };
    packed.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const UnitSortEntry& e = entries[i];
        packed[i].first = ((highFirst ? descending(e.primary) : ascending(e.primary)) << 32) | descending(e.rank);
        packed[i].second = descending(e.character);
        packed[i].serial = static_cast<uint64_t>(e.serial) ^ 0x8000000000000000ull;
    }
    // The positions go through the core library's sort; the list is reordered only once it is done.
    static cv::List<int32_t>* positions = nullptr;
    if (positions == nullptr)
    {
        positions = cv::New<cv::List<int32_t>>();
        cv::NewStrongHandle(positions);
    }
    positions->Clear();
    for (int32_t i = 0; i < list->get_Count(); ++i)
        positions->Add(i);
    try
    {
        const Packed* keys = packed.data();
        positions->Sort([keys](int32_t x, int32_t y) { return keys[x] < keys[y]; });
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Concat({CV_LIT(u"Unit list: the sort by "), sorter->Name(),
                                   CV_LIT(u" was refused, the list keeps its order: "), error->get_Message()}));
        return false;
    }
    std::vector<int32_t>& order = SortPositions();
    order.assign(positions->begin(), positions->end());
    ApplyOrder(list, order, list->get_Count());
    return true;
}
}  // namespace Game
