// The internal-call members of VexraEngine.Analytics.VexraAnalyticsHandler.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnalyticsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Analytics
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Analytics."
// The namespace prefix belongs to the class that declares the call and does not reach into the
// signature text. CustomEventData is therefore written with its full namespace, in C++ and in the
// text, though it lives in the same namespace as the handler.
VEXRA_METHOD(VexraAnalyticsHandler, void, InternalCreate, (), "()")
VEXRA_METHOD(VexraAnalyticsHandler, void, InternalDestroy, (), "()")
VEXRA_METHOD(VexraAnalyticsHandler, int32_t, InternalTransaction, (cv::Str, double, cv::Str, cv::Str, cv::Str, bool),
             "(System.String,System.Double,System.String,System.String,System.String,System.Boolean)")
VEXRA_METHOD(VexraAnalyticsHandler, int32_t, SendCustomEventName, (cv::Str), "(System.String)")
VEXRA_METHOD(VexraAnalyticsHandler, int32_t, SendCustomEvent, (VexraEngine::Analytics::CustomEventData*),
             "(VexraEngine.Analytics.CustomEventData)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
