/*
 * Stores shader property values in one byte buffer, described by two parallel arrays of name ids
 * and descriptors. Entries are grouped by type: m_TypeStarts[t] to m_TypeStarts[t + 1] bounds type
 * t, and a descriptor packs byte offset, element count and flags. Setters find or add an entry,
 * then copy the bytes in; a texture record also refers to vectors named after it. Adding an entry
 * moves later indices but no byte offsets, so the texture code passes offsets around.
 * DynamicPropertySheet appends values first and sorts their entries in later.
 */
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <xxhash.h>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

namespace
{
// Seeds the first of the chained hashes in ComputeHash. Serialize writes the results out, so
// another seed would no longer match hashes in existing streams.
constexpr uint32_t kNameHashSeed = 0x8F37154Bu;
const Vector4f kDefaultScaleOffset(1, 1, 0, 0);
const Vector4f kDefaultTexelSize(1, 1, 1, 1);
const Vector4f kDefaultDecode(1, 1, 0, 0);
constinit ShaderPropertySheet* gGlobalShaderProperties = nullptr;

bool LinearSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

uint32_t ArraySizeOf(uint32_t descriptor)
{
    return (descriptor >> kShaderPropArraySizeShift) & kShaderPropArraySizeMask;
}

// Converts x, y and z and passes w through, which is treated as alpha and not as a colour channel.
Vector4f ToLinear(const Vector4f& v)
{
    return Vector4f(GammaToLinearSpace(v.x), GammaToLinearSpace(v.y), GammaToLinearSpace(v.z), v.w);
}

Vector4f ToGamma(const Vector4f& v)
{
    return Vector4f(LinearToGammaSpace(v.x), LinearToGammaSpace(v.y), LinearToGammaSpace(v.z), v.w);
}

void WarnArrayMaximum(int32_t id, int32_t count)
{
    WarningString(Format("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                         ShaderPropertyName::GetName(id), count, kShaderPropMaxArraySize)
                      .c_str());
}

// Returns false so that a caller can report the reason and leave in one statement.
bool RefuseStream(size_t length, const char* why)
{
    ErrorString(Format("A property sheet stream of %zu bytes is refused: %s", length, why).c_str());
    return false;
}
}  // namespace

const char* GetTextureDimensionName(int32_t dimension)
{
    // The position is the dimension number: 1 accepts any texture, and 2 is what SetTextureFromId
    // stores. Numbers outside the table read as "NONE".
    static const char* const kNames[] = {"NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray"};
    return dimension >= 0 && dimension < 7 ? kNames[dimension] : "NONE";
}

ShaderPropertySheet* GetGlobalShaderProperties()
{
    return gGlobalShaderProperties;
}

// Keeps the bare pointer: the sheet set before is not released here, and the caller must keep the
// new one alive while it is set.
void SetGlobalShaderProperties(ShaderPropertySheet* sheet)
{
    gGlobalShaderProperties = sheet;
}

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

ColorRGBAf GammaToLinearSpace(const ColorRGBAf& colour)
{
    return ColorRGBAf(GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b), colour.a);
}

// Inverse of GammaToLinearSpace for values from 0 up. Negative inputs become 0, so they do not
// survive a round trip through both functions.
float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label)
    : ThreadSharedObject(label), m_TypeStarts{}, m_Names(label), m_Descriptors(label), m_Buffer(label)
{
    RenewLayoutVersion();
}

ShaderPropertySheet::ShaderPropertySheet(const ShaderPropertySheet& source, MemoryLabel label)
    : ThreadSharedObject(label), m_TypeStarts{}, m_Names(label), m_Descriptors(label), m_Buffer(label)
{
    RenewLayoutVersion();
    CopyFrom(source);
}

namespace
{
size_t RoundUp16(size_t bytes) { return (bytes + 15) & ~size_t(15); }
}  // namespace

// Must match the placement in the block constructor, which rounds each part up to 16 bytes in the
// same way. A sheet with one float and one vector needs 32 for its 20 value bytes, 16 for the
// names and 16 for the descriptors, 64 in all.
size_t ShaderPropertySheet::GetCopyBlockSize() const
{
    return RoundUp16(m_Buffer.size()) + RoundUp16(m_Names.size() * sizeof(int32_t)) +
           RoundUp16(m_Descriptors.size() * sizeof(uint32_t));
}

// Copies the source into a block supplied by the caller and points the three arrays at it. The
// block must hold at least source.GetCopyBlockSize() bytes and stay alive as long as the sheet
// uses it.
ShaderPropertySheet::ShaderPropertySheet(const ShaderPropertySheet& source, MemoryLabel label, void* block)
    : ThreadSharedObject(label), m_TypeStarts{}, m_Names(label), m_Descriptors(label), m_Buffer(label)
{
    // The values first, where the block's alignment serves them; names and descriptors after.
    uint8_t* bytes = static_cast<uint8_t*>(block);
    const size_t valueBytes = source.m_Buffer.size();
    const size_t nameCount = source.m_Names.size();
    const size_t descriptorCount = source.m_Descriptors.size();
    uint8_t* values = bytes;
    int32_t* names = reinterpret_cast<int32_t*>(values + RoundUp16(valueBytes));
    uint32_t* descriptors = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(names) + RoundUp16(nameCount * sizeof(int32_t)));
    // The size checks keep memcpy from being given the data pointer of an empty array.
    if (valueBytes != 0)
        std::memcpy(values, source.m_Buffer.data(), valueBytes);
    if (nameCount != 0)
        std::memcpy(names, source.m_Names.data(), nameCount * sizeof(int32_t));
    if (descriptorCount != 0)
        std::memcpy(descriptors, source.m_Descriptors.data(), descriptorCount * sizeof(uint32_t));
    m_Buffer.assign_external(values, valueBytes);
    m_Names.assign_external(names, nameCount);
    m_Descriptors.assign_external(descriptors, descriptorCount);
    std::memcpy(m_TypeStarts, source.m_TypeStarts, sizeof(m_TypeStarts));
    m_Hash = source.m_Hash;
    m_LayoutHash = source.m_LayoutHash;
    RenewLayoutVersion();
}

