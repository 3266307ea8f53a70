// The internal-call members of VexraEngine.Application: the package, device and URL part, the
// folders, the quit request and the target frame rate.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ApplicationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(Application, cv::Str, identifier)
VEXRA_STATIC_GETTER(Application, cv::Str, version)
VEXRA_STATIC_GETTER(Application, cv::Str, installerName)
VEXRA_STATIC_GETTER(Application, int32_t, installMode)
VEXRA_STATIC_GETTER(Application, int32_t, systemLanguage)
VEXRA_STATIC_GETTER(Application, int32_t, internetReachability)
VEXRA_STATIC_GETTER(Application, cv::Str, persistentDataPath)
VEXRA_STATIC_GETTER(Application, VexraEngine::RuntimePlatform, platform)
VEXRA_STATIC_METHOD(Application, void, OpenURL, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Application, void, Quit, (), "()")
VEXRA_STATIC_GETTER(Application, bool, isPlaying)
VEXRA_STATIC_GETTER(Application, bool, isEditor)
VEXRA_STATIC_GETTER(Application, cv::Str, dataPath)
VEXRA_STATIC_GETTER(Application, cv::Str, streamingAssetsPath)
VEXRA_STATIC_GETTER(Application, cv::Str, vexraVersion)
VEXRA_STATIC_GETTER(Application, cv::Str, cloudProjectId)
VEXRA_STATIC_METHOD(Application, void, set_targetFrameRate, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
