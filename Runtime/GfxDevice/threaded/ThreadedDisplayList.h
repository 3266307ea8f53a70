#pragma once
// A run of device commands recorded once by the client (BeginRecording ... EndRecording) and
// replayed as a unit any number of times, each call with the shader values current at the call:
// the values written into the recorded bytes are remembered as patch points, and Call writes the
// values of its property sheet there before the replay.
//
//     client.BeginRecording();
//     client.SetViewport(rect);
//     client.UpdateConstantBufferWithPatches(id, size, values, patches, patchCount);
//     ThreadedDisplayList* list = nullptr;
//     if (client.EndRecording(&list, &sheet)) { ...; list->Call(client, &otherSheet); list->Release(); }
//
// A call recorded into another list keeps the called list's values of the recording; the caller
// keeps the called list alive as long as the other may be called.
//
// Threaded, a call is one command with the list's address and one block of values per patched
// kind; the worker writes them into the list's bytes and replays them (lists may call lists, four
// levels deep). Not threaded, the values are written and the list replayed on the calling thread.
// Nothing in the engine records a list yet.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class GfxDeviceClient;
class ShaderPropertySheet;
struct BuiltinShaderParamValues;

// Where one value sits in the recorded bytes and which property supplies it. Padding zeroed.
struct GfxDisplayListPatch
{
    uint64_t offset;          // of the value in the recorded bytes
    int32_t propertyName;     // the property's name id (-1: none)
    int32_t propertyOffset;   // its offset in the sheet's values, or negative: look it up by name
    uint32_t textureParameter;
    uint16_t textureParameter2;
    uint16_t arraySize;       // elements the sheet entry holds (when the offset is known)
    uint16_t count;           // elements this patch writes
    uint16_t padding[3];
};
static_assert(sizeof(GfxDisplayListPatch) == 32, "display-list patch records are 32 bytes");

enum GfxDisplayListPatchKind : int32_t
{
    kGfxPatchFloat = 0,    // 4-byte elements, missing ones 0
    kGfxPatchVector = 1,   // 16-byte elements, missing ones (0, 0, 0, 0)
    kGfxPatchMatrix = 2,   // 64-byte elements, missing ones the identity
    kGfxPatchTexture = 3,  // one 12-byte value per patch (ShaderPatchedTexture), missing ones 0
    kGfxPatchBuffer = 4,   // one 32-bit buffer handle per patch, missing ones 0
    kGfxPatchKindCount = 5,
};

// A texture or buffer value in recorded bytes. These are told apart by kind, not by size: a
// buffer handle is as wide as a float.
struct GfxResourcePatch
{
    uint32_t position;          // of the value in the recorded block
    int32_t kind;               // kGfxPatchTexture or kGfxPatchBuffer
    int32_t propertyName;       // name id, a built-in texture reference (textures), or -1
    int32_t propertyOffset;     // the value's offset in the sheet, or negative: textures take 0, buffers look it up by name
    uint32_t textureParameter;  // handed to the sheet's texture reader
    uint16_t textureParameter2;
};

// A patch's property name that is not -1 and has either of its top two bits set refers to the
// device's built-in values: bits 30-31 the kind (1 vector, 2 matrix, 3 texture entry), bits 0-29
// the index. Built-in references outside the block take the kind's default.
enum : uint32_t
{
    kGfxPatchBuiltinVector = 1u << 30,
    kGfxPatchBuiltinMatrix = 2u << 30,
    kGfxPatchBuiltinTexture = 3u << 30,
    kGfxPatchBuiltinIndexMask = (1u << 30) - 1,
};

// The patch points of a recording or a list, by kind, with the number of elements per kind.
struct GfxDisplayListPatches
{
    std::vector<GfxDisplayListPatch> records[kGfxPatchKindCount];
    uint64_t totals[kGfxPatchKindCount] = {};
    void Clear();
};

class ThreadedDisplayList final : public ThreadSharedObject
{
public:
    ThreadedDisplayList(const void* bytes, uint32_t size, const GfxDisplayListPatches& patches);

    // Replays the list on the client's real device with the values of properties (may be null:
    // every patched value takes its default).
    void Call(GfxDeviceClient& client, const ShaderPropertySheet* properties);

    const dynamic_array<uint8_t>& GetBytes() const { return m_Bytes; }
    dynamic_array<uint8_t>& GetBytes() { return m_Bytes; }
    const GfxDisplayListPatches& GetPatches() const { return m_Patches; }
    // The bytes of one kind's values (total elements x element size).
    static uint32_t ElementSize(int32_t kind);
    uint64_t GetBlockSize(int32_t kind) const { return m_Patches.totals[kind] * ElementSize(kind); }

    // Evaluates every patch of a kind from properties into destination (the kind's block). A patch
    // whose name is a built-in reference (kGfxPatchBuiltin...) takes builtins' values instead.
    // Textures and buffers write one value per patch; a texture patch reads the sheet only at a
    // known offset.
    void EvaluateKind(int32_t kind, const ShaderPropertySheet* properties, const BuiltinShaderParamValues& builtins,
                      uint8_t* destination) const;
    // Copies a kind's block into the recorded bytes at the patch offsets; false when a patch lies
    // outside them.
    bool ApplyKind(int32_t kind, const uint8_t* block);

    bool hasSavedState = false;
    bool savedStageActivity[6] = {};
    int32_t extraStencilRefBits = 0;

private:
    void EvaluateResources(int32_t kind, const ShaderPropertySheet* properties, const BuiltinShaderParamValues& builtins,
                           uint8_t* destination) const;

    dynamic_array<uint8_t> m_Bytes;
    GfxDisplayListPatches m_Patches;
};

// Ids of the display-list commands.
enum : uint32_t
{
    kGfxCommandCallDisplayList = 10117,
    kGfxCommandEndDisplayList = 10118,
};