// Takes the next number of a counter shared by all sheets, so two sheets do not share a version
// even when one is a copy of the other. Relaxed order is enough because only the number's
// uniqueness matters. Writing a value into an existing entry does not call this, as indices and
// offsets stay as they were.
void ShaderPropertySheet::RenewLayoutVersion()
{
    static std::atomic<uint64_t> s_LastVersion{0};
    m_LayoutVersion = s_LastVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// Bytes of one array element. The 0 for an unknown type doubles as the validity test in SetArray.
uint32_t ShaderPropertySheet::ElementSize(int32_t type)
{
    switch (type)
    {
        case kShaderPropertyFloat: return 4;
        case kShaderPropertyVector: return 16;
        case kShaderPropertyMatrix: return 64;
        case kShaderPropertyTexture: return sizeof(ShaderTextureValue);
        case kShaderPropertyBuffer: return 4;
        default: return 0;
    }
}

// Grows the value buffer by zeroed bytes and returns the offset where they start, or -1 with the
// buffer unchanged when the size limit would be passed. Growing may move the buffer, so pointers
// into it must be fetched again afterwards, while offsets stay valid.
int32_t ShaderPropertySheet::AppendValueBytes(int32_t id, uint32_t bytes)
{
    const size_t offset = m_Buffer.size();
    if (offset + bytes > static_cast<size_t>(kShaderPropMaxBufferSize))
    {
        ErrorString(Format("Property (%s) is refused: its %u bytes would take the property sheet past %d bytes",
                           ShaderPropertyName::GetName(id), bytes, kShaderPropMaxBufferSize)
                        .c_str());
        return -1;
    }
    // Exactly the size needed (a sheet is filled once and then read); 4-byte steps keep values aligned.
    m_Buffer.reserve(offset + bytes);
    m_Buffer.resize_initialized(offset + bytes, 0, true);
    return static_cast<int32_t>(offset);
}

// Adds an entry without looking for an existing one, so callers search first. The value bytes go
// to the end of the buffer, but the entry goes to the end of its type's range. Indices of later
// types therefore move up by one, and an index kept from before the call may now name another
// property.
int32_t ShaderPropertySheet::AddNewProperty(int32_t id, int32_t type, int32_t count)
{
    if (type < 0 || type >= kShaderPropertyTypeCount)
        return -1;
    if (count < 1 || count > kShaderPropMaxArraySize)
    {
        ErrorString(Format("Property (%s) is refused: an array of %d elements (1 to %d are possible)",
                           ShaderPropertyName::GetName(id), count, kShaderPropMaxArraySize)
                        .c_str());
        return -1;
    }
    // Reserved before the entry arrays are touched, so a refusal leaves names, descriptors and
    // type ranges as they were.
    const int32_t offset = AppendValueBytes(id, ElementSize(type) * static_cast<uint32_t>(count));
    if (offset < 0)
        return -1;
    // With starts 0, 2, 3, 3, 3, 3 a new float (type 0) gets index 2, and the starts become 0, 3,
    // 4, 4, 4, 4.
    const int32_t index = m_TypeStarts[type + 1];
    for (int32_t t = type + 1; t <= kShaderPropertyTypeCount; ++t)
        ++m_TypeStarts[t];
    const uint32_t descriptor = static_cast<uint32_t>(offset) | (static_cast<uint32_t>(count) << kShaderPropArraySizeShift);
    // Names and descriptors are parallel arrays, so both inserts must use the same index.
    m_Names.insert(m_Names.begin() + index, id);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    RenewLayoutVersion();
    return index;
}

// Searches just the range of the given type, so one id may exist under several types as separate
// entries. Returns the entry index, or -1 for an absent id or a type out of range.
int32_t ShaderPropertySheet::FindPropertyIndex(int32_t id, int32_t type) const
{
    if (type < 0 || type >= kShaderPropertyTypeCount)
        return -1;
    for (int32_t i = m_TypeStarts[type]; i < m_TypeStarts[type + 1]; ++i)
    {
        if (m_Names[i] == id)
            return i;
    }
    return -1;
}

int32_t ShaderPropertySheet::FindOffset(int32_t id, int32_t type) const
{
    const int32_t index = FindPropertyIndex(id, type);
    return index < 0 ? -1 : GetValueOffset(index);
}

// The count matters only when the entry is added; one that is found keeps its size. The gamma flag
// is set on request but not cleared when a later call omits it, so a property stays a colour once
// marked.
int32_t ShaderPropertySheet::GetOrAddProperty(int32_t id, int32_t type, int32_t count, uint32_t flags)
{
    int32_t index = FindPropertyIndex(id, type);
    if (index < 0)
        index = AddNewProperty(id, type, count);
    if (index >= 0 && (flags & kShaderPropFlagGamma) != 0)
        m_Descriptors[index] |= kShaderPropGammaFlag;
    return index;
}

// Looks through the entries of all types, unlike FindPropertyIndex.
bool ShaderPropertySheet::HasProperty(int32_t id) const
{
    for (size_t i = 0; i < m_Names.size(); ++i)
    {
        if (m_Names[i] == id)
            return true;
    }
    return false;
}

// Takes the first type whose range ends after the index, which steps over empty types: with starts
// 0, 2, 2, 5 index 2 fails 2 < 2 twice, then passes 2 < 5 and is type 2. An index past the last
// entry gives -1.
int32_t ShaderPropertySheet::GetPropertyKind(int32_t index) const
{
    for (int32_t t = 0; t < kShaderPropertyTypeCount; ++t)
    {
        if (index < m_TypeStarts[t + 1])
            return t;
    }
    return -1;
}

// The stored flag decides on conversion, not the flags of this call, so a float once marked as
// gamma is converted even when set without the flag. The buffer then holds the linear value and
// GetFloat converts it back.
int32_t ShaderPropertySheet::SetFloat(int32_t id, float value, uint32_t flags)
{
    const int32_t index = GetOrAddProperty(id, kShaderPropertyFloat, 1, flags);
    if (index < 0)
        return -1;
    if ((m_Descriptors[index] & kShaderPropGammaFlag) != 0 && LinearSpace())
        value = GammaToLinearSpace(value);
    std::memcpy(m_Buffer.data() + GetValueOffset(index), &value, sizeof(value));
    return index;
}

int32_t ShaderPropertySheet::SetVector(int32_t id, const Vector4f& value, uint32_t flags)
{
    const int32_t index = GetOrAddProperty(id, kShaderPropertyVector, 1, flags);
    if (index < 0)
        return -1;
    const Vector4f stored = (m_Descriptors[index] & kShaderPropGammaFlag) != 0 && LinearSpace() ? ToLinear(value) : value;
    std::memcpy(m_Buffer.data() + GetValueOffset(index), &stored, sizeof(stored));
    return index;
}

// Changes one component of a vector and keeps the other three, which come from the stored value
// or, for a new property, from defaultValue. Components run from 0 (x) to 3 (w); others are
// refused before anything is added.
int32_t ShaderPropertySheet::SetVectorComponent(int32_t id, int32_t component, const Vector4f& defaultValue,
                                                uint32_t flags, float value)
{
    if (component < 0 || component > 3)
        return -1;
    Vector4f current = defaultValue;
    // Looked up before GetOrAddProperty, since afterwards a new zeroed entry could not be told
    // from an existing one.
    const int32_t existing = FindPropertyIndex(id, kShaderPropertyVector);
    // The stored components are already in the form the buffer holds, so they are written back
    // without a second conversion.
    if (existing >= 0)
        std::memcpy(&current, m_Buffer.data() + GetValueOffset(existing), sizeof(current));
    else if (component != 3 && (flags & kShaderPropFlagGamma) != 0 && LinearSpace())
        current = ToLinear(defaultValue);
    const int32_t index = GetOrAddProperty(id, kShaderPropertyVector, 1, flags);
    if (index < 0)
        return -1;
    if (component != 3 && (m_Descriptors[index] & kShaderPropGammaFlag) != 0 && LinearSpace())
        value = GammaToLinearSpace(value);
    float components[4] = {current.x, current.y, current.z, current.w};
    components[component] = value;
    std::memcpy(m_Buffer.data() + GetValueOffset(index), components, sizeof(components));
    return index;
}

// The matrix is stored as given: the gamma flag may be recorded, but no conversion is applied.
int32_t ShaderPropertySheet::SetMatrix(int32_t id, const Matrix4x4f& value, uint32_t flags)
{
    const int32_t index = GetOrAddProperty(id, kShaderPropertyMatrix, 1, flags);
    if (index >= 0)
        std::memcpy(m_Buffer.data() + GetValueOffset(index), &value, 64);
    return index;
}

int32_t ShaderPropertySheet::SetBuffer(int32_t id, uint32_t handle, uint32_t flags)
{
    const int32_t index = GetOrAddProperty(id, kShaderPropertyBuffer, 1, flags);
    if (index >= 0)
        std::memcpy(m_Buffer.data() + GetValueOffset(index), &handle, sizeof(handle));
    return index;
}

// Writes count elements from source, or zeros when source is null. An existing array is not
// resized: a longer request is cut to its size, and a shorter one leaves the remaining elements as
// they were. For example, 6 vectors set on an array of 4 give a warning and 4 copied vectors.
// Values are stored without colour conversion.
int32_t ShaderPropertySheet::SetArray(int32_t id, int32_t type, const void* source, int32_t count)
{
    if (count <= 0 || ElementSize(type) == 0)
        return -1;
    // An existing array is compared with the count asked for, so an oversized request on an
    // existing full-size array reports both caps.
    const int32_t requested = count;
    if (count > kShaderPropMaxArraySize)
    {
        WarnArrayMaximum(id, count);
        count = kShaderPropMaxArraySize;
    }
    // Noted before the entry may be added; a new array already cut to the maximum would otherwise
    // also be reported as exceeding a previous size.
    const bool existed = FindPropertyIndex(id, type) >= 0;
    const int32_t index = GetOrAddProperty(id, type, count, 0);
    if (index < 0)
        return -1;
    const int32_t existing = static_cast<int32_t>(ArraySizeOf(m_Descriptors[index]));
    if (existed && existing < requested)
    {
        WarningString(Format("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                             ShaderPropertyName::GetName(id), requested, existing)
                          .c_str());
        count = std::min(count, existing);
    }
    uint8_t* destination = m_Buffer.data() + GetValueOffset(index);
    const size_t bytes = static_cast<size_t>(ElementSize(type)) * static_cast<size_t>(count);
    if (source != nullptr)
        std::memcpy(destination, source, bytes);
    else
        std::memset(destination, 0, bytes);
    return index;
}

// Reserves a zero-filled array if the id has no entry of this type. An existing entry is left
// alone whatever its size, so the count is not guaranteed afterwards.
void ShaderPropertySheet::EnsureArrayProperty(int32_t id, int32_t type, int32_t count)
{
    if (count <= 0 || FindPropertyIndex(id, type) >= 0)
        return;
    if (count > kShaderPropMaxArraySize)
    {
        WarnArrayMaximum(id, count);
        count = kShaderPropMaxArraySize;
    }
    AddNewProperty(id, type, count);
}

// Adds the texture record alone and returns its byte offset, not its entry index. The caller must
// have checked that the id has no texture entry yet, because AddNewProperty does not look for one.
int32_t ShaderPropertySheet::AddTexturePropertyWithoutVectors(int32_t id, int32_t defaultTexture,
                                                              int32_t expectedDimension)
{
    const int32_t index = AddNewProperty(id, kShaderPropertyTexture, 1);
    if (index < 0)
        return -1;
    ShaderTextureValue value;
    value.defaultTexture = defaultTexture;
    value.expectedDimension = expectedDimension;
    const int32_t offset = GetValueOffset(index);
    std::memcpy(m_Buffer.data() + offset, &value, sizeof(value));
    return offset;
}

// Adds the record and then its three vectors with neutral values. Each write may add a vector
// entry, which moves entry indices, but the record's offset remains good throughout. A vector that
// already exists under one of the derived names is taken over and overwritten with the default.
int32_t ShaderPropertySheet::AddTextureProperty(int32_t id, int32_t defaultTexture, int32_t expectedDimension)
{
    const int32_t offset = AddTexturePropertyWithoutVectors(id, defaultTexture, expectedDimension);
    if (offset < 0)
        return -1;
    SetScaleOffsetAt(offset, id, kDefaultScaleOffset);
    SetTexelSizeAt(offset, id, kDefaultTexelSize);
    SetTextureDecodeAt(offset, id, kDefaultDecode);
    return offset;
}

int32_t ShaderPropertySheet::GetOrAddTextureProperty(int32_t id)
{
    const int32_t offset = FindProperty(id);
    return offset >= 0 ? offset : AddTextureProperty(id);
}

// Reports a texture whose dimension the slot's declared one (other than any) refuses; the binding
// is stored all the same.
static void ReportTextureDimensionMismatch(int32_t id, uint32_t textureID, int32_t dimension, int32_t expected)
{
    // Texture 0 with dimension 0 is an unbinding and is not reported; a declared dimension of 1
    // accepts anything.
    if ((textureID != 0 || dimension != 0) && expected != 1 && expected != dimension)
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           GetTextureDimensionName(dimension), GetTextureDimensionName(expected),
                           ShaderPropertyName::GetName(id))
                        .c_str());
}

