// The internal-call members of VexraEngine.ParticleSystem/ShapeModule: each takes the system first.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ParticleSystemBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::ParticleSystem
#define VEXRA_ROWS_NAMESPACE "VexraEngine.ParticleSystem/"
VEXRA_STATIC_METHOD(ShapeModule, bool, GetEnabled, (VexraEngine::ParticleSystem*), "(VexraEngine.ParticleSystem)")
VEXRA_STATIC_METHOD(ShapeModule, void, SetShapeType, (VexraEngine::ParticleSystem*, int32_t), "(VexraEngine.ParticleSystem,VexraEngine.ParticleSystemShapeType)")
VEXRA_STATIC_METHOD(ShapeModule, void, SetMeshRenderer, (VexraEngine::ParticleSystem*, VexraEngine::MeshRenderer*), "(VexraEngine.ParticleSystem,VexraEngine.MeshRenderer)")
VEXRA_STATIC_METHOD(ShapeModule, void, SetSkinnedMeshRenderer, (VexraEngine::ParticleSystem*, VexraEngine::SkinnedMeshRenderer*), "(VexraEngine.ParticleSystem,VexraEngine.SkinnedMeshRenderer)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
