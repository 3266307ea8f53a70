// The internal-call members of VexraEngine.ProceduralMaterial.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ProceduralMaterialBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_INTERNAL_CALL(ProceduralMaterial, void, SetProceduralColor, (cv::Str, ColorRGBAf), "(VexraEngine.ProceduralMaterial,System.String,VexraEngine.Color&)")
VEXRA_METHOD(ProceduralMaterial, void, RebuildTextures, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