// The same check and store for a built-in slot, whose values[1] is the declared dimension. That
// and the default in values[3] are left unchanged.
void ShaderPropertySheet::CheckTextureDimension(BuiltinTextureSlot& slot, int32_t id, uint32_t textureID,
                                                int32_t dimension, int32_t extraValue)
{
    ReportTextureDimensionMismatch(id, textureID, dimension, slot.values[1]);
    slot.textureID = textureID;
    slot.values[0] = dimension;
    slot.values[2] = extraValue;
}

void ShaderPropertySheet::CheckTextureDimension(int32_t offset, int32_t id, uint32_t textureID, int32_t dimension,
                                                int32_t extraValue)
{
    // The record is read whole, changed and written back, which preserves its declared dimension,
    // default texture and vector indices.
    ShaderTextureValue value = GetTextureValue(offset);
    ReportTextureDimensionMismatch(id, textureID, dimension, value.expectedDimension);
    value.textureID = textureID;
    value.dimension = dimension;
    value.extraValue = extraValue;
    std::memcpy(m_Buffer.data() + offset, &value, sizeof(value));
}

// A texture not yet in the sheet is added without its vectors and accepts any dimension; the
// vectors follow when one is first written.
void ShaderPropertySheet::SetTextureBinding(int32_t id, uint32_t textureID, int32_t dimension, int32_t extraValue)
{
    int32_t offset = FindProperty(id);
    if (offset < 0)
        offset = AddTexturePropertyWithoutVectors(id, -1, 1);
    if (offset >= 0)
        CheckTextureDimension(offset, id, textureID, dimension, extraValue);
}

