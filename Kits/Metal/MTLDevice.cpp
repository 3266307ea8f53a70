/*
 * Implements Metal-style objects in ordinary memory: buffers and textures are byte arrays,
 * libraries come from scanning source text for entry points, and pipeline states keep copies of
 * their descriptors. Work starts at the device, whose creation methods write log lines and return
 * new reference-counted objects that the caller must release. Shader text travels from source to
 * library, from library to function by name, and from there into a pipeline state. The device's
 * serial counters are guarded by a mutex, and its lists of injected errors let library and render
 * pipeline creation fail on demand. The default profile and availability flag are shared by the
 * whole process under a separate mutex, and are read when a default device is created.
 */
#include "Kits/Metal/MTLDevice.h"

#include <algorithm>
#include <cstring>

#include "Kits/Metal/MTLCommands.h"
#include "Kits/Metal/MTLGles.h"

namespace mtl
{
// The first two numbers are bytes per pixel and channel count, so RGBA16Float is 8 bytes over 4
// channels. The boolean before the name marks blue-first order, and the trailing true marks sRGB;
// entries that omit it take the member's default. Texture allocation, region copies and view
// compatibility all depend on the byte count.
MTLPixelFormatInfo MTLGetPixelFormatInfo(MTLPixelFormat format)
{
    switch (format)
    {
        case MTLPixelFormatR8Unorm: return {1, 1, MTLChannelKind::Unorm8, false, "R8Unorm"};
        case MTLPixelFormatRG8Unorm: return {2, 2, MTLChannelKind::Unorm8, false, "RG8Unorm"};
        case MTLPixelFormatR32Float: return {4, 1, MTLChannelKind::Float32, false, "R32Float"};
        case MTLPixelFormatRGBA8Unorm: return {4, 4, MTLChannelKind::Unorm8, false, "RGBA8Unorm"};
        case MTLPixelFormatRGBA8Unorm_sRGB: return {4, 4, MTLChannelKind::Unorm8, false, "RGBA8Unorm_sRGB", true};
        case MTLPixelFormatBGRA8Unorm: return {4, 4, MTLChannelKind::Unorm8, true, "BGRA8Unorm"};
        case MTLPixelFormatBGRA8Unorm_sRGB: return {4, 4, MTLChannelKind::Unorm8, true, "BGRA8Unorm_sRGB", true};
        case MTLPixelFormatRGBA16Float: return {8, 4, MTLChannelKind::Float16, false, "RGBA16Float"};
        case MTLPixelFormatRGBA32Float: return {16, 4, MTLChannelKind::Float32, false, "RGBA32Float"};
        case MTLPixelFormatDepth32Float: return {4, 1, MTLChannelKind::Float32, false, "Depth32Float"};
        case MTLPixelFormatStencil8: return {1, 1, MTLChannelKind::Stencil8, false, "Stencil8"};
        case MTLPixelFormatInvalid: break;
    }
    // Zero bytes per pixel is the signal for an unusable format: newTextureWithDescriptor refuses
    // such a descriptor. The name stays printable because the pipeline log also prints formats of
    // absent attachments.
    return {0, 0, MTLChannelKind::None, false, "Invalid"};
}

const char* MTLLoadActionName(MTLLoadAction action)
{
    // There is no default case, so a compiler with switch warnings can point out an enumerator
    // added without a name. Values outside the enumeration fall through to the question mark.
    switch (action)
    {
        case MTLLoadActionDontCare: return "DontCare";
        case MTLLoadActionLoad: return "Load";
        case MTLLoadActionClear: return "Clear";
    }
    return "?";
}

const char* MTLStoreActionName(MTLStoreAction action)
{
    switch (action)
    {
        case MTLStoreActionDontCare: return "DontCare";
        case MTLStoreActionStore: return "Store";
        case MTLStoreActionMultisampleResolve: return "MultisampleResolve";
        case MTLStoreActionStoreAndMultisampleResolve: return "StoreAndMultisampleResolve";
    }
    return "?";
}

const char* MTLCompareFunctionName(MTLCompareFunction function)
{
    // Indexed directly by the enumerator's value, so the order of these strings must match the
    // enumeration. The bound check below keeps a larger value from reading past the table.
    static constexpr const char* kNames[] = {"Never",   "Less",     "Equal",        "LessEqual",
                                             "Greater", "NotEqual", "GreaterEqual", "Always"};
    return function <= MTLCompareFunctionAlways ? kNames[function] : "?";
}

const char* MTLVertexFormatName(MTLVertexFormat format)
{
    switch (format)
    {
        case MTLVertexFormatInvalid: return "Invalid";
        case MTLVertexFormatUChar2: return "UChar2";
        case MTLVertexFormatUChar3: return "UChar3";
        case MTLVertexFormatUChar4: return "UChar4";
        case MTLVertexFormatUChar4Normalized: return "UChar4Normalized";
        case MTLVertexFormatHalf2: return "Half2";
        case MTLVertexFormatHalf3: return "Half3";
        case MTLVertexFormatHalf4: return "Half4";
        case MTLVertexFormatFloat: return "Float";
        case MTLVertexFormatFloat2: return "Float2";
        case MTLVertexFormatFloat3: return "Float3";
        case MTLVertexFormatFloat4: return "Float4";
    }
    return "?";
}

// --- Resources ---------------------------------------------------------------------------------

MTLResource::MTLResource(MTLDevice* device, const char* kind)
    : m_Device(device), m_Kind(kind), m_Serial(device != nullptr ? device->nextSerial(kind) : 0)
{
}

// An unlabelled object is named from its kind and serial, for example Buffer#0 for the first
// buffer of a device. Serials run separately for each kind, and an object made without a device
// gets 0.
std::string MTLResource::logName() const
{
    if (!label().empty())
        return label();
    return std::string(m_Kind) + "#" + std::to_string(m_Serial);
}

// A zero length still allocates one byte, so the contents pointer refers to real storage while the
// recorded length stays 0. The trailing parentheses zero the memory.
MTLBuffer::MTLBuffer(MTLDevice* device, uint64_t length)
    : MTLResource(device, "Buffer"), m_Bytes(new uint8_t[length > 0 ? length : 1]()), m_Length(length)
{
}

MTLBuffer::~MTLBuffer() { delete[] m_Bytes; }

// Zero dimensions, level counts, array lengths and sample counts are raised to 1, so later size
// products cannot vanish because of an unset field.
MTLTexture::MTLTexture(MTLDevice* device, const MTLTextureDescriptor& d)
    : MTLResource(device, "Texture"), m_Type(d.textureType), m_Format(d.pixelFormat), m_Width(std::max<uint64_t>(d.width, 1)),
      m_Height(std::max<uint64_t>(d.height, 1)), m_Depth(std::max<uint64_t>(d.depth, 1)),
      m_Levels(std::max<uint64_t>(d.mipmapLevelCount, 1)), m_ArrayLength(std::max<uint64_t>(d.arrayLength, 1)),
      m_Samples(std::max<uint64_t>(d.sampleCount, 1)), m_BytesPerPixel(MTLGetPixelFormatInfo(d.pixelFormat).bytesPerPixel)
{
    // Depth counts only for 3D textures. This must precede the allocation below, because
    // imageBytes multiplies by the level's depth.
    if (m_Type != MTLTextureType3D)
        m_Depth = 1;
    // Each level has its own zero-filled block with the slices laid end to end. A 4x4 RGBA8Unorm
    // level with one sample takes 64 bytes per slice, so a plain cube gets 384 bytes for that
    // level.
    m_LevelBytes.resize(m_Levels);
    for (uint64_t level = 0; level < m_Levels; ++level)
        m_LevelBytes[level].assign(imageBytes(level) * sliceCount(), 0);
}

MTLTexture::~MTLTexture()
{
    // The GLES side is told while this object is still alive, since it is handed the pointer that
    // is about to become invalid.
    if (m_GlesDepth)
        MTLGlesForgetTexture(this);
    // Gives back the reference a view took on its storage owner in newTextureViewWithPixelFormat.
    // Until then the owner's level blocks stay alive for the view.
    MTLRelease(m_Parent);
}

// Halves with rounding down and stops at 1: a depth of 5 gives 5, 2, 1, 1 for levels 0 to 3.
uint64_t MTLTexture::levelDepth(uint64_t level) const { return m_Depth >> level ? m_Depth >> level : 1; }

// A cube array counts faces, not cubes: an array length of 2 gives 12 slices. Slice arguments
// throughout the texture methods use this numbering.
uint64_t MTLTexture::sliceCount() const { return m_Type == MTLTextureTypeCube ? 6 * m_ArrayLength : m_ArrayLength; }

// Size of one slice of a level, including its depth planes and samples. It is also the distance
// between neighbouring slices in the level's block, so allocation and texelData must both use it.
uint64_t MTLTexture::imageBytes(uint64_t level) const
{
    return levelWidth(level) * levelHeight(level) * levelDepth(level) * m_Samples * m_BytesPerPixel;
}

uint8_t* MTLTexture::texelData(uint64_t level, uint64_t slice)
{
    // The write is counted on the texture that owns the bytes, so a change through a view and a
    // direct change raise the same counter. It goes up when the pointer is requested, even if the
    // lookup then returns null.
    MTLTexture* storage = this;
    while (storage->m_Parent != nullptr)
        storage = storage->m_Parent;
    ++storage->m_Writes;
    // The cast to const selects the other overload; without it this method would call itself
    // forever. Dropping const again is allowed because the call began on a non-const texture.
    return const_cast<uint8_t*>(static_cast<const MTLTexture*>(this)->texelData(level, slice));
}

const uint8_t* MTLTexture::texelData(uint64_t level, uint64_t slice) const
{
    // Checked against this texture's own counts before any offset is added, so a view cannot reach
    // levels or slices of its parent outside its range.
    if (level >= m_Levels || slice >= sliceCount())
        return nullptr;
    if (m_Parent != nullptr)
    {
        // A view shares its parent's storage; its level 0 is the parent's first level.
        return m_Parent->texelData(level + m_FirstLevel, slice + m_FirstSlice);
    }
    return m_LevelBytes[level].data() + imageBytes(level) * slice;
}

namespace
{
bool RegionFits(const MTLTexture& texture, const MTLRegion& region, uint64_t level, uint64_t slice)
{
    // Level and slice come first, so the dimensions below are only derived for a level that
    // exists. Sizes are then compared in that level's own texels: x 2 with width 2 fits a level 4
    // wide, while x 3 does not. A region with a zero extent is refused.
    if (level >= texture.mipmapLevelCount() || slice >= texture.sliceCount())
        return false;
    return region.origin.x + region.size.width <= texture.levelWidth(level) &&
           region.origin.y + region.size.height <= texture.levelHeight(level) &&
           region.origin.z + region.size.depth <= texture.levelDepth(level) && region.size.width > 0 &&
           region.size.height > 0 && region.size.depth > 0;
}
}  // namespace

// Copies caller rows into one slice of one level. The source may have padded rows and images,
// while the stored level is tightly packed, so the two sides use separate strides.
bool MTLTexture::replaceRegion(const MTLRegion& region, uint64_t level, uint64_t slice, const void* bytes,
                               uint64_t bytesPerRow, uint64_t bytesPerImage)
{
    const uint64_t rowBytes = region.size.width * m_BytesPerPixel;
    // Refusal happens before texelData is called, so a rejected upload neither changes bytes nor
    // counts as a write. Multisampled textures are refused because the row arithmetic below has no
    // sample factor. An image stride is required only when the region has more than one depth
    // plane.
    if (!RegionFits(*this, region, level, slice) || bytesPerRow < rowBytes || m_Samples != 1 ||
        (region.size.depth > 1 && bytesPerImage < bytesPerRow * region.size.height))
    {
        if (m_Device != nullptr)
            m_Device->log().record("replaceRegion %s refused", logName().c_str());
        return false;
    }
    // Zero can reach this point only with a single depth plane, where z stays 0 and the stride has
    // no effect on the address.
    const uint64_t image = bytesPerImage != 0 ? bytesPerImage : bytesPerRow * region.size.height;
    uint8_t* base = texelData(level, slice);
    // These strides cover the whole level, not the region. Writing 2x2 texels at x 1, y 1 into a
    // level 4 wide with 4 bytes per pixel gives a pitch of 16, copies 8 bytes per row and starts
    // at offsets 20 and 36.
    const uint64_t pitch = levelWidth(level) * m_BytesPerPixel;
    const uint64_t plane = pitch * levelHeight(level);
    for (uint64_t z = 0; z < region.size.depth; ++z)
        for (uint64_t y = 0; y < region.size.height; ++y)
            std::memcpy(base + (region.origin.z + z) * plane + (region.origin.y + y) * pitch + region.origin.x * m_BytesPerPixel,
                        static_cast<const uint8_t*>(bytes) + z * image + y * bytesPerRow, rowBytes);
    return true;
}

// Mirrors replaceRegion with source and destination swapped and the same refusals. Padding between
// the caller's rows is left untouched, because just rowBytes are written for each row.
bool MTLTexture::getBytes(void* bytes, uint64_t bytesPerRow, uint64_t bytesPerImage, const MTLRegion& region,
                          uint64_t level, uint64_t slice) const
{
    const uint64_t rowBytes = region.size.width * m_BytesPerPixel;
    if (!RegionFits(*this, region, level, slice) || bytesPerRow < rowBytes || m_Samples != 1 ||
        (region.size.depth > 1 && bytesPerImage < bytesPerRow * region.size.height))
    {
        if (m_Device != nullptr)
            m_Device->log().record("getBytes %s refused", logName().c_str());
        return false;
    }
    const uint64_t image = bytesPerImage != 0 ? bytesPerImage : bytesPerRow * region.size.height;
    // In a const method this picks the const overload, so reading does not raise the write
    // counter.
    const uint8_t* base = texelData(level, slice);
    const uint64_t pitch = levelWidth(level) * m_BytesPerPixel;
    const uint64_t plane = pitch * levelHeight(level);
    for (uint64_t z = 0; z < region.size.depth; ++z)
        for (uint64_t y = 0; y < region.size.height; ++y)
            std::memcpy(static_cast<uint8_t*>(bytes) + z * image + y * bytesPerRow,
                        base + (region.origin.z + z) * plane + (region.origin.y + y) * pitch + region.origin.x * m_BytesPerPixel,
                        rowBytes);
    return true;
}

// Makes a texture that reinterprets a range of this one's levels and slices without copying
// texels. Formats are compatible when their pixel sizes match, so RGBA8Unorm can be viewed as
// R32Float, both being 4 bytes, but not as RGBA16Float. An empty or out-of-range request returns
// null.
MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, NSRange levels,
                                                      NSRange slices)
{
    if (MTLGetPixelFormatInfo(format).bytesPerPixel != m_BytesPerPixel || levels.length == 0 || slices.length == 0 ||
        levels.location + levels.length > m_Levels || slices.location + slices.length > sliceCount())
        return nullptr;
    MTLTextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.pixelFormat = format;
    // The view's base size is that of its first level: starting at level 1 of a 16x16 texture
    // gives an 8x8 view, and its further levels shrink from there.
    descriptor.width = levelWidth(levels.location);
    descriptor.height = levelHeight(levels.location);
    descriptor.depth = levelDepth(levels.location);
    descriptor.mipmapLevelCount = 1;   // storage is the parent's: only the shape is made here
    descriptor.sampleCount = m_Samples;
    auto* view = new MTLTexture(m_Device, descriptor);
    // The real counts are set after construction, because the constructor would otherwise allocate
    // storage for them. Cube views store cubes, not faces: 12 slices become an array length of 2,
    // which sliceCount turns back into 12.
    view->m_Levels = levels.length;
    view->m_ArrayLength = type == MTLTextureTypeCube ? slices.length / 6 : slices.length;
    // The block made by the constructor is dropped, since texelData goes to the parent whenever
    // there is one.
    view->m_LevelBytes.clear();
    view->m_LevelBytes.shrink_to_fit();
    // A view of a view attaches to the texture that owns the bytes, so parent chains stay one step
    // long. Offsets add up: level 2 of a view that starts at level 1 is level 3 of the root.
    MTLTexture* root = m_Parent != nullptr ? m_Parent : this;
    view->m_FirstLevel = levels.location + (m_Parent != nullptr ? m_FirstLevel : 0);
    view->m_FirstSlice = slices.location + (m_Parent != nullptr ? m_FirstSlice : 0);
    // Keeps the storage alive even if the caller releases the original texture first; the view's
    // destructor balances this.
    root->retain();
    view->m_Parent = root;
    return view;
}

