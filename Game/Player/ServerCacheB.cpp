/*
 * Holds server records by id and applies result 1228 to them. The handler updates ServerCacheB
 * first, then turns the same records into progress entries for CharacterGroupManager. One flag
 * picks merge or replace for both, which keeps the two in step.
 */
#include "Game/Player/ServerCacheB.h"

#include "Game/Player/CharacterGroupManager.h"
#include "Game/Player/ServerResultHandlers.h"
#include "Game/Server/ServerRecordList.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
void ServerCacheB::ReplaceAll(cv::List<ServerRecord*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    // Filled completely before byId is switched over, so a failure while reading a record leaves
    // the old dictionary in use. When two records share an id, the later one wins.
    auto* fresh = cv::New<cv::Dictionary<int64_t, ServerRecord*>>();
    for (ServerRecord* record : *records)
        fresh->set_Item(ServerRecords::Id(record), record);
    byId = fresh;
}

void ServerCacheB::MergeAll(cv::List<ServerRecord*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    for (ServerRecord* record : *records)
        byId->set_Item(ServerRecords::Id(record), record);
}

// The cached records: the subject id says merge (not 0) or replace; without a list nothing.
void ServerResultHandlers::OnResult1228(int32_t, RequestCallbacks* request)
{
    GuardedResult(1228, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t merge = ResultReader::Int(answer, CV_LIT(u"selectB"));
        cv::List<ServerRecord*>* records = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1228a")));
        // A null list and an empty one differ: null leaves everything as it was, while an empty
        // list in replace mode empties byId and hands LoadProgress an empty list.
        if (records == nullptr)
            return;
        if (merge != 0)
            ServerCacheB::get_Instance()->MergeAll(records);
        else
            ServerCacheB::get_Instance()->ReplaceAll(records);
        // The group progress: the group id, its state and its count after the record's id.
        auto* progress = cv::New<cv::List<Response1228Entry*>>();
        // A record of 12, 5, 1, 30 becomes InstanceId 12, MasterId 5, State 1 and Count 30.
        for (ServerRecord* record : *records)
        {
            auto* entry = cv::New<Response1228Entry>();
            entry->InstanceId = ServerRecords::Id(record);
            entry->MasterId = ServerRecords::Int(record, 1);
            entry->State = ServerRecords::Int(record, 2);
            entry->Count = ServerRecords::Int(record, 3);
            progress->Add(entry);
        }
        if (merge != 0)
            CharacterGroupManager::get_Instance()->MergeProgress(progress);
        else
            CharacterGroupManager::get_Instance()->LoadProgress(progress);
    });
}
}  // namespace Game
