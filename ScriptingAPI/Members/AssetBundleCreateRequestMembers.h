// The internal-call members of VexraEngine.AssetBundleCreateRequest.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AsyncOperationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(AssetBundleCreateRequest, VexraEngine::AssetBundle*, assetBundle)
VEXRA_METHOD(AssetBundleCreateRequest, void, DisableCompatibilityChecks, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
