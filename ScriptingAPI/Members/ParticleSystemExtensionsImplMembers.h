// The internal-call members of VexraEngine.ParticleSystemExtensionsImpl: one game object's
// collision events into a script's list.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ParticleSystemBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(ParticleSystemExtensionsImpl, int32_t, GetCollisionEvents, (VexraEngine::ParticleSystem*, VexraEngine::GameObject*, System::Object*), "(VexraEngine.ParticleSystem,VexraEngine.GameObject,System.Object)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
