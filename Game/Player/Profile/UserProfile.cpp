/*
 * Holds the player's profile record, keeps it on the device, merges server answers into it and
 * runs the other player managers through fixed sequences. Load and CreateNew both begin with a
 * Reset and end with loaded set; the accessors then reach the data through levelInfo and Record().
 * ApplyServerData writes into the same record and sets serverSynced, without which the update
 * requests send nothing. The state code has a second copy in cachedStateCode, which Reset leaves
 * alone, so a code set before a profile exists is carried into it later. The two result handlers
 * at the end drive this from server answers.
 */
#include "Game/Player/Profile/UserProfile.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Game/Player/Links/FlowLink.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Kits/Corvic/Runtime.h"

#include "Game/Player/Links/BattleLink.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/PlayerBonusStore.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Profile/ProfileParameters.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserListModel.h"
#include "Game/Server/Stores/KeyTextStore.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Stores/ServerStorageB.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
using VexraEngine::PlayerPrefs;

// Shared by every sequence below; null means that no step is reported.
UserProfile::StepTrace g_StepTrace = nullptr;

// One step of a manager sequence: its name (what the trace reports) and what it runs.
struct ManagerStep
{
    const char* name;
    void (*run)();
};

void RunSteps(const ManagerStep* steps, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // The name is reported before the step runs, so if a step throws, the last name reported
        // is the one that failed and the steps after it have not run.
        if (g_StepTrace != nullptr)
            g_StepTrace(steps[i].name);
        steps[i].run();
    }
}

// Takes the count from the array's type, so adding a step to a table needs no other change.
template <size_t N>
void RunSteps(const ManagerStep (&steps)[N])
{
    RunSteps(steps, N);
}

// The first data of a new player's managers, in this order.
constexpr ManagerStep kSetUpSteps[] = {
    {"DataRecordSet.SetUp", [] { DataRecordSet::get_Instance()->SetUp(); }},
    {"UnitRosterManager.SetUp", [] { UnitRosterManager::get_Instance()->InitNewPlayer(); }},
    {"ServerStorage.SetUp", [] { ServerStorage::get_Instance()->SetUp(); }},
    {"ServerStorageB.SetUp", [] { ServerStorageB::get_Instance()->SetUp(); }},
    {"UserStorage.Reset", [] { UserStorage::get_Instance()->Reset(); }},
    {"PlayerBonusStore.SetUp", [] { PlayerBonusStore::get_Instance()->SetUp(); }},
};

// The stored lists, after the profile, in this order.
constexpr ManagerStep kLoadSteps[] = {
    {"UnitRosterManager.Load", [] { UnitRosterManager::get_Instance()->LoadStored(); }},
    {"PlacedObjectManager.Load", [] { PlacedObjectManager::get_Instance()->Load(); }},
    {"UserStorage.Load", [] { UserStorage::get_Instance()->Load(); }},
    {"PlayerBonusStore.Load", [] { PlayerBonusStore::get_Instance()->Load(); }},
    {"DataRecordSet.Load", [] { DataRecordSet::get_Instance()->Load(); }},
    {"UnitDispatchManager.Load", [] { UnitDispatchManager::get_Instance()->Load(); }},
};

