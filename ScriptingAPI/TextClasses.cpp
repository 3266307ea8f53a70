// The managed logic of the text classes: the font-texture rebuild event, kept in the assembly's
// statics, and the text generator's finalizer (the members that forward to internal calls come
// from the rows: EngineMembers.cpp).
#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
struct FontStatics
{
    cv::Event<void(Font*)> textureRebuilt;
};
FontStatics& Statics() { return cv::Statics<FontStatics>(); }
}  // namespace

void Font::add_textureRebuilt(TextureRebuiltHandler* handler) { Statics().textureRebuilt.Add(handler); }
void Font::remove_textureRebuilt(TextureRebuiltHandler* handler) { Statics().textureRebuilt.Remove(handler); }

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    if (TextureRebuiltHandler* handler = Statics().textureRebuilt.Get())
        handler->Invoke(font);
}

void TextGenerator::Finalize()
{
    // Finalizers run inside the collector's own call: no exception may leave them.
    try
    {
        Dispose_cpp();
    }
    catch (System::Exception*)
    {
        ErrorString("TextGenerator: its native generator could not be released (Dispose_cpp is not registered).");
    }
}
}  // namespace VexraEngine