// Keeps a descriptor of its own, so reassigning fields of the caller's descriptor afterwards does
// not alter the sampler.
MTLSamplerState::MTLSamplerState(MTLDevice* device, const MTLSamplerDescriptor& descriptor)
    : MTLResource(device, "Sampler"), m_Descriptor(new MTLSamplerDescriptor(descriptor))
{
    setLabel(descriptor.label);
}

MTLSamplerState::~MTLSamplerState() { m_Descriptor->release(); }

MTLFunction::MTLFunction(MTLDevice* device, std::string name, MTLFunctionType type, MTLBuiltinShader builtin,
                         std::shared_ptr<const MTLGlesProgram> gles)
    : MTLResource(device, "Function"), m_Name(std::move(name)), m_Type(type), m_Builtin(builtin), m_Gles(std::move(gles))
{
}

namespace
{
bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The entry points a source declares: "vertex", "fragment" or "kernel" as a word at the start of a
// declaration, then the identifier right before the declaration's first parenthesis.
std::vector<std::pair<std::string, MTLFunctionType>> ScanEntryPoints(const std::string& whole)
{
    // An OpenGL ES program's section is not Metal text: only what comes before it declares entries.
    const std::string source = whole.substr(0, whole.find("\n@@gles-program\n"));
    // Plain text matching is used rather than parsing, so a keyword counts only if the boundary
    // checks below accept it and a function-like declaration follows.
    static constexpr std::pair<const char*, MTLFunctionType> kKeywords[] = {
        {"vertex", MTLFunctionType::Vertex}, {"fragment", MTLFunctionType::Fragment}, {"kernel", MTLFunctionType::Kernel}};
    std::vector<std::pair<std::string, MTLFunctionType>> entries;
    for (size_t i = 0; i < source.size(); ++i)
    {
        // The position must begin a word. A preceding dot or angle bracket rules out member
        // accesses and template arguments that happen to use a keyword.
        if (i > 0 && (IsIdentifierChar(source[i - 1]) || source[i - 1] == '.' || source[i - 1] == '<'))
            continue;
        for (const auto& [keyword, type] : kKeywords)
        {
            const size_t length = std::strlen(keyword);
            // The keyword must also end here, which rejects longer identifiers such as vertex_id.
            // A keyword at the very end of the text has nothing after it to declare.
            if (source.compare(i, length, keyword) != 0 || i + length >= source.size() ||
                IsIdentifierChar(source[i + length]))
                continue;
            // Whichever of these characters comes first decides: a semicolon or brace before any
            // parenthesis means no function is being declared.
            const size_t paren = source.find_first_of("(;{}", i + length);
            if (paren == std::string::npos || source[paren] != '(')
                continue;
            // Walks back from the parenthesis over blanks, then over the name. For "vertex
            // VertexOut vprog (" the end settles after the last letter of vprog and the beginning
            // on its v, giving vprog as a Vertex entry.
            size_t end = paren;
            while (end > i && (source[end - 1] == ' ' || source[end - 1] == '\t' || source[end - 1] == '\n'))
                --end;
            size_t begin = end;
            while (begin > i + length && IsIdentifierChar(source[begin - 1]))
                --begin;
            // Requires a name that is not empty and is separated from the keyword, so a bare
            // "vertex(" yields nothing.
            if (begin < end && begin > i + length)
                entries.emplace_back(source.substr(begin, end - begin), type);
        }
    }
    return entries;
}

// Both name and stage must match: a fragment function called vprog does not pass for the vertex
// one.
bool Declares(const std::vector<std::pair<std::string, MTLFunctionType>>& entries, const char* name, MTLFunctionType type)
{
    for (const auto& entry : entries)
        if (entry.first == name && entry.second == type)
            return true;
    return false;
}
}  // namespace