// Everything the player's data is cleared from, in this order.
constexpr ManagerStep kClearSteps[] = {
    {"UnitRosterManager.Reset", [] { UnitRosterManager::get_Instance()->Reset(); }},
    {"PlacedObjectManager.Clear", [] { PlacedObjectManager::get_Instance()->Clear(); }},
    {"ServerStorage.ClearAll", [] { ServerStorage::get_Instance()->ClearAll(); }},
    {"ServerStorageB.ClearAll", [] { ServerStorageB::get_Instance()->ClearAll(); }},
    {"UserStorage.Clear", [] { UserStorage::get_Instance()->Clear(); }},
    {"PlayerBonusStore.Clear", [] { PlayerBonusStore::get_Instance()->Clear(); }},
    {"DataRecordSet.Reset", [] { DataRecordSet::get_Instance()->Reset(true); }},
    {"ServerSessionData.ResetDeviceInfo", [] { ServerSessionData::ResetDeviceInfo(); }},
    {"PlayerStateManager.Clear", [] { PlayerStateManager::get_Instance()->Reset(); }},
    {"UnitDispatchManager.Clear", [] { UnitDispatchManager::get_Instance()->Clear(); }},
    {"GiftBox.Init", [] { GiftBox::get_Instance()->Init(); }},
    {"ParameterStore.Clear", [] { ParameterStore::get_Instance()->Clear(); }},
    {"CharacterBondManager.ClearBondAndStage", [] { CharacterBondManager::get_Instance()->ClearBondAndStage(); }},
    {"BattleUnitList.Clear", [] { BattleLink::ClearBattleUnits(); }},
    {"MissionBoard.Clear", [] { MissionBoard::get_Instance()->Clear(); }},
    {"CharacterPresetStore.Clear", [] { CharacterPresetStore::get_Instance()->ClearBonuses(); }},
    {"UserCollectionModel.Reset", [] { UserCollectionModel::get_Instance()->Reset(); }},
    {"CharacterGroupManager.Reset", [] { CharacterGroupManager::get_Instance()->Reset(); }},
    {"UserListModel.ClearRecord", [] { UserListModel::get_Instance()->ClearRecord(); }},
};

// The units' extra state and the lists the managers clear on a reset of the managers.
constexpr ManagerStep kResetManagerSteps[] = {
    {"UnitRosterManager.ResetUnitExtras", [] { UnitRosterManager::get_Instance()->RelinkUnits(); }},
    {"UnitRosterManager.SaveUnitExtras", [] { UnitRosterManager::get_Instance()->SaveUnitExtras(); }},
    {"UserStorage.ClearPending", [] { UserStorage::get_Instance()->ClearPending(); }},
    {"ServerStorage.ClearAndSave", [] { ServerStorage::get_Instance()->ClearAndSave(); }},
    {"ServerStorageB.ClearAndSave", [] { ServerStorageB::get_Instance()->ClearAndSave(); }},
};

// The character parameters of the two currencies a new player starts with.
constexpr int32_t kStartCurrencyARow = 105012;
constexpr int32_t kStartCurrencyBRow = 105013;

}  // namespace

cv::Str UserProfile::PreservedValueKey() { return CV_LIT(DeviceInfo::kKeptNumberKeyA); }

// SetStateFromText uses these words in reverse to find a code, so changing one changes which
// incoming text is recognised. Codes outside 1 to 5 give a null text.
cv::Str UserProfile::StateText(int32_t code)
{
    switch (code)
    {
    case 1:
        return CV_LIT(u"Title");
    case 2:
        return CV_LIT(u"Home");
    case 3:
        return CV_LIT(u"Field");
    case 4:
        return CV_LIT(u"Battle");
    case 5:
        return CV_LIT(u"Event");
    default:
        return cv::Str();
    }
}

// Unlike StateText, this names just codes 1 to 3; codes 4 and 5 give the empty text, as do unknown
// ones.
cv::Str UserProfile::StateLabel(int32_t code)
{
    switch (code)
    {
    case 1:
        return CV_LIT(u"title");
    case 2:
        return CV_LIT(u"home");
    case 3:
        return CV_LIT(u"field");
    default:
        return cv::EmptyString();
    }
}

void UserProfile::SetStepTrace(StepTrace trace) { g_StepTrace = trace; }

UserProfile::UserProfile()
    : groupLists(cv::New<cv::Dictionary<int32_t, cv::List<GroupEntryRecord*>*>>()),
      recordLists(cv::New<cv::Dictionary<int32_t, cv::List<ListEntryRecord*>*>>()),
      keyedValues(cv::New<cv::List<KeyedValueRecord*>>()),
      spareMap(cv::New<cv::Dictionary<int32_t, System::Object*>>()),
      spareListA(cv::New<cv::List<System::Object*>>()),
      spareListB(cv::New<cv::List<System::Object*>>()),
      groupEntriesA(cv::New<cv::List<GroupEntry*>>()),
      groupEntriesB(cv::New<cv::List<GroupEntry*>>())
{
    // Read once when the object is built, with 0 when nothing is stored.
    preservedValue = PlayerPrefs::GetInt(PreservedValueKey(), 0);
}

