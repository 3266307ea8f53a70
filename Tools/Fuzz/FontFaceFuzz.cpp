// Fuzz target of dynamic fonts: the input's first byte picks the font size (bits 0-5) and the
// rendering mode (bits 6-7), the rest is the font file a Font holds as its data. The font is
// awakened as loaded (FreeType opens the face from the bytes, the metrics are read), asked for the
// glyphs of a string in every style and at a second size (each glyph rasterised into the font's
// texture, which grows or rebuilds as needed), and the string laid out with it; then everything is
// destroyed. No installed font is visible: the system lookup sees an empty folder, so only the
// input's face is used.
//
// The seeds are small TrueType fonts written here, table by table (head, hhea, maxp, OS/2, cmap,
// loca, glyf with simple, curved, composite and empty glyphs, hmtx, kern, name, post): regular,
// bold and italic, with short and long glyph offsets.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Kits/CoreText/FontDescriptor.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
SpyGfxDevice* s_Device = nullptr;

void Start()
{
    if (s_Device != nullptr)
        return;
    StartFuzzMainThread();
    char folder[] = "/tmp/vexra-font-fuzz-XXXXXX";
    if (mkdtemp(folder) != nullptr)
    {
        ct::SetFontFolder(folder);
        // The folder goes when the process ends normally (a run's last input, or the replay).
        static std::string s_Folder;
        s_Folder = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_Folder, ignored);
        });
    }
    GetGraphicsCaps().maxTextureSize = 4096;
    GetGraphicsCaps().npotSupport = 2;
    TypeRegistryStartup();
    RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
    RegisterClass(*GetTypeRegistry(), Texture2D::MakeRegistration(28));
    RegisterClass(*GetTypeRegistry(), TextRendering::Font::MakeRegistration(128));
    InitializeTypes(*GetTypeRegistry());
    CallInitializeClassCallbacks(*GetTypeRegistry());
    Object::InitializeObjectModel();
    s_Device = new SpyGfxDevice;
    SetGfxDevice(s_Device);
    CreateTextureLookupMap();
}

const char16_t kText[] = u"Fuzz AVTo fi -\u00e9\u4e00\t<b>x</b>";

void Run(const uint8_t* data, size_t size)
{
    Start();
    if (size == 0)
        return;
    LogCapture quiet;
    TextRendering::Font* font = Object::Produce<TextRendering::Font>(MemLabel::Font);
    font->Reset();
    font->m_FontSize = 1 + (data[0] & 63);
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = -2;   // dynamic: rasterised from the font data
    impl.m_FontNames.assign(1, core::string("Fuzz Sans"));
    impl.m_FontRenderingMode = data[0] >> 6;
    impl.m_FontData.assign(data + 1, data + size);
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    font->m_Texture = PPtr<Texture>::FromInstanceID(texture->GetInstanceID());
    font->AwakeFromLoad(kDidLoadFromDisk);

    const uint16_t* text = reinterpret_cast<const uint16_t*>(kText);
    const int32_t count = int32_t(std::size(kText) - 1);
    for (int32_t style = 0; style < 4; ++style)
        impl.RequestCharactersInTexture(text, count, 0, style, nullptr, 1.0f);
    impl.RequestCharactersInTexture(text, count, 3 * font->m_FontSize, 0, nullptr, 1.5f);
    TextRendering::TextLayoutSettings settings;
    settings.richText = true;
    settings.extents = Vector2f(80.0f, 1e30f);
    std::vector<TextRendering::UIVertex> vertices(4 * (count + 1));
    TextRendering::TextMeshGenerator generator(text, count, impl, settings, vertices.data(), int32_t(vertices.size()));
    generator.Prepare();
    generator.Generate();

    Object::Delete(font);
    texture->MainThreadCleanup();
    Object::Delete(texture);
}

// ---- A small TrueType writer --------------------------------------------------------------------

