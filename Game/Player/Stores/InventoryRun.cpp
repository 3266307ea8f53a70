/*
 * Drives a fixed script of inventory actions, one step per touch, and logs what goes out and what
 * changes. Start prepares the profile; Update then moves through three states: waiting for the
 * first stacks, updating the client while an action is unanswered, and reading touches. RunStep
 * picks the action from the step counter and sets the waiting flag only when something was sent,
 * so a refused or empty step goes straight back to reading touches.
 */
#include "Game/Player/Stores/InventoryRun.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// Start writes this over whatever CurrencyA held.
constexpr int32_t kRunCurrency = 100000;

int32_t PendingActions() { return ServerClient::Instance()->FindPendingByCode(1400)->get_Count(); }

// The last action request waiting for its answer, as it went out: its action number and record.
void LogSentAction()
{
    cv::List<ServerRequest*>* pending = ServerClient::Instance()->FindPendingByCode(1400);
    if (pending->get_Count() == 0)
    {
        GameLog::Info(CV_LIT(u"InventoryRun: sent nothing"));
        return;
    }
    // The last entry is taken as the request just sent, so this has to run right after the action,
    // before another 1400 joins the list.
    ParamBag* params = pending->get_Item(pending->get_Count() - 1)->get_Params();
    if (params == nullptr)
        return;
    GameLog::Info(cv::Format(CV_LIT(u"InventoryRun: sent 1400 action {0} {1}"),
                             CommonUtil::ToText(params->Get(RewardManager::ActionModeKey())),
                             CommonUtil::ToText(params->Get(RewardManager::ActionDataKey()))));
}

ListEntry* FirstItemOfCategory(int32_t category)
{
    // List order decides between several stacks of the category. A stack without a row is passed
    // over, since the category is read through the row.
    for (ListEntry* stack : *ItemInventory::get_Instance()->stacks)
        if (stack->row != nullptr && ItemInventory::CategoryNumber(stack->row->categoryKey) == category)
            return stack;
    return nullptr;
}
}  // namespace

void InventoryRun::LogStacks()
{
    cv::Str line = CV_LIT(u"InventoryRun: items");
    // The text so far goes back in as argument {0}, so the line grows by one stack per pass:
    // "InventoryRun: items 7:3", then "InventoryRun: items 7:3 9:1".
    for (ListEntry* stack : *ItemInventory::get_Instance()->stacks)
        line = cv::Format(CV_LIT(u"{0} {1}:{2}"), line, stack->get_UniqueId(), stack->GetCountIfValid());
    line = cv::Format(CV_LIT(u"{0} materials"), line);
    for (ServerDataEntry* stack : *MaterialInventory::get_Instance()->stacks)
        line = cv::Format(CV_LIT(u"{0} {1}:{2}"), line, stack->get_UniqueId(), stack->get_Count());
    GameLog::Info(line);
}

void InventoryRun::Start()
{
    // What the profile's start-up would bring (before the stacks arrive: a new profile clears
    // them): a loaded profile with the currency the actions cost.
    UserProfile* profile = UserProfile::get_Instance();
    // The currency below is written through levelInfo->record, so a profile without one is created
    // first; an existing record is kept.
    if (profile->levelInfo == nullptr || profile->levelInfo->record == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->loaded = profile->readyFlag = true;
    profile->levelInfo->record->CurrencyA = kRunCurrency;
}

void InventoryRun::Update()
{
    ServerClient* client = ServerClient::Instance();
    if (!listed)
    {
        // The start-up answers are in once nothing waits and the stacks are there.
        if (client->PendingCount() == 0 && ItemInventory::get_Instance()->stacks->get_Count() > 0)
        {
            listed = true;
            // What the roster's start-up would bring: a new player's first unit.
            if (UnitRosterManager::get_Instance()->mainUnits->get_Count() == 0)
                UnitRosterManager::get_Instance()->InitNewPlayer();
            LogStacks();
        }
        return;
    }
    if (waiting)
    {
        // Touches that begin while an action waits are dropped, because this branch returns before
        // they are read.
        client->Update();
        if (PendingActions() == 0)
        {
            waiting = false;
            LogStacks();
        }
        return;
    }
    cv::Array<VexraEngine::Touch>* touches = VexraEngine::Input::get_touches();
    for (int32_t i = 0; i < touches->Length(); ++i)
        if ((*touches)[i].get_phase() == VexraEngine::TouchPhase::Began)
        {
            // At most one step runs per frame: of two touches beginning together only the first
            // counts, as its step may have sent an action that must be answered before the next.
            RunStep();
            return;
        }
}

void InventoryRun::RunStep()
{
    // The counter moves on even when the step is refused or finds nothing, so no step is retried.
    // The first touch has now at 0; the fourth has it at 3 and, like later ones, ends in the last
    // branch.
    const int32_t now = step++;
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->mainUnits->get_Count() > 0
                                   ? UnitRosterManager::get_Instance()->mainUnits->get_Item(0)
                                   : nullptr;
    // Looked up afresh on each step, so the third can act on another stack than the first did if
    // that one has left the list.
    ListEntry* item = FirstItemOfCategory(1);
    bool sent = false;
    if ((now == 0 || now == 2) && unit != nullptr && item != nullptr)
    {
        // The second use finds the unit at its total and is refused.
        unit->SetCurrentStatA(now == 0 ? 0 : unit->ComputeStatA());
        GameLog::Info(cv::Format(CV_LIT(u"InventoryRun: use {0} on {1}"), item->get_UniqueId(),
                                 unit->get_UnitData()->get_UnitKey()));
        sent = ItemInventory::get_Instance()->UseItem(item, 1, unit->get_UnitData()->get_UnitKey());
    }
    else if (now == 1 && MaterialInventory::get_Instance()->stacks->get_Count() > 0)
    {
        ServerDataEntry* stack = MaterialInventory::get_Instance()->stacks->get_Item(0);
        cv::Str key = stack->row != nullptr ? stack->row->nameKey : cv::Str();
        GameLog::Info(cv::Format(CV_LIT(u"InventoryRun: combine {0}"), stack->get_UniqueId()));
        sent = MaterialInventory::get_Instance()->Combine(stack->get_SlotCode(), key, 1, nullptr);
    }
    else
    {
        GameLog::Info(cv::Format(CV_LIT(u"InventoryRun: step {0} has nothing to act on ({1} units)"), now + 1,
                                 UnitRosterManager::get_Instance()->mainUnits->get_Count()));
        return;
    }
    if (!sent)
    {
        GameLog::Info(CV_LIT(u"InventoryRun: refused, sent nothing"));
        return;
    }
    LogSentAction();
    // Holds touches back until Update finds no pending 1400. If none is pending already, the next
    // Update still clears the flag and logs the stacks.
    waiting = true;
}

void RegisterInventoryRunClasses(cv::Image* image) { cv::RegisterClass<InventoryRun>(image); }
}  // namespace Game
