// The internal-call members of VexraEngine.AudioClip: its length in seconds.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AudioBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(AudioClip, float, length)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
