#pragma once
// The lookups that resolve a value a GPU program or a render state reads by property name: the
// material's sheet, then the global sheet; a built-in id reads the device's built-in values; a
// typed default when nothing has it. Also the time built-ins every shader can read.
//
//     const LookupResult r = LookupVectorProperty(material, global, id, builtins);
//     if (r.source == kShaderPropertySourceNotFound) ... r.data points at (0, 0, 0, 0)
//
// The results point into the sheets or the built-in block: valid until those change.
#include <cstdint>

#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

struct LookupResult
{
    const void* data = nullptr;
    int32_t index = -1;   // the value's offset in its sheet or the built-in index; -1 for defaults
    int32_t count = 1;
    int32_t source = kShaderPropertySourceNotFound;
};

// Either sheet may be null; builtins may be null (built-in ids then give the default).
LookupResult LookupFloatProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                 const BuiltinShaderParamValues* builtins);
LookupResult LookupVectorProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                  const BuiltinShaderParamValues* builtins);
LookupResult LookupMatrixProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                  const BuiltinShaderParamValues* builtins);
// An entry holding no buffer (handle 0) does not count as a hit.
LookupResult LookupBufferProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id);
// dimension 1 asks for any dimension. The result's data is a ShaderTextureValue or, for a built-in,
// a BuiltinTextureSlot; the default is a record with no texture and the requested dimension.
LookupResult LookupTextureProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                   int32_t dimension, const BuiltinShaderParamValues* builtins);

// The initial entry of a shader's texture property: no texture, the declared dimension, and the id
// of the default texture's name.
ShaderTextureValue MakeDefaultTextureEntry(int32_t dimension, const char* defaultName);
// A FastPropertyName id from text (-1 for null).
int32_t PropertyNameToId(const char* text);

// Sets "_Time", "_SinTime", "_CosTime", "_PiTime" and "vexra_DeltaTime" from the time (the override
// when it is 0 or more, else time + timeTerm) and the two delta times (each clamped to 0.005..0.2).
void SetShaderTimeBuiltins(BuiltinShaderParamValues& builtins, float timeOverride, double time, double timeTerm,
                           float deltaTime, float secondDeltaTime);
