// The internal-call members of VexraEngine.Random: values drawn from the engine's one generator.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RandomBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Random, float, Range, (float, float), "(System.Single,System.Single)")
VEXRA_STATIC_METHOD(Random, int32_t, RandomRangeInt, (int32_t, int32_t), "(System.Int32,System.Int32)")
VEXRA_STATIC_GETTER(Random, float, value)
VEXRA_STATIC_METHOD(Random, Vector3f, INTERNAL_get_insideUnitSphere, (), "(VexraEngine.Vector3&)")
VEXRA_STATIC_METHOD(Random, Vector3f, INTERNAL_get_onUnitSphere, (), "(VexraEngine.Vector3&)")
VEXRA_STATIC_METHOD(Random, Quaternionf, INTERNAL_get_rotation, (), "(VexraEngine.Quaternion&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
