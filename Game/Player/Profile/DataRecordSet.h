#pragma once
// The player's set of progress records as the profile reads it: a progress value (100 or more:
// complete), the current record with its kind text, and the state code the profile passes on.
// Its own issue fills in the records and their storage; until then they are set in memory.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class DataRecord final : public System::Object
{
public:
    cv::Str kindText;
    int32_t amount = 0;
    CV_CLASS(DataRecord, System::Object, CV_SERIALIZED(kindText, amount));
};

// One node of the player's current route: its id (its class by IdKind), the stage or map id it
// holds and its marked flag.
class RouteNode final : public System::Object
{
public:
    int32_t id = 0;
    int32_t stageId = 0;
    bool marked = false;
    CV_CLASS(RouteNode, System::Object, CV_SERIALIZED(id, stageId, marked));
};

class DataRecordSet final : public LazySingleton<DataRecordSet>
{
public:
    int32_t progress = 0;
    DataRecord* current = nullptr;
    int32_t stateCode = 0;
    bool IsState7() const { return stateCode == 7; }
    // The value stored in the set's first record (reward kind 104).
    int32_t firstValue = 0;
    // The set's mode (1: a run the tracks report their switched-off kinds after).
    int32_t mode = 0;
    // The starts completed since the set was made.
    int32_t finishedStarts = 0;
    static constexpr int32_t kFirstValueLimit = 599999;
    static constexpr int32_t kStartRequestCode = 1309;
    static constexpr int32_t kStatusChangeAction = 3;
    // The first record was marked active (ActivateFirst) since the set was made or reset.
    bool firstActive = false;
    // The stage record the server last made current, and the rule record it last sent.
    UserRouteData* currentStage = nullptr;
    ServerRecord* rules = nullptr;
    // The current play-state record's count (the lantern value the play controller and the
    // lantern item read) and its flag (set by the item that leaves the stage). Least form: held
    // here until the play-state records are built.
    int32_t currentCount = 0;
    bool currentFlag = false;
    // The current stage has dark tiles (the play controller's darkness switch reads it when the
    // stage begins). Least form, as the count.
    bool darkStage = false;
    bool IsDarkStage() const { return darkStage; }

