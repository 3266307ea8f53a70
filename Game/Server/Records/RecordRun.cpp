/*
 * Sends a list of request codes to a server and logs the records that come back as keyed JSON, as
 * a run without screens. Start connects, turns the codes text into numbers and sends one request
 * for each; Update drives the client while answers are outstanding; OnAnswer logs each result and
 * counts it. The sent and answered counters link these steps and decide when the run is done.
 * ServerRunEndpoints separately sets the environment, the login and, on request, the clock.
 */
#include "Game/Server/Records/RecordRun.h"

#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Records/ServerResponseBase.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Records/KeyedUpload.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The field table of a record of a class (an answer record or one of the player's own); null for
// anything else (a generic record, a bag, a number).
const RecordFieldTable* TableOf(System::Object* value, cv::List<cv::Str>*& keys)
{
    // The two record bases are tried in turn. keys is written only on a match, so the caller sets
    // it to null beforehand.
    if (auto* record = cv::As<ServerRecord>(value))
    {
        keys = record->GetKeys();
        return record->FieldTable();
    }
    if (auto* record = cv::As<ServerResponseBase>(value))
    {
        keys = record->GetKeys();
        return record->FieldTable();
    }
    return nullptr;
}

void LogRecord(int32_t code, cv::Str where, System::Object* record)
{
    cv::List<cv::Str>* keys = nullptr;
    const RecordFieldTable* table = TableOf(record, keys);
    // Values that are not keyed records are passed over without a log line.
    if (table == nullptr)
        return;
    const cv::Str json = KeyedUpload::Json(record, *table, keys);
    // A record without JSON is logged as [], so its line still appears.
    GameLog::Info(cv::Format(CV_LIT(u"ServerRecordRun: {0} {1} {2}"), code, where, json.IsNull() ? cv::Str(CV_LIT(u"[]")) : json));
}

// The decimal request codes of a text, separated by spaces; a word that is no code is logged.
std::vector<int32_t> CodesOf(cv::Str text)
{
    std::vector<int32_t> codes;
    const int32_t length = text.IsNull() ? 0 : text.Length();
    int32_t at = 0;
    while (at < length)
    {
        while (at < length && text.Chars()[at] == u' ')
            ++at;
        const int32_t start = at;
        int64_t code = 0;
        bool digits = true;
        // Runs to the end of the word even after a bad character, so the error below can show the
        // whole word. In '1205 12x' the first word gives 1205 and the second is logged.
        while (at < length && text.Chars()[at] != u' ')
        {
            const char16_t c = text.Chars()[at++];
            // at has already moved past c, so at - start counts the digits including this one. A
            // sixth digit spoils the word, which keeps the code at 99999 or less and within 32
            // bits.
            digits = digits && c >= u'0' && c <= u'9' && at - start <= 5;
            code = digits ? code * 10 + (c - u'0') : 0;
        }
        // Only trailing spaces were left, so there is no word to judge.
        if (at == start)
            break;
        if (digits && code > 0)
            codes.push_back(static_cast<int32_t>(code));
        else
            GameLog::Error(cv::Format(CV_LIT(u"ServerRecordRun: '{0}' is no request code"), cv::Str(cv::NewString(text.Chars() + start, at - start))));
    }
    return codes;
}
}  // namespace

// Walks the bag's keys and values as parallel lists with one index. A list value gives one line
// per element, labelled key[0], key[1] and so on; anything else is logged under its key alone.
void ServerRecordRun::LogRecords(int32_t code, System::Object* answer)
{
    auto* bag = cv::As<ResponseBag>(answer);
    if (bag == nullptr || bag->entries == nullptr || bag->entries->keys == nullptr)
        return;
    for (int32_t i = 0; i < bag->entries->keys->get_Count(); ++i)
    {
        const cv::Str key(bag->entries->keys->get_Item(i));
        System::Object* value = bag->entries->values->get_Item(i);
        if (auto* list = cv::As<cv::List<System::Object*>>(value))
        {
            for (int32_t e = 0; e < list->get_Count(); ++e)
                LogRecord(code, cv::Format(CV_LIT(u"{0}[{1}]"), key, e), list->get_Item(e));
        }
        else
            LogRecord(code, key, value);
    }
}

void ServerRecordRun::Start()
{
    if (cv::Str::IsNullOrEmpty(address))
    {
        GameLog::Error(CV_LIT(u"ServerRecordRun: no server address"));
        return;
    }
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    // The address and the player state are set before the client's Init and the connection
    // attempt.
    manager->SocketEndpoint()->defaultAddress = address;
    ServerUrlConfig::ConfigureSocket(address);
    manager->playerStateReady = true;
    ServerClient* client = ServerClient::Instance();
    client->Init();
    try
    {
        if (client->EnsureConnection() && client->connection != nullptr)
            client->connection->Connect();
    }
    catch (System::FormatException*)
    {
        // A port that is not a number: logged below as no connection.
    }
    catch (System::OverflowException*)
    {
    }
    // One test covers every way to fail: no connection object, a refused connection, or a port
    // text that raised either exception.
    if (!client->IsConnected())
    {
        GameLog::Error(cv::Format(CV_LIT(u"ServerRecordRun: cannot connect to {0}"), address));
        return;
    }
    for (const int32_t code : CodesOf(codes))
    {
        // Both listeners lead to OnAnswer and differ only in the flag. They capture this, so the
        // object has to stay alive until the last answer.
        auto* completed = RequestListener::FromLambda([this](ServerRequest* request) { OnAnswer(request, true); });
        auto* failed = RequestListener::FromLambda([this](ServerRequest* request) { OnAnswer(request, false); });
        // Only accepted requests raise sent; counting a refused one would leave Update waiting for
        // an answer that never comes.
        if (ServerCallGate::Send(code, cv::New<ParamBag>(), true, completed, failed, nullptr))
            ++sent;
        else
            GameLog::Error(cv::Format(CV_LIT(u"ServerRecordRun: {0} was not sent"), code));
    }
}

void ServerRecordRun::Update()
{
    if (answered < sent)
        ServerClient::Instance()->Update();
}

void ServerRecordRun::OnAnswer(ServerRequest* request, bool completed)
{
    const int32_t code = request != nullptr ? request->requestCode : 0;
    if (completed)
        LogRecords(code, request->get_Result());
    GameLog::Info(cv::Format(completed ? CV_LIT(u"ServerRecordRun: {0} answered") : CV_LIT(u"ServerRecordRun: {0} failed"), code));
    // Failed requests count as answered too, so one failure does not keep the run from finishing.
    if (++answered == sent)
        GameLog::Info(CV_LIT(u"ServerRecordRun: done"));
}

namespace
{
// A plain function, so that its address can be given to SetClock.
double RunEngineClock() { return VexraEngine::Time::get_realtimeSinceStartup(); }
}  // namespace

void ServerRunEndpoints::Awake()
{
    // With engineClock at 0 the client's clock is left as it is.
    if (engineClock != 0)
        ServerClient::SetClock(&RunEngineClock);
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    // A refused environment is only logged; the login and player state below are set all the same.
    if (!manager->SetEnvironment(environment))
        GameLog::Error(cv::Format(CV_LIT(u"ServerRunEndpoints: environment {0} refused"), environment));
    // A null account is stored as an empty text.
    manager->login->baseUrl = account.IsNull() ? cv::Str(cv::EmptyString()) : account;
    manager->playerStateReady = true;
}

void RegisterRecordRunClasses(cv::Image* image)
{
    cv::RegisterClass<ServerRecordRun>(image);
    cv::RegisterClass<ServerRunEndpoints>(image);
}
}  // namespace Game
