/*
 * Turns a request to buy or exchange one thing into a filled dialog and, once confirmed, into a
 * store purchase or a server request. An opener's call reaches ReceiveCall, which builds the entry
 * and sets the mode flags; Refresh draws from these, and OnConfirm branches on realMoney to
 * Purchase or Exchange. The entry and flags are the shared state, so a source has to be set before
 * Refresh or OnConfirm does anything. Limits are looked up at confirmation, from the stored counts
 * for exchanges and from PurchaseCounters for real money. Answers arrive later through callbacks
 * that show the outcome.
 */
#include "Game/UI/Exchange/ExchangePopup.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/ExchangeRecords.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/UI/Exchange/ExchangeEntry.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Game/UI/Store/PurchaseService.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{

namespace
{
// Toggles the game object that owns the part, so one helper serves labels and other components. A
// part that is not live is skipped, so a layout lacking it does not stop Refresh.
void ShowPart(VexraEngine::Component* part, bool shown)
{
    if (ScreenParts::IsLive(part))
        part->get_gameObject()->SetActive(shown);
}

void ShowPart(VexraEngine::Transform* part, bool shown) { ScreenParts::SetShown(part, shown); }

using GroupScreenParts::SetSprite;
using GroupScreenParts::SetText;

// The first stored record of the id in the list kept under the key; null when none.
ExchangeCount* FindCount(bool material, int32_t id)
{
    // Material trades and other exchanges keep separate lists, so the same id can have a count in
    // each without one limiting the other.
    const cv::Str key = material ? cv::Str(CV_LIT(UiPanelBehaviour02::kMaterialCountsKey))
                                 : cv::Str(CV_LIT(UiPanelBehaviour02::kExchangeCountsKey));
    const cv::Str text = ParameterStore::GetChecked(key, CV_LIT(u"[]"));
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    cv::List<ExchangeCount*>* counts = nullptr;
    try
    {
        counts = JsonUtil::Deserialize<cv::List<ExchangeCount*>>(text);
    }
    catch (System::Exception*)
    {
        // Text that does not parse is logged and then handled like a missing record, which Reached
        // takes as not reached.
        GameLog::Error(CV_LIT(u"Exchange popup: the stored counts under ") + key + CV_LIT(u" are no list; none is read."));
        return nullptr;
    }
    if (counts == nullptr)
        return nullptr;
    // An element of the stored list may be null, hence the check before its id is read. With
    // [{"id":719302,"count":1}], id 719302 yields the record with count 1 and id 719301 yields
    // null.
    for (ExchangeCount* count : *counts)
        if (count != nullptr && count->id == id)
            return count;
    return nullptr;
}

// No record means nothing was obtained yet. Meeting the limit already counts: count 1 is reached
// for limit 1 but not for limit 2. Callers first test that the limit is at least 1, because a
// limit of 0 would be reached by a stored count of 0.
bool Reached(ExchangeCount* record, int32_t limit) { return record != nullptr && record->count >= limit; }
}  // namespace

// --- Purchase counters ---------------------------------------------------------------------------

PurchaseCounter* PurchaseCounters::Get(int32_t id) const
{
    for (PurchaseCounter* counter : *counters)
        if (counter != nullptr && counter->id == id)
            return counter;
    // The blank record is not added to the list, so changes made to it are lost and the next call
    // builds another. Its totalCount of -1 is what IsPurchaseRestricted takes as never bought.
    auto* none = cv::New<PurchaseCounter>();
    none->id = id;
    return none;
}

bool PurchaseCounters::IsPurchaseRestricted(int32_t id) const
{
    PurchaseCounter* counter = Get(id);
    // A negative total ends the test before the period is looked at, so period values alone cannot
    // restrict a row whose total is still -1.
    if (counter->totalCount < 0)
        return false;
    // A limit of 0 or below means no limit. totalCount 2 with totalLimit 2 restricts; with
    // totalLimit -1 it does not, unless hasPeriod is set and, say, periodCount 1 meets periodLimit
    // 1.
    return (counter->totalLimit > 0 && counter->totalCount >= counter->totalLimit) ||
           (counter->hasPeriod && counter->periodLimit > 0 && counter->periodCount >= counter->periodLimit);
}

