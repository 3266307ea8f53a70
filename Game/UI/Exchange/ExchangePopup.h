#pragma once
// Popup 59, the event screen's confirmation of buying or exchanging one thing (`UiPanelBehaviour02`,
// the name its openers call): what is obtained (a title and a description, or a list of reward
// lines) and what is paid (an amount with its kind's icon, or the store's price text), all read
// from an Exchange::ExchangeEntry. Confirming starts a real-money purchase through the purchase
// service, or exchanges against a currency, a material, a one-time reward or a rewarded video
// within the purchase limits kept in the player's data.
//
//     PopupManager::ShowPopup59(cv::BoxValue(entryId), cv::BoxValue(true));   // "UiPanelBehaviour02.Setup"
//
// The openers' calls: Setup (id, real money: an exchange row when real money, else a step row),
// SetupVariant2 (ignored, store product), SetupVariant3 (index, one-time reward),
// SetupVariant4 (material trade; its id is the caller value). Each only sets the entry and the
// flags; the popup's activation fills it (Refresh).
//
// Layout (the popup's first child): 0 the single view (child 0 its description label), 1 the
// bundle view (child 0 its description label, child 1 the scroll area with its bar, whose child 0
// is the reward grid), 2 the title label, 3 an extra label (always hidden), 4 the price label (its
// child 0 the cost icon, child 1 the real-money mark), 6 the purchase mark. A reward row: child 0
// the icon (its child 0 the frame), child 1 a second sprite, child 2 the amount label, and a child
// kRowBadgeChild that is hidden. Missing rows are added from `lineTemplate` (else a copy of the
// grid's first row); surplus rows are hidden, never destroyed.
//
// Limits: the counts of what was obtained are a JSON list of {"id","count"} in the parameter store
// (kExchangeCountsKey, or kMaterialCountsKey for material trades). A step row's limit B, when at
// least 1, is the only limit; else its limit A. A rewarded video is limited by limit A. A one-time
// reward already done is refused. A refusal shows its message and sends nothing. The exchange is
// request 21 (79 for a material trade, 60 with the record index for a one-time reward); its
// answer shows kDoneKey (a one-time reward is marked done) and closes the popup; a failed request
// shows kFailedKey and leaves it open. A video that is not watched to the end (none available,
// skipped) shows kVideoUnavailableKey and sends nothing.
//
// Real money: a restricted entry (Exchange/PurchaseCounters) shows the total-limit or
// period-limit message and closes; else the purchase service buys entry.key and closes the popup
// when the purchase has ended. Only the store's success, granted by the server, gives anything.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include "Game/UI/Exchange/ExchangeEntry.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class UserValueRecord;
class PurchaseProductRecord;
class OneTimeReward;
class MaterialTrade;

// How often a thing was obtained, as the exchange counts list stores it.
class ExchangeCount final : public System::Object
{
public:
    int32_t id = 0;
    int32_t count = 0;
    CV_CLASS(ExchangeCount, System::Object, CV_SERIALIZED(id, count));
};

// The real-money purchase counters of an exchange row, as the profile keeps them (all −1 and no
// period before a first purchase).
class PurchaseCounter final : public System::Object
{
public:
    int32_t id = 0;
    int32_t totalCount = -1;
    int32_t totalLimit = -1;
    int32_t periodCount = -1;
    int32_t periodLimit = -1;
    bool hasPeriod = false;
    CV_CLASS(PurchaseCounter, System::Object, CV_SERIALIZED(id, totalCount, totalLimit, periodCount, periodLimit, hasPeriod));
};

// The counters by row id: the least store the popup reads, which the profile's purchase records
// fill from the login answer when they land (keeping this interface).
class PurchaseCounters final : public Singleton<PurchaseCounters>
{
public:
    cv::List<PurchaseCounter*>* counters = nullptr;
    PurchaseCounters() : counters(cv::New<cv::List<PurchaseCounter*>>()) {}
    // The counters of the row; a new record of −1 values when it was never bought.
    PurchaseCounter* Get(int32_t id) const;
    // Bought before and a total limit reached, or bought within the running period.
    bool IsPurchaseRestricted(int32_t id) const;
    CV_CLASS(PurchaseCounters, Singleton<PurchaseCounters>, CV_SERIALIZED(counters));
};

