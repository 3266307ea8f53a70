/*
 * Plays a list of catalogue entries one after another and keeps the enemy line-up of the current
 * one. Both starts collect matching ids and hand them to Begin, which replaces the run's list,
 * rewinds the context and builds the first line-up. From then on Advance moves just the position,
 * and BuildEnemies brings the current row and the enemies up to that position, so it has to follow
 * each move. The context holds the position and row, while the manager holds the ids, the enemies
 * and the matched pools.
 */
#include "Game/Player/Stages/StageRunManager.h"

#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Links/UserViewBinder.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// The profile states whose titles the run gives.
constexpr int32_t kSearchTitleState = 2;
constexpr int32_t kGroupTitleState = 6;

// The ordinal substring test of the catalogue's texts (a null text holds nothing).
bool RunTextHolds(cv::Str text, cv::Str part)
{
    // Null is kept apart from empty: an empty search text is found in any text that is not null,
    // so it matches every row that has a key.
    if (text.IsNull() || part.IsNull())
        return false;
    const std::u16string_view whole(text.Chars(), static_cast<size_t>(text.Length()));
    return whole.find(std::u16string_view(part.Chars(), static_cast<size_t>(part.Length()))) != std::u16string_view::npos;
}
}  // namespace

void PlayEntryContext::Reset()
{
    state->mode = 0;
    state->searchText = cv::EmptyString();
    state->freeText = cv::EmptyString();
    state->position = 0;
    progress->value = -1;
    progress->count = 0;
    row = nullptr;
    rowValue = 0;
    rowText = cv::EmptyString();
}

// The free text is left alone, so a text set by SetRunText before a start is still there
// afterwards; Reset is what empties it.
void PlayEntryContext::Start(cv::Str searchText, int32_t mode, int32_t entryId)
{
    state->searchText = searchText;
    state->mode = mode;
    state->position = 0;
    progress->value = -1;
    progress->count = 0;
    SelectRow(entryId);
}

bool PlayEntryContext::SelectRow(int32_t entryId)
{
    row = MasterDataRegistry::get_Instance()->get_EntryCatalogTable()->Get(entryId);
    if (row == nullptr)
        return false;
    rowValue = row->step;
    rowText = row->key5;
    return true;
}

StageRunManager::StageRunManager()
    : Context(cv::New<PlayEntryContext>()),
      EntryIds(cv::New<cv::List<int32_t>>()),
      Enemies(cv::New<cv::List<EnemyUnitModel*>>()),
      pools(cv::New<cv::Dictionary<cv::Str, SpawnPool*>>())
{
}

// Checks the count without spending a play; the starts do not lower it, so whoever counts plays
// has to call SetRemainingPlays.
bool StageRunManager::HasPlaysLeft()
{
    if (GetRemainingPlays() > 0)
        return true;
    ShowMessageBoxKey(cv::EmptyString());
    return false;
}

bool StageRunManager::StartBySearch(cv::Str searchText)
{
    if (!HasPlaysLeft())
        return false;
    // Matches go into a list of their own, so a refused start leaves EntryIds and the run in
    // progress as they were.
    auto* ids = cv::New<cv::List<int32_t>>();
    for (EntryCatalogRecord* row : *MasterDataRegistry::get_Instance()->get_EntryCatalogTable()->GetAll())
    {
        // Tested before the row is looked at, so the scan ends once ten ids are held, and the ten
        // are the first matches in table order.
        if (ids->get_Count() == kSearchEntries)
            break;
        if (row != nullptr && RunTextHolds(row->entryKey, searchText))
            ids->Add(row->id);
    }
    if (ids->get_Count() == 0)
    {
        GameLog::Error(cv::Concat({CV_LIT(u"Stage run: no catalogue entry matches the search \""), searchText,
                                   CV_LIT(u"\"; the run is not started")}));
        return false;
    }
    Begin(ids, searchText, kSearchMode);
    return true;
}

