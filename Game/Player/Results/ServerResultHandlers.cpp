#include "Game/Player/Results/ServerResultHandlers.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Session/DataWipe.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The gift list popup, whose panel shows the box's state.
constexpr int32_t kGiftListPopup = 25;

cv::Str ResultKey(const char16_t* key)
{
    return cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key))));
}

// The cached callbacks: each made on first use and kept for the program.
struct ResultHandlerStatics
{
#define GAME_RESULT_HANDLER_SLOT(code, name) ResultHandler* handler##code = nullptr;
    GAME_RESULT_HANDLERS(GAME_RESULT_HANDLER_SLOT)
#undef GAME_RESULT_HANDLER_SLOT
    ResultHandler* ignored = nullptr;
    RequestListener* checkFailed = nullptr;
};
ResultHandlerStatics& ResultHandlerState() { return cv::Statics<ResultHandlerStatics>(); }

bool SendWithHandler(int32_t code, ParamBag* params, ResultHandler* handler, RequestListener* done,
                     RequestListener* failed)
{
    return ServerCallGate::Send(code, params, true, handler, done, failed, nullptr);
}
}  // namespace

void ResultReader::LogFailure(int32_t code, System::Exception* failure)
{
    GameLog::Error(cv::Format(CV_LIT(u"The answer to request {0} was not applied: {1}"), code, failure->get_Message()));
}

ResponseBag* ResultReader::Answer(RequestCallbacks* request)
{
    if (request == nullptr)
        cv::ThrowNullReference();
    System::Object* result = request->Result();
    if (result == nullptr)
        cv::ThrowNullReference();
    return cv::Cast<ResponseBag>(result);
}

ParamBag* ResultReader::Params(RequestCallbacks* request)
{
    if (request == nullptr || request->Params == nullptr)
        cv::ThrowNullReference();
    return request->Params;
}

int32_t ResultReader::Int(ParamBag* bag, cv::Str key) { return bag->GetInt(key); }

int64_t ResultReader::Long(ParamBag* bag, cv::Str key)
{
    System::Object* value = bag->Get(key);
    if (value != nullptr && value->GetClass() == cv::TypeOf<int32_t>())
        return cv::UnboxAs<int32_t>(value);
    return cv::UnboxAs<int64_t>(value);
}

cv::Str ResultReader::Text(ParamBag* bag, cv::Str key) { return bag->GetText(key); }

cv::List<System::Object*>* ResultReader::List(ParamBag* bag, cv::Str key)
{
    return bag->GetObject<cv::List<System::Object*>>(key);
}

// --- Handlers ---------------------------------------------------------------------------------

// Every code's handler is written beside the store it updates; this file holds the ones of the
// session, the gift box, the reward bundle and the master-data patches, and the ignored codes.

void ServerResultHandlers::OnResultIgnored(int32_t requestCode, RequestCallbacks* request)
{
    GuardedResult(requestCode, [&] { ResultReader::Answer(request); });
}

// The login answer: the session takes the player id and the access token, the wipe the id's
// text, and the equips kept as unsent are sent; a login asked with mode 1 goes on with the check
// request (mode 2).
void ServerResultHandlers::OnResult1101(int32_t, RequestCallbacks* request)
{
    GuardedResult(RequestCode::PlayerLogin, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int64_t playerId = ResultReader::Long(answer, CV_LIT(u"stampValue"));
        const cv::Str token = ResultReader::Text(answer, CV_LIT(u"nameText"));
        ResultReader::Int(answer, CV_LIT(u"nameNumber"));
        ServerSession* session = ServerSession::get_Instance();
        session->SetPlayerId(playerId);
        session->accessToken = token.IsNull() ? cv::Str(cv::EmptyString()) : token;
        DataWipe::StorePlayerIdText(cv::DecimalText(playerId));
        // Equips made while no link was signed in go to the server now. A store that cannot be
        // read sends nothing (logged): the login goes on and the marks wait for a later sign-in.
        if (session->IsReady())
        {
            try
            {
                UserStorage::get_Instance()->SendUnsentEquips();
            }
            catch (System::Exception* e)
            {
                GameLog::Error(cv::Format(CV_LIT(u"The unsent equips could not be read: {0}"), e->get_Message()));
            }
        }
        ParamBag* params = request->Params;
        const cv::Str mode = ResultKey(ResultKeys::mode);
        if (params == nullptr || !params->Contains(mode) ||
            ResultReader::Int(params, mode) != ResultCodes::kLoginRequestMode)
            return;
        auto* check = cv::New<ParamBag>();
        check->Set(mode, cv::BoxValue<int32_t>(ResultCodes::kLoginCheckMode));
        if (ResultHandlerState().checkFailed == nullptr)
            ResultHandlerState().checkFailed = cv::BindStatic<&ServerResultHandlers::IgnoreRequest>();
        SendWithHandler(RequestCode::LoginCheck, check, DefaultHandler(RequestCode::LoginCheck), nullptr,
                        ResultHandlerState().checkFailed);
    });
}

