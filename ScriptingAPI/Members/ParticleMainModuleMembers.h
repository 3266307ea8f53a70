// The internal-call members of VexraEngine.ParticleSystem/MainModule: each takes the system first.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ParticleSystemBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::ParticleSystem
#define VEXRA_ROWS_NAMESPACE "VexraEngine.ParticleSystem/"
VEXRA_STATIC_METHOD(MainModule, void, GetStartLifetime, (VexraEngine::ParticleSystem*, VexraEngine::ParticleSystem::MinMaxCurve*), "(VexraEngine.ParticleSystem,VexraEngine.ParticleSystem/MinMaxCurve&)")
VEXRA_STATIC_METHOD(MainModule, void, SetStartLifetimeMultiplier, (VexraEngine::ParticleSystem*, float), "(VexraEngine.ParticleSystem,System.Single)")
VEXRA_STATIC_METHOD(MainModule, float, GetStartLifetimeMultiplier, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
VEXRA_STATIC_METHOD(MainModule, void, SetStartSpeed, (VexraEngine::ParticleSystem*, VexraEngine::ParticleSystem::MinMaxCurve*), "(VexraEngine.ParticleSystem,VexraEngine.ParticleSystem/MinMaxCurve&)")
VEXRA_STATIC_METHOD(MainModule, void, SetStartSpeedMultiplier, (VexraEngine::ParticleSystem*, float), "(VexraEngine.ParticleSystem,System.Single)")
VEXRA_STATIC_METHOD(MainModule, float, GetStartSpeedMultiplier, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
VEXRA_STATIC_METHOD(MainModule, void, SetStartSizeX, (VexraEngine::ParticleSystem*, VexraEngine::ParticleSystem::MinMaxCurve*), "(VexraEngine.ParticleSystem,VexraEngine.ParticleSystem/MinMaxCurve&)")
VEXRA_STATIC_METHOD(MainModule, void, SetStartSizeXMultiplier, (VexraEngine::ParticleSystem*, float), "(VexraEngine.ParticleSystem,System.Single)")
VEXRA_STATIC_METHOD(MainModule, float, GetStartSizeXMultiplier, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
VEXRA_STATIC_METHOD(MainModule, void, SetStartColor, (VexraEngine::ParticleSystem*, VexraEngine::ParticleSystem::MinMaxGradient*), "(VexraEngine.ParticleSystem,VexraEngine.ParticleSystem/MinMaxGradient&)")
VEXRA_STATIC_METHOD(MainModule, void, SetSimulationSpace, (VexraEngine::ParticleSystem*, int32_t), "(VexraEngine.ParticleSystem,VexraEngine.ParticleSystemSimulationSpace)")
VEXRA_STATIC_METHOD(MainModule, int32_t, GetSimulationSpace, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
VEXRA_STATIC_METHOD(MainModule, int32_t, GetMaxParticles, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
