#pragma once
// The server's setting list as far as the player data reads it: a value per setting key, filled
// from the server's answers.
//
//     Game::ServerDataList::get_Instance()->SetValue(CV_LIT(u"mat_node_00"), 12);
//     int32_t owned = Game::ServerDataList::get_Instance()->GetValueByKey(CV_LIT(u"mat_node_00"));
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class ServerDataList final : public LazySingleton<ServerDataList>
{
public:
    cv::Dictionary<cv::Str, int32_t>* values = nullptr;

    ServerDataList() : values(cv::New<cv::Dictionary<cv::Str, int32_t>>()) {}
    // The value under the key; 0 for a null key or one the list does not hold.
    int32_t GetValueByKey(cv::Str key) const
    {
        int32_t value = 0;
        return key.IsNull() ? 0 : (values->TryGetValue(key, value) ? value : 0);
    }
    void SetValue(cv::Str key, int32_t value)
    {
        if (!key.IsNull())
            values->set_Item(key, value);
    }
    // How many keys hold a positive value (the hub counts the player's progress so); 0 for an
    // empty list.
    int32_t CountPositiveEntries() const
    {
        int32_t count = 0;
        values->ForEach([&](cv::Str, int32_t value) { count += value > 0 ? 1 : 0; });
        return count;
    }
    // Forgets the entry of the key; whether there was one.
    bool Remove(cv::Str key) { return !key.IsNull() && values->Remove(key); }
    CV_CLASS(ServerDataList, LazySingleton<ServerDataList>, CV_NONSERIALIZED(values));
};
}  // namespace Game
