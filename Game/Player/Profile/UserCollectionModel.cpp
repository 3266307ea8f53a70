/*
 * Keeps the player's tracks, one entry per kind, and answers questions about their level, charge
 * and switch. The result handlers turn server answers into entries and pass them to Load, Merge or
 * the setters; Store and SetEntryFlag go on through ApplyEntryFlag so that the profile flags and
 * the indicators follow. The queries combine an entry with its kind's level curve and the owned
 * materials. Sending a request changes no entry; the answer does. Reset or Load must come before
 * Merge, which drops its list while there is no dictionary.
 */
#include "Game/Player/Profile/UserCollectionModel.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Common/Localization.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
constexpr int32_t kPlayingState = 3;

// One row of a track's level curve: where the level starts, its maximum charge and its bonus.
struct CurveRow
{
    // Tells an absent row from a row whose numbers are all 0.
    bool found = false;
    int32_t start = 0;
    int32_t maxCharge = 0;
    int32_t bonus = 0;
};

// Works for both curve tables because they share the member names; a null table counts as having
// no row.
template <class Table>
CurveRow FindRow(Table* table, int32_t level)
{
    CurveRow row;
    if (table == nullptr)
        return row;
    if (auto* record = table->Find([&](auto* r) { return r->level == level; }))
    {
        row.found = true;
        row.start = record->threshold;
        row.maxCharge = record->value3;
        row.bonus = record->bonus;
    }
    return row;
}

// The kind's curve row of the level; not found for kinds other than 1 and 2.
CurveRow CurveRowOf(int32_t kind, int32_t level)
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    if (kind == 1)
        return FindRow(data->get_LevelCurveTableA(), level);
    if (kind == 2)
        return FindRow(data->get_LevelCurveTableB(), level);
    return {};
}

bool IsTrackKind(int32_t kind) { return kind == 1 || kind == 2; }

// A material that was not found counts as none owned, so callers can pass a lookup result on
// unchecked.
int32_t OwnedMaterial(MaterialRecord* material)
{
    return material == nullptr ? 0 : MaterialInventory::get_Instance()->GetCount(1, material->id);
}

bool TryParseInt(cv::Str text, int32_t& value) { return UserValueRecord::TryParseInt(text, value); }

// The key names are those OnResult1329 reads back, so both places must change together. Callers
// pass the empty text for a position the action does not use.
ParamBag* TrackParams(int32_t action, cv::Str a, cv::Str b, cv::Str c)
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(action));
    params->Set(CV_LIT(u"firstText"), a.Get());
    params->Set(CV_LIT(u"secondText"), b.Get());
    params->Set(CV_LIT(u"thirdText"), c.Get());
    return params;
}

void SendTrackRequest(ParamBag* params, RequestListener* onSuccess)
{
    ServerCallGate::Send(UserCollectionModel::kTrackRequestCode, params, true, onSuccess, nullptr, nullptr);
}
}  // namespace

// Reads the values by position, 0 to 7, so the order must match the server's record.
UserCollectionEntry* UserCollectionEntry::FromServerRecord(ServerRecord* record)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    auto* entry = cv::New<UserCollectionEntry>();
    System::Object* id = record->ValueAt(0);
    // Unboxing depends on the exact boxed type, and the id may arrive as a 32-bit or a 64-bit
    // number, so its class is looked at first.
    entry->id = id != nullptr && id->GetClass() == cv::TypeOf<int32_t>() ? cv::UnboxAs<int32_t>(id) : cv::UnboxAs<int64_t>(id);
    entry->kind = cv::UnboxAs<int32_t>(record->ValueAt(1));
    entry->level = cv::UnboxAs<int32_t>(record->ValueAt(2));
    entry->points = cv::UnboxAs<int32_t>(record->ValueAt(3));
    entry->charge = cv::UnboxAs<int32_t>(record->ValueAt(4));
    entry->switchFlag = cv::UnboxAs<int32_t>(record->ValueAt(5));
    entry->startText = cv::Str(cv::Cast<System::String>(record->ValueAt(6)));
    entry->updateText = cv::Str(cv::Cast<System::String>(record->ValueAt(7)));
    return entry;
}