// Recognition happens once, here, and each function made from the library carries the result along
// with the shared GLES program. A library that matches neither set keeps None, and the blit is
// tested before the clear.
MTLLibrary::MTLLibrary(MTLDevice* device, std::string source, std::shared_ptr<const MTLGlesProgram> gles)
    : MTLResource(device, "Library"),
      m_Entries(ScanEntryPoints(source)),
      m_Builtin(MTLBuiltinShader::None),
      m_Gles(std::move(gles))
{
    // The two shader sets the kit executes: the final blit (a textured quad sampling a half
    // texture) and the clear (a coloured quad).
    if (Declares(m_Entries, "vprog", MTLFunctionType::Vertex) && Declares(m_Entries, "fshader", MTLFunctionType::Fragment) &&
        source.find("texture2d<half>") != std::string::npos)
        m_Builtin = MTLBuiltinShader::FinalBlit;
    else if (Declares(m_Entries, "mtlClearVertexShader", MTLFunctionType::Vertex) &&
             Declares(m_Entries, "mtlClearFragmentShader", MTLFunctionType::Fragment))
        m_Builtin = MTLBuiltinShader::Clear;
}

// Names are compared exactly and the first matching entry wins, so its stage is used if a name was
// scanned twice. An unknown name is logged and gives null.
MTLFunction* MTLLibrary::newFunctionWithName(const std::string& name)
{
    for (const auto& entry : m_Entries)
    {
        if (entry.first == name)
        {
            m_Device->log().record("newFunctionWithName %s", name.c_str());
            return new MTLFunction(m_Device, name, entry.second, m_Builtin, m_Gles);
        }
    }
    m_Device->log().record("newFunctionWithName %s: none", name.c_str());
    return nullptr;
}