class UiPanelBehaviour02 final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 59;
    static constexpr int32_t kExchangeRequest = 21;
    static constexpr int32_t kMaterialRequest = 79;
    static constexpr int32_t kOneTimeRequest = 60;
    // Kind 8 (its name "badge") is paid by watching a rewarded video.
    static constexpr int32_t kVideoKind = 8;
    static constexpr const char16_t kRowBadgeChild[] = u"New";
    static constexpr const char16_t kExchangeCountsKey[] = u"exchange_counts";
    static constexpr const char16_t kMaterialCountsKey[] = u"material_trade_counts";
    static constexpr const char16_t kTotalLimitKey[] = u"exchange_total_limit";
    static constexpr const char16_t kPeriodLimitKey[] = u"exchange_period_limit";
    static constexpr const char16_t kLimitAKey[] = u"exchange_limit_a";
    static constexpr const char16_t kLimitBKey[] = u"exchange_limit_b";
    static constexpr const char16_t kDoneKey[] = u"exchange_done";
    static constexpr const char16_t kFailedKey[] = u"exchange_failed";
    static constexpr const char16_t kVideoUnavailableKey[] = u"exchange_video_unavailable";
    // The cost icons of kinds 1, 2, 6 and 8.
    static constexpr const char16_t kSpriteKind1[] = u"icon_cost_coin";
    static constexpr const char16_t kSpriteKind2[] = u"icon_cost_gem";
    static constexpr const char16_t kSpriteKind6[] = u"icon_cost_reward";
    static constexpr const char16_t kSpriteKind8[] = u"icon_cost_video";

    bool realMoney = false;
    bool materialMode = false;
    VexraEngine::Transform* bundleView = nullptr;
    VexraEngine::Transform* singleView = nullptr;
    NGUI::UILabel* titleLabel = nullptr;
    NGUI::UILabel* extraLabel = nullptr;
    NGUI::UILabel* priceLabel = nullptr;
    VexraEngine::Transform* purchaseMark = nullptr;
    bool bundleLayout = false;
    Exchange::ExchangeEntry* entry = nullptr;
    VexraEngine::GameObject* lineTemplate = nullptr;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Awake();
    void OnEnable() { Refresh(); }
    void ShowEntry(int32_t id, bool realMoneyEntry);
    void ShowStoreProduct(int32_t ignored, PurchaseProductRecord* product);
    void ShowRewardRecord(int32_t index, OneTimeReward* record);
    void ShowMaterialTrade(int32_t recordId, MaterialTrade* record);
    void Refresh();
    void OnConfirm();
    void Purchase();
    // False when the exchange was refused (its message shown) or the video not watched.
    bool Exchange();
    static void ShowExchangeFailed();
    static void ClosePopup59();
    // The count stored for the id under the key (materialMode's list or the exchange list), -1
    // when none is stored.
    static int32_t StoredCount(bool material, int32_t id);
    // The price text and cost icon of the entry.
    static cv::Str PriceText(Exchange::ExchangeEntry* shown);
    static cv::Str CostSprite(int32_t kind);

    CV_CLASS(UiPanelBehaviour02, PopupScreenComponent,
             CV_NONSERIALIZED(realMoney, materialMode, bundleView, singleView, titleLabel, extraLabel, priceLabel,
                              purchaseMark, bundleLayout, entry),
             CV_SERIALIZED(lineTemplate), CV_METHODS(Refresh, OnConfirm));

private:
    void FillRewardGrid();
    void SendExchange(int32_t mode);
    void SendVideoExchange();
};
}  // namespace Game
