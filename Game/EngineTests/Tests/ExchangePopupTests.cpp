// Popup 59 over a built prefab: each source's layout and price, the reward grid growing and hiding
// rows, the exchange limits from the stored counts, the requests of each exchange kind and their
// answers, the rewarded video (limit, no video) and the real-money path through the scripted
// store (restriction, success granted on the answer, cancel granting nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/ExchangeRecords.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/UI/Exchange/ExchangeEntry.h"
#include "Game/UI/Exchange/ExchangePopup.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Store/PurchaseService.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/Purchasing/Purchasing.h"

namespace ExchangePopupTests
{
using Game::UiPanelBehaviour02;

// Requests are kept in the order they were sent, each as its code, a space and its first text,
// such as "21 719101". The list is static and outlives a test, so SetUp empties it before anything
// is opened.
std::vector<std::string>& Sent()
{
    static std::vector<std::string> sent;
    return sent;
}
// Zero means that no handle is held; RecordSender and TearDown both test for it before freeing.
uint32_t g_AnswerHandle = 0;
// The same callback the handle holds, kept as a plain pointer for Answer. It is null until the
// first request of a test, which Answer checks.
Game::RequestDone* g_Answer = nullptr;

// Takes the place of the real sender while a test runs. It notes the request, keeps the callback
// and reports success without invoking it, so the popup stays between request and answer until the
// test calls Answer. Only the latest callback is kept: a second request drops the first one's
// handle.
bool RecordSender(Game::UserValueRecord* record, Game::RequestDone* callback)
{
    Sent().push_back(std::to_string(record->code) + " " + Utf8Of(record->text1));
    // The handle of the previous request is released before the new one is stored, so at most one
    // is held at a time.
    if (g_AnswerHandle != 0)
        cv::FreeHandle(g_AnswerHandle);
    g_AnswerHandle = cv::NewStrongHandle(callback);
    g_Answer = callback;
    return true;
}

// Plays the server's reply to the latest request: a record for success, null for failure. The
// callback is not cleared afterwards, so one request can be answered twice, which the exchange
// kind test uses to see both messages. The assertion ends only this function, not the calling
// test.
void Answer(bool ok)
{
    ASSERT_NE(g_Answer, nullptr);
    Game::RequestDone* answer = g_Answer;
    answer->Invoke(ok ? cv::New<Game::UserValueRecord>(1) : nullptr);
}

cv::Str T(const std::string& text) { return cv::Str(text.c_str()); }

// Fixture that fills the master tables, the scripted store and the sender, then builds one
// inactive popup. A test opens that popup as often as it needs through Open and reads the result
// from the popup's own fields, Sent and LastKey.
class ExchangePopupTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("exchange-popup");
        m_Prefs.NewStart();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 0, false);
        // This balance decides the coin cases: the step rows costing 100 can be paid, the one
        // costing 5000 cannot.
        Game::UserProfile::get_Instance()->SetCurrencyA(1000);
        Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>());
        Game::RequestParams::SetSender(&RecordSender);
        Sent().clear();
        g_Answer = nullptr;
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        // The number of rewards here sets the grid sizes seen later. Bundle 909101 has four
        // rewards and 909102 has one, and the offer's own key5 line comes on top, giving five and
        // two lines. A failed merge is fatal in SetUp, so gtest then skips the test body.
        ASSERT_GT(data->get_RewardBundleTable()->MergeAllJson(T(
                      R"([{"id":909101,"number":9101,"rewardKind1":"coin","rewardAmount1":100,"rewardKind2":"gem","rewardAmount2":5,)"
                      R"("rewardKind3":"coin","rewardAmount3":7,"rewardKind4":"gem","rewardAmount4":9},)"
                      R"({"id":909102,"number":9102,"rewardKind1":"coin","rewardAmount1":1}])")),
                  0);
        // The shop's offer rows (the event table) and step rows, which the shop's lists show and
        // whose ids its clicks hand to the popup.
        ASSERT_GT(data->get_EventTable()->MergeAllJson(T(
                      R"([{"id":929101,"no":9101,"key1":"gems_small","key2":"shop_bundle","value4":909101,)"
                      R"("key5":"gem","value2":50,"value1":120},)"
                      R"({"id":929102,"no":9102,"key1":"gems_large","key2":"shop_bundle","value4":909102,)"
                      R"("key5":"gem","value2":500}])")),
                  0);
        // Step rows paid in the first currency with the limit cases: (A, B).
        ASSERT_GT(data->get_EventStepTable()->MergeAllJson(T(
                      R"([{"id":719101,"no":9101,"key4":"coin","value2":100,"value4":1,"value3":2},)"
                      R"({"id":719102,"no":9102,"key4":"coin","value2":100,"value4":1,"value3":0},)"
                      R"({"id":719103,"no":9103,"key4":"coin","value2":100},)"
                      R"({"id":719104,"no":9104,"key4":"coin","value2":5000},)"
                      R"({"id":719105,"no":9105,"key4":"badge","value2":0,"value4":3},)"
                      R"({"id":719106,"no":9106,"key4":"stamina","value2":3}])")),
                  0);
        // The keys are the step row's id with a suffix, so these two texts belong to row 719101
        // alone.
        Game::Localization::SetOverride(CV_LIT(u"719101_title"), CV_LIT(u"Step one"));
        Game::Localization::SetOverride(CV_LIT(u"719101_desc"), CV_LIT(u"Trade coins"));
        // The scripted store is one shared object, so it is emptied before the two products are
        // set; their ids match key1 of the offer rows, which is how a row finds its price.
        store.Reset();
        store.SetProduct({"gems_small", "$0.99", "USD", true, ""});
        store.SetProduct({"gems_large", "$9.99", "USD", true, ""});
        // The service's store as before any start, whichever test ran first.
        Game::PurchaseService* service = Game::PurchaseService::get_Instance();
        // Without a controller a real-money price reads as empty, which the layout test expects
        // before it calls Initialize.
        service->purchaser->StoreController = nullptr;
        service->purchaser->StoreExtensions = nullptr;
        service->pendingProduct = cv::Str();
        service->completion = nullptr;
        // The outcome is static, so a test that sets Failed or Skipped would otherwise affect the
        // next one.
        Game::AdsHelper::SetNextOutcome(Game::AdsHelper::Outcome::Completed);
        popup = MakePopup();
    }
    void TearDown() override
    {
        // The sender goes first, so nothing can record a new callback while the old one is being
        // released.
        Game::RequestParams::SetSender(nullptr);
        if (g_AnswerHandle != 0)
            cv::FreeHandle(g_AnswerHandle);
        // Zeroed after the release, or the next test's first request would free the same handle
        // again.
        g_AnswerHandle = 0;
        g_Answer = nullptr;
        // The reward records and purchase counters live in singletons to which tests add entries.
        // Left in place, a reached limit or a filler record would carry over and shift the indexes
        // or block a purchase in a later test.
        Game::OneTimeRewardList::get_Instance()->records->Clear();
        Game::PurchaseCounters::get_Instance()->counters->Clear();
        Game::MasterDataRegistry::get_Instance()->get_EventTable()->Clear();
        Game::MasterDataRegistry::get_Instance()->get_EventStepTable()->Clear();
        Game::AdsHelper::SetNextOutcome(Game::AdsHelper::Outcome::Completed);
        Game::Localization::ClearOverrides();
        store.Reset();
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
    }
    // The object is returned so that a label can itself be a parent, as Price is for its icon and
    // mark.
    static VexraEngine::GameObject* Label(VexraEngine::Transform* at, const char* name)
    {
        VexraEngine::GameObject* made = MakeSceneChild(at, name);
        made->AddComponent<NGUI::UILabel>();
        return made;
    }
    // Builds the hierarchy the popup works on. The order of children matters: the tests reach the
    // price's icon as child 0 and its mark as child 1, a row's amount as child 2 and the single
    // view's text as child 0. Adding or moving a child here shifts those indexes.
    UiPanelBehaviour02* MakePopup()
    {
        root = MakeSceneChild(nullptr, "Popup59");
        // The root is switched off before the component is attached and stays off until Open has
        // delivered a call, so the popup is not enabled without data.
        root->SetActive(false);
        VexraEngine::Transform* body = MakeSceneChild(root->get_transform(), "Body")->get_transform();
        Label(MakeSceneChild(body, "Single")->get_transform(), "Text");
        VexraEngine::Transform* bundle = MakeSceneChild(body, "Bundle")->get_transform();
        Label(bundle, "Text");
        VexraEngine::Transform* scroll = MakeSceneChild(bundle, "Scroll")->get_transform();
        VexraEngine::GameObject* grid = MakeSceneChild(scroll, "Grid");
        grid->AddComponent<NGUI::UIGrid>();
        // The grid starts with this single row; the remaining rows of a longer list are added by
        // the popup, which the layout test counts through gridAt.
        VexraEngine::Transform* row = MakeSceneChild(grid->get_transform(), "Row")->get_transform();
        VexraEngine::GameObject* icon = MakeSceneChild(row, "Icon");
        icon->AddComponent<NGUI::UISprite>();
        MakeSceneChild(icon->get_transform(), "Frame")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(row, "Second")->AddComponent<NGUI::UISprite>();
        Label(row, "Amount");
        MakeSceneChild(row, "New");
        Label(body, "Title");
        Label(body, "Extra");
        VexraEngine::Transform* price = Label(body, "Price")->get_transform();
        MakeSceneChild(price, "Icon")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(price, "Mark");
        MakeSceneChild(body, "Confirm");
        MakeSceneChild(body, "PurchaseMark");
        gridAt = grid->get_transform();
        return root->AddComponent<UiPanelBehaviour02>();
    }
    // Runs an opener's call and activates the popup, as the openers do.
    void Open(const char16_t* call, std::initializer_list<System::Object*> args)
    {
        // One popup is opened several times in a test, so it is switched off first; otherwise the
        // final SetActive would change nothing and the popup would keep the earlier content.
        root->SetActive(false);
        auto* array = cv::Array<System::Object*>::New(static_cast<int32_t>(args.size()));
        int32_t i = 0;
        for (System::Object* arg : args)
            (*array)[i++] = arg;
        // The call arrives while the popup is still off, so its arguments are in place when it is
        // activated below. The name picks the kind of source: Setup for table rows, the variants
        // for products, rewards and trades.
        popup->ReceiveCall(cv::Str(cv::NewString(call, static_cast<int32_t>(std::char_traits<char16_t>::length(call)))), array);
        root->SetActive(true);
    }
    std::string Price() { return Utf8Of(popup->priceLabel->get_text()); }
    // Relies on the icon being the first child of the price label, as MakePopup builds it.
    std::string PriceIcon()
    {
        return Utf8Of(popup->priceLabel->get_transform()->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName());
    }
    // Reads the object's own flag only, so a child of a hidden parent can still count as shown.
    bool Shown(VexraEngine::Transform* at) { return at->get_gameObject()->get_activeSelf(); }
    // The text is stored as given, without being parsed here, which lets a case store a damaged
    // list.
    void StoreCounts(const char16_t* key, const std::string& json)
    {
        Game::ParameterStore::SetChecked(cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key)))), T(json));
    }
    std::string LastKey() { return Utf8Of(Game::MessageBoxManager::LastKey()); }
    // Puts a neutral key in place, so a message left by an earlier step cannot pass for the one a
    // later step expects.
    void ResetKey() { Game::MessageBoxManager::ShowMessageKey(CV_LIT(u"-")); }

    GamePrefsFolder m_Prefs;
    // Bound when the fixture object is constructed, so it is usable from the first line of SetUp.
    purchasing::ScriptedStore& store = purchasing::ScriptedStore::Get();
    VexraEngine::GameObject* root = nullptr;
    VexraEngine::Transform* gridAt = nullptr;
    UiPanelBehaviour02* popup = nullptr;
};