MTLRenderPipelineDescriptor::MTLRenderPipelineDescriptor() = default;

// Drops the references held on the two functions and the vertex layout. A pipeline state's private
// descriptor passes through here as well, when the state releases it.
MTLRenderPipelineDescriptor::~MTLRenderPipelineDescriptor()
{
    MTLRelease(vertexFunction);
    MTLRelease(fragmentFunction);
    MTLRelease(vertexDescriptor);
}

// Takes a snapshot of the descriptor, so the caller may reuse and edit it for the next pipeline.
// The functions are shared by reference, while the vertex layout is duplicated because its fields
// can still be edited. A field added to the descriptor must be copied here too.
MTLRenderPipelineState::MTLRenderPipelineState(MTLDevice* device, const MTLRenderPipelineDescriptor& descriptor)
    : MTLResource(device, "Pipeline"), m_Descriptor(new MTLRenderPipelineDescriptor())
{
    for (int32_t i = 0; i < 8; ++i)
        m_Descriptor->colorAttachments[i] = descriptor.colorAttachments[i];
    m_Descriptor->depthAttachmentPixelFormat = descriptor.depthAttachmentPixelFormat;
    m_Descriptor->stencilAttachmentPixelFormat = descriptor.stencilAttachmentPixelFormat;
    m_Descriptor->sampleCount = descriptor.sampleCount;
    m_Descriptor->alphaToCoverageEnabled = descriptor.alphaToCoverageEnabled;
    m_Descriptor->setVertexFunction(descriptor.vertexFunction);
    m_Descriptor->setFragmentFunction(descriptor.fragmentFunction);
    if (descriptor.vertexDescriptor != nullptr)
    {
        auto* copy = new MTLVertexDescriptor(*descriptor.vertexDescriptor);
        m_Descriptor->setVertexDescriptor(copy);
        // Drops the reference from creation, leaving the one held by the private descriptor, whose
        // destructor releases it.
        copy->release();
    }
    m_Descriptor->label = descriptor.label;
    setLabel(descriptor.label);
}

