#pragma once
// The game's real-money purchases: the one store listener (StorePurchaser), the store's
// initialising flag and the purchase in progress. The shop and the exchange popup ask it for a
// product's price text and start a purchase with a completion that runs when the purchase has
// ended, whatever its outcome.
//
//     auto* service = Game::PurchaseService::get_Instance();
//     service->Initialize();                        // every exchange row's key, every product id
//     service->StartPurchase(entry->key, done);     // busy indicator until the store answers
//
// Only a success grants anything: the store's success is sent to the server as request
// kReceiptRequest (texts: product id, transaction id, receipt) while the package keeps the
// purchase pending; the server's answer grants the product, and only then is the purchase
// confirmed to the store and the completion run (no answer: the purchase stays pending and the
// store hands it back at its next start). A cancel or a failure hides the busy indicator, grants
// nothing and runs the completion. A purchase asked for while one is running, or while the store
// is not ready or does not sell the product, hides the busy indicator, sends nothing and runs the
// completion.
//
// This is the least service the exchange popup needs; the shop screens' work completes it in
// place (the product list, the server's answer handling), keeping this interface. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/UI/Store/StorePurchaser.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class UserValueRecord;

class PurchaseService final : public Singleton<PurchaseService>
{
public:
    static constexpr int32_t kReceiptRequest = 22;

    StorePurchaser* purchaser = nullptr;
    bool initializing = false;
    // The product being bought (null when none) and what runs when its purchase ends.
    cv::Str pendingProduct;
    cv::Delegate<void()>* completion = nullptr;
    // How many purchases the server granted since start.
    int32_t grantedCount = 0;

    PurchaseService();
    static PurchaseService* Instance() { return get_Instance(); }
    void set_Initializing(bool value) { initializing = value; }
    bool get_Initializing() const { return initializing; }

    // Starts the store with the products sold: every exchange row's key and every store product's
    // id (the given list when not null).
    void Initialize(cv::List<cv::Str>* productIds = nullptr);
    cv::Str GetPriceText(cv::Str productId);
    // False when the purchase was refused at once (the completion has run).
    bool StartPurchase(cv::Str productId, cv::Delegate<void()>* onDone);

    // The package's success and failure, from the purchaser's listener.
    void OnStoreSuccess(cv::Str productId, cv::Str transactionId, cv::Str receipt);
    void OnStoreFailure(cv::Str productId);
    void OnGranted(UserValueRecord* answer);

    CV_CLASS(PurchaseService, Singleton<PurchaseService>,
             CV_NONSERIALIZED(purchaser, initializing, pendingProduct, completion, grantedCount));

private:
    void End();
};
}  // namespace Game

namespace Game
{
void RegisterStoreClasses(cv::Image* image);
}  // namespace Game
