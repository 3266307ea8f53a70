/*
 * Turns stored kernel sources into compute programs on the current graphics device, keeps the
 * parameters set for them and dispatches them. The compiled state is built on first use:
 * EnsureRuntime picks a variant, compiles it and lays out the binding arrays, and does so again
 * when the renderer or level changes. Constant values share one CPU block across kernels, tracked
 * by a dirty mask, while textures and buffers are recorded per kernel. PrepareDispatch hands the
 * recorded state to the device before a dispatch. A rebuild drops the parameters set so far, so
 * they must be set again.
 */
#include "Runtime/Lumaform/ComputeShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(ComputeShader)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ComputeShader)

namespace
{
// Passed as rendererType, this makes GetActiveVariant take the device's own renderer and, on
// OpenGL, its level too.
constexpr int32_t kCurrentDeviceRenderer = 23;

bool IsOpenGLRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// The bytes of a value: a matrix columns x 16 per element, an array 16 per element, else its
// columns of 4 bytes (rows and columns as the device's tables give them).
uint32_t ValueByteSize(const ComputeKernelUniform& value)
{
    const uint32_t elements = static_cast<uint32_t>(std::max(value.arraySize, 1));
    // Rows are tested first so that an array of matrices counts whole matrices: 4 columns and
    // arraySize 2 give 4 x 16 x 2 = 128 bytes. A scalar array of 5 gives 80, and a plain 3-column
    // vector reaches the last line and gives 12.
    if (value.rows > 1)
        return static_cast<uint32_t>(std::max(value.columns, 1)) * 16u * elements;
    if (value.arraySize >= 1)
        return static_cast<uint32_t>(value.arraySize) * 16u;
    return static_cast<uint32_t>(std::max(value.columns, 1)) * 4u;
}
}  // namespace

ComputeShader::ComputeShader(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

ComputeShader::~ComputeShader()
{
    ReleaseRuntime();
}

template <class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Variants, "variants");
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading can replace the variants, so programs built from the earlier sources are dropped and
    // the next use compiles the new ones.
    ReleaseRuntime();
}

void ComputeShader::AddKernel(int32_t rendererType, int32_t level, const char* name, const char* source)
{
    // A built runtime would lack the new kernel, so it is released first, along with the values
    // and bindings set on it.
    ReleaseRuntime();
    auto found = std::find_if(m_Variants.begin(), m_Variants.end(), [&](const ComputeShaderPlatformVariant& v) {
        return v.rendererType == rendererType && v.level == level;
    });
    if (found == m_Variants.end())
    {
        m_Variants.push_back(ComputeShaderPlatformVariant{rendererType, level, {}});
        // The push_back invalidates the iterator, so it is taken again from the grown list.
        found = m_Variants.end() - 1;
    }
    found->kernels.push_back(ComputeShaderKernelSource{core::string(name), core::string(source)});
}

const ComputeShaderPlatformVariant& ComputeShader::GetActiveVariant(int32_t rendererType, int32_t level)
{
    bool fallback = false;
    if (rendererType == kCurrentDeviceRenderer)
    {
        rendererType = IsGfxDevice() ? CurrentGraphicsDevice().GetRendererType() : kGfxRendererNull;
        if (IsOpenGLRenderer(rendererType))
        {
            level = GetGraphicsCaps().gles.level;
            fallback = true;
        }
    }
    const ComputeShaderPlatformVariant* best = nullptr;
    for (const ComputeShaderPlatformVariant& variant : m_Variants)
    {
        if (variant.rendererType != rendererType)
            continue;
        // Outside OpenGL the level plays no part: the first variant of the renderer is taken.
        if (!IsOpenGLRenderer(rendererType))
            return variant;
        if (variant.level == level)
            return variant;
        // The same family (1-4 the ES levels, 5-12 the desktop ones), the highest level below.
        const bool sameFamily = (level <= 4) == (variant.level <= 4);
        // For a device level of 4 and stored levels 1, 3 and 7, level 3 is chosen: 1 is lower and
        // 7 belongs to the other family. An exact match returns above wherever it stands in the
        // list. An explicitly requested renderer has no fallback.
        if (fallback && sameFamily && variant.level < level && (best == nullptr || variant.level > best->level))
            best = &variant;
    }
    if (best != nullptr)
        return *best;
    // An unmatched request gets an empty variant, which leads to zero kernels instead of a
    // failure. The entry stays in m_Variants, and appending it can move the storage, so references
    // returned earlier may no longer hold.
    m_Variants.push_back(ComputeShaderPlatformVariant{rendererType, level, {}});
    return m_Variants.back();
}