MTLRenderPipelineState::~MTLRenderPipelineState() { m_Descriptor->release(); }

MTLComputePipelineState::MTLComputePipelineState(MTLDevice* device, MTLFunction* function)
    : MTLResource(device, "ComputePipeline"), m_Function(function)
{
    // The state takes its own reference, so the caller may release the function once the pipeline
    // exists.
    if (m_Function != nullptr)
        m_Function->retain();
}

MTLDepthStencilDescriptor::~MTLDepthStencilDescriptor()
{
    MTLRelease(frontFaceStencil);
    MTLRelease(backFaceStencil);
}

// Reduces the front stencil to one flag: whether its operation on passing both tests is Zero. A
// missing front descriptor gives false, and the null test must stay ahead of the dereference.
MTLDepthStencilState::MTLDepthStencilState(MTLDevice* device, const MTLDepthStencilDescriptor& descriptor)
    : MTLResource(device, "DepthStencil"), m_Compare(descriptor.depthCompareFunction),
      m_Write(descriptor.depthWriteEnabled),
      m_FrontZero(descriptor.frontFaceStencil != nullptr &&
                  descriptor.frontFaceStencil->depthStencilPassOperation == MTLStencilOperationZero)
{
    setLabel(descriptor.label);
}

// --- Device ------------------------------------------------------------------------------------