struct Bytes
{
    std::string out;
    Bytes& U8(uint32_t v)
    {
        out.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Bytes& Text(const std::string& text)
    {
        out += text;
        return *this;
    }
};

// A simple glyph: contours of (x, y, on-curve) points, coordinates stored as words.
struct Point
{
    int16_t x, y;
    bool on;
};
std::string SimpleGlyph(const std::vector<std::vector<Point>>& contours)
{
    int16_t xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
    for (const auto& contour : contours)
        for (const Point& p : contour)
        {
            xMin = std::min(xMin, p.x);
            yMin = std::min(yMin, p.y);
            xMax = std::max(xMax, p.x);
            yMax = std::max(yMax, p.y);
        }
    Bytes b;
    b.U16(uint16_t(contours.size())).U16(uint16_t(xMin)).U16(uint16_t(yMin)).U16(uint16_t(xMax)).U16(uint16_t(yMax));
    int32_t end = -1;
    for (const auto& contour : contours)
    {
        end += int32_t(contour.size());
        b.U16(uint16_t(end));
    }
    b.U16(0);   // no instructions
    for (const auto& contour : contours)
        for (const Point& p : contour)
            b.U8(p.on ? 1 : 0);
    for (const bool vertical : {false, true})
    {
        int16_t last = 0;
        for (const auto& contour : contours)
            for (const Point& p : contour)
            {
                const int16_t value = vertical ? p.y : p.x;
                b.U16(uint16_t(value - last));
                last = value;
            }
    }
    return b.out;
}

// A composite glyph of two components at word offsets.
std::string CompositeGlyph(uint16_t first, uint16_t second)
{
    Bytes b;
    b.U16(0xFFFF).U16(0).U16(0).U16(900).U16(700);
    b.U16(0x0001 | 0x0002 | 0x0020).U16(first).U16(0).U16(0);       // words, xy values, more
    b.U16(0x0001 | 0x0002 | 0x0008).U16(second).U16(400).U16(50).U16(0x2000);   // a scale of 0.5
    return b.out;
}

uint32_t TableChecksum(const std::string& table)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < table.size(); i += 4)
    {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? uint8_t(table[i + k]) : 0);
        sum += word;
    }
    return sum;
}

std::string NameRecordText(const std::string& ascii)
{
    std::string utf16;
    for (char c : ascii)
        utf16 += std::string(1, '\0') + c;
    return utf16;
}

