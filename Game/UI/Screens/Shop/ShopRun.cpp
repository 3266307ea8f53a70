/*
 * Drives the shop popup from number keys and logs what it shows, so that a scripted run can be
 * followed in the log. Start fixes the profile, clock, counts and store to known values and puts
 * ShopRunSend in place as the request sender. Update then fetches the shop's rows once, watches
 * for the end of the store wait, runs the delayed countdown check and turns key presses into calls
 * of Key. The three fields carry these waits from frame to frame, and the popup's screen is looked
 * up again whenever it is needed.
 */
#include "Game/UI/Screens/Shop/ShopRun.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Shop/EventScreen.h"
#include "Game/UI/Screens/Shop/EventShopLists.h"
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
    // A number is fresh when it is not empty, differs from the one sent before and consists of
    // digits and minus signs. Sending "81" twice logs yes, then no.
    const bool fresh = !number.empty() && number != lastNumber &&
                       number.find_first_not_of("-0123456789") == std::string::npos;
    // Stored after the comparison above; stored earlier, each number would equal itself and none
    // would be fresh.
    lastNumber = number;
    GameLog::Info(cv::Format(CV_LIT(u"ShopRun: sent {0} {1}, a fresh number: {2}"), record->code, record->text1,
                             fresh ? CV_LIT(u"yes") : CV_LIT(u"no")));
    // The caller's callback gets the record read from the answer, not the request itself. Without
    // a callback the answer is dropped.
    auto* answered = RequestListener::FromLambda([callback](ServerRequest* answer) {
        if (callback != nullptr)
            callback->Invoke(RewardManager::ReadActionRecord(answer));
    });
    return RewardManager::get_Instance()->SendUserAction(record, answered, nullptr, 1);
}

// The fixture's store products (shop-1402.txt's offers, bundles and packs).
constexpr const char16_t* kShopProducts[] = {u"offer_starter", u"offer_weekly", u"offer_gems", u"offer_ended",
                                             u"offer_broken",  u"bundle_gems",  u"bundle_later", u"pack_1",
                                             u"pack_2",        u"pack_3",       u"pack_4",       u"pack_5",
                                             u"pack_6"};
// The run's server time, and the pack of the fixture that ends 30 s after it.
const System::DateTime kShopRunTime(2026, 5, 4, 10, 0, 0);
constexpr int32_t kEndingPack = 960026;
}  // namespace

// Sets absolute values rather than adding to what is there, so that each run begins from the same
// currency, time and counters.
void ShopRun::Start()
{
    // Called for its effect of making the scene manager; the result is not needed.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has its data is kept, and a new one is made just when the level info
    // or its data is absent.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetCurrencyB(299);
    ServerClock::SetServerTime(kShopRunTime);
    ModelTable* table = ModelTable::get_Instance();
    table->Set(CV_LIT(EventScreen::kTermCountKey), CV_LIT(u"300"));
    table->Set(CV_LIT(EventScreen::kEntryCountKey), CV_LIT(u"50"));
    ServerDataList::get_Instance()->SetValue(CV_LIT(EventScreen::kCounterKey), 2);
    purchasing::ScriptedStore& store = purchasing::ScriptedStore::Get();
    // The reset comes first, so the products and the failure switch below are set on the emptied
    // store.
    store.Reset();
    for (const char16_t* id : kShopProducts)
        store.SetProduct({StorePurchaser::Utf8Text(EventScreen::Literal(id)), "$1.99", "USD", true, ""});
    // Holds the store in its failing state until key 2 turns the switch off, which gives key 1 a
    // wait overlay to show.
    store.SetInitializeFailure(true);
    // The store as before any start, whatever the start-up did.
    PurchaseService* service = PurchaseService::get_Instance();
    service->purchaser->StoreController = nullptr;
    service->purchaser->StoreExtensions = nullptr;
    service->set_Initializing(false);
    RequestParams::SetSender(&ShopRunSend);
}

// Each way of not finding the label has its own bracketed text, so a log line tells an absent
// grid, pack or label from a real countdown.
cv::Str ShopRun::PackText()
{
    EventScreen* screen = Screen();
    VexraEngine::Transform* grid = screen == nullptr ? nullptr : screen->packGrid;
    if (!ScreenParts::IsLive(grid) || screen->presets == nullptr)
        return CV_LIT(u"(no pack grid)");
    // A pack item is tagged with its look's id (the pack's key6 names the look's key).
    EventRecord* pack = MasterDataRegistry::get_Instance()->get_EventTable()->Get(kEndingPack);
    // Untagged items read as 0 below, so -1 keeps them from matching when the pack or its look is
    // not found; the result is then "(no pack)".
    int32_t lookId = -1;
    for (CharacterPresetRecord* look : *screen->presets)
        if (pack != nullptr && cv::Str::Equals(look->skinKey, pack->key6))
            lookId = look->id;
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
    {
        VexraEngine::Transform* item = grid->GetChild(i);
        // Hidden items are passed over, so a leftover tag on an inactive one cannot be taken for
        // the pack.
        if (item->get_gameObject()->get_activeSelf() && IntTag::ValueOn(item, 0) == lookId)
        {
            auto* label =
                ScreenParts::PartOf<NGUI::UILabel>(EventShopLists::NamedChild(item, CV_LIT(EventShopLists::kRemaining)));
            return label == nullptr ? cv::Str(CV_LIT(u"(no label)")) : cv::Str(label->get_text());
        }
    }
    return CV_LIT(u"(no pack)");
}

