/*
 * Holds the current area run and ties it to the saved preferences, the server request and the
 * stage managers. A run is rolled by StartAt, read from the preferences by LoadRun or taken from a
 * server text by StartServedRun; the last two share ReadProgress, which checks a record before it
 * is adopted. SaveRun writes the progress and rule records as two entries that belong together.
 * The constructor hooks the enemy manager and the rule state to this manager, so that they can
 * store their texts in the run's records. The queries combine the run's derived fields with its
 * record, and several of them answer only for a loaded, active run.
 */
#include "Game/Player/Stages/AreaRunManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/GrowthBonusTotals.h"
#include "Game/Player/Stages/AreaRun.h"
#include "Game/Data/Stages/RuleStopDraws.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageObjectEntry.h"
#include "Game/Player/Stages/StageObjectManager.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Game/Common/Localization.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The texts of the profile's play modes 1-3; the special-chain tests are off in the third.
constexpr char16_t kModeText1[] = u"mode_story";
constexpr char16_t kModeText2[] = u"mode_event";
constexpr char16_t kChainsOffModeText[] = u"mode_free";
// The map pool keys of the special chains' own maps.
constexpr const char16_t kSpecialMapKeyA[] = u"map_pool_212";
constexpr const char16_t kSpecialMapKeyB[] = u"map_pool_213";
// The localisation keys and separators of the run's title and progress texts.
constexpr const char16_t kAreaTitlePrefix[] = u"area_subtitle_";
constexpr const char16_t kFloorSeparator[] = u" F";
constexpr const char16_t kLevelRuleTitle[] = u"stage_rule_title_level";
constexpr const char16_t kBonusRuleTitle[] = u"stage_rule_title_bonus";
constexpr const char16_t kTowerTitle[] = u"area_tower_title";
constexpr const char16_t kGroupOpen[] = u" (";
constexpr const char16_t kGroupClose[] = u")";
constexpr const char16_t kRuleMapPrefix[] = u"rule_map_";
// The flag value of mode 3 and the fixed second parameter of its text form.
constexpr const char16_t kKind3Flag[] = u"1";
constexpr const char16_t kKind3TextsTag[] = u"texts";

cv::Str Decimal(int32_t value) { return cv::DecimalText(value); }

// A code outside 1 to 3 gives the empty text, which differs from kChainsOffModeText, so the
// special-chain tests stay on for it.
cv::Str ModeText(int32_t mode)
{
    switch (mode)
    {
    case 1:
        return CV_LIT(kModeText1);
    case 2:
        return CV_LIT(kModeText2);
    case 3:
        return CV_LIT(kChainsOffModeText);
    default:
        return cv::EmptyString();
    }
}

// The chain tests fall back on this when there is no run: a text in the session then turns their
// answer to false.
bool HasRequestText()
{
    const cv::Str text = ServerSession::get_Instance()->GetRecordText();
    return !text.IsNull() && text.Length() > 0;
}

// The run's side of the stage enemy manager: the current manager's run.
class EnemyRunLink final : public StageEnemyRunLink
{
public:
    // Each call asks for the manager again and keeps no pointer, so it reaches whichever run the
    // manager holds at that moment.
    void SetEnemySaveText(cv::Str text, bool save) override { AreaRunManager::get_Instance()->SetEnemySaveText(text, save); }
    bool CheckFirstValueLimit() override { return AreaRunManager::get_Instance()->CheckFirstValueLimit(); }
    void SetStageValue(int32_t value) override { AreaRunManager::get_Instance()->SetStageValue(value); }
    void SetStartParameter(int32_t value) override { AreaRunManager::get_Instance()->SetStartParameter(value); }
};
// The enemy manager is given a pointer to this object, so it has static storage and outlives each
// run.
EnemyRunLink gEnemyRunLink;

// The rule state's parts ask for their rewritten texts to be saved.
void SaveRuleStateText(StageRuleState::SavedText which)
{
    AreaRunManager* manager = AreaRunManager::get_Instance();
    // Each part has its own field in the rule record, but each of these savers writes the whole
    // run through SaveRun, and does nothing while the run is not active.
    switch (which)
    {
    case StageRuleState::SavedText::Rule:
        manager->SaveRuleText();
        break;
    case StageRuleState::SavedText::Event:
        manager->SaveEventText();
        break;
    case StageRuleState::SavedText::Goal:
        manager->SaveGoalText();
        break;
    }
}

// A list read back from a saved run: present, at most limit entries.
bool ListFits(cv::List<int32_t>* list, int32_t limit) { return list != nullptr && list->get_Count() <= limit; }
}  // namespace

AreaRunManager::AreaRunManager()
    : pairsKey(CV_LIT(PairsKey)), run(cv::New<AreaRun>()), pairs(cv::New<cv::List<IntPair*>>())
{
    // Both setters are static, so one registration also serves the rule states of runs made later.
    StageEnemyManager::SetRunLink(&gEnemyRunLink);
    StageRuleState::SetTextSaver(&SaveRuleStateText);
}

