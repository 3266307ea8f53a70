/*
 * Plays a scripted run through the inventory popup and logs what it shows after the steps. Update
 * is a chain of gates: it waits for the server queue to empty, lets Begin prepare the party, waits
 * for the player to open the popup, and from then on runs one step per press of the step key. A
 * step that sent a request sets waiting, and key presses are ignored until the answer is in. The
 * flow text chooses between two scripts: selling items, or equipping pieces along with the guided
 * tour.
 */
#include "Game/UI/Screens/Inventory/InventoryScreenRun.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/UI/DetailPanels/DetailPanelRun.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Inventory/InventoryParts.h"
#include "Game/UI/Screens/Inventory/InventoryScreen.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
namespace P = InventoryParts;

// The roster answer's units: one of nothing worn, one wearing a piece in each slot.
constexpr int64_t kRunUnit = 900001;
constexpr int64_t kWearingUnit = 501;

// The default is the equip flow's request; the sale passes its own code.
void LogSent(int32_t code = UserStorage::kRequestCode) { LogSentRequest(CV_LIT(u"InventoryScreenRun"), code); }

// Fires a button's handlers as a tap would. UIButton::current is set for the length of the call
// because handlers such as OnTabButton ask which button was clicked, and the previous value is put
// back so that a click made inside another handler leaves the outer one intact.
void ClickPart(VexraEngine::Transform* part)
{
    NGUI::UIButton* button = P::Part<NGUI::UIButton>(part);
    NGUI::UIButton* previous = NGUI::UIButton::current;
    NGUI::UIButton::current = button;
    NGUI::EventDelegate::Execute(button->onClick);
    NGUI::UIButton::current = previous;
}

// The object's name and its parent's: where a pointer points.
cv::Str PlaceOf(VexraEngine::Transform* at)
{
    // Gives "none" for a null or destroyed object, "parent/name" otherwise, with "-" in place of a
    // missing parent.
    if (!P::IsLive(at))
        return CV_LIT(u"none");
    VexraEngine::Transform* parent = at->get_parent();
    return cv::Format(CV_LIT(u"{0}/{1}"), P::IsLive(parent) ? cv::Str(parent->get_gameObject()->get_name()) : cv::Str(CV_LIT(u"-")),
                      at->get_gameObject()->get_name());
}

InventoryScreen* Screen() { return InventoryScreen::Current(); }

VexraEngine::Transform* UnitItem(InventoryScreen* screen, int64_t key)
{
    // Looks through the recycled list items and takes the first active one whose tag is the key.
    // Null means the unit is not on display, and the caller has to handle that.
    VexraEngine::Transform* wrap = screen->unitWrap->get_transform();
    for (int32_t i = 0; i < wrap->get_childCount(); ++i)
        if (wrap->GetChild(i)->get_gameObject()->get_activeSelf() && P::TagId(wrap->GetChild(i)) == key)
            return wrap->GetChild(i);
    return nullptr;
}
}  // namespace

void InventoryScreenRun::LogState(const char* after)
{
    InventoryScreen* screen = Screen();
    if (screen == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: {0}: no screen"), cv::Str(after)));
        return;
    }
    // Both lookups may come back empty: without the unit or its set the log shows 0 as the held
    // piece, and without the first piece it reports slot 0.
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    DataEntry* first = UserStorage::get_Instance()->GetOrNull(kFirstPiece);
    const int32_t slot = first != nullptr ? first->get_Type() : 0;
    // Lists the tags of up to three bag slots, fewer when the grid is shorter.
    cv::Str bag = cv::EmptyString();
    for (int32_t i = 0; i < 3 && i < screen->bagGrid->get_childCount(); ++i)
        bag = cv::Format(CV_LIT(u"{0} {1}"), bag, P::TagId(screen->bagGrid->GetChild(i)));
    GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: {0}: mode {1} tab {2}; bag{3}; unit slot {4} holds {5}; detail {6}"),
                             cv::Str(after), screen->mode, screen->tabIndex, bag, slot,
                             unit != nullptr && unit->get_LinkedSet() != nullptr ? unit->get_LinkedSet()->GetSlotUid(slot) : 0,
                             screen->unitDetailPanel->get_gameObject()->get_activeSelf() ? CV_LIT(u"shown") : CV_LIT(u"hidden")));
}

