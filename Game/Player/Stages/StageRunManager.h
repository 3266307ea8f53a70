#pragma once
// A run of stage entries: a fixed sequence of entry-catalogue rows (EntryCatalogTable) played one
// after another, each with its enemy line-up drawn from the spawn pools. A run starts by a search
// text (mode 1: the first ten rows whose entry key holds the text) or for the open character
// group (mode 2: every row of the group's grade whose group key holds the text, the enemies' stats
// scaled by the group's percentage). The plays left are a protected preference (default 3).
//
//     StageRunManager* run = StageRunManager::get_Instance();
//     run->ResetContext();
//     if (run->StartBySearch(CV_LIT(u"entry_g1")))    // ten entries, the first one's enemies built
//         run->Advance(), run->BuildEnemies(run->Context);
//
// Kinds of start: no plays left shows the empty-key message box, answers false and changes nothing
// (a group start has cleared the stage markers first); a start no catalogue row matches is logged
// and refused the same way; a search with fewer than ten matches plays the matches. A run that
// starts empties the enemies before its first line-up (the previous run's are not its). A position
// past the entries builds nothing and answers false, the enemies kept (the caller is told by the
// false). Enemy draws take every random number from RandomUtil: the count (one draw of the exact
// count), one weighted pick per enemy, then the boss's pick. A run matches each spawn pool it draws
// from once, at its first use after the start: a patch of the pool table reaches the next run.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// Where a run stands: its mode (0 none, 1 by search text, 2 for a character group), the search
// text, a free text the screens set, and the 0-based position in the run's entries.
class PlayRunState final : public System::Object
{
public:
    int32_t mode = 0;
    cv::Str searchText = cv::EmptyString();
    cv::Str freeText = cv::EmptyString();
    int32_t position = 0;
    CV_CLASS(PlayRunState, System::Object, CV_NONSERIALIZED(mode, searchText, freeText, position));
};

// The second record of a run: a value (-1 before any) and a count.
class PlayRunProgress final : public System::Object
{
public:
    int32_t value = -1;
    int32_t count = 0;
    CV_CLASS(PlayRunProgress, System::Object, CV_NONSERIALIZED(value, count));
};

// The run's state record, its progress record, the current catalogue row and the step and key5
// text copied from that row.
class PlayEntryContext final : public System::Object
{
public:
    PlayRunState* state = nullptr;
    PlayRunProgress* progress = nullptr;
    EntryCatalogRecord* row = nullptr;
    int32_t rowValue = 0;
    cv::Str rowText = cv::EmptyString();

    PlayEntryContext() : state(cv::New<PlayRunState>()), progress(cv::New<PlayRunProgress>()) {}
    // Mode 0, texts empty, position 0, progress (-1, 0), no row.
    void Reset();
    // Sets the mode and search text, resets the progress and takes the entry's row (none for an id
    // the catalogue lacks: the row cleared, the copied values kept).
    void Start(cv::Str searchText, int32_t mode, int32_t entryId);
    // The row of the entry id as the current row, its step and key5 text copied; false (row
    // cleared) for an id the catalogue lacks.
    bool SelectRow(int32_t entryId);
    CV_CLASS(PlayEntryContext, System::Object, CV_NONSERIALIZED(state, progress, row, rowValue, rowText));
};

class StageRunManager final : public LazySingleton<StageRunManager>
{
public:
    static constexpr int32_t kSearchMode = 1;
    static constexpr int32_t kGroupMode = 2;
    static constexpr int32_t kSearchEntries = 10;
    static constexpr int32_t kDefaultPlays = 3;
    // The area kind whose first row gives GetAreaValue.
    static constexpr int32_t kAreaValueKind = 101;
    // The protected preference of the plays left.
    static constexpr char16_t PlaysLeftKey[] = u"stage_run_plays_left";
    // The scene object told of a restarted entry, and the message it is sent.
    static constexpr char16_t FieldTag[] = u"FieldRoot";
    static constexpr char16_t RestartMessage[] = u"OnRunEntryRestarted";
    // The title of a run by search (the position + 1 its argument) and the group title's suffix.
    static constexpr char16_t TitleFormatKey[] = u"stage_run_title";
    static constexpr char16_t GroupTitleSuffix[] = u"_run_title";

    bool IsReady = false;
    PlayEntryContext* Context = nullptr;
    cv::List<int32_t>* EntryIds = nullptr;
    float EnemyStatScale = 1.0f;
    cv::List<EnemyUnitModel*>* Enemies = nullptr;
    // The pools the run has drawn from, by key.
    cv::Dictionary<cv::Str, SpawnPool*>* pools = nullptr;

    StageRunManager();

    bool StartBySearch(cv::Str searchText);
    bool StartForGroup(cv::Str searchText);
    // The current entry's line-up appended to Enemies: the row's count from its spawn pool, then
    // its boss when the row's boss value is positive. False, nothing built, for a position past the
    // entries (or a context without its state).
    bool BuildEnemies(PlayEntryContext* context);
    // A new, reset play-entry context and an empty enemy list.
    void ResetContext();
    bool HasNextEntry() const;
    void Advance();
    // Enemies emptied and built again, the field told (the position, boxed) and the entry's marker
    // shown (the boss marker for an entry with a boss).
    void RestartEntry();
    void RefreshMarker();
    int32_t GetCurrentIndex() const;
    int32_t GetEntryCount() const { return EntryIds->get_Count(); }
    bool HasMarkers();
    void AddMarkers(cv::List<int64_t>* items);
    void AddMarker(int64_t item);
    bool HasActiveEntry() const;
    EntryCatalogRecord* GetCurrentEntry() const;
    int32_t GetCurrentEntryId() const;
    void SetRunText(cv::Str text);
    // Profile state 2: the title format with the position + 1; state 6: the text of the open
    // group's id and the suffix; else the empty text.
    cv::Str GetTitleText() const;
    static int32_t GetRemainingPlays();
    static void SetRemainingPlays(int32_t plays);
    static int32_t GetAreaValue();
    float get_EnemyStatScale() const { return EnemyStatScale; }

    CV_CLASS(StageRunManager, LazySingleton<StageRunManager>,
             CV_NONSERIALIZED(IsReady, Context, EntryIds, EnemyStatScale, Enemies, pools));

private:
    // The plays-left check of a start: with none left the empty-key box, false.
    static bool HasPlaysLeft();
    // The run of the ids started in the mode, its first line-up built.
    void Begin(cv::List<int32_t>* ids, cv::Str searchText, int32_t mode);
    void ShowEntryMarker();
    SpawnPool* PoolOf(cv::Str poolKey);
};

}  // namespace Game