MTLDevice::MTLDevice(const MTLDeviceProfile& profile) : m_Profile(profile) {}

MTLDevice::~MTLDevice() = default;

// Hands out 0, 1, 2 and so on for each kind. A new kind is stored with 1, the next number to give,
// while 0 is returned at once. Kinds are compared by text, and the lock keeps two threads from
// drawing the same number.
uint32_t MTLDevice::nextSerial(const char* kind)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto& entry : m_Serials)
        if (std::strcmp(entry.first, kind) == 0)
            return entry.second++;
    m_Serials.emplace_back(kind, 1);
    return 0;
}

// Family 1 is supported by any profile. Higher sets need at least that GPU family, and the second
// version of family 3 also needs its own profile flag, so family 3 alone is not enough.
bool MTLDevice::supportsFeatureSet(MTLFeatureSet set) const
{
    switch (set)
    {
        case MTLFeatureSet_iOS_GPUFamily1_v1:
        case MTLFeatureSet_iOS_GPUFamily1_v2: return true;
        case MTLFeatureSet_iOS_GPUFamily2_v1:
        case MTLFeatureSet_iOS_GPUFamily2_v2: return m_Profile.gpuFamily >= 2;
        case MTLFeatureSet_iOS_GPUFamily3_v1: return m_Profile.gpuFamily >= 3;
        case MTLFeatureSet_iOS_GPUFamily3_v2: return m_Profile.gpuFamily >= 3 && m_Profile.family3v2;
    }
    return false;
}

bool MTLDevice::supportsTextureSampleCount(uint64_t count) const
{
    // The mask uses the sample count itself as the bit number: supporting 1, 2 and 4 samples means
    // bits 1, 2 and 4, a mask of 22. The test against 32 comes first because shifting a 32-bit
    // value that far is undefined.
    return count < 32 && (m_Profile.sampleCounts & (1u << count)) != 0;
}

MTLCommandQueue* MTLDevice::newCommandQueue() { return new MTLCommandQueue(this); }

// The options argument is accepted but has no effect on the allocation.
MTLBuffer* MTLDevice::newBufferWithLength(uint64_t length, uint64_t)
{
    return new MTLBuffer(this, length);
}

MTLBuffer* MTLDevice::newBufferWithBytes(const void* bytes, uint64_t length, uint64_t options)
{
    MTLBuffer* buffer = newBufferWithLength(length, options);
    // Null bytes or a zero length leave the buffer zero-filled as it was constructed, rather than
    // failing.
    if (bytes != nullptr && length > 0)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

MTLTexture* MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    // A missing descriptor or an unusable format gives null without a log line, so textures made
    // here have a nonzero pixel size.
    if (descriptor == nullptr || MTLGetPixelFormatInfo(descriptor->pixelFormat).bytesPerPixel == 0)
        return nullptr;
    return new MTLTexture(this, *descriptor);
}

// The descriptor must not be null. Filters and address modes are logged as their raw enumerator
// values.
MTLSamplerState* MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor* d)
{
    m_Log.record("newSamplerState %s min=%d mag=%d mip=%d aniso=%llu address=%d,%d,%d", d->label.c_str(),
                 static_cast<int>(d->minFilter), static_cast<int>(d->magFilter), static_cast<int>(d->mipFilter),
                 static_cast<unsigned long long>(d->maxAnisotropy), static_cast<int>(d->sAddressMode),
                 static_cast<int>(d->tAddressMode), static_cast<int>(d->rAddressMode));
    return new MTLSamplerState(this, *d);
}

