#pragma once
// Property sheets: the typed shader values (floats, vectors, matrices, textures and buffers, single
// or arrays) keyed by FastPropertyName ids that materials, shaders, the global state, property
// blocks, command buffers and the render loop hand to passes.
//
//     ShaderPropertySheet* sheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::Material)(MemLabel::Material);
//     sheet->SetVector(colorID, Vector4f(1, 0, 0, 1), kShaderPropFlagGamma);   // a colour
//     const int32_t at = sheet->FindVectorOffset(colorID);                       // -1 when absent
//     sheet->Release();
//
// Layout (the threaded device copies it byte for byte, see Serialize): properties are grouped by
// type; type t holds the indices [start(t), start(t + 1)); a name and a descriptor word per
// property (offset in bits 0-19, array size in bits 20-29, gamma and derived flags in 30 and 31);
// all values in one byte buffer in order of addition (an offset never changes once given). A
// property that would take the buffer past 1 MiB, or an array past 1023 elements, is refused with
// an error (the 20-bit offsets and 10-bit sizes could not hold it).
//
// Sharing: reference counted through ThreadSharedObject; one thread builds and changes a sheet, the
// others only read one that nobody changes any more (a writer copies it first).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

struct BuiltinTextureSlot;

enum ShaderPropertyType : int32_t
{
    kShaderPropertyFloat = 0,
    kShaderPropertyVector,
    kShaderPropertyMatrix,
    kShaderPropertyTexture,
    kShaderPropertyBuffer,
    kShaderPropertyTypeCount,
};

// Where a looked-up value came from (ShaderPropertyLookup.h): the first sheet searched (the
// material's or the only one), the global sheet, the device's built-in values, no property (id -1)
// or not found (a default).
enum ShaderPropertySource : int32_t
{
    kShaderPropertySourceMaterial = 0,
    kShaderPropertySourceGlobal = 1,
    kShaderPropertySourceBuiltin = 2,
    kShaderPropertySourceNoProperty = 3,
    kShaderPropertySourceNotFound = 4,
};

// Setter flags: bit 0 marks the value as a colour given in gamma space.
enum : uint32_t
{
    kShaderPropFlagGamma = 1u,
};

// Descriptor word.
enum : uint32_t
{
    kShaderPropOffsetMask = 0xFFFFFu,
    kShaderPropArraySizeShift = 20,
    kShaderPropArraySizeMask = 0x3FFu,
    kShaderPropGammaFlag = 1u << 30,
    kShaderPropDerivedFlag = 1u << 31,
};
inline constexpr int32_t kShaderPropMaxArraySize = 1023;
inline constexpr int32_t kShaderPropMaxBufferSize = 0xFFFFF;   // the bytes 20-bit offsets reach

// The value of a texture property: eight 32-bit fields.
struct ShaderTextureValue
{
    uint32_t textureID = 0;           // device texture id; 0 = none
    int32_t dimension = 0;            // of the bound texture
    int32_t expectedDimension = 1;    // the shader's declared dimension; 1 = any
    int32_t extraValue = 0;           // a value the texture reports for binding
    int32_t defaultTexture = -1;      // FastPropertyName of the texture used when none is bound
    int32_t scaleOffsetIndex = -1;    // "_ST" vector, relative to the vector range; -1 = not made
    int32_t texelSizeIndex = -1;      // "_TexelSize" vector
    int32_t decodeIndex = -1;         // "_HDR" vector
};
static_assert(sizeof(ShaderTextureValue) == 32, "the texture value record is 32 bytes");

// What a texture property is set from: the binding and the "_TexelSize" and "_HDR" vectors.
struct ShaderTextureDescription
{
    uint32_t textureID = 0;
    int32_t dimension = 0;
    int32_t extraValue = 0;
    Vector4f texelSize = Vector4f(1, 1, 1, 1);
    Vector4f decode = Vector4f(1, 1, 0, 0);
};

// The dimension's text in messages: "NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray".
const char* GetTextureDimensionName(int32_t dimension);

