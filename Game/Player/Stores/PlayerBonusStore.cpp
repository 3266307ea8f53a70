/*
 * Takes the server's bonus records into the store and handles answer 1203, which decides between
 * replacing and merging. The records go to serverBonuses; the numbers GetBonus reads sit in a
 * separate dictionary that this path does not touch.
 */
#include "Game/Player/Stores/PlayerBonusStore.h"

#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
void PlayerBonusStore::ReplaceAll(cv::List<ServerRecord*>* records)
{
    serverBonuses = ServerRecords::Copy(records);
}

void PlayerBonusStore::MergeAll(cv::List<ServerRecord*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    ServerRecords::MergeById(serverBonuses, records);
}

// The player's bonus records: merged with the merge stamp, else replaced; another player's
// answer changes nothing. The list must be there.
void ServerResultHandlers::OnResult1203(int32_t, RequestCallbacks* request)
{
    GuardedResult(1203, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int64_t ownerId = ResultReader::Long(answer, CV_LIT(u"mainLongArg"));
        const int64_t mergeStamp = ResultReader::Long(answer, CV_LIT(u"f1203a"));
        cv::List<System::Object*>* list = ResultReader::List(answer, CV_LIT(u"f1203b"));
        // Checked before the owner test, so a missing list fails the answer even when it belongs
        // to another player. An owner id of 0 means the player's own records.
        if (list == nullptr)
            cv::ThrowNullReference();
        cv::List<ServerRecord*>* records = ServerRecords::Of(list);
        if (ownerId != 0)
            return;
        // A stamp of 0 marks a complete list; any other value, whatever its size, marks a partial
        // one.
        if (mergeStamp != 0)
            PlayerBonusStore::get_Instance()->MergeAll(records);
        else
            PlayerBonusStore::get_Instance()->ReplaceAll(records);
    });
}
}  // namespace Game
