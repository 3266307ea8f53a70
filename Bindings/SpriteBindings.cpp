// The native side of VexraEngine.Sprite, VexraEngine.SpriteRenderer, VexraEngine.Sprites.DataUtility
// and VexraEngine.SortingLayer. Every instance entry unwraps `this`, and DataUtility its sprite,
// the same way (System.NullReferenceException with an empty message for a null or destroyed one).
// A sprite's fields and render data are read as they are; the texture rectangle and its offset of
// a tight-packed sprite (settings bits 0 and 1 equal to 1) are invalid: reading them logs
// "Sprite is not rectangle-packed. ... is invalid." and gives the stored value.
// A sprite renderer takes its sprite by instance id (0 for none). Sorting-layer values come from
// the tag manager (0 without one).
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
::Sprite& SpriteOf(ScriptingObject* const* wrapper)
{
    return *ScriptingObjectToNative<::Sprite>(wrapper);
}

// The render data of a sprite, after the error naming what is read when its texture rectangle is
// not valid (packed with tight packing): the stored value is still given.
const SpriteRenderData& RectanglePacked(ScriptingObject* const* self, const char* what)
{
    const ::Sprite& sprite = SpriteOf(self);
    const SpriteRenderData& data = sprite.GetRenderData();
    if ((data.settingsRaw & 3u) == 1u)
        ErrorStringObject(Format("Sprite is not rectangle-packed. %s is invalid.", what).c_str(), sprite.GetInstanceID());
    return data;
}
}  // namespace

void Sprite_INTERNAL_get_rect(ScriptingObject* self, Rectf* value) { *value = SpriteOf(&self).GetRect(); }

float Sprite_get_pixelsPerUnit(ScriptingObject* self) { return SpriteOf(&self).GetPixelsToUnits(); }

ScriptingObject* Sprite_get_texture(ScriptingObject* self)
{
    return Scripting::WrapperForObject(SpriteOf(&self).GetRenderData().texture.Get());
}

ScriptingObject* Sprite_get_associatedAlphaSplitTexture(ScriptingObject* self)
{
    return Scripting::WrapperForObject(SpriteOf(&self).GetRenderData().alphaTexture.Get());
}

void Sprite_INTERNAL_get_textureRect(ScriptingObject* self, Rectf* value)
{
    *value = RectanglePacked(&self, "TextureRect").textureRect;
}

int32_t Sprite_get_packed(ScriptingObject* self) { return SpriteOf(&self).GetRenderData().IsPacked() ? 1 : 0; }

void Sprite_Internal_GetTextureRectOffset(ScriptingObject* sprite, Vector2f* value)
{
    *value = RectanglePacked(&sprite, "TextureRectOffset").textureRectOffset;
}

void Sprite_INTERNAL_get_border(ScriptingObject* self, Vector4f* value) { *value = SpriteOf(&self).GetBorder(); }

void SpriteRenderer_SetSprite_INTERNAL(ScriptingObject* self, ScriptingObject* sprite)
{
    ::SpriteRenderer& renderer = *ScriptingObjectToNative<::SpriteRenderer>(&self);
    const ::Sprite* native = NativeOrNull<::Sprite>(sprite);
    renderer.SetSprite(PPtr<::Sprite>::FromInstanceID(native != nullptr ? native->GetInstanceID() : 0));
}

void SpriteRenderer_INTERNAL_get_color(ScriptingObject* self, ColorRGBAf* value)
{
    *value = ScriptingObjectToNative<::SpriteRenderer>(&self)->GetColor();
}

void SpriteRenderer_INTERNAL_set_color(ScriptingObject* self, const ColorRGBAf* value)
{
    ScriptingObjectToNative<::SpriteRenderer>(&self)->SetColor(*value);
}

void DataUtility_INTERNAL_CALL_GetInnerUV(ScriptingObject* sprite, Vector4f* value)
{
    *value = SpriteDataUtility::GetInnerUV(SpriteOf(&sprite));
}

void DataUtility_INTERNAL_CALL_GetOuterUV(ScriptingObject* sprite, Vector4f* value)
{
    *value = SpriteDataUtility::GetOuterUV(SpriteOf(&sprite));
}

void DataUtility_INTERNAL_CALL_GetPadding(ScriptingObject* sprite, Vector4f* value)
{
    *value = SpriteDataUtility::GetPadding(SpriteOf(&sprite));
}

void DataUtility_Internal_GetMinSize(ScriptingObject* sprite, Vector2f* value)
{
    const Vector4f& border = SpriteOf(&sprite).GetBorder();
    *value = Vector2f(border.x + border.z, border.y + border.w);
}

int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
}
