/*
 * Applies the server's area reward answers to the store. The handler checks the mode, fetches the
 * list, then either merges it or clears and refills the store.
 */
#include "Game/Player/AreaRewardStore.h"

#include "Game/Player/ServerResultHandlers.h"
#include "Game/Server/ServerRecordList.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
void AreaRewardStore::Rebuild(cv::List<ServerRecord*>* records)
{
    for (ServerRecord* record : *ServerRecords::Copy(records))
        entries->Add(record);
}

void AreaRewardStore::Merge(cv::List<ServerRecord*>* records) { ServerRecords::MergeById(entries, ServerRecords::Copy(records)); }

// The area entries: mode 1 merges, mode 0 replaces, other modes change nothing (and need no list).
void ServerResultHandlers::OnResult1211(int32_t, RequestCallbacks* request)
{
    GuardedResult(1211, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t mode = ResultReader::Int(answer, CV_LIT(u"mainArg"));
        ResultReader::Int(answer, CV_LIT(u"f1211d"));
        // Tested before the list is fetched, because a missing list raises below.
        if (mode != 0 && mode != 1)
            return;
        cv::List<ServerRecord*>* records = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1211e")));
        // Raising here, before the store is touched, leaves the old entries intact.
        if (records == nullptr)
            cv::ThrowNullReference();
        AreaRewardStore* store = AreaRewardStore::get_Instance();
        if (mode == 1)
            store->Merge(records);
        else
        {
            // Rebuild only appends, so without this Clear the old entries would remain beside the
            // new ones.
            store->Clear();
            store->Rebuild(records);
        }
    });
}
}  // namespace Game