// Tries injected errors, then the GLES section, then the entry point scan, stopping at the first
// failure. Success must be judged by the returned pointer: an injected warning fills the error and
// still yields a library.
MTLLibrary* MTLDevice::newLibraryWithSource(const std::string& source, const MTLCompileOptions* options,
                                            NSError** error)
{
    if (error != nullptr)
        *error = nullptr;
    // The marker may appear anywhere in the source, and the first match in order of injection is
    // used. A warning ends the search but lets compilation go on, so later injected errors are not
    // considered for this source.
    for (const InjectedError& injected : m_CompileErrors)
    {
        if (source.find(injected.marker) == std::string::npos)
            continue;
        if (error != nullptr)
            *error = new NSError(injected.description, injected.reason);
        if (!injected.warningOnly)
        {
            m_Log.record("newLibraryWithSource failed: %s", injected.description.c_str());
            return nullptr;
        }
        break;
    }
    std::string glesError;
    std::shared_ptr<const MTLGlesProgram> gles = MTLParseGlesProgram(source, glesError);
    if (!glesError.empty())
    {
        m_Log.record("newLibraryWithSource failed: %s", glesError.c_str());
        // Creates an error only if none is set, so an earlier warning is neither overwritten nor
        // leaked. The log line still gives the reason for the failure.
        if (error != nullptr && *error == nullptr)
            *error = new NSError("Compilation failed", glesError);
        return nullptr;
    }
    // The library has to exist before its entries can be checked, since its constructor does the
    // scanning. One discarded below has already used up a serial, so the next library's number
    // skips ahead.
    auto* library = new MTLLibrary(this, source, std::move(gles));
    if (library->entryPoints().empty())
    {
        library->release();
        m_Log.record("newLibraryWithSource failed: no entry point");
        if (error != nullptr && *error == nullptr)
            *error = new NSError("Compilation failed", "the source declares no vertex, fragment or kernel function");
        return nullptr;
    }
    std::string names;
    for (const auto& entry : library->entryPoints())
        names += (names.empty() ? "" : ",") + entry.first;
    m_Log.record("newLibraryWithSource %s entries=%s fastMath=%d", library->logName().c_str(), names.c_str(),
                 options != nullptr && options->fastMathEnabled ? 1 : 0);
    return library;
}

MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* d,
                                                                        NSError** error)
{
    if (error != nullptr)
        *error = nullptr;
    const char* vertexName = d->vertexFunction != nullptr ? d->vertexFunction->name().c_str() : "-";
    const char* fragmentName = d->fragmentFunction != nullptr ? d->fragmentFunction->name().c_str() : "-";
    // Here the marker is compared with the whole fragment function name, not searched for as part
    // of it. A pipeline without a fragment function cannot match, and a match is fatal.
    for (const InjectedError& injected : m_PipelineErrors)
    {
        if (d->fragmentFunction == nullptr || injected.marker != d->fragmentFunction->name())
            continue;
        if (error != nullptr)
            *error = new NSError(injected.description, injected.reason);
        m_Log.record("newRenderPipelineState failed: %s", injected.description.c_str());
        return nullptr;
    }
    // Gathers the full configuration into one log line. Unused colour slots, attributes without a
    // format and layouts with zero stride are left out, so slot numbers in the line may have gaps.
    std::string line = "newRenderPipelineState " + (d->label.empty() ? std::string("-") : d->label) + " vertex=" +
                       vertexName + " fragment=" + fragmentName + " samples=" + std::to_string(d->sampleCount) +
                       " a2c=" + std::to_string(d->alphaToCoverageEnabled ? 1 : 0) + " depth=" +
                       MTLGetPixelFormatInfo(d->depthAttachmentPixelFormat).name + " stencil=" +
                       MTLGetPixelFormatInfo(d->stencilAttachmentPixelFormat).name;
    for (int32_t i = 0; i < 8; ++i)
    {
        const MTLRenderPipelineColorAttachmentDescriptor& c = d->colorAttachments[i];
        if (c.pixelFormat == MTLPixelFormatInvalid)
            continue;
        line += " color" + std::to_string(i) + "=" + MTLGetPixelFormatInfo(c.pixelFormat).name;
        if (c.blendingEnabled)
            line += "/blend(" + std::to_string(c.sourceRGBBlendFactor) + "," + std::to_string(c.destinationRGBBlendFactor) +
                    "," + std::to_string(c.sourceAlphaBlendFactor) + "," + std::to_string(c.destinationAlphaBlendFactor) +
                    "," + std::to_string(c.rgbBlendOperation) + "," + std::to_string(c.alphaBlendOperation) +
                    ",mask" + std::to_string(c.writeMask) + ")";
    }
    if (d->vertexDescriptor != nullptr)
    {
        // Attribute text reads format, offset, then buffer: Float3 at offset 12 in buffer 1
        // becomes attr0=Float3@12/b1 for slot 0. Layout text below reads stride, step function,
        // then step rate.
        for (int32_t i = 0; i < MTLVertexDescriptor::kMaxAttributes; ++i)
        {
            const MTLVertexDescriptor::Attribute& a = d->vertexDescriptor->attributes[i];
            if (a.format != MTLVertexFormatInvalid)
                line += " attr" + std::to_string(i) + "=" + MTLVertexFormatName(a.format) + "@" +
                        std::to_string(a.offset) + "/b" + std::to_string(a.bufferIndex);
        }
        for (int32_t i = 0; i < MTLVertexDescriptor::kMaxAttributes; ++i)
        {
            const MTLVertexDescriptor::Layout& l = d->vertexDescriptor->layouts[i];
            if (l.stride != 0)
                line += " layout" + std::to_string(i) + "=" + std::to_string(l.stride) + "/" +
                        std::to_string(l.stepFunction) + "/" + std::to_string(l.stepRate);
        }
    }
    // Passed as an argument and not as the format, because a label containing a percent sign would
    // otherwise be read as a conversion.
    m_Log.record("%s", line.c_str());
    return new MTLRenderPipelineState(this, *d);
}