// --- Popup 59 ------------------------------------------------------------------------------------

void UiPanelBehaviour02::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    int32_t number = 0;
    bool flag = false;
    if (call == cv::Str(CV_LIT(u"UiPanelBehaviour02.Setup")))
    {
        // Both arguments must be readable; otherwise the entry and flags of an earlier call stay
        // in place.
        if (ScreenParts::ArgNumber(args, 0, number) && ScreenParts::ArgFlag(args, 1, flag))
            ShowEntry(number, flag);
    }
    else if (call == cv::Str(CV_LIT(u"UiPanelBehaviour02.SetupVariant2")))
    {
        // The result is not checked because ShowStoreProduct ignores the number.
        ScreenParts::ArgNumber(args, 0, number);
        ShowStoreProduct(number, cv::As<PurchaseProductRecord>(ScreenParts::ArgAt(args, 1)));
    }
    else if (call == cv::Str(CV_LIT(u"UiPanelBehaviour02.SetupVariant3")))
    {
        if (ScreenParts::ArgNumber(args, 0, number))
            ShowRewardRecord(number, cv::As<OneTimeReward>(ScreenParts::ArgAt(args, 1)));
    }
    else if (call == cv::Str(CV_LIT(u"UiPanelBehaviour02.SetupVariant4")))
    {
        auto* record = cv::As<MaterialTrade>(ScreenParts::ArgAt(args, 0));
        // An argument that is no MaterialTrade leaves record null; the id then becomes 0 and the
        // entry is still built.
        ShowMaterialTrade(record != nullptr ? record->id : 0, record);
    }
}

// Binds the parts by child position, so reordering the layout's children rebinds them to the wrong
// fields without an error here. Index 5 is not bound.
void UiPanelBehaviour02::Awake()
{
    VexraEngine::Transform* first = ScreenParts::ChildAt(get_transform(), 0);
    singleView = ScreenParts::ChildAt(first, 0);
    bundleView = ScreenParts::ChildAt(first, 1);
    titleLabel = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(first, 2));
    extraLabel = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(first, 3));
    priceLabel = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(first, 4));
    purchaseMark = ScreenParts::ChildAt(first, 6);
}

// The flag also picks the table: real-money ids are looked up in the event table, others in the
// step table. Id and flag must therefore belong together.
void UiPanelBehaviour02::ShowEntry(int32_t id, bool realMoneyEntry)
{
    realMoney = realMoneyEntry;
    materialMode = false;
    MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
    if (realMoney)
    {
        EventRecord* row = registry->get_EventTable()->Get(id);
        entry = cv::New<Exchange::ExchangeEntry>(row);
        // The row can be null; the check keeps key2 from being read through it, and the single
        // layout is used then.
        bundleLayout = row != nullptr && row->key2 == cv::Str(CV_LIT(Exchange::ExchangeEntry::kBundleLayout));
    }
    else
    {
        entry = cv::New<Exchange::ExchangeEntry>(registry->get_EventStepTable()->Get(id));
        bundleLayout = false;
    }
    entry->callerValue = 0;
}

void UiPanelBehaviour02::ShowStoreProduct(int32_t, PurchaseProductRecord* product)
{
    realMoney = true;
    materialMode = false;
    bundleLayout = false;
    entry = cv::New<Exchange::ExchangeEntry>(product);
}

// The index is kept in callerValue because the request, the done check and MarkDone all address
// the reward by its place in OneTimeRewardList.
void UiPanelBehaviour02::ShowRewardRecord(int32_t index, OneTimeReward* record)
{
    realMoney = false;
    materialMode = false;
    bundleLayout = false;
    entry = cv::New<Exchange::ExchangeEntry>(record);
    entry->callerValue = index;
}

