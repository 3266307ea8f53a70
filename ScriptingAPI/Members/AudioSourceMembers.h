// The internal-call members of VexraEngine.AudioSource: volume, pitch (non-finite values refused
// with a warning), loop flag, priority, play-on-awake, the play position (set), the clip, whether
// it plays, Play with the deprecated delay in samples at 44,100 Hz, PlayOneShot and Stop.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AudioBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(AudioSource, float, volume, "System.Single")
VEXRA_PROPERTY(AudioSource, float, pitch, "System.Single")
VEXRA_PROPERTY(AudioSource, bool, loop, "System.Boolean")
VEXRA_SETTER(AudioSource, float, time, "System.Single")
VEXRA_PROPERTY(AudioSource, VexraEngine::AudioClip*, clip, "VexraEngine.AudioClip")
VEXRA_GETTER(AudioSource, bool, isPlaying)
VEXRA_SETTER(AudioSource, bool, playOnAwake, "System.Boolean")
VEXRA_SETTER(AudioSource, int32_t, priority, "System.Int32")
VEXRA_METHOD(AudioSource, void, Play, (uint64_t), "(System.UInt64)")
VEXRA_METHOD(AudioSource, void, PlayOneShot, (VexraEngine::AudioClip*, float), "(VexraEngine.AudioClip,System.Single)")
VEXRA_METHOD(AudioSource, void, Stop, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
