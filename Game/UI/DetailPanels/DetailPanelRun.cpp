/*
 * Plays a fixed sequence of clicks on two detail panels and logs what each one sent and changed.
 * Update works as a small state machine: it waits for the start-up requests, lets Begin seed the
 * stores and open the panels, then runs one step per key press. After a step that sets
 * `waitingCode`, it takes no key until the watched requests are answered, so steps do not overlap.
 */
#include "Game/UI/DetailPanels/DetailPanelRun.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/DetailPanels/MenuScreenParts.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{
namespace
{
constexpr int32_t kPanelRunCurrency = 100000;
constexpr int32_t kWatchedCodes[] = {1307, 1308, 1400};

// Adds up the waiting requests of all three watched codes, so Update resumes when none of them is
// left, whichever code the step set.
int32_t WaitingRequests()
{
    int32_t waiting = 0;
    for (const int32_t code : kWatchedCodes)
        waiting += ServerClient::Instance()->FindPendingByCode(code)->get_Count();
    return waiting;
}

void LogSent(int32_t code) { LogSentRequest(CV_LIT(u"DetailPanelRun"), code); }

// Puts a piece straight into the local store without a request. The plus level is fixed at 1, and
// the stats not passed in stay as the new value object has them.
void AddPiece(int64_t uid, int32_t code, int32_t equipmentId, int32_t statA, int32_t statC)
{
    auto* value = cv::New<DataEntryValue>();
    value->uid = uid;
    value->code = code;
    value->equipmentId = equipmentId;
    value->plusLevel = 1;
    value->statA = statA;
    value->statC = statC;
    UserStorage::get_Instance()->AddData(value, false);
}

// A click on the panel's part: its click list run with the kit's current button set to it.
void ClickPart(VexraEngine::Transform* part)
{
    NGUI::UIButton* button = MenuParts::Part<NGUI::UIButton>(part);
    // The current button must be set before the click list runs, since handlers may read it. The
    // earlier one is put back so that a click run from inside another handler does not disturb it.
    NGUI::UIButton* previous = NGUI::UIButton::current;
    NGUI::UIButton::current = button;
    NGUI::EventDelegate::Execute(button->onClick);
    NGUI::UIButton::current = previous;
}

// Gives the panel's name and its active parts, such as "Name [r1 r4 c2 sprite]": r for row buttons
// 1 to 8, c for column buttons 1 to 3, then the lock badge's sprite name if the badge is on.
cv::Str ShownButtons(MenuScreenManager* menus, int32_t slot)
{
    VexraEngine::Transform* panel = menus->PanelAt(slot);
    // Returns before the button lookups, which need a panel to search in.
    if (panel == nullptr || !menus->IsPanelActive(slot))
        return CV_LIT(u"closed");
    cv::Str shown = cv::EmptyString();
    for (int32_t i = 1; i <= 8; ++i)
        if (MenuParts::RowButton(panel, i)->get_gameObject()->get_activeSelf())
            shown = cv::Format(CV_LIT(u"{0}r{1} "), shown, i);
    for (int32_t i = 1; i <= 3; ++i)
        if (MenuParts::ColumnButton(panel, i)->get_gameObject()->get_activeSelf())
            shown = cv::Format(CV_LIT(u"{0}c{1} "), shown, i);
    VexraEngine::Transform* badge = MenuParts::Child(panel, MenuParts::kLockBadge);
    if (badge->get_gameObject()->get_activeSelf())
        shown = shown + MenuParts::Part<NGUI::UISprite>(badge->GetChild(0))->get_spriteName();
    return cv::Format(CV_LIT(u"{0} [{1}]"), panel->get_gameObject()->get_name(), shown);
}

cv::Str Held(bool held) { return held ? CV_LIT(u"held") : CV_LIT(u"gone"); }
}  // namespace

// The last request of the code waiting for its answer, as it went out: its fields in order.
void LogSentRequest(cv::Str run, int32_t code)
{
    cv::List<ServerRequest*>* pending = ServerClient::Instance()->FindPendingByCode(code);
    if (pending->get_Count() == 0)
    {
        GameLog::Info(cv::Format(CV_LIT(u"{0}: sent nothing"), run));
        return;
    }
    // The last index holds the request meant here: with two waiting, the one at index 1 is logged.
    // Without parameters the line ends after the code.
    ParamBag* params = pending->get_Item(pending->get_Count() - 1)->get_Params();
    cv::Str line = cv::Format(CV_LIT(u"{0}: sent {1}"), run, code);
    if (params != nullptr && params->entries != nullptr)
        for (int32_t i = 0; i < params->get_Count(); ++i)
            line = cv::Format(CV_LIT(u"{0} {1}={2}"), line, params->entries->keys->get_Item(i),
                              CommonUtil::ToText(params->entries->values->get_Item(i)));
    GameLog::Info(line);
}

