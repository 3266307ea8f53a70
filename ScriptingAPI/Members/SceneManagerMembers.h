// The internal-call members of VexraEngine.SceneManagement.SceneManager.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/SceneBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::SceneManagement
#define VEXRA_ROWS_NAMESPACE "VexraEngine.SceneManagement."
VEXRA_STATIC_INTERNAL_CALL(SceneManager, VexraEngine::SceneManagement::Scene, GetActiveScene, (), "(VexraEngine.SceneManagement.Scene&)")
VEXRA_STATIC_INTERNAL_CALL(SceneManager, VexraEngine::SceneManagement::Scene, GetSceneAt, (int32_t), "(System.Int32,VexraEngine.SceneManagement.Scene&)")
VEXRA_STATIC_GETTER(SceneManager, int32_t, sceneCount)
VEXRA_STATIC_INTERNAL_CALL(SceneManager, VexraEngine::SceneManagement::Scene, GetSceneByName, (cv::Str), "(System.String,VexraEngine.SceneManagement.Scene&)")
VEXRA_STATIC_METHOD(SceneManager, VexraEngine::AsyncOperation*, LoadSceneAsyncNameIndexInternal, (cv::Str, int32_t, bool, bool), "(System.String,System.Int32,System.Boolean,System.Boolean)")
VEXRA_STATIC_INTERNAL_CALL(SceneManager, bool, SetActiveScene, (VexraEngine::SceneManagement::Scene), "(VexraEngine.SceneManagement.Scene&)")
VEXRA_STATIC_INTERNAL_CALL(SceneManager, bool, UnloadScene, (VexraEngine::SceneManagement::Scene), "(VexraEngine.SceneManagement.Scene&)")
VEXRA_STATIC_INTERNAL_CALL(SceneManager, void, MergeScenes, (VexraEngine::SceneManagement::Scene, VexraEngine::SceneManagement::Scene), "(VexraEngine.SceneManagement.Scene&,VexraEngine.SceneManagement.Scene&)")
VEXRA_STATIC_INTERNAL_CALL(SceneManager, void, MoveGameObjectToScene, (VexraEngine::GameObject*, VexraEngine::SceneManagement::Scene), "(VexraEngine.GameObject,VexraEngine.SceneManagement.Scene&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
