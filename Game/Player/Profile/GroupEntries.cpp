// The character entry lists of the profile: the two requests and the step of the 1216 handler
// that keeps the lists the entry list popup reads.
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"

namespace Game
{
bool UserProfile::FetchGroupEntries(int32_t kind, int32_t characterId, RequestListener* onSuccess,
                                    RequestListener* onFailure)
{
    return ServerResultHandlers::Send1216(kind, characterId, onSuccess, onFailure);
}

bool UserProfile::SendGroupEntryAction(int32_t characterId, int64_t key, RequestListener* onSuccess,
                                       RequestListener* onFailure)
{
    return ServerResultHandlers::Send1316Long(characterId, key, onSuccess, onFailure);
}

void UserProfile::SetGroupEntries(GroupEntrySummary* summary, cv::List<GroupEntry*>* listA,
                                  cv::List<GroupEntry*>* listB)
{
    groupRecord = summary;
    groupEntriesA = listA != nullptr ? listA : cv::New<cv::List<GroupEntry*>>();
    groupEntriesB = listB != nullptr ? listB : cv::New<cv::List<GroupEntry*>>();
}
}  // namespace Game
