#pragma once
// The bonus set and the level set a rule rolls from one offer group of master rows: every row of
// the group (StageBonusTable or StageLevelTable, offerGroup equal to the group, in row order) is
// taken by its own percent chance, and each taken row becomes one entry whose data record holds
// what was rolled. The data records are saved as a JSON array in the rule progress's ruleText and
// read back from it, so that a restored run shows exactly the entries that were rolled.
//
//     RuleLevelSet* goods = RuleLevelSet::Roll(rule->offerGroup);
//     progress->ruleText = goods->ToText();
//     ...
//     auto* restored = cv::New<RuleLevelSet>();
//     restored->Restore(progress, rule->offerGroup);       // the same entries, nothing rolled
//
// A bonus row rewards an equipment piece drawn from its drop pool: each bonus entry creates the
// piece in the equipment storage's kind list 201 (emptied when a bonus set is rolled) and keeps
// its uid and its saved roll, so that a piece lost from the storage is made again once, from what
// was saved. Randomness comes from RandomUtil, row by row: a row's chance, then (when taken) the
// draws of its entry. A saved text is outside input: a text that does not parse, holds more than
// kMaxEntries records or a null record is logged and leaves the set empty; a record naming a row
// the table lacks is logged and skipped. Main thread only.
#include "Game/Data/Stages/RuleEntries.h"

namespace Game
{
class RuleBonusSet final : public System::Object
{
public:
    // The storage kind that holds the pieces of the bonus set, and the code of those pieces.
    static constexpr int32_t kStorageKind = 201;
    // At most this many entries are read back from a saved text.
    static constexpr int32_t kMaxEntries = 256;

    bool loaded = false;
    cv::List<RuleBonusEntry*>* entries = nullptr;

    RuleBonusSet();
    void Clear();
    bool IsLoaded() const { return loaded; }
    cv::List<RuleBonusEntry*>* get_Entries() const { return entries; }

    // A new set of the group: kind 201 of the storage emptied (and saved), then each row by its
    // chance. A group without rows gives a set that is not loaded (and leaves the storage as it
    // was); otherwise the set is loaded, also when no row was taken.
    static RuleBonusSet* Roll(int32_t group);
    // One entry from the row: a piece drawn from the row's drop pool (reward kind 31, the piece's
    // equipment id, the row's amount as its plus level) made in kind 201; false (nothing added) for
    // a null row or a pool that gives no piece. A piece the storage refuses leaves itemUid 0 and the
    // entry is still added.
    bool AddFromRow(StageBonusRecord* row);
    // The JSON array of the entries' data records, in entry order.
    cv::Str ToText();
    // Rebuilt from progress->ruleText, or rolled (and the text written) when it is empty; false
    // when a roll gives a set that is not loaded, or the text is refused. An entry of reward kind
    // 31 whose piece is missing (itemUid 0) gets its piece made from its saved roll, and the
    // progress's ruleText is rewritten with the new uid, so that the next restore does not make it
    // again. A null progress raises NullReferenceException.
    bool Restore(StageRuleProgress* progress, int32_t group);
    // A new list of the entries' rows, in entry order.
    cv::List<StageBonusRecord*>* MasterRows();
    // Asks the area-run manager to rewrite the rule text from the current state and save it.
    static void SaveRuleText();

    CV_CLASS(RuleBonusSet, System::Object, CV_NONSERIALIZED(loaded, entries));
};

class RuleLevelSet final : public System::Object
{
public:
    static constexpr int32_t kMaxEntries = RuleBonusSet::kMaxEntries;

    bool loaded = false;
    cv::List<RuleLevelEntry*>* entries = nullptr;

    RuleLevelSet();
    void Clear();
    bool IsLoaded() const { return loaded; }
    cv::List<RuleLevelEntry*>* get_Entries() const { return entries; }

    // A new set of the group, each row by its chance; not loaded for a group without rows.
    static RuleLevelSet* Roll(int32_t group);
    // One entry from the row: value1 drawn in its heal range, value2 in its restore range, value3 in
    // its price range (both ends included, in this order), value3 above 100 cut down to whole
    // hundreds, value4 0; false for a null row or a row of id 0. A range whose lower end is above
    // its upper end gives the lower end without a draw.
    bool AddFromRow(StageLevelRecord* row);
    cv::Str ToText();
    // Rebuilt from progress->ruleText, or rolled when it is empty (see RuleBonusSet::Restore).
    bool Restore(StageRuleProgress* progress, int32_t group);
    cv::List<StageLevelRecord*>* MasterRows();
    static void SaveRuleText();

    CV_CLASS(RuleLevelSet, System::Object, CV_NONSERIALIZED(loaded, entries));
};
}  // namespace Game
