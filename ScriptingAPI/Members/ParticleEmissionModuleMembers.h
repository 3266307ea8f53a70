// The internal-call members of VexraEngine.ParticleSystem/EmissionModule: each takes the system first.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ParticleSystemBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::ParticleSystem
#define VEXRA_ROWS_NAMESPACE "VexraEngine.ParticleSystem/"
VEXRA_STATIC_METHOD(EmissionModule, void, SetEnabled, (VexraEngine::ParticleSystem*, bool), "(VexraEngine.ParticleSystem,System.Boolean)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
