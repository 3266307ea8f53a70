/*
 * Carries a purchase from the shop's request through the store and the server to its completion.
 * StartPurchase records the product and its completion, then hands over to the store, whose
 * listener comes back through OnStoreSuccess or OnStoreFailure. A success goes on to the server,
 * and its answer leads to OnGranted. The pending product is the lock that admits one purchase at a
 * time, and End releases it.
 */
#include "Game/UI/Store/PurchaseService.h"

#include <string>
#include <vector>

#include <cstdlib>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/UI/Store/StorePurchaser.h"
#include "Kits/Purchasing/Purchasing.h"

namespace Game
{
namespace
{
void ShowStoreBusy()
{
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        manager->SetLoadingVisible(true);
}

// Gives null for three cases alike: a store not ready, a null id, and a lookup that throws.
// Callers need only one null check.
purchasing::Product* FindStoreProduct(StorePurchaser* purchaser, cv::Str productId)
{
    if (!purchaser->IsInitialized() || productId.IsNull())
        return nullptr;
    try
    {
        return purchaser->StoreController->products().WithID(StorePurchaser::Utf8Text(productId));
    }
    catch (...)
    {
        return nullptr;
    }
}
}  // namespace

PurchaseService::PurchaseService() : purchaser(cv::New<StorePurchaser>()) {}

void PurchaseService::Initialize(cv::List<cv::Str>* productIds)
{
    std::vector<purchasing::ProductDefinition> products;
    auto add = [&](cv::Str id) {
        if (!cv::Str::IsNullOrEmpty(id))
            products.push_back({StorePurchaser::Utf8Text(id), purchasing::ProductType::Consumable});
    };
    // A list that is given but empty registers no products; only a null list falls back to the
    // master data.
    if (productIds != nullptr)
    {
        for (cv::Str id : *productIds)
            add(id);
    }
    else
    {
        MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
        for (EventEntryRecord* row : *registry->get_EventEntryTable()->GetAll())
            add(row->entryKey);
        for (PurchaseProductRecord* row : *registry->get_PurchaseProductTable()->GetAll())
            add(row->productId);
    }
    // Set before the call, since the listener clears it: a callback arriving inside the call would
    // otherwise be overwritten and the flag would stay true.
    initializing = true;
    try
    {
        purchasing::Initialize(purchaser->GetListener(), products);
    }
    catch (...)
    {
        GameLog::Error(CV_LIT(u"PurchaseService: the store failed to start."));
        initializing = false;
    }
}

cv::Str PurchaseService::GetPriceText(cv::Str productId) { return purchaser->GetPriceText(productId); }

bool PurchaseService::StartPurchase(cv::Str productId, cv::Delegate<void()>* onDone)
{
    // The refused caller's own completion runs here; the running purchase keeps its product and
    // completion untouched.
    if (!pendingProduct.IsNull())
    {
        GameLog::Error(CV_LIT(u"PurchaseService: a purchase is running; ") + productId + CV_LIT(u" is not started."));
        if (onDone != nullptr)
            onDone->Invoke();
        return false;
    }
    purchasing::Product* product = FindStoreProduct(purchaser, productId);
    const bool buyable = product != nullptr && product->availableToPurchase();
    if (!buyable)
    {
        StorePurchaser::HideBusy(purchaser->IsInitialized() ? StorePurchaser::kProductNotBuyable : StorePurchaser::kStoreNotReady);
        if (onDone != nullptr)
            onDone->Invoke();
        return false;
    }
    // Both are stored before the store is asked, because a failure reported from inside the call
    // reaches End only when pendingProduct is set.
    pendingProduct = productId;
    completion = onDone;
    ShowStoreBusy();
    try
    {
        purchaser->StoreController->InitiatePurchase(StorePurchaser::Utf8Text(productId));
    }
    catch (...)
    {
        StorePurchaser::HideBusy(StorePurchaser::kPurchaseFailed);
        End();
        return false;
    }
    return true;
}

void PurchaseService::OnStoreSuccess(cv::Str productId, cv::Str transactionId, cv::Str receipt)
{
    UserValueRecord* record = UserValueRecord::Make(kReceiptRequest, {productId, transactionId, receipt});
    System::String* id = productId.Get();
    auto* granted = RequestDone::FromLambda([id](UserValueRecord* answer) {
        PurchaseService* service = PurchaseService::get_Instance();
        if (purchasing::Product* product = FindStoreProduct(service->purchaser, cv::Str(id)))
        {
            // A confirmation that throws is swallowed, so the purchase in progress still ends
            // through OnGranted.
            try
            {
                service->purchaser->StoreController->ConfirmPendingPurchase(product);
            }
            catch (...)
            {
            }
        }
        service->OnGranted(answer);
    });
    if (!RequestParams::Build(record, granted))
    {
        // Kept pending by the store: its next start hands the purchase back.
        StorePurchaser::HideBusy(StorePurchaser::kPurchaseFailed);
        // The store can hand back an earlier purchase while another one runs. Only a matching id
        // ends the current one.
        if (cv::Str(id) == pendingProduct)
            End();
    }
}

void PurchaseService::OnStoreFailure(cv::Str productId)
{
    // A null id means the store named no product and ends whatever is running. A different id is
    // ignored: with product A pending, a failure of B leaves A running.
    if (!pendingProduct.IsNull() && (productId.IsNull() || productId == pendingProduct))
        End();
}

void PurchaseService::OnGranted(UserValueRecord*)
{
    // Also counts purchases handed back by the store with no pendingProduct, for which there is no
    // completion to run.
    ++grantedCount;
    StorePurchaser::HideBusy(0);
    if (!pendingProduct.IsNull())
        End();
}

void PurchaseService::End()
{
    // The state is cleared before the completion runs, so the completion may call StartPurchase
    // again without being refused as a second purchase.
    cv::Delegate<void()>* done = completion;
    pendingProduct = cv::Str();
    completion = nullptr;
    if (done != nullptr)
        done->Invoke();
}
}  // namespace Game

namespace Game
{
void RegisterStoreClasses(cv::Image* image)
{
    cv::RegisterClass<StorePurchaser>(image);
    cv::RegisterClass<PurchaseService>(image);
}
}  // namespace Game
