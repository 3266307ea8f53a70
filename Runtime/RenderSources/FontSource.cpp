/*
 * Builds a font object from numbered text statements and hands it to a serialized-file writer,
 * together with an optional glyph texture and a reference to an optional material.
 * MakeFontFromSource takes out the texture and material statements, since these need path ids, and
 * passes the other lines to ReadFontSource, which fills in the font. Objects given to the writer
 * also go into two file-level lists and stay alive until ReleaseSourceFonts deletes them, so that
 * call belongs after the writer's last use of them.
 */
#include "Runtime/RenderSources/FontSource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace TextRendering
{
namespace
{
// These lists own their objects. An object enters only once nothing more can fail for it; before
// that, the error paths delete it themselves.
std::vector<Font*> s_SourceFonts;
std::vector<Texture2D*> s_SourceTextures;

// The bytes of a file up to 64 MB; false when it cannot be read or is larger.
bool ReadFileBytes(const std::string& path, dynamic_array<uint8_t>& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    out.clear();
    uint8_t buffer[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        // Checked before appending, so exactly 64 MB still passes. On failure the bytes read so
        // far stay in the output.
        if (out.size() + n > (64u << 20))
        {
            ok = false;
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    ok = ok && !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool ParseNumber(const std::string& text, float& out)
{
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    // The number must fill the whole text: "12" passes, while "12px", "12 " with a trailing blank
    // and an empty text fail.
    return end != text.c_str() && *end == 0;
}
}  // namespace

// Applies the statements in order: a repeated family adds a name, other repeats overwrite. It
// stops at the first bad line, leaving the earlier ones applied, so the caller has to discard the
// font on false.
bool ReadFontSource(const std::vector<std::pair<int, std::string>>& lines, Font& font, core::string& error)
{
    FontImpl& impl = font.GetImpl();
    for (const auto& [number, line] : lines)
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        std::string rest;
        // Skips the blanks after the keyword and keeps the remainder whole, so names and paths may
        // contain spaces.
        std::getline(in >> std::ws, rest);
        // The line number is captured by an explicit copy because a structured binding cannot
        // portably be captured by name before C++20.
        auto fail = [&, number = number](const char* why) {
            error = Format("line %d: %s", number, why);
            return false;
        };
        float value = 0.0f;
        // A value out of range fails its condition and falls through to the last branch: "size
        // 600" is reported as a malformed statement.
        if (word == "name")
            font.SetName(rest.c_str());
        else if (word == "size" && ParseNumber(rest, value) && value > 0 && value <= 500)
            font.m_FontSize = static_cast<int32_t>(value);
        else if (word == "dynamic" && rest.empty())
            impl.m_ConvertCase = -2;
        else if (word == "family" && !rest.empty())
            impl.m_FontNames.emplace_back(rest.c_str());
        else if (word == "data")
        {
            if (!ReadFileBytes(rest, impl.m_FontData))
                return fail("the font data file cannot be read");
        }
        else if (word == "ascent" && ParseNumber(rest, value))
            impl.m_Ascent = value;
        else if (word == "descent" && ParseNumber(rest, value))
            impl.m_Descent = value;
        else if (word == "linespacing" && ParseNumber(rest, value))
            font.m_LineSpacing = value;
        else if (word == "rendering" && ParseNumber(rest, value) && value >= 0 && value <= 3)
            impl.m_FontRenderingMode = static_cast<int32_t>(value);
        else
            return fail("unknown or malformed font statement");
    }
    return true;
}

bool MakeFontFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                        SerializedFileWriter& writer, core::string& error)
{
    if (std::strcmp(className, "Font") != 0)
    {
        error = Format("no maker for engine objects of class %s", className);
        return false;
    }
    // "texture <path id> <width>x<height>": the font's glyph texture, an empty Alpha8 texture
    // written beside the font under that path id.
    std::vector<std::pair<int, std::string>> fontLines;
    // Zero means that no such statement was given, which is why both parsers reject an id of 0.
    int64_t texturePathID = 0;
    int64_t materialPathID = 0;
    int width = 0, height = 0;
    for (const auto& entry : lines)
    {
        std::istringstream in(entry.second);
        std::string word;
        in >> word;
        if (word == "material")
        {
            // "material <path id>": the font's default material, an object of this file.
            long long id = 0;
            std::string extra;
            if (!(in >> id) || (in >> extra) || id <= 0 || id == pathID)
            {
                error = Format("line %d: malformed material statement (material <path id>)", entry.first);
                return false;
            }
            materialPathID = id;
            continue;
        }
        if (word != "texture")
        {
            // The original number travels with the line, so errors from ReadFontSource still point
            // into the full source.
            fontLines.push_back(entry);
            continue;
        }
        long long id = 0;
        char times = 0;
        std::string extra;
        // For "texture 5 256x128" this reads 5, 256, 'x' and 128; anything left over is an error.
        if (!(in >> id >> width >> times >> height) || times != 'x' || (in >> extra) || id == 0 || id == pathID ||
            width < 1 || height < 1 || width > 4096 || height > 4096)
        {
            error = Format("line %d: malformed texture statement (texture <path id> <width>x<height>, sides 1..4096)",
                           entry.first);
            return false;
        }
        texturePathID = id;
    }
    Font* font = Object::Produce<Font>(MemLabel::Font);
    font->Reset();
    if (!ReadFontSource(fontLines, *font, error))
    {
        Object::Delete(font);
        return false;
    }
    if (texturePathID != 0)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, -1, 0))
        {
            Object::Delete(texture);
            Object::Delete(font);
            error = "the font texture cannot be made";
            return false;
        }
        texture->SetName("Font Texture");
        if (SharedTextureData* data = texture->GetCPUData())
            std::memset(data->GetData(), 0, data->GetDataSize());
        s_SourceTextures.push_back(texture);
        writer.AddObject(texturePathID, *texture);
        font->m_Texture = PPtr<Texture>::FromInstanceID(texture->GetInstanceID());
    }
    if (materialPathID != 0)
    {
        // No material object is created: a fresh instance id is mapped to the path id, and the
        // font's pointer carries that id.
        const int32_t materialID = Object::GenerateInstanceID();
        writer.MapInstanceID(materialID, 0, materialPathID);
        font->m_DefaultMaterial = PPtr<Object>::FromInstanceID(materialID);
    }
    s_SourceFonts.push_back(font);
    writer.AddObject(pathID, *font);
    return true;
}

void ReleaseSourceFonts()
{
    for (Font* font : s_SourceFonts)
        Object::Delete(font);
    s_SourceFonts.clear();
    for (Texture2D* texture : s_SourceTextures)
    {
        texture->MainThreadCleanup();
        Object::Delete(texture);
    }
    s_SourceTextures.clear();
}
}  // namespace TextRendering