// --- persistence and life cycle --------------------------------------------------------------------

void AreaRunManager::ResetRun(bool includeRule)
{
    // The object and enemy managers hold the state of the run's position, so they are emptied
    // together with it. ClearRun leaves them as they are.
    run->ResetAll(includeRule);
    StageObjectManager::get_Instance()->Clear();
    StageEnemyManager::get_Instance()->Reset();
}

bool AreaRunManager::HasSavedRun() { return SecurePrefs::HasKey(CV_LIT(ProgressKey)); }

// Gives null for each failure and does not touch the run, so the caller decides what is kept. The
// texts what and instead only fill the log lines: the record's name and the consequence.
AreaRunProgress* AreaRunManager::ReadProgress(cv::Str text, cv::Str what, cv::Str instead)
{
    // Tested before parsing, so an oversized text is never handed to the JSON reader.
    if (text.Length() > kMaxSavedText)
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0} is {1} characters long, more than {2}; {3}"), what, text.Length(),
                                  kMaxSavedText, instead));
        return nullptr;
    }
    AreaRunProgress* record = nullptr;
    try
    {
        record = JsonUtil::Deserialize<AreaRunProgress>(text);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0} does not read; {1}: {2}"), what, instead, e->get_Message()));
        return nullptr;
    }
    if (record == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0} is empty; {1}"), what, instead));
        return nullptr;
    }
    // The three ListFits tests must stand first, because the count comparisons after them read the
    // lists without a null test. A record with five stage ids and four map ids is refused.
    if (!ListFits(record->stageIds, kMaxPositions) || !ListFits(record->mapIds, kMaxPositions) ||
        !ListFits(record->specialEnemyIds, kMaxPositions) ||
        record->mapIds->get_Count() != record->stageIds->get_Count() ||
        record->specialEnemyIds->get_Count() != record->stageIds->get_Count() || record->objectSaveText.IsNull() ||
        record->enemySaveText.IsNull())
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0}'s position lists are missing, differ in length or hold more than {1} "
                                         u"positions; {2}"),
                                  what, kMaxPositions, instead));
        return nullptr;
    }
    return record;
}

// False means there was no readable saved run and an empty one is in place. A saved record of area
// 0 gives true, since Load accepts and ignores it, so the result alone does not mean a run is
// active.
bool AreaRunManager::LoadRun()
{
    ResetRun(true);
    const cv::Str text = SecurePrefs::GetString(CV_LIT(ProgressKey), cv::EmptyString());
    if (text.IsNull() || text.Length() == 0)
    {
        run = cv::New<AreaRun>();
        isLoaded = true;
        return false;
    }
    AreaRunProgress* record = ReadProgress(text, CV_LIT(u"The saved area run"), CV_LIT(u"an empty run starts instead"));
    // Assigned before Load, so a call that comes back through EnemyRunLink during the restore
    // reaches the new run and not the old one. The new object also brings a fresh rule state.
    run = cv::New<AreaRun>();
    if (record == nullptr)
    {
        isLoaded = true;
        return false;
    }
    if (!run->Load(record))
        return false;
    // Follows Load because ruleStageId is derived from the saved ids and tells which rule the
    // second entry has to hold.
    if (run->progress->areaNo != 0 && run->ruleStageId != 0)
    {
        // A saved rule that does not read, or is not the rule of the run's rule position, is
        // rolled again like a missing one.
        const cv::Str ruleText = SecurePrefs::GetString(CV_LIT(RuleKey), cv::EmptyString());
        // An overlong text counts as a missing one and is not parsed.
        StageRuleProgress* rule = ruleText.IsNull() || ruleText.Length() == 0 || ruleText.Length() > kMaxSavedText
                                      ? nullptr
                                      : StageRuleState::ReadProgress(ruleText);
        if (rule != nullptr && rule->ruleId != run->ruleStageId)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The saved rule {0} is not the rule {1} of the area run's rule position "
                                             u"and is rolled again"),
                                      rule->ruleId, run->ruleStageId));
            rule = nullptr;
        }
        if (rule == nullptr || !run->ruleState->Restore(rule))
            run->ruleState->ResetAndApply(run->ruleStageId);
    }
    // On a first load the savers for the rule, event and goal texts do nothing up to this line,
    // since IsRunActive needs isLoaded.
    isLoaded = true;
    LoadPairs();
    return true;
}

