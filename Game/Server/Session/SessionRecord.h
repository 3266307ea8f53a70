#pragma once
// The request manager's session record as the play HUD's event count reads it, in its least form
// until the session's stored parameters take its place: the counter the manager's update raises
// while a session runs and the baseline it is counted from. The used count of the current event
// is their difference; a reset moves the baseline to the counter. Main thread only.
//
//     int32_t used = Game::SessionRecord::get_Instance()->GetUsedCount();
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class SessionRecord final : public LazySingleton<SessionRecord>
{
public:
    int32_t counter = 0;
    int32_t baseline = 0;
    int32_t GetUsedCount() const { return counter - baseline; }
    void ResetUsedCount() { baseline = counter; }
    CV_CLASS(SessionRecord, LazySingleton<SessionRecord>, CV_NONSERIALIZED(counter, baseline));
};
}  // namespace Game
