#pragma once
// Binary shader data entries: one compiled variant in a shader's platform blob, carrying its GPU
// program type, keywords, code, vertex input bindings, uniforms grouped by buffer and the texture,
// buffer and random-access bindings. All integers are 32-bit little-endian and every field starts
// at a multiple of 4 from the entry's start; a string is a 32-bit length, the bytes, then zero
// padding to 4.
//
//     magic 0x0C044F32 | program type | four skipped words | K keywords | code length, code |
//     source mask | C (source, target) pairs | B buffers (name, size, P parameters) | N bindings
//
// A parameter record is a name and six values (type, rows, columns, matrix flag, array size,
// index); a binding record a name, kind (0 texture, 1 constant buffer, 2 buffer, 3 random-access;
// others skipped), index and extra. Buffer 0 holds the loose uniforms; each later buffer becomes a
// ConstantBuffer with its members. Every read is bounded by the entry's end: an entry that does not
// hold all it announces is refused whole (null), never partly used.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

struct SerializedSubProgram;

inline constexpr uint32_t kBinaryShaderDataMagic = 0x0C044F32u;

// The entry's program type, or 0 when it is shorter than 8 bytes or lacks the magic.
int32_t GetBinaryShaderDataProgramType(const uint8_t* begin, const uint8_t* end);
// A new sub-program (shader label, the caller destroys it with DestroyBinaryShaderData) or null
// for a malformed entry. Parameters carry their names as text; their name indices stay -1.
SerializedSubProgram* ParseBinaryShaderData(const uint8_t* begin, const uint8_t* end);
void DestroyBinaryShaderData(SerializedSubProgram* program);
// Reads one string at position and moves past its padding; false (position unchanged) when the
// length or the padded text does not fit before end.
bool ReadBinaryShaderDataString(const uint8_t*& position, const uint8_t* end, core::string& text);

// The entry of a sub-program, appended to out: its program type, the names of its keyword set,
// its code, channels and source map, its loose uniforms as buffer 0 and each constant buffer
// after it, then its texture, constant-buffer, buffer and random-access bindings.
void WriteBinaryShaderData(const SerializedSubProgram& program, std::vector<uint8_t>& out);

// A platform's program data: a 32-bit entry count N, N pairs (32-bit offset from the data's start,
// 32-bit length), then the entries. MakeProgramData lays entries out so; FindProgramDataEntry gives
// entry index's bytes, false for an index past the table or a table or range past the data.
void MakeProgramData(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>& data);
bool FindProgramDataEntry(const uint8_t* data, size_t size, uint32_t index, const uint8_t*& begin, const uint8_t*& end);