MTLComputePipelineState* MTLDevice::newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor* d,
                                                                          uint64_t, void*, NSError** error)
{
    if (error != nullptr)
        *error = nullptr;
    // The null test must come first, as the type is read through the pointer. Vertex and fragment
    // functions are refused. Injected pipeline errors are not consulted here.
    if (d->computeFunction == nullptr || d->computeFunction->functionType() != MTLFunctionType::Kernel)
    {
        if (error != nullptr)
            *error = new NSError("Invalid compute function", "the function is not a kernel");
        m_Log.record("newComputePipelineState failed");
        return nullptr;
    }
    m_Log.record("newComputePipelineState function=%s", d->computeFunction->name().c_str());
    return new MTLComputePipelineState(this, d->computeFunction);
}

MTLDepthStencilState* MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* d)
{
    // Describes one face as compare function, stencil failure, depth failure, pass operation, read
    // mask and write mask, with the masks in decimal. A face without a descriptor prints as none.
    auto face = [](const MTLStencilDescriptor* s) {
        if (s == nullptr)
            return std::string("none");
        return std::string(MTLCompareFunctionName(s->stencilCompareFunction)) + "/" +
               std::to_string(s->stencilFailureOperation) + "/" + std::to_string(s->depthFailureOperation) + "/" +
               std::to_string(s->depthStencilPassOperation) + "/" + std::to_string(s->readMask) + "/" +
               std::to_string(s->writeMask);
    };
    // The strings returned by face are temporaries that live until this whole call ends, so their
    // character pointers stay valid while the line is recorded.
    m_Log.record("newDepthStencilState %s depth=%s write=%d front=%s back=%s", d->label.c_str(),
                 MTLCompareFunctionName(d->depthCompareFunction), d->depthWriteEnabled ? 1 : 0,
                 face(d->frontFaceStencil).c_str(), face(d->backFaceStencil).c_str());
    return new MTLDepthStencilState(this, *d);
}

// Entries are not used up by a match: they affect each later compilation containing the marker
// until clearInjectedErrors is called.
void MTLDevice::injectCompileError(const std::string& marker, const std::string& description,
                                   const std::string& reason, bool warningOnly)
{
    m_CompileErrors.push_back({marker, description, reason, warningOnly});
}

void MTLDevice::injectPipelineError(const std::string& fragmentName, const std::string& description,
                                    const std::string& reason)
{
    // Shares the record type of compile errors, with the fragment name as marker. The warning flag
    // is false, and pipeline creation does not read it.
    m_PipelineErrors.push_back({fragmentName, description, reason, false});
}

void MTLDevice::clearInjectedErrors()
{
    m_CompileErrors.clear();
    m_PipelineErrors.clear();
}

namespace
{
std::mutex s_DefaultMutex;
MTLDeviceProfile s_DefaultProfile;
bool s_DefaultAvailable = true;
}  // namespace

// Makes a separate device on each call instead of returning a shared one, so the caller owns the
// result. The lock is held while the profile is read, so a concurrent change cannot be seen half
// done. Null means the default device is switched off.
MTLDevice* MTLCreateSystemDefaultDevice()
{
    std::lock_guard<std::mutex> lock(s_DefaultMutex);
    return s_DefaultAvailable ? new MTLDevice(s_DefaultProfile) : nullptr;
}

// Must be called before MTLCreateSystemDefaultDevice for the new device to be built from this
// profile.
void MTLSetDefaultDeviceProfile(const MTLDeviceProfile& profile)
{
    std::lock_guard<std::mutex> lock(s_DefaultMutex);
    s_DefaultProfile = profile;
}

// Affects later creation calls only; devices already handed out keep working.
void MTLSetDefaultDeviceAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(s_DefaultMutex);
    s_DefaultAvailable = available;
}
}  // namespace mtl
