#pragma once
// Compute on the OpenGL ES device (ES 3.1 and later): compute programs from GLSL text, their
// reflection into kernel tables, constant buffers, compute buffers (structured, append and counter
// buffers, also indirect-argument buffers), dispatch and the random-write targets that fragment
// shaders write.
//
//     ComputeStateGLES& compute = device.GetCompute();
//     ComputeProgramHandle program = compute.CreateComputeProgram(text, size);   // null: logged
//     compute.CreateComputeBuffer(id, 64, 4, 0);
//     compute.UpdateComputeResources(bindings);      // the buffer at its storage binding
//     compute.DispatchComputeProgram(program, 1, 1, 1);
//     compute.GetComputeBufferData(id, out, 256);    // after the barrier it needs
//
// Every operation but the random-write bookkeeping does nothing without compute support in the
// capability record. Ids the state does not know are ignored. Counters of append and counter
// buffers live in one shared atomic-counter buffer of 256 slots, so a dispatch binds a single
// atomic buffer; a counter moves in and out of it only when buffers change slots. Barriers are
// issued lazily through the device's GlMemoryBarriers. Owned by the device; used on the GL
// context's thread only.
#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/ComputeKernelTables.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceGLES;
class GlApi;
class DataBufferGLES;

// Flags of CreateComputeBuffer: a buffer with a hidden counter.
enum : uint32_t
{
    kComputeBufferAppend = 2,
    kComputeBufferCounter = 4,
};

struct ComputeBufferGLES
{
    DataBufferGLES* storage = nullptr;   // count x stride bytes
    uint32_t count = 0;
    uint32_t stride = 0;
    uint32_t flags = 0;
    int64_t writeTime = 0;
    DataBufferGLES* counter = nullptr;   // 4 bytes, with a counter flag
    int32_t storageIndex = -1;           // the atomic-counter binding it was last bound with
    int32_t counterOffset = 0;
    int32_t counterSlot = -1;            // slot in the shared table, -1 none
    int64_t counterTime = 0;
    TextureID textureView = 0;           // 0 until used as a texture buffer

    uint64_t Size() const { return static_cast<uint64_t>(count) * stride; }
};

class ComputeStateGLES
{
public:
    ComputeStateGLES(GfxDeviceGLES& device, GlApi& api);
    ~ComputeStateGLES();
    ComputeStateGLES(const ComputeStateGLES&) = delete;
    ComputeStateGLES& operator=(const ComputeStateGLES&) = delete;

    // Programs. A compile or link failure is logged and answers null.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* source, size_t size);
    void DestroyComputeProgram(ComputeProgramHandle& program);
    static uint32_t ProgramName(ComputeProgramHandle program);
    // Without merge the kernel's tables are emptied first; with it, entries found again by name
    // keep their place and take the new bindings, and entries the program lost are removed.
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelResources& kernel, bool merge);
    void SetComputeUniform(ComputeProgramHandle program, const ComputeKernelUniform& parameter, const void* data,
                           size_t byteSize);

    // Constant buffers (ids of the device's compute-buffer counter; 0 without compute).
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* outIDs);
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* ids);
    void UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* ids, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindings);

    // Compute buffers.
    void CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags);
    void DestroyComputeBuffer(ComputeBufferID id);
    // Refused (logged) when size passes the buffer's count x stride.
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size);
    // Refused (logged) when size passes the buffer's count x stride.
    void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size);
    void SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value);
    // The source's counter into the destination at the offset (4 bytes, inside the destination).
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset);
    // The GL buffer name, 0 for none.
    uint32_t GetNativeComputeBufferPointer(ComputeBufferID id) const;
    const ComputeBufferGLES* FindBuffer(ComputeBufferID id) const;

    void BindBuffer(ComputeBufferID id, int32_t binding, const ComputeBufferBindingInfo& info, bool read, bool written);
    void UpdateComputeResources(const ComputeResourceBindings& bindings);

    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z);
    // Refused (logged) when the three group counts would pass the end of the arguments buffer.
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments, uint32_t offset);

    // Random-write targets: indices 0-7, one texture or one buffer each (the other is 0); an index
    // outside is reported and changes nothing.
    void SetRandomWriteTarget(int32_t index, TextureID texture, ComputeBufferID buffer);
    void ClearRandomWriteTargets();
    bool HasActiveRandomWriteTarget() const { return m_HighestRandomWrite != -1; }
    int32_t GetHighestRandomWriteTarget() const { return m_HighestRandomWrite; }
    TextureID GetRandomWriteTexture(int32_t index) const { return m_RandomWriteTextures[index]; }
    ComputeBufferID GetRandomWriteBuffer(int32_t index) const { return m_RandomWriteBuffers[index]; }
    // Before a draw: texture targets as images, buffer targets written at their index.
    void BindRandomWriteTargets();

private:
    bool Enabled() const;
    ComputeBufferGLES* Find(ComputeBufferID id) const;
    void BindImageTexture(int32_t unit, TextureID texture);
    void PlaceCounter(ComputeBufferGLES& buffer, const ComputeBufferBindingInfo& info);
    void FreeCounterSlot(ComputeBufferGLES& buffer);
    TextureID TextureViewOf(ComputeBufferGLES& buffer);

    enum { kCounterSlots = 256, kRandomWriteTargets = 8 };
    GfxDeviceGLES& m_Device;
    GlApi& m_Api;
    std::map<ComputeBufferID, ComputeBufferGLES*> m_Buffers;
    std::map<ComputeBufferID, DataBufferGLES*> m_ConstantBuffers;
    DataBufferGLES* m_CounterTable = nullptr;
    ComputeBufferGLES* m_CounterOwners[kCounterSlots] = {};
    TextureID m_RandomWriteTextures[kRandomWriteTargets] = {};
    ComputeBufferID m_RandomWriteBuffers[kRandomWriteTargets] = {};
    int32_t m_HighestRandomWrite = -1;
};
