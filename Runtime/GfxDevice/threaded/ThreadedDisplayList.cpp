/*
 * Keeps a recorded stream of commands and, at each call, refreshes the places in it that depend on
 * shader properties. Call evaluates the patches kind by kind into packed blocks. While the client
 * records commands, the blocks travel in its command stream behind a pointer to the list;
 * otherwise they are copied into the list's bytes at once and the worker runs it. A block carries
 * no offsets or counts, so evaluating and applying must walk the same patch records in the same
 * order with the same element sizes.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

// Records and totals are emptied together, so that a total never speaks of patches that are gone.
void GfxDisplayListPatches::Clear()
{
    for (int32_t kind = 0; kind < kGfxPatchKindCount; ++kind)
    {
        records[kind].clear();
        totals[kind] = 0;
    }
}

// Takes its own copy of the bytes, which ApplyKind later overwrites in place.
ThreadedDisplayList::ThreadedDisplayList(const void* bytes, uint32_t size, const GfxDisplayListPatches& patches)
    : ThreadSharedObject(MemLabel::GfxDevice), m_Bytes(MemLabel::GfxDevice), m_Patches(patches)
{
    m_Bytes.resize_uninitialized(size);
    // An empty list may have null pointers on either side, which memcpy must not be given.
    if (size != 0)
        memcpy(m_Bytes.data(), bytes, size);
}

uint32_t ThreadedDisplayList::ElementSize(int32_t kind)
{
    // Indexed by patch kind: a float takes 4 bytes, a vector 16, a matrix 64. A new kind needs its
    // size here, or it counts as 0; a kind out of range gives 0 as well.
    static const uint32_t kSizes[kGfxPatchKindCount] = {4, 16, 64, 12, 4};
    return kind >= 0 && kind < kGfxPatchKindCount ? kSizes[kind] : 0;
}

// Writes the values of one patch after another without gaps: two vector patches with counts 2 and
// 3 fill 32 + 48 = 80 bytes. The destination must have room for all patches of the kind.
void ThreadedDisplayList::EvaluateKind(int32_t kind, const ShaderPropertySheet* properties,
                                       const BuiltinShaderParamValues& builtins, uint8_t* destination) const
{
    if (kind == kGfxPatchTexture || kind == kGfxPatchBuffer)
        return EvaluateResources(kind, properties, builtins, destination);
    static const int32_t kTypes[kGfxPatchMatrix + 1] = {kShaderPropertyFloat, kShaderPropertyVector,
                                                        kShaderPropertyMatrix};
    const uint32_t size = ElementSize(kind);
    for (const GfxDisplayListPatch& patch : m_Patches.records[kind])
    {
        int32_t written = 0;
        const uint32_t reference = static_cast<uint32_t>(patch.propertyName);
        // The top two bits mark a built-in value: 1 a vector, 2 a matrix, 3 a texture. The name -1
        // stands for no property and has to be ruled out first, since as unsigned it has both bits
        // set.
        if (patch.propertyName != -1 && (reference >> 30) != 0)
        {
            // The device's own values: vectors and matrices by index, as many as the block holds.
            const uint32_t index = reference & kGfxPatchBuiltinIndexMask;
            const uint32_t builtinKind = reference >> 30;
            const uint8_t* source = nullptr;
            uint32_t available = 0;
            if (builtinKind == 1 && kind == kGfxPatchVector && index < kShaderVecCount)
            {
                source = reinterpret_cast<const uint8_t*>(&builtins.vectors[index]);
                available = kShaderVecCount - index;
            }
            else if (builtinKind == 2 && kind == kGfxPatchMatrix && index < kShaderMatCount)
            {
                source = reinterpret_cast<const uint8_t*>(&builtins.matrices[index]);
                available = kShaderMatCount - index;
            }
            // Stops at the end of the built-in array: a patch of four starting at the second last
            // vector copies two and leaves two to the default. A reference of the wrong kind has
            // nothing available, so the null source is never read.
            written = static_cast<int32_t>(available < patch.count ? available : patch.count);
            if (written > 0)
                memcpy(destination, source, static_cast<size_t>(written) * size);
        }
        else if (properties != nullptr && patch.propertyName != -1)
        {
            const uint8_t* source = nullptr;
            int32_t available = 0;
            // A negative offset means the place in the sheet is not known in advance, so the
            // property is looked up by name and type at each call.
            if (patch.propertyOffset < 0)
            {
                ShaderPropertySheet::Value value;
                if (properties->Find(patch.propertyName, kTypes[kind], value))
                {
                    source = static_cast<const uint8_t*>(value.data);
                    available = value.count;
                }
            }
            else
            {
                source = properties->GetValueData(patch.propertyOffset);
                available = patch.arraySize;
            }
            // Too short an array is copied as far as it goes. Without a source the count goes back
            // to 0, so that the loop below fills every element.
            written = available < patch.count ? available : patch.count;
            if (source != nullptr && written > 0)
                memcpy(destination, source, static_cast<size_t>(written) * size);
            else
                written = 0;
        }
        // What the sheet does not give takes the kind's default, never a stale value.
        for (int32_t i = written; i < patch.count; ++i)
        {
            uint8_t* element = destination + static_cast<size_t>(i) * size;
            // A matrix defaults to identity, everything else to zero: with three of four matrices
            // given, the fourth becomes identity.
            if (kind == kGfxPatchMatrix)
                memcpy(element, &Matrix4x4f::identity, size);
            else
                memset(element, 0, size);
        }
        // Moves on by the full count, however many values were found, so the next patch lands
        // where ApplyKind expects it.
        destination += static_cast<size_t>(patch.count) * size;
    }
}

// Writes a single element per patch, whatever its count; ApplyKind steps by count, so resource
// patches need a count of 1 for the two to agree.
void ThreadedDisplayList::EvaluateResources(int32_t kind, const ShaderPropertySheet* properties,
                                           const BuiltinShaderParamValues& builtins, uint8_t* destination) const
{
    const uint32_t size = ElementSize(kind);
    for (const GfxDisplayListPatch& patch : m_Patches.records[kind])
    {
        // Cleared first, so each case below that finds nothing leaves zeros.
        memset(destination, 0, size);
        const uint32_t reference = static_cast<uint32_t>(patch.propertyName);
        if (kind == kGfxPatchTexture && patch.propertyName != -1 && (reference >> 30) != 0)
        {
            const uint32_t index = reference & kGfxPatchBuiltinIndexMask;
            if ((reference >> 30) == 3 && index < kShaderTexEnvCount)
                ShaderPropertySheet::ReadTextureValue(builtins.textures[index], patch.textureParameter,
                                                      patch.textureParameter2, destination);
        }
        else if (properties != nullptr && kind == kGfxPatchTexture)
        {
            // The whole texture value must lie inside the sheet's buffer, and the sum is made in
            // 64 bits so it cannot wrap. Textures have no lookup by name: a negative offset stays
            // zero.
            if (patch.propertyOffset >= 0 && static_cast<uint64_t>(patch.propertyOffset) + sizeof(ShaderTextureValue) <=
                                                 properties->GetBufferSize())
                properties->ReadTextureValue(patch.propertyOffset, patch.textureParameter, patch.textureParameter2,
                                             destination);
        }
        else if (properties != nullptr)
        {
            // Buffers do fall back to the name; an offset still negative after that means the
            // sheet lacks the property.
            const int32_t offset = patch.propertyOffset >= 0 ? patch.propertyOffset
                                                             : properties->FindBufferOffset(patch.propertyName);
            if (offset >= 0 && static_cast<uint64_t>(offset) + size <= properties->GetBufferSize())
                memcpy(destination, properties->GetValueData(offset), size);
        }
        destination += size;
    }
}

// Copies a block made by EvaluateKind over the list's bytes. On false, the patches before the
// failing one have already been written.
bool ThreadedDisplayList::ApplyKind(int32_t kind, const uint8_t* block)
{
    const uint32_t size = ElementSize(kind);
    for (const GfxDisplayListPatch& patch : m_Patches.records[kind])
    {
        const uint64_t bytes = static_cast<uint64_t>(patch.count) * size;
        // Compares with the room left, so nothing can overflow: in 100 bytes, a 16-byte patch at
        // offset 96 has only 4 left and is refused.
        if (patch.offset > m_Bytes.size() || bytes > m_Bytes.size() - patch.offset)
            return false;
        memcpy(m_Bytes.data() + patch.offset, block, bytes);
        block += bytes;
    }
    return true;
}

void ThreadedDisplayList::Call(GfxDeviceClient& client, const ShaderPropertySheet* properties)
{
    if (client.IsRecordingCommands())
    {
        // The worker drops this reference at the list's end. A call recorded into another list
        // takes none: the worker takes one each time it replays that call, and the caller keeps
        // this list alive as long as the other one may be called.
        if (!client.IsRecordingDisplayList())
            Retain();
        GfxCommandWriter& writer = client.GetWriter();
        // The order is the id, the list, then one block for each kind that has patches, in rising
        // order. No kind number is written, so the reader has to skip the same empty kinds.
        writer.WriteId(kGfxCommandCallDisplayList);
        writer.WritePointer(this);
        for (int32_t kind = 0; kind < kGfxPatchKindCount; ++kind)
        {
            if (m_Patches.records[kind].empty())
                continue;
            // The values are taken now, on the calling thread, so later changes to the sheet or
            // the built-ins do not affect this call. The list's own bytes stay untouched here.
            EvaluateKind(kind, properties, client.GetBuiltinParamValues(), static_cast<uint8_t*>(writer.WriteUnit(static_cast<uint32_t>(GetBlockSize(kind)), false)));
        }
        writer.Submit();
    }
    else
    {
        dynamic_array<uint8_t> block(MemLabel::DynamicArray);
        for (int32_t kind = 0; kind < kGfxPatchKindCount; ++kind)
        {
            if (m_Patches.records[kind].empty())
                continue;
            block.resize_uninitialized(GetBlockSize(kind));
            // Each kind is evaluated afresh, so no value from an earlier call remains in the
            // bytes, and all are in place before the worker runs the list.
            EvaluateKind(kind, properties, client.GetBuiltinParamValues(), block.data());
            ApplyKind(kind, block.data());
        }
        client.GetWorker().CallImmediate(this);
    }
    client.AfterDisplayListCall(*this);
}
