// The internal-call members of VexraEngine.PlayerPrefs.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PlayerPrefsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(PlayerPrefs, bool, TrySetInt, (cv::Str, int32_t), "(System.String,System.Int32)")
VEXRA_STATIC_METHOD(PlayerPrefs, bool, TrySetFloat, (cv::Str, float), "(System.String,System.Single)")
VEXRA_STATIC_METHOD(PlayerPrefs, bool, TrySetSetString, (cv::Str, cv::Str), "(System.String,System.String)")
VEXRA_STATIC_METHOD(PlayerPrefs, int32_t, GetInt, (cv::Str, int32_t), "(System.String,System.Int32)")
VEXRA_STATIC_METHOD(PlayerPrefs, float, GetFloat, (cv::Str, float), "(System.String,System.Single)")
VEXRA_STATIC_METHOD(PlayerPrefs, cv::Str, GetString, (cv::Str, cv::Str), "(System.String,System.String)")
VEXRA_STATIC_METHOD(PlayerPrefs, bool, HasKey, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(PlayerPrefs, void, DeleteKey, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(PlayerPrefs, void, DeleteAll, (), "()")
VEXRA_STATIC_METHOD(PlayerPrefs, void, Save, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
