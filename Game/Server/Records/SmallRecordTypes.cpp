/*
 * Gives four server records their key tables and implements two plain objects, CompactEntry and
 * UserFeature. Each key table pairs members with the answer's key texts and a value kind, and the
 * macro lines after the tables bind each one to its class. CompactEntry reaches its fields by
 * position, so ToRow and FromRow are loops over GetAt and SetAt. UserFeature ties the player's
 * record to its master-data row; Create does the lookup and the level cap, and the constructor
 * with arguments goes through it.
 */
#include "Game/Server/Records/SmallRecordTypes.h"

#include <algorithm>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Records/RecordKeys.h"
#include "Game/Server/Records/SmallRecords.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
namespace K = RecordKeys;

const RecordField kCounterRows[] = {
    GAME_RECORD_FIELD(CounterStateRecord, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(CounterStateRecord, Level, Int, K::level),
    GAME_RECORD_FIELD(CounterStateRecord, CounterValue, Int, K::counterValue),
    GAME_RECORD_FIELD_AS(CounterStateRecord, Extra, Int, u"counter_extra", false),
};

const RecordField kProfileTextsRows[] = {
    GAME_RECORD_FIELD(ProfileTextsRecord, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(ProfileTextsRecord, FirstText, Text, u"first_text"),
    GAME_RECORD_FIELD(ProfileTextsRecord, SecondText, Text, u"second_text"),
    GAME_RECORD_FIELD(ProfileTextsRecord, ThirdText, Text, u"third_text"),
};

const RecordField kServerListRows[] = {
    GAME_RECORD_FIELD(ServerListEntry, id, Int, u"server_id"),
    GAME_RECORD_FIELD(ServerListEntry, name, Text, u"server_name"),
    GAME_RECORD_FIELD(ServerListEntry, status, Int, u"server_status"),
    GAME_RECORD_FIELD(ServerListEntry, address, Text, u"server_address"),
    GAME_RECORD_FIELD(ServerListEntry, modeText, Text, u"server_mode"),
    GAME_RECORD_FIELD(ServerListEntry, value6, Int, u"server_value6"),
    GAME_RECORD_FIELD(ServerListEntry, value7, Int, u"server_value7"),
    GAME_RECORD_FIELD(ServerListEntry, order, Int, u"server_order"),
};

// The two times use the Time kind over int64_t members, unlike UserUnitData's Date rows, whose
// members are System::DateTime. The server_id key is also the one ServerListEntry uses for its id.
const RecordField kServerCharacterRows[] = {
    GAME_RECORD_FIELD(ServerCharacterEntry, serverId, Int, u"server_id"),
    GAME_RECORD_FIELD(ServerCharacterEntry, UserId, Long, K::userId),
    GAME_RECORD_FIELD(ServerCharacterEntry, ProfileText, Text, K::profileText),
    GAME_RECORD_FIELD(ServerCharacterEntry, Level, Int, K::level),
    GAME_RECORD_FIELD(ServerCharacterEntry, CreatedAt, Time, u"created_at"),
    GAME_RECORD_FIELD(ServerCharacterEntry, LastSeenAt, Time, u"last_seen_at"),
};
}  // namespace

GAME_KEYED_RECORD_BODY(CounterStateRecord, kCounterRows)
GAME_KEYED_RECORD_BODY(ProfileTextsRecord, kProfileTextsRows)
GAME_KEYED_RECORD_BODY(ServerListEntry, kServerListRows)
GAME_KEYED_RECORD_BODY(ServerCharacterEntry, kServerCharacterRows)

System::Object* CompactEntry::GetAt(int32_t position) const
{
    switch (position)
    {
    case 0: return cv::BoxValue<int32_t>(value0);
    case 1: return cv::BoxValue<int64_t>(value1);
    case 2: return cv::BoxValue<int32_t>(value2);
    case 3: return cv::BoxValue<int32_t>(value3);
    default: return nullptr;
    }
}

// The conversion finishes before the assignment, so a value that raises leaves its field as it
// was.
void CompactEntry::SetAt(int32_t position, System::Object* value)
{
    switch (position)
    {
    case 0: value0 = RecordConvert::ToInt32(value); break;
    case 1: value1 = RecordConvert::ToInt64(value); break;
    case 2: value2 = RecordConvert::ToInt32(value); break;
    case 3: value3 = RecordConvert::ToInt32(value); break;
    default: break;
    }
}

ValueRow* CompactEntry::ToRow() const
{
    auto* row = cv::New<ValueRow>();
    // Writes four texts even when fields are 0, so a row made here has an element for each
    // position FromRow reads.
    for (int32_t i = 0; i < 4; ++i)
        row->values->Add(RecordConvert::ToText(GetAt(i)));
    return row;
}

void CompactEntry::FromRow(ValueRow* row)
{
    if (row == nullptr || row->values == nullptr)
        return;
    // A row shorter than four leaves the later fields at their current values, and elements past
    // the fourth are ignored. Nothing is reset first, so a reused entry can keep old values.
    for (int32_t i = 0; i < row->values->get_Count() && i < 4; ++i)
    {
        // The try sits inside the loop so that a bad element costs its own position and the later
        // ones are still read.
        try
        {
            SetAt(i, row->values->get_Item(i).Get());
        }
        catch (System::Exception*)
        {
        }
    }
}

UserFeature::UserFeature(int64_t instanceId, int32_t featureId, int32_t level)
{
    // A constructor cannot hand back Create's object, so it takes over that object's two pointers.
    // Create makes its object with the default constructor, so this does not recurse.
    if (UserFeature* created = Create(instanceId, featureId, level))
    {
        record = created->record;
        row = created->row;
    }
}

void UserFeature::Init()
{
    record = cv::New<UserFeatureRecord>();
    row = nullptr;
}

UserFeature* UserFeature::Create(int64_t instanceId, int32_t featureId, int32_t level)
{
    try
    {
        FeatureUnlockRecord* found = MasterDataRegistry::get_Instance()->get_FeatureUnlockTable()->Get(featureId);
        if (found == nullptr)
            return nullptr;
        auto* feature = cv::New<UserFeature>();
        // Runs after the lookup, so an unknown feature id uses up no new unique id.
        if (instanceId == 0)
            instanceId = UniqueIdGenerator::Next(kIdKind);
        feature->row = found;
        feature->record = cv::New<UserFeatureRecord>();
        feature->record->InstanceId = instanceId;
        feature->record->MasterId = featureId;
        // Caps from above: with a maximum of 10, a level of 99 becomes 10 and 3 stays 3.
        feature->record->Level = std::min(level, found->maxLevel);
        return feature;
    }
    catch (System::Exception*)
    {
        // Callers see one result, null, for an unknown feature and for a raised System::Exception,
        // and cannot tell them apart.
        return nullptr;
    }
}

bool UserFeature::IsValid() const
{
    // The row check makes an object fresh from Init invalid, although its record is not null.
    return record != nullptr && record->InstanceId != 0 && record->MasterId != 0 && row != nullptr;
}

void RegisterSmallRecordTypes(cv::Image* image)
{
    cv::RegisterClass<CounterStateRecord>(image);
    cv::RegisterClass<ProfileTextsRecord>(image);
    cv::RegisterClass<ServerListEntry>(image);
    cv::RegisterClass<ServerCharacterEntry>(image);
    cv::RegisterClass<ValueRow>(image);
    cv::RegisterClass<CompactEntry>(image);
    cv::RegisterClass<UserFeature>(image);
}
}  // namespace Game