// Throws while there is no levelInfo. Methods that may be called that early test levelInfo or
// loaded before they come here.
UserProfileData* UserProfile::Record() const
{
    if (levelInfo == nullptr)
        cv::ThrowNullReference();
    return levelInfo->record;
}

// --- Lifecycle and persistence -------------------------------------------------------------------

void UserProfile::Reset()
{
    // Clears the state in memory; the stored profile text and cachedStateCode stay. The new
    // levelInfo brings an empty record, which CreateNew then fills.
    flagA = loaded = serverSynced = flagC = readyFlag = false;
    levelInfo = cv::New<PlayerLevelInfo>();
    serverValue = 0;
    flagB = false;
}

bool UserProfile::Load()
{
    // Resetting first means a failed load leaves an empty profile with loaded false, not the
    // values held before the call.
    Reset();
    const cv::Str text = SecurePrefs::GetString(ProfileJsonKey(), cv::EmptyString());
    // Having nothing stored is the normal case on a first start, so it is not logged, unlike
    // damaged text below.
    if (text.IsNull() || text.Length() < 1)
        return false;
    UserProfileData* record = nullptr;
    try
    {
        record = JsonUtil::Deserialize<UserProfileData>(text);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored profile is damaged and was not loaded: {0}"), e->get_Message()));
        return false;
    }
    if (record == nullptr)
    {
        GameLog::Error(CV_LIT(u"The stored profile is damaged and was not loaded: it holds no record"));
        return false;
    }
    levelInfo = cv::New<PlayerLevelInfo>(record);
    loaded = true;
    return true;
}

// Writes the whole record as one JSON text. It goes through Record(), so it throws when there is
// no levelInfo.
void UserProfile::Save() { SecurePrefs::SetString(ProfileJsonKey(), JsonUtil::Serialize(Record())); }

// Both marks that CreateNew writes must be there: the profile text and the creation time. The text
// is not parsed here, so true does not promise that Load will succeed.
bool UserProfile::HasSavedProfile()
{
    if (!SecurePrefs::HasKey(ProfileJsonKey()))
        return false;
    return KeyTextStore::Has(CreatedAtKey());
}

// The order matters: the wipe and the clears come first, since they would otherwise remove what is
// written after them. Then the record is filled, recomputed and saved, and the managers get their
// first data last.
void UserProfile::CreateNew(cv::Str name, int32_t number, bool deferred)
{
    // The local data wipe: every preference goes, but the device's kept texts and numbers.
    DeviceInfo::ResetData(nullptr, true);
    KeyTextStore::Clear();
    ResetAll();
    // One reading of the clock serves both the stored creation time and the record's CreatedAt, so
    // the two agree.
    const System::DateTime now = ServerClock::Now();
    KeyTextStore::Set(CreatedAtKey(), JsonUtil::Serialize(cv::BoxValue<System::DateTime>(now)), true);
    PlayerPrefs::SetInt(CreationResetKey(), 0);

    UserProfileData* record = Record();
    int64_t id = ServerSession::get_Instance()->GetPlayerId();
    // Without a player id from the session, the current time in milliseconds stands in, so the id
    // and the default name built from it are not 0.
    if (id == 0)
        id = ServerClock::NowUnixMillis();
    record->PlayerId = id;
    record->Name = cv::Str::IsNullOrEmpty(name) ? cv::Format(DefaultNameFormat(), id) : name;
    record->ProfileNumber = number;
    CharacterParameterTable* parameters = MasterDataRegistry::get_Instance()->get_CharacterParameterTable();
    record->CurrencyA = ProfileParameters::RowInt(parameters, kStartCurrencyARow, 0);
    record->CurrencyB = ProfileParameters::RowInt(parameters, kStartCurrencyBRow, 0);
    record->Counter6 = record->Counter7 = record->Counter8 = record->Counter9 = 0;
    record->LevelC = 1;
    record->LevelA = 1;
    record->CreatedAt = now;
    // Takes over a code that was set before this profile existed; ResetAll has left it in place.
    record->StateCode = cachedStateCode;
    record->LevelB = 1;
    record->Counter19 = 0;
    // A deferred profile gets mode 4 and step 0 instead of 1 and 1, keeps its number in the
    // preferences as well, and skips the managers' set-up steps at the end.
    if (deferred)
    {
        record->ModeCode = 4;
        record->ProgressStep = 0;
        PlayerPrefs::SetInt(ProfileNumberKey(), number);
    }
    else
    {
        record->ModeCode = 1;
        record->ProgressStep = 1;
    }
    // Runs after the levels are written, since it works from the record, and before the save.
    levelInfo->Recompute();
    serverValue = 0;
    Save();
    loaded = true;
    // Comes after loaded is set because GetModeCode answers 0 until then; a step that asks for the
    // mode here gets 1.
    if (!deferred)
        RunSteps(kSetUpSteps);
}

