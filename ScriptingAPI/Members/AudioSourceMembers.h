// The internal-call members of VexraEngine.AudioSource in their least form: the volume, pitch, loop
// flag, the play position (set), whether it plays, and Play from the start.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AudioSourceBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(AudioSource, float, volume, "System.Single")
VEXRA_PROPERTY(AudioSource, float, pitch, "System.Single")
VEXRA_PROPERTY(AudioSource, bool, loop, "System.Boolean")
VEXRA_SETTER(AudioSource, float, time, "System.Single")
VEXRA_GETTER(AudioSource, bool, isPlaying)
VEXRA_METHOD(AudioSource, void, Play, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