void InventoryScreenRun::Update()
{
    ServerClient* client = ServerClient::Instance();
    if (!started)
    {
        // An empty queue alone would also be true before the first request goes out, so the start
        // waits past frame 30 as well.
        if (client->PendingCount() == 0 && VexraEngine::Time::get_frameCount() > 30)
        {
            // Set before Begin runs, so a Begin that gives up is not tried again on the next
            // frame.
            started = true;
            Begin();
        }
        return;
    }
    // The player opens popup 1 (home's menu bar); the run starts logging once it shows.
    if (!opened)
    {
        if (InventoryScreen* screen = Screen())
        {
            opened = true;
            if (IsSale())
            {
                // The sale starts from the second tab button, clicked like a player's tap, so the
                // screen goes through its own OnTabButton.
                ClickPart(screen->bagTabRow->GetChild(1));
                LogSale("opened");
            }
            else
                LogState("opened");
        }
        return;
    }
    if (waiting)
    {
        // Each flow waits for its own kind of request; others still in the queue do not hold the
        // run up.
        const int32_t code = IsSale() ? RewardManager::kUserActionRequest : UserStorage::kRequestCode;
        if (client->FindPendingByCode(code)->get_Count() == 0)
        {
            // Cleared before logging, so the answered state is logged once and the next key press
            // counts again.
            waiting = false;
            if (IsSale())
                LogSale("answered");
            else
                LogState("answered");
        }
        return;
    }
    // Each new pointer of the tour, once.
    if (GameFieldManager* field = GameFieldManager::GetInstance(); field != nullptr && field->lastGuideAnchor != lastAnchor)
    {
        // Remembered whether or not a screen is there to log, so a pointer is reported when it
        // changes and not on each frame.
        lastAnchor = field->lastGuideAnchor;
        if (InventoryScreen* screen = Screen())
            GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: the tour (step {0}) points at {1}"), screen->guideStep,
                                     PlaceOf(lastAnchor)));
    }
    if (VexraEngine::Input::GetKeyDown(kStepKeyCode))
        RunStep();
}

void InventoryScreenRun::Awake()
{
    // The profile the start-up's roster is loaded into.
    UserProfile* profile = UserProfile::get_Instance();
    // An existing profile with level data is kept; otherwise a new one is made. The flags below
    // are set in both cases.
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
}

void InventoryScreenRun::Begin()
{
    // The roster's unit of nothing worn leads the current party; the one wearing all five slots
    // stands beside it.
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // Without this unit the run only logs an error: unitKey and the party stay untouched.
    if (roster->TryGet(kRunUnit) == nullptr)
    {
        GameLog::Error(CV_LIT(u"InventoryScreenRun: the roster's answer holds no unit 900001"));
        return;
    }
    unitKey = kRunUnit;
    // The party is made current first, because the two calls below add to whichever party is
    // current.
    roster->ActivateParty(1, 1, false, true);
    // Added before the other unit, so it takes the lead.
    roster->AddToCurrentParty(kRunUnit, false);
    roster->AddToCurrentParty(kWearingUnit, false);
    GameSceneManager::GetInstance();
    // Guide 5 as the field's current guide (the equip flow's tour).
    if (!IsSale())
        GameFieldManager::GetOrCreateInstance()->currentGuide = InventoryScreen::kGuide;
    GameLog::Info(CV_LIT(u"InventoryScreenRun: ready for popup 1"));
}

// Any text other than "sell" means the equip run. The answer decides the request waited for, the
// log format, the script of steps, and whether Begin makes guide 5 current; a sale leaves the
// guide alone.
bool InventoryScreenRun::IsSale() const { return flow == cv::Str(CV_LIT(u"sell")); }

void InventoryScreenRun::LogSale(const char* after)
{
    // A popup closed in the middle of a run is logged and does not stop it.
    InventoryScreen* screen = Screen();
    if (screen == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: {0}: no screen"), cv::Str(after)));
        return;
    }
    InventoryTab* tab = screen->currentTab;
    // One character for each of the first three slots, x for marked and . for unmarked: the first
    // two marked gives "xx.".
    cv::Str marks = cv::EmptyString();
    for (int32_t i = 0; i < 3 && i < screen->bagGrid->get_childCount(); ++i)
        marks = cv::Format(CV_LIT(u"{0}{1}"), marks,
                           screen->bagGrid->GetChild(i)->GetChild(P::kSlotCheck)->get_gameObject()->get_activeSelf() ? CV_LIT(u"x")
                                                                                                                 : CV_LIT(u"."));
    // Read from the label itself, so the log holds what the player sees, not a value computed
    // again.
    const cv::Str total = P::Part<NGUI::UILabel>(P::Child(P::Named(screen->bagPanel, P::kTotalPanel), 0))->get_text();
    GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: {0}: tab {1}; multi-select {2}; marked {3} [{4}]; total {5}; items {6}"),
                             cv::Str(after), screen->tabIndex, tab->multiSelect ? CV_LIT(u"on") : CV_LIT(u"off"),
                             tab->selection->get_Count(), marks, total,
                             ItemInventory::get_Instance()->GetListBySlot(1)->get_Count()));
}