// --- Entries -----------------------------------------------------------------------------------

void UserCollectionModel::Reset()
{
    // An empty dictionary rather than null, so that a Merge after a reset is accepted.
    entries = cv::New<cv::Dictionary<int32_t, UserCollectionEntry*>>();
    pendingStart = nullptr;
    switchedOnKinds = cv::New<cv::List<int32_t>>();
}

// Replaces the tracks: kinds absent from the list are gone afterwards, and a null list leaves
// none.
void UserCollectionModel::Load(cv::List<UserCollectionEntry*>* list)
{
    entries = cv::New<cv::Dictionary<int32_t, UserCollectionEntry*>>();
    Store(list);
}

// Kinds absent from the list keep their entries; a kind in the list has its whole entry replaced.
void UserCollectionModel::Merge(cv::List<UserCollectionEntry*>* list)
{
    if (entries == nullptr || list == nullptr || list->get_Count() == 0)
        return;
    Store(list);
}

void UserCollectionModel::Store(cv::List<UserCollectionEntry*>* list)
{
    if (list == nullptr)
        return;
    for (UserCollectionEntry* entry : *list)
    {
        if (entry == nullptr)
            continue;
        // Stored before the flag is applied, because the refresh inside ApplyEntryFlag reads the
        // dictionary. When two entries share a kind, the later one stays.
        entries->set_Item(entry->kind, entry);
        ApplyEntryFlag(entry->kind, entry->switchFlag);
    }
}

UserCollectionEntry* UserCollectionModel::GetEntry(int32_t kind) const
{
    UserCollectionEntry* entry = nullptr;
    // Covers both an unknown kind and a call before the dictionary exists, so callers need only
    // one null check.
    return entries != nullptr && entries->TryGetValue(kind, entry) ? entry : nullptr;
}

void UserCollectionModel::SetEntryFlag(int32_t kind, int32_t flag)
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (entry == nullptr)
        return;
    // Written first, since ApplyEntryFlag collects the switched-on kinds from the entries and
    // would otherwise see the old flag.
    entry->switchFlag = flag;
    ApplyEntryFlag(kind, flag);
}

// Passes a flag on to the profile and the indicators without writing it into the entry;
// SetEntryFlag does both.
void UserCollectionModel::ApplyEntryFlag(int32_t kind, int32_t flag)
{
    UserProfile* profile = UserProfile::get_Instance();
    // The numbering crosses over: kind 2 drives Flag3 and kind 1 drives Flag4. Only the value 1
    // counts as on.
    if (kind == 2)
        profile->set_Flag3(flag == 1);
    else if (kind == 1)
        profile->set_Flag4(flag == 1);
    // Outside the playing state the profile flags are all that changes; indicators and the list of
    // switched-on kinds wait.
    if (profile->GetStateCode() != kPlayingState)
        return;
    if (GameUi::IsTrackIndicatorShown(kind))
        GameUi::ApplyTracksToPlay();
    RefreshSwitchedOnKinds();
}

void UserCollectionModel::SetCharge(int32_t kind, int32_t charge)
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (entry == nullptr)
        return;
    entry->charge = charge;
    // An empty charge clears the switch in the entry alone. The kind stays in switchedOnKinds,
    // which is how ReportSwitchedOff can notice it later.
    if (charge < 1)
        entry->switchFlag = 0;
    if (UserProfile::get_Instance()->GetStateCode() == kPlayingState && GameUi::IsTrackIndicatorShown(kind))
        GameUi::RefreshTrackIndicators();
}

