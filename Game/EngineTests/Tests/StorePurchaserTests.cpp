// The store listener over the scripted store: the price texts and currency codes with their
// fall-backs (before initialisation, an unknown product, a store whose reads fail), readiness,
// the initialising flag, the busy indicator on failures, restore by platform; and the purchase
// service: a success granted only on the server's answer, a cancel that grants nothing, refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/UI/Store/PurchaseService.h"
#include "Game/UI/Store/StorePurchaser.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Purchasing/Purchasing.h"

namespace StorePurchaserTests
{
using Game::PurchaseService;
using Game::StorePurchaser;

// One line for each request the sender was given, as "code text1 text2". The list is a
// function-local static shared by the whole test program, so SetUp has to clear it.
std::vector<std::string>& Sent()
{
    static std::vector<std::string> sent;
    return sent;
}
// The strong handle on the callback of the last request, with 0 for none. HoldingSender frees the
// old handle before it stores a new one, and TearDown frees the last.
uint32_t& PendingAnswer()
{
    static uint32_t handle = 0;
    return handle;
}
// The same callback as a plain pointer, for the tests to invoke. It may be used only while the
// handle in PendingAnswer holds the callback. SetUp nulls it, so a value that is not null shows
// that the sender ran in this test.
Game::RequestDone* g_Answer = nullptr;

// Takes the place of the server connection: it notes the request and keeps the callback without
// calling it. The test can then look at the state between the store's success and the server's
// answer, and gives that answer itself through g_Answer.
bool HoldingSender(Game::UserValueRecord* record, Game::RequestDone* callback)
{
    Sent().push_back(std::to_string(record->code) + " " + Utf8Of(record->text1) + " " + Utf8Of(record->text2));
    if (PendingAnswer() != 0)
        cv::FreeHandle(PendingAnswer());
    // The handle keeps the callback from being collected after StartPurchase has returned and
    // before the test invokes it.
    PendingAnswer() = cv::NewStrongHandle(callback);
    g_Answer = callback;
    return true;
}

class StorePurchaserTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The scripted store is one shared object, so products, outcomes and failure switches set
        // by an earlier test are dropped before the products are given.
        store.Reset();
        store.SetProduct({"gems_small", "$0.99", "USD", true, ""});
        store.SetProduct({"gems_large", "12,00 €", "EUR", true, ""});
        // The fourth value is false here and true for the other two: this product is known and has
        // a price, but buying it fails.
        store.SetProduct({"sold_out", "$5.00", "USD", false, ""});
        Sent().clear();
        g_Answer = nullptr;
        scene = cv::New<Game::GameSceneManager>();
        m_Scene = cv::NewStrongHandle(scene);
        // The code under test reaches the scene manager through the instance, so what it does to
        // the busy indicator can be read from `scene`.
        Game::GameSceneManager::SetInstance(scene);
        purchaser = cv::New<StorePurchaser>();
        m_Purchaser = cv::NewStrongHandle(purchaser);
    }
    // The sender and the scene instance are unhooked before the handles are freed, so neither
    // global points at an object that may already be collected. The base fixture goes last.
    void TearDown() override
    {
        Game::RequestParams::SetSender(nullptr);
        Game::GameSceneManager::SetInstance(nullptr);
        if (PendingAnswer() != 0)
            cv::FreeHandle(PendingAnswer());
        // The handle is a static that outlives the test. Left at its old value, it would be freed
        // a second time by the next request or TearDown.
        PendingAnswer() = 0;
        cv::FreeHandle(m_Scene);
        cv::FreeHandle(m_Purchaser);
        store.Reset();
        BindingsTest::TearDown();
    }
    // Asks the store to initialise with this listener and the three product ids. It can be called
    // again on the same listener, as after a failed start.
    void Start(StorePurchaser* listener)
    {
        purchasing::Initialize(listener->GetListener(), {{"gems_small"}, {"gems_large"}, {"sold_out"}});
    }
    // A fresh service (its own purchaser) started over the scripted store.
    PurchaseService* StartService()
    {
        // The service is a shared instance, so a product or completion left waiting by an earlier
        // test is cleared first; a purchase still waiting would make the next StartPurchase
        // refuse.
        PurchaseService* service = PurchaseService::get_Instance();
        service->pendingProduct = cv::Str();
        service->completion = nullptr;
        service->Initialize(cv::New<cv::List<cv::Str>>());
        auto* ids = cv::New<cv::List<cv::Str>>();
        for (const char* id : {"gems_small", "gems_large", "sold_out"})
            ids->Add(cv::Str(id));
        service->Initialize(ids);
        return service;
    }
    purchasing::ScriptedStore& store = purchasing::ScriptedStore::Get();
    Game::GameSceneManager* scene = nullptr;
    StorePurchaser* purchaser = nullptr;
    uint32_t m_Scene = 0, m_Purchaser = 0;
};

