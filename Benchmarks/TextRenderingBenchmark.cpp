// Text costs, each against its peer in the same run: rasterising the 95 printable ASCII glyphs at
// 5 sizes into a dynamic font's texture against FreeType's own FT_Load_Glyph + FT_Render_Glyph
// loop over the same glyphs of the same face; and laying out 1,000 cached GUI strings a frame
// through the laid-out text cache (entries a second).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
constexpr int32_t kSizes[] = {12, 16, 24, 32, 48};
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> FontBytes()
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(kFontPath, "rb"))
    {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

std::vector<uint16_t> Printable()
{
    std::vector<uint16_t> chars;
    for (uint16_t c = 32; c < 127; ++c)
        chars.push_back(c);
    return chars;
}

struct TextWorld
{
    SpyGfxDevice device;
    TextRendering::Font* font = nullptr;
    Texture2D* texture = nullptr;

    TextWorld()
    {
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().npotSupport = 2;
        TypeRegistryStartup();
        RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
        RegisterClass(*GetTypeRegistry(), Texture2D::MakeRegistration(28));
        RegisterClass(*GetTypeRegistry(), Mesh::MakeRegistration(43));
        RegisterClass(*GetTypeRegistry(), TextRendering::Font::MakeRegistration(128));
        InitializeTypes(*GetTypeRegistry());
        CallInitializeClassCallbacks(*GetTypeRegistry());
        Object::InitializeObjectModel();
        SetGfxDevice(&device);
        CreateTextureLookupMap();
        font = Object::Produce<TextRendering::Font>(MemLabel::Font);
        font->Reset();
        font->SetName("Bench");
        font->m_FontSize = 16;
        TextRendering::FontImpl& impl = font->GetImpl();
        impl.m_ConvertCase = -2;
        const std::vector<uint8_t> bytes = FontBytes();
        impl.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
        impl.m_FontNames.assign(1, core::string("DejaVu Sans"));
        texture = Object::Produce<Texture2D>();
        texture->Reset();
        font->m_Texture = PPtr<Texture>::FromInstanceID(texture->GetInstanceID());
        font->AwakeFromLoad(kDidLoadFromDisk);
    }
    ~TextWorld()
    {
        TextRendering::TextMeshGeneratorCache::Flush();
        Object::Delete(font);
        texture->MainThreadCleanup();
        Object::Delete(texture);
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        CallCleanupClassCallbacks(*GetTypeRegistry());
        TypeRegistryCleanup();
    }
};

// Our path: every glyph found, rasterised, packed and uploaded into the font's texture. Emptying
// the texture between iterations (re-creating and clearing it, which the peer has no counterpart
// for and a request that fits never does) is left out of the timing, as the face set-up is on
// both sides.
void BM_RasteriseIntoFontTexture(benchmark::State& state)
{
    TextWorld world;
    const std::vector<uint16_t> chars = Printable();
    TextRendering::FontImpl& impl = world.font->GetImpl();
    for (auto _ : state)
    {
        state.PauseTiming();
        impl.ResetCachedTexture();
        state.ResumeTiming();
        for (int32_t size : kSizes)
            impl.RequestCharactersInTexture(chars.data(), int32_t(chars.size()), size, 0, nullptr, 1.0f);
        benchmark::DoNotOptimize(impl.GetGlyphCache().size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(chars.size()) * 5);
    state.counters["glyphs"] = double(impl.GetGlyphCache().size());
    state.counters["texture"] = double(impl.GetTextureWidth()) * impl.GetTextureHeight();
}
BENCHMARK(BM_RasteriseIntoFontTexture)->Unit(benchmark::kMicrosecond);

// The peer: FreeType's own loop over the same glyphs and sizes of the same face.
void BM_FreeTypeLoadAndRender(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = FontBytes();
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
    const std::vector<uint16_t> chars = Printable();
    for (auto _ : state)
    {
        size_t pixels = 0;
        for (int32_t size : kSizes)
        {
            FT_Set_Char_Size(face, 0, size * 64, 72, 72);
            for (uint16_t c : chars)
            {
                const FT_UInt glyph = FT_Get_Char_Index(face, c);
                if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) != 0)
                    continue;
                if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
                    pixels += size_t(face->glyph->bitmap.width) * face->glyph->bitmap.rows;
            }
        }
        benchmark::DoNotOptimize(pixels);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(chars.size()) * 5);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadAndRender)->Unit(benchmark::kMicrosecond);

// 1,000 different GUI strings drawn every frame, all cached after the first frame.
void BM_CachedGUIStringsPerFrame(benchmark::State& state)
{
    TextWorld world;
    std::vector<std::vector<uint16_t>> strings;
    for (int i = 0; i < 1000; ++i)
    {
        const std::string text = "Label number " + std::to_string(i);
        strings.emplace_back(text.begin(), text.end());
    }
    TextRendering::FontImpl& impl = world.font->GetImpl();
    auto frame = [&] {
        for (const std::vector<uint16_t>& s : strings)
            benchmark::DoNotOptimize(&TextRendering::TextMeshGeneratorCache::Get(
                s.data(), int32_t(s.size()), &impl, 0, 3, false, true, ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 16.0f,
                1.0f, 1.0f, 0));
    };
    frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * int64_t(strings.size()));
}
BENCHMARK(BM_CachedGUIStringsPerFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