// materialMode matters again at confirmation, where it selects both the counts list and the
// request number.
void UiPanelBehaviour02::ShowMaterialTrade(int32_t recordId, MaterialTrade* record)
{
    realMoney = false;
    materialMode = true;
    bundleLayout = false;
    entry = cv::New<Exchange::ExchangeEntry>(record);
    entry->callerValue = recordId;
}

cv::Str UiPanelBehaviour02::CostSprite(int32_t kind)
{
    switch (kind)
    {
    case 1: return CV_LIT(kSpriteKind1);
    case 2: return CV_LIT(kSpriteKind2);
    case 6: return CV_LIT(kSpriteKind6);
    case kVideoKind: return CV_LIT(kSpriteKind8);
    default: return cv::EmptyString();
    }
}

// Currency kinds show the bare number, so a cost of 100 reads "100" and the icon tells the
// currency. Real money takes its text from the purchase service by the entry's key.
cv::Str UiPanelBehaviour02::PriceText(Exchange::ExchangeEntry* shown)
{
    switch (shown->kind)
    {
    case 1:
    case 2:
    case 6:
    case kVideoKind: return cv::DecimalText(shown->cost);
    case Exchange::ExchangeEntry::kRealMoney: return PurchaseService::get_Instance()->GetPriceText(shown->key);
    default: return cv::EmptyString();
    }
}

void UiPanelBehaviour02::Refresh()
{
    // OnEnable calls this too, possibly before a source was set; the parts then stay as they are.
    if (entry == nullptr)
        return;
    VexraEngine::Transform* shownView = bundleLayout ? bundleView : singleView;
    // Both views are set on each call, since the popup may have shown the other layout before and
    // would otherwise display the two together.
    ShowPart(singleView, !bundleLayout);
    ShowPart(bundleView, bundleLayout);
    ShowPart(extraLabel, false);
    // The title is a key for event rows and already a text for the other sources: a text shows
    // as it stands (the table would show it so too, after a line for the missing key).
    SetText(titleLabel, Localization::Exists(entry->title) ? Localization::Get(entry->title) : entry->title);
    SetText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(shownView, 0)), entry->description);
    if (bundleLayout)
        FillRewardGrid();

    SetText(priceLabel, PriceText(entry));
    VexraEngine::Transform* price = ScreenParts::IsLive(priceLabel) ? priceLabel->get_transform() : nullptr;
    SetSprite(ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(price, 0)),
              entry->kind == Exchange::ExchangeEntry::kRealMoney ? cv::Str(cv::EmptyString()) : CostSprite(entry->kind));
    ShowPart(ScreenParts::ChildAt(price, 1), realMoney);
    ShowPart(purchaseMark, realMoney);
}

