// The internal-call members of VexraEngine.ParticleSystem: playback state, the particles in and out,
// a burst emitted at once, and play, stop, clear, simulate and pause (each of the last five takes
// the system first).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ParticleSystemBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(ParticleSystem, bool, isPlaying)
VEXRA_GETTER(ParticleSystem, int32_t, particleCount)
VEXRA_METHOD(ParticleSystem, void, SetParticles, (cv::Array<VexraEngine::ParticleSystem::Particle>*, int32_t), "(VexraEngine.ParticleSystem/Particle[],System.Int32)")
VEXRA_METHOD(ParticleSystem, int32_t, GetParticles, (cv::Array<VexraEngine::ParticleSystem::Particle>*), "(VexraEngine.ParticleSystem/Particle[])")
VEXRA_STATIC_METHOD(ParticleSystem, bool, Internal_Play, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
VEXRA_STATIC_METHOD(ParticleSystem, bool, Internal_Stop, (VexraEngine::ParticleSystem*, int32_t), "(VexraEngine.ParticleSystem,VexraEngine.ParticleSystemStopBehavior)")
VEXRA_STATIC_METHOD(ParticleSystem, bool, Internal_Clear, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
VEXRA_METHOD(ParticleSystem, void, Emit, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(ParticleSystem, bool, Internal_Simulate, (VexraEngine::ParticleSystem*, float, bool, bool), "(VexraEngine.ParticleSystem,System.Single,System.Boolean,System.Boolean)")
VEXRA_STATIC_METHOD(ParticleSystem, bool, Internal_Pause, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
