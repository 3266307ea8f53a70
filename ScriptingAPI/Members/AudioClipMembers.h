// The internal-call members of VexraEngine.AudioClip: its length in seconds, and the making of a
// clip whose samples a script's callbacks give (its native clip, then its size and sound).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AudioBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(AudioClip, float, length)
VEXRA_STATIC_METHOD(AudioClip, void, Internal_CreateAudioClip, (VexraEngine::AudioClip*), "(VexraEngine.AudioClip)")
VEXRA_METHOD(AudioClip, void, Init_Internal, (cv::Str, int32_t, int32_t, int32_t, bool),
             "(System.String,System.Int32,System.Int32,System.Int32,System.Boolean)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
