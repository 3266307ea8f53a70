// The internal-call members of VexraEngine.Sprites.DataUtility: a sprite's texture coordinates
// outside and inside its borders, its padding and the least size its borders need.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/SpriteBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Sprites
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Sprites."
VEXRA_STATIC_INTERNAL_CALL(DataUtility, Vector4f, GetInnerUV, (VexraEngine::Sprite*), "(VexraEngine.Sprite,VexraEngine.Vector4&)")
VEXRA_STATIC_INTERNAL_CALL(DataUtility, Vector4f, GetOuterUV, (VexraEngine::Sprite*), "(VexraEngine.Sprite,VexraEngine.Vector4&)")
VEXRA_STATIC_INTERNAL_CALL(DataUtility, Vector4f, GetPadding, (VexraEngine::Sprite*), "(VexraEngine.Sprite,VexraEngine.Vector4&)")
VEXRA_STATIC_METHOD(DataUtility, Vector2f, Internal_GetMinSize, (VexraEngine::Sprite*), "(VexraEngine.Sprite,VexraEngine.Vector2&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