// The gift list: mode 0 a complete list (the box replaced), mode 1 the gifts newer than the
// highest id held (merged); every gift is read before the box changes.
void ServerResultHandlers::OnResult1210(int32_t, RequestCallbacks* request)
{
    GuardedResult(RequestCode::GiftBoxList, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t mode = ResultReader::Int(answer, ResultKey(ResultKeys::mode));
        cv::List<System::Object*>* list = ResultReader::List(answer, ResultKey(ResultKeys::giftList));
        auto* gifts = cv::New<cv::List<GiftItem*>>();
        if (list != nullptr)
            for (System::Object* element : *list)
                if (GiftItem* gift = GiftItem::From(element))
                    gifts->Add(gift);
        if (mode == 0)
            GiftBox::get_Instance()->SetAll(gifts);
        else if (mode == 1)
            GiftBox::get_Instance()->Merge(gifts);
    });
}

// A gift handed out (kind 1): its reward (a JSON record, when given) is granted, the gift leaves
// the box and the gift list popup's panel hears of it. Other kinds change nothing.
void ServerResultHandlers::OnResult1310(int32_t, RequestCallbacks* request)
{
    GuardedResult(RequestCode::GiftReceive, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t kind = ResultReader::Int(answer, ResultKey(ResultKeys::kind));
        const int64_t id = ResultReader::Long(answer, ResultKey(ResultKeys::giftId));
        const cv::Str reward = ResultReader::Text(answer, ResultKey(ResultKeys::argA));
        ResultReader::Text(answer, ResultKey(ResultKeys::argB));
        ResultReader::Text(answer, ResultKey(ResultKeys::argC));
        if (kind != 1)
            return;
        if (!cv::Str::IsNullOrEmpty(reward))
            if (UserValueEntry* entry = JsonUtil::Deserialize<UserValueEntry>(reward))
                RewardManager::get_Instance()->GrantFromRecord(entry);
        GiftBox::get_Instance()->Remove(id);
        GameUi::SetPanelLabel(kGiftListPopup, cv::BoxValue<int64_t>(id));
    });
}

// A user action's answer: the record under the action key is the action's reward bundle. Its
// entries are the rewards the server has applied, each granted in order (kind, key, amount, target
// key, value and the bundle's text, its first text) with the notification mode the request set.
// The answer must carry a record: no text, a record that is null or a null list fails the handler,
// and so does a null entry (the rewards before it stay granted). A record without a list, such as
// the result record of the removed enemies' report, carries no rewards.
void ServerResultHandlers::OnResult1400(int32_t, RequestCallbacks* request)
{
    GuardedResult(RequestCode::UserAction, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, ResultKey(ResultKeys::mode));
        const cv::Str text = ResultReader::Text(answer, ResultKey(ResultKeys::actionData));
        if (cv::Str::IsNullOrEmpty(text))
            cv::ThrowNullReference();
        UserValueRecord* bundle = JsonUtil::Deserialize<UserValueRecord>(text);
        if (bundle == nullptr || bundle->entries == nullptr)
            cv::ThrowNullReference();
        RewardManager* rewards = RewardManager::get_Instance();
        for (UserValueEntry* entry : *bundle->entries)
            rewards->GrantFromServer(entry, bundle->text1);
    });
}

// The master-data patches: every patch is read and checked, then merged in list order; a patch
// whose text its table refuses is logged and skipped.
void ServerResultHandlers::OnResult1402(int32_t, RequestCallbacks* request)
{
    GuardedResult(RequestCode::MasterDataPatches, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, ResultKey(ResultKeys::kind));
        ResultReader::Text(answer, ResultKey(ResultKeys::argA));
        ResultReader::Text(answer, ResultKey(ResultKeys::argB));
        cv::List<System::Object*>* list = ResultReader::List(answer, ResultKey(ResultKeys::patchList));
        if (list == nullptr)
            return;
        ApplyMasterPatches(ReadPatches(list));
    });
}