void UiPanelBehaviour02::FillRewardGrid()
{
    VexraEngine::Transform* scroll = ScreenParts::ChildAt(bundleView, 1);
    VexraEngine::Transform* grid = ScreenParts::ChildAt(scroll, 0);
    if (!ScreenParts::IsLive(grid))
        return;
    const int32_t lines = entry->rewards->get_Count();
    // The assigned template is preferred, else the grid's first row is copied. With neither, the
    // loop below must not run: no row could be added and its count would never rise.
    VexraEngine::GameObject* rowTemplate = ScreenParts::IsLive(lineTemplate) ? lineTemplate : nullptr;
    if (rowTemplate == nullptr && grid->get_childCount() > 0)
        rowTemplate = grid->GetChild(0)->get_gameObject();
    while (grid->get_childCount() < lines && rowTemplate != nullptr)
        NGUI::NGUITools::AddChild(grid->get_gameObject(), rowTemplate);
    GameSceneManager* scene = GameSceneManager::GetExisting();
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
    {
        VexraEngine::Transform* row = grid->GetChild(i);
        // Rows left from a longer list are hidden for reuse: with 4 rows and 2 lines, indices 2
        // and 3 are switched off.
        if (i >= lines)
        {
            row->get_gameObject()->SetActive(false);
            continue;
        }
        // An earlier, shorter list may have hidden this row, so it is switched on again before
        // being filled.
        row->get_gameObject()->SetActive(true);
        VexraEngine::Transform* iconPart = ScreenParts::ChildAt(row, 0);
        auto* icon = ScreenParts::PartOf<NGUI::UISprite>(iconPart);
        auto* frame = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(iconPart, 0));
        auto* second = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(row, 1));
        auto* amount = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(row, 2));
        if (ScreenParts::IsLive(frame) && scene != nullptr)
            frame->set_color(scene->GetTypeColor(0));
        Exchange::RewardLine* line = entry->rewards->get_Item(i);
        // A line of kind 0 blanks its row but leaves it active, so the row indices keep matching
        // the line indices.
        if (line->kind != 0)
        {
            RewardDisplay::Show(line->kind, line->id, line->count, icon, amount, nullptr);
            SetSprite(second, RewardDisplay::IconSpriteOf(line->kind, line->id));
        }
        else
        {
            SetSprite(icon, cv::EmptyString());
            SetSprite(second, cv::EmptyString());
            SetSprite(frame, cv::EmptyString());
            SetText(amount, cv::EmptyString());
        }
        ShowPart(row->Find(CV_LIT(kRowBadgeChild)), false);
    }
    // Runs after the loop so that the grid is laid out from the final set of shown and hidden
    // rows.
    if (auto* layout = grid->GetComponent<NGUI::UIGrid>(); ScreenParts::IsLive(layout))
        layout->Reposition();
    if (auto* bar = ScreenParts::PartOf<NGUI::UIProgressBar>(scroll))
        bar->set_value(bar->get_value());
}

void UiPanelBehaviour02::OnConfirm()
{
    if (entry == nullptr)
        return;
    if (realMoney)
        Purchase();
    else
        Exchange();
}

void UiPanelBehaviour02::Purchase()
{
    PurchaseCounters* counters = PurchaseCounters::get_Instance();
    if (counters->IsPurchaseRestricted(entry->id))
    {
        PurchaseCounter* counter = counters->Get(entry->id);
        cv::Str message;
        // The total limit wins when both are reached. Otherwise the period caused the restriction,
        // and as it met a limit above 0, periodCount is at least 1 and a message is chosen in
        // either case.
        if (counter->totalLimit > 0 && counter->totalCount >= counter->totalLimit)
            message = CV_LIT(kTotalLimitKey);
        else if (counter->periodCount > 0)
            message = CV_LIT(kPeriodLimitKey);
        if (!message.IsNull())
        {
            MessageBoxManager::ShowMessageKey(message);
            ClosePopup59();
            return;
        }
    }
    // The callback captures nothing and calls a static method, so it does not depend on this
    // component when the purchase ends.
    PurchaseService::get_Instance()->StartPurchase(entry->key, cv::Delegate<void()>::FromLambda([] { ClosePopup59(); }));
}