// Differs from SetCharge in that only exactly 0 switches off, and it does so through SetEntryFlag,
// so the profile flags follow.
void UserCollectionModel::SetChargeOrSwitchOff(int32_t kind, int32_t charge)
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (entry == nullptr)
        return;
    entry->charge = charge;
    if (charge == 0)
        SetEntryFlag(kind, 0);
}

// Returns the levels gained, which RequestLevelUp hands to its callback: from level 3 to level 5
// gives 2. Without an entry nothing is stored and the result is 0.
int32_t UserCollectionModel::SetLevel(int32_t kind, int32_t level, int32_t points)
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (entry == nullptr)
        return 0;
    const int32_t before = entry->level;
    entry->points = points;
    entry->level = level;
    return static_cast<int32_t>(int64_t{level} - before);
}

// Only adds, so a kind that was on at one refresh stays listed after it goes off. The Contains
// test keeps each kind listed once.
void UserCollectionModel::RefreshSwitchedOnKinds()
{
    if (entries == nullptr || entries->get_Count() == 0)
        return;
    entries->ForEach([&](int32_t kind, UserCollectionEntry* entry) {
        if (entry != nullptr && entry->switchFlag == 1 && !switchedOnKinds->Contains(kind))
            switchedOnKinds->Add(kind);
    });
}

// Starts the list over with just the kinds that are on now, forgetting those switched off earlier.
void UserCollectionModel::ResetSwitchedOnKinds()
{
    switchedOnKinds = cv::New<cv::List<int32_t>>();
    RefreshSwitchedOnKinds();
}

// Picks the kinds that were seen switched on and are off now, and sends a charge update for each.
// RequestChargeUpdate still leaves out those without charge.
void UserCollectionModel::ReportSwitchedOff()
{
    if (DataRecordSet::get_Instance()->GetMode() != 1 || switchedOnKinds->get_Count() == 0)
        return;
    for (int32_t kind : *switchedOnKinds)
    {
        UserCollectionEntry* entry = GetEntry(kind);
        if (entry != nullptr && entry->switchFlag == 0)
            RequestChargeUpdate(kind);
    }
}

// --- Queries -----------------------------------------------------------------------------------

bool UserCollectionModel::IsEntryActive(int32_t kind) const
{
    UserCollectionEntry* entry = GetEntry(kind);
    // Any flag other than 0 counts here, while the profile flags and switchedOnKinds need exactly
    // 1.
    return entry != nullptr && entry->switchFlag != 0 && entry->charge != 0;
}

int32_t UserCollectionModel::GetEntryValue(int32_t kind) const
{
    UserCollectionEntry* entry = GetEntry(kind);
    // The -1 sets a missing entry apart from a track whose charge is 0.
    return entry != nullptr ? entry->charge : -1;
}

int32_t UserCollectionModel::GetLevel(int32_t kind) const
{
    UserCollectionEntry* entry = GetEntry(kind);
    return entry != nullptr ? entry->level : -1;
}

// Gives 0 when the curve has no such level; GetLevelSpan relies on this to recognise the last
// level.
int32_t UserCollectionModel::FindLevelStart(int32_t kind, int32_t level) const
{
    const CurveRow row = CurveRowOf(kind, level);
    return row.found ? row.start : 0;
}

int32_t UserCollectionModel::GetLevelStart(int32_t kind) const
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (entry == nullptr || !IsTrackKind(kind))
        return -1;
    return FindLevelStart(kind, entry->level);
}

int32_t UserCollectionModel::GetNextLevelStart(int32_t kind) const
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (entry == nullptr || !IsTrackKind(kind))
        return -1;
    // Adds in 64 bits and caps the result, so a level of INT32_MAX does not overflow.
    return FindLevelStart(kind, static_cast<int32_t>(std::min<int64_t>(int64_t{entry->level} + 1, INT32_MAX)));
}