bool StageRunManager::StartForGroup(cv::Str searchText)
{
    UserViewBinder::get_Instance()->Clear();
    if (!HasPlaysLeft())
        return false;
    CharacterGroupRecord* group = CharacterGroupManager::get_Instance()->get_CurrentGroup();
    if (group == nullptr)
    {
        GameLog::Error(CV_LIT(u"Stage run: a group run needs an open character group; the run is not started"));
        return false;
    }
    const int32_t grade = group->level;
    auto* ids = cv::New<cv::List<int32_t>>();
    // No cap applies here, unlike the search start: the run is as long as the number of matching
    // rows.
    for (EntryCatalogRecord* row : *MasterDataRegistry::get_Instance()->get_EntryCatalogTable()->GetAll())
        if (row != nullptr && row->grade == grade && RunTextHolds(row->groupKey, searchText))
            ids->Add(row->id);
    if (ids->get_Count() == 0)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Stage run: no catalogue entry of grade {0} matches the group search \"{1}\"; "
                                         u"the run is not started"),
                                  grade, searchText));
        return false;
    }
    // A percentage turned into a factor, so a value3 of 150 gives 1.5; the cast keeps the division
    // from dropping the fraction. It is set before Begin so that the new scale is in place when
    // the first line-up is created.
    EnemyStatScale = static_cast<float>(group->value3) / 100.0f;
    Begin(ids, searchText, kGroupMode);
    return true;
}

// Needs at least one id, since the first is read by index. The enemies and pools are emptied
// before BuildEnemies, which appends to the one and reuses the other.
void StageRunManager::Begin(cv::List<int32_t>* ids, cv::Str searchText, int32_t mode)
{
    VEXRA_ASSERT_MSG(ids != nullptr && ids->get_Count() > 0, "the starts refuse a search without entries");
    IsReady = true;
    EntryIds = ids;
    Enemies->Clear();
    pools->Clear();
    if (Context == nullptr)
        Context = cv::New<PlayEntryContext>();
    Context->Start(searchText, mode, (*EntryIds)[0]);
    BuildEnemies(Context);
}

// Appends without clearing: after Advance the earlier entry's enemies are still in the list unless
// the caller empties it, as RestartEntry does.
bool StageRunManager::BuildEnemies(PlayEntryContext* context)
{
    // Written ahead of the checks, so a call that builds nothing stores it too.
    SecurePrefs::SetString(StageEnemyManager::MarkerKey(), StageEnemyManager::MarkerValue());
    if (context == nullptr || context->state == nullptr)
        return false;
    const int32_t position = context->state->position;
    // Advance has no upper limit, so the position can run past the list; with ten entries,
    // position 10 stops here and the row and enemies of the last entry remain.
    if (position < 0 || position >= EntryIds->get_Count())
        return false;
    // Advance leaves the row behind, so it is looked up again here; until this runs,
    // GetCurrentEntry still answers with the previous entry.
    context->SelectRow((*EntryIds)[position]);
    EntryCatalogRecord* row = context->row;
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Stage run: entry {0} is not in the catalogue; no enemies are built"),
                                  (*EntryIds)[position]));
        return false;
    }
    const int32_t count = row->enemyCount;
    // The same number as both bounds asks for an exact count. A model that cannot be created is
    // skipped, so the line-up may be shorter than enemyCount.
    for (EnemyRecord* enemy : *StageEnemyManager::PickEnemies(PoolOf(row->enemyPoolKey), count, count))
        if (EnemyUnitModel* model = EnemyUnitModel::Create(0, enemy->id))
            Enemies->Add(model);
    // The boss is drawn after the regular enemies, which fixes the order of random draws and puts
    // it last in the list. If no boss is found, the line-up goes without one and the result is
    // still true.
    if (row->hasBoss > 0)
        if (EnemyRecord* boss = StageEnemyManager::PickFromSpawnPool(PoolOf(row->bossPoolKey)))
            if (EnemyUnitModel* model = EnemyUnitModel::Create(0, boss->id))
                Enemies->Add(model);
    IsReady = true;
    return true;
}

SpawnPool* StageRunManager::PoolOf(cv::Str poolKey)
{
    // A null key bypasses the dictionary and is matched afresh at each call.
    if (poolKey.IsNull())
        return StageEnemyManager::MatchSpawnPool(poolKey);
    SpawnPool* pool = nullptr;
    if (!pools->TryGetValue(poolKey, pool))
    {
        pool = StageEnemyManager::MatchSpawnPool(poolKey);
        // A null result is stored as well, so a key without a pool is not searched for again
        // during the run.
        pools->set_Item(poolKey, pool);
    }
    return pool;
}

// The ids, the ready flag and the stat scale survive this. With an earlier run's ids still present
// HasNextEntry answers true at position 0, so HasActiveEntry, false at mode 0, is the test for a
// running entry.
void StageRunManager::ResetContext()
{
    Context = cv::New<PlayEntryContext>();
    Context->Reset();
    Enemies->Clear();
    pools->Clear();
}

