#pragma once
// The device-neutral records of compute work: the tables a kernel keeps of its program's
// resources (filled by the device's reflection, ResolveComputeProgramResources) and the resources
// of one dispatch (UpdateComputeResources). The OpenGL ES device reads and writes them; the Metal
// device takes its own record (MetalComputeResources).
//
//     ComputeKernelResources kernel;
//     device.ResolveComputeProgramResources(program, ComputeKernelResourcesArgument(kernel), 0, 0, false);
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The tables a compute kernel keeps of its program's resources.
struct ComputeKernelUniform
{
    int32_t nameID;
    int32_t location;   // or byte offset inside its constant buffer
    int32_t kind;       // 0 float, 1 int, other unsigned
    int32_t arraySize;
    int32_t rows;
    int32_t columns;
};
struct ComputeKernelConstantBuffer
{
    int32_t nameID;
    int32_t binding;
    int32_t size;
    dynamic_array<ComputeKernelUniform> uniforms;
};
struct ComputeKernelBinding
{
    int32_t nameID;
    int32_t binding;
    int32_t counterBinding;   // -1 none
};
struct ComputeKernelResources
{
    dynamic_array<ComputeKernelConstantBuffer> constantBuffers;
    dynamic_array<ComputeKernelBinding> buffers;
    dynamic_array<ComputeKernelBinding> textures;   // counterBinding: the texture dimension
    dynamic_array<ComputeKernelBinding> images;
    dynamic_array<ComputeKernelUniform> uniforms;   // outside constant buffers
    int32_t threadGroupSize[3] = {0, 0, 0};
};

// Where a buffer's counter goes: its atomic-counter binding and byte offset (-1: none).
struct ComputeBufferBindingInfo
{
    int32_t storageIndex = -1;
    int32_t counterOffset = -1;
};

// The resources of one dispatch.
struct ComputeResourceBindings
{
    int32_t textureCount = 0;
    const TextureID* textureIDs = nullptr;
    const int32_t* textureDimensions = nullptr;
    const int32_t* textureUnits = nullptr;
    const uint32_t* samplerFlags = nullptr;
    int32_t bufferCount = 0;
    const ComputeBufferID* bufferIDs = nullptr;
    const int32_t* bufferBindings = nullptr;
    const ComputeBufferBindingInfo* bufferBindingInfo = nullptr;
    int32_t imageCount = 0;
    const TextureID* imageTextureIDs = nullptr;
    const ComputeBufferID* imageBufferIDs = nullptr;
    const int32_t* imageBindings = nullptr;   // negative: a texture at binding & 0x7FFFFFFF
    const ComputeBufferBindingInfo* imageBindingInfo = nullptr;
};

// The first argument of ResolveComputeProgramResources: the kernel tables to fill.
inline uint64_t ComputeKernelResourcesArgument(ComputeKernelResources& kernel)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&kernel));
}

// The counts argument of UpdateComputeConstantBuffers (the values argument is the block holding
// every constant buffer, handles one device id per buffer) is one array of 2 + 3 x count words:
// the buffer count, the dirty mask (bit i: buffer i changed), then count sizes, count byte offsets
// in the block and count bindings (negative: the kernel does not use that buffer).
enum : int32_t
{
    kComputeConstantCountWord = 0,
    kComputeConstantDirtyWord = 1,
    kComputeConstantArraysWord = 2,
};
