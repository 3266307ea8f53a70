/*
 * Runs the entry to the special stage: it shows how many entry items are held, asks for
 * confirmation and requests the start from the server. ConfirmStart offers the start or, with no
 * items, the shop. StartSpecialStage checks the conditions that can be known beforehand and sends
 * the request; the mode and party are switched later, in OnStageStarted, when the answer arrives.
 * Refusals are reported through message boxes, apart from an absent stage row or session.
 */
#include "Game/UI/Screens/SpecialStage/SpecialStageEntryPanel.h"

#include <algorithm>
#include <climits>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Records/PrizeBoxData.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"

namespace Game
{
namespace
{
// Finds the first stage row of the special area. Null means that the master data has no such
// stage, and both the start and its answer then stop without a message.
StageRecord* SpecialStageRecord()
{
    return MasterDataRegistry::get_Instance()->get_StageTable()->Find(
        [](StageRecord* stage) { return stage->areaNumber == SpecialStageEntryPanel::kSpecialArea; });
}

// Gives the number of boxes the player must have, taken from the area table, so a new box row
// raises the requirement without a code change.
int32_t SpecialStageBoxCount()
{
    int32_t count = 0;
    for (AreaRecord* box : *MasterDataRegistry::get_Instance()->get_AreaTable()->GetAll())
        count += box != nullptr && box->areaKind == SpecialStageEntryPanel::kBoxKind ? 1 : 0;
    return count;
}
}  // namespace

void SpecialStageEntryPanel::Initialise()
{
    countLabel = ScreenParts::PartAt<NGUI::UILabel>(get_transform(), {0, 1});
}

int32_t SpecialStageEntryPanel::HeldEntryItems()
{
    // An item stack holds at most its row's limit (one for most items), so several tickets are
    // several stacks: the count is their sum, bounded to 32 bits.
    cv::List<ListEntry*>* held = ServerApiCall::FindAllMatching(kEntrySlot, CV_LIT(kEntryItemKey));
    if (held == nullptr)
        return 0;
    int64_t total = 0;
    // Negative counts are taken as 0 and the sum is capped at each step: stacks of 1, 1 and -3
    // give 2. The 64-bit total cannot overflow, and the cast below loses nothing.
    for (ListEntry* stack : *held)
        if (stack != nullptr)
            total = std::min<int64_t>(total + std::max(0, stack->GetCountIfValid()), INT32_MAX);
    return static_cast<int32_t>(total);
}

void SpecialStageEntryPanel::OnEnable()
{
    // The label is looked up on first use and kept; if it was not found, the next enable tries
    // again.
    if (countLabel == nullptr)
        Initialise();
    Refresh();
}

void SpecialStageEntryPanel::Refresh()
{
    if (countLabel == nullptr)
        return;
    const int32_t held = HeldEntryItems();
    countLabel->set_text(held > 0 ? cv::DecimalText(held) : cv::Str(CV_LIT(kPlaceholder)));
}

void SpecialStageEntryPanel::ConfirmStart()
{
    // The items are counted again here rather than read from the label, which may be older than
    // the last change.
    if (HeldEntryItems() > 0)
        MessageBoxManager::Show(2, Localization::Format(CV_LIT(kUseOneKey), 1),
                                cv::Bind<&SpecialStageEntryPanel::StartFromBox>(this), nullptr, cv::EmptyString(),
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
    else
        MessageBoxManager::Show(2, Localization::Get(CV_LIT(kNoneHeldKey)), cv::Bind<&SpecialStageEntryPanel::OpenShop>(this),
                                nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

// Returns the first party unit whose stat A is below 1, or null when there is none. Empty places
// are skipped, so a party without units also gives null.
CharacterUnitModel* SpecialStageEntryPanel::FirstUnreadyUnit()
{
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetPartyUnitList())
        if (unit != nullptr && unit->GetCurrentStatA() < 1)
            return unit;
    return nullptr;
}

// True means that the request was handed over, not that the stage has started; the outcome comes
// through one of the two callbacks.
bool SpecialStageEntryPanel::StartSpecialStage()
{
    if (SpecialStageRecord() == nullptr)
        return false;
    // Compares counts, not which boxes they are: with seven box rows, six positive entries are
    // refused and seven pass.
    if (PrizeBoxData::get_Instance()->CountPositiveEntries() < SpecialStageBoxCount())
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kRequirementKey));
        return false;
    }
    UserProfile::get_Instance()->SetStateCode(1, true);
    if (!ServerSession::get_Instance()->IsReady())
    {
        GameLog::Error(CV_LIT(u"The special stage's start waits for a signed-in session; nothing is sent"));
        return false;
    }
    DataRecordSet* records = DataRecordSet::get_Instance();
    // A send the request layer holds back stays registered and goes out later: either way the
    // answer or the failure follows.
    records->StartStage(records->GetLinkedValueIfSet(), kSpecialArea, 0,
                        cv::Bind<&SpecialStageEntryPanel::OnStageStarted>(this),
                        cv::Bind<&SpecialStageEntryPanel::OnStartFailed>(this));
    return true;
}

void SpecialStageEntryPanel::OnStageStarted(ServerRequest*)
{
    // The answer arrives some time after the request, so the stage row is looked up again instead
    // of being relied on from the earlier check.
    if (SpecialStageRecord() == nullptr)
        return;
    // Every unit is checked before anything changes, so a refusal leaves the mode and the party
    // as they were.
    if (FirstUnreadyUnit() != nullptr)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kUnitStateKey));
        return;
    }
    UserProfile::get_Instance()->ResetManagers();
    if (GameSceneManager* scenes = GameSceneManager::GetInstance())
        scenes->SetMode(kStageMode);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The party is activated first, then prepared, and saved last, so the saved units include what
    // the two steps before changed.
    roster->ActivateParty(DataRecordSet::get_Instance()->GetLinkedValueIfSet(), 0, true, false);
    roster->PreparePartyForPlay();
    roster->SaveUnits();
}

void SpecialStageEntryPanel::OnStartFailed(ServerRequest*) { MessageBoxManager::ShowMessageKey(CV_LIT(kStartFailedKey)); }

void SpecialStageEntryPanel::OpenInfo() { PopupManager::GetInstance()->ShowPopup68(); }

// Also serves as the confirm action of the message that ConfirmStart shows when no entry item is
// held.
void SpecialStageEntryPanel::OpenShop() { PopupManager::GetInstance()->ShowPopup100(kShopPage); }

void RegisterSpecialStageClasses(cv::Image* image) { cv::RegisterClass<SpecialStageEntryPanel>(image); }
}  // namespace Game
