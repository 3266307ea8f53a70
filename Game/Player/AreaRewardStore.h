#pragma once
// The areas' reward state the server keeps (request 1211): its area entries (id first) in the
// server's order. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/MessageTable.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class AreaRewardStore final : public LazySingleton<AreaRewardStore>
{
public:
    cv::List<ServerRecord*>* entries = nullptr;
    AreaRewardStore() : entries(cv::New<cv::List<ServerRecord*>>()) {}
    void Clear() { entries->Clear(); }
    // Appends the entries (after a Clear: the complete list).
    void Rebuild(cv::List<ServerRecord*>* records);
    // Updates each entry of the same id, or adds it.
    void Merge(cv::List<ServerRecord*>* records);
    CV_CLASS(AreaRewardStore, LazySingleton<AreaRewardStore>, CV_NONSERIALIZED(entries));
};
}  // namespace Game
