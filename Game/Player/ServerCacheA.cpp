/*
 * Fills the per-id tables of ServerCacheA and handles the results 1231 and 1232 that feed it.
 * ApplyEntries and SetEntryValue both write entries and values together, so an id's number in
 * values equals the first element of its list in entries. The handlers read their fields inside
 * GuardedResult and pass them to the singleton.
 */
#include "Game/Player/ServerCacheA.h"

#include "Game/Player/ServerResultHandlers.h"
#include "Game/Server/ServerRecordList.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
void ServerCacheA::ApplyEntries(cv::List<ServerRecord*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    for (ServerRecord* record : *records)
    {
        // A record of 7, 40, 1, 2, 3, 4 gives entries[7] = {40, 1, 2, 3, 4} and values[7] = 40.
        // Nothing is cleared first, so ids absent from the list keep what they had, and a repeated
        // id takes its last record.
        const int32_t id = ServerRecords::Int(record, 0);
        auto* held = cv::New<cv::List<int32_t>>();
        for (int32_t i = 1; i <= 5; ++i)
            held->Add(ServerRecords::Int(record, i));
        entries->set_Item(id, held);
        values->set_Item(id, held->get_Item(0));
    }
}

void ServerCacheA::SetEntryValue(int32_t id, int32_t value)
{
    values->set_Item(id, value);
    cv::List<int32_t>* held = nullptr;
    // A held list is changed in place and keeps its other values. An unknown id gets a list of one
    // element, so readers of entries can't count on five.
    if (entries->TryGetValue(id, held) && held != nullptr && held->get_Count() > 0)
        held->set_Item(0, value);
    else
    {
        held = cv::New<cv::List<int32_t>>();
        held->Add(value);
        entries->set_Item(id, held);
    }
}

// The pair and the list, both only when the list is there.
void ServerResultHandlers::OnResult1231(int32_t, RequestCallbacks* request)
{
    GuardedResult(1231, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, CV_LIT(u"mainArg"));
        const int32_t a = ResultReader::Int(answer, CV_LIT(u"pairA"));
        const int32_t b = ResultReader::Int(answer, CV_LIT(u"pairB"));
        cv::List<ServerRecord*>* records = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1231a")));
        if (records == nullptr)
            return;
        ServerCacheA* cache = ServerCacheA::get_Instance();
        cache->SetPair(a, b);
        // The cache keeps this very list in place of its former one; nothing is merged.
        cache->SetList(records);
    });
}

// One entry's value.
void ServerResultHandlers::OnResult1232(int32_t, RequestCallbacks* request)
{
    GuardedResult(1232, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, CV_LIT(u"mainArg"));
        const int32_t id = ResultReader::Int(answer, CV_LIT(u"selectA"));
        const int32_t value = ResultReader::Int(answer, CV_LIT(u"f1232a"));
        ServerCacheA::get_Instance()->SetEntryValue(id, value);
    });
}
}  // namespace Game