// The colour-space conversions of one channel (not exact inverses: negatives come back as 0).
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
// A colour authored in gamma space in linear space: red, green and blue converted, alpha kept.
ColorRGBAf GammaToLinearSpace(const ColorRGBAf& colour);

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    // One property found by Find: count elements of the type's size at data.
    struct Value
    {
        const void* data = nullptr;
        int32_t count = 0;
        int32_t index = -1;   // the value's offset in its sheet, or the built-in index
        int32_t source = kShaderPropertySourceMaterial;
    };

    explicit ShaderPropertySheet(MemoryLabel label = MemLabel::Material);
    ShaderPropertySheet(const ShaderPropertySheet& source, MemoryLabel label);
    // A copy of source whose three arrays are views into block (GetCopyBlockSize() bytes, 16-byte
    // aligned), which the caller keeps alive as long as the sheet: one allocation for a whole copy.
    // An array that grows later moves into storage of its own; the block is never freed here.
    ShaderPropertySheet(const ShaderPropertySheet& source, MemoryLabel label, void* block);
    ~ShaderPropertySheet() override;
    // The bytes the block of a copy of this sheet needs (a multiple of 16).
    size_t GetCopyBlockSize() const;
    virtual bool HasDynamicContent() const { return false; }

    // Bytes of one element: 4, 16, 64, 32 (texture record) and 4 (buffer handle); 0 for no type.
    static uint32_t ElementSize(int32_t type);

    // Adds a property at the end of its type's range (count elements, zeroed); -1 with an error
    // when the count is outside 1..1023 or the values would pass the buffer's 1 MiB.
    int32_t AddNewProperty(int32_t id, int32_t type, int32_t count);
    int32_t FindPropertyIndex(int32_t id, int32_t type) const;
    // The existing property (whatever its size) or a new one; with the gamma flag marks it.
    int32_t GetOrAddProperty(int32_t id, int32_t type, int32_t count, uint32_t flags);
    int32_t FindFloatOffset(int32_t id) const { return FindOffset(id, kShaderPropertyFloat); }
    int32_t FindVectorOffset(int32_t id) const { return FindOffset(id, kShaderPropertyVector); }
    int32_t FindMatrixOffset(int32_t id) const { return FindOffset(id, kShaderPropertyMatrix); }
    int32_t FindBufferOffset(int32_t id) const { return FindOffset(id, kShaderPropertyBuffer); }
    // The texture property's value offset.
    int32_t FindProperty(int32_t id) const { return FindOffset(id, kShaderPropertyTexture); }
    bool HasProperty(int32_t id) const;

    // Setters answer the property's index (-1 when refused). Gamma-flagged values are stored in
    // linear space when the project renders in linear space and read back as given.
    int32_t SetFloat(int32_t id, float value, uint32_t flags = 0);
    int32_t SetVector(int32_t id, const Vector4f& value, uint32_t flags = 0);
    int32_t SetVectorComponent(int32_t id, int32_t component, const Vector4f& defaultValue, uint32_t flags, float value);
    int32_t SetMatrix(int32_t id, const Matrix4x4f& value, uint32_t flags = 0);
    int32_t SetBuffer(int32_t id, uint32_t handle, uint32_t flags = 0);
    // Writes count elements (zeros without source) into the array, capped at 1023 and at the size
    // the array was made with (each cap with its warning); -1 for count 0.
    int32_t SetArray(int32_t id, int32_t type, const void* source, int32_t count);
    void EnsureArrayProperty(int32_t id, int32_t type, int32_t count);

    // Texture properties. A texture property's record names the texture by device id; beside it
    // live three derived vectors named by the property's name and "_ST" (scale, offset), by
    // "_TexelSize" (texel size, size) and by "_HDR" (decode values), whose positions in the
    // vector range the record caches (they stay valid when other types are added).
    //
    // The value offset of the record, added with the default (a default texture's name id and the
    // declared dimension) when absent; adding also makes the three vectors (1, 1, 0, 0),
    // (1, 1, 1, 1) and (1, 1, 0, 0).
    int32_t AddTextureProperty(int32_t id, int32_t defaultTexture = -1, int32_t expectedDimension = 1);
    int32_t GetOrAddTextureProperty(int32_t id);
    // Binding only (no derived vector made or written): a missing property is added without its
    // vectors.
    void SetTextureBinding(int32_t id, uint32_t textureID, int32_t dimension, int32_t extraValue = 0);
    void SetTexture(int32_t id, uint32_t textureID, int32_t dimension) { SetTextureBinding(id, textureID, dimension); }
    // Binding and the "_TexelSize" and "_HDR" vectors from the description; none (or texture id
    // 0) binds nothing and writes the defaults.
    void SetTextureFromDescription(int32_t id, const ShaderTextureDescription* description);
    // The record at the offset set from a description (null: none); the "_ST" vector untouched.
    void SetTextureDescriptionAt(int32_t offset, int32_t id, const ShaderTextureDescription* description);
    // A raw 2D texture id with its size and texel size; 0 binds nothing.
    void SetTextureFromId(int32_t id, uint32_t textureID, int32_t width, int32_t height, float texelWidth,
                          float texelHeight);
    // Scale and offset as the "_ST" vector; values within 1e-6 of (1, 1) and (0, 0) become exact.
    void SetTextureScaleOffset(int32_t id, float scaleX, float scaleY, float offsetX, float offsetY);
    void SetTextureScaleOffsetAt(int32_t offset, int32_t id, float scaleX, float scaleY, float offsetX, float offsetY);
    // One component (0-3) of the "_ST" vector, from (1, 1, 0, 0) when it has none yet.
    void SetTextureScaleOffsetComponent(int32_t id, int32_t component, float value);
    void SetTextureValue(int32_t id, const ShaderTextureValue& value);
    ShaderTextureValue GetTextureValue(int32_t offset) const;
    // The 12 bytes a recorded texture value is patched with: the 64-bit texture reference (the
    // bound texture's device id) and the 32-bit value it reports for binding. The two parameters
    // are the recording's; this form reads neither (the texture objects that would use them
    // are not built yet).
    static void ReadTextureValue(const ShaderTextureValue& value, uint32_t parameter, uint16_t parameter2,
                                 uint8_t* destination);
    void ReadTextureValue(int32_t offset, uint32_t parameter, uint16_t parameter2, uint8_t* destination) const
    {
        ReadTextureValue(GetTextureValue(offset), parameter, parameter2, destination);
    }
    // The same for one of the device's built-in texture slots.
    static void ReadTextureValue(const BuiltinTextureSlot& slot, uint32_t parameter, uint16_t parameter2,
                                 uint8_t* destination);
    // Stores the binding; reports "Error assigning %s texture to %s texture property '%s':
    // Dimensions must match" when a texture or dimension is given and the declared dimension
    // (other than any) differs.
    void CheckTextureDimension(int32_t offset, int32_t id, uint32_t textureID, int32_t dimension, int32_t extraValue);
    // The same for one of the device's built-in texture slots (id: the slot's property name).
    static void CheckTextureDimension(BuiltinTextureSlot& slot, int32_t id, uint32_t textureID, int32_t dimension,
                                      int32_t extraValue);
    // The derived vectors of the record at the offset (made on first use).
    void SetScaleOffsetAt(int32_t offset, int32_t id, const Vector4f& value);
    void SetTexelSizeAt(int32_t offset, int32_t id, const Vector4f& value);
    void SetTextureDecodeAt(int32_t offset, int32_t id, const Vector4f& value);
    // The vector named by the texture property's name and the suffix (found or added), marked
    // derived; its position in the vector range.
    int32_t AddDerivedVectorProperty(int32_t id, const char* suffix);
    // The source's texture property and its derived vectors (the caller knows the source has it).
    void CopyTexturePropertyFrom(int32_t id, const ShaderPropertySheet& source);
    // The source's vector at that index, with its gamma and derived flags.
    void CopyVectorPropertyFrom(const ShaderPropertySheet& source, int32_t sourceIndex);
    // Every texture property bound to the texture id binds none afterwards.
    void ClearTextureReferences(uint32_t textureID);

    // Values by index, as the user gave them (gamma space for gamma-flagged properties).
    float GetFloat(int32_t index) const;
    Vector4f GetVector(int32_t index) const;
    Matrix4x4f GetMatrix(int32_t index) const;

    // The property of that id and type; false when absent.
    bool Find(int32_t id, int32_t type, Value& value) const;
    bool Has(int32_t id, int32_t type) const { return FindPropertyIndex(id, type) >= 0; }

    // Index-wise access.
    int32_t GetPropertyCount() const { return m_TypeStarts[kShaderPropertyTypeCount]; }
    int32_t GetTypeStart(int32_t type) const { return m_TypeStarts[type]; }
    int32_t GetPropertyID(int32_t index) const { return m_Names[index]; }
    int32_t GetPropertyKind(int32_t index) const;
    uint32_t GetDescriptor(int32_t index) const { return m_Descriptors[index]; }
    void SetDescriptorFlags(int32_t index, uint32_t flags) { m_Descriptors[index] |= flags; }
    int32_t GetPropertyCount(int32_t index) const
    {
        return static_cast<int32_t>((m_Descriptors[index] >> kShaderPropArraySizeShift) & kShaderPropArraySizeMask);
    }
    int32_t GetValueOffset(int32_t index) const { return static_cast<int32_t>(m_Descriptors[index] & kShaderPropOffsetMask); }
    const uint8_t* GetValueData(int32_t offset) const { return m_Buffer.data() + offset; }
    uint8_t* GetValueData(int32_t offset) { return m_Buffer.data() + offset; }
    size_t GetBufferSize() const { return m_Buffer.size(); }

    void CopyFrom(const ShaderPropertySheet& source);
    void Clear(bool keepMemory = true);
    void Reserve(int32_t propertyCount);
    void ReserveBuffer(size_t bytes);

    // With no properties both hashes are 0; else xxHash32 of the names (seed 0x8F37154B) seeds the
    // layout hash over the descriptors, which seeds the content hash over the values.
    void ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    // A number given anew whenever the layout changes (a property added, the sheet cleared, copied,
    // received or its pending values merged), never the same for two sheets or two layouts (0 for
    // none): readers that keep property indices keep them against it. Flags and values may change
    // under one number.
    uint64_t GetLayoutVersion() const { return m_LayoutVersion; }

    // The command-stream form, little-endian: six starts, names, descriptors, values, content hash,
    // layout hash (32 + 8 * properties + value bytes).
    size_t GetSerializedSize() const { return 32 + 8 * m_Names.size() + m_Buffer.size(); }
    void Serialize(void* destination) const;
    // Refers to the received bytes in place (they must outlive the sheet's use, and are copied
    // before they would grow). False with an error, and the sheet emptied, when the stream is not
    // a sheet's: too short, starts out of order, a count past the bytes, a value past the buffer.
    bool Deserialize(void* bytes, size_t length);