void InventoryScreenRun::RunSaleStep(int32_t now)
{
    InventoryScreen* screen = Screen();
    NGUI::UIButton* previous = NGUI::UIButton::current;
    switch (now)
    {
    case 1:
        // The handler is called directly and not through onClick, so the clicked button has to be
        // set by hand: OnSellModeButton shows or hides a child of it.
        NGUI::UIButton::current = P::Part<NGUI::UIButton>(P::Named(screen->bagPanel, u"SellMode"));
        screen->OnSellModeButton();
        NGUI::UIButton::current = previous;
        LogSale("sell mode");
        break;
    case 2:
        // Needs at least three slots in the bag grid, since the children are taken by index
        // without a check.
        for (int32_t i = 0; i < 3; ++i)
            ClickPart(screen->bagGrid->GetChild(i));
        LogSale("marked");
        break;
    case 3:
        screen->OnSellConfirmButton();
        // LastDialog alone does not tell whether the box is still up, so IsBusy is asked too
        // before confirming.
        if (MessageDialog* box = MessageBoxManager::LastDialog(); box != nullptr && MessageBoxManager::IsBusy())
            box->Confirm();
        LogSent(RewardManager::kUserActionRequest);
        // Waits only if a request is really in the queue; after a refused sale the next key press
        // goes straight to the following step.
        waiting = ServerClient::Instance()->FindPendingByCode(RewardManager::kUserActionRequest)->get_Count() > 0;
        break;
    case 4:
    case 5:
        // Steps 4 and 5 press the same button, so the log also shows what a second press does.
        screen->OnSelectAllButton();
        LogSale("select all");
        break;
    default:
        GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: step {0} has nothing to do"), now));
        break;
    }
}

void InventoryScreenRun::RunStep()
{
    InventoryScreen* screen = Screen();
    // Counted before the screen is checked, so a press while the popup is closed uses up its step:
    // pressing once without a screen makes the next press step 2.
    const int32_t now = ++step;
    if (screen != nullptr && IsSale())
    {
        RunSaleStep(now);
        return;
    }
    if (screen == nullptr)
    {
        GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: step {0}: no screen"), now));
        return;
    }
    GameFieldManager* field = GameFieldManager::GetOrCreateInstance();
    switch (now)
    {
    // The press has already had its effect through the guide page, so this step only writes a line
    // and keeps the numbering.
    case 1:
        // The key itself closes the tour's intro (the field's page waits for any key): nothing more.
        GameLog::Info(CV_LIT(u"InventoryScreenRun: a key for the tour's intro"));
        break;
    case 2:
        // A tap on the pointed slot as the field's page takes it: the slot's own click, then the
        // tour's next step.
        field->CloseGuide(InventoryScreen::kGuide, screen->guideStep, field->lastGuideAnchor,
                          cv::Bind<&InventoryScreen::RunGuideStep>(screen), false);
        GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: tapped the pointed slot: picked {0}"), screen->selectedEntryKey));
        break;
    case 3:
    // Steps 3 and 4 both equip through the unit's apply button. Step 3 uses the piece picked in
    // step 2, while step 4 first picks kSecondPiece from the bag; if no slot carries that key,
    // nothing new is picked.
    case 4:
    {
        if (now == 4)
        {
            for (int32_t i = 0; i < screen->bagGrid->get_childCount(); ++i)
                if (P::TagId(screen->bagGrid->GetChild(i)) == kSecondPiece)
                    ClickPart(screen->bagGrid->GetChild(i));
        }
        // Looked up after the pick, since handling the pick may change the unit items.
        VexraEngine::Transform* item = UnitItem(screen, unitKey);
        if (item == nullptr)
        {
            GameLog::Info(CV_LIT(u"InventoryScreenRun: no unit item shown"));
            break;
        }
        // The tour's last page points at the unit's slot; the run equips through the unit's apply
        // button instead, so it closes the page as the player's tap would and the tour ends.
        if (now == 3 && field->GetCurrentGuide() == InventoryScreen::kGuide)
            field->CloseGuide(InventoryScreen::kGuide, screen->guideStep, nullptr,
                              cv::Bind<&InventoryScreen::RunGuideStep>(screen), false);
        // The button is the first child of the apply part inside the item's content, the same part
        // that LeaveApplyMode hides.
        ClickPart(P::Child(P::Named(P::Child(item, 0), P::kApply), 0));
        LogSent();
        // When no request went out there is no answer for Update to report, so the state is logged
        // right away.
        waiting = ServerClient::Instance()->FindPendingByCode(UserStorage::kRequestCode)->get_Count() > 0;
        if (!waiting)
            LogState("shown");
        break;
    }
    case 5:
        // Calls the handler directly, with whatever unit the screen has in selectedUnitKey, then
        // logs whether that raised a question before confirming it.
        screen->OnUnitChanged();
        GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: asked {0}"),
                                 MessageBoxManager::IsBusy() ? CV_LIT(u"a question") : CV_LIT(u"nothing")));
        if (MessageDialog* box = MessageBoxManager::LastDialog())
            box->Confirm();
        LogSent();
        waiting = ServerClient::Instance()->FindPendingByCode(UserStorage::kRequestCode)->get_Count() > 0;
        break;
    // Presses past the end of the script are logged and change nothing.
    default:
        GameLog::Info(cv::Format(CV_LIT(u"InventoryScreenRun: step {0} has nothing to do"), now));
        break;
    }
}
}  // namespace Game
