// The internal-call members of VexraEngine.Debug: the debug drawing and breaks (they do nothing in
// this player), the developer console of the immediate-mode GUI, and whether the build is a
// development build.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/DebugBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(Debug, void, DrawLine, (Vector3f, Vector3f, ColorRGBAf, float, bool), "(VexraEngine.Vector3&,VexraEngine.Vector3&,VexraEngine.Color&,System.Single,System.Boolean)")
VEXRA_STATIC_METHOD(Debug, void, Break, (), "()")
VEXRA_STATIC_METHOD(Debug, void, DebugBreak, (), "()")
VEXRA_STATIC_METHOD(Debug, void, ClearDeveloperConsole, (), "()")
VEXRA_STATIC_GETTER(Debug, bool, developerConsoleVisible)
VEXRA_STATIC_METHOD(Debug, void, set_developerConsoleVisible, (bool), "(System.Boolean)")
VEXRA_STATIC_GETTER(Debug, bool, isDebugBuild)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