// Points count from the beginning of the curve, not of the level: 250 points in a level that
// starts at 200 give 50.
int32_t UserCollectionModel::GetLevelProgress(int32_t kind) const
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (entry == nullptr)
        return -1;
    return static_cast<int32_t>(int64_t{entry->points} - GetLevelStart(kind));
}

int32_t UserCollectionModel::GetLevelSpan(int32_t kind) const
{
    if (!HasEntry(kind))
        return -1;
    const int32_t next = GetNextLevelStart(kind);
    // No row for the next level, so the span is 0. Otherwise a next start of 300 and a current
    // start of 200 give 100.
    if (next <= 0)
        return 0;
    return static_cast<int32_t>(int64_t{next} - GetLevelStart(kind));
}

float UserCollectionModel::GetLevelRatio(int32_t kind) const
{
    const int32_t span = GetLevelSpan(kind);
    // A span of 0 at the last level, or of -1 without an entry, gives an empty bar and avoids
    // dividing by zero. A progress of 50 in a span of 100 gives 0.5.
    return span <= 0 ? 0.0f : static_cast<float>(GetLevelProgress(kind)) / static_cast<float>(span);
}

// The maximum belongs to the entry's current level, so it can change with a level-up; -1 means
// that there is none to read.
int32_t UserCollectionModel::GetMaxCharge(int32_t kind) const
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (entry == nullptr || !IsTrackKind(kind))
        return -1;
    const CurveRow row = CurveRowOf(kind, entry->level);
    return row.found ? row.maxCharge : -1;
}

float UserCollectionModel::GetChargeRatio(int32_t kind) const
{
    // Without a maximum (no track, no curve row, or a row of 0) the bar is empty rather than an
    // infinite or undefined ratio.
    const int32_t maxCharge = GetMaxCharge(kind);
    return maxCharge <= 0 ? 0.0f : static_cast<float>(GetEntryValue(kind)) / static_cast<float>(maxCharge);
}

bool UserCollectionModel::IsMaxLevel(int32_t kind) const
{
    UserCollectionEntry* entry = GetEntry(kind);
    if (!IsTrackKind(kind))
        return false;
    // A track without an entry is treated as level 0, so it is at its maximum only if the curve
    // has no level 1.
    const int32_t level = entry != nullptr ? entry->level : 0;
    return !CurveRowOf(kind, static_cast<int32_t>(std::min<int64_t>(int64_t{level} + 1, INT32_MAX))).found;
}

// Counts the pieces that fit without passing the maximum charge. With a maximum of 100 and a
// charge of 40, 60 is missing: two owned pieces of 25 are all usable, and of five owned pieces 60
// / 25 = 2 are.
int32_t UserCollectionModel::GetRefillCount(int32_t kind, int32_t amountPerPiece, int32_t owned) const
{
    const int64_t missing = int64_t{GetMaxCharge(kind)} - GetEntryValue(kind);
    if (missing >= int64_t{amountPerPiece} * owned)
        return owned;
    // Keeps the division below from dividing by zero.
    if (amountPerPiece == 0)
        return 0;
    return static_cast<int32_t>(missing / amountPerPiece);
}

// Names the material category whose items raise the track's level; RefillCategory names the one
// that restores its charge.
cv::Str UserCollectionModel::GrowthCategory(int32_t kind)
{
    return kind == 1 ? cv::Str(CV_LIT(u"material_cat_14")) : kind == 2 ? cv::Str(CV_LIT(u"material_cat_16")) : cv::Str();
}

cv::Str UserCollectionModel::RefillCategory(int32_t kind)
{
    return kind == 1 ? cv::Str(CV_LIT(u"material_cat_15")) : kind == 2 ? cv::Str(CV_LIT(u"material_cat_17")) : cv::Str();
}

