// The internal-call members of VexraEngine.RenderSettings: the active scene's fog and ambient light
// and its reflection intensity. The ambient light and the ambient sky colour are one property.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RenderSettingsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(RenderSettings, int32_t, fogMode)
VEXRA_STATIC_METHOD(RenderSettings, ColorRGBAf, INTERNAL_get_fogColor, (), "(VexraEngine.Color&)")
VEXRA_STATIC_METHOD(RenderSettings, void, INTERNAL_set_fogColor, (ColorRGBAf), "(VexraEngine.Color&)")
VEXRA_STATIC_GETTER(RenderSettings, float, fogDensity)
VEXRA_STATIC_GETTER(RenderSettings, float, fogStartDistance)
VEXRA_STATIC_METHOD(RenderSettings, void, set_fogStartDistance, (float), "(System.Single)")
VEXRA_STATIC_GETTER(RenderSettings, float, fogEndDistance)
VEXRA_STATIC_METHOD(RenderSettings, void, set_fogEndDistance, (float), "(System.Single)")
VEXRA_STATIC_METHOD(RenderSettings, void, INTERNAL_set_ambientSkyColor, (ColorRGBAf), "(VexraEngine.Color&)")
VEXRA_STATIC_METHOD(RenderSettings, ColorRGBAf, INTERNAL_get_ambientLight, (), "(VexraEngine.Color&)")
VEXRA_STATIC_METHOD(RenderSettings, void, INTERNAL_set_ambientLight, (ColorRGBAf), "(VexraEngine.Color&)")
VEXRA_STATIC_METHOD(RenderSettings, void, set_ambientIntensity, (float), "(System.Single)")
VEXRA_STATIC_METHOD(RenderSettings, void, set_reflectionIntensity, (float), "(System.Single)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