TEST_F(ExchangePopupTest, EachSourceShowsItsLayoutAndPrice)
{
    // A step row: the single layout, its localised title and description, the cost with its icon.
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(719101), cv::BoxValue(false)});
    EXPECT_TRUE(Shown(popup->singleView));
    EXPECT_FALSE(Shown(popup->bundleView));
    EXPECT_FALSE(popup->extraLabel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(popup->titleLabel->get_text()), "Step one");
    EXPECT_EQ(Utf8Of(popup->singleView->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "Trade coins");
    // Number and icon both come from the step row: value2 gives 100 and key4 gives the coin icon.
    EXPECT_EQ(Price() + " " + PriceIcon(), "100 icon_cost_coin");
    EXPECT_FALSE(Shown(popup->purchaseMark));

    // Kinds without a price of their own (stamina is 4) show neither text nor icon.
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(719106), cv::BoxValue(false)});
    // The separator keeps two empty parts visible: a bare "|" means that neither text nor icon
    // name was set.
    EXPECT_EQ(Price() + "|" + PriceIcon(), "|");

    // A real-money bundle row: the price from the store (empty before it starts), the marks shown.
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(929101), cv::BoxValue(true)});
    EXPECT_TRUE(Shown(popup->bundleView));
    EXPECT_FALSE(Shown(popup->singleView));
    EXPECT_EQ(Price(), "");
    auto* ids = cv::New<cv::List<cv::Str>>();
    ids->Add(CV_LIT(u"gems_small"));
    ids->Add(CV_LIT(u"gems_large"));
    // Starting the store does not by itself refresh an open popup here; the row is opened again
    // below to show its price.
    Game::PurchaseService::get_Instance()->Initialize(ids);
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(929101), cv::BoxValue(true)});
    // Only the price text is filled; the icon name stays empty because the store's string already
    // carries its currency.
    EXPECT_EQ(Price() + "|" + PriceIcon(), "$0.99|");
    EXPECT_TRUE(Shown(popup->purchaseMark));
    EXPECT_TRUE(Shown(popup->priceLabel->get_transform()->GetChild(1)));
    // Five lines on a grid of one row: four rows are added, each filled, the badge hidden.
    ASSERT_EQ(gridAt->get_childCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(Shown(gridAt->GetChild(i))) << i;
        EXPECT_FALSE(Shown(gridAt->GetChild(i)->Find(CV_LIT(u"New")))) << i;
    }
    // Row 0 holds the offer's own key5 line, so row 1 is the first reward of bundle 909101, which
    // is 100 coins.
    EXPECT_EQ(Utf8Of(gridAt->GetChild(1)->GetChild(2)->GetComponent<NGUI::UILabel>()->get_text()), "100");
    // Two lines: the surplus rows are hidden, not destroyed.
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(929102), cv::BoxValue(true)});
    ASSERT_EQ(gridAt->get_childCount(), 5);
    // Each flag turns into "1" or "0", so "100" says that row 1 is still shown while rows 2 and 4
    // are hidden.
    EXPECT_EQ(std::to_string(Shown(gridAt->GetChild(1))) + std::to_string(Shown(gridAt->GetChild(2))) +
                  std::to_string(Shown(gridAt->GetChild(4))),
              "100");
    EXPECT_EQ(Price(), "$9.99");

    // A store product, a one-time reward and a material trade.
    auto* product = cv::New<Game::PurchaseProductRecord>();
    // The product id is not a store id. The row merged next links the two: its key7 matches this
    // id and its key1 names gems_large, from which the price of $9.99 comes.
    product->productId = CV_LIT(u"product_new");
    ASSERT_GT(Game::MasterDataRegistry::get_Instance()->get_EventTable()->MergeAllJson(
                  T(R"([{"id":929103,"no":9103,"key1":"gems_large","key7":"product_new"}])")),
              0);
    Open(u"UiPanelBehaviour02.SetupVariant2", {cv::BoxValue(0), product});
    EXPECT_TRUE(Shown(popup->singleView));
    EXPECT_EQ(Price(), "$9.99");
    auto* reward = cv::New<Game::OneTimeReward>();
    reward->key = CV_LIT(u"31");
    // For a one-time reward this amount is what the popup shows as the price.
    reward->amount = 40;
    Open(u"UiPanelBehaviour02.SetupVariant3", {cv::BoxValue(0), reward});
    EXPECT_EQ(Price() + " " + PriceIcon(), "40 icon_cost_reward");
    EXPECT_FALSE(Shown(popup->purchaseMark));
    // Each field surfaces in one place: the cost of 15 as the price, the amount of 2 as "x2" in
    // the title, and the id as the entry's callerValue.
    auto* trade = cv::New<Game::MaterialTrade>();
    trade->id = 12;
    trade->kindName = CV_LIT(u"stamina");
    trade->cost = 15;
    trade->amount = 2;
    Game::Localization::SetOverride(CV_LIT(u"currency_title"), CV_LIT(u"Stamina"));
    Open(u"UiPanelBehaviour02.SetupVariant4", {trade});
    // The icon is the gem although the trade's kind is stamina: the kind names what is received,
    // not what is paid.
    EXPECT_EQ(Price() + " " + PriceIcon(), "15 icon_cost_gem");
    EXPECT_EQ(Utf8Of(popup->titleLabel->get_text()), "Stamina x2");
    EXPECT_EQ(popup->entry->callerValue, 12);
    EXPECT_TRUE(popup->materialMode);
}

