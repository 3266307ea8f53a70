// The internal-call members of VexraEngine.Component.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GameObjectBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// Some C++ types here differ from their managed names. GetComponentFastPath takes a
// System::Object** where the signature says System.IntPtr, so the managed caller passes a raw
// address. The three message rows take SendMessageOptions as int32_t, since an enum argument
// travels as its underlying integer; the signature must still name the enum, not System.Int32.
VEXRA_GETTER(Component, VexraEngine::Transform*, transform)
VEXRA_GETTER(Component, VexraEngine::GameObject*, gameObject)
VEXRA_METHOD(Component, bool, CompareTag, (cv::Str), "(System.String)")
VEXRA_METHOD(Component, System::Object*, GetComponentFastPath, (System::Type*, System::Object**), "(System.Type,System.IntPtr)")
VEXRA_METHOD(Component, System::Object*, GetComponent, (cv::Str), "(System.String)")
VEXRA_METHOD(Component, void, GetComponentsForListInternal, (System::Type*, System::Object*), "(System.Type,System.Object)")
VEXRA_METHOD(Component, void, SendMessageUpwards, (cv::Str, System::Object*, int32_t), "(System.String,System.Object,VexraEngine.SendMessageOptions)")
VEXRA_METHOD(Component, void, SendMessage, (cv::Str, System::Object*, int32_t), "(System.String,System.Object,VexraEngine.SendMessageOptions)")
VEXRA_METHOD(Component, void, BroadcastMessage, (cv::Str, System::Object*, int32_t), "(System.String,System.Object,VexraEngine.SendMessageOptions)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
