#pragma once
// The procedural-texture kit: a linker that merges packages (Kits/Substance/SubstancePackage.h)
// into one linked block, and an engine that computes the block's selected outputs on the CPU.
// Every operation returns 0 on success, else one of the codes below.
//
//     SubstanceLinkerContext* context; substanceLinkerContextInit(&context, 0x10001, 27);
//     SubstanceLinkerHandle* linker; substanceLinkerHandleInit(&linker, context);
//     substanceLinkerHandlePushAssemblyMemory(linker, bytes, size);
//     substanceLinkerHandleSelectOutputs(linker, 2, 0); substanceLinkerHandleSelectOutputs(linker, 1, uid);
//     const void* block; size_t blockSize; substanceLinkerHandleLink(linker, &block, &blockSize);
//     SubstanceHandle* engine; substanceHandleInit(&engine, engineContext, block, blockSize, nullptr);
//     substanceHandlePushOutputs(engine, 2, &uid, 1, nullptr); substanceHandleStart(engine, 0);
//
// Memory the engine computes in and the outputs it delivers come from the context's allocation
// callback; an output is delivered through the context's output callback and freed by its
// receiver with the context's free callback. The linker's and the engine's handles are each used by
// one thread at a time.
#include <cstddef>
#include <cstdint>

enum SubstanceErrorCode : uint32_t
{
    kSubstanceOk = 0,
    kSubstanceInvalidArgument = 1,
    kSubstanceInvalidData = 2,     // a package or linked block refused by its checks
    kSubstanceUnknownUid = 3,      // an output or input uid the handle does not have
    kSubstanceIndexOutOfRange = 4, // past the last input descriptor
    kSubstanceNotLinked = 5,
    kSubstanceOutOfMemory = 7,     // the scratch limit (1 GiB a graph) or the allocation callback refused
    kSubstanceBadSize = 9,         // an output size input outside 1 to 4096 texels a side
    kSubstanceTypeMismatch = 12,
};

constexpr uint32_t kSubstanceLinkerVersion = 0x10001;
constexpr uint32_t kSubstanceLinkerCallbackUIDCollision = 4;
constexpr uint32_t kSubstanceSelectSelect = 1, kSubstanceSelectUnselectAll = 2;
constexpr uint32_t kSubstanceInputHint = 0x800;
constexpr uint32_t kSubstanceOutputsByUid = 2, kSubstanceOutputsHint = 0x802;
constexpr size_t kSubstanceHardwareRecordSize = 112;
constexpr size_t kSubstanceHardwareBudgetOffset = 72;

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle;

// kind 0 an output uid, 1 an input uid.
using SubstanceUIDCollisionCallback = void (*)(uint32_t kind, uint32_t oldUid, uint32_t newUid);

uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t target);
uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t slot, void* callback);
uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context);
uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size);
// shuffle: 68 bytes, four slots {source uid, channel, level minimum, level maximum} as 32-bit
// values (the levels floats), then a 32-bit flag that turns the levels on. A source uid of 0 in
// the first slot keeps the source's channels as they are.
uint32_t substanceLinkerHandleSetOutputFormat(SubstanceLinkerHandle* handle, uint32_t* newUid, uint32_t format,
                                              uint32_t sourceUid, uint32_t mipmaps, uint32_t constant2,
                                              const void* shuffle);
uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t uid);
uint32_t substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t uid, const int32_t values[4]);
uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size);

struct SubstanceTexture
{
    void* buffer;          // from the allocation callback: the levels one after another
    size_t size;
    uint32_t width, height;
    uint32_t mipmapCount;
    uint32_t format;       // the output's format code
};

struct SubstanceCallbacks
{
    void* (*allocate)(size_t bytes, size_t alignment, void* user);
    void (*release)(void* block, void* user);
    void (*outputCompleted)(SubstanceHandle* handle, uint32_t outputUid, const SubstanceTexture& texture, void* user);
    void* user;
};

uint32_t substanceContextInit(SubstanceContext** context, const SubstanceCallbacks& callbacks);
uint32_t substanceContextRelease(SubstanceContext* context);

// data must be 8-byte aligned; it is copied.
uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size,
                             const void* none);
uint32_t substanceHandleRelease(SubstanceHandle* handle);

struct SubstanceInputDesc
{
    uint32_t uid;
    uint32_t type;
    const void* value;  // the current value: floats or int32s, by type
    const char* identifier;
};
uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc);
// The value of an image input (type 5): 8-bit RGBA rows, top row first, up to 4096 texels a side;
// a 0 side clears the image. The engine copies the pixels.
struct SubstanceImageInput
{
    uint32_t width;
    uint32_t height;
    const uint8_t* rgba;
};
constexpr uint32_t kSubstanceMaxImageSide = 4096;
uint32_t substanceHandleSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                 const void* value);
uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                                    const void* none);
// mode 0: synchronous, returns when every pushed output is delivered.
uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t mode);
uint32_t substanceHandleFlush(SubstanceHandle* handle);
// record: kSubstanceHardwareRecordSize bytes; bytes 4-35 one code per core (9 may use, 1 must
// not), the little-endian 64-bit memory budget at byte 72 (0: no budget): the most the engine keeps
// of intermediate results between computations (this engine keeps none, so every budget is met).
uint32_t substanceHandleSwitchHard(SubstanceHandle* handle, uint32_t zero, const void* record, const void* none,
                                   uint32_t zero2);

// Outputs computed since the process started (every delivered output counts once).
uint64_t substanceComputeCount();
