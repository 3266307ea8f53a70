#pragma once
// The game's one manager of the player's current area run: it owns the run (with its rule state),
// keeps the run's progress record and the rule state's record in the encrypted preference store so
// that a run survives a restart, keeps the stage's saved scene cells beside them, answers the
// screens and the flow about the run, sends the run's server request (1309) in its modes and relays
// result codes to the managers that depend on the run.
//
//     AreaRunManager* runs = AreaRunManager::get_Instance();
//     runs->LoadRun();                       // at start-up: the saved run, or an empty one
//     runs->StartAt(3, 1, true);             // a new run of area 3, saved
//     if (runs->CanAdvance()) runs->AdvanceStage(true);
//
// The saved texts are outside input: a text longer than kMaxSavedText, one that does not parse,
// or a record whose lists are missing, longer than kMaxPositions or of different lengths is logged
// and the run starts empty; a saved rule record that does not read rolls the rule again. Main
// thread only.
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Stages/StageRuleRecords.h"
#include "Game/Player/Stages/AreaRun.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ParamBag;
class ServerRequest;
using RequestListener = cv::Delegate<void(ServerRequest*)>;

class AreaRunManager final : public LazySingleton<AreaRunManager>
{
public:
    static constexpr int32_t kRunRequest = 1309;
    // The preference keys of the run's progress record, of its rule state's record and of the
    // scene cells.
    static constexpr const char16_t ProgressKey[] = u"area_run_progress";
    static constexpr const char16_t RuleKey[] = u"area_run_rule";
    static constexpr const char16_t PairsKey[] = u"area_run_cells";
    // The limits of a saved run read back.
    static constexpr int32_t kMaxPositions = 1024;
    static constexpr int32_t kMaxSavedCells = 256;
    static constexpr int32_t kMaxSavedText = 256 * 1024;

    cv::Str pairsKey = cv::EmptyString();
    bool isLoaded = false;
    AreaRun* run = nullptr;
    cv::List<IntPair*>* pairs = nullptr;
    int32_t lastAreaNo = -1;

    AreaRunManager();

    // --- persistence and life cycle ------------------------------------------------------------
    void ResetRun(bool includeRule);
    static bool HasSavedRun();
    // The saved run at start-up: false with an empty run when there is none or it does not read.
    bool LoadRun();
    void LoadPairs();
    void ClearSavedPairs();
    void SavePairs();
    void AddPair(int32_t first, int32_t second);
    bool RemovePair(int32_t first, int32_t second);
    // A new (-1, -1) at or past the end; ArgumentOutOfRangeException for a negative index.
    IntPair* GetPairAt(int32_t index) const;
    // Adopts a record the server sent; false for null or a record the run refuses.
    bool StartRun(AreaRunProgress* saved);
    // The run record the area start's answer carries (the JSON of its progress record, outside
    // input): adopted when it reads within the limits of a saved run, is a run of areaNo at one of
    // its positions and names a stage and map the tables hold. Otherwise false with the reason
    // logged ("The area start's run record ...; the area is not entered") and the run the player
    // had left as it was (saved too); only a record whose rows are held but that still does not
    // start resets the run and saves it.
    bool StartServedRun(cv::Str text, int32_t areaNo);
    void SaveRun();
    void ResetAndSave();
    bool ClearRun(bool save);
    void ResetProgressAndSave();
    bool StartAt(int32_t areaNo, int32_t stageNo, bool save);
    bool MoveTo(int32_t areaNo, int32_t stageNo, bool save);
    bool AdvanceStage(bool save);
    void SetObjectSaveText(cv::Str text, bool save);
    void SetEnemySaveText(cv::Str text, bool save);
    bool SaveRuleText();
    bool SaveEventText();
    bool SaveGoalText();
    void ReplaceRuleProgress(StageRuleProgress* record);

