// The internal-call members of VexraEngine.AssetBundle.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AssetBundleBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// Loading takes two steps: this returns a request whose assetBundle getter gives the bundle, and
// LoadAssetAsync on that bundle returns another request, read through asset or allAssets.
VEXRA_STATIC_METHOD(AssetBundle, VexraEngine::AssetBundleCreateRequest*, LoadFromFileAsync, (cv::Str, uint32_t), "(System.String,System.UInt32)")
VEXRA_METHOD(AssetBundle, VexraEngine::AssetBundleRequest*, LoadAssetAsync, (cv::Str, System::Type*), "(System.String,System.Type)")
VEXRA_METHOD(AssetBundle, void, Unload, (bool), "(System.Boolean)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
