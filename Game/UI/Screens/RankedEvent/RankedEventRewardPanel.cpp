/*
 * Shows the ranked event's rewards as one recycled list that switches between three tables. Awake
 * copies the master data into two row lists, one for ranks and one for tiers, and hooks the tabs;
 * the two tier tables share the same rows and differ only in the number they show. A tab click or
 * OnEnable leads to ShowTable, which stores the table and sets the item count, and FillRewardItem
 * then reads the stored table to fill each item.
 */
#include "Game/UI/Screens/RankedEvent/RankedEventRewardPanel.h"

#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;

// The lists exist from construction because ShowTable reads their counts without a null check;
// before Awake has run they are simply empty.
RankedEventRewardPanel::RankedEventRewardPanel()
    : tierRows(cv::New<cv::List<TierRewardRow*>>()), rankRows(cv::New<cv::List<TierRewardRow*>>())
{
}

// Meant to run once: rows are appended and the lists are not cleared first, so a second run would
// double them.
void RankedEventRewardPanel::Awake()
{
    wrapContent = ScreenParts::PartAt<NGUI::UIWrapContent>(get_transform(), {0, 0, 0});
    if (wrapContent != nullptr)
    {
        if (IsLive(itemPrefab))
            for (int32_t i = 0; i < kItemCount; ++i)
                NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), itemPrefab);
        wrapContent->CollectActiveChildren();
        wrapContent->onInitializeItem = cv::Bind<&RankedEventRewardPanel::FillRewardItem>(this);
    }
    // The tabs: the root's children holding a button and an IntTag (the table they show). The
    // prefab cannot fill a click list, so each is hooked here, once.
    VexraEngine::Transform* root = get_transform();
    for (int32_t i = 0; i < root->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = root->GetChild(i);
        auto* button = ScreenParts::PartOf<NGUI::UIButton>(child);
        // A button without an IntTag is left alone, as OnClickTab would have no table number to
        // read from it.
        if (button != nullptr && ScreenParts::PartOf<IntTag>(child) != nullptr)
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&RankedEventRewardPanel::OnClickTab>(this));
    }
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    cv::List<ActivityTierRecordA*>* tiers = data->get_ActivityTierTableA()->GetAll();
    // Walks backwards so the last record becomes item 0. With ten records, item 0 is the tenth,
    // and the count minus the index in FillRewardItem gives it tier 10, while item 9 gets tier 1.
    for (int32_t i = tiers->get_Count() - 1; i >= 0; --i)
    {
        ActivityTierRecordA* record = tiers->get_Item(i);
        auto* row = cv::New<TierRewardRow>();
        row->key = record->rewardKind;
        row->id = ValueConvert::ToInt(record->rewardId.Get());
        row->amount = record->rewardAmount;
        row->from = record->rangeMin;
        row->to = record->rangeMax;
        row->extra = record->value5;
        tierRows->Add(row);
    }
    // Rank rows keep the table's order and leave extra at 0, since only the tier table 2 shows
    // that field.
    for (ActivityTierRecordB* record : *data->get_ActivityTierTableB()->GetAll())
    {
        auto* row = cv::New<TierRewardRow>();
        row->key = record->rewardKind;
        row->id = record->id;
        row->amount = record->rewardAmount;
        row->from = record->rangeMin;
        row->to = record->rangeMax;
        rankRows->Add(row);
    }
}

void RankedEventRewardPanel::ShowTable(int32_t type)
{
    // Stored before the list is laid out, because FillRewardItem chooses layout and rows by it. It
    // is kept even without a wrap content.
    tableType = type;
    const int32_t count = type == 0 ? rankRows->get_Count() : type == 1 || type == 2 ? tierRows->get_Count() : 0;
    if (!IsLive(wrapContent))
        return;
    wrapContent->ShowFirstItems(count);
    wrapContent->RepositionChildren();
}

void RankedEventRewardPanel::OnClickTab()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!IsLive(button))
        return;
    if (auto* tag = button->GetComponent<IntTag>(); IsLive(tag))
        ShowTable(tag->get_Value());
}

// Ranks 1 to 1 read "1"; 4 to 10 read "4 - 10".
cv::Str RankedEventRewardPanel::RangeText(int32_t from, int32_t to)
{
    if (from == 1 && to == 1)
        return cv::Format(CV_LIT(kOneRangeFormat), 1);
    return cv::Format(CV_LIT(kRangeFormat), from, to);
}

void RankedEventRewardPanel::FillRewardItem(VexraEngine::GameObject* item, int32_t, int32_t realIndex)
{
    if (!IsLive(item))
        return;
    VexraEngine::Transform* root = item->get_transform();
    // Shows the one layout that matches the table. For a table outside 0 to 2 all three are
    // hidden, and the method returns further down without filling anything.
    for (int32_t i = 0; i < 3; ++i)
        ScreenParts::SetShown(ChildAt(root, i), i == tableType);
    TierRewardRow* row = nullptr;
    VexraEngine::Transform* layout = nullptr;
    int32_t number = 0;
    if (tableType == 1 || tableType == 2)
    {
        // The index is checked against the list in use, because the two lists can differ in
        // length.
        if (realIndex < 0 || realIndex >= tierRows->get_Count())
            return;
        row = tierRows->get_Item(realIndex);
        layout = ChildAt(root, tableType);
        // The tier number straight from the row's place: the page lists every row of the table.
        const int32_t tier = tierRows->get_Count() - realIndex;
        if (auto* emblem = PartAt<NGUI::UISprite>(layout, {2, 0}))
            emblem->set_spriteName(PlayerStateManager::get_Instance()->GetTierKeyOf(tier));
        if (auto* name = PartAt<NGUI::UILabel>(layout, {2}))
            name->set_text(Localization::Get(cv::Concat({PlayerStateManager::TierNamePrefix(), cv::DecimalText(tier)})));
        // The only difference in content between tables 1 and 2; the range below is the same for
        // both.
        number = tableType == 2 ? row->extra : row->amount;
    }
    else if (tableType == 0)
    {
        if (realIndex < 0 || realIndex >= rankRows->get_Count())
            return;
        row = rankRows->get_Item(realIndex);
        layout = ChildAt(root, 0);
        number = row->amount;
    }
    else
        return;
    if (auto* range = PartAt<NGUI::UILabel>(layout, {0}))
        range->set_text(RangeText(row->from, row->to));
    if (auto* amount = PartAt<NGUI::UILabel>(layout, {1}))
        amount->set_text(cv::DecimalText(number));
}
}  // namespace Game
