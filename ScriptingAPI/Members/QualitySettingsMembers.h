// The internal-call members of VexraEngine.QualitySettings: the current level's vertical-sync
// interval and shadow distance.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/QualitySettingsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(QualitySettings, int32_t, vSyncCount)
VEXRA_STATIC_METHOD(QualitySettings, void, set_shadowDistance, (float), "(System.Single)")
VEXRA_STATIC_GETTER(QualitySettings, int32_t, activeColorSpace)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