TEST_F(ExchangePopupTest, TheStoredCountsBlockAnExchangeAtItsLimit)
{
    struct Case
    {
        int32_t row;
        const char* counts;
        const char* expected;  // the message key, or the request sent
    };
    // In a step row value4 acts as limit A and value3 as limit B, with zero or absence meaning no
    // limit. When B is set it decides alone: row 719101 has A 1 and B 2, so a count of 1 still
    // goes through and 2 is refused. With B at 0, as in row 719102, A applies and a count of 1 is
    // enough to refuse.
    const Case cases[] = {
        {719101, R"([{"id":719101,"count":1}])", "21 719101"},            // limit B 2 only: 1 does not block
        {719101, R"([{"id":719101,"count":2}])", "exchange_limit_b"},
        {719102, R"([{"id":719102,"count":1}])", "exchange_limit_a"},     // no limit B: limit A 1
        {719102, R"([{"id":5,"count":9}])", "21 719102"},                 // no record, no count
        {719103, R"([{"id":719103,"count":50}])", "21 719103"},           // no limits
        {719104, "[]", "msg_coin_insufficient"},                          // 5000 of 1000
        {719101, "not a list", "21 719101"},                              // a damaged list reads as none
    };
    for (const Case& c : cases)
    {
        // Both traces are reset for each case, so what is read after the confirm can only come
        // from that case.
        Sent().clear();
        ResetKey();
        StoreCounts(UiPanelBehaviour02::kExchangeCountsKey, c.counts);
        Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(c.row), cv::BoxValue(false)});
        popup->OnConfirm();
        // A refusal sends nothing, so an empty list means the message key holds the result;
        // otherwise the first request does.
        const std::string got = Sent().empty() ? LastKey() : Sent()[0];
        EXPECT_EQ(got, c.expected) << c.row << " " << c.counts;
    }
}

