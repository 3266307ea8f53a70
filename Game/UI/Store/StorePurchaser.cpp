/*
 * Bridges the purchase package's native callbacks to the managed purchaser and the purchase
 * service. The listener sends the initialisation results to the purchaser, successes to the
 * service, and failures to both. The stored controller and extension provider decide whether the
 * store counts as ready, and the price, currency and restore calls depend on them. Exceptions from
 * the package are caught here and become an empty text or no action.
 */
#include "Game/UI/Store/StorePurchaser.h"

#include <cstdlib>
#include <string>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Store/PurchaseService.h"
#include "Kits/Purchasing/Purchasing.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
// Shared by all purchasers and never reset here.
int32_t gStoreRestoreRequests = 0;

// The package's listener: hands each callback to the purchaser, or for a success to the purchase
// service, which keeps the purchase pending until the server has granted it.
class StoreListener final : public purchasing::IStoreListener
{
public:
    // Keeps a plain pointer and does not own the purchaser, which must outlive the callbacks.
    explicit StoreListener(StorePurchaser* owner_) : owner(owner_) {}
    void OnInitialized(purchasing::IStoreController* controller, purchasing::IExtensionProvider* extensions) override
    {
        owner->OnInitialized(controller, extensions);
    }
    void OnInitializeFailed(purchasing::InitializationFailureReason reason) override
    {
        owner->OnInitializeFailed(static_cast<int32_t>(reason));
    }
    purchasing::ProcessingResult ProcessPurchase(purchasing::Product* product) override
    {
        // Without a product there is nothing to send to the server, so nothing is kept pending.
        if (product == nullptr)
            return purchasing::ProcessingResult::Complete;
        PurchaseService::get_Instance()->OnStoreSuccess(cv::Str(product->definition().id.c_str()),
                                                        cv::Str(product->transactionId().c_str()),
                                                        cv::Str(product->receipt().c_str()));
        // Pending makes the store keep the purchase until ConfirmPendingPurchase. Returning
        // Complete here would let a paid purchase be lost if the server never answered.
        return purchasing::ProcessingResult::Pending;
    }
    void OnPurchaseFailed(purchasing::Product* product, purchasing::PurchaseFailureReason reason) override
    {
        const cv::Str id = product != nullptr ? cv::Str(product->definition().id.c_str()) : cv::Str();
        // The busy indicator is hidden before the service runs the completion, so an indicator
        // shown by that completion stays visible. A null id from a null product ends the running
        // purchase.
        owner->OnPurchaseFailed(id, static_cast<int32_t>(reason));
        PurchaseService::get_Instance()->OnStoreFailure(id);
    }

private:
    StorePurchaser* owner = nullptr;
};

// The shared path of the price and currency readers: read picks one text of the metadata, and
// every failure gives the empty text rather than null.
template <typename Read>
cv::Str ReadProduct(purchasing::IStoreController* controller, cv::Str productId, Read read)
{
    if (controller == nullptr || productId.IsNull())
        return cv::EmptyString();
    try
    {
        purchasing::Product* product = controller->products().WithID(StorePurchaser::Utf8Text(productId));
        if (product == nullptr)
            return cv::EmptyString();
        // The string returned by read lives until the end of this statement, long enough for the
        // text to be built from it.
        return cv::Str(read(product->metadata()).c_str());
    }
    catch (...)
    {
        return cv::EmptyString();
    }
}
}  // namespace

StorePurchaser::StorePurchaser() : listener(new StoreListener(this)) {}

void StorePurchaser::Finalize()
{
    // Deleted through its concrete type, the one the constructor made, so this does not depend on
    // the interface's destructor. The null afterwards makes a second call harmless.
    delete static_cast<StoreListener*>(listener);
    listener = nullptr;
}

purchasing::IStoreListener* StorePurchaser::GetListener() const { return listener; }

cv::Str StorePurchaser::GetPriceText(cv::Str productId)
{
    return ReadProduct(StoreController, productId,
                       [](const purchasing::ProductMetadata& m) { return m.localizedPriceString; });
}

cv::Str StorePurchaser::GetCurrencyCode(cv::Str productId)
{
    return ReadProduct(StoreController, productId, [](const purchasing::ProductMetadata& m) { return m.isoCurrencyCode; });
}

void StorePurchaser::OnInitialized(purchasing::IStoreController* controller, purchasing::IExtensionProvider* extensions)
{
    // Both pointers are set before the initialising flag falls, so whoever sees the flag down
    // after a success also finds IsInitialized true.
    StoreController = controller;
    StoreExtensions = extensions;
    try
    {
        PurchaseService::Instance()->set_Initializing(false);
    }
    catch (...)
    {
    }
}

// The controller and provider are not set here, so after a failed first start IsInitialized stays
// false and StartPurchase refuses with kStoreNotReady.
void StorePurchaser::OnInitializeFailed(int32_t)
{
    try
    {
        HideBusy(kInitializeFailed);
        PurchaseService::Instance()->set_Initializing(false);
    }
    catch (...)
    {
    }
}

// Only hides the indicator; the listener ends the purchase itself with its next call to the
// service.
void StorePurchaser::OnPurchaseFailed(cv::Str, int32_t)
{
    try
    {
        HideBusy(kPurchaseFailed);
    }
    catch (...)
    {
    }
}

void StorePurchaser::HideBusy(int32_t)
{
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        manager->SetLoadingVisible(false);
}

void StorePurchaser::RestorePurchases() { RestorePurchasesOn(static_cast<int32_t>(VexraEngine::Application::get_platform())); }

void StorePurchaser::RestorePurchasesOn(int32_t platform)
{
    // Codes 8 and 1 go on; any other code returns before the restore is counted.
    if (!IsInitialized() || (platform != kIPhonePlayer && platform != kOsxPlayer))
        return;
    try
    {
        purchasing::IPlatformStoreExtensions* platformStore = StoreExtensions->GetPlatformStoreExtensions();
        if (platformStore == nullptr)
            return;
        // Counted before the call, so a restore that then throws is included, while a missing
        // platform store is not.
        ++gStoreRestoreRequests;
        // The outcome is not used: restored purchases arrive as successes.
        static const std::function<void(bool)> kRestored = [](bool) {};
        platformStore->RestoreTransactions(kRestored);
    }
    catch (...)
    {
    }
}

std::string StorePurchaser::Utf8Text(cv::Str text)
{
    if (text.IsNull())
        return std::string();
    // The buffer comes from malloc and is copied before it is freed. Freeing null is harmless, so
    // a failed conversion simply gives an empty string.
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string out = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return out;
}

int32_t StorePurchaser::RestoreRequests() { return gStoreRestoreRequests; }
}  // namespace Game
