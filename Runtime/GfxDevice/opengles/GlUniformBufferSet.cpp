/*
 * Keeps one record for each pair of name id and size in two parallel arrays, so an index found
 * among the keys also picks the record and stays valid until the set is cleared. Writes only touch
 * the CPU copy and raise the dirty flag. UpdateAndBind then turns these into uploads and bindings,
 * so it has to run after the last write and before the draw. The set owns the CPU copies and the
 * records, while GPU buffers are borrowed from the pool and handed back.
 */
#include "Runtime/GfxDevice/opengles/GlUniformBufferSet.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

GlUniformBufferSet::GlUniformBufferSet() : m_Keys(MemLabel::GfxDevice), m_Records(MemLabel::GfxDevice) {}

GlUniformBufferSet::~GlUniformBufferSet()
{
    ClearConstantBuffers();
}

int32_t GlUniformBufferSet::FindConstantBuffer(uint32_t nameId, uint32_t size) const
{
    const uint64_t key = MakeKey(nameId, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t GlUniformBufferSet::CreateConstantBuffer(uint32_t nameId, uint32_t size, const void* data)
{
    const int32_t found = FindConstantBuffer(nameId, size);
    if (found >= 0)
    {
        if (data != nullptr)
        {
            // New contents mark the record dirty without a comparison, unlike SetConstantData.
            Record& record = *m_Records[static_cast<size_t>(found)];
            memcpy(record.cpuData, data, size);
            record.dirty = true;
        }
        return found;
    }
    Record* record = VEXRA_NEW(Record, MemLabel::GfxDevice)();
    // A size of 0 still allocates one byte, and the copy or clear below then touches nothing.
    record->cpuData = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::GfxDevice, size != 0 ? size : 1));
    if (data != nullptr)
        memcpy(record->cpuData, data, size);
    else
        memset(record->cpuData, 0, size);
    record->size = size;
    record->bindingPoint = -1;
    // Dirty from the start, so even an all-zero block reaches its pooled buffer at the first
    // UpdateAndBind.
    record->dirty = true;
    record->gpuBuffer = GetBufferPool().Acquire(size, kGlBufferUsageUniform, false);
    m_Records.push_back(record);
    m_Keys.push_back(MakeKey(nameId, size));
    return static_cast<int32_t>(m_Keys.size() - 1);
}

int32_t GlUniformBufferSet::SetBindingPoint(uint32_t nameId, int32_t bindingPoint, uint32_t size)
{
    const int32_t index = FindConstantBuffer(nameId, size);
    if (index >= 0 && bindingPoint >= 0)
        m_Records[static_cast<size_t>(index)]->bindingPoint = static_cast<int16_t>(bindingPoint);
    return index;
}

void GlUniformBufferSet::ResetBindingPoints()
{
    // Only the records forget their binding points. Until SetBindingPoint names one again,
    // UpdateAndBind uploads it when dirty but does not bind it.
    for (Record* record : m_Records)
        record->bindingPoint = -1;
}

void GlUniformBufferSet::SetConstantData(int32_t index, uint32_t offset, const void* data, uint32_t length)
{
    if (index < 0 || index >= GetCount())
        return;
    Record& record = *m_Records[static_cast<size_t>(index)];
    // Subtracting avoids the wrap of offset + length: in a 64-byte record, offset 16 with length
    // 0xFFFFFFF0 would sum to 0, but 0xFFFFFFF0 > 48 is refused.
    if (offset > record.size || length > record.size - offset)
    {
        char text[160];
        snprintf(text, sizeof(text), "GLES: constant data of %u bytes at offset %u lies outside its %u-byte buffer", length,
                 offset, record.size);
        ErrorString(text);
        return;
    }
    uint8_t* at = record.cpuData + offset;
    if (length == 4)
    {
        uint32_t value;
        memcpy(&value, data, 4);
        uint32_t stored;
        memcpy(&stored, at, 4);
        if (stored == value)
            return;
        memcpy(at, &value, 4);
    }
    else
    {
        if (memcmp(at, data, length) == 0)
            return;
        memcpy(at, data, length);
    }
    record.dirty = true;
}

void GlUniformBufferSet::UpdateAndBind()
{
    for (Record* record : m_Records)
    {
        if (record->dirty)
        {
            // The upload below covers the whole record, so a swapped-in buffer needs nothing from
            // the old one.
            if (record->gpuBuffer->IsInUse())
            {
                record->gpuBuffer->ReleaseToPool();
                record->gpuBuffer = GetBufferPool().Acquire(record->size, kGlBufferUsageUniform, false);
            }
            record->gpuBuffer->Upload(0, record->size, record->cpuData);
            record->dirty = false;
        }
        // Binding follows the possible swap, so GL gets the name of the current buffer.
        if (record->bindingPoint >= 0)
            gGlApi->BindUniformBufferBase(record->bindingPoint, record->gpuBuffer->GetName());
    }
}

void GlUniformBufferSet::MarkBuffersUsed()
{
    for (Record* record : m_Records)
        if (record->gpuBuffer != nullptr && record->bindingPoint >= 0)
            record->gpuBuffer->MarkUsed();
}

void GlUniformBufferSet::ClearConstantBuffers()
{
    for (Record* record : m_Records)
    {
        VEXRA_FREE(MemLabel::GfxDevice, record->cpuData);
        if (record->gpuBuffer != nullptr)
            record->gpuBuffer->ReleaseToPool();
        VEXRA_DELETE(record, MemLabel::GfxDevice);
    }
    m_Records.clear();
    m_Keys.clear();
}