// Asks whether the current position still lies in the run, not whether another entry follows it:
// with ten entries, position 9 gives true and 10 gives false. It is meant to be asked after
// Advance.
bool StageRunManager::HasNextEntry() const { return GetCurrentIndex() < EntryIds->get_Count(); }

void StageRunManager::Advance()
{
    if (Context != nullptr)
        ++Context->state->position;
}

int32_t StageRunManager::GetCurrentIndex() const { return Context == nullptr ? 0 : Context->state->position; }

// The position stays, but the enemies are drawn anew from the pools already matched, so the
// line-up can differ from the one before.
void StageRunManager::RestartEntry()
{
    Enemies->Clear();
    BuildEnemies(Context);
    try
    {
        cv::Ref<VexraEngine::GameObject> field(VexraEngine::GameObject::FindGameObjectWithTag(CV_LIT(FieldTag)));
        // A field object without a handler for the message is accepted silently because no
        // receiver is required.
        if (!field.IsNull())
            field->SendMessage(CV_LIT(RestartMessage), cv::BoxValue<int32_t>(GetCurrentIndex()),
                               static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    }
    catch (System::Exception*)
    {
        // A player without the field's tag has no one to tell.
    }
    // Placed after the try block so that the marker is shown even when the field could not be
    // told.
    ShowEntryMarker();
}

void StageRunManager::RefreshMarker() { ShowEntryMarker(); }

// The row dates from the last SelectRow while the index follows the position, so after Advance the
// two agree again once BuildEnemies has run.
void StageRunManager::ShowEntryMarker()
{
    EntryCatalogRecord* row = GetCurrentEntry();
    UserViewBinder* markers = UserViewBinder::get_Instance();
    if (row != nullptr && row->hasBoss > 0)
        markers->ShowFirstFlagged();
    else
        markers->ShowAt(GetCurrentIndex());
}

bool StageRunManager::HasMarkers() { return UserViewBinder::get_Instance()->Count() > 0; }
void StageRunManager::AddMarkers(cv::List<int64_t>* items) { UserViewBinder::get_Instance()->Build(items); }
void StageRunManager::AddMarker(int64_t item) { UserViewBinder::get_Instance()->Add(item); }

bool StageRunManager::HasActiveEntry() const
{
    return Context != nullptr && Context->state->mode != 0 && Context->row != nullptr && Context->row->id != 0;
}

EntryCatalogRecord* StageRunManager::GetCurrentEntry() const { return Context == nullptr ? nullptr : Context->row; }

int32_t StageRunManager::GetCurrentEntryId() const
{
    EntryCatalogRecord* row = GetCurrentEntry();
    return row == nullptr ? 0 : row->id;
}

// Without a context the text is dropped silently.
void StageRunManager::SetRunText(cv::Str text)
{
    if (Context != nullptr && Context->state != nullptr)
        Context->state->freeText = text;
}

cv::Str StageRunManager::GetTitleText() const
{
    const int32_t state = UserProfile::get_Instance()->GetStateCode();
    // The position counts from 0 and the title from 1, so the first entry passes 1 to the format.
    if (state == kSearchTitleState)
        return Localization::Format(CV_LIT(TitleFormatKey), GetCurrentIndex() + 1);
    if (state == kGroupTitleState)
    {
        CharacterGroupRecord* group = CharacterGroupManager::get_Instance()->get_CurrentGroup();
        // The text key is the id followed by the suffix: group 12 looks up "12_run_title". Without
        // an open group the method falls through to the empty text.
        if (group != nullptr)
            return Localization::Get(cv::Concat({cv::DecimalText(group->id), CV_LIT(GroupTitleSuffix)}));
    }
    return cv::EmptyString();
}

int32_t StageRunManager::GetRemainingPlays() { return SecurePrefs::GetInt(CV_LIT(PlaysLeftKey), kDefaultPlays); }
void StageRunManager::SetRemainingPlays(int32_t plays) { SecurePrefs::SetInt(CV_LIT(PlaysLeftKey), plays); }

int32_t StageRunManager::GetAreaValue()
{
    AreaRecord* row = MasterDataRegistry::get_Instance()->get_AreaTable()->Find(
        [](AreaRecord* r) { return r->areaKind == kAreaValueKind; });
    // A result of 0 can mean either that no row has the kind or that the row's awardCount is 0.
    return row == nullptr ? 0 : row->awardCount;
}
}  // namespace Game
