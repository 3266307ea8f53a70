// The scripted store: initialisation and its failures, each purchase outcome through the
// listener, a pending purchase until confirmed, failing reads, restore, and a retired store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/Purchasing/Purchasing.h"

namespace
{
using namespace purchasing;

// Records each callback as one text in call order, so that a test compares the whole history at
// once. Reasons are written as their enum numbers: a cancelled purchase of gems_large reads
// "failed gems_large 4".
class RecordingListener final : public IStoreListener
{
public:
    void OnInitialized(IStoreController* c, IExtensionProvider* e) override
    {
        controller = c;
        extensions = e;
        events.push_back("initialized");
    }
    void OnInitializeFailed(InitializationFailureReason reason) override
    {
        events.push_back("init failed " + std::to_string(static_cast<int>(reason)));
    }
    ProcessingResult ProcessPurchase(Product* product) override
    {
        events.push_back("bought " + product->definition().id);
        return result;
    }
    void OnPurchaseFailed(Product* product, PurchaseFailureReason reason) override
    {
        // The product is null when the id is not in the session's catalogue; "-" stands in for its
        // id.
        events.push_back("failed " + (product != nullptr ? product->definition().id : std::string("-")) + " " +
                         std::to_string(static_cast<int>(reason)));
    }
    IStoreController* controller = nullptr;
    IExtensionProvider* extensions = nullptr;
    // The answer to every purchase and restored product until a test changes it.
    ProcessingResult result = ProcessingResult::Complete;
    std::vector<std::string> events;
};

// Gives each test a freshly scripted store with two products on sale and one, "retired", that is
// in the catalogue but cannot be bought. The store is shared by the whole process, so it is reset
// before and after each test; the first reset also retires sessions whose listeners went with
// earlier tests.
class PurchasingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.Reset();
        store.SetProduct({"gems_small", "$0.99", "USD", true, "Gems"});
        store.SetProduct({"gems_large", "$9.99", "USD", true, "More gems"});
        store.SetProduct({"retired", "$1.99", "USD", false, ""});
    }
    void TearDown() override { store.Reset(); }
    void Start()
    {
        // The fourth id is deliberately missing from the catalogue, to show that unknown products
        // are dropped without failing the start.
        Initialize(&listener, {{"gems_small"}, {"gems_large"}, {"retired"}, {"not_in_store"}});
        ASSERT_NE(listener.controller, nullptr);
    }
    ScriptedStore& store = ScriptedStore::Get();
    RecordingListener listener;
};

TEST_F(PurchasingTest, InitialisationHandsOverTheCatalogueOfTheKnownProductsOrFails)
{
    Start();
    ProductCollection& products = listener.controller->products();
    // Three of the four ids asked for: the unavailable product is still listed, the unknown one is
    // not.
    EXPECT_EQ(products.all().size(), 3u);
    EXPECT_EQ(products.WithID("gems_large")->metadata().localizedPriceString, "$9.99");
    EXPECT_EQ(products.WithID("gems_small")->metadata().isoCurrencyCode, "USD");
    EXPECT_EQ(products.WithID("not_in_store"), nullptr);
    EXPECT_NE(listener.extensions->GetPlatformStoreExtensions(), nullptr);

    // A second listener keeps the failures apart from the successful start above.
    RecordingListener failing;
    store.SetInitializeFailure(true, InitializationFailureReason::AppNotKnown);
    Initialize(&failing, {{"gems_small"}});
    store.SetInitializeFailure(false);
    // With the scripted failure off, the empty match alone causes the failure, giving reason 1
    // after the scripted 2.
    Initialize(&failing, {{"unknown"}});
    EXPECT_EQ(failing.events, (std::vector<std::string>{"init failed 2", "init failed 1"}));
    EXPECT_EQ(failing.controller, nullptr);
    Initialize(nullptr, {{"gems_small"}});
    // The successful start and the two failures make 3; the call with a null listener returns
    // before it is counted.
    EXPECT_EQ(store.InitializeCount(), 3);
}

