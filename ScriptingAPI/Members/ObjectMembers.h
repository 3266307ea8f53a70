// The internal-call members of VexraEngine.Object.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ObjectBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Object, int32_t, GetOffsetOfInstanceIDInCPlusPlusObject, (), "()")
VEXRA_STATIC_METHOD(Object, VexraEngine::Object*, Internal_CloneSingle, (VexraEngine::Object*), "(VexraEngine.Object)")
VEXRA_STATIC_METHOD(Object, VexraEngine::Object*, Internal_CloneSingleWithParent, (VexraEngine::Object*, VexraEngine::Transform*, bool), "(VexraEngine.Object,VexraEngine.Transform,System.Boolean)")
VEXRA_STATIC_INTERNAL_CALL(Object, VexraEngine::Object*, Internal_InstantiateSingle, (VexraEngine::Object*, Vector3f, Quaternionf), "(VexraEngine.Object,VexraEngine.Vector3&,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(Object, VexraEngine::Object*, Internal_InstantiateSingleWithParent, (VexraEngine::Object*, VexraEngine::Transform*, Vector3f, Quaternionf), "(VexraEngine.Object,VexraEngine.Transform,VexraEngine.Vector3&,VexraEngine.Quaternion&)")
VEXRA_STATIC_METHOD(Object, void, EnsureRunningOnMainThread, (), "()")
VEXRA_STATIC_METHOD(Object, void, Destroy, (VexraEngine::Object*, float), "(VexraEngine.Object,System.Single)")
VEXRA_STATIC_METHOD(Object, void, DestroyObject, (VexraEngine::Object*, float), "(VexraEngine.Object,System.Single)")
VEXRA_STATIC_METHOD(Object, bool, DestroyImmediate, (VexraEngine::Object*, bool), "(VexraEngine.Object,System.Boolean)")
VEXRA_STATIC_METHOD(Object, cv::Array<VexraEngine::Object*>*, FindObjectsOfType, (System::Type*), "(System.Type)")
VEXRA_STATIC_METHOD(Object, cv::Array<VexraEngine::Object*>*, FindSceneObjectsOfType, (System::Type*), "(System.Type)")
VEXRA_STATIC_METHOD(Object, cv::Array<VexraEngine::Object*>*, FindObjectsOfTypeIncludingAssets, (System::Type*), "(System.Type)")
VEXRA_PROPERTY(Object, cv::Str, name, "System.String")
VEXRA_STATIC_METHOD(Object, void, DontDestroyOnLoad, (VexraEngine::Object*), "(VexraEngine.Object)")
VEXRA_PROPERTY(Object, int32_t, hideFlags, "VexraEngine.HideFlags")
VEXRA_METHOD(Object, cv::Str, ToString, (), "()")
VEXRA_STATIC_METHOD(Object, bool, DoesObjectWithInstanceIDExist, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
