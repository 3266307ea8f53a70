/*
 * Resolves a property id to the address of its value, and fills the time vectors. Float, vector
 * and matrix lookups funnel through LookupValue, which picks the sheets or the built-in block from
 * the range of the id. Buffers and textures take their own paths, because an entry that exists can
 * still be rejected there and the search then goes on. Results hold addresses into a sheet, the
 * built-in block or static defaults. For textures the source field also tells which record type
 * data points to, so callers check it before casting.
 */
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Static storage, so a default result stays readable after the lookup returns. A float default
// reads the first element, a vector default the first four.
const float kZeros[16] = {};
constexpr uint32_t kNoHandle = 0;

int32_t BuiltinKind(int32_t id)
{
    // Shifted as unsigned so that zeros come in from the left: 0x80000003 gives 2, where an
    // arithmetic shift of the signed value would give -2.
    return static_cast<int32_t>(static_cast<uint32_t>(id) >> 30);   // 1 vector, 2 matrix, 3 texture
}

int32_t BuiltinIndex(int32_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id) & FastPropertyNameBits::kIndexMask);
}

LookupResult Default(int32_t source, const void* value)
{
    // Index -1 and count 1 come from the member initialisers of LookupResult and mark a value that
    // has no place in a sheet or the built-in block.
    LookupResult result;
    result.data = value;
    result.source = source;
    return result;
}

// Leaves result untouched on a miss, so callers can chain the material and global sheets with ||
// on one result.
bool FromSheet(const ShaderPropertySheet* sheet, int32_t id, int32_t type, int32_t source, LookupResult& result)
{
    ShaderPropertySheet::Value value;
    if (sheet == nullptr || !sheet->Find(id, type, value))
        return false;
    result.data = value.data;
    result.index = value.index;
    result.count = value.count;
    result.source = source;
    return true;
}

// Takes the array from the top two bits of the id and the element from the rest. A null block, an
// index past the end of its array or an unknown kind breaks out of the switch to the fallback.
LookupResult FromBuiltin(int32_t id, const BuiltinShaderParamValues* builtins, const void* fallback)
{
    const int32_t index = BuiltinIndex(id);
    LookupResult result;
    result.index = index;
    result.source = kShaderPropertySourceBuiltin;
    switch (BuiltinKind(id))
    {
        case 1:
            if (builtins == nullptr || index >= kShaderVecCount)
                break;
            result.data = &builtins->vectors[index];
            // A count of at least 1, so a name that is no array still reports one element.
            result.count = std::max(GetBuiltinVectorParamArraySize(index), 1);
            return result;
        case 2:
            if (builtins == nullptr || index >= kShaderMatCount)
                break;
            result.data = &builtins->matrices[index];
            result.count = std::max(GetBuiltinMatrixParamArraySize(index), 1);
            return result;
        case 3:
            if (builtins == nullptr || index >= kShaderTexEnvCount)
                break;
            result.data = &builtins->textures[index];
            return result;
        default: break;
    }
    // Builds a fresh result instead of reusing the one above, whose index is already set; a
    // default has to report index -1.
    return Default(kShaderPropertySourceNotFound, fallback);
}

LookupResult LookupValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                         int32_t type, const BuiltinShaderParamValues* builtins, const void* fallback)
{
    if (id == -1)
        return Default(kShaderPropertySourceNoProperty, fallback);
    // Both bounds are needed: ids of kind 2 and 3 have the top bit set and are negative as
    // int32_t, so the upper bound alone would send built-in matrices to the sheets. The id -1
    // would also read as kind 3, hence the earlier return.
    if (id >= 0 && id < ShaderPropertyName::kBuiltinFirst)
    {
        LookupResult result;
        if (FromSheet(material, id, type, kShaderPropertySourceMaterial, result) ||
            FromSheet(global, id, type, kShaderPropertySourceGlobal, result))
            return result;
        return Default(kShaderPropertySourceNotFound, fallback);
    }
    return FromBuiltin(id, builtins, fallback);
}

// One static record per dimension 0 to 6, so the address outlives the call. A dimension outside
// that range, such as 9, gets record 0.
const ShaderTextureValue* DefaultTextureRecord(int32_t dimension)
{
    static const ShaderTextureValue kDefaults[7] = {
        {0, 0, 0, 0, -1, -1, -1, -1}, {0, 1, 1, 0, -1, -1, -1, -1}, {0, 2, 2, 0, -1, -1, -1, -1},
        {0, 3, 3, 0, -1, -1, -1, -1}, {0, 4, 4, 0, -1, -1, -1, -1}, {0, 5, 5, 0, -1, -1, -1, -1},
        {0, 6, 6, 0, -1, -1, -1, -1}};
    return &kDefaults[dimension >= 0 && dimension < 7 ? dimension : 0];
}

bool DimensionMatches(int32_t requested, int32_t actual)
{
    return requested == 1 || requested == actual;
}

// A built-in texture record of that index when it holds a texture of a matching dimension.
bool BuiltinTexture(int32_t index, int32_t dimension, const BuiltinShaderParamValues* builtins, LookupResult& result)
{
    if (builtins == nullptr || index < 0 || index >= kShaderTexEnvCount)
        return false;
    const BuiltinTextureSlot& slot = builtins->textures[index];
    // The first of the slot's values is its dimension. A slot without a texture is a miss even for
    // a request that takes any dimension.
    if (slot.textureID == 0 || !DimensionMatches(dimension, slot.values[0]))
        return false;
    result.data = &slot;
    result.index = index;
    result.count = 1;
    result.source = kShaderPropertySourceBuiltin;
    return true;
}