void AreaRunManager::LoadPairs()
{
    // Replaced before the checks, so each failure below ends with no pairs and not with those of
    // an earlier run.
    pairs = cv::New<cv::List<IntPair*>>();
    const cv::Str text = SecurePrefs::GetString(pairsKey, cv::EmptyString());
    if (text.IsNull() || text.Length() == 0)
        return;
    cv::List<IntPair*>* read = nullptr;
    try
    {
        // An overlong text becomes null here and shares the message below with a text that does
        // not parse or holds too many cells.
        read = text.Length() <= kMaxSavedText ? JsonUtil::Deserialize<cv::List<IntPair*>>(text) : nullptr;
    }
    catch (System::Exception*)
    {
        read = nullptr;
    }
    if (read == nullptr || read->get_Count() > kMaxSavedCells)
    {
        GameLog::Error(CV_LIT(u"The saved scene cells of the area run do not read and were dropped"));
        return;
    }
    for (IntPair* cell : *read)
        if (cell != nullptr)
            pairs->Add(cell);
}

// Empties only the stored text. The pairs in memory stay, so a later SavePairs writes them back.
void AreaRunManager::ClearSavedPairs() { SecurePrefs::SetString(pairsKey, cv::EmptyString()); }

// SaveRun does not write the pairs, so changes by AddPair and RemovePair last beyond the session
// only after this call.
void AreaRunManager::SavePairs() { SecurePrefs::SetString(pairsKey, JsonUtil::Serialize(pairs)); }

namespace
{
IntPair* PairOf(int32_t first, int32_t second)
{
    auto* pair = cv::New<IntPair>();
    pair->first = first;
    pair->second = second;
    return pair;
}
}  // namespace

void AreaRunManager::AddPair(int32_t first, int32_t second) { pairs->Add(PairOf(first, second)); }

// AddPair makes no test for duplicates: adding (2, 3) twice leaves two entries, and each call here
// takes away only the first match.
bool AreaRunManager::RemovePair(int32_t first, int32_t second)
{
    for (int32_t i = 0; i < pairs->get_Count(); ++i)
        if ((*pairs)[i]->first == first && (*pairs)[i]->second == second)
        {
            pairs->RemoveAt(i);
            // Returning right after RemoveAt matters, as going on would skip the pair that moved
            // into index i.
            return true;
        }
    return false;
}

IntPair* AreaRunManager::GetPairAt(int32_t index) const
{
    if (index < 0)
        cv::ThrowArgumentOutOfRange("index");
    // Past the end a new (-1, -1) pair is returned, so a caller can read on until that marker. It
    // is not part of the list, so changing it does not alter the pairs. Only a negative index
    // throws.
    return index >= pairs->get_Count() ? PairOf(-1, -1) : (*pairs)[index];
}

bool AreaRunManager::StartRun(AreaRunProgress* saved)
{
    if (saved == nullptr)
        return false;
    // Only a negative value is filled in, with the area of the run being left, so this must come
    // before ResetRun empties the record.
    if (lastAreaNo < 0)
        lastAreaNo = run->progress->areaNo;
    // Empties the run's present progress record before Load reads the new one, so saved must not
    // be that same object.
    ResetRun(false);
    if (!run->Load(saved))
        return false;
    SaveRun();
    isLoaded = true;
    return true;
}

// Works in steps: read the record, compare it with the requested area, look up its rows, and only
// then replace the run through StartRun.
bool AreaRunManager::StartServedRun(cv::Str text, int32_t areaNo)
{
    const cv::Str what = CV_LIT(u"The area start's run record");
    const cv::Str instead = CV_LIT(u"the area is not entered");
    AreaRunProgress* record = ReadProgress(text, what, instead);
    if (record == nullptr)
        return false;
    // The range test also protects the two lookups below, which use stageNo - 1 as a list index.
    // Position 6 of 5 is refused, as is position 0.
    if (record->areaNo != areaNo || record->stageNo < 1 || record->stageNo > record->stageIds->get_Count())
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0} is a run of area {1} at position {2} of {3}, not of area {4}; {5}"), what,
                                  record->areaNo, record->stageNo, record->stageIds->get_Count(), areaNo, instead));
        return false;
    }
    // The rows are looked up before the record is adopted: a refused record leaves the run the
    // player had (the area select's list, or the stage a retry was asked from, goes on with it).
    const int32_t stageId = (*record->stageIds)[record->stageNo - 1];
    const int32_t mapId = (*record->mapIds)[record->stageNo - 1];
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    const int32_t kind = GrowthKindNames::StageCategory(stageId);
    // A rule position is refused as the entry of a served run, because kind 2 has no stage row; a
    // run from the preferences may stand on one.
    const bool rowsHeld = (kind == 1 || kind == 3) && data->get_StageTable()->Get(stageId) != nullptr &&
                          data->get_StageMapTable()->Get(mapId) != nullptr &&
                          data->get_AreaTable()->Find([areaNo](AreaRecord* area) {
                              return area != nullptr && area->areaNumber == areaNo;
                          }) != nullptr;
    if (!rowsHeld)
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0} names a stage {1} or map {2} the tables lack; {3}"), what, stageId, mapId,
                                  instead));
        return false;
    }
    if (!StartRun(record) || run->currentStage == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0} at stage {1} on map {2} did not start; {3}"), what, stageId, mapId, instead));
        // StartRun has already replaced the former run and may have saved this record, so an empty
        // run is written over it.
        ResetAndSave();
        return false;
    }
    return true;
}

