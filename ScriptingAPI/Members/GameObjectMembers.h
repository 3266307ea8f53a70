// The internal-call members of VexraEngine.GameObject.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GameObjectBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
// Some state is read and written through different rows: activeSelf and activeInHierarchy are
// getters only, and the change goes through SetActive. isStatic has a setter here and no getter.
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// Internal_CreateGameObject is static and returns void: the GameObject comes in as its first
// argument instead of being returned, unlike CreatePrimitive and Find. GetComponentFastPath takes
// a System::Object** in C++ but a System.IntPtr in the string, so the managed side passes a raw
// address. GetComponentsInternal has four bools in a row, which neither the compiler nor the
// string can tell apart, so their order must match the caller's exactly.
VEXRA_STATIC_METHOD(GameObject, VexraEngine::GameObject*, CreatePrimitive, (int32_t), "(VexraEngine.PrimitiveType)")
VEXRA_GETTER(GameObject, VexraEngine::Transform*, transform)
VEXRA_PROPERTY(GameObject, int32_t, layer, "System.Int32")
VEXRA_METHOD(GameObject, void, SetActive, (bool), "(System.Boolean)")
VEXRA_GETTER(GameObject, bool, activeSelf)
VEXRA_GETTER(GameObject, bool, activeInHierarchy)
VEXRA_SETTER(GameObject, bool, isStatic, "System.Boolean")
VEXRA_PROPERTY(GameObject, cv::Str, tag, "System.String")
VEXRA_STATIC_METHOD(GameObject, VexraEngine::GameObject*, FindGameObjectWithTag, (cv::Str), "(System.String)")
VEXRA_METHOD(GameObject, VexraEngine::Component*, Internal_AddComponentWithType, (System::Type*), "(System.Type)")
VEXRA_STATIC_METHOD(GameObject, void, Internal_CreateGameObject, (VexraEngine::GameObject*, cv::Str), "(VexraEngine.GameObject,System.String)")
VEXRA_STATIC_METHOD(GameObject, VexraEngine::GameObject*, Find, (cv::Str), "(System.String)")
VEXRA_METHOD(GameObject, System::Object*, GetComponent, (System::Type*), "(System.Type)")
VEXRA_METHOD(GameObject, System::Object*, GetComponentFastPath, (System::Type*, System::Object**), "(System.Type,System.IntPtr)")
VEXRA_METHOD(GameObject, System::Object*, GetComponentInChildren, (System::Type*, bool), "(System.Type,System.Boolean)")
VEXRA_METHOD(GameObject, System::Object*, GetComponentInParent, (System::Type*), "(System.Type)")
VEXRA_METHOD(GameObject, System::Object*, GetComponentsInternal, (System::Type*, bool, bool, bool, bool, System::Object*), "(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)")
VEXRA_METHOD(GameObject, void, SendMessage, (cv::Str, System::Object*, int32_t), "(System.String,System.Object,VexraEngine.SendMessageOptions)")
VEXRA_METHOD(GameObject, void, BroadcastMessage, (cv::Str, System::Object*, int32_t), "(System.String,System.Object,VexraEngine.SendMessageOptions)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
