#include "Game/UI/Screens/CharacterGroups/CharacterGroupOrder.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Scanned.h"

namespace Game::CharacterGroupOrder
{
namespace
{
template <class T>
int32_t Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

constexpr int32_t kSubGroupSlots = 6;
constexpr int32_t kMemberSlots = 4;

uint64_t PairKey(int32_t character, int32_t band)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(character)) << 32) | static_cast<uint32_t>(band);
}

// What CharacterGroupManager's unit queries find for a member at a band, read from the current
// party once for a whole sort: the party's (character, band) pairs (FindPartyUnits: what
// CanComplete asks) and those of characters the table holds at a band a band row has (FindUnits:
// what the share counts), in one open-addressed table of a power of two at least twice the party.
class PartyPairs
{
public:
    static constexpr uint8_t kInParty = 1, kEligible = 2;

    PartyPairs()
    {
        MasterDataRegistry* tables = MasterDataRegistry::get_Instance();
        cv::List<CharacterUnitModel*>* units = UnitRosterManager::get_Instance()->GetPartyUnitList();
        size_t size = 16;
        while (size < 2 * static_cast<size_t>(units->get_Count()))
            size *= 2;
        slots.assign(size, Slot{});
        for (CharacterUnitModel* unit : *units)
        {
            if (unit == nullptr || unit->data == nullptr)
                continue;
            const int32_t character = unit->data->characterId, band = unit->data->band;
            Slot& slot = Find(PairKey(character, band));
            slot.flags |= kInParty;
            if ((slot.flags & kEligible) == 0 && character != 0 &&
                tables->get_CharacterTable()->Get(character) != nullptr && HasBandRow(band))
                slot.flags |= kEligible;
        }
    }
    // The flags of the pair (0 when no party unit is of it).
    uint8_t FlagsOf(int32_t character, int32_t band)
    {
        return Find(PairKey(character, band)).flags;
    }

private:
    struct Slot
    {
        uint64_t key = 0;
        uint8_t flags = 0;
    };
    // The pair's slot, made empty (flags 0) when the pair is new.
    Slot& Find(uint64_t key)
    {
        const size_t mask = slots.size() - 1;
        for (size_t at = static_cast<size_t>((key * 0x9e3779b97f4a7c15ull) >> 32) & mask;; at = (at + 1) & mask)
        {
            Slot& slot = slots[at];
            if (slot.key == key)
                return slot;
            if (slot.flags == 0)
            {
                slot.key = key;
                return slot;
            }
        }
    }
    bool HasBandRow(int32_t band)
    {
        auto known = bands.find(band);
        if (known == bands.end())
        {
            const bool hasRow = MasterDataRegistry::get_Instance()->get_LevelBandTable()->Find(
                                    [band](LevelBandRecord* row) { return row->no == band; }) != nullptr;
            known = bands.emplace(band, hasRow).first;
        }
        return known->second;
    }

    std::vector<Slot> slots;
    std::unordered_map<int32_t, bool> bands;
};

// FactsOf over the party read once.
SortFacts FactsWith(CharacterGroupRecord* group, PartyPairs& party, CharacterGroupManager* groups)
{
    SortFacts facts;
    facts.id = group->id;
    facts.state = groups->GetState(group->id);
    facts.memberKind = group->categoryKey == cv::Str(CV_LIT(CharacterGroupManager::TypeA));
    if (StateRank(facts.state) != 0)
        return facts;
    int32_t members = 0, inParty = 0, eligible = 0;
    for (int32_t slot = 0; slot < kMemberSlots; ++slot)
        if (const int32_t id = MemberAt(group, slot); id != 0)
        {
            ++members;
            const uint8_t flags = party.FlagsOf(id, group->level);
            inParty += (flags & PartyPairs::kInParty) != 0 ? 1 : 0;
            eligible += (flags & PartyPairs::kEligible) != 0 ? 1 : 0;
        }
    facts.completable = groups->progress != nullptr && inParty == members;
    if (!facts.completable && facts.memberKind && members > 0)
        facts.share = static_cast<float>(eligible) / static_cast<float>(members);
    return facts;
}
}  // namespace

