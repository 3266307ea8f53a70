/*
 * Drives the exchange popup from number keys against a scripted store and prepared records. Start
 * builds the data and installs the request sender, which must be in place before a confirmed
 * exchange can go out. Update fetches the event rows once, turns key presses into Open calls and
 * keeps the server client running while requests are pending. Open shows one source per key and,
 * for the later keys, confirms it in the same call.
 */
#include "Game/UI/Exchange/ExchangePopupRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/ExchangeRecords.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Exchange/ExchangePopup.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Store/PurchaseService.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Purchasing/Purchasing.h"

namespace Game
{
namespace
{
// The run's request layer: a record goes out as the player action, its answer's record back.
bool SendAsUserAction(UserValueRecord* record, RequestDone* callback)
{
    // Success and failure meet in the one callback: an answer is passed on as the record read from
    // it, a failure as null, which the popup's callbacks take as the sign to show the failed
    // message.
    auto* answered = RequestListener::FromLambda([callback](ServerRequest* answer) {
        if (callback != nullptr)
            callback->Invoke(RewardManager::ReadActionRecord(answer));
    });
    auto* failed = RequestListener::FromLambda([callback](ServerRequest*) {
        if (callback != nullptr)
            callback->Invoke(nullptr);
    });
    return RewardManager::get_Instance()->SendUserAction(record, answered, failed, 1);
}

}  // namespace

void ExchangePopupRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has level data is kept; otherwise one is created first, so that the
    // balance below has a profile to go into.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetCurrencyA(startingCoins);
    // Gives step row 719302 a stored count of 1, so with a limit A of 1 confirming it is refused,
    // while 719301 has no record and starts as never obtained.
    ParameterStore::SetChecked(CV_LIT(UiPanelBehaviour02::kExchangeCountsKey), CV_LIT(u"[{\"id\":719302,\"count\":1}]"));
    auto* reward = cv::New<OneTimeReward>();
    reward->key = CV_LIT(u"31");
    reward->amount = 30;
    reward->type = 12;
    // Keys 4 and 5 read element 0 of their lists, so these records are what they show as long as
    // the lists were empty before.
    OneTimeRewardList::get_Instance()->records->Add(reward);
    auto* trade = cv::New<MaterialTrade>();
    trade->id = 12;
    trade->key = CV_LIT(u"trade_12");
    trade->kindName = CV_LIT(u"stamina");
    trade->amount = 2;
    trade->cost = 15;
    MaterialTradeList::get_Instance()->records->Add(trade);

    purchasing::ScriptedStore& store = purchasing::ScriptedStore::Get();
    // The reset comes first because it would otherwise discard the products and the outcome set
    // next. Both products are put in the script before the purchase service is initialized with
    // their ids.
    store.Reset();
    store.SetProduct({"gems_small", "$0.99", "USD", true, ""});
    store.SetProduct({"gems_large", "$9.99", "USD", true, ""});
    store.SetPurchaseOutcome("gems_large", purchasing::Outcome::Cancel);
    auto* ids = cv::New<cv::List<cv::Str>>();
    ids->Add(CV_LIT(u"gems_small"));
    ids->Add(CV_LIT(u"gems_large"));
    PurchaseService::get_Instance()->Initialize(ids);
    // From here on requests built through RequestParams can leave by SendAsUserAction, which ties
    // the popup's callbacks to the server's answers.
    RequestParams::SetSender(&SendAsUserAction);
}

void ExchangePopupRun::Open(int32_t key)
{
    PopupManager* popups = PopupManager::GetInstance();
    // Closing first makes each key start from a fresh opening, so the popup is enabled again and
    // Refresh draws the new entry.
    popups->ClosePopup(UiPanelBehaviour02::kPopupId, false);
    auto entry = [&](int32_t id, bool realMoney) { popups->ShowPopup59(cv::BoxValue(id), cv::BoxValue(realMoney)); };
    // Looks the popup up at the time of confirming, after entry has opened it; if the object or
    // its component is not there, nothing is confirmed.
    auto confirm = [&] {
        if (VexraEngine::GameObject* root = popups->GetPopupObject(UiPanelBehaviour02::kPopupId))
            if (auto* popup = root->GetComponent<UiPanelBehaviour02>())
                popup->OnConfirm();
    };
    switch (key)
    {
        case 1: entry(719301, false); break;
        case 2: entry(929301, true); break;
        case 3:
        {
            auto* product = cv::New<PurchaseProductRecord>();
            product->productId = CV_LIT(u"product_exchange");
            popups->ShowPopup59Variant2(cv::BoxValue(0), product);
            break;
        }
        case 4: popups->ShowPopup59Variant3(cv::BoxValue(0), OneTimeRewardList::get_Instance()->GetAt(0)); break;
        case 5: popups->ShowPopup59Variant4(MaterialTradeList::get_Instance()->records->get_Item(0)); break;
        // From this key on the popup is opened and confirmed at once, without waiting for a frame
        // in between.
        case 6: entry(719301, false); confirm(); break;
        case 7: entry(719302, false); confirm(); break;
        case 8: entry(929301, true); confirm(); break;
        case 9: entry(929302, true); confirm(); break;
        default: break;
    }
}

void ExchangePopupRun::Update()
{
    ServerClient* client = ServerClient::Instance();
    // The event's rows, once the start-up requests were answered (answered within the frame).
    if (!patched && client != nullptr && client->PendingCount() == 0)
    {
        // Set before the request goes out, so the rows are asked for once even if no answer comes.
        patched = true;
        ServerResultHandlers::Send1402(CV_LIT(u"master"), 1);
        client->UpdateUntilAnswered(10.0);
        EventStepRecord* row = MasterDataRegistry::get_Instance()->get_EventStepTable()->Get(719301);
        // A cost of -1 in the log means the step row was not found.
        GameLog::Info(cv::Format(CV_LIT(u"ExchangePopupRun: step row 719301 costs {0}"), row != nullptr ? row->value2 : -1));
    }
    for (int32_t key = 1; key <= 9; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
            Open(key);
    if (VexraEngine::Input::GetKeyDown(48))
        GameLog::Info(cv::Format(CV_LIT(u"ExchangePopupRun: coin {0}, granted {1}, message {2}"),
                                 UserProfile::get_Instance()->GetCurrencyA(), PurchaseService::get_Instance()->grantedCount,
                                 MessageBoxManager::LastKey()));
    // Comes after the key handling, so a request started by a key in this frame already gets an
    // update in the same frame.
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
}
}  // namespace Game
