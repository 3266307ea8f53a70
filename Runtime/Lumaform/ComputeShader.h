#pragma once
// ComputeShader (class 72): compute kernels for the devices that run them. Its stored form holds
// platform variants, each a renderer type, a level and kernels by name with their program text
// (GLSL ES 3.1 compute text for the OpenGL ES device). The run-time state of the active variant
// is made on first use on the current device: every kernel's program and the tables its
// reflection gives (constant buffers with their values, buffers, textures, random-write targets),
// the variant's constant buffers (one byte block, a dirty mask, a device buffer each) and the
// resources bound per kernel.
//
//     ComputeShader* shader = ...;                     // loaded, or filled with AddKernel
//     const int32_t kernel = shader->FindKernel("Fill");
//     shader->SetValueParam(scaleID, 4, &scale);       // into the first constant buffer that has it
//     shader->SetBufferParam(kernel, outID, buffer.GetBufferHandle());
//     shader->Dispatch(kernel, 4, 1, 1);
//
// Values are written only inside their constant buffer (a value's size is cut to what its buffer
// holds after it). The run-time state follows the device: a device of another renderer type or
// level makes it again. Kernels run on the OpenGL ES device (its resource records); other devices
// get the programs but no bound resources. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/ComputeKernelTables.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/NamedObject.h"

struct ComputeShaderKernelSource
{
    core::string name;
    core::string source;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderPlatformVariant
{
    int32_t rendererType = 0;
    int32_t level = 0;
    std::vector<ComputeShaderKernelSource> kernels;

    static const char* GetTypeString() { return "ComputeShaderPlatformVariant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class ComputeShader : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(ComputeShader, NamedObject)
public:
    ComputeShader(MemoryLabel label, ObjectCreationMode mode);
    ~ComputeShader() override;

    static ClassID GetClassIDStatic() { return 72; }
    bool HasPersistentData() const override { return true; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Stored variants; AddKernel appends a kernel to the variant of that type and level (made when
    // missing) and drops the run-time state.
    const std::vector<ComputeShaderPlatformVariant>& GetVariants() const { return m_Variants; }
    void AddKernel(int32_t rendererType, int32_t level, const char* name, const char* source);

    // The variant for a renderer type (23: the current device's, with the OpenGL ES level and its
    // fallback to the highest lower level of the same family); an empty one is added when none fits.
    const ComputeShaderPlatformVariant& GetActiveVariant(int32_t rendererType, int32_t level);

    // The kernels of the active variant on the current device (-1: no kernel of that name).
    int32_t GetKernelCount();
    int32_t FindKernel(const char* name);
    // The kernel's thread-group size; false for a kernel out of range or without a program.
    bool GetKernelThreadGroupSizes(int32_t kernel, uint32_t sizes[3]);

    // Always true: into the first constant buffer with the name, within that buffer.
    bool SetValueParam(int32_t nameID, int32_t byteCount, const void* data);
    // False (silently) for a kernel out of range.
    bool SetTextureParam(int32_t kernel, int32_t nameID, TextureID texture, int32_t dimension);
    // False, with "Kernel index (%i) out of range", for a kernel out of range.
    bool SetBufferParam(int32_t kernel, int32_t nameID, ComputeBufferID buffer);
    // False with an error against the shader: no compute support, kernel out of range, a kernel
    // without a program.
    bool Dispatch(int32_t kernel, uint32_t x, uint32_t y, uint32_t z);
    bool DispatchIndirect(int32_t kernel, ComputeBufferID arguments, uint32_t offset);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    struct ConstantBuffer
    {
        int32_t nameID;
        uint32_t size;
        uint32_t offset;  // in the block
        dynamic_array<ComputeKernelUniform> values;  // location: the byte offset in the buffer
    };
    struct KernelState
    {
        ComputeProgramHandle program;
        ComputeKernelResources tables;
        dynamic_array<int32_t> constantBufferBindings;  // per variant buffer; -1 not used
        dynamic_array<TextureID> textureIDs;
        dynamic_array<int32_t> textureDimensions;
        dynamic_array<int32_t> textureUnits;
        dynamic_array<uint32_t> samplerFlags;
        dynamic_array<ComputeBufferID> bufferIDs;
        dynamic_array<int32_t> bufferBindings;
        dynamic_array<ComputeBufferBindingInfo> bufferInfo;
        dynamic_array<TextureID> imageTextureIDs;
        dynamic_array<ComputeBufferID> imageBufferIDs;
        dynamic_array<int32_t> imageBindings;
        dynamic_array<ComputeBufferBindingInfo> imageInfo;
    };

    // Makes the run-time state for the current device when it has none or another's.
    void EnsureRuntime();
    void ReleaseRuntime();
    bool PrepareDispatch(int32_t kernel);
    void MarkUsedBuffersClean(const KernelState& state);

    std::vector<ComputeShaderPlatformVariant> m_Variants;

    // Run-time state of the active variant.
    bool m_HasRuntime = false;
    int32_t m_RuntimeRenderer = -1;
    int32_t m_RuntimeLevel = -1;
    std::vector<KernelState> m_Kernels;
    std::vector<core::string> m_KernelNames;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    dynamic_array<uint8_t> m_ConstantData;
    dynamic_array<ComputeBufferID> m_ConstantBufferHandles;
    uint32_t m_DirtyMask = 0;
};

template <class TransferFunction>
void ComputeShaderKernelSource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(source, "source");
}

template <class TransferFunction>
void ComputeShaderPlatformVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererType, "rendererType");
    transfer.Transfer(level, "level");
    transfer.Transfer(kernels, "kernels");
}
