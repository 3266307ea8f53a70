// The internal-call members of VexraEngine.SpriteRenderer: the sprite it draws and its colour.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/SpriteBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(SpriteRenderer, void, SetSprite_INTERNAL, (VexraEngine::Sprite*), "(VexraEngine.Sprite)")
VEXRA_STRUCT_PROPERTY(SpriteRenderer, ColorRGBAf, color, "VexraEngine.Color")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
