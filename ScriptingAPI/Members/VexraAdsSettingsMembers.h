// The internal-call members of VexraEngine.Connect.VexraAdsSettings: the ads record of the
// project's online-service settings.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ConnectBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Connect
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Connect."
VEXRA_STATIC_GETTER(VexraAdsSettings, bool, enabled)
VEXRA_STATIC_METHOD(VexraAdsSettings, bool, IsPlatformEnabled, (VexraEngine::RuntimePlatform), "(VexraEngine.RuntimePlatform)")
VEXRA_STATIC_GETTER(VexraAdsSettings, bool, initializeOnStartup)
VEXRA_STATIC_GETTER(VexraAdsSettings, bool, testMode)
VEXRA_STATIC_METHOD(VexraAdsSettings, cv::Str, GetGameId, (VexraEngine::RuntimePlatform), "(VexraEngine.RuntimePlatform)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