// The two entries must match: LoadRun compares the saved rule's id with the rule position in the
// progress entry and rolls the rule again when they differ.
void AreaRunManager::SaveRun()
{
    SecurePrefs::SetString(CV_LIT(ProgressKey), JsonUtil::Serialize(run->progress));
    SecurePrefs::SetString(CV_LIT(RuleKey), JsonUtil::Serialize(run->ruleState->progress));
}

void AreaRunManager::ResetAndSave()
{
    ResetRun(true);
    SaveRun();
    // An empty run counts as loaded too. IsRunActive still answers false, because the area number
    // is 0.
    isLoaded = true;
}

// For a run that is already empty nothing is written and the answer is false. Unlike ResetAndSave,
// this leaves the object and enemy managers and isLoaded alone.
bool AreaRunManager::ClearRun(bool save)
{
    if (run->progress->areaNo == 0)
        return false;
    run->ResetAll(true);
    if (save)
        SaveRun();
    return true;
}

// Takes the same steps as the run's ResetAll(true) and then saves in any case, without the test
// for an empty run that ClearRun makes.
void AreaRunManager::ResetProgressAndSave()
{
    run->progress->Reset();
    run->ruleState->Clear();
    run->Reset();
    SaveRun();
}

bool AreaRunManager::StartAt(int32_t areaNo, int32_t stageNo, bool save)
{
    const bool started = run->Start(areaNo, stageNo);
    lastAreaNo = areaNo;
    // A refused Start has left the former run as it was, so there is nothing new to mark as loaded
    // or to save.
    if (started)
    {
        isLoaded = true;
        if (save)
            SaveRun();
    }
    return started;
}

bool AreaRunManager::MoveTo(int32_t areaNo, int32_t stageNo, bool save)
{
    const bool moved = run->MoveTo(areaNo, stageNo);
    if (moved && save)
        SaveRun();
    return moved;
}

// Goes by the run's list and does not ask CanAdvance. From position 5 of five it asks for position
// 6, which CanMoveTo refuses, so false comes back and nothing is saved.
bool AreaRunManager::AdvanceStage(bool save)
{
    return MoveTo(run->progress->areaNo, run->progress->stageNo + 1, save);
}

// With save false the text is only in the record in memory, and goes out with the next SaveRun,
// whoever calls it.
void AreaRunManager::SetObjectSaveText(cv::Str text, bool save)
{
    run->progress->objectSaveText = text;
    if (save)
        SaveRun();
}

void AreaRunManager::SetEnemySaveText(cv::Str text, bool save)
{
    run->progress->enemySaveText = text;
    if (save)
        SaveRun();
}

bool AreaRunManager::SaveRuleText()
{
    // The rule text also needs a ruleKind other than 0; the event and goal texts below have no
    // such test.
    if (!IsRunActive() || run->ruleState->ruleKind == 0)
        return false;
    // SaveRun serialises only the record, so the live rule data must be turned into its text first
    // or the old text would be stored again.
    run->ruleState->progress->ruleText = run->ruleState->RuleDataText();
    SaveRun();
    return true;
}

bool AreaRunManager::SaveEventText()
{
    if (!IsRunActive())
        return false;
    run->ruleState->progress->eventText = run->ruleState->EventDataText();
    SaveRun();
    return true;
}

bool AreaRunManager::SaveGoalText()
{
    if (!IsRunActive())
        return false;
    run->ruleState->progress->goalText = run->ruleState->GoalDataText();
    SaveRun();
    return true;
}

void AreaRunManager::ReplaceRuleProgress(StageRuleProgress* record)
{
    if (run->ruleState == nullptr)
        return;
    // Cleared first, so a record that Restore refuses cannot leave the former rule in force.
    run->ruleState->Clear();
    run->ruleState->Restore(record);
    SaveRun();
}

// --- queries on the run --------------------------------------------------------------------------

bool AreaRunManager::IsRunActive() const
{
    // currentStageId is tested besides the record because a failed Refresh can reset it to 0 while
    // the record still names an area and a position.
    if (!isLoaded || run == nullptr || run->progress->areaNo == 0 || run->progress->stageNo == 0 ||
        run->currentStageId == 0)
        return false;
    // The kind comes from the record and not from currentKind. A stage position counts only with
    // both of its rows, a rule position only once its rule row is set.
    switch (run->progress->CurrentKind())
    {
    case 1:
    case 3:
        return run->currentStage != nullptr && run->currentMap != nullptr;
    case 2:
        return run->ruleState->rule != nullptr;
    default:
        return true;
    }
}