TEST_F(ExchangePopupTest, EachExchangeKindSendsItsRequestAndTheAnswerEndsIt)
{
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(719103), cv::BoxValue(false)});
    popup->OnConfirm();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], "21 719103");
    // A failure only shows its message and leaves the callback usable, so the same request can
    // then be answered with success.
    Answer(false);
    EXPECT_EQ(LastKey(), "exchange_failed");
    Answer(true);
    EXPECT_EQ(LastKey(), "exchange_done");

    // A one-time reward: request 60 with its index, marked done on the answer, refused after.
    Game::OneTimeRewardList* rewards = Game::OneTimeRewardList::get_Instance();
    // A filler at index 0, so that the reward under test sits at index 1 and the request "60 1"
    // proves the index was passed on.
    rewards->records->Add(cv::New<Game::OneTimeReward>());
    auto* reward = cv::New<Game::OneTimeReward>();
    reward->key = CV_LIT(u"31");
    // The amount is this kind's price, so zero keeps the balance out of the outcome.
    reward->amount = 0;
    rewards->records->Add(reward);
    Open(u"UiPanelBehaviour02.SetupVariant3", {cv::BoxValue(1), reward});
    popup->OnConfirm();
    EXPECT_EQ(Sent().back(), "60 1");
    Answer(true);
    EXPECT_TRUE(reward->done);
    // The popup was not reopened, so the refusal comes from the done flag being read at confirm
    // time. The total stays at two requests, the step row's and this reward's.
    popup->OnConfirm();
    EXPECT_EQ(LastKey(), "exchange_limit_b");
    EXPECT_EQ(Sent().size(), 2u);

    // A material trade: request 79, limited by the material counts (none here).
    auto* trade = cv::New<Game::MaterialTrade>();
    trade->id = 12;
    trade->kindName = CV_LIT(u"gem");
    // Free of charge, so only the counts could stop the trade.
    trade->cost = 0;
    Open(u"UiPanelBehaviour02.SetupVariant4", {trade});
    popup->OnConfirm();
    // The number after the code is the trade's own id, unlike the one-time reward, which sends its
    // list index.
    EXPECT_EQ(Sent().back(), "79 12");
}

