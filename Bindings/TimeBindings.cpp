// The native side of VexraEngine.Time: the time manager's active record, its scale and counts.
#include "Bindings/BindingsCalls.h"

#include "Runtime/TimeAndInput/TimeManager.h"

// Passes each script query straight to the one time manager and keeps nothing here. Clock readings
// are narrowed to float on the way out, so from 131072 seconds on, neighbouring values lie 1/64
// second apart; the scale is handed on as given.
float Time_get_time() { return static_cast<float>(GetTimeManager().GetCurTime()); }
float Time_get_deltaTime() { return GetTimeManager().GetDeltaTime(); }
float Time_get_unscaledTime() { return static_cast<float>(GetTimeManager().GetUnscaledTime()); }
float Time_get_unscaledDeltaTime() { return GetTimeManager().GetUnscaledDeltaTime(); }
float Time_get_timeScale() { return GetTimeManager().GetTimeScale(); }
void Time_set_timeScale(float scale) { GetTimeManager().SetTimeScale(scale); }
int32_t Time_get_frameCount() { return GetTimeManager().GetFrameCount(); }
float Time_get_realtimeSinceStartup() { return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup()); }