// Tries the entry's own texture, then the built-in texture its default id names. Both happen
// before the caller moves to the next sheet, so a material entry with a fitting default texture
// hides a texture in the global sheet.
bool SheetTexture(const ShaderPropertySheet* sheet, int32_t id, int32_t dimension, int32_t source,
                  const BuiltinShaderParamValues* builtins, LookupResult& result)
{
    if (sheet == nullptr)
        return false;
    const int32_t offset = sheet->FindProperty(id);
    if (offset < 0)
        return false;
    const ShaderTextureValue value = sheet->GetTextureValue(offset);
    if (value.textureID != 0 && DimensionMatches(dimension, value.dimension))
    {
        result.data = sheet->GetValueData(offset);
        result.index = offset;
        result.count = 1;
        result.source = source;
        return true;
    }
    const FastPropertyName fallback = [&] { FastPropertyName n; n.index = value.defaultTexture; return n; }();
    // A hit here reports the built-in source and the slot index, not the sheet's source and
    // offset, because data then points to a BuiltinTextureSlot.
    return fallback.IsBuiltinTexture() && BuiltinTexture(fallback.BuiltinIndex(), dimension, builtins, result);
}

float ClampDelta(float delta)
{
    // The lower bound also keeps the reciprocals in SetShaderTimeBuiltins finite: a delta of 0
    // becomes 0.005 and its reciprocal 200.
    return std::min(std::max(delta, 0.005f), 0.2f);
}
}  // namespace

LookupResult LookupFloatProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                 const BuiltinShaderParamValues* builtins)
{
    return LookupValue(material, global, id, kShaderPropertyFloat, builtins, kZeros);
}

LookupResult LookupVectorProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                  const BuiltinShaderParamValues* builtins)
{
    return LookupValue(material, global, id, kShaderPropertyVector, builtins, kZeros);
}

LookupResult LookupMatrixProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                  const BuiltinShaderParamValues* builtins)
{
    return LookupValue(material, global, id, kShaderPropertyMatrix, builtins, &Matrix4x4f::identity);
}

LookupResult LookupBufferProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id)
{
    if (id == -1)
        return Default(kShaderPropertySourceNoProperty, &kNoHandle);
    // The loop index doubles as the reported source, so the order here must agree with the
    // material and global source constants.
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (int32_t s = 0; s < 2; ++s)
    {
        LookupResult result;
        if (!FromSheet(sheets[s], id, kShaderPropertyBuffer, s, result))
            continue;
        uint32_t handle;
        std::memcpy(&handle, result.data, sizeof(handle));
        // An empty handle in the material does not end the search; the global sheet still gets its
        // turn.
        if (handle != kNoHandle)
            return result;
    }
    return Default(kShaderPropertySourceNotFound, &kNoHandle);
}

LookupResult LookupTextureProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                   int32_t dimension, const BuiltinShaderParamValues* builtins)
{
    LookupResult result;
    // A built-in id whose slot is empty or of another dimension is not final: the sheets are
    // searched for the same id before the default record is used.
    if (id != -1 && BuiltinKind(id) == 3 && BuiltinTexture(BuiltinIndex(id), dimension, builtins, result))
        return result;
    if (SheetTexture(material, id, dimension, kShaderPropertySourceMaterial, builtins, result) ||
        SheetTexture(global, id, dimension, kShaderPropertySourceGlobal, builtins, result))
        return result;
    return Default(kShaderPropertySourceNotFound, DefaultTextureRecord(dimension));
}

ShaderTextureValue MakeDefaultTextureEntry(int32_t dimension, const char* defaultName)
{
    ShaderTextureValue value;
    value.dimension = dimension;
    value.expectedDimension = dimension;
    // Stored as an id so that SheetTexture can resolve it at lookup time; -1 means the entry has
    // no default texture.
    value.defaultTexture = defaultName != nullptr && defaultName[0] != '\0' ? PropertyNameToId(defaultName) : -1;
    return value;
}

int32_t PropertyNameToId(const char* text)
{
    return ShaderPropertyName::Find(text);
}

void SetShaderTimeBuiltins(BuiltinShaderParamValues& builtins, float timeOverride, double time, double timeTerm,
                           float deltaTime, float secondDeltaTime)
{
    // The sum is made in double and narrowed afterwards, which keeps the small term from being
    // lost against a large time. An override of exactly 0 counts as an override.
    const float t = timeOverride >= 0.0f ? timeOverride : static_cast<float>(time + timeTerm);
    const float d1 = ClampDelta(deltaTime), d2 = ClampDelta(secondDeltaTime);
    constexpr float kPi = 3.1415927f;
    builtins.SetVector(kShaderVecTime, Vector4f(t * 0.05f, t, 2.0f * t, 3.0f * t));
    builtins.SetVector(kShaderVecSinTime, Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    builtins.SetVector(kShaderVecCosTime, Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    // Each multiple is wrapped separately; for t = 10 the first two are 10 - 3 pi = 0.575 and 20 -
    // 6 pi = 1.150.
    builtins.SetVector(kShaderVecPiTime, Vector4f(std::fmod(t, kPi), std::fmod(2.0f * t, kPi), std::fmod(3.0f * t, kPi),
                                                  std::fmod(4.0f * t, kPi)));
    builtins.SetVector(kShaderVecDeltaTime, Vector4f(d1, 1.0f / d1, d2, 1.0f / d2));
}
