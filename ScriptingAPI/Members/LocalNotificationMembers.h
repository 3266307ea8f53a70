// The internal-call members of VexraEngine.iOS.LocalNotification.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/NotificationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::iOS
#define VEXRA_ROWS_NAMESPACE "VexraEngine.iOS."
VEXRA_METHOD(LocalNotification, double, GetFireDate, (), "()")
VEXRA_METHOD(LocalNotification, void, SetFireDate, (double), "(System.Double)")
VEXRA_PROPERTY(LocalNotification, cv::Str, timeZone, "System.String")
VEXRA_PROPERTY(LocalNotification, VexraEngine::iOS::CalendarUnit, repeatInterval, "VexraEngine.iOS.CalendarUnit")
VEXRA_PROPERTY(LocalNotification, VexraEngine::iOS::CalendarIdentifier, repeatCalendar, "VexraEngine.iOS.CalendarIdentifier")
VEXRA_PROPERTY(LocalNotification, cv::Str, alertBody, "System.String")
VEXRA_PROPERTY(LocalNotification, cv::Str, alertAction, "System.String")
VEXRA_PROPERTY(LocalNotification, bool, hasAction, "System.Boolean")
VEXRA_PROPERTY(LocalNotification, cv::Str, alertLaunchImage, "System.String")
VEXRA_PROPERTY(LocalNotification, int32_t, applicationIconBadgeNumber, "System.Int32")
VEXRA_PROPERTY(LocalNotification, cv::Str, soundName, "System.String")
VEXRA_STATIC_GETTER(LocalNotification, cv::Str, defaultSoundName)
VEXRA_GETTER(LocalNotification, VexraEngine::iOS::NotificationUserInfo*, userInfo)
VEXRA_SETTER(LocalNotification, System::Object*, userInfo, "System.Collections.IDictionary")
VEXRA_METHOD(LocalNotification, void, Destroy, (), "()")
VEXRA_METHOD(LocalNotification, void, InitWrapper, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
