// The internal-call members of VexraEngine.ParticleEmitter in their least form: the emission range
// and the burst of a given count.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ParticleEmitterBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(ParticleEmitter, float, minEmission)
VEXRA_GETTER(ParticleEmitter, float, maxEmission)
VEXRA_METHOD(ParticleEmitter, void, Emit2, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
