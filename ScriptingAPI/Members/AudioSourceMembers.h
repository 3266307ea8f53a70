// The internal-call members of VexraEngine.AudioSource in their least form: the volume alone.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AudioSourceBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(AudioSource, float, volume, "System.Single")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
