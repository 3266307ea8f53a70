/*
 * Moves material property values between the saved maps, keyed by name id, and a runtime
 * ShaderPropertySheet. One direction pushes saved values into a sheet, the other fills gaps in the
 * maps from a sheet or from another set of maps. Values already in the maps win over incoming
 * ones, so filling twice from the same source changes nothing. The sorted getters copy a map out
 * in name order, since the maps themselves run in id order.
 */
#include "Runtime/Materials/VexraPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

bool CompareFastPropertyNamesByText(int32_t a, int32_t b)
{
    // strcmp orders by byte value, so "_Zoom" comes before "_alpha". Equal names give false, as
    // std::sort requires of a comparison.
    return std::strcmp(ShaderPropertyName::GetName(a), ShaderPropertyName::GetName(b)) < 0;
}

void VexraPropertySheet::AssignDefinedProperties(ShaderPropertySheet& sheet) const
{
    for (const auto& [id, value] : m_Floats)
        if (sheet.FindFloatOffset(id) >= 0)
            sheet.SetFloat(id, value, 0);
    for (const auto& [id, color] : m_Colors)
        if (sheet.FindVectorOffset(id) >= 0)
            sheet.SetVector(id, Vector4f(color.r, color.g, color.b, color.a), 0);
    for (const auto& [id, env] : m_TexEnvs)
    {
        if (sheet.FindProperty(id) < 0)
            continue;
        // The entry is passed on even when no texture is assigned, together with its scale and
        // offset.
        const Texture* texture = env.m_Texture.Get();
        SetTexturePropertyWithScaleOffset(sheet, id, texture, env.m_Scale.x, env.m_Scale.y, env.m_Offset.x,
                                          env.m_Offset.y, false);
    }
}

bool VexraPropertySheet::AddNewProperties(const ShaderPropertySheet& sheet)
{
    bool added = false;
    // Properties of one type sit in one index range that ends where the next type starts. emplace
    // leaves an existing entry alone and reports true only for a new one.
    for (int32_t i = sheet.GetTypeStart(kShaderPropertyFloat); i < sheet.GetTypeStart(kShaderPropertyFloat + 1); ++i)
        added |= m_Floats.emplace(sheet.GetPropertyID(i), sheet.GetFloat(i)).second;
    const int32_t vectorStart = sheet.GetTypeStart(kShaderPropertyVector);
    for (int32_t i = vectorStart; i < sheet.GetTypeStart(kShaderPropertyVector + 1); ++i)
    {
        if ((sheet.GetDescriptor(i) & kShaderPropDerivedFlag) != 0 || m_Colors.count(sheet.GetPropertyID(i)) != 0)
            continue;
        const Vector4f v = sheet.GetVector(i);
        m_Colors.emplace(sheet.GetPropertyID(i), ColorRGBAf(v.x, v.y, v.z, v.w));
        added = true;
    }
    for (int32_t i = sheet.GetTypeStart(kShaderPropertyTexture); i < sheet.GetTypeStart(kShaderPropertyTexture + 1); ++i)
    {
        const int32_t id = sheet.GetPropertyID(i);
        if (m_TexEnvs.count(id) != 0)
            continue;
        VexraTexEnv env;
        const ShaderTextureValue value = sheet.GetTextureValue(sheet.GetValueOffset(i));
        // The stored index counts from the first vector: with vectors starting at 5, index 2 means
        // property 7. A negative index means there is no such vector, and the entry keeps scale 1,
        // 1 and offset 0, 0.
        const int32_t scaleOffset = value.scaleOffsetIndex >= 0 ? vectorStart + value.scaleOffsetIndex : -1;
        if (scaleOffset >= 0 && scaleOffset < sheet.GetTypeStart(kShaderPropertyVector + 1))
        {
            const Vector4f st = sheet.GetVector(scaleOffset);
            env.m_Scale = Vector2f(st.x, st.y);
            env.m_Offset = Vector2f(st.z, st.w);
        }
        // Only scale and offset are taken from the sheet; the new entry's texture reference stays
        // at its default.
        m_TexEnvs.emplace(id, env);
        added = true;
    }
    return added;
}

void VexraPropertySheet::AddMissingFrom(const VexraPropertySheet& other)
{
    // A range insert into a map skips keys that are already present, so no value here is
    // overwritten.
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}

namespace
{
template <class Map, class Entry>
void SortedEntries(const Map& map, std::vector<Entry>& out)
{
    out.clear();
    out.reserve(map.size());
    for (const auto& entry : map)
        out.emplace_back(entry.first, entry.second);
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return CompareFastPropertyNamesByText(a.first, b.first); });
}
}  // namespace

void VexraPropertySheet::GetSortedTexEnvs(std::vector<std::pair<int32_t, VexraTexEnv>>& out) const
{
    SortedEntries(m_TexEnvs, out);
}

void VexraPropertySheet::GetSortedFloats(std::vector<std::pair<int32_t, float>>& out) const
{
    SortedEntries(m_Floats, out);
}

void VexraPropertySheet::GetSortedColors(std::vector<std::pair<int32_t, ColorRGBAf>>& out) const
{
    SortedEntries(m_Colors, out);
}
