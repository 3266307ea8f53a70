#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Runtime.h"

// The result handlers of the server's parameter requests (1219 lists them, 1319 stores one), over
// the request layer's parameter store.
namespace Game
{
namespace
{
ParameterEntry* NewParameterEntry(cv::Str key, cv::Str value, int32_t flag)
{
    auto* entry = cv::New<ParameterEntry>();
    entry->key = key;
    entry->value = value.IsNull() ? cv::Str(cv::EmptyString()) : value;
    entry->writable = flag;
    return entry;
}
}  // namespace

// The server's parameters: merged when listed (the store cleared first when the answer's text is
// empty, a complete list), then the parameter popup redraws whatever came.
void ServerResultHandlers::OnResult1219(int32_t, RequestCallbacks* request)
{
    GuardedResult(1219, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Long(answer, CV_LIT(u"mainLongArg"));
        const cv::Str text = ResultReader::Text(answer, CV_LIT(u"f1219a"));
        cv::List<ServerRecord*>* records = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1219b")));
        if (records != nullptr)
        {
            auto* list = cv::New<cv::List<ParameterEntry*>>();
            for (ServerRecord* record : *records)
                list->Add(NewParameterEntry(ServerRecords::Text(record, 0), ServerRecords::Text(record, 1), ServerRecords::Int(record, 2)));
            ParameterStore::get_Instance()->Load(list, cv::Str::IsNullOrEmpty(text));
        }
        GameUi::Refresh4(0);
    });
}

// One parameter as the server stored it (an empty key changes nothing).
void ServerResultHandlers::OnResult1319(int32_t, RequestCallbacks* request)
{
    GuardedResult(1319, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, CV_LIT(u"leadNumber"));
        const cv::Str key = ResultReader::Text(answer, CV_LIT(u"pickA"));
        const cv::Str value = ResultReader::Text(answer, CV_LIT(u"pickB"));
        const int32_t flag = ResultReader::Int(answer, CV_LIT(u"pickC"));
        if (cv::Str::IsNullOrEmpty(key))
            return;
        ParameterStore::get_Instance()->Put(NewParameterEntry(key, value, flag));
    });
}
}  // namespace Game