int32_t UserCollectionModel::GetGrowthItemCount(int32_t kind) const
{
    if (!IsTrackKind(kind))
        return 0;
    const cv::Str category = GrowthCategory(kind);
    // The first material of the category is the one counted, so the category is expected to stand
    // for a single growth item.
    MaterialRecord* material = MasterDataRegistry::get_Instance()->get_MaterialTable()->Find(
        [&](MaterialRecord* r) { return r->categoryKey == category; });
    return OwnedMaterial(material);
}

bool UserCollectionModel::CanReachNextLevel(int32_t kind) const
{
    const int32_t span = GetLevelSpan(kind);
    // One item is weighed as one point: with a span of 100 and a progress of 70, 30 items are
    // enough. A span of 0, at the last level, can never be reached.
    return span > 0 && int64_t{GetGrowthItemCount(kind)} >= int64_t{span} - GetLevelProgress(kind);
}

int32_t UserCollectionModel::GetItemsForNextLevel(int32_t kind) const
{
    // At least 1 is asked for even when no points are missing. If 30 are needed and 12 are owned,
    // the result is 12; with none owned it is 0.
    const int64_t needed = std::max<int64_t>(1, int64_t{GetLevelSpan(kind)} - GetLevelProgress(kind));
    return static_cast<int32_t>(std::min<int64_t>(GetGrowthItemCount(kind), needed));
}

cv::Str UserCollectionModel::GetLevelBonusText(int32_t kind) const
{
    if (!IsTrackKind(kind))
        return cv::EmptyString();
    UserCollectionEntry* entry = GetEntry(kind);
    // Without an entry the bonus of level 0 is looked up, and a curve without that row gives a
    // null text.
    const CurveRow row = CurveRowOf(kind, entry != nullptr ? entry->level : 0);
    if (!row.found)
        return cv::Str();
    return Localization::Format(kind == 1 ? cv::Str(CV_LIT(u"track_bonus_1")) : cv::Str(CV_LIT(u"track_bonus_2")), row.bonus);
}

cv::Str UserCollectionModel::GetTrackName(int32_t kind) const
{
    if (!IsTrackKind(kind))
        return cv::EmptyString();
    return Localization::Get(kind == 1 ? cv::Str(CV_LIT(u"track_name_1")) : cv::Str(CV_LIT(u"track_name_2")));
}

cv::Str UserCollectionModel::GetTrackIconName(int32_t kind) const
{
    return kind == 1 ? cv::Str(CV_LIT(u"icon_track_1")) : kind == 2 ? cv::Str(CV_LIT(u"icon_track_2")) : cv::Str(cv::EmptyString());
}

MaterialRecord* UserCollectionModel::FindRefillMaterial(int32_t kind, int32_t amount) const
{
    const cv::Str category = RefillCategory(kind);
    // Refill materials of one category are told apart by their seconds value, so the amount must
    // match it exactly.
    return MasterDataRegistry::get_Instance()->get_MaterialTable()->Find(
        [&](MaterialRecord* r) { return r->categoryKey == category && r->seconds == amount; });
}

RefillItemInfo* UserCollectionModel::GetRefillItemInfo(int32_t kind, int32_t amount) const
{
    // The result is not null: a kind that is no track, or an amount without a material, gives the
    // untouched default object.
    auto* info = cv::New<RefillItemInfo>();
    if (!IsTrackKind(kind))
        return info;
    MaterialRecord* material = FindRefillMaterial(kind, amount);
    if (material == nullptr)
        return info;
    info->displayKey = material->displayKey;
    // The localisation key is the material's id in decimal followed by the name suffix.
    info->name = Localization::Get(cv::Concat({cv::DecimalText(material->id), NameSuffix()}));
    info->owned = OwnedMaterial(material);
    info->amount = material->seconds;
    // Needs the owned count set above, since that is the upper limit of the pieces to use.
    info->refillCount = GetRefillCount(kind, amount, info->owned);
    return info;
}

