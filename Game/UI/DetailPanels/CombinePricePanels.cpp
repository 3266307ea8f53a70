/*
 * Fills two panels from master data and sends the combine requests. The combine panel finds its
 * labels once in Awake, and Refresh rereads the owned count and the stored level each time the
 * panel is enabled. A level up goes through the row lookup, the payment check and the request,
 * while the stored level is raised in the answer handler. The price panel builds its list from
 * Start, guarded by a flag.
 */
#include "Game/UI/DetailPanels/CombinePricePanels.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
int32_t OwnedCombineItems() { return ServerDataList::get_Instance()->GetValueByKey(CV_LIT(CombineLevelPanel::kOwnedItemKey)); }

// The price of the step up from `level` sits in the row numbered level + 1. At the last level
// there is no such row, and the label keeps the text it had.
void ShowLevelCost(NGUI::UILabel* label, int32_t level)
{
    if (CombineLevelRecord* row = CombineLevelPanel::LevelRow(level + 1); row != nullptr && label != nullptr)
        label->set_text(cv::DecimalText(row->price));
}
}  // namespace

void CombineLevelPanel::Awake()
{
    VexraEngine::Transform* root = get_transform();
    ownedLabel = ScreenParts::PartAt<NGUI::UILabel>(root, {0, 1});
    VexraEngine::Transform* cost = root->Find(CV_LIT(kCostChild));
    costLabel = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(cost, 1));
}

int32_t CombineLevelPanel::StoredLevel()
{
    const cv::Str stored = ParameterStore::Get(CV_LIT(kLevelKey), cv::BoxValue<int32_t>(0));
    return CommonUtil::ToInt(stored.Get());
}

// Searches by the row's number, not its position, so the table may have gaps or another order.
// With duplicate numbers the first row wins.
CombineLevelRecord* CombineLevelPanel::LevelRow(int32_t level)
{
    for (CombineLevelRecord* row : *MasterDataRegistry::get_Instance()->get_CombineLevelTable()->GetAll())
        if (row != nullptr && row->no == level)
            return row;
    return nullptr;
}

void CombineLevelPanel::Refresh()
{
    const int32_t owned = OwnedCombineItems();
    if (ownedLabel != nullptr)
        ownedLabel->set_text(owned > 0 ? cv::DecimalText(owned) : cv::Str(CV_LIT(kNoneText)));
    ShowLevelCost(costLabel, StoredLevel());
}

bool CombineLevelPanel::OnUse()
{
    // The count is read again at the click, so the text drawn by the last Refresh has no say in
    // it.
    if (OwnedCombineItems() <= 0)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kNotOwnedKey));
        return false;
    }
    // The empty answer handler leaves the panel alone, so the owned label keeps its number until
    // the next Refresh.
    return RequestParams::Build(UserValueRecord::Make(kRequestCode, {CV_LIT(kUseText)}),
                                  RequestDone::FromLambda([](UserValueRecord*) {}));
}

bool CombineLevelPanel::OnLevelUp()
{
    const int32_t level = StoredLevel();
    CombineLevelRecord* row = LevelRow(level + 1);
    if (row == nullptr)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kMaxLevelKey));
        return false;
    }
    // The price goes in negated because it is a cost. A false result stops here, before a request
    // goes out.
    if (!RewardKinds::Apply(kCostKind, cv::EmptyString(), -row->price, true))
        return false;
    // The request carries the current level, not the one being bought: at stored level 3 the price
    // comes from row 4 and the text sent is 3.
    return RequestParams::Build(UserValueRecord::Make(kRequestCode, {CV_LIT(kLevelUpText), cv::DecimalText(level)}),
                                  cv::Bind<&CombineLevelPanel::OnLevelUpAnswer>(this));
}

void CombineLevelPanel::OnLevelUpAnswer(UserValueRecord*)
{
    // The level is read afresh when the answer comes. From stored level 3, row 4 must exist, 4 is
    // stored and the label moves on to the price in row 5.
    const int32_t level = StoredLevel();
    if (LevelRow(level + 1) == nullptr)
        return;
    ParameterStore::Set(CV_LIT(kLevelKey), cv::BoxValue<int32_t>(level + 1));
    ShowLevelCost(costLabel, level + 1);
}

void CombineLevelPanel::OpenPopup69() { PopupManager::GetInstance()->ShowPopup69(); }

void PriceListPanel::Start()
{
    // Build sets the flag but does not test it, so a direct second call would add another set of
    // copies.
    if (!built)
        Build();
}

int32_t PriceListPanel::Build()
{
    built = true;
    VexraEngine::Transform* root = get_transform();
    // Stays null when a live template was assigned, so the hiding at the end touches just a child
    // found here.
    VexraEngine::Transform* ownTemplate = ScreenParts::IsLive(itemTemplate) ? nullptr : root->Find(CV_LIT(kItemChild));
    if (ownTemplate != nullptr)
        itemTemplate = ownTemplate->get_gameObject();
    VexraEngine::Transform* lists = ScreenParts::ChildAt(root, 0);
    VexraEngine::Transform* first = ScreenParts::IsLive(lists) ? lists->Find(CV_LIT(kFirst)) : nullptr;
    VexraEngine::Transform* second = ScreenParts::IsLive(lists) ? lists->Find(CV_LIT(kSecond)) : nullptr;
    VexraEngine::Transform* third = ScreenParts::IsLive(lists) ? lists->Find(CV_LIT(kThird)) : nullptr;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    int32_t shown = 0;
    for (PriceListRecord* price : *data->get_PriceListTable()->GetAll())
    {
        MaterialRecord* material = data->get_MaterialTable()->Find([&](MaterialRecord* row) { return row->nameKey == price->itemKey; });
        // Ends the whole list, not just this row, so the result counts the rows before the gap.
        if (material == nullptr)
            break;
        // Chosen by the row's index: 4 still goes to the third container, 5 and 9 to the second,
        // 10 to the first.
        VexraEngine::Transform* container = shown < 5 ? third : (shown <= 9 ? second : first);
        if (ScreenParts::IsLive(container) && ScreenParts::IsLive(itemTemplate))
        {
            VexraEngine::GameObject* item = NGUI::NGUITools::AddChild(container->get_gameObject(), itemTemplate);
            // A copy takes over the template's active state, so it is switched on in case the
            // template is inactive.
            item->SetActive(true);
            if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(item->get_transform(), {0}))
                icon->set_spriteName(material->displayKey);
            if (auto* amount = ScreenParts::PartAt<NGUI::UILabel>(item->get_transform(), {1}))
                amount->set_text(cv::Concat({CV_LIT(kCountPrefix), cv::DecimalText(price->count)}));
        }
        // Counts the row even when no copy could be made, which keeps the container split tied to
        // the table order.
        ++shown;
    }
    if (ownTemplate != nullptr)
        ownTemplate->get_gameObject()->SetActive(false);  // copied, never shown itself
    return shown;
}

void RegisterCombinePriceClasses(cv::Image* image)
{
    cv::RegisterClass<CombineLevelPanel>(image);
    cv::RegisterClass<PriceListPanel>(image);
}
}  // namespace Game