// Finds or adds the vector named after the texture, such as "_MainTex" with "_ST" giving
// "_MainTex_ST". The result counts from the start of the vector range, because new floats move
// that start: if vectors start at 3 and the entry is at 5, the result is 2, and after one more
// float 4 + 2 = 6 still finds it. New vectors are added at the end of the range and do not disturb
// earlier positions.
int32_t ShaderPropertySheet::AddDerivedVectorProperty(int32_t id, const char* suffix)
{
    const core::string name = core::string(ShaderPropertyName::GetName(id)) + suffix;
    const int32_t vectorID = ShaderPropertyName::Find(name.c_str());
    const int32_t index = GetOrAddProperty(vectorID, kShaderPropertyVector, 1, 0);
    if (index < 0)
        return -1;
    m_Descriptors[index] |= kShaderPropDerivedFlag;
    return index - m_TypeStarts[kShaderPropertyVector];
}

// Writes one of a texture's vectors, with the member pointer choosing which index field of the
// record is used. An index of -1 means the vector is not linked yet, so it is found or made first
// and the link is saved in the record. If that fails, the value is dropped and the record stays
// unlinked.
void ShaderPropertySheet::SetDerivedVectorAt(int32_t offset, int32_t id, int32_t ShaderTextureValue::*index,
                                             const char* suffix, const Vector4f& value)
{
    ShaderTextureValue record = GetTextureValue(offset);
    if (record.*index == -1)
    {
        const int32_t made = AddDerivedVectorProperty(id, suffix);
        if (made < 0)
            return;
        // The buffer may have moved; the offset has not.
        record = GetTextureValue(offset);
        record.*index = made;
        std::memcpy(m_Buffer.data() + offset, &record, sizeof(record));
    }
    // The position is turned into an entry index at the moment of use, from the current range
    // start. A position past the end of the vector range writes nothing.
    const int32_t at = m_TypeStarts[kShaderPropertyVector] + record.*index;
    if (at < m_TypeStarts[kShaderPropertyVector + 1])
        std::memcpy(m_Buffer.data() + GetValueOffset(at), &value, sizeof(value));
}

