/*
 * Runs the scripted store: Initialize builds a session from the products that the script's
 * catalogue knows, hands it to the listener as both controller and extension provider, and keeps
 * it in a static list. Purchases and restores go through the session, which reads the script at
 * the time of the call, writes purchase outcomes to the script's log and calls the listener before
 * returning. Products are copied from the catalogue at initialisation, so a later SetProduct
 * reaches only later sessions. StoreSession stays outside the unnamed namespace because the header
 * declares it a friend under this name.
 */
#include "Kits/Purchasing/Purchasing.h"

#include <memory>
#include <set>
#include <utility>

namespace purchasing
{
Product::Product(ProductDefinition definition, ProductMetadata metadata, bool available)
    : m_Definition(std::move(definition)), m_Metadata(std::move(metadata)), m_Available(available)
{
}

const ProductMetadata& Product::metadata() const
{
    // The flag belongs to the one store, so it hits products of every session, retired ones too,
    // until it is cleared or the store is reset.
    if (ScriptedStore::Get().ReadsFail())
        throw StoreError("the store cannot read the product " + m_Definition.id);
    return m_Metadata;
}

// One initialised store: its controller, catalogue and extensions. Sessions are kept until the
// process ends so that a listener's pointers stay valid; a retired one (after the next Initialize
// or a Reset) fails every purchase and restores nothing.
class StoreSession final : public IStoreController, public ProductCollection, public IExtensionProvider,
                           public IPlatformStoreExtensions
{
public:
    StoreSession(IStoreListener* listener, ScriptedStore& store) : m_Listener(listener), m_Store(store) {}

    void Add(const ProductDefinition& definition, const ScriptedStore::CatalogueEntry& entry)
    {
        // Each product is allocated on its own, so the pointers in m_All and those given to the
        // listener survive growth of m_Owned.
        m_Owned.push_back(std::make_unique<Product>(
            definition, ProductMetadata{entry.priceText, entry.currencyCode, entry.title}, entry.available));
        m_All.push_back(m_Owned.back().get());
    }
    void Retire() { m_Retired = true; }

    ProductCollection& products() override { return *this; }
    Product* WithID(const std::string& id) override
    {
        // With a repeated id in the product list, the first one added is found.
        for (Product* product : m_All)
            if (product->definition().id == id)
                return product;
        return nullptr;
    }
    const std::vector<Product*>& all() override { return m_All; }

    void InitiatePurchase(const std::string& productId) override
    {
        Product* product = WithID(productId);
        const auto script = m_Store.m_Outcomes.find(productId);
        const ScriptedStore::Script outcome = script != m_Store.m_Outcomes.end() ? script->second : ScriptedStore::Script{};
        // The checks run from the session's state to the script's: a retired session fails even a
        // product scripted to succeed, and a pending product is refused before its script counts.
        if (m_Retired)
            return Fail(product, productId, PurchaseFailureReason::PurchasingUnavailable);
        if (product == nullptr || !product->availableToPurchase())
            return Fail(product, productId, PurchaseFailureReason::ProductUnavailable);
        if (m_Pending.count(productId) != 0)
            return Fail(product, productId, PurchaseFailureReason::ExistingPurchasePending);
        if (outcome.outcome == Outcome::Cancel)
            return Fail(product, productId, PurchaseFailureReason::UserCancelled);
        if (outcome.outcome == Outcome::Failure)
            return Fail(product, productId, outcome.failure);
        m_Store.m_Purchases.push_back({productId, Outcome::Success});
        // The number is the length of the log, which also holds cancelled and failed attempts: a
        // success after one cancel and one failure gets "transaction-3".
        product->m_TransactionId = "transaction-" + std::to_string(m_Store.m_Purchases.size());
        product->m_Receipt = "{\"product\":\"" + productId + "\",\"transaction\":\"" + product->m_TransactionId + "\"}";
        Deliver(product);
    }
    void ConfirmPendingPurchase(Product* product) override
    {
        if (product != nullptr)
            m_Pending.erase(product->definition().id);
    }

    IPlatformStoreExtensions* GetPlatformStoreExtensions() override { return this; }
    void RestoreTransactions(std::function<void(bool)> callback) override
    {
        // Counted before the outcome is known, so failed restores and those of a retired session
        // count too.
        ++m_Store.m_RestoreCount;
        const bool succeeds = !m_Retired && m_Store.m_RestoreSucceeds;
        if (succeeds)
        {
            // A restored product goes to ProcessPurchase without a log entry or a new receipt; ids
            // outside this session's catalogue are skipped and the restore still succeeds.
            for (const std::string& id : m_Store.m_Restored)
                if (Product* product = WithID(id))
                    Deliver(product);
        }
        if (callback)
            callback(succeeds);
    }

private:
    void Fail(Product* product, const std::string& productId, PurchaseFailureReason reason)
    {
        // The log's outcome follows from the reason, so a scripted Failure with UserCancelled is
        // logged as Cancel.
        m_Store.m_Purchases.push_back({productId, reason == PurchaseFailureReason::UserCancelled ? Outcome::Cancel : Outcome::Failure});
        if (m_Listener != nullptr)
            m_Listener->OnPurchaseFailed(product, reason);
    }
    void Deliver(Product* product)
    {
        // The id becomes pending only after the listener returns, so a ConfirmPendingPurchase made
        // inside ProcessPurchase comes too early to release it.
        if (m_Listener != nullptr && m_Listener->ProcessPurchase(product) == ProcessingResult::Pending)
            m_Pending.insert(product->definition().id);
    }

    IStoreListener* m_Listener = nullptr;
    ScriptedStore& m_Store;
    std::vector<std::unique_ptr<Product>> m_Owned;
    std::vector<Product*> m_All;
    // Ids rather than pointers, and kept per session: a new session starts with nothing pending.
    std::set<std::string> m_Pending;
    bool m_Retired = false;
};

namespace
{
std::vector<std::unique_ptr<StoreSession>>& Sessions()
{
    static std::vector<std::unique_ptr<StoreSession>> sessions;
    return sessions;
}

void RetireSessions()
{
    for (auto& session : Sessions())
        session->Retire();
}
}  // namespace

ScriptedStore& ScriptedStore::Get()
{
    static ScriptedStore store;
    return store;
}

void ScriptedStore::Reset()
{
    // Must come along with the assignment, which clears the script but cannot reach the sessions.
    // The store is assigned in place, so their references to it stay valid.
    RetireSessions();
    *this = ScriptedStore();
}

void ScriptedStore::SetProduct(const CatalogueEntry& entry) { m_Catalogue[entry.id] = entry; }

void ScriptedStore::SetInitializeFailure(bool fail, InitializationFailureReason reason)
{
    m_InitializeFails = fail;
    m_InitializeFailure = reason;
}

void ScriptedStore::SetPurchaseOutcome(const std::string& productId, Outcome outcome, PurchaseFailureReason failure)
{
    m_Outcomes[productId] = Script{outcome, failure};
}

void ScriptedStore::SetRestore(bool succeeds, std::vector<std::string> productIds)
{
    m_RestoreSucceeds = succeeds;
    m_Restored = std::move(productIds);
}

void Initialize(IStoreListener* listener, const std::vector<ProductDefinition>& products)
{
    if (listener == nullptr)
        return;
    ScriptedStore& store = ScriptedStore::Get();
    ++store.m_InitializeCount;
    if (store.m_InitializeFails)
    {
        listener->OnInitializeFailed(store.m_InitializeFailure);
        return;
    }
    auto session = std::make_unique<StoreSession>(listener, store);
    for (const ProductDefinition& definition : products)
    {
        const auto entry = store.m_Catalogue.find(definition.id);
        if (entry != store.m_Catalogue.end())
            session->Add(definition, entry->second);
    }
    // Returning here or on a scripted failure leaves the previous session in service; only a
    // successful start retires it.
    if (session->all().empty())
    {
        listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
        return;
    }
    // Retiring comes before the push, or the new session would be retired as well.
    RetireSessions();
    Sessions().push_back(std::move(session));
    StoreSession* current = Sessions().back().get();
    // Called last, when the session is stored, so the listener may already purchase from inside
    // the callback.
    listener->OnInitialized(current, current);
}
}  // namespace purchasing