    void SetCurrent(UserRouteData* record) { currentStage = record; }
    // The current stage record's number (0 without one).
    int32_t GetCurrentStageNumber() const { return currentStage != nullptr ? currentStage->Code : 0; }
    void ApplyRules(ServerRecord* record) { rules = record; }
    int32_t GetProgress() const { return progress; }
    DataRecord* GetCurrent() const { return current; }
    // The current record's amount (the area's progress amount); 0 without a current record.
    int32_t GetCount() const { return current != nullptr ? current->amount : 0; }
    void SetStateCode(int32_t code) { stateCode = code; }
    // The play records are in their final state (state code 7).
    static constexpr int32_t kFinalState = 7;
    bool IsFinalState() const { return stateCode == kFinalState; }
    void SetFirstValue(int32_t value) { firstValue = value; }
    int32_t GetFirstValue() const { return firstValue; }
    int32_t GetMode() const { return mode; }
    int32_t GetCurrentCount() const { return currentCount; }
    void SetCurrentFlag() { currentFlag = true; }
    // True when the first record's value is beyond its limit (the track features are then off).
    bool CheckFirstValueLimit() const { return firstValue > kFirstValueLimit; }
    // The play records' saved entry in the preference store: leaving a play stores the empty text
    // under kSavedEntryKey (the records' own issue gives the entry its content and reader).
    static constexpr char16_t kSavedEntryKey[] = u"play_records_saved_entry";
    void ClearSavedEntry();
    // Asks the server to start a run: request 1309 with action 2, the mode, record and party numbers
    // as decimal texts and two empty texts, with the callbacks.
    bool SendStart(int32_t modeCode, int32_t recordNumber, int32_t partyNumber, RequestListener* onSuccess,
                   RequestListener* onError);
    // Asks the server to start a stage: request 1309 with action 2, the linked value, the number and
    // the support value as decimal texts, the group text (the current character group's id while
    // the profile's state code is kGroupRunState, else the empty text) and the empty text.
    static constexpr int32_t kGroupRunState = 6;
    bool StartStage(int32_t linkedValue, int32_t number, int32_t supportValue, RequestListener* onSuccess,
                    RequestListener* onFailure);
    // Asks the server to change the player's status: request 1309 with action 3, the value as
    // decimal text and two empty texts, with the callbacks (exactly one runs).
    bool RequestStatusChange(int32_t value, RequestListener* onSuccess, RequestListener* onFailure);
    // A chapter's story done: request 1309 with action 3, the value and the new progress as decimal
    // texts and the empty text, with the callbacks (exactly one runs).
    bool SendScenarioProgress(int32_t value, int32_t progress, RequestListener* onSuccess, RequestListener* onFailure);
    // The end-of-play report: request 1309 with action 3, the report kind as decimal text (2 a lost
    // play, 3 a retire), kPlayEndFlagText when the flag is set (else the empty text) and the empty
    // text, with the callbacks (exactly one runs).
    static constexpr char16_t kPlayEndFlagText[] = u"marked";
    bool SendPlayEnd(int32_t kind, RequestListener* onSuccess, RequestListener* onFailure, bool flag);
    // The hub's dismissal of its figures: the status change (request 1309, action 3) with the value
    // and the entry's number as decimal texts and the empty text; onDone hears its success.
    bool SendRelease(int32_t value, int32_t entryNumber, RequestListener* onDone);
    // The follow-up on the current entry once a release was answered. Least form: it counts the
    // calls (process-wide) until the entries' release state is built.
    static inline int32_t releaseFollowUps = 0;
    void AfterRelease() { ++releaseFollowUps; }
    // Marks the first record (the current one) active when the set has it: true then, else false.
    bool ActivateFirst()
    {
        if (current == nullptr)
            return false;
        firstActive = true;
        return true;
    }
    // The record chosen to play next and its count (the guided battle stage selects its own).
    int32_t selectedRecord = 0;
    int32_t selectedCount = 0;
    void SelectRecord(int32_t record, int32_t count)
    {
        selectedRecord = record;
        selectedCount = count;
    }
    // Completes the first record after a start.
    void FinishStart() { ++finishedStarts; }
    void SetUp() { Reset(true); }
    void Load() {}
    // Forgets the records; the flag also forgets the state code.
    void Reset(bool all)
    {
        progress = 0;
        current = nullptr;
        firstActive = false;
        firstValue = 0;
        currentCount = 0;
        currentFlag = false;
        if (all)
            stateCode = 0;
    }
    // The counts the hub's map panel shows, in their least form until the records' lists are
    // read: the entries of the first record's list, the first record's count and kind, and the
    // user record's linked value (0 while its flag is clear). The total is 2 in mode 1.
    int32_t firstEntryCount = 0;
    int32_t firstCount = 0;
    int32_t firstKind = 0;
    int32_t linkedValue = 0;
    int32_t GetTotalCount() const { return mode == 1 ? 2 : firstEntryCount; }
    int32_t GetFirstCount() const { return firstCount; }
    bool FirstIsKind5() const { return firstKind == 5; }
    int32_t GetLinkedValueIfSet() const { return linkedValue; }
    // What the field's HUD reads of the current stage and event, in their least form until the
    // stage's records are read: the stage's announcement text and the event's text (empty until
    // set), whether the stage has a field guide and whether it is of kind 2 (false until set).
    cv::Str stageText = cv::EmptyString();
    cv::Str eventText = cv::EmptyString();
    bool fieldGuide = false;
    bool stageKind2 = false;
    cv::Str GetStageText() const { return stageText; }
    cv::Str GetEventText() const { return eventText; }
    bool HasFieldGuide() const { return fieldGuide; }
    bool IsKind2() const { return stageKind2; }
    // The current play record's value (a treasure's answer sets it) and the saves of the play
    // records asked for. Least form, as the count, until the play records are stored.
    int32_t currentValue = 0;
    int32_t recordSaves = 0;
    void SetCurrentValue(int32_t value) { currentValue = value; }
    int32_t GetCurrentValue() const { return currentValue; }
    void SaveRecords() { ++recordSaves; }
    // The stage record waiting to be reported at the goal (its kind; 0: none). Least form until the
    // play-state records are built: the kind alone is held, set by the play's records (and the
    // tests and scripted runs), and sent by the play controller as request 1400 of that kind.
    int32_t pendingKind = 0;
    bool HasPendingRecord() const { return pendingKind != 0; }
    int32_t PendingKind() const { return pendingKind; }
    void SetPendingRecord(int32_t kind) { pendingKind = kind; }
    void DropRecord() { pendingKind = 0; }
    // The current route as the route map reads it. Least form until the route records are read
    // from the server's answers: the nodes, the route's special value (its second record's, set
    // to 0 while the set is not active), the current node's number (from 1) and the route's
    // title are set in memory (the tests and the scripted runs set them). A node index outside the
    // list reads as id 0, stage 0 and not marked.
    cv::List<RouteNode*>* routeNodes = nullptr;
    int32_t routeSpecialValue = 0;
    int32_t routeCurrentIndex = 0;
    cv::Str routeTitle = cv::EmptyString();
    int32_t GetNodeCount() const { return routeNodes != nullptr ? routeNodes->get_Count() : 0; }
    int32_t GetNodeId(int32_t i) const { return RouteNodeAt(i) != nullptr ? RouteNodeAt(i)->id : 0; }
    int32_t GetNodeStageId(int32_t i) const { return RouteNodeAt(i) != nullptr ? RouteNodeAt(i)->stageId : 0; }
    bool IsNodeMarked(int32_t i) const { return RouteNodeAt(i) != nullptr && RouteNodeAt(i)->marked; }
    int32_t GetSpecialValue() const { return routeSpecialValue; }
    int32_t GetCurrentIndex() const { return routeCurrentIndex; }
    cv::Str GetTitleText() const { return routeTitle; }
    RouteNode* RouteNodeAt(int32_t i) const
    {
        return routeNodes != nullptr && i >= 0 && i < routeNodes->get_Count() ? routeNodes->get_Item(i) : nullptr;
    }
    // Appends a node to the route (the list made on first use).
    void AddRouteNode(int32_t id, int32_t stageId, bool marked);
    void ClearRoute();
    CV_CLASS(DataRecordSet, LazySingleton<DataRecordSet>,
             CV_NONSERIALIZED(routeNodes, routeSpecialValue, routeCurrentIndex, routeTitle),
             CV_NONSERIALIZED(currentValue, recordSaves),
             CV_NONSERIALIZED(pendingKind, selectedRecord, selectedCount),
             CV_NONSERIALIZED(firstEntryCount, firstCount, firstKind, linkedValue),
             CV_NONSERIALIZED(stageText, eventText, fieldGuide, stageKind2),
             CV_NONSERIALIZED(progress, current, stateCode, firstValue, mode, finishedStarts, currentStage, rules,
                              firstActive, currentCount, currentFlag, darkStage));
};
}  // namespace Game
