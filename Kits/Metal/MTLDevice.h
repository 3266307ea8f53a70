#pragma once
// The Metal stand-in's device and the objects it makes: buffers (CPU memory), textures (levels
// and slices in CPU memory with exact pitches), samplers, libraries compiled from source (entry
// points found by scanning the source's declarations), functions, render and compute pipeline
// states, depth-stencil states and the descriptors they are made from.
//
//     mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();   // +1, null when switched off
//     mtl::MTLTextureDescriptor d;                                     // 2D RGBA8, one level
//     d.width = d.height = 64;
//     mtl::MTLTexture* texture = device->newTextureWithDescriptor(&d);
//     texture->replaceRegion(mtl::MTLRegionMake2D(0, 0, 64, 64), 0, 0, pixels, 64 * 4, 0);
//
// Creation of libraries, pipelines, depth-stencil states and samplers is recorded in the device's
// command log (MTLCommandLog.h) in a fixed text form; the objects carry what they were made from
// so that the encoders can record and, for the built-in shader sets, execute their draws.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Kits/Metal/MTLCommandLog.h"
#include "Kits/Metal/MTLObject.h"
#include "Kits/Metal/MTLTypes.h"

namespace mtl
{
class MTLDevice;
class MTLCommandQueue;

class MTLResource : public MTLObject
{
public:
    MTLDevice* device() const { return m_Device; }
    // A number per kind and device, in creation order, for the command log.
    uint32_t serial() const { return m_Serial; }
    // The label, or "<kind>#<serial>" without one.
    std::string logName() const;

protected:
    MTLResource(MTLDevice* device, const char* kind);
    MTLDevice* m_Device;
    const char* m_Kind;
    uint32_t m_Serial;
};

class MTLBuffer final : public MTLResource
{
public:
    MTLBuffer(MTLDevice* device, uint64_t length);
    ~MTLBuffer() override;
    void* contents() { return m_Bytes; }
    uint64_t length() const { return m_Length; }

private:
    uint8_t* m_Bytes;
    uint64_t m_Length;
};

class MTLTextureDescriptor final : public MTLObject
{
public:
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint64_t width = 1, height = 1, depth = 1;
    uint64_t mipmapLevelCount = 1;
    uint64_t arrayLength = 1;
    uint64_t sampleCount = 1;
    uint64_t usage = MTLTextureUsageShaderRead;
};

class MTLTexture final : public MTLResource
{
public:
    MTLTexture(MTLDevice* device, const MTLTextureDescriptor& descriptor);
    ~MTLTexture() override;

    MTLTextureType textureType() const { return m_Type; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    uint64_t width() const { return m_Width; }
    uint64_t height() const { return m_Height; }
    uint64_t depth() const { return m_Depth; }
    uint64_t mipmapLevelCount() const { return m_Levels; }
    uint64_t arrayLength() const { return m_ArrayLength; }
    uint64_t sampleCount() const { return m_Samples; }
    // The view's parent (null for a texture with storage of its own).
    MTLTexture* parentTexture() const { return m_Parent; }

    // Writes region of level and slice from bytes laid out with the given pitches (bytesPerImage
    // 0: rows follow each other); a region outside the level or a row pitch below the region's row
    // is refused (false, nothing written) and logged.
    bool replaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes,
                       uint64_t bytesPerRow, uint64_t bytesPerImage);
    bool getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MTLRegion& region,
                  uint64_t level, uint64_t slice) const;
    // A view of one level range and slice range in another format of the same pixel size (null
    // when the ranges or the format do not fit): +1.
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, NSRange levels,
                                              NSRange slices);

    // CPU access for the encoders: the first byte of (level, slice, sample 0), rows of
    // levelWidth * bytesPerPixel * samples bytes; null outside the texture.
    uint8_t* texelData(uint64_t level, uint64_t slice);
    const uint8_t* texelData(uint64_t level, uint64_t slice) const;
    uint64_t levelWidth(uint64_t level) const { return m_Width >> level ? m_Width >> level : 1; }
    uint64_t levelHeight(uint64_t level) const { return m_Height >> level ? m_Height >> level : 1; }
    uint64_t levelDepth(uint64_t level) const;
    // Bytes of one (level, slice) image: width x height x depth x samples pixels.
    uint64_t imageBytes(uint64_t level) const;
    uint64_t sliceCount() const;
    // How many times the CPU side took the texels for writing (views count on their parent's):
    // a copy held elsewhere is in step while the count stays.
    uint64_t writeCount() const { return m_Parent != nullptr ? m_Parent->writeCount() : m_Writes.load(); }
    // Set once an OpenGL ES draw keeps depth for the texture (MTLGles.h), which forgets it when the
    // texture goes.
    void markGlesDepth() const { m_GlesDepth = true; }