TEST_F(StorePurchaserTest, PriceTextsAndCurrencyCodesFallBackToTheEmptyText)
{
    EXPECT_FALSE(purchaser->IsInitialized());
    EXPECT_EQ(Utf8Of(purchaser->GetPriceText(CV_LIT(u"gems_small"))), "");
    EXPECT_EQ(Utf8Of(purchaser->GetCurrencyCode(CV_LIT(u"gems_small"))), "");
    // The platform is one that restores, so the count of 0 comes from the store not being ready
    // yet.
    purchaser->RestorePurchasesOn(StorePurchaser::kIPhonePlayer);
    EXPECT_EQ(store.RestoreCount(), 0);

    // Set by hand, so that the check after Start shows that a successful start clears it.
    PurchaseService::get_Instance()->set_Initializing(true);
    Start(purchaser);
    ASSERT_TRUE(purchaser->IsInitialized());
    EXPECT_FALSE(PurchaseService::get_Instance()->get_Initializing());
    EXPECT_EQ(Utf8Of(purchaser->GetPriceText(CV_LIT(u"gems_large"))), "12,00 €");
    EXPECT_EQ(Utf8Of(purchaser->GetCurrencyCode(CV_LIT(u"gems_large"))), "EUR");
    EXPECT_EQ(Utf8Of(purchaser->GetPriceText(CV_LIT(u"unknown"))), "");
    EXPECT_EQ(Utf8Of(purchaser->GetPriceText(cv::Str())), "");
    // The package throws while its reads fail: the listener swallows it.
    store.SetReadsFail(true);
    EXPECT_EQ(Utf8Of(purchaser->GetPriceText(CV_LIT(u"gems_small"))), "");
    EXPECT_EQ(Utf8Of(purchaser->GetCurrencyCode(CV_LIT(u"gems_small"))), "");
    store.SetReadsFail(false);
    // The same product gives its price again once reads work, so the empty text of the failed read
    // was not kept.
    EXPECT_EQ(Utf8Of(purchaser->GetPriceText(CV_LIT(u"gems_small"))), "$0.99");
}

TEST_F(StorePurchaserTest, FailuresHideTheBusyIndicatorAndRestoreRunsOnTheApplePlatformsOnly)
{
    // The flag and the indicator are both turned on by hand, so the checks below show that the
    // failed start turns them off.
    PurchaseService::get_Instance()->set_Initializing(true);
    scene->SetLoadingVisible(true);
    store.SetInitializeFailure(true);
    Start(purchaser);
    EXPECT_FALSE(purchaser->IsInitialized());
    EXPECT_FALSE(scene->IsLoadingVisible());
    EXPECT_FALSE(PurchaseService::get_Instance()->get_Initializing());

    store.SetInitializeFailure(false);
    Start(purchaser);
    scene->SetLoadingVisible(true);
    // Goes straight to the store's controller, because the service would refuse this product
    // before asking the store. The failure therefore comes from the store and reaches the
    // listener.
    purchaser->StoreController->InitiatePurchase("sold_out");
    EXPECT_FALSE(scene->IsLoadingVisible());

    // The counter is static and runs on from test to test, so only its growth is compared.
    const int32_t before = StorePurchaser::RestoreRequests();
    // The purchaser is initialised by now, so the platform alone keeps these four from restoring.
    for (int32_t platform : {0, 2, 11, 13})
        purchaser->RestorePurchasesOn(platform);
    EXPECT_EQ(store.RestoreCount(), 0);
    purchaser->RestorePurchasesOn(StorePurchaser::kIPhonePlayer);
    purchaser->RestorePurchasesOn(StorePurchaser::kOsxPlayer);
    EXPECT_EQ(store.RestoreCount(), 2);
    EXPECT_EQ(StorePurchaser::RestoreRequests() - before, 2);
}