void ShaderPropertySheet::SetScaleOffsetAt(int32_t offset, int32_t id, const Vector4f& value)
{
    SetDerivedVectorAt(offset, id, &ShaderTextureValue::scaleOffsetIndex, "_ST", value);
}

void ShaderPropertySheet::SetTexelSizeAt(int32_t offset, int32_t id, const Vector4f& value)
{
    SetDerivedVectorAt(offset, id, &ShaderTextureValue::texelSizeIndex, "_TexelSize", value);
}

void ShaderPropertySheet::SetTextureDecodeAt(int32_t offset, int32_t id, const Vector4f& value)
{
    SetDerivedVectorAt(offset, id, &ShaderTextureValue::decodeIndex, "_HDR", value);
}

// Binds a texture together with its texel size and decode vectors. A null description, or one with
// texture 0, is replaced by a default-constructed one, so all three are reset together. Scale and
// offset do not belong to the texture bound and are left alone.
void ShaderPropertySheet::SetTextureDescriptionAt(int32_t offset, int32_t id, const ShaderTextureDescription* description)
{
    const ShaderTextureDescription none;
    const ShaderTextureDescription& d = description != nullptr && description->textureID != 0 ? *description : none;
    CheckTextureDimension(offset, id, d.textureID, d.dimension, d.extraValue);
    SetTexelSizeAt(offset, id, d.texelSize);
    SetTextureDecodeAt(offset, id, d.decode);
}

void ShaderPropertySheet::SetTextureFromDescription(int32_t id, const ShaderTextureDescription* description)
{
    const int32_t offset = GetOrAddTextureProperty(id);
    if (offset >= 0)
        SetTextureDescriptionAt(offset, id, description);
}

// The texel size vector holds the two texel sizes in x and y and the width and height in z and w.
// Texture 0 discards these values, since SetTextureDescriptionAt then uses its empty description.
void ShaderPropertySheet::SetTextureFromId(int32_t id, uint32_t textureID, int32_t width, int32_t height,
                                           float texelWidth, float texelHeight)
{
    ShaderTextureDescription description;
    description.textureID = textureID;
    description.dimension = 2;
    description.texelSize = Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height));
    SetTextureFromDescription(id, &description);
}

// Snaps values within 1e-6 of the neutral ones, but just in pairs: scale (1.0000005, 1) is stored
// as (1, 1), whereas (1.0000005, 2) is stored as given. The scale pair and the offset pair are
// tested separately.
void ShaderPropertySheet::SetTextureScaleOffsetAt(int32_t offset, int32_t id, float scaleX, float scaleY, float offsetX,
                                                  float offsetY)
{
    constexpr float kSnap = 1e-6f;
    if (std::fabs(scaleX - 1.0f) <= kSnap && std::fabs(scaleY - 1.0f) <= kSnap)
        scaleX = scaleY = 1.0f;
    if (std::fabs(offsetX) <= kSnap && std::fabs(offsetY) <= kSnap)
        offsetX = offsetY = 0.0f;
    SetScaleOffsetAt(offset, id, Vector4f(scaleX, scaleY, offsetX, offsetY));
}

void ShaderPropertySheet::SetTextureScaleOffset(int32_t id, float scaleX, float scaleY, float offsetX, float offsetY)
{
    const int32_t offset = GetOrAddTextureProperty(id);
    if (offset >= 0)
        SetTextureScaleOffsetAt(offset, id, scaleX, scaleY, offsetX, offsetY);
}

// Components 0 to 3 are scale x, scale y, offset x and offset y. The other three are read back
// from the linked vector, and the result goes through the same snapping as a full write.
void ShaderPropertySheet::SetTextureScaleOffsetComponent(int32_t id, int32_t component, float value)
{
    const int32_t offset = GetOrAddTextureProperty(id);
    if (offset < 0 || component < 0 || component > 3)
        return;
    // Used when the record has no scale and offset vector linked; the write at the end then
    // creates it.
    Vector4f current = kDefaultScaleOffset;
    const ShaderTextureValue record = GetTextureValue(offset);
    const int32_t at = m_TypeStarts[kShaderPropertyVector] + record.scaleOffsetIndex;
    if (record.scaleOffsetIndex != -1 && at < m_TypeStarts[kShaderPropertyVector + 1])
        std::memcpy(&current, m_Buffer.data() + GetValueOffset(at), sizeof(current));
    float c[4] = {current.x, current.y, current.z, current.w};
    c[component] = value;
    SetTextureScaleOffsetAt(offset, id, c[0], c[1], c[2], c[3]);
}