TEST_F(ExchangePopupTest, ARewardedVideoIsLimitedAndWithoutAVideoEndsInANotice)
{
    // A running total that other tests may have raised, so it is compared with its value at the
    // start.
    const int32_t shown = Game::AdsHelper::ShownCount();
    // Three uses meet the row's value4 of 3, so the limit applies before a video is started, as
    // the unchanged count shows.
    StoreCounts(UiPanelBehaviour02::kExchangeCountsKey, R"([{"id":719105,"count":3}])");
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(719105), cv::BoxValue(false)});
    // The row's key4 of "badge" is what makes this the video kind.
    ASSERT_EQ(popup->entry->kind, UiPanelBehaviour02::kVideoKind);
    EXPECT_EQ(Price() + " " + PriceIcon(), "0 icon_cost_video");
    // Exchange is called directly instead of OnConfirm because its return value tells whether the
    // exchange went ahead.
    EXPECT_FALSE(popup->Exchange());
    EXPECT_EQ(LastKey(), "exchange_limit_a");
    EXPECT_EQ(Game::AdsHelper::ShownCount(), shown);

    // One below the limit, so the outcome of the video now decides.
    StoreCounts(UiPanelBehaviour02::kExchangeCountsKey, R"([{"id":719105,"count":2}])");
    for (auto outcome : {Game::AdsHelper::Outcome::Failed, Game::AdsHelper::Outcome::Skipped})
    {
        // Reset inside the loop, or the second pass would accept the notice left by the first.
        ResetKey();
        Game::AdsHelper::SetNextOutcome(outcome);
        EXPECT_FALSE(popup->Exchange());
        EXPECT_EQ(LastKey(), "exchange_video_unavailable");
    }
    EXPECT_TRUE(Sent().empty());
    Game::AdsHelper::SetNextOutcome(Game::AdsHelper::Outcome::Completed);
    // A completed video leads to the same request 21 as a step row paid with coins, with the row's
    // id.
    EXPECT_TRUE(popup->Exchange());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], "21 719105");
    Answer(true);
    EXPECT_EQ(LastKey(), "exchange_done");
}