int32_t StateRank(int32_t state) { return state == CharacterGroupManager::kCompletedState ? -1 : state; }

namespace
{
inline int32_t CompareInline(const SortFacts& a, const SortFacts& b)
{
    const int32_t rankA = StateRank(a.state), rankB = StateRank(b.state);
    if (rankA != rankB)
        return Order(rankB, rankA);  // the higher rank first: 1, then 0, then -1
    if (rankA == 0)
    {
        if (a.completable != b.completable)
            return a.completable ? -1 : 1;
        // A collection group counts as a share of 0, so that a list mixing both kinds keeps one
        // order (share first, then id) instead of a cycle between the two rules.
        const float shareA = a.memberKind ? a.share : 0.0f, shareB = b.memberKind ? b.share : 0.0f;
        if (!a.completable && shareA != shareB)
            return Order(shareB, shareA);  // the higher share first
    }
    return Order(a.id, b.id);
}
}  // namespace

int32_t CompareFacts(const SortFacts& a, const SortFacts& b) { return CompareInline(a, b); }

namespace
{
// The facts as two unsigned words whose order is CompareFacts' order: the state's rank (higher
// first), then for open groups the completable ones first and the higher share first (a share
// that CompareFacts does not read counts as 0), then the id.
struct PackedKey
{
    uint64_t high = 0;
    uint32_t id = 0;
    CharacterGroupRecord* group = nullptr;
};

uint32_t SignedOrder(int32_t value) { return static_cast<uint32_t>(value) ^ 0x80000000u; }

PackedKey Pack(const SortFacts& facts, CharacterGroupRecord* group)
{
    PackedKey key;
    key.group = group;
    key.id = SignedOrder(facts.id);
    const uint64_t rank = ~SignedOrder(StateRank(facts.state));
    uint64_t rest = 0;
    if (StateRank(facts.state) == 0)
    {
        const float share = facts.memberKind && !facts.completable ? facts.share : 0.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &share, sizeof(bits));
        // A share is 0 to 1: its bits order as the numbers do; the higher share first.
        rest = (static_cast<uint64_t>(facts.completable ? 0u : 1u) << 31) | (0x7fffffffu - (bits & 0x7fffffffu));
    }
    key.high = (rank << 32) | rest;
    return key;
}
}  // namespace

float MemberShare(CharacterGroupRecord* group)
{
    if (group == nullptr)
        return 0.0f;
    cv::List<int32_t>* members = CharacterGroupManager::MemberIds(group);
    const int32_t total = members->get_Count();
    if (total == 0)
        return 0.0f;
    int32_t covered = 0;
    for (int32_t id : *members)
        if (cv::List<CharacterUnitModel*>* units = CharacterGroupManager::FindUnits(id, group->level))
            covered += units->get_Count() > 0 ? 1 : 0;
    return static_cast<float>(covered) / static_cast<float>(total);
}

SortFacts FactsOf(CharacterGroupRecord* group)
{
    SortFacts facts;
    if (group == nullptr)
        return facts;
    CharacterGroupManager* groups = CharacterGroupManager::get_Instance();
    facts.id = group->id;
    facts.state = groups->GetState(group->id);
    facts.memberKind = group->categoryKey == cv::Str(CV_LIT(CharacterGroupManager::TypeA));
    if (StateRank(facts.state) == 0)
    {
        facts.completable = groups->CanComplete(group);
        if (!facts.completable && facts.memberKind)
            facts.share = MemberShare(group);
    }
    return facts;
}

std::vector<SortFacts> SortFactsOf(cv::List<CharacterGroupRecord*>* groups)
{
    std::vector<SortFacts> facts;
    if (groups == nullptr)
        return facts;
    PartyPairs party;
    CharacterGroupManager* manager = CharacterGroupManager::get_Instance();
    for (CharacterGroupRecord* group : *groups)
        facts.push_back(group != nullptr ? FactsWith(group, party, manager) : SortFacts{});
    return facts;
}

