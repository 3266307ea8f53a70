#pragma once
// The request manager's session record as the HUD's event count and the timed reward panel read
// it: the used count of the current event is the counter minus the baseline, both kept in the
// server's parameter store (ParameterStore.h: the server's parameter list fills them, absent ones
// read 0). A reset moves the baseline to the counter. Main thread only.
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
    static constexpr char16_t kCounterKey[] = u"event_used_counter";
    static constexpr char16_t kBaselineKey[] = u"event_used_baseline";
    // A stored text that is not a number reads 0 (logged).
    int32_t GetCounter() const;
    int32_t GetBaseline() const;
    // max(counter - baseline, 0): a baseline past the counter (a counter the server restarted)
    // uses nothing.
    int32_t GetUsedCount() const;
    void ResetUsedCount();
    // Both values written (the server's list, the tests).
    void SetCounts(int32_t counter, int32_t baseline);
    CV_CLASS(SessionRecord, LazySingleton<SessionRecord>);
};
}  // namespace Game
