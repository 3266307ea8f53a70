// The internal-call members of VexraEngine.iOS.RemoteNotification.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/NotificationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::iOS
#define VEXRA_ROWS_NAMESPACE "VexraEngine.iOS."
VEXRA_GETTER(RemoteNotification, cv::Str, alertBody)
VEXRA_GETTER(RemoteNotification, bool, hasAction)
VEXRA_GETTER(RemoteNotification, int32_t, applicationIconBadgeNumber)
VEXRA_GETTER(RemoteNotification, cv::Str, soundName)
VEXRA_GETTER(RemoteNotification, VexraEngine::iOS::NotificationUserInfo*, userInfo)
VEXRA_METHOD(RemoteNotification, void, Destroy, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