int32_t Compare(CharacterGroupRecord* a, CharacterGroupRecord* b) { return CompareFacts(FactsOf(a), FactsOf(b)); }

void Sort(cv::List<CharacterGroupRecord*>* groups)
{
    if (groups == nullptr || groups->get_Count() < 2)
        return;
    cv::ScannedVector<PackedKey> rows;
    int32_t missing = 0;
    rows.reserve(static_cast<size_t>(groups->get_Count()));
    PartyPairs party;
    CharacterGroupManager* manager = CharacterGroupManager::get_Instance();
    for (CharacterGroupRecord* group : *groups)
    {
        if (group == nullptr)
            ++missing;
        else
            rows.push_back(Pack(FactsWith(group, party, manager), group));
    }
    // Two rows compare equal only for the same id: any sort gives one order.
    std::sort(rows.begin(), rows.end(), [](const PackedKey& a, const PackedKey& b) {
        return a.high != b.high ? a.high < b.high : a.id < b.id;
    });
    int32_t at = 0;
    for (const PackedKey& row : rows)
        groups->set_Item(at++, row.group);
    for (; missing > 0; --missing)
        groups->set_Item(at++, nullptr);
}

cv::List<CharacterGroupRecord*>* Filter(cv::List<CharacterGroupRecord*>* all, int32_t band)
{
    auto* shown = cv::New<cv::List<CharacterGroupRecord*>>();
    if (all != nullptr)
        for (CharacterGroupRecord* group : *all)
            if (band == -1 || (group != nullptr && group->level == band))
                shown->Add(group);
    Sort(shown);
    return shown;
}

int32_t MemberAt(CharacterGroupRecord* group, int32_t slot)
{
    if (group == nullptr)
        return 0;
    switch (slot)
    {
    case 0: return group->member1;
    case 1: return group->member2;
    case 2: return group->member3;
    case 3: return group->member4;
    case 4: return group->member5;
    case 5: return group->member6;
    default: return 0;
    }
}

int32_t CheckSubGroupLinks(cv::List<CharacterGroupRecord*>* collectionGroups)
{
    if (collectionGroups == nullptr)
        return 0;
    // The collection groups by id, as their places in the list: only they link on to further groups.
    std::unordered_map<int32_t, int32_t> byId;
    for (int32_t i = 0; i < collectionGroups->get_Count(); ++i)
        if (CharacterGroupRecord* group = collectionGroups->get_Item(i))
            byId.emplace(group->id, i);
    // 0 unvisited, 1 on the current path, 2 done: each group is entered once in the whole check.
    std::unordered_map<int32_t, int32_t> mark;
    int32_t cycles = 0;
    for (CharacterGroupRecord* start : *collectionGroups)
    {
        if (start == nullptr || mark[start->id] != 0)
            continue;
        // An explicit stack of (group id, next slot): no recursion however deep the links go.
        std::vector<std::pair<int32_t, int32_t>> path{{start->id, 0}};
        mark[start->id] = 1;
        while (!path.empty())
        {
            auto& [id, slot] = path.back();
            if (slot >= kSubGroupSlots)
            {
                mark[id] = 2;
                path.pop_back();
                continue;
            }
            const int32_t next = MemberAt(collectionGroups->get_Item(byId[id]), slot++);
            if (next == 0 || byId.find(next) == byId.end())
                continue;
            int32_t& state = mark[next];
            if (state == 1)
            {
                ++cycles;
                GameLog::Error(cv::Format(CV_LIT(u"Character group {0} lists group {1} as a sub-group, which leads back "
                                                 u"to it; the link is not followed"),
                                          id, next));
                continue;
            }
            if (state == 0)
            {
                state = 1;
                path.emplace_back(next, 0);
            }
        }
    }
    return cycles;
}
}  // namespace Game::CharacterGroupOrder