std::string TrueTypeFont(const std::string& family, uint16_t macStyle, bool longOffsets)
{
    // Glyph shapes: 0 .notdef (a box), 1 a square, 2 a curved drop, 3 a triangle with a hole,
    // 4 empty (the space), 5 a composite of 1 and 2.
    const std::vector<std::string> shapes = {
        SimpleGlyph({{{50, 0, true}, {450, 0, true}, {450, 700, true}, {50, 700, true}},
                     {{100, 50, true}, {100, 650, true}, {400, 650, true}, {400, 50, true}}}),
        SimpleGlyph({{{100, 0, true}, {600, 0, true}, {600, 500, true}, {100, 500, true}}}),
        SimpleGlyph({{{300, 0, true}, {550, 0, false}, {550, 350, true}, {300, 750, true}, {50, 350, true}, {50, 0, false}}}),
        SimpleGlyph({{{0, 0, true}, {700, 0, true}, {350, 700, true}}, {{300, 100, true}, {350, 300, true}, {400, 100, true}}}),
        std::string(),
        CompositeGlyph(1, 2),
    };
    // Glyph 0 is .notdef, glyphs 1.. are the characters 0x20 to 0x7E and U+00E9, each one of the shapes.
    const uint16_t characters = 0x7F - 0x20;
    const uint16_t glyphs = 1 + characters + 1;
    std::string glyf, loca;
    std::vector<uint32_t> offsets;
    std::map<size_t, uint32_t> placed;
    for (uint16_t g = 0; g < glyphs; ++g)
    {
        const uint16_t character = g == 0 ? 0 : (g <= characters ? uint16_t(0x1F + g) : 0xE9);
        const size_t shape = g == 0 ? 0 : (character == ' ' ? 4 : 1 + character % 5);
        offsets.push_back(uint32_t(glyf.size()));
        glyf += shapes[shape];
        while (glyf.size() % 4 != 0)
            glyf.push_back('\0');
    }
    offsets.push_back(uint32_t(glyf.size()));
    Bytes locaBytes;
    for (uint32_t offset : offsets)
        longOffsets ? locaBytes.U32(offset) : locaBytes.U16(offset / 2);
    loca = locaBytes.out;

    std::map<std::string, std::string> tables;
    tables["head"] = Bytes()
                         .U32(0x00010000).U32(0x00010000).U32(0).U32(0x5F0F3CF5).U16(0x000B).U16(1000)
                         .U32(0).U32(0).U32(0).U32(0)
                         .U16(0).U16(uint16_t(-200)).U16(1000).U16(900).U16(macStyle).U16(8).U16(2)
                         .U16(longOffsets ? 1 : 0).U16(0).out;
    tables["hhea"] = Bytes()
                         .U32(0x00010000).U16(800).U16(uint16_t(-200)).U16(90).U16(700).U16(0).U16(0).U16(700)
                         .U16(1).U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).U16(glyphs - 2).out;
    tables["maxp"] = Bytes()
                         .U32(0x00010000).U16(glyphs).U16(8).U16(2).U16(10).U16(2).U16(2).U16(0).U16(0).U16(0)
                         .U16(0).U16(64).U16(0).U16(2).U16(1).out;
    Bytes os2;
    os2.U16(1).U16(500).U16(macStyle & 1 ? 700 : 400).U16(5).U16(0);
    for (int i = 0; i < 10; ++i)
        os2.U16(100 + i);
    os2.U16(0);   // family class
    for (int i = 0; i < 10; ++i)
        os2.U8(0);
    os2.U32(1).U32(0).U32(0).U32(0).Text("VXRA").U16(macStyle & 2 ? 0x01 : (macStyle & 1 ? 0x20 : 0x40));
    os2.U16(0x20).U16(0xE9).U16(800).U16(uint16_t(-200)).U16(90).U16(900).U16(200).U32(1).U32(0);
    tables["OS/2"] = os2.out;
    // cmap: one format 4 subtable (Windows, Unicode BMP) of three segments.
    Bytes cmap4;
    const uint16_t segments = 3;
    cmap4.U16(4).U16(16 + 8 * segments).U16(0).U16(segments * 2).U16(4).U16(1).U16(segments * 2 - 4);
    cmap4.U16(0x7E).U16(0xE9).U16(0xFFFF).U16(0);
    cmap4.U16(0x20).U16(0xE9).U16(0xFFFF);
    cmap4.U16(uint16_t(1 - 0x20)).U16(uint16_t(glyphs - 1 - 0xE9)).U16(1);
    cmap4.U16(0).U16(0).U16(0);
    tables["cmap"] = Bytes().U16(0).U16(1).U16(3).U16(1).U32(12).Text(cmap4.out).out;
    tables["loca"] = loca;
    tables["glyf"] = glyf;
    Bytes hmtx;
    for (uint16_t g = 0; g + 2 < glyphs; ++g)
        hmtx.U16(500 + 10 * (g % 7)).U16(50);
    hmtx.U16(50).U16(30);   // the last two glyphs: the last advance, their own side bearings
    tables["hmtx"] = hmtx.out;
    // kern: pairs "AV" and "To" (glyph = character - 0x1F), sorted.
    tables["kern"] = Bytes()
                         .U16(0).U16(1).U16(0).U16(14 + 2 * 6).U16(0x0001).U16(2).U16(12).U16(1).U16(0)
                         .U16('A' - 0x1F).U16('V' - 0x1F).U16(uint16_t(-80))
                         .U16('T' - 0x1F).U16('o' - 0x1F).U16(uint16_t(-60)).out;
    const std::string subfamily = macStyle == 3 ? "Bold Italic" : macStyle == 2 ? "Italic" : macStyle == 1 ? "Bold" : "Regular";
    const std::string names[] = {NameRecordText(family), NameRecordText(subfamily), NameRecordText(family + " " + subfamily)};
    Bytes name;
    name.U16(0).U16(4).U16(6 + 12 * 4);
    uint16_t at = 0;
    for (uint16_t id = 1; id <= 3; ++id)
    {
        name.U16(3).U16(1).U16(0x409).U16(id).U16(uint16_t(names[id - 1].size())).U16(at);
        at += uint16_t(names[id - 1].size());
    }
    name.U16(1).U16(0).U16(0).U16(1).U16(uint16_t(family.size())).U16(at);
    for (const std::string& text : names)
        name.Text(text);
    name.Text(family);
    tables["name"] = name.out;
    tables["post"] = Bytes().U32(0x00030000).U32(macStyle & 2 ? 0xFFF40000u : 0).U16(uint16_t(-100)).U16(50)
                         .U32(0).U32(0).U32(0).U32(0).U32(0).out;

    const uint16_t count = uint16_t(tables.size());
    uint16_t power = 1, log = 0;
    while (power * 2 <= count)
    {
        power *= 2;
        ++log;
    }
    Bytes font;
    font.U32(0x00010000).U16(count).U16(power * 16).U16(log).U16(count * 16 - power * 16);
    uint32_t offset = 12 + 16u * count;
    std::string body;
    for (const auto& [tag, table] : tables)
    {
        font.Text(tag).U32(TableChecksum(table)).U32(offset + uint32_t(body.size())).U32(uint32_t(table.size()));
        body += table;
        while (body.size() % 4 != 0)
            body.push_back('\0');
    }
    return font.out + body;
}

std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    const struct
    {
        uint8_t selector;
        uint16_t macStyle;
        bool longOffsets;
    } kinds[] = {{16, 0, false}, {24 | 0x40, 1, true}, {11 | 0x80, 2, false}, {40 | 0xC0, 3, true}};
    for (const auto& kind : kinds)
        seeds.push_back(std::string(1, char(kind.selector)) + TrueTypeFont("Fuzz Sans", kind.macStyle, kind.longOffsets));
    return seeds;
}

const FuzzTarget kTarget{"font face", &Run, &Seeds, 300, &MutateAfterSelector};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
