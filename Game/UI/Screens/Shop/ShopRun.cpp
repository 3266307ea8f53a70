#include "Game/UI/Screens/Shop/ShopRun.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/RewardManager.h"
#include "Game/Player/UserProfile.h"
#include "Game/Player/UserValueRecord.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/ServerClient.h"
#include "Game/Server/ServerDataList.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/Screens/Shop/EventScreen.h"
#include "Game/UI/Store/PurchaseService.h"
#include "Game/UI/Store/StorePurchaser.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Purchasing/Purchasing.h"

namespace Game
{
namespace
{
// The run's request layer: a record goes out as the player action (logged with its kind and
// number), its answer's record back.
bool ShopRunSend(UserValueRecord* record, RequestDone* callback)
{
    // The number itself is random: the line tells whether it is a number and differs from the last.
    static std::string lastNumber;
    const std::string number = StorePurchaser::Utf8Text(record->text2);
    const bool fresh = !number.empty() && number != lastNumber &&
                       number.find_first_not_of("-0123456789") == std::string::npos;
    lastNumber = number;
    GameLog::Info(cv::Format(CV_LIT(u"ShopRun: sent {0} {1}, a fresh number: {2}"), record->code, record->text1,
                             fresh ? CV_LIT(u"yes") : CV_LIT(u"no")));
    auto* answered = RequestListener::FromLambda([callback](ServerRequest* answer) {
        if (callback != nullptr)
            callback->Invoke(RewardManager::ReadActionRecord(answer));
    });
    return RewardManager::get_Instance()->SendUserAction(record, answered, nullptr, 1);
}

// The shop's rows: dates around the run's server time (2026-05-04 10:00).
constexpr const char16_t kShopOffers[] =
    u"[{\"id\":100001,\"key1\":\"offer_a\",\"key2\":\"shop_offer\",\"value5\":1,\"key9\":\"2026-05-01 00:00:00\",\"key10\":\"2026-05-31 00:00:00\"},"
    u"{\"id\":100002,\"key1\":\"offer_b\",\"key2\":\"shop_offer\",\"value5\":2,\"key9\":\"2026-05-01 00:00:00\",\"key10\":\"2026-05-04 10:00:00\"},"
    u"{\"id\":100003,\"key1\":\"offer_c\",\"key2\":\"shop_offer\",\"value5\":3,\"key9\":\"2026-04-01 00:00:00\",\"key10\":\"2026-06-30 00:00:00\"},"
    u"{\"id\":100004,\"key1\":\"offer_d\",\"key2\":\"shop_offer\",\"value5\":4,\"key9\":\"2026-05-10 00:00:00\",\"key10\":\"2026-05-20 00:00:00\"},"
    u"{\"id\":100005,\"key1\":\"offer_e\",\"key2\":\"shop_offer\",\"value5\":5,\"key9\":\"2026-04-01 00:00:00\",\"key10\":\"2026-05-01 00:00:00\"},"
    u"{\"id\":100101,\"key1\":\"pack_a\",\"key2\":\"shop_pack\",\"key6\":\"skin_a\",\"key9\":\"2026-05-01 00:00:00\",\"key10\":\"2026-05-04 10:00:05\"},"
    u"{\"id\":100102,\"key1\":\"pack_b\",\"key2\":\"shop_pack\",\"key6\":\"skin_b\",\"key9\":\"2026-05-01 00:00:00\",\"key10\":\"2026-06-01 00:00:00\"}]";
constexpr const char16_t kShopSteps[] =
    u"[{\"id\":200001,\"key2\":\"shop_step_daily\",\"key4\":\"gem\",\"value2\":10,\"value3\":1},"
    u"{\"id\":200002,\"key2\":\"shop_step_daily\",\"key4\":\"gem\",\"value2\":20,\"value3\":1},"
    u"{\"id\":200003,\"key2\":\"shop_step_daily\",\"key4\":\"gem\",\"value2\":30,\"value3\":2},"
    u"{\"id\":200004,\"key2\":\"shop_step_daily\",\"key4\":\"gem\",\"value2\":40,\"value3\":2},"
    u"{\"id\":200005,\"key2\":\"shop_step_daily\",\"key4\":\"gem\",\"value2\":50,\"value3\":3},"
    u"{\"id\":200006,\"key2\":\"shop_step_daily\",\"key4\":\"gem\",\"value2\":60,\"value3\":3},"
    u"{\"id\":200007,\"key2\":\"shop_step_daily\",\"key4\":\"gem\",\"value2\":70,\"value3\":5},"
    u"{\"id\":200101,\"key2\":\"shop_step_once\",\"key4\":\"coin\",\"value2\":100,\"value3\":1},"
    u"{\"id\":200102,\"key2\":\"shop_step_once\",\"key4\":\"coin\",\"value2\":200,\"value3\":1}]";
}  // namespace

void ShopRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetCurrencyB(299);
    ServerClock::SetServerTime(System::DateTime(2026, 5, 4, 10, 0, 0));
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    const int32_t offerRows = data->get_EventTable()->MergeAllJson(CV_LIT(kShopOffers));
    const int32_t stepRows = data->get_EventStepTable()->MergeAllJson(CV_LIT(kShopSteps));
    GameLog::Info(cv::Format(CV_LIT(u"ShopRun: {0} offer and pack rows, {1} step rows"), offerRows, stepRows));
    ModelTable* table = ModelTable::get_Instance();
    table->Set(CV_LIT(EventScreen::kTermCountKey), CV_LIT(u"300"));
    table->Set(CV_LIT(EventScreen::kEntryCountKey), CV_LIT(u"50"));
    ServerDataList::get_Instance()->SetValue(CV_LIT(EventScreen::kCounterKey), 2);
    purchasing::ScriptedStore& store = purchasing::ScriptedStore::Get();
    store.Reset();
    for (const char* id : {"offer_a", "offer_b", "offer_c", "offer_d", "offer_e", "pack_a", "pack_b"})
        store.SetProduct({id, "$1.99", "USD", true, ""});
    store.SetInitializeFailure(true);
    // The store as before any start, whatever the start-up did.
    PurchaseService* service = PurchaseService::get_Instance();
    service->purchaser->StoreController = nullptr;
    service->purchaser->StoreExtensions = nullptr;
    service->set_Initializing(false);
    if (packLabel == nullptr)
        if (VexraEngine::GameObject* root = VexraEngine::GameObject::FindWithTag(CV_LIT(u"UIRoot")))
            if (VexraEngine::Transform* found = root->get_transform()->Find(CV_LIT(u"PackLabel")))
                packLabel = found->GetComponent<NGUI::UILabel>();
    RequestParams::SetSender(&ShopRunSend);
}

