/*
 * Forwards the text interface to the layout cache and the fonts, and ties the cache's lifetime to
 * engine events. Start-up publishes the module object and registers the callbacks, and shutdown
 * undoes both before it empties the cache. The published interface pointer doubles as the running
 * flag, which start-up, shutdown and the frame collection test first.
 */
#include "Runtime/TextRendering/TextRenderingModule.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"

namespace TextRendering
{
// The font comes in as a reference, so the cache's fallback to the built-in font is not used on
// this path. The returned entry belongs to the cache and must not be deleted by the caller.
TextMeshGeneratorCacheEntry& TextRenderingModule::GetGenerator(const uint16_t* text, int32_t length, Font& font,
                                                               int32_t anchor, int32_t alignment, bool richText,
                                                               bool pixelCorrect, ColorRGBA32 color, int32_t fontSize,
                                                               float wrapWidth, float tabSize, float lineSpacing,
                                                               float sizeScale, int32_t fontStyle)
{
    return TextMeshGeneratorCache::Get(text, length, &font.GetImpl(), anchor, alignment, richText, pixelCorrect, color,
                                       fontSize, wrapWidth, tabSize, lineSpacing, sizeScale, fontStyle);
}

Vector2f TextRenderingModule::GetCursorPosition(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, int32_t index)
{
    return TextMeshGeneratorCacheEntry::GetCursorPosition(entry, rect, index);
}

int32_t TextRenderingModule::GetCursorIndex(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, const Vector2f& point)
{
    return TextMeshGeneratorCacheEntry::GetCursorIndex(entry, rect, point);
}

void TextRenderingModule::Flush()
{
    TextMeshGeneratorCache::Flush();
}

int32_t TextRenderingModule::GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size,
                                                      int32_t style, float width)
{
    return font.GetImpl().GetCharacterIndexAtWidth(text, length, size, style, width);
}

namespace
{
// A completed scene load and any graphics device event leave no generator of the old state.
void ClearCacheOnSceneLoad() { TextMeshGeneratorCache::Flush(); }
// The event code is ignored: whichever event arrives, entries obtained before it are gone
// afterwards.
void ClearCacheOnDeviceEvent(int32_t) { TextMeshGeneratorCache::Flush(); }
}  // namespace

void TextRenderingModuleInitialize()
{
    // A second start would otherwise replace the published object and register the callbacks
    // again.
    if (GetITextRendering() != nullptr)
        return;
    SetITextRendering(VEXRA_NEW(TextRenderingModule, MemLabel::Font)());
    InstallGUIStyleText();
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.graphicsDeviceCreated.Register(&ResetAllFontTextures);
    callbacks.levelLoaded.Register(&ClearCacheOnSceneLoad);
    callbacks.graphicsDeviceEvent.Register(&ClearCacheOnDeviceEvent);
}

void TextRenderingModuleCleanup()
{
    ITextRendering* module = GetITextRendering();
    if (module == nullptr)
        return;
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    // These must name the same functions that were registered at start-up.
    callbacks.graphicsDeviceCreated.Unregister(&ResetAllFontTextures);
    callbacks.levelLoaded.Unregister(&ClearCacheOnSceneLoad);
    callbacks.graphicsDeviceEvent.Unregister(&ClearCacheOnDeviceEvent);
    RemoveGUIStyleText();
    // Unpublished before the delete, so GetITextRendering cannot return the freed object.
    SetITextRendering(nullptr);
    VEXRA_DELETE(static_cast<TextRenderingModule*>(module), MemLabel::Font);
    // Also frees the list and the shared empty entry, which the per-frame collection leaves in
    // place.
    TextMeshGeneratorCache::Flush();
}

void TextRenderingFrameCleanup()
{
    if (GetITextRendering() != nullptr)
        TextMeshGeneratorCache::GarbageCollect();
}
}  // namespace TextRendering