AreaRecord* AreaRunManager::GetArea() const { return run != nullptr ? run->area : nullptr; }
StageRecord* AreaRunManager::GetCurrentStage() const { return run != nullptr ? run->currentStage : nullptr; }
int32_t AreaRunManager::GetCurrentStageId() const { return run != nullptr ? run->currentStageId : 0; }
// Changes this derived field alone. The progress record and the currentStage row keep their
// values, and the next successful Refresh overwrites the id.
void AreaRunManager::SetCurrentStageId(int32_t id) { run->currentStageId = id; }
int32_t AreaRunManager::GetRunValue() const { return run->runValue; }
void AreaRunManager::SetRunValue(int32_t value) { run->runValue = value; }
int32_t AreaRunManager::GetAreaNo() const { return run != nullptr ? run->progress->areaNo : 0; }
int32_t AreaRunManager::GetStageNo() const { return run->progress->stageNo; }
int32_t AreaRunManager::GetProgressValue1() const { return run->progress->value1; }
int32_t AreaRunManager::GetStageValue() const { return run->progress->stageValue; }
void AreaRunManager::SetStageValue(int32_t value) { run->progress->stageValue = value; }
int32_t AreaRunManager::GetStartParameter() const { return run->progress->startParameter; }
void AreaRunManager::SetStartParameter(int32_t value) { run->progress->startParameter = value; }
bool AreaRunManager::IsValue2Set() const { return run->progress->value2 == 1; }
// Kept in the progress record, so the mark lasts over a reload once SaveRun has run, and a reset
// of the record removes it.
void AreaRunManager::SetValue2() { run->progress->value2 = 1; }
// Takes a 0-based list index, unlike StageIdAt and HasEnemyAt, which take 1-based positions: index
// 0 here is position 1.
int32_t AreaRunManager::GetStageIdAt(int32_t index) const { return run->progress->stageIds->get_Item(index); }

// Area 1 counts as two positions whatever its list holds, which agrees with CanAdvance, where that
// area ends after position 2.
int32_t AreaRunManager::GetPositionCount() const
{
    return run->progress->areaNo == 1 ? 2 : run->progress->stageIds->get_Count();
}

int32_t AreaRunManager::CountNormalStages() const
{
    int32_t count = 0;
    for (int32_t id : *run->progress->stageIds)
        count += GrowthKindNames::IsCategory1(id) ? 1 : 0;
    return count;
}

int32_t AreaRunManager::GetFloorNumber() const { return run->FloorNumber(); }
void AreaRunManager::ApplyStartParameter() { run->ApplyStartParameter(); }
StageMapRecord* AreaRunManager::GetPositionMap(int32_t index) const { return run->positionMaps->get_Item(index); }
int32_t AreaRunManager::GetPositionMapId(int32_t index) const { return GetPositionMap(index)->id; }

StageRecord* AreaRunManager::GetPositionStage() const
{
    const int32_t index = run->progress->stageNo - 1;
    return index <= 0 || index >= run->positionStages->get_Count() ? nullptr : (*run->positionStages)[index];
}

// Derived from currentStageId, so it follows SetCurrentStageId, while the run's currentKind does
// not.
int32_t AreaRunManager::GetCurrentStageKind() const { return GrowthKindNames::StageCategory(run->currentStageId); }
int32_t AreaRunManager::GetAreaKind() const { return run->area != nullptr ? run->area->areaKind : 0; }
bool AreaRunManager::AreaIsKind5() const { return run->area != nullptr && run->area->areaKind == 5; }

// Looks the row up by the record's area number and not through run->area, so it still answers
// after a failed Refresh has cleared the derived rows.
int32_t AreaRunManager::GetAreaSubNumber() const
{
    const int32_t areaNo = run->progress->areaNo;
    AreaRecord* row =
        MasterDataRegistry::get_Instance()->get_AreaTable()->Find([&](AreaRecord* a) { return a->areaNumber == areaNo; });
    return row != nullptr ? row->subNumber : 0;
}

// Area 99 matches type 1 and area 100 matches type 5; other types match nothing. An empty run has
// area 0 and so matches type 1.
bool AreaRunManager::MatchesAreaRange(int32_t type) const
{
    if (type == 5)
        return run->progress->areaNo > 99;
    return type == 1 && run->progress->areaNo < 100;
}

// With a limit of 599999, a current stage of 610001 passes and 400001 does not. Play mode 3
// switches the test off. Without a run the answer is true only when the session holds no record
// text.
bool AreaRunManager::CheckSpecialChain(int32_t above) const
{
    if (ModeText(UserProfile::get_Instance()->GetModeCode()) == cv::Str(CV_LIT(kChainsOffModeText)))
        return false;
    if (run != nullptr)
        return run->currentStage != nullptr && run->currentStage->id > above;
    return !HasRequestText();
}

bool AreaRunManager::IsChainStage(StageRecord* stage)
{
    if (ModeText(UserProfile::get_Instance()->GetModeCode()) == cv::Str(CV_LIT(kChainsOffModeText)))
        return false;
    return IsStageAbove599999(stage);
}

