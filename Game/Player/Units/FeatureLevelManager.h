#pragma once
// The player's levels in the feature nodes (FeatureUnlockTable) and the bonuses they give: each
// owned node is a FeatureLevelEntry (the saved record: uid, feature id, level, joined with its
// table row); after every change the bonus table is rebuilt, a node giving its row's bonusBase
// plus bonusPerLevel for every level above 1, summed under the row's bonusKey.
//
//     Game::FeatureLevelManager* features = Game::FeatureLevelManager::get_Instance();
//     features->Load();                      // the stored records (or an empty start)
//     features->LevelUp(501002, true);       // owned at level 1, or one level more; saved
//     int32_t bonus = features->GetPrimary1Bonus(2);
//
// A node is locked (level -1) while the roster's leader is below its requiredLevel. A stored list
// that does not parse (a damaged preference file) is logged and the manager starts empty. An entry
// whose feature id the table lacks keeps its record, gives no bonus and takes no level change.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Master/SystemTables.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class FeatureUnlockRecord;

class FeatureLevelRecord final : public System::Object
{
public:
    int64_t uid = 0;
    int32_t featureId = 0;
    int32_t level = 0;
    FeatureLevelRecord() = default;
    FeatureLevelRecord(int64_t id, int32_t feature, int32_t value) : uid(id), featureId(feature), level(value) {}
    CV_CLASS(FeatureLevelRecord, System::Object, CV_SERIALIZED(uid, featureId, level));
};

class FeatureLevelEntry final : public System::Object
{
public:
    static constexpr int32_t kUidKind = 8;

    FeatureLevelRecord* record = nullptr;
    FeatureUnlockRecord* row = nullptr;

    FeatureLevelEntry() : record(cv::New<FeatureLevelRecord>()) {}
    explicit FeatureLevelEntry(FeatureLevelRecord* saved);
    // Null when the table has no row for the id; uid 0 takes a new uid; the level is capped at the
    // row's maxLevel.
    static FeatureLevelEntry* Create(int64_t uid, int32_t featureId, int32_t level);
    bool IsValid() const { return record != nullptr && record->uid != 0 && record->featureId != 0 && row != nullptr; }
    FeatureLevelRecord* get_Record() const { return record; }
    void set_Record(FeatureLevelRecord* value) { record = value; }
    void SetRecord(FeatureLevelRecord* value) { record = value; }
    FeatureUnlockRecord* get_Row() const { return row; }
    void set_Row(FeatureUnlockRecord* value) { row = value; }
    CV_CLASS(FeatureLevelEntry, System::Object, CV_NONSERIALIZED(record, row));
};

class FeatureLevelManager final : public LazySingleton<FeatureLevelManager>
{
public:
    bool isReady = false;
    cv::List<FeatureLevelEntry*>* entries = nullptr;
    cv::Dictionary<cv::Str, int32_t>* bonuses = nullptr;
    // Counts the changes of the entries (every rebuild, clear and added record): a reader that
    // keeps a value computed from the levels knows when to compute it again.
    int32_t revision = 0;

    FeatureLevelManager();
    static cv::Str MarkerKey() { return CV_LIT(u"feature_levels_format"); }
    static cv::Str MarkerValue() { return CV_LIT(u"1"); }
    static cv::Str RecordsKey() { return CV_LIT(u"feature_levels"); }
    // The bonus key of text N (4-32): the rows' bonusKey texts "node_bonus_01" ... "node_bonus_29".
    static cv::Str BonusKey(int32_t text);

    void Clear();
    int32_t GetLevel(int32_t featureId);
    bool LevelUp(int32_t featureId, bool save);
    bool SetLevel(int32_t featureId, int32_t level, bool save);
    bool SetEntryLevel(FeatureLevelEntry* entry, int32_t level, bool save);
    static int32_t GetNextUnlockNumber();
    bool AddEntry(int32_t featureId, int32_t level, bool save);
    bool AddRecord(FeatureLevelRecord* record);
    bool RemoveByUid(int64_t uid, bool save);
    bool RemoveEntry(FeatureLevelEntry* entry, bool save);
    FeatureLevelEntry* FindEntry(int32_t featureId);
    FeatureLevelEntry* FindEntryByUid(int64_t uid);
    bool StartEmpty();
    bool Load();
    bool LoadFromList(cv::List<FeatureLevelRecord*>* records);
    bool MergeList(cv::List<FeatureLevelRecord*>* records);
    void Save();
    void Rebuild();
    void AddBonus(FeatureUnlockRecord* row, int32_t level);

    // The bonus getters (a unit code 1-3 where one is taken).
    int32_t Value(int32_t text);
    int32_t GetSecondary1Bonus(int32_t code) { return Value(4) + (code == 2 ? Value(5) : 0); }
    int32_t GetSecondary2Bonus() { return Value(6); }
    int32_t GetSecondary3Bonus() { return Value(7); }
    int32_t GetSecondary6Bonus() { return Value(8); }
    int32_t GetSecondary7Bonus() { return Value(9); }
    int32_t GetSecondary4Bonus() { return Value(10); }
    int32_t GetZeroBonus() { return 0; }
    int32_t GetClassStatABonus() { return Value(11); }
    int32_t GetClassStatBBonus() { return Value(12); }
    int32_t GetBonus10() { return Value(13); }
    int32_t GetPrimary1Bonus(int32_t code);
    int32_t GetPrimary2Bonus(int32_t code);
    int32_t GetPrimary3Bonus(int32_t code);
    int32_t GetBonus14() { return Value(23); }
    int32_t GetBonus15() { return Value(24); }
    int32_t GetBonus16() { return Value(25); }
    int32_t GetBonus17() { return Value(26); }
    int32_t GetBonus18() { return Value(27); }
    int32_t GetBonus19() { return Value(28); }
    int32_t GetBonus20() { return Value(29); }
    int32_t GetBonus21(int32_t code) { return code == 1 ? Value(30) : 0; }
    int32_t GetScaledBonus(int32_t amount);
    int32_t GetBonus23() { return Value(32); }
    // The upgrade cost reduction in percent: the bonus under CostReductionKey, 0 without one.
    static cv::Str CostReductionKey() { return CV_LIT(u"node_cost_reduction"); }
    int32_t GetCostReduction();
    // The smallest row number of a locked node (GetNextUnlockNumber), 1000 when none is locked.
    static int32_t GetFirstLockedNumber() { return GetNextUnlockNumber(); }

    CV_CLASS(FeatureLevelManager, LazySingleton<FeatureLevelManager>, CV_NONSERIALIZED(isReady, entries, bonuses, revision));

private:
    // Appends the records (nulls skipped), marks the manager ready and rebuilds the bonuses.
    void AdoptRecords(cv::List<FeatureLevelRecord*>* records);
};
}  // namespace Game