bool UiPanelBehaviour02::Exchange()
{
    // Mode 2 is a one-time reward, identified by its list index; mode 1 covers the other kinds,
    // identified by entry id and limited by the stored counts.
    const int32_t mode = entry->kind == Exchange::ExchangeEntry::kOneTimeKind ? 2 : 1;
    ExchangeCount* record = FindCount(materialMode, entry->id);
    if (entry->kind == kVideoKind)
    {
        // Only limit A is tested for a video, and before the video starts, so a player at the
        // limit is not made to watch one.
        if (entry->limitA >= 1 && Reached(record, entry->limitA))
        {
            MessageBoxManager::ShowMessageKey(CV_LIT(kLimitAKey));
            return false;
        }
        // The callback reads the entry through this pointer when the video ends, so the component
        // and its entry have to last until then.
        UiPanelBehaviour02* self = this;
        auto* watched = cv::Delegate<void()>::FromLambda([self] { self->SendVideoExchange(); });
        auto* notWatched =
            cv::Delegate<void()>::FromLambda([] { MessageBoxManager::ShowMessageKey(CV_LIT(kVideoUnavailableKey)); });
        return AdsHelper::ShowRewarded(watched, notWatched) == AdsHelper::Outcome::Completed;
    }
    // The cost goes in negated, 100 as -100. Videos have returned above and never get here; a
    // false result ends the exchange without a request.
    if (!RewardKinds::Apply(entry->kind, entry->kindName, -entry->cost, true))
        return false;
    if (mode == 1)
    {
        // Limit B replaces limit A instead of adding to it: with B 2, A 1 and a stored count of 1,
        // the exchange goes on.
        if (entry->limitB >= 1)
        {
            if (Reached(record, entry->limitB))
            {
                MessageBoxManager::ShowMessageKey(CV_LIT(kLimitBKey));
                return false;
            }
        }
        else if (entry->limitA >= 1 && Reached(record, entry->limitA))
        {
            MessageBoxManager::ShowMessageKey(CV_LIT(kLimitAKey));
            return false;
        }
    }
    else
    {
        // A one-time reward has its own done flag and does not use the stored counts. The list
        // must still hold a record at the index; a missing one throws.
        OneTimeReward* reward = OneTimeRewardList::get_Instance()->GetAt(entry->callerValue);
        if (reward == nullptr)
            cv::ThrowNullReference();
        if (reward->done)
        {
            MessageBoxManager::ShowMessageKey(CV_LIT(kLimitBKey));
            return false;
        }
    }
    SendExchange(mode);
    // True means the request step was reached, not that the server accepted it; SendExchange
    // reports a failure itself.
    return true;
}

void UiPanelBehaviour02::SendExchange(int32_t mode)
{
    UserValueRecord* request =
        mode == 2 ? UserValueRecord::Make(kOneTimeRequest, {cv::DecimalText(entry->callerValue)})
                  : UserValueRecord::Make(materialMode ? kMaterialRequest : kExchangeRequest, {cv::DecimalText(entry->id)});
    // Index and mode are copied into the callback, so the answer marks the right reward even if
    // the popup has been given another entry meanwhile.
    const int32_t index = entry->callerValue;
    auto* answered = RequestDone::FromLambda([mode, index](UserValueRecord* answer) {
        if (answer == nullptr)
        {
            ShowExchangeFailed();
            return;
        }
        MessageBoxManager::ShowMessageKey(CV_LIT(kDoneKey));
        if (mode == 2)
            OneTimeRewardList::get_Instance()->MarkDone(index);
        ClosePopup59();
    });
    // A false result is reported here at once, whereas a null answer is reported in the callback.
    if (!RequestParams::Build(request, answered))
        ShowExchangeFailed();
}

// Sends the ordinary exchange request with the entry's id; unlike in SendExchange, the answer
// leaves the popup open.
void UiPanelBehaviour02::SendVideoExchange()
{
    UserValueRecord* request = UserValueRecord::Make(kExchangeRequest, {cv::DecimalText(entry->id)});
    auto* answered = RequestDone::FromLambda([](UserValueRecord* answer) {
        if (answer == nullptr)
        {
            ShowExchangeFailed();
            return;
        }
        MessageBoxManager::ShowMessageKey(CV_LIT(kDoneKey));
    });
    if (!RequestParams::Build(request, answered))
        ShowExchangeFailed();
}

void UiPanelBehaviour02::ShowExchangeFailed() { MessageBoxManager::ShowMessageKey(CV_LIT(kFailedKey)); }

void UiPanelBehaviour02::ClosePopup59()
{
    if (PopupManager* popups = PopupManager::GetInstance())
        popups->ClosePopup(kPopupId, false);
}

int32_t UiPanelBehaviour02::StoredCount(bool material, int32_t id)
{
    ExchangeCount* record = FindCount(material, id);
    // -1 keeps "no record" apart from a stored count of 0.
    return record != nullptr ? record->count : -1;
}
}  // namespace Game
