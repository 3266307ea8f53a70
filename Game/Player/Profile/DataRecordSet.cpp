/*
 * Builds the requests that start a run or stage, change the player's status and report the end of
 * a play, and takes in two server answers that feed the shared record set. The outgoing calls
 * share request code 1309: the boxed lead number selects the action and numbered text slots carry
 * its arguments. Sending changes no field of the set; the caller learns the outcome through the
 * listeners it passes. The handlers for 1209 and 1217 store the current stage record and the rule
 * record in the singleton. The route is built node by node in memory and dropped as a whole.
 */
#include "Game/Player/Profile/DataRecordSet.h"

#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// Request 1309's status action with two numbers (as decimal texts) and the empty text.
bool DataRecordStatusAction(int32_t first, int32_t second, RequestListener* onSuccess, RequestListener* onFailure)
{
    // The lead number goes in as a boxed integer while the arguments are decimal texts, so 12
    // travels as "12". All three text slots are set, the unused one to the empty text.
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(DataRecordSet::kStatusChangeAction));
    params->Set(CV_LIT(u"firstText"), cv::DecimalText(first).Get());
    params->Set(CV_LIT(u"secondText"), cv::DecimalText(second).Get());
    params->Set(CV_LIT(u"thirdText"), cv::EmptyString());
    return ServerCallGate::Send(DataRecordSet::kStartRequestCode, params, true, onSuccess, onFailure, nullptr);
}
}  // namespace

bool DataRecordSet::SendStart(int32_t modeCode, int32_t recordNumber, int32_t partyNumber, RequestListener* onSuccess,
                              RequestListener* onError)
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(2));
    params->Set(CV_LIT(u"firstText"), cv::DecimalText(modeCode).Get());
    params->Set(CV_LIT(u"secondText"), cv::DecimalText(recordNumber).Get());
    params->Set(CV_LIT(u"thirdText"), cv::DecimalText(partyNumber).Get());
    // The start action fills two further slots that the status action leaves out. Here both are
    // empty; StartStage puts a group id in the first.
    params->Set(CV_LIT(u"f1309a"), cv::EmptyString());
    params->Set(CV_LIT(u"f1309b"), cv::EmptyString());
    return ServerCallGate::Send(kStartRequestCode, params, true, onSuccess, onError, nullptr);
}

bool DataRecordSet::StartStage(int32_t linkedValue, int32_t number, int32_t supportValue, RequestListener* onSuccess,
                               RequestListener* onFailure)
{
    CharacterGroupRecord* group = CharacterGroupManager::get_Instance()->get_CurrentGroup();
    // Both conditions matter: the state decides whether the run counts as a group run, and the
    // null test protects the read of group->id below. In state 6 with group 12 the slot holds
    // "12"; in state 6 without a group, or in another state, it is empty.
    const bool groupRun = UserProfile::get_Instance()->GetStateCode() == kGroupRunState && group != nullptr;
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(2));
    params->Set(CV_LIT(u"firstText"), cv::DecimalText(linkedValue).Get());
    params->Set(CV_LIT(u"secondText"), cv::DecimalText(number).Get());
    params->Set(CV_LIT(u"thirdText"), cv::DecimalText(supportValue).Get());
    params->Set(CV_LIT(u"f1309a"), groupRun ? cv::DecimalText(group->id).Get() : cv::EmptyString());
    params->Set(CV_LIT(u"f1309b"), cv::EmptyString());
    return ServerCallGate::Send(kStartRequestCode, params, true, onSuccess, onFailure, nullptr);
}

bool DataRecordSet::RequestStatusChange(int32_t value, RequestListener* onSuccess, RequestListener* onFailure)
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(kStatusChangeAction));
    params->Set(CV_LIT(u"firstText"), cv::DecimalText(value).Get());
    params->Set(CV_LIT(u"secondText"), cv::EmptyString());
    params->Set(CV_LIT(u"thirdText"), cv::EmptyString());
    return ServerCallGate::Send(kStartRequestCode, params, true, onSuccess, onFailure, nullptr);
}

