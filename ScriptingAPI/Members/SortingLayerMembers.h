// The internal-call members of VexraEngine.SortingLayer: a sorting layer's value from its unique id.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/SpriteBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(SortingLayer, int32_t, GetLayerValueFromID, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
