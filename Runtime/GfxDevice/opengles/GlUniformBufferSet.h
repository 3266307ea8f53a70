#pragma once
// The constant buffers of the OpenGL ES device's programs: each a CPU copy of its bytes, a dirty
// flag, the binding point it is bound to and a pooled GL buffer (usage 8) holding the GPU copy.
// Only dirty buffers are uploaded, and a buffer the GPU may still be reading is swapped for a
// fresh one from the pool (renamed) before the upload, never overwritten.
//
//     int32_t i = set.CreateConstantBuffer(nameId, size, nullptr);
//     set.SetBindingPoint(nameId, binding, size);
//     set.SetConstantData(i, offset, &value, sizeof value);   // refused beyond the record's size
//     set.UpdateAndBind();  ... draw ...;  set.MarkBuffersUsed();
//
// Records are found by a 64-bit key of the name id and the size, so blocks of 64 KB and more, and
// name ids beyond 16 bits, never collide. Used on the GL context's thread only.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Containers/DynamicArray.h"

class DataBufferGLES;

class GlUniformBufferSet
{
public:
    GlUniformBufferSet();
    ~GlUniformBufferSet();
    GlUniformBufferSet(const GlUniformBufferSet&) = delete;
    GlUniformBufferSet& operator=(const GlUniformBufferSet&) = delete;

    // The size in the high 32 bits, the whole name id in the low 32.
    static uint64_t MakeKey(uint32_t nameId, uint32_t size) { return nameId | (static_cast<uint64_t>(size) << 32); }

    // -1 when no record has the name and size.
    int32_t FindConstantBuffer(uint32_t nameId, uint32_t size) const;
    // The record of the name and size, made when new; data (size bytes) replaces its contents.
    int32_t CreateConstantBuffer(uint32_t nameId, uint32_t size, const void* data);
    // -1 when absent; a negative binding point keeps the stored one.
    int32_t SetBindingPoint(uint32_t nameId, int32_t bindingPoint, uint32_t size);
    void ResetBindingPoints();
    // Writes length bytes at offset when they differ; a write outside the record is reported and
    // refused.
    void SetConstantData(int32_t index, uint32_t offset, const void* data, uint32_t length);
    void UpdateAndBind();
    void MarkBuffersUsed();
    void ClearConstantBuffers();

    int32_t GetCount() const { return static_cast<int32_t>(m_Records.size()); }
    bool IsDirty(int32_t index) const { return m_Records[static_cast<size_t>(index)]->dirty; }
    int32_t GetBindingPoint(int32_t index) const { return m_Records[static_cast<size_t>(index)]->bindingPoint; }
    DataBufferGLES* GetGpuBuffer(int32_t index) const { return m_Records[static_cast<size_t>(index)]->gpuBuffer; }
    const uint8_t* GetCpuData(int32_t index) const { return m_Records[static_cast<size_t>(index)]->cpuData; }

private:
    struct Record
    {
        uint8_t* cpuData;
        uint32_t size;
        DataBufferGLES* gpuBuffer;
        int16_t bindingPoint;
        bool dirty;
    };
    dynamic_array<uint64_t> m_Keys;
    dynamic_array<Record*> m_Records;
};