bool UserCollectionModel::IsAvailable(int32_t mode)
{
    // Comes first, so reaching this limit makes tracks unavailable whatever mode is asked for.
    if (DataRecordSet::get_Instance()->CheckFirstValueLimit())
        return false;
    // A mode of -1 stands for the profile's current mode; any other value is judged as given.
    if (mode != -1)
        return mode == 1;
    return UserProfile::get_Instance()->GetModeCode() == 1;
}

// --- Requests ----------------------------------------------------------------------------------

void UserCollectionModel::RequestStart(int32_t kind)
{
    SendTrackRequest(TrackParams(kActionStart, cv::DecimalText(kind), cv::EmptyString(), cv::EmptyString()), nullptr);
}

// For a kind that is not a track nothing is sent and the callback is not invoked.
void UserCollectionModel::RequestSwitch(int32_t kind, int32_t value, Callback* callback)
{
    if (!IsTrackKind(kind))
        return;
    auto* done = RequestListener::FromLambda([this, kind, value, callback](ServerRequest*) {
        // Updates the profile and the indicators before the callback runs, so the callback sees
        // the new state. The entry's own flag is written by SetEntryFlag, which OnResult1329
        // calls.
        ApplyEntryFlag(kind, value);
        if (callback != nullptr)
            callback->Invoke();
    });
    SendTrackRequest(TrackParams(kActionSwitch, cv::DecimalText(kind), cv::DecimalText(value), cv::EmptyString()), done);
}

void UserCollectionModel::RequestChargeUpdate(int32_t kind)
{
    UserCollectionEntry* entry = GetEntry(kind);
    // Silently sends nothing when tracks are unavailable, the track is unknown or its charge is
    // used up.
    if (!IsAvailable(-1) || entry == nullptr || entry->charge <= 0)
        return;
    SendTrackRequest(TrackParams(kActionCharge, cv::DecimalText(kind), cv::EmptyString(), cv::EmptyString()), nullptr);
}

// Gives null for an answer without a parameter bag or without action text, so the callbacks below
// need just one check before they read the fields.
UserValueRecord* UserCollectionModel::ReadActionAnswer(ServerRequest* answer)
{
    auto* bag = answer != nullptr ? cv::As<ParamBag>(answer->get_Result()) : nullptr;
    if (bag == nullptr)
        return nullptr;
    auto* text = cv::As<System::String>(bag->Get(RewardManager::ActionDataKey()));
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    return JsonUtil::Deserialize<UserValueRecord>(text);
}

void UserCollectionModel::RequestLevelUp(int32_t kind, int32_t amount, LevelCallback* callback)
{
    // Sent ahead of the level-up, so the charge update is requested before the action that may
    // change the track's level.
    RequestChargeUpdate(kind);
    auto* record = UserValueRecord::Make(kLevelUpAction, {cv::DecimalText(kind), cv::DecimalText(amount)});
    auto* done = RequestListener::FromLambda([this, callback](ServerRequest* answer) {
        UserValueRecord* result = ReadActionAnswer(answer);
        int32_t answeredKind = 0, level = 0, points = 0;
        // Kind, level and points are in the first, third and fourth text. All must parse before
        // anything is stored; otherwise the track stays unchanged and the callback is not invoked.
        if (result == nullptr || !TryParseInt(result->text1, answeredKind) || !TryParseInt(result->text3, level) ||
            !TryParseInt(result->text4, points))
            return;
        // Uses the kind from the answer, not the one that was requested.
        const int32_t gained = SetLevel(answeredKind, level, points);
        if (callback != nullptr)
            callback->Invoke(gained);
    });
    RewardManager::get_Instance()->SendUserAction(record, done, nullptr, 0);
}

