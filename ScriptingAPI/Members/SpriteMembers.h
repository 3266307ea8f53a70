// The internal-call members of VexraEngine.Sprite: its rectangle, scale and borders, and what it
// draws with (texture, alpha texture, packing, the texture rectangle and its offset).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/SpriteBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STRUCT_GETTER(Sprite, Rectf, rect, "VexraEngine.Rect")
VEXRA_GETTER(Sprite, float, pixelsPerUnit)
VEXRA_GETTER(Sprite, VexraEngine::Texture2D*, texture)
VEXRA_GETTER(Sprite, VexraEngine::Texture2D*, associatedAlphaSplitTexture)
VEXRA_STRUCT_GETTER(Sprite, Rectf, textureRect, "VexraEngine.Rect")
VEXRA_GETTER(Sprite, bool, packed)
VEXRA_STATIC_METHOD(Sprite, Vector2f, Internal_GetTextureRectOffset, (VexraEngine::Sprite*), "(VexraEngine.Sprite,VexraEngine.Vector2&)")
VEXRA_STRUCT_GETTER(Sprite, Vector4f, border, "VexraEngine.Vector4")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
