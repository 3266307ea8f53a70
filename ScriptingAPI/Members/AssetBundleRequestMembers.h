// The internal-call members of VexraEngine.AssetBundleRequest.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AsyncOperationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(AssetBundleRequest, VexraEngine::Object*, asset)
VEXRA_GETTER(AssetBundleRequest, cv::Array<VexraEngine::Object*>*, allAssets)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