bool AreaRunManager::IsRunSpecialMap() const
{
    if (ModeText(UserProfile::get_Instance()->GetModeCode()) == cv::Str(CV_LIT(kChainsOffModeText)))
        return false;
    if (run == nullptr)
        return !HasRequestText();
    if (run->currentStage == nullptr)
        return false;
    // Decided by the stage's map pool key and not by its id, so this can differ from
    // CheckSpecialChain for the same stage.
    const cv::Str key = run->currentStage->mapPoolKey;
    return key == cv::Str(CV_LIT(kSpecialMapKeyA)) || key == cv::Str(CV_LIT(kSpecialMapKeyB));
}

// Both limits are exclusive: 600000 passes the first test and 599999 does not, and 430000 itself
// fails the second.
bool AreaRunManager::IsStageAbove599999(StageRecord* stage) { return stage != nullptr && stage->id > 599999; }
bool AreaRunManager::IsStageAbove430000(StageRecord* stage) { return stage != nullptr && stage->id > 430000; }

// Three answers: -1 without a current stage, 0 for an id below 600000, 1 from 600000 on.
int32_t AreaRunManager::CompareStageTo600000() const
{
    if (run->currentStage == nullptr)
        return -1;
    return run->currentStage->id < 600000 ? 0 : 1;
}

bool AreaRunManager::CanAdvance() const
{
    // In this case the run's id list has no say. A stage with no 7 in area 12 can advance only if
    // table B has a row for number 8 and that row belongs to area 12 too.
    if (CheckFirstValueLimit())
    {
        StageRecord* stage = run->currentStage;
        const int32_t chain = stage != nullptr ? stage->areaNumber : 0;
        const int32_t next = stage != nullptr ? stage->no + 1 : 0;
        StageRecordB* row = MasterDataRegistry::get_Instance()->get_StageExtraTableB()->GetByNumber(next);
        return row != nullptr && row->areaNumber == chain;
    }
    if (run->progress->areaNo == 1)
    {
        // From position 1 the next is 2 and passes; from position 2 it is 3 at most and fails,
        // however long the list is.
        const int32_t s = run->NextStageNo();
        return s != 0 && s < 3;
    }
    // A run without its area row (an empty run, a saved run of an area the table lacks) cannot
    // advance.
    if (run->area == nullptr)
        return false;
    // A kind 5 area can advance even at the last position of its list; other areas need a next
    // position.
    return AreaIsKind5() || run->NextStageNo() != 0;
}

int32_t AreaRunManager::GetNextStageId() const
{
    if (!CanAdvance())
        return 0;
    if (CheckFirstValueLimit())
    {
        StageRecordB* row =
            MasterDataRegistry::get_Instance()->get_StageExtraTableB()->GetByNumber(run->currentStage->no + 1);
        return row != nullptr ? row->id : 0;
    }
    // For a kind 5 area 0 does not mean the end, since CanAdvance has just said yes. A caller must
    // ask CanAdvance to tell the two apart.
    if (AreaIsKind5())
        return 0;
    return run->progress->StageIdAt(run->progress->stageNo + 1);
}

// At position 1 this asks for position 0, which gives 0, so the first position has no previous
// stage.
bool AreaRunManager::HasPreviousStage() const { return run->progress->StageIdAt(run->progress->stageNo - 1) != 0; }

// The order of the tests decides the text: the first-value limit, then the rule position, then the
// tower, then the plain area. With sub number 4 on floor 3 the last is the text of area_subtitle_4
// followed by " F3".
cv::Str AreaRunManager::GetProgressText() const
{
    const auto areaAndFloor = [this] {
        return cv::Concat({Localization::Get(cv::Concat({cv::Str(CV_LIT(kAreaTitlePrefix)), Decimal(GetAreaSubNumber())}), true),
                           cv::Str(CV_LIT(kFloorSeparator)), Decimal(run->FloorNumber())});
    };
    if (CheckFirstValueLimit())
        return areaAndFloor();
    const int32_t kind = GetRuleKind();
    if (kind == 2)
        return Localization::Get(cv::Str(CV_LIT(kLevelRuleTitle)), true);
    if (kind == 1)
        return Localization::Get(cv::Str(CV_LIT(kBonusRuleTitle)), true);
    // A rule kind other than 1 and 2 has no title here, and must not fall through to the area
    // text.
    if (kind != 0)
        return cv::EmptyString();
    // The tower's number is the stage row's positionInArea, not FloorNumber, which counts only the
    // ids in the run's list.
    if (AreaIsKind5())
        return cv::Concat({Localization::Get(cv::Str(CV_LIT(kTowerTitle)), true), cv::Str(CV_LIT(kFloorSeparator)),
                           Decimal(run->currentStage != nullptr ? run->currentStage->positionInArea : 0)});
    return areaAndFloor();
}