// The completion counter traces the test: 1 after the cancel, 2 after the refusal while a purchase
// waits, 3 after the server's answer, and 5 after the two refused products. The purchase started
// with a null completion adds nothing.
TEST_F(StorePurchaserTest, APurchaseGrantsOnlyOnTheServersAnswerToItsSuccess)
{
    Game::RequestParams::SetSender(&HoldingSender);
    PurchaseService* service = StartService();
    ASSERT_TRUE(service->purchaser->IsInitialized());
    EXPECT_EQ(Utf8Of(service->GetPriceText(CV_LIT(u"gems_small"))), "$0.99");
    int32_t done = 0;
    auto* onDone = cv::Delegate<void()>::FromLambda([&done] { ++done; });
    // The service outlives the test, so grants are measured from this starting value.
    const int32_t granted = service->grantedCount;

    store.SetPurchaseOutcome("gems_large", purchasing::Outcome::Cancel);
    // The result is true because the store was asked. The cancel still runs the completion and
    // hides the indicator, but sends no request and grants nothing.
    EXPECT_TRUE(service->StartPurchase(CV_LIT(u"gems_large"), onDone));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(service->grantedCount, granted);
    EXPECT_FALSE(scene->IsLoadingVisible());

    EXPECT_TRUE(service->StartPurchase(CV_LIT(u"gems_small"), onDone));
    ASSERT_EQ(Sent().size(), 1u);
    // The cancelled purchase was the store's first, so this one carries transaction 2.
    EXPECT_EQ(Sent()[0], "22 gems_small transaction-2");
    EXPECT_EQ(done, 1) << "not before the server's answer";
    EXPECT_TRUE(scene->IsLoadingVisible());
    // A second purchase while the first waits is refused at once.
    EXPECT_FALSE(service->StartPurchase(CV_LIT(u"gems_large"), onDone));
    EXPECT_EQ(done, 2);
    ASSERT_NE(g_Answer, nullptr);
    // Stands for the server's answer. Only now do the completion and the grant follow, and the
    // indicator goes.
    g_Answer->Invoke(cv::New<Game::UserValueRecord>(Game::PurchaseService::kReceiptRequest));
    EXPECT_EQ(done, 3);
    EXPECT_EQ(service->grantedCount, granted + 1);
    EXPECT_FALSE(scene->IsLoadingVisible());
    // Confirmed: the product can be bought again.
    EXPECT_TRUE(service->StartPurchase(CV_LIT(u"gems_small"), nullptr));
    EXPECT_EQ(Sent().size(), 2u);
    // Answers the last purchase with no record, before the refusals below are tried.
    g_Answer->Invoke(nullptr);

    // Refused before the store is asked: unknown and unavailable products.
    EXPECT_FALSE(service->StartPurchase(CV_LIT(u"nothing"), onDone));
    EXPECT_FALSE(service->StartPurchase(CV_LIT(u"sold_out"), onDone));
    EXPECT_EQ(done, 5);
    // The cancelled purchase and the two of gems_small; the three refused calls never reached the
    // store.
    EXPECT_EQ(store.Purchases().size(), 3u);
}
}  // namespace StorePurchaserTests
