#pragma once
// The text rendering module: publishes the ITextRendering interface while it runs, collects the
// laid-out text cache once a frame and resets every font texture when a new graphics device was
// created (its textures' contents are gone).
//
//     TextRenderingModuleInitialize();   // module start (the player's module list)
//     TextRenderingFrameCleanup();       // once a frame
//     TextRenderingModuleCleanup();      // module stop
#include "Runtime/IMGUI/ITextRendering.h"

namespace TextRendering
{
class TextRenderingModule final : public ITextRendering
{
public:
    TextMeshGeneratorCacheEntry& GetGenerator(const uint16_t* text, int32_t length, Font& font, int32_t anchor,
                                              int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                              int32_t fontSize, float wrapWidth, float tabSize, float lineSpacing,
                                              float sizeScale, int32_t fontStyle) override;
    Vector2f GetCursorPosition(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, int32_t characterIndex) override;
    int32_t GetCursorIndex(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, const Vector2f& point) override;
    void Flush() override;
    int32_t GetCharacterIndexAtWidth(Font& font, const uint16_t* text, int32_t length, int32_t size, int32_t style,
                                     float width) override;
};

// The module's start and stop also install and remove what GUI styles use of fonts and layouts
// (GUIStyleText.cpp).
void TextRenderingModuleInitialize();
void TextRenderingModuleCleanup();
void InstallGUIStyleText();
void RemoveGUIStyleText();
// The once-a-frame collection of layouts unused for more than five frames (nothing while the module
// is stopped).
void TextRenderingFrameCleanup();
}  // namespace TextRendering
