// The internal-call members of VexraEngine.ScriptableObject.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GameObjectBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
// A string literal ending in a dot, so it joins the class name that follows it by literal
// concatenation. It is undefined again at the end, with the scope, so the next row file can define
// both afresh.
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(ScriptableObject, void, Internal_CreateScriptableObject, (VexraEngine::ScriptableObject*), "(VexraEngine.ScriptableObject)")
VEXRA_STATIC_METHOD(ScriptableObject, VexraEngine::ScriptableObject*, CreateInstance, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(ScriptableObject, VexraEngine::ScriptableObject*, CreateInstanceFromType, (System::Type*), "(System.Type)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