cv::List<MasterTablePatch*>* ServerResultHandlers::ReadPatches(cv::List<System::Object*>* list)
{
    auto* patches = cv::New<cv::List<MasterTablePatch*>>();
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        System::Object* element = (*list)[i];
        if (auto* patch = cv::As<MasterTablePatch>(element))
        {
            patches->Add(patch);
            continue;
        }
        auto* record = cv::Cast<ServerRecord>(element);
        if (record == nullptr || !(record->kind == "MasterTablePatch"))
            cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(),
                                       "A master-data patch list holds an element of another kind."));
        auto* patch = cv::New<MasterTablePatch>();
        patch->tableName = cv::Str(cv::Cast<System::String>(record->ValueAt(0)));
        patch->mode = cv::UnboxAs<int32_t>(record->ValueAt(1));
        patch->json = cv::Str(cv::Cast<System::String>(record->ValueAt(2)));
        patches->Add(patch);
    }
    return patches;
}

int32_t ServerResultHandlers::ApplyMasterPatches(cv::List<MasterTablePatch*>* patches)
{
    MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
    int32_t refused = 0;
    for (MasterTablePatch* patch : *patches)
    {
        MasterTableCore* table = registry->GetTableByName(patch->tableName);
        if (table == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Master-data patch of table \"{0}\" skipped: no such table"),
                                      patch->tableName));
            continue;
        }
        if (cv::Str::IsNullOrEmpty(patch->json))
        {
            GameLog::Error(cv::Format(CV_LIT(u"Master-data patch of table \"{0}\" skipped: no text"), patch->tableName));
            continue;
        }
        if (patch->mode != MasterTablePatch::kWholeTable && patch->mode != MasterTablePatch::kOneRecord)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Master-data patch of table \"{0}\" skipped: mode {1} is neither 1 "
                                             u"(the whole table) nor 2 (one record)"),
                                      patch->tableName, patch->mode));
            continue;
        }
        IMasterTableJson* json = cv::As<IMasterTableJson>(table);
        if (json == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Master-data patch of table \"{0}\" skipped: the table takes no patches"),
                                      patch->tableName));
            continue;
        }
        // A text the table refuses leaves the table as it was (every record is checked before
        // the first is stored); it is logged and the other patches still apply.
        try
        {
            if (patch->mode == MasterTablePatch::kWholeTable)
                json->MergeAllJson(patch->json);
            else
                json->MergeRecordJson(patch->json);
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Master-data patch of table \"{0}\" refused: {1}"), patch->tableName,
                                      e->get_Message()));
            ++refused;
        }
    }
    return refused;
}

ResultHandler* ServerResultHandlers::DefaultHandler(int32_t code)
{
    ResultHandlerStatics& s = ResultHandlerState();
    switch (code)
    {
#define GAME_RESULT_HANDLER_CASE(c, name)                                                            \
    case c:                                                                                         \
        if (s.handler##c == nullptr)                                                                \
            s.handler##c = cv::BindStatic<&ServerResultHandlers::OnResult##c>();                    \
        return s.handler##c;
        GAME_RESULT_HANDLERS(GAME_RESULT_HANDLER_CASE)
#undef GAME_RESULT_HANDLER_CASE
#define GAME_IGNORED_RESULT_CASE(c, name) case c:
        GAME_IGNORED_RESULTS(GAME_IGNORED_RESULT_CASE)
#undef GAME_IGNORED_RESULT_CASE
        if (s.ignored == nullptr)
            s.ignored = cv::BindStatic<&ServerResultHandlers::OnResultIgnored>();
        return s.ignored;
    default: return nullptr;
    }
}

// --- Senders ----------------------------------------------------------------------------------

namespace
{
// Sent with the code's default handler.
bool SendToDefaultHandler(int32_t code, ParamBag* bag, RequestListener* done, RequestListener* failed)
{
    return SendWithHandler(code, bag, ServerResultHandlers::DefaultHandler(code), done, failed);
}

ParamBag* ModeBag(int32_t mode)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(ResultKey(ResultKeys::mode), cv::BoxValue<int32_t>(mode));
    return bag;
}

// A mode bag with one more int32 value, sent with the code's handler.
bool SendModeAnd(int32_t code, int32_t mode, const char16_t* key, int32_t value, RequestListener* done,
                 RequestListener* failed)
{
    ParamBag* bag = ModeBag(mode);
    bag->Set(ResultKey(key), cv::BoxValue<int32_t>(value));
    return SendToDefaultHandler(code, bag, done, failed);
}

// A change of the current record or the keyed lists (the kind, the record id and the text), sent
// with the code's handler.
bool SendRecordChange(int32_t kind, int32_t recordId, cv::Str text, RequestListener* done, RequestListener* failed)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(ResultKey(ResultKeys::kind), cv::BoxValue<int32_t>(kind));
    bag->Set(ResultKey(ResultKeys::recordId), cv::BoxValue<int32_t>(recordId));
    bag->Set(ResultKey(ResultKeys::argA), text.Get());
    return SendToDefaultHandler(RequestCode::KeyedRecordUpdate, bag, done, failed);
}
}  // namespace

