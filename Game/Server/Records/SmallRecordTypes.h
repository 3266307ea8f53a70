#pragma once
// The records beside the response readers: those result handlers build from an answer's top-level
// values, the game-server selection entries, the positional CompactEntry and the owned feature
// UserFeature around its UserFeatureRecord.
//
//     Game::UserFeature* feature = Game::UserFeature::Create(0, 501002, 99);   // level capped to 10
//     auto* entry = cv::New<Game::CompactEntry>();
//     entry->FromRow(row);                  // "5","x","7": positions 0 and 2 set, 1 stays 0
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Master/ValueRow.h"
#include "Game/Server/Records/DataResponseRecords.h"

namespace Game
{
// Four integers a result handler hands to a player-data manager; the fourth is left out of the key
// list (known to GetValue/SetValue).
class CounterStateRecord : public ServerRecord
{
public:
    int32_t MasterId = 0, Level = 0, CounterValue = 0, Extra = 0;
    GAME_KEYED_RECORD(CounterStateRecord)
    CV_CLASS(CounterStateRecord, ServerRecord, CV_SERIALIZED(MasterId, Level, CounterValue, Extra));
};

// One 64-bit value and three texts a result handler hands to the player profile.
class ProfileTextsRecord : public ServerRecord
{
public:
    int64_t InstanceId = 0;
    cv::Str FirstText = cv::EmptyString(), SecondText = cv::EmptyString(), ThirdText = cv::EmptyString();
    GAME_KEYED_RECORD(ProfileTextsRecord)
    CV_CLASS(ProfileTextsRecord, ServerRecord, CV_SERIALIZED(InstanceId, FirstText, SecondText, ThirdText));
};

// A game server of the login answer's list (status 9: shown as the login controller says).
class ServerListEntry : public ServerRecord
{
public:
    int32_t id = 0;
    cv::Str name = cv::EmptyString();
    int32_t status = 0;
    cv::Str address = cv::EmptyString(), modeText = cv::EmptyString();
    int32_t value6 = 0, value7 = 0, order = 0;
    GAME_KEYED_RECORD(ServerListEntry)
    CV_CLASS(ServerListEntry, ServerRecord, CV_SERIALIZED(id, name, status, address, modeText, value6, value7, order));
};

// The player's character on one game server (field 1 is the server's id).
class ServerCharacterEntry : public ServerRecord
{
public:
    int32_t serverId = 0;
    int64_t UserId = 0;
    cv::Str ProfileText = cv::EmptyString();
    int32_t Level = 0;
    int64_t CreatedAt = 0, LastSeenAt = 0;
    GAME_KEYED_RECORD(ServerCharacterEntry)
    CV_CLASS(ServerCharacterEntry, ServerRecord,
             CV_SERIALIZED(serverId, UserId, ProfileText, Level, CreatedAt, LastSeenAt));
};

// Four positional values: Int, Long, Int, Int.
class CompactEntry final : public System::Object
{
public:
    int32_t value0 = 0;
    int64_t value1 = 0;
    int32_t value2 = 0, value3 = 0;
    // The value at 0 to 3 boxed at its kind; null elsewhere.
    System::Object* GetAt(int32_t position) const;
    // The value converted to the position's kind; other positions change nothing. A value that
    // does not convert raises (FormatException or OverflowException).
    void SetAt(int32_t position, System::Object* value);
    ValueRow* ToRow() const;
    // SetAt of every element in order; an element that does not convert is skipped.
    void FromRow(ValueRow* row);
    CV_CLASS(CompactEntry, System::Object, CV_SERIALIZED(value0, value1, value2, value3));
};

// The player's ownership of one feature of the feature-unlock table.
class UserFeature final : public System::Object
{
public:
    static constexpr int32_t kIdKind = 8;

    UserFeatureRecord* record = nullptr;
    FeatureUnlockRecord* row = nullptr;

    UserFeature() { Init(); }
    // Create's record and row, both null when Create gives null.
    UserFeature(int64_t instanceId, int32_t featureId, int32_t level);
    // A new empty record, no row.
    void Init();
    // The feature's row, a fresh id of kind 8 for instance id 0, the level capped to the row's
    // maximum level; null for a feature id the table does not hold (or any failure).
    static UserFeature* Create(int64_t instanceId, int32_t featureId, int32_t level);
    bool IsValid() const;
    CV_CLASS(UserFeature, System::Object, CV_NONSERIALIZED(record, row));
};

void RegisterSmallRecordTypes(cv::Image* image);
}  // namespace Game