protected:
    int32_t FindOffset(int32_t id, int32_t type) const;
    // The texture record at the offset made as added, without derived vectors.
    int32_t AddTexturePropertyWithoutVectors(int32_t id, int32_t defaultTexture, int32_t expectedDimension);
    // Writes a derived vector whose cached index sits at that field of the record.
    void SetDerivedVectorAt(int32_t offset, int32_t id, int32_t ShaderTextureValue::*index, const char* suffix,
                            const Vector4f& value);
    // Reserves room for one more value of bytes: its offset, or -1 with the error for id.
    int32_t AppendValueBytes(int32_t id, uint32_t bytes);
    void RenewLayoutVersion();

    int32_t m_TypeStarts[kShaderPropertyTypeCount + 1];
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_Hash = 0;
    uint32_t m_LayoutHash = 0;
    uint64_t m_LayoutVersion = 0;
};

// A sheet the render loop fills quickly: floats, vectors and matrices appended while lights are set
// up go to a pending list (their values already in the buffer) and MergePending moves them into
// their type ranges in one pass before the sheet is handed on.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    explicit DynamicPropertySheet(MemoryLabel label = MemLabel::Material);
    bool HasDynamicContent() const override { return !m_Pending.empty(); }

    // Appends a pending property of type float, vector or matrix; false when refused.
    bool AppendPending(int32_t id, int32_t type, const void* value, int32_t count = 1);
    void MergePending();

private:
    struct Pending
    {
        int32_t type;
        int32_t id;
        uint32_t descriptor;
    };
    dynamic_array<Pending> m_Pending;
};

// The global shader values every pass sees; null until the shader runtime installs its sheet (the
// caller keeps it alive). Texture clean-up drops its references from it.
ShaderPropertySheet* GetGlobalShaderProperties();
void SetGlobalShaderProperties(ShaderPropertySheet* sheet);
