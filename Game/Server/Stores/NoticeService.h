#pragma once
// The number of unread notices the server last reported (request 5003). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class NoticeService final : public LazySingleton<NoticeService>
{
public:
    int32_t count = 0;
    int32_t get_Count() const { return count; }
    void set_Count(int32_t value) { count = value; }
    CV_CLASS(NoticeService, LazySingleton<NoticeService>, CV_NONSERIALIZED(count));
};
}  // namespace Game
