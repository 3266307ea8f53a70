// What the immediate-mode GUI's styles need of fonts and laid-out text: the font of an instance
// id, the built-in default font, a font's size and line spacing, a layout's text size, and an
// image's size. Installed while the text module runs.
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture.h"

namespace TextRendering
{
namespace
{
Font* FontOf(int32_t instanceID) { return PPtr<Font>::FromInstanceID(instanceID).GetIfLoaded(); }

Font* DefaultFont()
{
    Font* font = GetBuiltinFont();
    if (font == nullptr)
        ErrorString("Couldn't load default font or font material!");
    return font;
}

bool FontMetrics(Font& font, int32_t& size, float& lineSpacing)
{
    size = font.m_FontSize;
    lineSpacing = font.m_LineSpacing;
    return true;
}

Vector2f TextSize(const TextMeshGeneratorCacheEntry& entry)
{
    return Vector2f(entry.textRect.width, entry.textRect.height);
}

bool ImageSize(int32_t instanceID, Vector2f& size)
{
    Texture* texture = PPtr<Texture>::FromInstanceID(instanceID).GetIfLoaded();
    if (texture == nullptr)
        return false;
    size = Vector2f(static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight()));
    return true;
}
}  // namespace

void InstallGUIStyleText()
{
    GUIStyleResources resources = GetGUIStyleResources();
    resources.getFont = &FontOf;
    resources.getDefaultFont = &DefaultFont;
    resources.getFontMetrics = &FontMetrics;
    resources.getTextSize = &TextSize;
    resources.getImageSize = &ImageSize;
    SetGUIStyleResources(resources);
}

void RemoveGUIStyleText()
{
    GUIStyleResources resources = GetGUIStyleResources();
    resources.getFont = nullptr;
    resources.getDefaultFont = nullptr;
    resources.getFontMetrics = nullptr;
    resources.getTextSize = nullptr;
    resources.getImageSize = nullptr;
    SetGUIStyleResources(resources);
}
}  // namespace TextRendering
