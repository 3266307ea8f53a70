// The internal-call members of VexraEngine.Light: type, colour, intensity and shadow strength
// (read and written), shadow bias and range (written).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LightBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(Light, int32_t, type, "VexraEngine.LightType")
VEXRA_STRUCT_PROPERTY(Light, ColorRGBAf, color, "VexraEngine.Color")
VEXRA_PROPERTY(Light, float, intensity, "System.Single")
VEXRA_PROPERTY(Light, float, shadowStrength, "System.Single")
VEXRA_SETTER(Light, float, shadowBias, "System.Single")
VEXRA_SETTER(Light, float, range, "System.Single")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