void ShaderPropertySheet::CopyVectorPropertyFrom(const ShaderPropertySheet& source, int32_t sourceIndex)
{
    // Read before the entry is added, because adding may move the buffer if source is this same
    // sheet.
    Vector4f value;
    std::memcpy(&value, source.m_Buffer.data() + source.GetValueOffset(sourceIndex), sizeof(value));
    const int32_t vectorID = source.m_Names[sourceIndex];
    // Stored as the source holds it (no colour conversion), flags copied.
    const int32_t index = GetOrAddProperty(vectorID, kShaderPropertyVector, 1, 0);
    if (index < 0)
        return;
    std::memcpy(m_Buffer.data() + GetValueOffset(index), &value, sizeof(value));
    m_Descriptors[index] |= source.m_Descriptors[sourceIndex] & (kShaderPropGammaFlag | kShaderPropDerivedFlag);
}

// Copies the texture record and the vectors linked to it, and does nothing when the source lacks
// the texture. The vectors are found through the source's record but stored here under their own
// name ids.
void ShaderPropertySheet::CopyTexturePropertyFrom(int32_t id, const ShaderPropertySheet& source)
{
    const int32_t sourceOffset = source.FindProperty(id);
    if (sourceOffset < 0)
        return;
    const ShaderTextureValue from = source.GetTextureValue(sourceOffset);
    ShaderTextureValue copy = from;
    copy.scaleOffsetIndex = copy.texelSizeIndex = copy.decodeIndex = -1;
    int32_t offset = FindProperty(id);
    if (offset < 0)
        offset = AddTexturePropertyWithoutVectors(id, -1, 1);
    if (offset < 0)
        return;
    // A record already here keeps the vectors it found.
    const ShaderTextureValue here = GetTextureValue(offset);
    // The source's indices are positions in the source's vector range and could name unrelated
    // vectors in this sheet, so the ones already here are kept.
    copy.scaleOffsetIndex = here.scaleOffsetIndex;
    copy.texelSizeIndex = here.texelSizeIndex;
    copy.decodeIndex = here.decodeIndex;
    std::memcpy(m_Buffer.data() + offset, &copy, sizeof(copy));
    const int32_t vectors = source.m_TypeStarts[kShaderPropertyVector];
    const int32_t vectorEnd = source.m_TypeStarts[kShaderPropertyVector + 1];
    for (const int32_t index : {from.scaleOffsetIndex, from.texelSizeIndex, from.decodeIndex})
        if (index != -1 && vectors + index < vectorEnd)
            CopyVectorPropertyFrom(source, vectors + index);
}

// Unbinds a texture wherever this sheet holds it. The records stay in place with their dimension
// and vectors, so indices, offsets and the layout version remain valid.
void ShaderPropertySheet::ClearTextureReferences(uint32_t textureID)
{
    for (int32_t i = m_TypeStarts[kShaderPropertyTexture]; i < m_TypeStarts[kShaderPropertyTexture + 1]; ++i)
    {
        ShaderTextureValue value = GetTextureValue(GetValueOffset(i));
        if (value.textureID != textureID)
            continue;
        value.textureID = 0;
        std::memcpy(m_Buffer.data() + GetValueOffset(i), &value, sizeof(value));
    }
}

// Replaces the whole record, including its three vector indices, so the indices in value must be
// positions in this sheet's vector range or -1.
void ShaderPropertySheet::SetTextureValue(int32_t id, const ShaderTextureValue& value)
{
    const int32_t offset = GetOrAddTextureProperty(id);
    if (offset >= 0)
        std::memcpy(m_Buffer.data() + offset, &value, sizeof(value));
}

// Takes a byte offset, not an entry index. The record is copied out because the buffer is plain
// bytes; changes to the result must be copied back.
ShaderTextureValue ShaderPropertySheet::GetTextureValue(int32_t offset) const
{
    ShaderTextureValue value;
    std::memcpy(&value, m_Buffer.data() + offset, sizeof(value));
    return value;
}

// Writes the texture id widened to 64 bits and the extra value right behind it, at byte 8. The
// destination must have room for both; the two unnamed parameters have no effect.
void ShaderPropertySheet::ReadTextureValue(const ShaderTextureValue& value, uint32_t, uint16_t, uint8_t* destination)
{
    const uint64_t reference = value.textureID;
    std::memcpy(destination, &reference, sizeof(reference));
    std::memcpy(destination + 8, &value.extraValue, sizeof(value.extraValue));
}

void ShaderPropertySheet::ReadTextureValue(const BuiltinTextureSlot& slot, uint32_t parameter, uint16_t parameter2,
                                           uint8_t* destination)
{
    // A slot holds the binding as (texture, dimension, declared dimension, extra value, default).
    ShaderTextureValue value;
    value.textureID = slot.textureID;
    value.extraValue = slot.values[2];
    ReadTextureValue(value, parameter, parameter2, destination);
}

// Undoes the conversion of SetFloat, so callers see the value in the space they set it in. This
// holds while the active colour space is the same at both calls, as stored values are not
// converted when it changes.
float ShaderPropertySheet::GetFloat(int32_t index) const
{
    float value;
    std::memcpy(&value, m_Buffer.data() + GetValueOffset(index), sizeof(value));
    return (m_Descriptors[index] & kShaderPropGammaFlag) != 0 && LinearSpace() ? LinearToGammaSpace(value) : value;
}

Vector4f ShaderPropertySheet::GetVector(int32_t index) const
{
    Vector4f value;
    std::memcpy(&value, m_Buffer.data() + GetValueOffset(index), sizeof(value));
    return (m_Descriptors[index] & kShaderPropGammaFlag) != 0 && LinearSpace() ? ToGamma(value) : value;
}

Matrix4x4f ShaderPropertySheet::GetMatrix(int32_t index) const
{
    Matrix4x4f value;
    std::memcpy(&value, m_Buffer.data() + GetValueOffset(index), 64);
    return value;
}

