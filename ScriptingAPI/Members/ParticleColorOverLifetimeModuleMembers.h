// The internal-call members of VexraEngine.ParticleSystem/ColorOverLifetimeModule: each takes the
// system first.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ParticleSystemBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::ParticleSystem
#define VEXRA_ROWS_NAMESPACE "VexraEngine.ParticleSystem/"
VEXRA_STATIC_METHOD(ColorOverLifetimeModule, void, SetColor, (VexraEngine::ParticleSystem*, VexraEngine::ParticleSystem::MinMaxGradient*), "(VexraEngine.ParticleSystem,VexraEngine.ParticleSystem/MinMaxGradient&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