// Reads the stores as well as the panels, so the line shows whether a change reached the data. For
// the worn piece and the item, 0 stands for an object no longer held.
void DetailPanelRun::LogState(const char* after)
{
    MenuScreenManager* menus = MenuScreenManager::GetInstance();
    UserStorage* storage = UserStorage::get_Instance();
    ListEntry* item = ItemInventory::get_Instance()->FindEntry(kItem);
    GameLog::Info(cv::Format(CV_LIT(u"DetailPanelRun: {0}: slot 0 {1}; slot 1 {2}; second piece {3}; worn piece in list {4}; item in list {5}"),
                             cv::Str(after), ShownButtons(menus, 0), ShownButtons(menus, 1),
                             Held(storage->GetOrNull(kSecondPiece) != nullptr),
                             storage->GetOrNull(kWornPiece) != nullptr ? storage->GetOrNull(kWornPiece)->get_First()->code : 0,
                             item != nullptr ? item->get_SlotCode() : 0));
}

void DetailPanelRun::Update()
{
    ServerClient* client = ServerClient::Instance();
    // The pending list can also be empty before the first request goes out, so the frame count has
    // to pass 30 too.
    if (!started)
    {
        // The start-up answers are in once nothing waits and the session has answered.
        if (client->PendingCount() == 0 && VexraEngine::Time::get_frameCount() > 30)
        {
            started = true;
            Begin();
        }
        return;
    }
    // Returning here means a key pressed during the wait is dropped, not queued for later.
    if (waitingCode != 0)
    {
        if (WaitingRequests() == 0)
        {
            waitingCode = 0;
            LogState("answered");
        }
        return;
    }
    if (VexraEngine::Input::GetKeyDown(kStepKeyCode))
        RunStep();
}

void DetailPanelRun::Begin()
{
    // What the start-up would bring: a loaded profile with currency, the pieces and the item.
    UserProfile* profile = UserProfile::get_Instance();
    // The currency is written into this record below, so a profile without one is created first.
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    profile->levelInfo->record->CurrencyA = kPanelRunCurrency;
    // The first two pieces share an equipment id and differ in uid and stats. The third gets the
    // worn code, which step 5 needs for its unequip button.
    AddPiece(kFirstPiece, 1, 210003, 12, 3);
    AddPiece(kSecondPiece, 1, 210003, 8, 0);
    AddPiece(kWornPiece, DataEntryValue::kWornCode, 210211, 5, 5);
    ItemInventory::get_Instance()->AddItem(1, kItem, 203001, 1, false);
    MenuScreenManager* menus = MenuScreenManager::GetInstance();
    // OpenPanel gets just a uid, so the pieces have to be in the store by now.
    menus->OpenPanel(0, kFirstPiece, nullptr, 0, false);
    menus->OpenPanel(1, kSecondPiece, nullptr, 0, false);
    LogState("opened");
}

void DetailPanelRun::RunStep()
{
    MenuScreenManager* menus = MenuScreenManager::GetInstance();
    // Raised before the switch, so the first press runs case 1 and the seventh is the first to
    // reach the default.
    const int32_t now = ++step;
    switch (now)
    {
    // Both steps make the same click. The value sent is picked by the badge's own handler, not
    // here.
    case 1:
    case 2:
        ClickPart(MenuParts::Child(menus->PanelAt(0), MenuParts::kLockBadge));
        LogSent(1307);
        waitingCode = 1307;
        break;
    case 3:
        // Only a question is expected, so `waitingCode` stays 0 and the next press can confirm it
        // at once.
        ClickPart(MenuParts::ColumnButton(menus->PanelAt(1), 1));
        GameLog::Info(cv::Format(CV_LIT(u"DetailPanelRun: asked {0}"), MessageBoxManager::IsBusy() ? CV_LIT(u"a question") : CV_LIT(u"nothing")));
        break;
    case 4:
        if (MessageDialog* box = MessageBoxManager::LastDialog())
            box->Confirm();
        LogSent(1400);
        LogState("sent");
        waitingCode = 1400;
        break;
    case 5:
        // The currency has to be gone before the click for the unequip to be refused. Step 4's
        // request of the same code is already answered, since Update held this step back, so the
        // log below cannot pick it up.
        UserProfile::get_Instance()->levelInfo->record->CurrencyA = 0;
        menus->OpenPanel(0, kWornPiece, nullptr, kOwnerUnit, false);
        ClickPart(MenuParts::RowButton(menus->PanelAt(0), 3));
        GameLog::Info(cv::Format(CV_LIT(u"DetailPanelRun: unequip asked {0}"),
                                 MessageBoxManager::IsBusy() ? CV_LIT(u"a question") : CV_LIT(u"nothing")));
        LogSent(1400);
        LogState("refused");
        break;
    case 6:
        // Replaces the second piece in slot 1. The state logged after the answer shows which list
        // the item ended up in.
        menus->OpenPanel(1, kItem, nullptr, 0, true);
        ClickPart(MenuParts::RowButton(menus->PanelAt(1), 4));
        LogSent(1308);
        waitingCode = 1308;
        break;
    default:
        GameLog::Info(cv::Format(CV_LIT(u"DetailPanelRun: step {0} has nothing to do"), now));
        break;
    }
}
}  // namespace Game