// Returns null while the popup has no object or no EventScreen on it. Callers test for that and do
// not keep the pointer between frames, since the popup can close.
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
    // An overlay that does not exist counts as not waiting.
    const bool wait = screen->storeWaitOverlay != nullptr && screen->storeWaitOverlay->get_activeSelf();
    GameLog::Info(cv::Format(CV_LIT(u"ShopRun: {0}: mode {1}, waiting {2}, offers {3}, steps {4}, message {5}"),
                             EventScreen::Literal(what), screen->mode, wait ? CV_LIT(u"yes") : CV_LIT(u"no"),
                             screen->offers->get_Count(), screen->steps->get_Count(), MessageBoxManager::LastKey()));
}

// The mode is set before the press, because the button's action depends on it. If a dialog is
// present, its text is logged before Confirm runs the action, so the log keeps the question that
// was answered.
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
    // Read before the key acts: case 1 has to look the screen up again, as its popup is opened
    // after this line.
    EventScreen* screen = Screen();
    switch (key)
    {
        case 1:
            popups->ShowPopup100(0);
            if ((screen = Screen()) != nullptr)
                screen->SetLabel();
            // Arms the check in Update that logs "store ready" once the wait overlay is hidden.
            waiting = true;
            Log(u"opened");
            break;
        case 2:
        {
            // The failure switch has to be off before Initialize runs, or this start would fail
            // like the first.
            purchasing::ScriptedStore::Get().SetInitializeFailure(false);
            auto* ids = cv::New<cv::List<cv::Str>>();
            // These are the same ids that Start scripted into the store, so each requested product
            // has an entry there.
            for (const char16_t* id : kShopProducts)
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
                // The clock back at the run's time: the ending pack's countdown starts 30 s before its end.
                ServerClock::SetServerTime(kShopRunTime);
                // The clock is set before the mode, so the grid is built with 30 s left on the
                // ending pack.
                screen->SetMode(4);
                GameLog::Info(cv::Format(CV_LIT(u"ShopRun: pack countdown {0}"), PackText()));
            }
            break;
        case 5:
            if (screen != nullptr)
                screen->SetMode(0);
            // The label is logged before the clock moves; this is the text the later check is
            // compared with.
            GameLog::Info(cv::Format(CV_LIT(u"ShopRun: left mode 4 at {0}"), PackText()));
            // The clock 10 s on: a countdown still running would show 19 s or less at its next tick.
            ServerClock::SetServerTime(kShopRunTime.AddTicks(10 * System::TimeSpan::TicksPerSecond));
            // 120 frames are two seconds at 60 frames per second: pressed on frame 1000, the check
            // runs on frame 1120. Pressing the key again moves the check back.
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
    ServerClient* client = ServerClient::Instance();
    // The shop's rows from the server's patch, once the start-up requests were answered.
    if (!patched && client != nullptr && client->PendingCount() == 0)
    {
        // Set before the request goes out, so the fetch is made once even if no answer comes in
        // time.
        patched = true;
        ServerResultHandlers::Send1402(CV_LIT(u"master"), 1);
        // Waits here, within this frame, for the answer or the time limit, so that the row counts
        // logged below are read after the patch had its chance to arrive.
        client->UpdateUntilAnswered(10.0);
        MasterDataRegistry* data = MasterDataRegistry::get_Instance();
        GameLog::Info(cv::Format(CV_LIT(u"ShopRun: {0} offer, bundle and pack rows, {1} step rows"),
                                 data->get_EventTable()->GetAll()->get_Count(),
                                 data->get_EventStepTable()->GetAll()->get_Count()));
    }
    if (waiting)
        if (EventScreen* screen = Screen(); screen != nullptr && !screen->storeWaitOverlay->get_activeSelf())
        {
            // Cleared at once so that the line is logged a single time for each opening.
            waiting = false;
            Log(u"store ready");
        }
    if (packCheckFrame >= 0 && VexraEngine::Time::get_frameCount() >= packCheckFrame)
    {
        // -1 means that no check is pending; key 5 sets the next one.
        packCheckFrame = -1;
        GameLog::Info(cv::Format(CV_LIT(u"ShopRun: two seconds later {0}"), PackText()));
    }
    // 48 is the key code of the digit 0, so key 3 is code 51. Digits 8 and 9 are passed on too,
    // but Key has no case for them.
    for (int32_t key = 0; key <= 9; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
            Key(key);
    // Runs after the keys, so a request made by a key press can be worked on in the same frame. It
    // also moves the start-up requests along, whose count must reach zero before the rows are
    // fetched.
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
}

void RegisterShopRunClasses(cv::Image* image) { cv::RegisterClass<ShopRun>(image); }
}  // namespace Game
