#pragma once
// The kit's execution of OpenGL ES programs: a library whose source carries an OpenGL ES section
// (after a "@@gles-program" line: a binding table, then after "@@source" a GLSL ES 3 program
// holding both stages in "#ifdef VERTEX" and "#ifdef FRAGMENT" blocks) has its draws run by that
// program on an offscreen OpenGL ES context of the kit's own (surfaceless EGL), when the command
// buffer runs.
//
// Table lines (numbers in decimal, the name last):
//   @@attribute <location> <name>              vertex attribute <location> of the pipeline's
//                                              vertex descriptor feeds the input <name>
//   @@buffer <index> <size> <block> <name>     vertex buffer <index> holds <size> bytes of
//                                              constants: block 0 loose uniforms, 1 the uniform
//                                              block <name> as laid out in the program
//   @@uniform <buffer> <offset> <type> <rows> <columns> <count> <name>
//                                              type 0 float, 1 int, 2 bool (one byte); rows > 1 a
//                                              matrix of four float4 columns; vectors packed as the
//                                              device writes them (two columns in pairs, three
//                                              padded to four); count 0 one value
//   @@texture <index> <sampler> <dimension> <name>   fragment texture <index> and sampler
//                                              <sampler> (-1: the texture's index) sampled as
//                                              <name>; dimension 2 (other dimensions read black)
//
// The vertex stage's clip-space depth is Metal's (0 to w): the kit maps it to OpenGL's range
// after the program's main, so clipping and stored depth follow Metal (the viewport's near and far
// apply as given). A draw uploads its colour attachments (rows flipped: the kit's row 0 is the top, OpenGL's the
// bottom) and bound textures, applies the vertex layout, constants, samplers, viewport, scissor,
// blending, depth test and culling, draws, and reads the colour attachments back into the
// textures. Depth lives on the OpenGL side between draws, uploaded again only when the CPU wrote
// the kit's depth texture (a clear); stencil is not executed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kits/Metal/MTLTypes.h"

namespace mtl
{
class MTLTexture;
class MTLSamplerDescriptor;
class MTLRenderPipelineColorAttachmentDescriptor;

struct MTLGlesProgram
{
    struct Attribute
    {
        int32_t location;
        std::string name;
    };
    struct Buffer
    {
        int32_t index, size;
        bool block;
        std::string name;
    };
    struct Uniform
    {
        int32_t buffer, offset, type, rows, columns, count;
        std::string name;
    };
    struct Texture
    {
        int32_t index, sampler, dimension;
        std::string name;
    };
    std::vector<Attribute> attributes;
    std::vector<Buffer> buffers;
    std::vector<Uniform> uniforms;
    std::vector<Texture> textures;
    std::string source;   // the GLSL program, its "#version" line first
};

// The OpenGL ES section of a library's source: null without one (no error), or null with error
// set when the section is malformed (an unknown line, numbers out of range, no "@@source").
std::shared_ptr<const MTLGlesProgram> MTLParseGlesProgram(const std::string& librarySource, std::string& error);

// One draw as its encoder saw it (the bytes it reads copied at encoding; textures retained by the
// encoder's work until it has run).
struct MTLGlesDraw
{
    std::shared_ptr<const MTLGlesProgram> program;
    struct Target
    {
        MTLTexture* texture = nullptr;
        uint64_t level = 0, slice = 0;
    };
    Target color[8];
    Target depth;
    // Blending, write mask (1 red, 2 green, 4 blue, 8 alpha) of colour attachment 0 for all.
    bool blending = false;
    MTLBlendFactor sourceRGB = MTLBlendFactorOne, destinationRGB = MTLBlendFactorZero;
    MTLBlendFactor sourceAlpha = MTLBlendFactorOne, destinationAlpha = MTLBlendFactorZero;
    MTLBlendOperation rgbOperation = MTLBlendOperationAdd, alphaOperation = MTLBlendOperationAdd;
    uint32_t writeMask = 15;
    MTLCompareFunction depthCompare = MTLCompareFunctionAlways;
    bool depthWrite = false;
    MTLCullMode cullMode = MTLCullModeNone;
    bool counterClockwise = false;
    MTLViewport viewport;
    MTLScissorRect scissor;
    bool hasScissor = false;
    struct Stream
    {
        MTLVertexFormat format = MTLVertexFormatInvalid;   // invalid: the input reads (0, 0, 0, 1)
        uint32_t offset = 0, stride = 0;
        bool constant = false;   // one value for every vertex
        std::vector<uint8_t> bytes;   // from the stream's first vertex
    };
    std::vector<Stream> attributes;   // by the table's attributes
    std::vector<std::vector<uint8_t>> buffers;   // by the table's buffers
    struct Sampled
    {
        MTLTexture* texture = nullptr;
        MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest, magFilter = MTLSamplerMinMagFilterNearest;
        MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
        MTLSamplerAddressMode s = MTLSamplerAddressModeClampToEdge, t = MTLSamplerAddressModeClampToEdge;
    };
    std::vector<Sampled> textures;   // by the table's textures
    MTLPrimitiveType primitive = MTLPrimitiveTypeTriangle;
    uint64_t vertexStart = 0, count = 0, instances = 1;
    bool indexed = false;
    MTLIndexType indexType = MTLIndexTypeUInt16;
    std::vector<uint8_t> indices;
};

// Runs the draw; false with the reason (no OpenGL ES context, a GLSL error) when it could not.
bool MTLExecuteGlesDraw(const MTLGlesDraw& draw, std::string& error);
// Drops what the OpenGL side keeps for a texture that goes (its depth), freed at the next draw.
void MTLGlesForgetTexture(const MTLTexture* texture);
}  // namespace mtl
