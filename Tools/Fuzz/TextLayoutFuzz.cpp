// The rich-text markup parser and the text layout: any bytes as UTF-16 text (with tags) laid out
// with a static font under settings taken from the first bytes (alignment, wrap width, maximum
// height, tab size, rich text, pixel-correct, overflow). Built with -fsanitize=fuzzer
// (VEXRA_FUZZ) it is a libFuzzer target; otherwise its own main runs the files named on its
// command line, then mutations of its seeds.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Lays out arbitrary text with a font made in memory and checks the indices that come out. Start
// builds the font once and it is shared by each later input. Layout takes its settings from an
// eight-byte header and its text from the bytes after it, then runs the generator's steps in
// order. Seed writes that same arrangement, so a change to the header in Layout has to be carried
// over to Seeds.
TextRendering::Font* s_Font = nullptr;

void Start()
{
    if (s_Font != nullptr)
        return;
    StartFuzzMainThread();
    // The font class has to be registered and the types initialised before Produce can make a
    // font.
    TypeRegistryStartup();
    RegisterClass(*GetTypeRegistry(), TextRendering::Font::MakeRegistration(128));
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    s_Font = Object::Produce<TextRendering::Font>(MemLabel::Font);
    s_Font->Reset();
    s_Font->m_FontSize = 12;
    s_Font->m_LineSpacing = 14.0f;
    TextRendering::FontImpl& impl = s_Font->GetImpl();
    impl.m_Ascent = 10.0f;
    impl.m_Descent = -3.0f;
    impl.m_KerningValues = {{'A', 'V', -1.5f}, {'T', 'o', -2.0f}};
    // Covers the printable ASCII codes 32 to 126; other characters have no glyph here. Sizes vary
    // with the code so that neighbours differ: 'A' (65) is 7 wide with an advance of 6 + 65 % 7 =
    // 8, and 'B' (66) is flipped because 66 is a multiple of 11.
    for (uint32_t c = 32; c < 127; ++c)
    {
        TextRendering::CharacterInfo glyph;
        glyph.index = c;
        glyph.vert = Rectf{0.5f, 10.0f, 7.0f + (c % 5), -13.0f};
        // The division c / 16 is meant to drop the remainder, as it gives the row of the glyph:
        // 'A' (65) sits in column 1, row 4, so at 1/16 and 4/8.
        glyph.uv = Rectf{(c % 16) / 16.0f, (c / 16) / 8.0f, 1.0f / 16, -1.0f / 8};
        glyph.advance = 6.0f + (c % 7);
        glyph.flipped = c % 11 == 0;
        impl.m_CharacterRects.push_back(glyph);
    }
    s_Font->AwakeFromLoad(kDidLoadFromDisk);
}

void Layout(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    TextRendering::TextLayoutSettings settings;
    // Input shorter than the header leaves the remaining settings bytes zero and gives an empty
    // text.
    uint8_t header[8] = {};
    for (size_t i = 0; i < sizeof(header) && i < size; ++i)
        header[i] = data[i];
    const size_t skip = size < sizeof(header) ? size : sizeof(header);
    settings.alignment = header[0] % 5;
    // The width runs from -40 (byte 0) to 470 (byte 255), so negative and zero widths occur; a
    // height byte of 0 stands for practically no limit.
    settings.extents = Vector2f(float(header[1]) * 2.0f - 40.0f, header[2] == 0 ? 1e30f : float(header[2]));
    settings.tabSize = header[3] % 9;
    settings.richText = (header[4] & 1) != 0;
    settings.pixelCorrect = (header[4] & 2) != 0;
    settings.keepOverflow = (header[4] & 4) != 0;
    settings.geometryBounds = (header[4] & 8) != 0;
    settings.fontSize = header[5] % 64;
    settings.fontStyle = header[6] % 4;
    // The low two bits and the high four bits of one byte set separate scales: 17 gives 1.5 and
    // 1.25, 255 gives 2.5 and 4.75.
    settings.rasterScale = 1.0f + (header[7] % 4) * 0.5f;
    settings.sizeScale = 1.0f + (header[7] >> 4) * 0.25f;
    std::vector<uint16_t> text;
    for (size_t i = skip; i + 1 < size; i += 2)
        text.push_back(uint16_t(data[i] | (data[i + 1] << 8)));
    // An odd last byte becomes a character of its own, so no input byte is dropped.
    if (size > skip && (size - skip) % 2 == 1)
        text.push_back(data[size - 1]);
    // Four vertices for each UTF-16 unit and four to spare, which also keeps the buffer non-empty
    // for empty text.
    std::vector<TextRendering::UIVertex> vertices(4 * (text.size() + 1));
    TextRendering::TextMeshGenerator generator(text.data(), int32_t(text.size()), s_Font->GetImpl(), settings,
                                               vertices.data(), int32_t(vertices.size()));
    generator.Prepare();
    generator.Generate();
    const Rectf rect = generator.GetTextRect();
    const Vector3f offset = TextRendering::TextMeshGenerator::GetAnchorOffset(Vector2f(100, 50), rect, header[0] % 10,
                                                                              Vector2f(0.5f, 0.5f), true);
    (void)offset;
    // A wrong index would not crash by itself here, as nothing draws the vertices; aborting makes
    // it visible to the fuzzer.
    for (int32_t m = 0; m < generator.GetMaterialCount(); ++m)
        for (uint16_t index : generator.GetIndices(m))
            if (index >= vertices.size())
                std::abort();
}

// Each character gets a zero high byte after it, the little-endian order Layout reads, so the text
// has to be ASCII. The header must have all eight bytes, or the text would be taken for settings.
std::string Seed(const std::vector<uint8_t>& header, const std::string& text)
{
    std::string bytes(header.begin(), header.end());
    for (char c : text)
    {
        bytes.push_back(c);
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<std::string> Seeds()
{
    // The second text contains the pairs "AV" and "To", for which Start defines kerning; the last
    // one closes its tags in crossed order and ends with an unknown tag.
    return {
        Seed({0, 60, 0, 4, 1, 0, 0, 0}, "<b>Bold</b> and <i>italic</i> <color=#ff0000ff>red</color>"),
        Seed({2, 30, 40, 4, 3, 20, 1, 1}, "wrap\tthese words\nacross <size=30>lines</size> AV To"),
        Seed({1, 0, 0, 2, 5, 0, 3, 17}, "<quad material=9 size=20 x=0.1 y=0 width=0.5 height=0.5> after <material=2>m</material>"),
        Seed({4, 90, 10, 0, 13, 63, 2, 255}, "<size=3><b>crossed</size></b><color='navy'>x</color><x=1>"),
    };
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    Layout(data, size);
}

const FuzzTarget kTarget{"text layout", &Run, &Seeds, 1000};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
