#pragma once
// The in-app purchase package's stand-in: the store interface the game's purchase service talks
// to (initialisation with a listener and a product list; a store controller with the product
// catalogue and purchasing; an extension provider with the platform store's restore), over a
// scripted store instead of a platform one. A test or a scenario scripts what the store does
// (ScriptedStore): whether initialisation succeeds, each product's price text, currency code and
// availability, and the outcome of each product's purchase (success, cancel, failure); the store
// then calls the listener back as a platform store would.
//
//     purchasing::ScriptedStore::Get().SetProduct({"gems_100", "$0.99", "USD"});
//     purchasing::ScriptedStore::Get().SetPurchaseOutcome("gems_100", purchasing::Outcome::Cancel);
//     purchasing::Initialize(&listener, {{"gems_100", purchasing::ProductType::Consumable}});
//     // listener.OnInitialized(controller, extensions)
//     controller->InitiatePurchase("gems_100");
//     // listener.OnPurchaseFailed(product, PurchaseFailureReason::UserCancelled)
//
// Callbacks run on the caller's thread before the call returns (the platform store runs them on
// the main thread a frame later; the game's listener does not tell the two apart). The controller
// and extension provider live until the next Initialize or Reset; the listener must outlive
// them. Reading a product's metadata throws StoreError while the script says the store's reads
// fail, as a platform store does when its catalogue is in a bad state. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace purchasing
{
class StoreSession;

enum class ProductType : int32_t
{
    Consumable = 0,
    NonConsumable = 1,
    Subscription = 2,
};

enum class InitializationFailureReason : int32_t
{
    PurchasingUnavailable = 0,
    NoProductsAvailable = 1,
    AppNotKnown = 2,
};

enum class PurchaseFailureReason : int32_t
{
    PurchasingUnavailable = 0,
    ExistingPurchasePending = 1,
    ProductUnavailable = 2,
    SignatureInvalid = 3,
    UserCancelled = 4,
    PaymentDeclined = 5,
    DuplicateTransaction = 6,
    Unknown = 7,
};

// What the listener's purchase handler tells the store: done, or keep it pending until
// ConfirmPendingPurchase.
enum class ProcessingResult : int32_t
{
    Complete = 0,
    Pending = 1,
};

// The scripted outcome of a purchase.
enum class Outcome : int32_t
{
    Success = 0,
    Cancel = 1,
    Failure = 2,
};

class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ProductDefinition
{
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata
{
    std::string localizedPriceString;
    std::string isoCurrencyCode;
    std::string localizedTitle;
};

class Product
{
public:
    Product(ProductDefinition definition, ProductMetadata metadata, bool available);
    const ProductDefinition& definition() const { return m_Definition; }
    // Throws StoreError while the store's reads fail.
    const ProductMetadata& metadata() const;
    bool availableToPurchase() const { return m_Available; }
    // The last completed purchase's transaction id and receipt (empty before one).
    const std::string& transactionId() const { return m_TransactionId; }
    const std::string& receipt() const { return m_Receipt; }

private:
    friend class StoreSession;
    ProductDefinition m_Definition;
    ProductMetadata m_Metadata;
    bool m_Available = true;
    std::string m_TransactionId;
    std::string m_Receipt;
};

class ProductCollection
{
public:
    // The product of the id, null when the catalogue has none.
    virtual Product* WithID(const std::string& id) = 0;
    virtual const std::vector<Product*>& all() = 0;

protected:
    ~ProductCollection() = default;
};

class IStoreController
{
public:
    virtual ProductCollection& products() = 0;
    // Calls the listener back: ProcessPurchase on success, OnPurchaseFailed otherwise (an unknown
    // or unavailable product fails with ProductUnavailable, a purchase still pending with
    // ExistingPurchasePending).
    virtual void InitiatePurchase(const std::string& productId) = 0;
    virtual void ConfirmPendingPurchase(Product* product) = 0;

protected:
    ~IStoreController() = default;
};

// The platform store's extension: restoring the non-consumable purchases made before.
class IPlatformStoreExtensions
{
public:
    // Runs ProcessPurchase for each restored product, then the callback with the outcome.
    virtual void RestoreTransactions(std::function<void(bool)> callback) = 0;

protected:
    ~IPlatformStoreExtensions() = default;
};

class IExtensionProvider
{
public:
    virtual IPlatformStoreExtensions* GetPlatformStoreExtensions() = 0;

protected:
    ~IExtensionProvider() = default;
};

class IStoreListener
{
public:
    virtual void OnInitialized(IStoreController* controller, IExtensionProvider* extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual ProcessingResult ProcessPurchase(Product* product) = 0;
    virtual void OnPurchaseFailed(Product* product, PurchaseFailureReason reason) = 0;

protected:
    ~IStoreListener() = default;
};

// Starts the store with the products the game sells: the listener gets OnInitialized, or
// OnInitializeFailed (the scripted reason; NoProductsAvailable when none of the products is in
// the catalogue). A null listener does nothing.
void Initialize(IStoreListener* listener, const std::vector<ProductDefinition>& products);

// The script of the store. Every setting stays until Reset.
class ScriptedStore
{
public:
    struct CatalogueEntry
    {
        std::string id;
        std::string priceText;
        std::string currencyCode;
        bool available = true;
        std::string title;
    };
    struct Purchase
    {
        std::string productId;
        Outcome outcome = Outcome::Success;
    };

    static ScriptedStore& Get();

    // Forgets the script, the store's state and the purchase log.
    void Reset();
    void SetProduct(const CatalogueEntry& entry);
    // Initialisation fails with the reason (PurchasingUnavailable when set true).
    void SetInitializeFailure(bool fail, InitializationFailureReason reason = InitializationFailureReason::PurchasingUnavailable);
    // The outcome of the product's purchases (success until set); a failure's reason.
    void SetPurchaseOutcome(const std::string& productId, Outcome outcome,
                            PurchaseFailureReason failure = PurchaseFailureReason::PaymentDeclined);
    // While set, reading any product's metadata throws StoreError.
    void SetReadsFail(bool fail) { m_ReadsFail = fail; }
    bool ReadsFail() const { return m_ReadsFail; }
    // What RestoreTransactions reports and which products it hands back.
    void SetRestore(bool succeeds, std::vector<std::string> productIds);

    // Every purchase started since Reset, in order, with its outcome.
    const std::vector<Purchase>& Purchases() const { return m_Purchases; }
    int32_t RestoreCount() const { return m_RestoreCount; }
    int32_t InitializeCount() const { return m_InitializeCount; }

private:
    friend void Initialize(IStoreListener* listener, const std::vector<ProductDefinition>& products);
    friend class StoreSession;
    struct Script
    {
        Outcome outcome = Outcome::Success;
        PurchaseFailureReason failure = PurchaseFailureReason::PaymentDeclined;
    };
    std::map<std::string, CatalogueEntry> m_Catalogue;
    std::map<std::string, Script> m_Outcomes;
    bool m_InitializeFails = false;
    InitializationFailureReason m_InitializeFailure = InitializationFailureReason::PurchasingUnavailable;
    bool m_ReadsFail = false;
    bool m_RestoreSucceeds = true;
    std::vector<std::string> m_Restored;
    std::vector<Purchase> m_Purchases;
    int32_t m_RestoreCount = 0;
    int32_t m_InitializeCount = 0;
};
}  // namespace purchasing
