/*
 * Turns grid cell kinds into pixels of a texture the view owns. Every drawing call goes through
 * Init first, so drawing works before Awake. Pixel writes become visible with Apply, which the
 * full redraw and the single cell change each call once at their end.
 */
#include "Game/UI/Hub/GeneratedTextureView.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Hub/HubHudRun.h"

namespace Game
{
void GeneratedTextureView::Init()
{
    // The texture doubles as the mark that setup is done.
    if (texture != nullptr)
        return;
    if (auto* renderer = get_gameObject()->GetComponent<VexraEngine::Renderer>())
        material = renderer->get_material();
    texture = cv::New<VexraEngine::Texture2D>();
    texture->Construct(kSize, kSize, 4, true, false);
    texture->set_wrapMode(1);
    texture->set_filterMode(0);
    if (!cv::Ref<VexraEngine::Material>(material).IsNull())
        material->set_mainTexture(texture);
    markColour = ColorRGBAf(1.0f, 0.4f, 0.0f, 1.0f);
    highlightColour = ColorRGBAf(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    emptyColour = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    pixels = cv::Array<ColorRGBAf>::New(kSize * kSize);
}

void GeneratedTextureView::OnDestroy()
{
    if (!cv::Ref<VexraEngine::Texture2D>(texture).IsNull())
        VexraEngine::Object::Destroy(texture);
    texture = nullptr;
}

ColorRGBAf GeneratedTextureView::ColourOf(int32_t kind) const
{
    switch (kind)
    {
        case -1: return ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
        case 1: return ownColour;
        case 2:
        case 5: return markColour;
        case 9: return highlightColour;
        default: return emptyColour;
    }
}

void GeneratedTextureView::Refresh(float r, float g, float b, float a)
{
    Init();
    // Stored before the loop, since ColourOf reads it for kind 1.
    ownColour = ColorRGBAf(r, g, b, a);
    GameSceneManager* flow = GameSceneManager::GetExisting();
    cv::Array<int32_t>* cells = flow != nullptr ? flow->GetCellKinds() : nullptr;
    const bool whole = cells != nullptr && cells->Length() >= kSize * kSize;
    // The grid runs column by column, the pixels row by row: cell (5, 7) is read at 307 and
    // written at 425.
    for (int32_t x = 0; x < kSize; ++x)
        for (int32_t y = 0; y < kSize; ++y)
            (*pixels)[y * kSize + x] = ColourOf(whole ? (*cells)[GameSceneManager::CellIndex(x, y)] : 0);
    texture->SetPixels(pixels, 0);
    texture->Apply(true, false);
}

void GeneratedTextureView::SetCell(int32_t x, int32_t y, int32_t kind)
{
    Init();
    if (x < 0 || x >= kSize || y < 0 || y >= kSize)
        return;
    SetPixelByKind(x, y, kind);
    texture->Apply(true, false);
}

// Neither checks the range nor applies, so a caller can write several pixels and apply once.
void GeneratedTextureView::SetPixelByKind(int32_t x, int32_t y, int32_t kind)
{
    Init();
    texture->SetPixel(x, y, ColourOf(kind));
}

void RegisterHubHudClasses(cv::Image* image)
{
    cv::RegisterClass<GeneratedTextureView>(image);
    cv::RegisterClass<HubHudRun>(image);
}
}  // namespace Game
