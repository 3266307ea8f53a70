/*
 * Formats the progress amount and the two items' worth against one base and handles taps on the
 * items. Awake caches the percentage label and the indicator by position, so it has to run before
 * Refresh can fill them; the other labels are looked up by name on each Refresh. Refresh also
 * stores the held counts, and a tap is judged by those stored values.
 */
#include "Game/UI/Screens/Misc/DataRowItem.h"

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
// These three tests are static so that their addresses can be passed to a table's Find; a null row
// simply doesn't match.
bool DataRowItem::IsBaseParameter(StageParameterRecord* row) { return row != nullptr && row->nameKey == cv::Str(CV_LIT(kBaseKey)); }
bool DataRowItem::IsItemA(ItemRecord* row) { return row != nullptr && row->nameKey == cv::Str(CV_LIT(kItemAKey)); }
bool DataRowItem::IsItemB(ItemRecord* row) { return row != nullptr && row->nameKey == cv::Str(CV_LIT(kItemBKey)); }

int32_t DataRowItem::BaseValue()
{
    StageParameterRecord* row = MasterDataRegistry::get_Instance()->get_StageParameterTable()->Find(&DataRowItem::IsBaseParameter);
    return row != nullptr ? row->value : 0;
}

cv::Str DataRowItem::PercentText(int32_t value, int32_t base)
{
    // Dividing in float keeps the fraction, and nothing caps the result: 1500 of 1000 gives 150.
    const float percent = base > 0 ? static_cast<float>(value) / static_cast<float>(base) * 100.0f : 0.0f;
    return cv::StringFormat(CV_LIT(kPercentFormat), cv::BoxValue(percent)) + CV_LIT(kPercentSuffix);
}

void DataRowItem::Awake()
{
    VexraEngine::Transform* root = get_transform();
    percentLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 0});
    VexraEngine::Transform* mark = ScreenParts::ChildAt(root, {0, 1});
    indicator = mark != nullptr ? mark->get_gameObject() : nullptr;
}

void DataRowItem::SetNamedLabel(const char16_t* name, cv::Str text)
{
    // When no label is found the text is dropped silently, so a prefab may leave out any of the
    // named labels.
    if (auto* label = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(get_transform(), name)))
        label->set_text(text);
}

void DataRowItem::Refresh()
{
    const int32_t base = BaseValue();
    // Only logs: the held counts and the indicator don't depend on the base and are still updated
    // below.
    if (base <= 0)
        GameLog::Error(cv::Format(CV_LIT(u"Data row: the stage parameter \"{0}\" is missing or not positive ({1}); the percentages show 0"),
                                  cv::Str(CV_LIT(kBaseKey)), base));
    const int32_t amount = DataRecordSet::get_Instance()->GetCount();
    if (ScreenParts::IsLive(percentLabel))
        percentLabel->set_text(PercentText(amount, base));
    if (ScreenParts::IsLive(indicator))
        indicator->SetActive(amount > 0);

    countA = ServerApiCall::CountEntries(kItemSlot, CV_LIT(kItemAKey));
    countB = ServerApiCall::CountEntries(kItemSlot, CV_LIT(kItemBKey));
    SetNamedLabel(kCountAName, cv::DecimalText(countA));
    SetNamedLabel(kCountBName, cv::DecimalText(countB));

    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    ItemRecord* itemA = data->get_ItemTable()->Find(&DataRowItem::IsItemA);
    ItemRecord* itemB = data->get_ItemTable()->Find(&DataRowItem::IsItemB);
    // An item missing from the table counts as amount 0 and shows 0 percent.
    SetNamedLabel(kPercentAName, PercentText(itemA != nullptr ? itemA->amount : 0, base));
    SetNamedLabel(kPercentBName, PercentText(itemB != nullptr ? itemB->amount : 0, base));
}

void DataRowItem::UseItem(int32_t held, cv::Str itemKey)
{
    if (held < 1)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNoneOwnedKey));
        return;
    }
    // The stack is looked up afresh, since the stored count may be out of date; if none is found
    // now, the tap does nothing.
    if (ListEntry* entry = ServerApiCall::FindAt(kItemSlot, itemKey))
        ServerApiCall::ShowEntryMessage(entry, 1, nullptr);
}
}  // namespace Game