// Goes over the member names twice, first to check and then to write. A value of the wrong type
// throws out of the first pass, so a false result is not how failure shows: the method returns
// true or throws.
bool UserProfile::ApplyServerData(ParamBag* bag)
{
    if (bag == nullptr)
        cv::ThrowNullReference();
    UserProfileData* record = Record();
    cv::List<cv::Str>* names = UserProfileData::MemberNames();
    // Every value is checked before the first is written: a mistyped one changes nothing.
    for (cv::Str name : *names)
    {
        System::Object* value = bag->Get(name);
        // Members missing from the answer, and members the record gives no value for, are skipped.
        // The writing loop uses the same test, and the two must stay alike or a value could be
        // written unchecked.
        if (value == nullptr || record->GetMember(name) == nullptr)
            continue;
        if (!UserProfileData::Accepts(name, value))
        {
            System::Exception* error = cv::NewException(System::InvalidCastException::StaticClass(), "");
            error->message = cv::Format(CV_LIT(u"The profile member {0} does not take a {1}."), name,
                                        cv::Str(cv::NewStringUTF8(value->GetClass()->name)));
            cv::Throw(error);
        }
    }
    for (cv::Str name : *names)
    {
        System::Object* value = bag->Get(name);
        if (value != nullptr && record->GetMember(name) != nullptr)
            record->SetMember(name, value);
    }
    // serverValue lives outside the record, so it needs its own read; when the answer lacks it,
    // the old value stays.
    if (bag->Contains(ServerValueKey()))
        serverValue = ValueConvert::ToInt(bag->Get(ServerValueKey()));
    levelInfo->Recompute();
    Save();
    loaded = true;
    // From here on SendFieldUpdate and SendProfileUpdate may send; Reset closes them again.
    serverSynced = true;
    return true;
}

// A profile that is already loaded is just recomputed unless force is set. Otherwise the profile
// and then the stored lists are read again, and if the profile fails to load, the lists are left
// untouched.
bool UserProfile::Refresh(bool force)
{
    if (!loaded || force)
    {
        if (!Load())
            return false;
        RunSteps(kLoadSteps);
    }
    levelInfo->Recompute();
    return true;
}

void UserProfile::ResetAll()
{
    // The profile is emptied before the managers are cleared, so a clear step that asks for the
    // mode code gets 0.
    Reset();
    SetStoredIndex(0);
    RunSteps(kClearSteps);
}

void UserProfile::ResetManagers() { RunSteps(kResetManagerSteps); }

void UserProfile::SetSlotHelper(System::Object* source) { slotHolder = cv::New<UserStateHelperB>(source); }

// --- State code ----------------------------------------------------------------------------------

int32_t UserProfile::GetStateCode()
{
    if (levelInfo == nullptr)
        return cachedStateCode;
    // Reading the code can write it: with 3 cached and 2 in the record, SetStateCode puts 3 into
    // the record and saves or sends it, and 3 is returned. A cached 0 counts as nothing cached and
    // leaves the record's code in force.
    if (cachedStateCode != 0 && cachedStateCode != Record()->StateCode)
        SetStateCode(cachedStateCode, true);
    return Record()->StateCode;
}

// Returns whether the number changed, so a caller can skip work when the same scene is set twice.
bool UserProfile::SetCurrentScene(int32_t number)
{
    if (number == currentScene)
        return false;
    currentScene = number;
    return true;
}

