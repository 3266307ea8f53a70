// The internal-call members of VexraEngine.AndroidJNIHelper: inert on this platform (the bridge
// to the other platform's virtual machine is not there); they bind so that scripts naming them
// still load.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AndroidJNIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(AndroidJNIHelper, void, set_debug, (bool), "(System.Boolean)")
VEXRA_STATIC_INTERNAL_CALL(AndroidJNIHelper, void, CreateJavaProxy, (System::Object*, void**), "(VexraEngine.AndroidJavaProxy,System.IntPtr&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