// Hands out a pointer into the buffer and no copy, so the result must not be used after the sheet
// has grown, been cleared or been refilled. Here value.index is the byte offset and not the entry
// index. Colours come out as stored, without the conversion back that GetFloat and GetVector make.
bool ShaderPropertySheet::Find(int32_t id, int32_t type, Value& value) const
{
    const int32_t index = FindPropertyIndex(id, type);
    if (index < 0)
        return false;
    value.index = GetValueOffset(index);
    value.data = m_Buffer.data() + value.index;
    value.count = GetPropertyCount(index);
    value.source = kShaderPropertySourceMaterial;
    return true;
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    // Copying from itself would assign the arrays from their own ranges.
    if (&source == this)
        return;
    std::memcpy(m_TypeStarts, source.m_TypeStarts, sizeof(m_TypeStarts));
    m_Names.assign(source.m_Names.begin(), source.m_Names.end());
    m_Descriptors.assign(source.m_Descriptors.begin(), source.m_Descriptors.end());
    m_Buffer.assign(source.m_Buffer.begin(), source.m_Buffer.end());
    // The contents are now the same, so the hashes carry over, while the layout version is taken
    // anew because entries known under the old one may have gone.
    m_Hash = source.m_Hash;
    m_LayoutHash = source.m_LayoutHash;
    RenewLayoutVersion();
}

// Empties the sheet. With keepMemory the arrays are cleared without asking for their memory to be
// freed, which suits a sheet that is filled again soon.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_TypeStarts, 0, sizeof(m_TypeStarts));
    if (keepMemory)
    {
        m_Names.clear();
        m_Descriptors.clear();
        m_Buffer.clear();
    }
    else
    {
        m_Names.clear_dealloc();
        m_Descriptors.clear_dealloc();
        m_Buffer.clear_dealloc();
    }
    m_Hash = 0;
    m_LayoutHash = 0;
    RenewLayoutVersion();
}

void ShaderPropertySheet::Reserve(int32_t propertyCount)
{
    if (propertyCount > 0)
    {
        m_Names.reserve(static_cast<size_t>(propertyCount));
        m_Descriptors.reserve(static_cast<size_t>(propertyCount));
    }
}

// AppendValueBytes reserves just what the next value needs, so reserving the total here spares a
// growth step for each property added.
void ShaderPropertySheet::ReserveBuffer(size_t bytes)
{
    m_Buffer.reserve(bytes);
}

// Chains three hashes, each seeding the next: names, then descriptors, then value bytes. The first
// two make the layout hash, so sheets that differ in values alone share it. Descriptors contain
// offsets, so adding the same properties in another order can change both results. The setters do
// not update the hashes, so this must run after the last change.
void ShaderPropertySheet::ComputeHash()
{
    if (m_Names.empty())
    {
        m_Hash = 0;
        m_LayoutHash = 0;
        return;
    }
    const uint32_t names = XXH32(m_Names.data(), m_Names.size_in_bytes(), kNameHashSeed);
    m_LayoutHash = XXH32(m_Descriptors.data(), m_Descriptors.size_in_bytes(), names);
    m_Hash = XXH32(m_Buffer.data(), m_Buffer.size(), m_LayoutHash);
}

// Writes the 24 bytes of type starts, the names, the descriptors, the value bytes and the two
// hashes. The destination must hold 32 bytes plus 8 per property plus the value buffer: a sheet
// with one float takes 32 + 8 + 4 = 44. The hashes are written as they stand, so ComputeHash
// belongs before this call.
void ShaderPropertySheet::Serialize(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, m_TypeStarts, sizeof(m_TypeStarts));
    out += sizeof(m_TypeStarts);
    std::memcpy(out, m_Names.data(), m_Names.size_in_bytes());
    out += m_Names.size_in_bytes();
    std::memcpy(out, m_Descriptors.data(), m_Descriptors.size_in_bytes());
    out += m_Descriptors.size_in_bytes();
    std::memcpy(out, m_Buffer.data(), m_Buffer.size());
    out += m_Buffer.size();
    std::memcpy(out, &m_Hash, 4);
    std::memcpy(out + 4, &m_LayoutHash, 4);
}