// Returns true when the record was written, even with the same code, and false when the code could
// just be cached for a later profile.
bool UserProfile::SetStateCode(int32_t code, bool notify)
{
    if (levelInfo == nullptr)
    {
        cachedStateCode = code;
        return false;
    }
    // The old code must be read before the write below, or the change could not be seen.
    const int32_t old = Record()->StateCode;
    cachedStateCode = code;
    Record()->StateCode = code;
    if (code == old || !notify)
        return true;
    // Codes 2 and 3 go out through SendFieldUpdate, which itself saves once the profile is synced
    // with the server; the other codes are saved on the device without a request.
    if (code == 2 || code == 3)
    {
        // The name must match a member name of the record, because SendFieldUpdate looks the value
        // up by it.
        auto* names = cv::Array<cv::Str>::New(1);
        (*names)[0] = CV_LIT(u"StateCode");
        SendFieldUpdate(3, names);
    }
    else
        Save();
    return true;
}

int32_t UserProfile::GetRecordStateCode() { return Record()->StateCode; }

// Turns a state word into its code and applies it: "Home" gives 2. A null or unknown word gives 0,
// and 0 is applied like the others, not refused.
bool UserProfile::SetStateFromText(cv::Str text)
{
    EnsureLoaded();
    int32_t code = 0;
    if (!text.IsNull())
        for (int32_t candidate = 1; candidate <= 5; ++candidate)
            if (text == StateText(candidate))
            {
                code = candidate;
                break;
            }
    if (GetStateCode() == code)
        return false;
    SetStateCode(code, true);
    // The record set is told after the profile has the new code, and not at all when the code is
    // unchanged.
    DataRecordSet::get_Instance()->SetStateCode(code);
    return true;
}

cv::Str UserProfile::GetStateText() { return StateLabel(GetStateCode()); }

// --- Server update requests --------------------------------------------------------------------

bool UserProfile::SendFieldUpdate(int32_t kind, cv::Array<cv::Str>* fieldNames)
{
    // Until server data has been applied the local record may hold just defaults, so it is not
    // sent.
    if (levelInfo == nullptr || !serverSynced)
        return false;
    // The save happens even if no pair is found below and no request follows.
    Save();
    auto* pairs = cv::New<cv::List<UpdatePairRecord*>>();
    for (int32_t i = 0; i < fieldNames->Length(); ++i)
    {
        const cv::Str name = (*fieldNames)[i];
        System::Object* value = Record()->GetMember(name);
        if (value == nullptr)
            continue;
        auto* pair = cv::New<UpdatePairRecord>();
        pair->name = name;
        pair->value = CommonUtil::ToText(value);
        pairs->Add(pair);
    }
    // Members without a value were left out above; if none remain, there is nothing to send and
    // the result is false.
    if (pairs->get_Count() == 0)
        return false;
    // The first argument is fixed at 1 and kind travels as text. A state change to 3 sends kind
    // "3" and a JSON list with one pair, StateCode and its value as text.
    return ServerResultHandlers::SendShared(1302, cv::BoxValue<int32_t>(1), cv::DecimalText(kind), JsonUtil::Serialize(pairs),
                                           cv::EmptyString(), true);
}

// Here kind is the request's first argument, where SendFieldUpdate puts a fixed 1. The caller's
// texts go out as given, and the record is not saved.
bool UserProfile::SendProfileUpdate(int32_t kind, cv::Str a, cv::Str b, cv::Str c, bool flag)
{
    if (levelInfo == nullptr || !serverSynced)
        return false;
    return ServerResultHandlers::SendShared(1302, cv::BoxValue<int32_t>(kind), a, b, c, flag);
}

// --- Record accessors ------------------------------------------------------------------------------

int64_t UserProfile::GetPlayerId() { return levelInfo != nullptr ? Record()->PlayerId : 0; }
int32_t UserProfile::GetBonusPercent()
{
    return ModelTable::get_Instance()->GetInt(CV_LIT(kBonusPercentKey), 0);
}