bool DataRecordSet::SendScenarioProgress(int32_t value, int32_t progress, RequestListener* onSuccess,
                                         RequestListener* onFailure)
{
    return DataRecordStatusAction(value, progress, onSuccess, onFailure);
}

bool DataRecordSet::SendRelease(int32_t value, int32_t entryNumber, RequestListener* onDone)
{
    // No failure listener is passed, so the caller of a release is told only of success.
    return DataRecordStatusAction(value, entryNumber, onDone, nullptr);
}

bool DataRecordSet::SendPlayEnd(int32_t kind, RequestListener* onSuccess, RequestListener* onFailure, bool flag)
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(kStatusChangeAction));
    params->Set(CV_LIT(u"firstText"), cv::DecimalText(kind).Get());
    // The second slot is a fixed word or empty, not a number as in DataRecordStatusAction, which
    // is why this request is built separately.
    params->Set(CV_LIT(u"secondText"), flag ? CV_LIT(kPlayEndFlagText) : cv::EmptyString());
    params->Set(CV_LIT(u"thirdText"), cv::EmptyString());
    return ServerCallGate::Send(kStartRequestCode, params, true, onSuccess, onFailure, nullptr);
}

// The current stage record: the player's own answer makes it current unless its number lies from
// 101 to 1000 (numbers the server uses for records that are not stages of the player's own).
void ServerResultHandlers::OnResult1209(int32_t, RequestCallbacks* request)
{
    GuardedResult(1209, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int64_t ownerId = ResultReader::Long(answer, CV_LIT(u"mainLongArg"));
        UserRouteData* record = answer->GetObject<UserRouteData>(CV_LIT(u"f1209l"));
        // A missing record raises here, before Code is read, and leaves the current stage as it
        // was. The 1217 handler treats a missing record as nothing to do instead.
        if (record == nullptr)
            cv::ThrowNullReference();
        const int32_t number = record->Code;
        // Owner 0 stands for the player's own answer. With it, numbers 100 and 1001 become current
        // while 101 and 1000 are skipped; with another owner the number does not matter and
        // nothing is stored.
        if (ownerId == 0 && (number <= 100 || number > 1000))
            DataRecordSet::get_Instance()->SetCurrent(record);
    });
}

// The rule record, whoever it belongs to; without one nothing changes.
void ServerResultHandlers::OnResult1217(int32_t, RequestCallbacks* request)
{
    GuardedResult(1217, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Long(answer, CV_LIT(u"mainLongArg"));
        if (ServerRecord* record = answer->GetObject<ServerRecord>(CV_LIT(u"f1217g")))
            DataRecordSet::get_Instance()->ApplyRules(record);
    });
}

// The key is overwritten with an empty text, not removed, so a reader has to take empty as no
// entry.
void DataRecordSet::ClearSavedEntry() { SecurePrefs::SetString(CV_LIT(kSavedEntryKey), cv::EmptyString()); }

void DataRecordSet::AddRouteNode(int32_t id, int32_t stageId, bool marked)
{
    // The list is null at first and again after ClearRoute, and the getters read that as a route
    // without nodes.
    if (routeNodes == nullptr)
        routeNodes = cv::New<cv::List<RouteNode*>>();
    auto* node = cv::New<RouteNode>();
    node->id = id;
    node->stageId = stageId;
    node->marked = marked;
    // Nodes keep the order of the calls, and that position is the index the getters take. Repeated
    // ids are not merged.
    routeNodes->Add(node);
}

// The list is dropped, not emptied, so the next AddRouteNode starts a new one. Reset does not
// touch the route; this call is what clears it, together with the title, the special value and the
// current index.
void DataRecordSet::ClearRoute()
{
    routeNodes = nullptr;
    routeSpecialValue = 0;
    routeCurrentIndex = 0;
    routeTitle = cv::EmptyString();
}
}  // namespace Game
