#pragma once
// Saved data records joined with the master rows they name: one entry of a rule's level set (its
// StageLevelTable row), one entry of a rule's bonus set (its StageBonusTable row), and the current
// battle entry of the server data layer (its EntryCatalogTable row with two of its columns).
//
//     auto* entry = cv::New<Game::RuleLevelEntry>(data);   // row looked up by data->levelRowId
//     if (entry->IsValid()) ...
//
// Main thread only.
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Stages/StageRuleRecords.h"

namespace Game
{
// A draw of the rule stop's entries: a uniform int in low ... high, both ends included, through
// RandomUtil::RangeInclusive (a low end below 0 counts as 0); a high end below the low end (only a
// patched row has one) gives the low end without a draw.
int32_t RuleDrawInRange(int32_t low, int32_t high);

class RuleLevelEntry final : public System::Object
{
public:
    RuleLevelData* data = nullptr;
    StageLevelRecord* row = nullptr;

    // A new data record with its defaults, no row.
    RuleLevelEntry();
    // Keeps the record; the row is the level row of its levelRowId (none when missing). A null
    // record raises NullReferenceException.
    explicit RuleLevelEntry(RuleLevelData* record);

    RuleLevelData* get_Data() const { return data; }
    void set_Data(RuleLevelData* value) { data = value; }
    StageLevelRecord* get_Row() const { return row; }
    void set_Row(StageLevelRecord* value) { row = value; }
    // levelRowId not 0 and the row present.
    bool IsValid() const;

    CV_CLASS(RuleLevelEntry, System::Object, CV_NONSERIALIZED(data, row));
};

class RuleBonusEntry final : public System::Object
{
public:
    RuleBonusData* data = nullptr;
    StageBonusRecord* row = nullptr;

    // A new data record with its defaults, no row.
    RuleBonusEntry();
    // Keeps the record; the row is the bonus row of its bonusRowId (none when missing). A null
    // record raises NullReferenceException.
    explicit RuleBonusEntry(RuleBonusData* record);

    RuleBonusData* get_Data() const { return data; }
    void set_Data(RuleBonusData* value) { data = value; }
    StageBonusRecord* get_Row() const { return row; }
    void set_Row(StageBonusRecord* value) { row = value; }
    // bonusRowId and rewardKind not 0 and the row present.
    bool IsValid() const;

    CV_CLASS(RuleBonusEntry, System::Object, CV_NONSERIALIZED(data, row));
};

class BattleEntrySelection final : public System::Object
{
public:
    EntryTarget* target = nullptr;
    IntPair* position = nullptr;
    EntryCatalogRecord* entry = nullptr;
    int32_t step = 0;
    cv::Str entryKey5;

    // A new target and a new position (-1, 0); no entry.
    BattleEntrySelection();

    EntryTarget* get_Target() const { return target; }
    void set_Target(EntryTarget* value) { target = value; }
    IntPair* get_Position() const { return position; }
    EntryCatalogRecord* get_Entry() const { return entry; }
    int32_t get_Step() const { return step; }
    cv::Str get_EntryKey5() const { return entryKey5; }

    // The target's kind 0, text empty and last int 0; position (-1, 0); step 0; entryKey5 empty;
    // no entry.
    void Reset();
    // The target's record and kind set, the position (-1, 0), then Select(catalogId).
    bool Choose(System::Object* targetRecord, int32_t kind, int32_t catalogId);
    // Id 0: nothing, false. Else entry := the catalog row of the id and, when there is one,
    // its step and key5 copied; true. An id the catalog lacks leaves no entry and gives false.
    bool Select(int32_t catalogId);

    CV_CLASS(BattleEntrySelection, System::Object, CV_NONSERIALIZED(target, position, entry, step, entryKey5));
};
}  // namespace Game
