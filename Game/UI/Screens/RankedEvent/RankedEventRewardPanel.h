#pragma once
// The weekly ranked event's reward page: three tabs choose one of three tables shown in one list of
// eight recycled items: 0 the rank rewards (ActivityTierTableB, first row first), 1 the tiers with
// their reward amounts and 2 the tiers with their fifth number (ActivityTierTableA, last row
// first, so item 0 is the highest tier). Any other table shows an empty list.
//
// Children: 0 › 0 › 0 the wrap content; an item holds three layouts (children 0, 1, 2; only the
// table's is shown), each with the range label (child 0), the number label (child 1) and, for the
// tier layouts, the tier name label (child 2) with the emblem sprite as its child 0. A range of
// one rank reads kOneRangeFormat, others kRangeFormat. The tabs are the root's children with a
// button and an IntTag (their table); Awake hooks each button to OnClickTab.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class TierRewardRow final : public System::Object
{
public:
    cv::Str key;
    int32_t id = 0, amount = 0, from = 0, to = 0, extra = 0;
    cv::Str get_Key() const { return key; }
    int32_t get_Id() const { return id; }
    int32_t get_Amount() const { return amount; }
    int32_t get_From() const { return from; }
    int32_t get_To() const { return to; }
    int32_t get_Extra() const { return extra; }
    CV_CLASS(TierRewardRow, System::Object, CV_NONSERIALIZED(key, id, amount, from, to, extra));
};

class RankedEventRewardPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kItemCount = 8;
    static constexpr const char16_t kOneRangeFormat[] = u"{0}";
    static constexpr const char16_t kRangeFormat[] = u"{0} - {1}";

    VexraEngine::GameObject* itemPrefab = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    int32_t tableType = 0;
    cv::List<TierRewardRow*>* tierRows = nullptr;
    cv::List<TierRewardRow*>* rankRows = nullptr;

    RankedEventRewardPanel();
    void Awake();
    void OnEnable() { ShowTable(tableType); }
    void ShowTable(int32_t type);
    // The tab's table (UIButton::current's IntTag).
    void OnClickTab();
    void FillRewardItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex);
    static cv::Str RangeText(int32_t from, int32_t to);

    CV_CLASS(RankedEventRewardPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(itemPrefab),
             CV_NONSERIALIZED(wrapContent, tableType, tierRows, rankRows),
             CV_METHODS(Awake, OnEnable, ShowTable, OnClickTab));
};
}  // namespace Game
