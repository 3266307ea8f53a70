// The internal-call members of VexraEngine.AsyncOperation.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AsyncOperationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(AsyncOperation, void, InternalDestroy, (), "()")
VEXRA_GETTER(AsyncOperation, bool, isDone)
VEXRA_GETTER(AsyncOperation, float, progress)
VEXRA_PROPERTY(AsyncOperation, int32_t, priority, "System.Int32")
VEXRA_PROPERTY(AsyncOperation, bool, allowSceneActivation, "System.Boolean")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