private:
    std::atomic<uint64_t> m_Writes{0};
    mutable std::atomic<bool> m_GlesDepth{false};
    MTLTextureType m_Type;
    MTLPixelFormat m_Format;
    uint64_t m_Width, m_Height, m_Depth, m_Levels, m_ArrayLength, m_Samples;
    uint32_t m_BytesPerPixel;
    MTLTexture* m_Parent = nullptr;
    uint64_t m_FirstLevel = 0, m_FirstSlice = 0;
    // One allocation per level, holding every slice of it.
    std::vector<std::vector<uint8_t>> m_LevelBytes;
};

class MTLSamplerDescriptor final : public MTLObject
{
public:
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    uint64_t maxAnisotropy = 1;
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode rAddressMode = MTLSamplerAddressModeClampToEdge;
    std::string label;
};

class MTLSamplerState final : public MTLResource
{
public:
    MTLSamplerState(MTLDevice* device, const MTLSamplerDescriptor& descriptor);
    MTLSamplerDescriptor* descriptor() const { return m_Descriptor; }
    ~MTLSamplerState() override;

private:
    MTLSamplerDescriptor* m_Descriptor;
};

class MTLCompileOptions final : public MTLObject
{
public:
    bool fastMathEnabled = true;
};

// The shader sets whose meaning the encoders know and execute; everything else is recorded.
enum class MTLBuiltinShader : uint8_t { None, FinalBlit, Clear };
enum class MTLFunctionType : uint8_t { Vertex, Fragment, Kernel };

struct MTLGlesProgram;

class MTLFunction final : public MTLResource
{
public:
    MTLFunction(MTLDevice* device, std::string name, MTLFunctionType type, MTLBuiltinShader builtin,
                std::shared_ptr<const MTLGlesProgram> gles = nullptr);
    const std::string& name() const { return m_Name; }
    MTLFunctionType functionType() const { return m_Type; }
    MTLBuiltinShader builtin() const { return m_Builtin; }
    // The OpenGL ES program its library's source carries (MTLGles.h), or null.
    const std::shared_ptr<const MTLGlesProgram>& glesProgram() const { return m_Gles; }

private:
    std::string m_Name;
    MTLFunctionType m_Type;
    MTLBuiltinShader m_Builtin;
    std::shared_ptr<const MTLGlesProgram> m_Gles;
};

class MTLLibrary final : public MTLResource
{
public:
    MTLLibrary(MTLDevice* device, std::string source, std::shared_ptr<const MTLGlesProgram> gles = nullptr);
    // The function of an entry point the source declares (+1), or null.
    MTLFunction* newFunctionWithName(const std::string& name);
    const std::vector<std::pair<std::string, MTLFunctionType>>& entryPoints() const { return m_Entries; }
    MTLBuiltinShader builtin() const { return m_Builtin; }

private:
    std::vector<std::pair<std::string, MTLFunctionType>> m_Entries;
    MTLBuiltinShader m_Builtin;
    std::shared_ptr<const MTLGlesProgram> m_Gles;
};

class MTLVertexDescriptor final : public MTLObject
{
public:
    struct Attribute
    {
        MTLVertexFormat format = MTLVertexFormatInvalid;
        uint64_t offset = 0;
        uint64_t bufferIndex = 0;
    };
    struct Layout
    {
        uint64_t stride = 0;
        MTLVertexStepFunction stepFunction = MTLVertexStepFunctionPerVertex;
        uint64_t stepRate = 1;
    };
    static constexpr int32_t kMaxAttributes = 31;
    Attribute attributes[kMaxAttributes];
    Layout layouts[kMaxAttributes];
};

class MTLRenderPipelineColorAttachmentDescriptor final
{
public:
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactorZero;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperationAdd;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperationAdd;
    uint64_t writeMask = 15;
};

class MTLRenderPipelineDescriptor final : public MTLObject
{
public:
    MTLRenderPipelineDescriptor();
    ~MTLRenderPipelineDescriptor() override;
    void setVertexFunction(MTLFunction* function) { MTLAssign(vertexFunction, function); }
    void setFragmentFunction(MTLFunction* function) { MTLAssign(fragmentFunction, function); }
    void setVertexDescriptor(MTLVertexDescriptor* descriptor) { MTLAssign(vertexDescriptor, descriptor); }
    MTLRenderPipelineColorAttachmentDescriptor colorAttachments[8];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    uint64_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;
    MTLFunction* vertexFunction = nullptr;
    MTLFunction* fragmentFunction = nullptr;
    MTLVertexDescriptor* vertexDescriptor = nullptr;
    std::string label;
};

class MTLRenderPipelineState final : public MTLResource
{
public:
    MTLRenderPipelineState(MTLDevice* device, const MTLRenderPipelineDescriptor& descriptor);
    ~MTLRenderPipelineState() override;
    // What the state was made from (functions retained).
    const MTLRenderPipelineDescriptor& descriptor() const { return *m_Descriptor; }

private:
    MTLRenderPipelineDescriptor* m_Descriptor;
};

