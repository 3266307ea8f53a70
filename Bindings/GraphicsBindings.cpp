// The native side of VexraEngine.Graphics: the texture copies. A null or destroyed texture is
// passed on as null, so that the copy reports it in its own words instead of raising.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Textures/CopyTexture.h"
#include "Runtime/Textures/Texture.h"

namespace
{
Texture* TextureOf(ScriptingObject* wrapper)
{
    Object* object = static_cast<Object*>(Scripting::NativePointerOfWrapper(wrapper));
    return object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
}
}  // namespace

void Graphics_CopyTexture_Whole(ScriptingObject* source, ScriptingObject* destination)
{
    Graphics::CopyTexture(TextureOf(source), TextureOf(destination));
}

void Graphics_CopyTexture_Element(ScriptingObject* source, int32_t sourceElement, ScriptingObject* destination,
                                  int32_t destinationElement)
{
    Graphics::CopyTexture(TextureOf(source), sourceElement, TextureOf(destination), destinationElement);
}

void Graphics_CopyTexture_Mip(ScriptingObject* source, int32_t sourceElement, int32_t sourceMip,
                              ScriptingObject* destination, int32_t destinationElement, int32_t destinationMip)
{
    Graphics::CopyTexture(TextureOf(source), sourceElement, sourceMip, TextureOf(destination), destinationElement,
                          destinationMip);
}

void Graphics_CopyTexture_Region(ScriptingObject* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                 int32_t sourceY, int32_t width, int32_t height, ScriptingObject* destination,
                                 int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                 int32_t destinationY)
{
    Graphics::CopyTexture(TextureOf(source), sourceElement, sourceMip, sourceX, sourceY, width, height,
                          TextureOf(destination), destinationElement, destinationMip, destinationX, destinationY);
}