// What is left of 100 after the cut: a cut of 30 gives 70, and one of 130 gives -30. The argument
// is ignored.
int32_t UserProfile::GetContinueValue(int32_t)
{
    // In 64 bits: a cut near the int range's end must not overflow the subtraction.
    const int64_t value = 100 - static_cast<int64_t>(ModelTable::get_Instance()->GetInt(CV_LIT(kContinueCutKey), 0));
    // Just the upper bound can be reached: the lowest possible cut, -2147483648, gives 2147483748,
    // which becomes 2147483647. The largest cut gives -2147483547, which still fits.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

cv::Str UserProfile::GetProfileText() { return levelInfo != nullptr ? Record()->Name : cv::Str(cv::EmptyString()); }
int32_t UserProfile::GetProfileNumber() { return levelInfo != nullptr ? Record()->ProfileNumber : 0; }
// Tests loaded, not levelInfo: after a Reset there is a record, but its mode does not count yet
// and 0 is returned.
int32_t UserProfile::GetModeCode() { return loaded ? Record()->ModeCode : 0; }

bool UserProfile::SetModeCode(int32_t value)
{
    if (!loaded)
        return false;
    // Changes the record in memory; it reaches the device with the next Save.
    Record()->ModeCode = value;
    return true;
}

// Gives a copy with A to Z in lower case and leaves the record's text as it is. A null tag stays
// null, and without a levelInfo the call throws.
cv::Str UserProfile::GetTagText()
{
    const cv::Str text = Record()->TagText;
    if (text.IsNull())
        return text;
    System::String* lower = cv::NewStringToFill(text.Length());
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t unit = text[i];
        // Letters outside A to Z pass through unchanged, so the result does not depend on the
        // device's language: Q, 81, becomes 113, while an accented capital stays.
        lower->Chars()[i] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
    }
    return lower;
}
cv::Str UserProfile::ServerErrorMessageKey() { return CV_LIT(u"msg_server_error"); }

// The account check: the title (1000), ready (1001: the flow starts, a profile before step 3 that
// has its second flag moves on to step 3), a reset of the account (2001 wipes it, 2003 keeps
// it) or the server's error box (2002). Other codes change nothing.
void ServerResultHandlers::OnResult1103(int32_t, RequestCallbacks* request)
{
    GuardedResult(1103, [&] {
        const int32_t code = ResultReader::Int(ResultReader::Answer(request), CV_LIT(u"f1103a"));
        UserProfile* profile = UserProfile::get_Instance();
        switch (code)
        {
        case ResultCodes::kStateTitle:
            // flagC and readyFlag are set as opposites here and in the ready case, so both must
            // change together.
            profile->flagC = true;
            profile->readyFlag = false;
            break;
        case ResultCodes::kStateReady:
            profile->flagC = false;
            profile->readyFlag = true;
            profile->flagA = true;
            // The step is raised before the flow starts, so the flow already sees step 3. Steps 0
            // to 2 are raised; 3 and later stay as they are.
            if (profile->flagB && profile->GetProgressStep() <= 2)
                profile->SetProgressStep(3);
            FlowLink::StartGameFlow();
            break;
        case ResultCodes::kStateResetAccount:
            ServerSession::get_Instance()->Reset();
            FlowLink::ReturnToTitle(true);
            break;
        case ResultCodes::kStateServerError:
            // The flow goes on from the box's close callback, not from this handler.
            ShowMessageDialog(1, Localization::Get(UserProfile::ServerErrorMessageKey()),
                              cv::Delegate<void()>::FromLambda([] { FlowLink::OnErrorBoxClosed(); }), nullptr,
                              cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
            break;
        case ResultCodes::kStateReset:
            ServerSession::get_Instance()->Reset();
            FlowLink::ReturnToTitle(false);
            break;
        default: break;
        }
    });
}

// The profile's server values, the whole answer applied by member name (checked before any write),
// then the daily reward calendars it carries.
void ServerResultHandlers::OnResult1202(int32_t, RequestCallbacks* request)
{
    GuardedResult(1202, [&] {
        UserProfile* profile = UserProfile::get_Instance();
        ResponseBag* answer = ResultReader::Answer(request);
        // If a value has the wrong type this throws, so the daily records below are not applied
        // from that answer either.
        profile->ApplyServerData(answer);
        profile->ApplyDailyRecords(answer);
    });
}
}  // namespace Game