void ComputeShader::ReleaseRuntime()
{
    if (!m_HasRuntime)
        return;
    // Programs and constant buffers can be destroyed only through a device; without one the
    // handles are simply forgotten. Kernels whose program object is null have nothing to destroy.
    if (IsGfxDevice())
    {
        GfxDevice& device = CurrentGraphicsDevice();
        for (KernelState& kernel : m_Kernels)
            if (kernel.program.object != nullptr)
                device.DestroyComputeProgram(kernel.program);
        if (!m_ConstantBufferHandles.empty())
            device.DestroyComputeConstantBuffers(static_cast<int32_t>(m_ConstantBufferHandles.size()),
                                                 m_ConstantBufferHandles.data());
    }
    m_Kernels.clear();
    m_KernelNames.clear();
    m_ConstantBuffers.clear();
    m_ConstantData.clear_dealloc();
    m_ConstantBufferHandles.clear_dealloc();
    m_DirtyMask = 0;
    m_HasRuntime = false;
}

void ComputeShader::EnsureRuntime()
{
    // Without a device the state stays as it is; if nothing was built yet, the kernel list is
    // empty and the index checks in the callers fail.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    const int32_t renderer = device.GetRendererType();
    const int32_t level = GetGraphicsCaps().gles.level;
    if (m_HasRuntime && renderer == m_RuntimeRenderer && level == m_RuntimeLevel)
        return;
    ReleaseRuntime();
    // Set before compiling, so that a variant without kernels also counts as built and is not
    // looked up again on each call.
    m_HasRuntime = true;
    m_RuntimeRenderer = renderer;
    m_RuntimeLevel = level;
    // A copy: GetActiveVariant may append to the variant list.
    const ComputeShaderPlatformVariant variant = GetActiveVariant(kCurrentDeviceRenderer, 0);
    for (const ComputeShaderKernelSource& source : variant.kernels)
    {
        KernelState kernel{};
        // A kernel that yields no program still takes its place in m_Kernels, so indices follow
        // the order of the variant's sources. PrepareDispatch refuses it later by its null object.
        kernel.program = device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(source.source.c_str()),
                                                     source.source.size());
        if (kernel.program.object != nullptr)
            device.ResolveComputeProgramResources(kernel.program, ComputeKernelResourcesArgument(kernel.tables), 0, 0,
                                                  false);
        // The variant's constant buffers: the first kernel naming a buffer gives its layout.
        for (const ComputeKernelConstantBuffer& cb : kernel.tables.constantBuffers)
        {
            const auto known = std::find_if(m_ConstantBuffers.begin(), m_ConstantBuffers.end(),
                                            [&](const ConstantBuffer& b) { return b.nameID == cb.nameID; });
            if (known != m_ConstantBuffers.end())
                continue;
            // The offset is the block's size before it grows: buffers of 32 and 64 bytes start at
            // 0 and 32 in a block of 96. The added bytes are zero, so values that were never set
            // read as 0.
            ConstantBuffer buffer{cb.nameID, static_cast<uint32_t>(std::max(cb.size, 0)),
                                  static_cast<uint32_t>(m_ConstantData.size()), dynamic_array<ComputeKernelUniform>()};
            for (const ComputeKernelUniform& value : cb.uniforms)
                buffer.values.push_back(value);
            m_ConstantData.resize_initialized(m_ConstantData.size() + buffer.size, 0);
            m_ConstantBuffers.push_back(std::move(buffer));
        }
        m_Kernels.push_back(std::move(kernel));
        m_KernelNames.push_back(source.name);
    }
    // This needs a second pass because the list of constant buffers is complete only after every
    // kernel was resolved. Each array filled here runs parallel to its table, so the setters can
    // use one index for both.
    for (KernelState& kernel : m_Kernels)
    {
        for (const ConstantBuffer& buffer : m_ConstantBuffers)
        {
            // Stays -1 when this kernel does not use the buffer, which MarkUsedBuffersClean relies
            // on.
            int32_t binding = -1;
            for (const ComputeKernelConstantBuffer& cb : kernel.tables.constantBuffers)
                if (cb.nameID == buffer.nameID)
                    binding = cb.binding;
            kernel.constantBufferBindings.push_back(binding);
        }
        for (const ComputeKernelBinding& t : kernel.tables.textures)
        {
            kernel.textureIDs.push_back(0);
            kernel.textureDimensions.push_back(t.counterBinding);
            kernel.textureUnits.push_back(t.binding);
            kernel.samplerFlags.push_back(0);
        }
        for (const ComputeKernelBinding& b : kernel.tables.buffers)
        {
            kernel.bufferIDs.push_back(0);
            kernel.bufferBindings.push_back(b.binding);
            // The second field is 0 for an entry with a counter binding and -1 for one without.
            kernel.bufferInfo.push_back(ComputeBufferBindingInfo{b.counterBinding, b.counterBinding >= 0 ? 0 : -1});
        }
        for (const ComputeKernelBinding& i : kernel.tables.images)
        {
            kernel.imageTextureIDs.push_back(0);
            kernel.imageBufferIDs.push_back(0);
            kernel.imageBindings.push_back(i.binding);
            kernel.imageInfo.push_back(ComputeBufferBindingInfo{i.counterBinding, i.counterBinding >= 0 ? 0 : -1});
        }
    }
    if (!m_ConstantBuffers.empty())
    {
        dynamic_array<uint32_t> sizes;
        for (const ConstantBuffer& buffer : m_ConstantBuffers)
            sizes.push_back(buffer.size);
        m_ConstantBufferHandles.resize_initialized(m_ConstantBuffers.size(), 0);
        device.CreateComputeConstantBuffers(static_cast<int32_t>(sizes.size()), sizes.data(),
                                            m_ConstantBufferHandles.data());
        // All bits are set so that the new device buffers count as changed at the first dispatch,
        // even if no value was set.
        m_DirtyMask = 0xFFFFFFFFu;
    }
}

