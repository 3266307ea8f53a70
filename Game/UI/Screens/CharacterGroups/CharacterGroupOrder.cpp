#include "Game/UI/Screens/CharacterGroups/CharacterGroupOrder.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Player/CharacterGroupManager.h"
#include "Kits/Corvic/Format.h"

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
}  // namespace

int32_t StateRank(int32_t state) { return state == CharacterGroupManager::kCompletedState ? -1 : state; }

int32_t CompareFacts(const SortFacts& a, const SortFacts& b)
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

int32_t Compare(CharacterGroupRecord* a, CharacterGroupRecord* b) { return CompareFacts(FactsOf(a), FactsOf(b)); }

void Sort(cv::List<CharacterGroupRecord*>* groups)
{
    if (groups == nullptr || groups->get_Count() < 2)
        return;
    std::vector<std::pair<SortFacts, CharacterGroupRecord*>> rows;
    std::vector<CharacterGroupRecord*> missing;
    rows.reserve(static_cast<size_t>(groups->get_Count()));
    for (CharacterGroupRecord* group : *groups)
    {
        if (group == nullptr)
            missing.push_back(group);
        else
            rows.emplace_back(FactsOf(group), group);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return CompareFacts(a.first, b.first) < 0; });
    int32_t at = 0;
    for (const auto& row : rows)
        groups->set_Item(at++, row.second);
    for (CharacterGroupRecord* group : missing)
        groups->set_Item(at++, group);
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
    // The collection groups by id: only they link on to further groups.
    std::unordered_map<int32_t, CharacterGroupRecord*> byId;
    for (CharacterGroupRecord* group : *collectionGroups)
        if (group != nullptr)
            byId.emplace(group->id, group);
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
            const int32_t next = MemberAt(byId[id], slot++);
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