class MTLComputePipelineDescriptor final : public MTLObject
{
public:
    ~MTLComputePipelineDescriptor() override { MTLRelease(computeFunction); }
    void setComputeFunction(MTLFunction* function) { MTLAssign(computeFunction, function); }
    MTLFunction* computeFunction = nullptr;
};

class MTLComputePipelineState final : public MTLResource
{
public:
    MTLComputePipelineState(MTLDevice* device, MTLFunction* function);
    ~MTLComputePipelineState() override { MTLRelease(m_Function); }
    MTLFunction* function() const { return m_Function; }
    // The largest thread group a dispatch may use with this state.
    uint64_t maxTotalThreadsPerThreadgroup() const { return 512; }

private:
    MTLFunction* m_Function;
};

class MTLStencilDescriptor final : public MTLObject
{
public:
    MTLCompareFunction stencilCompareFunction = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthStencilPassOperation = MTLStencilOperationKeep;
    uint32_t readMask = 0xFF;
    uint32_t writeMask = 0xFF;
};

class MTLDepthStencilDescriptor final : public MTLObject
{
public:
    ~MTLDepthStencilDescriptor() override;
    void setFrontFaceStencil(MTLStencilDescriptor* stencil) { MTLAssign(frontFaceStencil, stencil); }
    void setBackFaceStencil(MTLStencilDescriptor* stencil) { MTLAssign(backFaceStencil, stencil); }
    MTLCompareFunction depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    MTLStencilDescriptor* frontFaceStencil = nullptr;
    MTLStencilDescriptor* backFaceStencil = nullptr;
    std::string label;
};

class MTLDepthStencilState final : public MTLResource
{
public:
    MTLDepthStencilState(MTLDevice* device, const MTLDepthStencilDescriptor& descriptor);
    MTLCompareFunction depthCompareFunction() const { return m_Compare; }
    bool depthWriteEnabled() const { return m_Write; }
    // Whether the front face writes zero to stencil where it passes (the clear by drawing).
    bool frontWritesZero() const { return m_FrontZero; }

private:
    MTLCompareFunction m_Compare;
    bool m_Write;
    bool m_FrontZero;
};

// What a device of the kit answers: its name, the GPU family (1-3; family 3 without its second
// feature-set version when family3v2 is false), and which sample counts it takes (bit n: n
// samples). respondsToSampleCountQuery false stands for a system without that query.
struct MTLDeviceProfile
{
    std::string name = "Vexra Kit GPU";
    int32_t gpuFamily = 3;
    bool family3v2 = true;
    uint32_t sampleCounts = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 8);
    bool respondsToSampleCountQuery = true;
};

class MTLDevice final : public MTLObject
{
public:
    explicit MTLDevice(const MTLDeviceProfile& profile);
    ~MTLDevice() override;

    const std::string& name() const { return m_Profile.name; }
    bool supportsFeatureSet(MTLFeatureSet set) const;
    bool respondsToSupportsTextureSampleCount() const { return m_Profile.respondsToSampleCountQuery; }
    bool supportsTextureSampleCount(uint64_t count) const;

    MTLCommandQueue* newCommandQueue();
    MTLBuffer* newBufferWithLength(uint64_t length, uint64_t options);
    MTLBuffer* newBufferWithBytes(const void* bytes, uint64_t length, uint64_t options);
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);
    MTLSamplerState* newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor);
    // The library of a source (+1): null, with *error set, when a compile error is injected for a
    // text the source contains or the source declares no entry point; a library with a warning
    // (an injected warning text) also sets *error.
    MTLLibrary* newLibraryWithSource(const std::string& source, const MTLCompileOptions* options, NSError** error);
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor,
                                                                 NSError** error);
    MTLComputePipelineState* newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor* descriptor,
                                                                   uint64_t options, void* reflection,
                                                                   NSError** error);
    MTLDepthStencilState* newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor);

    // Test controls: sources containing marker fail to compile with the error's texts; with
    // warningOnly the library is made and the error object still comes back.
    void injectCompileError(const std::string& marker, const std::string& description, const std::string& reason,
                            bool warningOnly = false);
    // Pipelines whose fragment function has this name fail to be made.
    void injectPipelineError(const std::string& fragmentName, const std::string& description,
                             const std::string& reason);
    void clearInjectedErrors();

    MTLCommandLog& log() { return m_Log; }
    uint32_t nextSerial(const char* kind);

private:
    struct InjectedError
    {
        std::string marker, description, reason;
        bool warningOnly;
    };
    MTLDeviceProfile m_Profile;
    MTLCommandLog m_Log;
    std::mutex m_Mutex;
    std::vector<std::pair<const char*, uint32_t>> m_Serials;
    std::vector<InjectedError> m_CompileErrors;
    std::vector<InjectedError> m_PipelineErrors;
};

// The system's default device (+1): a device of the current profile, null while switched off.
MTLDevice* MTLCreateSystemDefaultDevice();
void MTLSetDefaultDeviceProfile(const MTLDeviceProfile& profile);
void MTLSetDefaultDeviceAvailable(bool available);
}  // namespace mtl