int32_t ComputeShader::GetKernelCount()
{
    EnsureRuntime();
    return static_cast<int32_t>(m_Kernels.size());
}

int32_t ComputeShader::FindKernel(const char* name)
{
    EnsureRuntime();
    for (size_t i = 0; i < m_KernelNames.size(); ++i)
        if (m_KernelNames[i] == name)
            return static_cast<int32_t>(i);
    return -1;
}

bool ComputeShader::GetKernelThreadGroupSizes(int32_t kernel, uint32_t sizes[3])
{
    // GetKernelCount also builds the runtime, so it must run before m_Kernels is indexed. On
    // false, sizes is left untouched.
    if (kernel < 0 || kernel >= GetKernelCount() || m_Kernels[kernel].program.object == nullptr)
        return false;
    for (int32_t axis = 0; axis < 3; ++axis)
        sizes[axis] = static_cast<uint32_t>(m_Kernels[kernel].tables.threadGroupSize[axis]);
    return true;
}

// Writes into the CPU block only; the device gets the bytes in PrepareDispatch. The value is
// shared by the kernels that use the buffer, the first match by name wins, and an unknown name is
// accepted silently.
bool ComputeShader::SetValueParam(int32_t nameID, int32_t byteCount, const void* data)
{
    EnsureRuntime();
    if (data == nullptr || byteCount <= 0)
        return true;
    for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
    {
        const ConstantBuffer& buffer = m_ConstantBuffers[b];
        for (const ComputeKernelUniform& value : buffer.values)
        {
            if (value.nameID != nameID)
                continue;
            // Within the buffer: a value's computed size may pass its buffer's end (a scalar
            // counts 16 bytes as an array element), and the block holds the next buffer after it.
            const uint32_t offset = static_cast<uint32_t>(std::max(value.location, 0));
            if (offset >= buffer.size)
                return true;
            // For a scalar array of 2 at offset 0 in a 20-byte buffer, the computed size is 32;
            // with 32 bytes given, the copy stops at 20.
            const uint32_t bytes = std::min({ValueByteSize(value), static_cast<uint32_t>(byteCount), buffer.size - offset});
            std::memcpy(m_ConstantData.data() + buffer.offset + offset, data, bytes);
            // The mask has 32 bits, and shifting by 32 or more would be undefined.
            if (b < 32)
                m_DirtyMask |= 1u << b;
            return true;
        }
    }
    // Values outside any constant buffer are not handed to the device yet.
    return true;
}