    // --- queries on the run ----------------------------------------------------------------------
    bool IsRunActive() const;
    AreaRun* get_Run() const { return run; }
    AreaRecord* GetArea() const;
    StageRecord* GetCurrentStage() const;
    int32_t GetCurrentStageId() const;
    void SetCurrentStageId(int32_t id);
    int32_t GetRunValue() const;
    void SetRunValue(int32_t value);
    int32_t GetAreaNo() const;
    int32_t GetStageNo() const;
    int32_t GetProgressValue1() const;
    int32_t GetStageValue() const;
    void SetStageValue(int32_t value);
    int32_t GetStartParameter() const;
    void SetStartParameter(int32_t value);
    bool IsValue2Set() const;
    void SetValue2();
    // The 0-based index's stage id; ArgumentOutOfRangeException outside the list.
    int32_t GetStageIdAt(int32_t index) const;
    int32_t GetPositionCount() const;
    int32_t CountNormalStages() const;
    int32_t GetFloorNumber() const;
    void ApplyStartParameter();
    StageMapRecord* GetPositionMap(int32_t index) const;
    int32_t GetPositionMapId(int32_t index) const;
    StageRecord* GetPositionStage() const;
    int32_t GetCurrentStageKind() const;
    int32_t GetAreaKind() const;
    bool AreaIsKind7() const { return GetAreaKind() == 7; }
    bool AreaIsKind5() const;
    int32_t GetAreaSubNumber() const;
    bool MatchesAreaRange(int32_t type) const;
    bool CheckFirstValueLimit() const { return CheckSpecialChain(599999); }
    bool IsAbove430000() const { return CheckSpecialChain(430000); }
    bool IsRunSpecialMap() const;
    // The special-chain test of a given stage (a field built for a stage it names rather than the
    // run's): false in the chains-off mode, else whether the stage is past 599999 (none: false).
    static bool IsChainStage(StageRecord* stage);
    static bool IsStageAbove599999(StageRecord* stage);
    static bool IsIdAbove599999(int32_t id) { return id > 599999; }
    static bool IsStageAbove430000(StageRecord* stage);
    static bool IsIdAbove430000(int32_t id) { return id > 430000; }
    int32_t CompareStageTo600000() const;
    bool CanAdvance() const;
    int32_t GetNextStageId() const;
    bool HasPreviousStage() const;
    cv::Str GetTitleText() const;
    cv::Str GetProgressText() const;
    cv::Str GetMapText() const;
    // The special enemy of the 0-based position: none when the position has no special enemy.
    EnemyRecord* GetSpecialEnemyAt(int32_t index) const;
    // The special enemy id the run rolled for the 1-based position; 0 for none or outside the run.
    int32_t HasEnemyAt(int32_t position) const;

    // --- queries on the rule state -------------------------------------------------------------
    bool IsRuleStage() const;
    int32_t GetRuleKind() const;
    int32_t GetActiveRuleKind() const;
    cv::Str GetActiveRuleText() const;
    RuleEventState* GetActiveEventState() const;
    RuleGoalState* GetActiveGoalState() const;
    // The bonus set's entry count when it is loaded, else the level set's when that is, else 0.
    int32_t GetRuleEntryCount() const;
    // ArgumentOutOfRangeException outside the set's entries.
    RuleBonusEntry* GetBonusEntry(int32_t index) const;
    RuleLevelEntry* GetLevelEntry(int32_t index) const;
    // The stage's rule candidate at the index rolled into the run's rule state.
    bool ApplyRuleAt(int32_t index);
    int32_t GetRuleStageIdIfIdle() const;
    int32_t GetRulePositionIfIdle() const;
    static int32_t RuleKindOf(cv::Str text);

    // --- request 1309 and result relay ---------------------------------------------------------
    bool SendRequestKind2(int32_t a, int32_t b, int32_t c, RequestListener* success, RequestListener* error);
    bool SendRequestKind3(int32_t a, RequestListener* success, RequestListener* error, bool flag);
    bool SendRequestKind3Texts(cv::Str p, cv::Str q, RequestListener* success);
    bool SendRequestKind3Pair(int32_t a, int32_t b, RequestListener* success, RequestListener* error);
    bool SendRequestKind4(int32_t a, int32_t b, int32_t c, RequestListener* success, RequestListener* error);
    bool SendRequestKind5(int32_t a, int32_t b, RequestListener* success, RequestListener* error);
    // Asks the server to go back one position; on its success the run moves there and the
    // managers are reset. False when there is no previous position or the run cannot move there.
    bool StepBack();
    bool RelayResult(int32_t code);

    CV_CLASS(AreaRunManager, LazySingleton<AreaRunManager>,
             CV_NONSERIALIZED(pairsKey, isLoaded, run, pairs, lastAreaNo));

private:
    bool CheckSpecialChain(int32_t above) const;
    // A run record's text read back; null when it is too long, does not parse or breaks the
    // record's limits, logged as what (the record's name) with instead (what happens then).
    static AreaRunProgress* ReadProgress(cv::Str text, cv::Str what, cv::Str instead);
    bool Send(ParamBag* params, RequestListener* success, RequestListener* error);
};

// Registers the area run's classes (records, run, managers) into the game's image.
void RegisterAreaRunClasses(cv::Image* image);
}  // namespace Game