// Checks a stream written by Serialize and then uses it in place, without copying the arrays. The
// memory must stay alive and writable while the sheet uses it, since later setters write into it.
// The sheet is cleared first, so a refused stream leaves it empty.
bool ShaderPropertySheet::Deserialize(void* bytes, size_t length)
{
    Clear(false);
    uint8_t* in = static_cast<uint8_t*>(bytes);
    if (length < 32)
        return RefuseStream(length, "shorter than the 32 bytes of an empty sheet");
    // Names and descriptors are read in place as 32-bit arrays, which need this alignment.
    if ((reinterpret_cast<uintptr_t>(bytes) & 3u) != 0)
        return RefuseStream(length, "not on a 4-byte boundary");
    int32_t starts[kShaderPropertyTypeCount + 1];
    std::memcpy(starts, in, sizeof(starts));
    if (starts[0] != 0)
        return RefuseStream(length, "the first type does not start at 0");
    for (int32_t t = 0; t < kShaderPropertyTypeCount; ++t)
    {
        if (starts[t + 1] < starts[t])
            return RefuseStream(length, "the type ranges are out of order");
    }
    // The starts begin at 0 and do not fall, so the last one is the property count and cannot be
    // negative here.
    const uint64_t count = static_cast<uint32_t>(starts[kShaderPropertyTypeCount]);
    // Dividing the bytes available, not multiplying the count, keeps the subtraction below from
    // wrapping. For 44 bytes (44 - 32) / 8 allows one property, which leaves 4 bytes of values.
    if (count > (length - 32) / 8)
        return RefuseStream(length, "more properties than the bytes hold");
    const size_t bufferSize = length - 32 - 8 * count;
    if (bufferSize > static_cast<size_t>(kShaderPropMaxBufferSize))
        return RefuseStream(length, "a value buffer past 1 MiB");
    int32_t* names = reinterpret_cast<int32_t*>(in + 24);
    uint32_t* descriptors = reinterpret_cast<uint32_t*>(in + 24 + 4 * count);
    for (int32_t t = 0; t < kShaderPropertyTypeCount; ++t)
    {
        for (int32_t i = starts[t]; i < starts[t + 1]; ++i)
        {
            uint32_t descriptor;
            std::memcpy(&descriptor, descriptors + i, 4);
            // Computed in 64 bits so that a large offset and array size cannot wrap past the
            // comparison.
            const uint64_t end = (descriptor & kShaderPropOffsetMask) +
                                 static_cast<uint64_t>(ArraySizeOf(descriptor)) * ElementSize(t);
            if (ArraySizeOf(descriptor) == 0 || end > bufferSize)
                return RefuseStream(length, "a value lies outside the value buffer");
        }
    }
    // Members are filled in after the last check, so no refusal can leave a half-loaded sheet.
    std::memcpy(m_TypeStarts, starts, sizeof(starts));
    m_Names.assign_external(names, static_cast<size_t>(count));
    m_Descriptors.assign_external(descriptors, static_cast<size_t>(count));
    m_Buffer.assign_external(in + 24 + 8 * count, bufferSize);
    std::memcpy(&m_Hash, in + length - 8, 4);
    std::memcpy(&m_LayoutHash, in + length - 4, 4);
    RenewLayoutVersion();
    return true;
}

DynamicPropertySheet::DynamicPropertySheet(MemoryLabel label) : ShaderPropertySheet(label), m_Pending(label) {}

// Puts the value into the buffer at once but holds back its name and descriptor, so lookups do not
// find it before MergePending runs. This avoids shifting the entry arrays for each value. Accepts
// floats, vectors and matrices; value must point to count elements.
bool DynamicPropertySheet::AppendPending(int32_t id, int32_t type, const void* value, int32_t count)
{
    if (type < kShaderPropertyFloat || type > kShaderPropertyMatrix)
        return false;
    if (count < 1 || count > kShaderPropMaxArraySize)
    {
        WarnArrayMaximum(id, count);
        return false;
    }
    const uint32_t bytes = ElementSize(type) * static_cast<uint32_t>(count);
    const int32_t offset = AppendValueBytes(id, bytes);
    if (offset < 0)
        return false;
    std::memcpy(m_Buffer.data() + offset, value, bytes);
    m_Pending.push_back(Pending{type, id, static_cast<uint32_t>(offset) | (static_cast<uint32_t>(count) << kShaderPropArraySizeShift)});
    return true;
}

// Sorts the pending entries into their type ranges in one pass. Existing entries move up to open
// gaps, then the pending ones fill the gaps in the order they were appended. Value bytes do not
// move, and new vectors land behind the old ones, so offsets and the vector positions kept in
// texture records stay right.
void DynamicPropertySheet::MergePending()
{
    if (m_Pending.empty())
        return;
    int32_t added[3] = {0, 0, 0};
    for (const Pending& p : m_Pending)
        ++added[p.type];
    const int32_t oldCount = GetPropertyCount();
    const int32_t total = oldCount + static_cast<int32_t>(m_Pending.size());
    m_Names.resize_uninitialized(static_cast<size_t>(total));
    m_Descriptors.resize_uninitialized(static_cast<size_t>(total));
    // The shift of each type's range: the pending counts of the earlier types among 0-2.
    int32_t shift[kShaderPropertyTypeCount] = {0, added[0], added[0] + added[1], 0, 0};
    shift[3] = shift[4] = added[0] + added[1] + added[2];
    // Goes from the last type and the last entry backwards, because entries move to higher
    // indices; going forwards would overwrite some that have not moved yet.
    for (int32_t t = kShaderPropertyTypeCount - 1; t >= 0; --t)
    {
        if (shift[t] == 0)
            continue;
        for (int32_t i = m_TypeStarts[t + 1] - 1; i >= m_TypeStarts[t]; --i)
        {
            m_Names[i + shift[t]] = m_Names[i];
            m_Descriptors[i + shift[t]] = m_Descriptors[i];
        }
    }
    // Must be worked out before the starts change. With 2 floats and 1 matrix (starts 0, 2, 2, 3,
    // 3, 3) and one float and one vector pending, the shifts are 0, 1, 2, 2, 2. The matrix moves
    // from 2 to 4, the new float goes to 2 and the new vector to 3.
    int32_t next[3];
    for (int32_t t = 0; t < 3; ++t)
        next[t] = m_TypeStarts[t + 1] + shift[t];   // after the moved entries of type t
    // Start t grows by the pending entries of the types before it, which for the example above
    // gives 0, 3, 4, 5, 5, 5. Nothing of types 3 and 4 can be pending, so the last three starts
    // grow by the same amount.
    m_TypeStarts[1] += shift[1];
    m_TypeStarts[2] += shift[2];
    m_TypeStarts[3] += shift[3];
    m_TypeStarts[4] += shift[3];
    m_TypeStarts[5] += shift[3];
    for (const Pending& p : m_Pending)
    {
        m_Names[next[p.type]] = p.id;
        m_Descriptors[next[p.type]] = p.descriptor;
        ++next[p.type];
    }
    m_Pending.clear();
    RenewLayoutVersion();
}
