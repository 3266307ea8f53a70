#pragma once
// The game's listener of the in-app purchase package (Kits/Purchasing): it keeps the store
// controller and the extension provider once the store is initialised, gives the shop screens the
// products' price texts and currency codes, tells whether the store is ready, restores earlier
// purchases on the Apple platforms, and hides the busy indicator when initialisation or a
// purchase fails. Every call into the package catches whatever the package throws: the price
// texts fall back to the empty text and the rest does nothing, so no store error reaches a screen.
//
//     Game::StorePurchaser* purchaser = Game::PurchaseService::get_Instance()->purchaser;
//     label->set_text(purchaser->GetPriceText(CV_LIT(u"gems_100")));   // "" before initialisation
//
// The purchase service (PurchaseService.h) makes the one purchaser, starts the store with it and
// takes the successful purchases from it. The package's listener is a native object the purchaser
// owns (freed by its finalizer); it calls back into the purchaser, which the service holds for the
// run. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>
#include <string>

#include "Kits/Corvic/Corlib.h"

namespace purchasing
{
class IStoreController;
class IExtensionProvider;
class IStoreListener;
}  // namespace purchasing

namespace Game
{
class StorePurchaser final : public System::Object
{
public:
    // The reasons HideBusy is given (not read).
    static constexpr int32_t kStoreNotReady = 1;
    static constexpr int32_t kProductNotBuyable = 2;
    static constexpr int32_t kInitializeFailed = 3;
    static constexpr int32_t kPurchaseFailed = 4;
    // The platforms whose store restores purchases.
    static constexpr int32_t kOsxPlayer = 1;
    static constexpr int32_t kIPhonePlayer = 8;

    purchasing::IStoreController* StoreController = nullptr;
    purchasing::IExtensionProvider* StoreExtensions = nullptr;

    StorePurchaser();

    bool IsInitialized() const { return StoreController != nullptr && StoreExtensions != nullptr; }
    // The product's localised price text; the empty text before initialisation, for an id the
    // catalogue lacks, or when the store fails to read it.
    cv::Str GetPriceText(cv::Str productId);
    // The product's ISO currency code, with the same fall-backs.
    cv::Str GetCurrencyCode(cv::Str productId);
    // The package's callbacks (the native listener forwards them here).
    void OnInitialized(purchasing::IStoreController* controller, purchasing::IExtensionProvider* extensions);
    void OnInitializeFailed(int32_t reason);
    void OnPurchaseFailed(cv::Str productId, int32_t reason);
    static void HideBusy(int32_t reason);
    // On the Apple platforms, once initialised: asks the platform store to restore the purchases.
    void RestorePurchases();
    // The same for the given platform code.
    void RestorePurchasesOn(int32_t platform);
    // The package's listener for this purchaser.
    purchasing::IStoreListener* GetListener() const;
    // The UTF-8 form of a text as the package takes it (null: empty).
    static std::string Utf8Text(cv::Str text);
    // How often a restore was asked of the store.
    static int32_t RestoreRequests();

    void Finalize();

private:
    purchasing::IStoreListener* listener = nullptr;

public:
    CV_CLASS(StorePurchaser, System::Object, CV_NATIVE(StoreController, StoreExtensions, listener), CV_FINALIZER());
};
}  // namespace Game
