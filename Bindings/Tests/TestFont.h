#pragma once
// The bindings tests' dynamic font: DejaVu Sans at size 16 with a texture of its own, awakened as
// loaded. The font and its texture are appended to `made` for the test to destroy.
#include <cstdio>
#include <vector>

#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"

namespace testfont
{
inline dynamic_array<uint8_t> ReadDejaVuSans()
{
    dynamic_array<uint8_t> bytes(MemLabel::Font);
    if (FILE* f = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb"))
    {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

inline TextRendering::Font* MakeFont(std::vector<int32_t>& made)
{
    TextRendering::Font* font = Object::Produce<TextRendering::Font>(MemLabel::Font);
    font->Reset();
    font->SetName("TestFont");
    font->m_FontSize = 16;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = -2;
    impl.m_FontNames.assign(1, core::string("DejaVu Sans"));
    impl.m_FontData = ReadDejaVuSans();
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    made.push_back(texture->GetInstanceID());
    font->m_Texture = PPtr<Texture>::FromInstanceID(texture->GetInstanceID());
    made.push_back(font->GetInstanceID());
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}
}  // namespace testfont