TEST_F(PurchasingTest, EachPurchaseEndsAsItsScriptSays)
{
    Start();
    store.SetPurchaseOutcome("gems_large", Outcome::Cancel);
    store.SetPurchaseOutcome("gems_small", Outcome::Failure, PurchaseFailureReason::SignatureInvalid);
    listener.controller->InitiatePurchase("gems_large");
    listener.controller->InitiatePurchase("gems_small");
    // The newer script replaces the failure, so the same product now succeeds in the same session.
    store.SetPurchaseOutcome("gems_small", Outcome::Success);
    listener.controller->InitiatePurchase("gems_small");
    listener.controller->InitiatePurchase("retired");
    // An unknown id gives the same reason, 2, as an unavailable product, but with a null product.
    listener.controller->InitiatePurchase("nothing");
    EXPECT_EQ(listener.events, (std::vector<std::string>{"initialized", "failed gems_large 4", "failed gems_small 3",
                                                         "bought gems_small", "failed retired 2", "failed - 2"}));
    // Failed attempts are logged as well, including those for "retired" and "nothing"; index 2 is
    // the purchase made after the script was changed.
    ASSERT_EQ(store.Purchases().size(), 5u);
    EXPECT_EQ(store.Purchases()[0].outcome, Outcome::Cancel);
    EXPECT_EQ(store.Purchases()[2].outcome, Outcome::Success);
    EXPECT_FALSE(listener.controller->products().WithID("gems_small")->receipt().empty());
}

TEST_F(PurchasingTest, APendingPurchaseBlocksTheProductUntilConfirmed)
{
    Start();
    listener.result = ProcessingResult::Pending;
    listener.controller->InitiatePurchase("gems_small");
    // Refused with reason 1 without reaching ProcessPurchase, hence no second "bought" before the
    // confirmation.
    listener.controller->InitiatePurchase("gems_small");
    listener.controller->ConfirmPendingPurchase(listener.controller->products().WithID("gems_small"));
    // Complete makes the last purchase leave nothing pending.
    listener.result = ProcessingResult::Complete;
    listener.controller->InitiatePurchase("gems_small");
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"initialized", "bought gems_small", "failed gems_small 1", "bought gems_small"}));
}

TEST_F(PurchasingTest, FailingReadsThrowAndRestoreHandsBackTheScriptedProducts)
{
    Start();
    // Looking a product up reads no metadata; only the metadata call throws.
    Product* product = listener.controller->products().WithID("gems_small");
    store.SetReadsFail(true);
    EXPECT_THROW(product->metadata(), StoreError);
    store.SetReadsFail(false);

    IPlatformStoreExtensions* platform = listener.extensions->GetPlatformStoreExtensions();
    // "unknown" is passed over and the restore still reports true.
    store.SetRestore(true, {"gems_large", "unknown"});
    std::vector<bool> outcomes;
    platform->RestoreTransactions([&](bool ok) { outcomes.push_back(ok); });
    // A failing restore delivers nothing even though a product is listed, so "bought gems_large"
    // appears once.
    store.SetRestore(false, {"gems_large"});
    platform->RestoreTransactions([&](bool ok) { outcomes.push_back(ok); });
    // A null callback is allowed and the call still counts, giving 3 restores but 2 outcomes.
    platform->RestoreTransactions(nullptr);
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"initialized", "bought gems_large"}));
    EXPECT_EQ(store.RestoreCount(), 3);
}

TEST_F(PurchasingTest, AStoreRetiredByAResetFailsItsPurchasesButKeepsItsPointersValid)
{
    Start();
    IStoreController* old = listener.controller;
    store.Reset();
    // The reset emptied the catalogue, but the old session owns its products: the listener still
    // gets gems_small, with reason 0 because retirement is checked first.
    old->InitiatePurchase("gems_small");
    EXPECT_EQ(listener.events.back(), "failed gems_small 0");
    EXPECT_EQ(old->products().WithID("gems_small")->definition().id, "gems_small");
}
}  // namespace