bool ServerResultHandlers::Send1213(int32_t mode, int32_t subjectId, Done* done, Failed* failed)
{
    return SendModeAnd(RequestCode::GroupList, mode, ResultKeys::subjectId, subjectId, done, failed);
}

bool ServerResultHandlers::Send1214(int32_t mode, Done* done, Failed* failed)
{
    return SendToDefaultHandler(RequestCode::BannerSchedules, ModeBag(mode), done, failed);
}

bool ServerResultHandlers::Send1215(int32_t mode, Done* done, Failed* failed)
{
    return SendToDefaultHandler(RequestCode::KeyedValueList, ModeBag(mode), done, failed);
}

bool ServerResultHandlers::Send1216(int32_t mode, int32_t recordId, Done* done, Failed* failed)
{
    return SendModeAnd(RequestCode::KeyedRecordLists, mode, ResultKeys::recordId, recordId, done, failed);
}

bool ServerResultHandlers::Send1225(int32_t mode, Done* done, Failed* failed)
{
    return SendToDefaultHandler(RequestCode::DatedEntryList, ModeBag(mode), done, failed);
}

bool ServerResultHandlers::Send1316Json(int32_t recordId, cv::Str text, Done* done, Failed* failed)
{
    return SendRecordChange(ResultCodes::kJsonText, recordId, text, done, failed);
}

bool ServerResultHandlers::Send1316Int(int32_t recordId, int32_t value, Done* done, Failed* failed)
{
    return SendRecordChange(ResultCodes::kIntText, recordId, cv::DecimalText(value), done, failed);
}

bool ServerResultHandlers::Send1316Long(int32_t recordId, int64_t value, Done* done, Failed* failed)
{
    return SendRecordChange(ResultCodes::kLongText, recordId, cv::DecimalText(value), done, failed);
}

bool ServerResultHandlers::Send1318(int32_t kind, System::Object* text)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(ResultKey(ResultKeys::kind), cv::BoxValue<int32_t>(kind));
    bag->Set(ResultKey(ResultKeys::argA), text);
    return SendWithHandler(RequestCode::SettingsUpdate, bag, nullptr, nullptr, nullptr);
}

bool ServerResultHandlers::Send1319(System::Object* key, System::Object* value)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(ResultKey(ResultKeys::kind), cv::BoxValue<int32_t>(0));
    bag->Set(ResultKey(ResultKeys::paramKey), key);
    bag->Set(ResultKey(ResultKeys::paramValue), value);
    return SendWithHandler(RequestCode::ParameterSync, bag, nullptr, nullptr, nullptr);
}

bool ServerResultHandlers::Send1402(System::Object* text, int32_t number)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(ResultKey(ResultKeys::kind), cv::BoxValue<int32_t>(1));
    bag->Set(ResultKey(ResultKeys::argA), text);
    bag->Set(ResultKey(ResultKeys::argB), cv::DecimalText(number).Get());
    return SendWithHandler(RequestCode::MasterDataPatches, bag, nullptr, nullptr, nullptr);
}

bool ServerResultHandlers::SendShared(int32_t code, System::Object* kind, cv::Str a, cv::Str b, cv::Str c,
                                      bool blocking, RequestListener* completed, RequestListener* failed)
{
    auto* bag = cv::New<ParamBag>();
    bag->Set(ResultKey(ResultKeys::kind), kind);
    bag->Set(ResultKey(ResultKeys::argA), a.Get());
    bag->Set(ResultKey(ResultKeys::argB), b.Get());
    bag->Set(ResultKey(ResultKeys::argC), c.Get());
    return ServerCallGate::Send(code, bag, blocking, nullptr, completed, failed, nullptr);
}

// --- Empty callbacks --------------------------------------------------------------------------

void ServerResultHandlers::IgnoreResult(int32_t, RequestCallbacks*) {}
void ServerResultHandlers::IgnoreRequest(ServerRequest*) {}

void ServerResultHandlers::ReadErrorCode(ServerRequest* request)
{
    if (request != nullptr)
        (void)request->resultCode;
}

void ServerResultHandlers::ReadResponse(ServerRequest* request)
{
    if (request != nullptr)
        (void)request->get_Result();
}
}  // namespace Game