void UserCollectionModel::RequestRefill(int32_t a, int32_t b, int32_t c, Callback* callback)
{
    auto* record = UserValueRecord::Make(kRefillAction, {cv::DecimalText(a), cv::DecimalText(b), cv::DecimalText(c)});
    auto* done = RequestListener::FromLambda([this, callback](ServerRequest* answer) {
        UserValueRecord* result = ReadActionAnswer(answer);
        int32_t kind = 0, charge = 0;
        // The fourth text is the new charge here, whereas in a level-up answer it is the points.
        if (result == nullptr || !TryParseInt(result->text1, kind) || !TryParseInt(result->text4, charge))
            return;
        // Stored before the callback, so a caller that redraws there reads the refilled charge.
        SetCharge(kind, charge);
        if (callback != nullptr)
            callback->Invoke();
    });
    RewardManager::get_Instance()->SendUserAction(record, done, nullptr, 0);
}

// --- Result handlers ---------------------------------------------------------------------------

// The track list: merged when the flag is set, else it replaces the tracks; every record is read
// before the first change. Without a list nothing changes.
void ServerResultHandlers::OnResult1229(int32_t, RequestCallbacks* request)
{
    GuardedResult(1229, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t merge = ResultReader::Int(answer, CV_LIT(u"f1229a"));
        cv::List<System::Object*>* list = ResultReader::List(answer, CV_LIT(u"f1229b"));
        if (list == nullptr)
            return;
        auto* tracks = cv::New<cv::List<UserCollectionEntry*>>();
        for (System::Object* element : *list)
        {
            // An element may already be a track entry or still be a plain server record; both end
            // up in the same list.
            if (auto* entry = cv::As<UserCollectionEntry>(element))
                tracks->Add(entry);
            else
                tracks->Add(UserCollectionEntry::FromServerRecord(cv::Cast<ServerRecord>(element)));
        }
        UserCollectionModel* model = UserCollectionModel::get_Instance();
        // The two differ most for an empty list: Merge then keeps all tracks, while Load removes
        // them.
        if (merge != 0)
            model->Merge(tracks);
        else
            model->Load(tracks);
    });
}

// A track answer: kind 1 brings one track record as JSON (merged), kind 2 the kind and its switch,
// kind 3 the kind and its charge. An empty value changes nothing.
void ServerResultHandlers::OnResult1329(int32_t, RequestCallbacks* request)
{
    GuardedResult(1329, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t kind = ResultReader::Int(answer, CV_LIT(u"leadNumber"));
        const cv::Str a = ResultReader::Text(answer, CV_LIT(u"firstText"));
        const cv::Str b = ResultReader::Text(answer, CV_LIT(u"secondText"));
        const cv::Str c = ResultReader::Text(answer, CV_LIT(u"thirdText"));
        UserCollectionModel* model = UserCollectionModel::get_Instance();
        // This kind is the action number of TrackParams, not a track's kind; for the other two
        // actions the track's kind comes in the first text.
        if (kind == UserCollectionModel::kActionStart)
        {
            if (cv::Str::IsNullOrEmpty(c))
                return;
            auto* entry = JsonUtil::Deserialize<UserCollectionEntry>(c);
            if (entry == nullptr)
                cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(), "The track record is not one."));
            auto* list = cv::New<cv::List<UserCollectionEntry*>>();
            list->Add(entry);
            // Wrapped in a list of one so that the entry takes the same path as a full list,
            // including its flag.
            model->Merge(list);
        }
        else if (kind == UserCollectionModel::kActionSwitch || kind == UserCollectionModel::kActionCharge)
        {
            // Without this check an absent value would go on to the number conversion and could be
            // stored as a real switch or charge.
            if (cv::Str::IsNullOrEmpty(b))
                return;
            const int32_t track = ValueConvert::ToInt(a.Get());
            const int32_t value = ValueConvert::ToInt(b.Get());
            // The same two texts serve both actions; only the action number decides whether the
            // value is a switch or a charge.
            if (kind == UserCollectionModel::kActionSwitch)
                model->SetEntryFlag(track, value);
            else
                model->SetCharge(track, value);
        }
    });
}
}  // namespace Game