cv::Str AreaRunManager::GetTitleText() const
{
    if (CheckFirstValueLimit())
        return GetProgressText();
    if (AreaIsKind5())
        return Localization::Get(cv::Str(CV_LIT(kTowerTitle)), true);
    if (run == nullptr || run->area == nullptr)
        return cv::EmptyString();
    // Puts the group name in brackets after the area's own title, so both keys are localised apart
    // and joined here.
    return cv::Concat({Localization::Get(cv::Concat({cv::Str(CV_LIT(kAreaTitlePrefix)), Decimal(run->area->subNumber)}), true),
                       cv::Str(CV_LIT(kGroupOpen)), Localization::Get(run->area->groupNameKey, true), cv::Str(CV_LIT(kGroupClose))});
}

cv::Str AreaRunManager::GetMapText() const
{
    if (!IsRuleStage())
        return run->CurrentMapKey();
    // A rule position has no map row to take a key from, so the key is made from the rule kind:
    // kind 2 gives rule_map_2.
    return cv::Concat({cv::Str(CV_LIT(kRuleMapPrefix)), Decimal(run->ruleState->ruleKind)});
}

EnemyRecord* AreaRunManager::GetSpecialEnemyAt(int32_t index) const
{
    // The index is 0-based, and an entry of 0 means no special enemy, so it is not looked up in
    // the table.
    const int32_t id = run->progress->specialEnemyIds->get_Item(index);
    return id == 0 ? nullptr : MasterDataRegistry::get_Instance()->get_EnemyTable()->Get(id);
}

// Returns the enemy id itself and not a flag; 0 means none. The position is 1-based, so index 0 of
// GetSpecialEnemyAt is position 1 here.
int32_t AreaRunManager::HasEnemyAt(int32_t position) const { return run->SpecialEnemyIdAt(position); }

// --- queries on the rule state ---------------------------------------------------------------------

bool AreaRunManager::IsRuleStage() const { return run != nullptr && run->currentKind == 2; }

// Non-zero only while the run stands on the rule position. GetActiveRuleKind also reports the rule
// at the run's other positions, since the rule state lasts as long as the run.
int32_t AreaRunManager::GetRuleKind() const { return IsRuleStage() ? run->ruleState->ruleKind : 0; }

int32_t AreaRunManager::GetActiveRuleKind() const { return IsRunActive() ? run->ruleState->ruleKind : 0; }

cv::Str AreaRunManager::GetActiveRuleText() const
{
    if (!IsRunActive() || run->ruleState->rule == nullptr)
        return cv::EmptyString();
    return run->ruleState->rule->kindKey;
}

RuleEventState* AreaRunManager::GetActiveEventState() const { return run->ruleState->ValidEventState(); }
RuleGoalState* AreaRunManager::GetActiveGoalState() const { return run->ruleState->ValidGoalState(); }

int32_t AreaRunManager::GetRuleEntryCount() const
{
    StageRuleState* rule = run->ruleState;
    // A loaded bonus set comes first; the level set is counted only without one. An index below
    // this count must go to the getter of the same set.
    if (rule->bonusSet->IsLoaded())
        return rule->bonusSet->entries->get_Count();
    return rule->levelSet->IsLoaded() ? rule->levelSet->entries->get_Count() : 0;
}

RuleBonusEntry* AreaRunManager::GetBonusEntry(int32_t index) const
{
    return run->ruleState->bonusSet->entries->get_Item(index);
}

RuleLevelEntry* AreaRunManager::GetLevelEntry(int32_t index) const
{
    return run->ruleState->levelSet->entries->get_Item(index);
}

bool AreaRunManager::ApplyRuleAt(int32_t index)
{
    return run->ruleState->ApplyRuleAt(run->progress, run->currentStage, index);
}

// An active run gives 0 here and in the next method; only an inactive one shows its rule id and
// place.
int32_t AreaRunManager::GetRuleStageIdIfIdle() const { return IsRunActive() ? 0 : run->ruleStageId; }
int32_t AreaRunManager::GetRulePositionIfIdle() const { return IsRunActive() ? 0 : run->rulePosition; }
int32_t AreaRunManager::RuleKindOf(cv::Str text) { return RuleStopDraws::RuleKindOf(text); }

// --- request 1309 and result relay -----------------------------------------------------------------

bool AreaRunManager::Send(ParamBag* params, RequestListener* success, RequestListener* error)
{
    // All the modes share this one request code. They differ only in the bag that RunParams fills.
    return ServerCallGate::Send(kRunRequest, params, true, success, error, nullptr);
}