bool ComputeShader::SetTextureParam(int32_t kernel, int32_t nameID, TextureID texture, int32_t dimension)
{
    if (kernel < 0 || kernel >= GetKernelCount())
        return false;
    KernelState& state = m_Kernels[kernel];
    // There is no break here, so every texture entry with this name gets the texture, while the
    // image loop below stops at its first match.
    for (size_t i = 0; i < state.tables.textures.size(); ++i)
        if (state.tables.textures[i].nameID == nameID)
        {
            state.textureIDs[i] = texture;
            state.textureDimensions[i] = dimension;
        }
    for (size_t i = 0; i < state.tables.images.size(); ++i)
        if (state.tables.images[i].nameID == nameID)
        {
            state.imageTextureIDs[i] = texture;
            state.imageBufferIDs[i] = 0;
            // The top bit marks the image slot as holding a texture: binding 2 becomes 0x80000002.
            // SetBufferParam puts the plain binding back, and each setter zeroes the other's ID so
            // that one slot never holds both.
            state.imageBindings[i] = static_cast<int32_t>(static_cast<uint32_t>(state.tables.images[i].binding) | 0x80000000u);
            break;
        }
    return true;
}

bool ComputeShader::SetBufferParam(int32_t kernel, int32_t nameID, ComputeBufferID buffer)
{
    if (kernel < 0 || kernel >= GetKernelCount())
    {
        ErrorStringObject(Format("Kernel index (%i) out of range", kernel).c_str(), GetInstanceID());
        return false;
    }
    KernelState& state = m_Kernels[kernel];
    for (size_t i = 0; i < state.tables.buffers.size(); ++i)
        if (state.tables.buffers[i].nameID == nameID)
        {
            state.bufferIDs[i] = buffer;
            break;
        }
    for (size_t i = 0; i < state.tables.images.size(); ++i)
        if (state.tables.images[i].nameID == nameID)
        {
            state.imageBufferIDs[i] = buffer;
            state.imageTextureIDs[i] = 0;
            state.imageBindings[i] = state.tables.images[i].binding;
            break;
        }
    return true;
}