cv::Str ShopRun::PackText() const
{
    return packLabel == nullptr ? cv::Str(CV_LIT(u"(no label)")) : cv::Str(packLabel->get_text());
}

EventScreen* ShopRun::Screen()
{
    VexraEngine::GameObject* root = PopupManager::GetInstance()->GetPopupObject(EventScreen::kPopupId);
    return root == nullptr ? nullptr : root->GetComponent<EventScreen>();
}

void ShopRun::Log(const char16_t* what)
{
    EventScreen* screen = Screen();
    if (screen == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"ShopRun: {0}: no screen"), EventScreen::Literal(what)));
        return;
    }
    const bool wait = screen->storeWaitOverlay != nullptr && screen->storeWaitOverlay->get_activeSelf();
    GameLog::Info(cv::Format(CV_LIT(u"ShopRun: {0}: mode {1}, waiting {2}, offers {3}, steps {4}, message {5}"),
                             EventScreen::Literal(what), screen->mode, wait ? CV_LIT(u"yes") : CV_LIT(u"no"),
                             screen->offers->get_Count(), screen->steps->get_Count(), MessageBoxManager::LastKey()));
}

void ShopRun::PressPrimary(EventScreen* screen, int32_t mode)
{
    if (screen == nullptr)
        return;
    screen->SetMode(mode);
    screen->OnPrimaryButton();
    if (MessageDialog* box = MessageBoxManager::LastDialog())
    {
        GameLog::Info(cv::Format(CV_LIT(u"ShopRun: confirm \"{0}\""), box->text));
        box->Confirm();
    }
}

void ShopRun::Key(int32_t key)
{

    PopupManager* popups = PopupManager::GetInstance();
    EventScreen* screen = Screen();
    switch (key)
    {
        case 1:
            popups->ShowPopup100(0);
            if ((screen = Screen()) != nullptr)
                screen->SetLabel();
            waiting = true;
            Log(u"opened");
            break;
        case 2:
        {
            purchasing::ScriptedStore::Get().SetInitializeFailure(false);
            auto* ids = cv::New<cv::List<cv::Str>>();
            for (const char16_t* id : {u"offer_a", u"offer_b", u"offer_c", u"offer_d", u"offer_e", u"pack_a", u"pack_b"})
                ids->Add(EventScreen::Literal(id));
            PurchaseService::get_Instance()->Initialize(ids);
            break;
        }
        case 3:
            if (screen != nullptr)
                screen->SetMode(1);
            Log(u"mode 1");
            break;
        case 4:
            if (screen != nullptr)
            {
                screen->SetMode(4);
                if (screen->offers->get_Count() > 0 && packLabel != nullptr)
                    screen->OfferEndCountdown(packLabel, ServerClock::Now().AddTicks(30 * System::TimeSpan::TicksPerSecond + System::TimeSpan::TicksPerSecond / 2));
                GameLog::Info(cv::Format(CV_LIT(u"ShopRun: pack countdown {0}"), PackText()));
            }
            break;
        case 5:
            if (screen != nullptr)
                screen->SetMode(0);
            GameLog::Info(cv::Format(CV_LIT(u"ShopRun: left mode 4 at {0}"), PackText()));
            packCheckFrame = VexraEngine::Time::get_frameCount() + 120;
            break;
        case 6:
            PressPrimary(screen, 5);
            Log(u"term purchase");
            break;
        case 7:
            PressPrimary(screen, 6);
            break;
        case 0:
            Log(u"state");
            break;
        default:
            break;
    }
}

void ShopRun::Update()
{
    if (waiting)
        if (EventScreen* screen = Screen(); screen != nullptr && !screen->storeWaitOverlay->get_activeSelf())
        {
            waiting = false;
            Log(u"store ready");
        }
    if (packCheckFrame >= 0 && VexraEngine::Time::get_frameCount() >= packCheckFrame)
    {
        packCheckFrame = -1;
        GameLog::Info(cv::Format(CV_LIT(u"ShopRun: two seconds later {0}"), PackText()));
    }
    for (int32_t key = 0; key <= 9; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
            Key(key);
    ServerClient* client = ServerClient::Instance();
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
}

void RegisterShopRunClasses(cv::Image* image) { cv::RegisterClass<ShopRun>(image); }
}  // namespace Game