namespace
{
// A bag of the mode (the lead number) and the given texts under the request's text keys, in order.
ParamBag* RunParams(int32_t mode, std::initializer_list<cv::Str> args)
{
    // The order of the keys fixes which argument goes where. The index is not bounded below, so a
    // caller may pass five texts at most, as mode 2 does. An unused place gets an empty text, so
    // its key is still set.
    System::String* const keys[] = {CV_LIT(WireKeys::firstText), CV_LIT(WireKeys::secondText),
                                    CV_LIT(WireKeys::thirdText), CV_LIT(u"f1309a"), CV_LIT(u"f1309b")};
    auto* bag = cv::New<ParamBag>();
    bag->Set(CV_LIT(WireKeys::leadNumber), cv::BoxValue<int32_t>(mode));
    size_t i = 0;
    for (const cv::Str& arg : args)
        bag->Set(keys[i++], arg);
    return bag;
}
}  // namespace

bool AreaRunManager::SendRequestKind2(int32_t a, int32_t b, int32_t c, RequestListener* success,
                                      RequestListener* error)
{
    // The play mode 6 names its server state record here; that record has no holder yet, so the
    // argument stays empty in every mode.
    return Send(RunParams(2, {Decimal(a), Decimal(b), Decimal(c), cv::EmptyString(), cv::EmptyString()}), success,
                error);
}

bool AreaRunManager::SendRequestKind3(int32_t a, RequestListener* success, RequestListener* error, bool flag)
{
    // Mode 3 has three forms that differ only in their texts. With a = 5 and the flag on, this
    // sends "5", "1" and an empty text, the same as the pair form for (5, 1).
    return Send(RunParams(3, {Decimal(a), flag ? cv::Str(CV_LIT(kKind3Flag)) : cv::Str(cv::EmptyString()), cv::EmptyString()}),
                success, error);
}

bool AreaRunManager::SendRequestKind3Texts(cv::Str p, cv::Str q, RequestListener* success)
{
    // The tag stands where the other two forms of mode 3 send a number, which sets this form
    // apart.
    return Send(RunParams(3, {cv::Str(CV_LIT(kKind3TextsTag)), p, q}), success, nullptr);
}

bool AreaRunManager::SendRequestKind3Pair(int32_t a, int32_t b, RequestListener* success, RequestListener* error)
{
    return Send(RunParams(3, {Decimal(a), Decimal(b), cv::EmptyString()}), success, error);
}

bool AreaRunManager::SendRequestKind4(int32_t a, int32_t b, int32_t c, RequestListener* success,
                                      RequestListener* error)
{
    return Send(RunParams(4, {Decimal(a), Decimal(b), Decimal(c)}), success, error);
}

bool AreaRunManager::SendRequestKind5(int32_t a, int32_t b, RequestListener* success, RequestListener* error)
{
    return Send(RunParams(5, {Decimal(a), Decimal(b), cv::EmptyString()}), success, error);
}

// True means the step back was requested, not that it has happened: the run moves only when the
// success listener is called. Both tests come first, so a move the run would refuse is not sent.
bool AreaRunManager::StepBack()
{
    if (!HasPreviousStage())
        return false;
    const int32_t areaNo = run->progress->areaNo;
    const int32_t stageNo = run->progress->stageNo - 1;
    if (!run->CanMoveTo(areaNo, stageNo))
        return false;
    // Does nothing on purpose: after a failed request the run stays at its position.
    auto* ignoreError = RequestListener::FromLambda([](ServerRequest*) {});
    AreaRunManager* self = this;
    // Area and position are captured by value, so the answer leads to the position that was asked
    // for, even if the run's own has changed by then. The run itself is read from the manager when
    // the answer arrives.
    auto* moved = RequestListener::FromLambda([self, areaNo, stageNo](ServerRequest*) {
        self->run->MoveTo(areaNo, stageNo);
        UserProfile::get_Instance()->ResetManagers();
    });
    SendRequestKind4(-1, run->progress->StageIdAt(stageNo), 0, moved, ignoreError);
    return true;
}

bool AreaRunManager::RelayResult(int32_t code)
{
    UnitRosterManager::get_Instance()->OnResult(code);
    StageObjectManager::get_Instance()->OnResult(code);
    return true;
}

// The stage object classes are registered along with the run's own. Each manager follows its
// LazySingleton instance, an order to keep when adding one.
void RegisterAreaRunClasses(cv::Image* image)
{
    cv::RegisterClass<AreaRunProgress>(image);
    cv::RegisterClass<AreaRun>(image);
    cv::RegisterClass<LazySingleton<AreaRunManager>>(image);
    cv::RegisterClass<AreaRunManager>(image);
    cv::RegisterClass<StageObjectPlacement>(image);
    cv::RegisterClass<StageObjectState>(image);
    cv::RegisterClass<StageObjectInstance>(image);
    cv::RegisterClass<LazySingleton<StageObjectManager>>(image);
    cv::RegisterClass<StageObjectManager>(image);
    cv::RegisterClass<StageObjectIdentity>(image);
    cv::RegisterClass<StageObjectEntry>(image);
}
}  // namespace Game
