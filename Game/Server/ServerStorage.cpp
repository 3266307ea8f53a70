#include "Game/Server/ServerStorage.h"

#include "Game/Player/ServerResultHandlers.h"
#include "Game/Server/ServerRecordList.h"
#include "Game/Server/ServerStorageB.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
void ServerStorage::ReplaceAll(cv::List<ServerRecord*>* records) { items = ServerRecords::Copy(records); }
void ServerStorage::MergeAll(cv::List<ServerRecord*>* records) { ServerRecords::MergeById(items, ServerRecords::Copy(records)); }
void ServerStorageB::ReplaceAll(cv::List<ServerRecord*>* records) { materials = ServerRecords::Copy(records); }
void ServerStorageB::MergeAll(cv::List<ServerRecord*>* records) { ServerRecords::MergeById(materials, ServerRecords::Copy(records)); }

// Items and materials: with neither merge value both are replaced (items first); merge kind 3
// merges the materials only; any other merge merges the items only. Another player's answer
// changes nothing. Both lists are read before the first write.
void ServerResultHandlers::OnResult1208(int32_t, RequestCallbacks* request)
{
    GuardedResult(1208, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int64_t ownerId = ResultReader::Long(answer, CV_LIT(u"mainLongArg"));
        const int32_t mergeKind = ResultReader::Int(answer, CV_LIT(u"modeNumber"));
        const int64_t mergeStamp = ResultReader::Long(answer, CV_LIT(u"secondLongArg"));
        cv::List<ServerRecord*>* items = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1208a")));
        cv::List<ServerRecord*>* materials = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1208b")));
        if (ownerId != 0)
            return;
        if (mergeStamp == 0 && mergeKind == 0)
        {
            ServerStorage::get_Instance()->ReplaceAll(items);
            ServerStorageB::get_Instance()->ReplaceAll(materials);
        }
        else if (mergeKind == 3)
            ServerStorageB::get_Instance()->MergeAll(materials);
        else
            ServerStorage::get_Instance()->MergeAll(items);
    });
}
}  // namespace Game
