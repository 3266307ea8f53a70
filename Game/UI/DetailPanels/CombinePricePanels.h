#pragma once
// Two panel behaviours a screen's scene places, over the compiled-in master rows:
//
// - CombineLevelPanel: how many of the combine item (the server setting kOwnedItemKey) the player
//   owns on child 0's child 1 (kNoneText when none), and the cost (currency kind 2) of the next
//   combine level, the `CombineLevelTable` row numbered stored level + 1, on the child kCostChild's
//   child 1. The level is stored in the parameter store under kLevelKey (0 when unset). Use sends
//   request 71 with kUseText (the not-owned message without the item); level up checks that the
//   player can pay the next level (`RewardKinds::Apply`, kind 2), sends request 71 with
//   kLevelUpText and the level, and on the answer stores level + 1 and shows the next cost. At the
//   last level the maximum-level message shows and nothing is sent. The third button opens popup 69.
//
// - PriceListPanel: every `PriceListTable` row, in table order, as a copy of its item template
//   (`itemTemplate`, else the hidden child kItemChild) with the material's icon (the
//   `MaterialTable` row of the price's item key: its display key) and kCountPrefix + the count,
//   under one of child 0's containers kFirst, kSecond and kThird: rows 0 to 4 the third, 5 to 9
//   the second, the rest the first. A price whose material has no row ends the list there. Built
//   once, at Start.
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class UserValueRecord;
class CombineLevelRecord;

class CombineLevelPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kRequestCode = 71;
    static constexpr int32_t kCostKind = 2;
    static constexpr const char16_t kOwnedItemKey[] = u"combine_ticket";
    static constexpr const char16_t kLevelKey[] = u"combine_level";
    static constexpr const char16_t kUseText[] = u"combine_use";
    static constexpr const char16_t kLevelUpText[] = u"combine_level_up";
    static constexpr const char16_t kNoneText[] = u"-";
    static constexpr const char16_t kCostChild[] = u"Cost";
    static constexpr const char16_t kNotOwnedKey[] = u"combine_not_owned";
    static constexpr const char16_t kMaxLevelKey[] = u"combine_max_level";

    NGUI::UILabel* ownedLabel = nullptr;
    NGUI::UILabel* costLabel = nullptr;

    void Awake();
    void OnEnable() { Refresh(); }
    void Refresh();
    // False when nothing was sent.
    bool OnUse();
    bool OnLevelUp();
    void OpenPopup69();
    void OnLevelUpAnswer(UserValueRecord* answer);
    // The stored combine level.
    static int32_t StoredLevel();
    // The row of the level, or null.
    static CombineLevelRecord* LevelRow(int32_t level);

    CV_CLASS(CombineLevelPanel, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(ownedLabel, costLabel),
             CV_METHODS(Awake, OnEnable, Refresh, OnUse, OnLevelUp, OpenPopup69));
};

class PriceListPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kItemChild[] = u"PriceItem";
    static constexpr const char16_t kFirst[] = u"First";
    static constexpr const char16_t kSecond[] = u"Second";
    static constexpr const char16_t kThird[] = u"Third";
    static constexpr const char16_t kCountPrefix[] = u"x";

    VexraEngine::GameObject* itemTemplate = nullptr;
    bool built = false;

    void Start();
    // The rows shown (the price rows up to the first without a material row).
    int32_t Build();

    CV_CLASS(PriceListPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemTemplate), CV_NONSERIALIZED(built),
             CV_METHODS(Start, Build));
};

void RegisterCombinePriceClasses(cv::Image* image);
}  // namespace Game
