// The internal-call members of VexraEngine.SceneManagement.Scene.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/SceneBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::SceneManagement
#define VEXRA_ROWS_NAMESPACE "VexraEngine.SceneManagement."
VEXRA_STATIC_METHOD(Scene, cv::Str, GetNameInternal, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(Scene, int32_t, GetBuildIndexInternal, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