TEST_F(ExchangePopupTest, APurchaseGrantsOnlyOnItsSuccessAndARestrictedEntryIsRefused)
{
    auto* ids = cv::New<cv::List<cv::Str>>();
    ids->Add(CV_LIT(u"gems_small"));
    ids->Add(CV_LIT(u"gems_large"));
    Game::PurchaseService* service = Game::PurchaseService::get_Instance();
    service->pendingProduct = cv::Str();
    service->Initialize(ids);
    // The count belongs to a singleton and may already be above zero, so the checks below compare
    // differences.
    const int32_t granted = service->grantedCount;

    // The stand-in cancels: nothing is sent or granted.
    store.SetPurchaseOutcome("gems_large", purchasing::Outcome::Cancel);
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(929102), cv::BoxValue(true)});
    popup->OnConfirm();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(service->grantedCount, granted);
    // Checked as fatal because back() on an empty vector is undefined. The store lists cancelled
    // attempts as well, which is what shows that the purchase was really tried.
    ASSERT_FALSE(store.Purchases().empty());
    EXPECT_EQ(store.Purchases().back().outcome, purchasing::Outcome::Cancel);

    // A success: the receipt goes to the server, the grant comes with its answer.
    Open(u"UiPanelBehaviour02.Setup", {cv::BoxValue(929101), cv::BoxValue(true)});
    popup->OnConfirm();
    // No outcome is scripted for gems_small, so the store's default applies, and the request shows
    // that it is a success.
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], "22 gems_small");
    // The purchase itself grants nothing; the count rises only after Answer delivers the server's
    // record below.
    EXPECT_EQ(service->grantedCount, granted);
    Answer(true);
    EXPECT_EQ(service->grantedCount, granted + 1);

    // A total limit reached: its message, no purchase.
    auto* counter = cv::New<Game::PurchaseCounter>();
    // The counter is tied to the offer row by its id and stands at one of one. It is added while
    // the popup is open, so the limit must be looked up on confirm and not when the popup opened.
    counter->id = 929101;
    counter->totalCount = 1;
    counter->totalLimit = 1;
    Game::PurchaseCounters::get_Instance()->counters->Add(counter);
    // Taken before the confirm, so an unchanged size proves that the store was not even asked.
    const size_t purchases = store.Purchases().size();
    popup->OnConfirm();
    EXPECT_EQ(LastKey(), "exchange_total_limit");
    EXPECT_EQ(store.Purchases().size(), purchases);
}
}  // namespace ExchangePopupTests
