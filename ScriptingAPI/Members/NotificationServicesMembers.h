// The internal-call members of VexraEngine.iOS.NotificationServices.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/NotificationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::iOS
#define VEXRA_ROWS_NAMESPACE "VexraEngine.iOS."
VEXRA_STATIC_GETTER(NotificationServices, int32_t, localNotificationCount)
VEXRA_STATIC_METHOD(NotificationServices, VexraEngine::iOS::LocalNotification*, GetLocalNotification, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(NotificationServices, void, ScheduleLocalNotification, (VexraEngine::iOS::LocalNotification*), "(VexraEngine.iOS.LocalNotification)")
VEXRA_STATIC_METHOD(NotificationServices, void, PresentLocalNotificationNow, (VexraEngine::iOS::LocalNotification*), "(VexraEngine.iOS.LocalNotification)")
VEXRA_STATIC_METHOD(NotificationServices, void, CancelLocalNotification, (VexraEngine::iOS::LocalNotification*), "(VexraEngine.iOS.LocalNotification)")
VEXRA_STATIC_METHOD(NotificationServices, void, CancelAllLocalNotifications, (), "()")
VEXRA_STATIC_GETTER(NotificationServices, cv::Array<VexraEngine::iOS::LocalNotification*>*, scheduledLocalNotifications)
VEXRA_STATIC_GETTER(NotificationServices, int32_t, remoteNotificationCount)
VEXRA_STATIC_METHOD(NotificationServices, VexraEngine::iOS::RemoteNotification*, GetRemoteNotification, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(NotificationServices, void, ClearLocalNotifications, (), "()")
VEXRA_STATIC_METHOD(NotificationServices, void, ClearRemoteNotifications, (), "()")
VEXRA_STATIC_METHOD(NotificationServices, void, RegisterForNotifications, (VexraEngine::iOS::NotificationType, bool), "(VexraEngine.iOS.NotificationType,System.Boolean)")
VEXRA_STATIC_METHOD(NotificationServices, void, UnregisterForRemoteNotifications, (), "()")
VEXRA_STATIC_GETTER(NotificationServices, cv::Array<uint8_t>*, deviceToken)
VEXRA_STATIC_GETTER(NotificationServices, cv::Str, registrationError)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
