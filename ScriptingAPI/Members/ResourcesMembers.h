// The internal-call members of VexraEngine.Resources.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ResourcesBindings.cpp, ObjectBindings.cpp, AsyncOperationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Resources, cv::Array<VexraEngine::Object*>*, FindObjectsOfTypeAll, (System::Type*), "(System.Type)")
VEXRA_STATIC_METHOD(Resources, VexraEngine::Object*, Load, (cv::Str, System::Type*), "(System.String,System.Type)")
VEXRA_STATIC_METHOD(Resources, VexraEngine::Object*, GetBuiltinResource, (System::Type*, cv::Str), "(System.Type,System.String)")
VEXRA_STATIC_METHOD(Resources, VexraEngine::AsyncOperation*, UnloadUnusedAssets, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