bool ComputeShader::PrepareDispatch(int32_t kernel)
{
    if (!GetGraphicsCaps().supportsComputeShaders || !IsGfxDevice())
    {
        ErrorStringObject("Platform does not support compute shaders", GetInstanceID());
        return false;
    }
    if (kernel < 0 || kernel >= GetKernelCount())
    {
        ErrorStringObject(Format("Kernel index (%i) out of range", kernel).c_str(), GetInstanceID());
        return false;
    }
    // The reference is taken after GetKernelCount, since a rebuild there would replace the
    // elements of m_Kernels.
    KernelState& state = m_Kernels[kernel];
    if (state.program.object == nullptr)
    {
        ErrorStringObject(Format("Kernel at index (%i) is invalid", kernel).c_str(), GetInstanceID());
        return false;
    }
    GfxDevice& device = CurrentGraphicsDevice();
    if (!m_ConstantBuffers.empty())
    {
        const int32_t count = static_cast<int32_t>(m_ConstantBuffers.size());
        dynamic_array<int32_t> words;
        // After the header words come three runs of count words: sizes, offsets, bindings. With 2
        // buffers the sizes take words 0 and 1 past the header, the offsets 2 and 3, the bindings
        // 4 and 5. The bindings are this kernel's own, so the words are made anew for each
        // dispatch.
        words.resize_initialized(kComputeConstantArraysWord + 3 * static_cast<size_t>(count), 0);
        words[kComputeConstantCountWord] = count;
        words[kComputeConstantDirtyWord] = static_cast<int32_t>(m_DirtyMask);
        for (int32_t i = 0; i < count; ++i)
        {
            words[kComputeConstantArraysWord + i] = static_cast<int32_t>(m_ConstantBuffers[i].size);
            words[kComputeConstantArraysWord + count + i] = static_cast<int32_t>(m_ConstantBuffers[i].offset);
            words[kComputeConstantArraysWord + 2 * count + i] = state.constantBufferBindings[i];
        }
        device.UpdateComputeConstantBuffers(m_ConstantBufferHandles.data(), m_ConstantData.data(), words.data());
    }
    // The struct only points into the kernel's arrays, so they must not be resized before the
    // device call below returns.
    ComputeResourceBindings bindings;
    bindings.textureCount = static_cast<int32_t>(state.textureIDs.size());
    bindings.textureIDs = state.textureIDs.data();
    bindings.textureDimensions = state.textureDimensions.data();
    bindings.textureUnits = state.textureUnits.data();
    bindings.samplerFlags = state.samplerFlags.data();
    bindings.bufferCount = static_cast<int32_t>(state.bufferIDs.size());
    bindings.bufferIDs = state.bufferIDs.data();
    bindings.bufferBindings = state.bufferBindings.data();
    bindings.bufferBindingInfo = state.bufferInfo.data();
    bindings.imageCount = static_cast<int32_t>(state.imageBindings.size());
    bindings.imageTextureIDs = state.imageTextureIDs.data();
    bindings.imageBufferIDs = state.imageBufferIDs.data();
    bindings.imageBindings = state.imageBindings.data();
    bindings.imageBindingInfo = state.imageInfo.data();
    if (IsOpenGLRenderer(device.GetRendererType()))
        device.UpdateComputeResources(&bindings);
    return true;
}

// After a dispatch the buffers this kernel uses are clean; the others stay dirty for the next.
void ComputeShader::MarkUsedBuffersClean(const KernelState& state)
{
    // With bindings 0, -1, 2 and a mask of 7, bits 0 and 2 are cleared and the mask becomes 2.
    for (size_t i = 0; i < state.constantBufferBindings.size() && i < 32; ++i)
        if (state.constantBufferBindings[i] >= 0)
            m_DirtyMask &= ~(1u << i);
}

bool ComputeShader::Dispatch(int32_t kernel, uint32_t x, uint32_t y, uint32_t z)
{
    if (!PrepareDispatch(kernel))
        return false;
    // Fetched only after PrepareDispatch, which may rebuild the kernels. The dirty bits are
    // cleared last, so a refused dispatch keeps its pending values.
    KernelState& state = m_Kernels[kernel];
    CurrentGraphicsDevice().DispatchComputeProgram(state.program, x, y, z);
    MarkUsedBuffersClean(state);
    return true;
}

bool ComputeShader::DispatchIndirect(int32_t kernel, ComputeBufferID arguments, uint32_t offset)
{
    if (!PrepareDispatch(kernel))
        return false;
    KernelState& state = m_Kernels[kernel];
    // The arguments handle and offset reach the device as given; apart from them this follows the
    // same steps as Dispatch.
    CurrentGraphicsDevice().DispatchComputeProgramIndirect(state.program, arguments, offset);
    MarkUsedBuffersClean(state);
    return true;
}
