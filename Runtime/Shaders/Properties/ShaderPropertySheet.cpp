/*
 * Gives property names process-wide integer ids and stores property values packed in one byte
 * array. A sheet keeps a small record per id and kind, holding the offset and count of its bytes
 * in m_Values; setters go through AddArrayProperty to get storage, and Find hands back a pointer
 * into it. The name table is shared and locked, while a sheet does no locking of its own.
 */
#include "Runtime/Shaders/Properties/ShaderPropertySheet.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// An id is the name's position in names, so both containers must change together under the mutex.
struct NameTable
{
    std::mutex mutex;
    std::map<std::string, int32_t> ids;
    std::vector<std::string> names;
};

NameTable& Names()
{
    static NameTable* s_Table = new NameTable();   // lives for the process: ids stay valid at exit
    return *s_Table;
}
}  // namespace

namespace ShaderPropertyName
{
int32_t Find(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    NameTable& table = Names();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The current size is the candidate id: the first name gets 0, the next 1. If the name already
    // exists, emplace leaves its id alone and nothing is appended.
    const auto [it, inserted] = table.ids.emplace(name, static_cast<int32_t>(table.names.size()));
    if (inserted)
        table.names.push_back(name);
    return it->second;
}

const char* GetName(int32_t id)
{
    NameTable& table = Names();
    std::lock_guard<std::mutex> lock(table.mutex);
    return id >= 0 && static_cast<size_t>(id) < table.names.size() ? table.names[id].c_str() : "";
}
}  // namespace ShaderPropertyName

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label)
    : ThreadSharedObject(label), m_Properties(label), m_Values(label)
{
}

uint32_t ShaderPropertySheet::ElementSize(int32_t kind)
{
    switch (kind)
    {
        case kShaderPropertyFloat: return 4;
        case kShaderPropertyVector: return 16;
        case kShaderPropertyMatrix: return 64;
        case kShaderPropertyTexture: return sizeof(ShaderTextureValue);
        case kShaderPropertyBuffer: return 8;
        // Zero marks an unknown kind, which AddArrayProperty refuses.
        default: return 0;
    }
}

int32_t ShaderPropertySheet::IndexOf(int32_t id, int32_t kind) const
{
    // At most one record matches, since AddArrayProperty reuses or erases the old one before
    // adding.
    for (size_t i = 0; i < m_Properties.size(); ++i)
    {
        if (m_Properties[i].id == id && m_Properties[i].kind == kind)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void* ShaderPropertySheet::AddArrayProperty(int32_t id, int32_t kind, int32_t count)
{
    if (count < 0 || ElementSize(kind) == 0)
        return nullptr;
    const uint32_t bytes = ElementSize(kind) * static_cast<uint32_t>(count);
    const int32_t index = IndexOf(id, kind);
    if (index >= 0 && m_Properties[index].count == count)
    {
        std::memset(m_Values.data() + m_Properties[index].offset, 0, bytes);
        return m_Values.data() + m_Properties[index].offset;
    }
    if (index >= 0)
        m_Properties.erase(m_Properties.begin() + index);   // its old bytes stay unused until Clear
    // Records hold offsets because growing m_Values can move the bytes. A float, a vector and then
    // a three-float array of another id start at 0, 4 and 20.
    const uint32_t offset = static_cast<uint32_t>(m_Values.size());
    m_Values.resize_initialized(m_Values.size() + bytes, 0);
    m_Properties.push_back(Property{id, kind, offset, count, kShaderPropertySourceValue});
    return m_Values.data() + offset;
}

void ShaderPropertySheet::SetArray(int32_t id, int32_t kind, const void* values, int32_t count, int32_t source)
{
    // This clears or moves storage before the copy, so values must not point into this sheet. With
    // a count of 0, values may be null.
    void* storage = AddArrayProperty(id, kind, count);
    if (storage == nullptr)
        return;
    if (count > 0)
        std::memcpy(storage, values, ElementSize(kind) * static_cast<size_t>(count));
    // Set last because a reused record keeps its former source and a new one starts as a direct
    // value.
    m_Properties[IndexOf(id, kind)].source = source;
}

void ShaderPropertySheet::SetTexture(int32_t id, uint32_t textureID, int32_t dimension, int32_t source)
{
    const ShaderTextureValue value{textureID, dimension};
    SetArray(id, kShaderPropertyTexture, &value, 1, source);
}

bool ShaderPropertySheet::Find(int32_t id, int32_t kind, Value& value) const
{
    const int32_t index = IndexOf(id, kind);
    if (index < 0)
        return false;
    const Property& property = m_Properties[index];
    // Points into the sheet, so it is good only until the next change; on a miss, value is left
    // untouched.
    value.data = m_Values.data() + property.offset;
    value.count = property.count;
    value.source = property.source;
    return true;
}

bool ShaderPropertySheet::Has(int32_t id, int32_t kind) const
{
    return IndexOf(id, kind) >= 0;
}

void ShaderPropertySheet::Clear()
{
    // Both go together, as the offsets mean nothing without the bytes; this also drops the bytes
    // left behind by resized properties.
    m_Properties.clear();
    m_Values.clear();
}
