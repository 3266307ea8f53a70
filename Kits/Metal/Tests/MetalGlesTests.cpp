#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Metal/MTLCommands.h"
#include "Kits/Metal/MTLGles.h"

namespace
{
// A program drawing its positions (attribute 0) in the colour of a loose uniform, or, with
// TEXTURED, its second attribute's coordinates sampling texture 0.
constexpr const char* kProgram =
    "vertex float4 glesVertex();\n"
    "fragment float4 glesFragment();\n"
    "@@gles-program\n"
    "@@attribute 0 in_POSITION0\n"
    "@@attribute 1 in_TEXCOORD0\n"
    "@@buffer 0 32 0 Globals\n"
    "@@uniform 0 0 0 1 4 0 _Color\n"
    "@@uniform 0 16 0 1 1 0 _Depth\n"
    "@@texture 0 0 2 _MainTex\n"
    "@@source\n"
    "#version 300 es\n"
    "uniform highp float _Depth;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in highp vec2 in_TEXCOORD0;\n"
    "out highp vec2 uv;\n"
    "void main() { uv = in_TEXCOORD0; gl_Position = vec4(in_POSITION0.xy, _Depth, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Color;\n"
    "uniform lowp sampler2D _MainTex;\n"
    "in highp vec2 uv;\n"
    "layout(location = 0) out lowp vec4 outColor;\n"
    "void main() { outColor = _Color.a < 0.0 ? texture(_MainTex, uv) : _Color; }\n"
    "#endif\n";

struct GlesKitFixture : ::testing::Test
{
    mtl::MTLDevice* device = nullptr;
    mtl::MTLCommandQueue* queue = nullptr;
    mtl::MTLRenderPipelineState* pipeline = nullptr;
    void SetUp() override
    {
        device = mtl::MTLCreateSystemDefaultDevice();
        queue = device->newCommandQueue();
        mtl::NSError* error = nullptr;
        mtl::MTLCompileOptions options;
        mtl::MTLLibrary* library = device->newLibraryWithSource(kProgram, &options, &error);
        ASSERT_NE(library, nullptr);
        mtl::MTLFunction* vertex = library->newFunctionWithName("glesVertex");
        mtl::MTLFunction* fragment = library->newFunctionWithName("glesFragment");
        mtl::MTLRenderPipelineDescriptor d;
        d.setVertexFunction(vertex);
        d.setFragmentFunction(fragment);
        d.colorAttachments[0].pixelFormat = mtl::MTLPixelFormatBGRA8Unorm;
        auto* layout = new mtl::MTLVertexDescriptor();
        layout->attributes[0] = {mtl::MTLVertexFormatFloat2, 0, 1};
        layout->attributes[1] = {mtl::MTLVertexFormatFloat2, 8, 1};
        layout->layouts[1].stride = 16;
        d.setVertexDescriptor(layout);
        layout->release();
        pipeline = device->newRenderPipelineStateWithDescriptor(&d, &error);
        mtl::MTLRelease(vertex);
        mtl::MTLRelease(fragment);
        mtl::MTLRelease(library);
    }
    void TearDown() override
    {
        mtl::MTLTimelineWaitIdle();
        mtl::MTLRelease(pipeline);
        mtl::MTLRelease(queue);
        mtl::MTLRelease(device);
    }
    mtl::MTLTexture* Texture(mtl::MTLPixelFormat format, uint64_t width, uint64_t height)
    {
        mtl::MTLTextureDescriptor d;
        d.pixelFormat = format;
        d.width = width;
        d.height = height;
        return device->newTextureWithDescriptor(&d);
    }
    // One pass into target (cleared to black, depth cleared to 1 when given) drawing each
    // triangle list of (x, y, u, v) vertices with its colour and depth.
    struct Draw
    {
        std::vector<float> vertices;
        float color[4];
        float depth;
    };
    void Pass(mtl::MTLTexture* target, mtl::MTLTexture* depth, const std::vector<Draw>& draws, mtl::MTLCullMode cull,
              bool counterClockwise, mtl::MTLTexture* sampled = nullptr)
    {
        mtl::MTLRenderPassDescriptor* pass = mtl::MTLRenderPassDescriptor::renderPassDescriptor();
        pass->colorAttachments[0].setTexture(target);
        pass->colorAttachments[0].loadAction = mtl::MTLLoadActionClear;
        pass->colorAttachments[0].storeAction = mtl::MTLStoreActionStore;
        pass->colorAttachments[0].clearColor = {0, 0, 0, 1};
        mtl::MTLDepthStencilState* state = nullptr;
        if (depth != nullptr)
        {
            pass->depthAttachment.setTexture(depth);
            pass->depthAttachment.loadAction = mtl::MTLLoadActionClear;
            pass->depthAttachment.storeAction = mtl::MTLStoreActionStore;
            pass->depthAttachment.clearDepth = 1.0;
            mtl::MTLDepthStencilDescriptor d;
            d.depthCompareFunction = mtl::MTLCompareFunctionLess;
            d.depthWriteEnabled = true;
            state = device->newDepthStencilStateWithDescriptor(&d);
        }
        mtl::MTLCommandBuffer* commands = queue->commandBuffer();
        mtl::MTLRenderCommandEncoder* encoder = commands->renderCommandEncoderWithDescriptor(pass);
        encoder->setRenderPipelineState(pipeline);
        if (state != nullptr)
            encoder->setDepthStencilState(state);
        encoder->setCullMode(cull);
        encoder->setFrontFacingWinding(counterClockwise);
        mtl::MTLSamplerDescriptor nearest;
        mtl::MTLSamplerState* sampler = device->newSamplerStateWithDescriptor(&nearest);
        encoder->setFragmentTexture(sampled, 0);
        encoder->setFragmentSamplerState(sampler, 0);
        for (const Draw& draw : draws)
        {
            float globals[8] = {draw.color[0], draw.color[1], draw.color[2], draw.color[3], draw.depth};
            encoder->setVertexBytes(globals, sizeof(globals), 0);
            encoder->setVertexBytes(draw.vertices.data(), draw.vertices.size() * sizeof(float), 1);
            encoder->drawPrimitives(mtl::MTLPrimitiveTypeTriangle, 0, draw.vertices.size() / 4);
        }
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        commands->release();
        pass->release();
        mtl::MTLRelease(sampler);
        mtl::MTLRelease(state);
    }
    // The BGRA bytes of a pixel, row 0 the top.
    std::vector<int> Pixel(mtl::MTLTexture* texture, uint64_t x, uint64_t y)
    {
        uint8_t bgra[4] = {};
        texture->getBytes(bgra, 4, 0, mtl::MTLRegionMake2D(x, y, 1, 1), 0, 0);
        return {bgra[0], bgra[1], bgra[2], bgra[3]};
    }
};

// The lower-left half triangle of the target in a uniform's colour: it lands in the bottom-left
// corner (the kit's row 0 is the top), in BGRA order, and is culled by its winding as the encoder
// sets it (counter-clockwise on screen, so a back face under the default clockwise winding).
TEST_F(GlesKitFixture, ATriangleDrawsInItsUniformColourAndFacesByTheWinding)
{
    ASSERT_NE(pipeline, nullptr);
    const std::vector<float> lowerLeft = {-1, -1, 0, 0, 1, -1, 0, 0, -1, 1, 0, 0};
    const std::vector<int> colour = {64, 128, 255, 255}, black = {0, 0, 0, 255};
    struct Case
    {
        mtl::MTLCullMode cull;
        bool counterClockwise;
        bool drawn;
    };
    const Case cases[] = {{mtl::MTLCullModeNone, false, true},
                          {mtl::MTLCullModeBack, false, false},
                          {mtl::MTLCullModeBack, true, true},
                          {mtl::MTLCullModeFront, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cull) + (c.counterClockwise ? " counter-clockwise" : " clockwise"));
        mtl::MTLTexture* target = Texture(mtl::MTLPixelFormatBGRA8Unorm, 8, 8);
        Pass(target, nullptr, {{lowerLeft, {1.0f, 0.5f, 0.25f, 1.0f}, 0.0f}}, c.cull, c.counterClockwise);
        EXPECT_EQ(Pixel(target, 0, 7), c.drawn ? colour : black);
        EXPECT_EQ(Pixel(target, 7, 0), black);
        target->release();
    }
    EXPECT_EQ(device->log().text().find("gles draw"), std::string::npos) << device->log().text();
}

// A quad over the whole target samples its texture texel for texel (texture rows as stored, so
// the top row of the picture is the texture's first row), nearest-sampled.
TEST_F(GlesKitFixture, ATexturedQuadShowsTheTextureTheRightWayUp)
{
    ASSERT_NE(pipeline, nullptr);
    mtl::MTLTexture* source = Texture(mtl::MTLPixelFormatRGBA8Unorm, 2, 2);
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(source->replaceRegion(mtl::MTLRegionMake2D(0, 0, 2, 2), 0, 0, texels, 8, 0));
    mtl::MTLTexture* target = Texture(mtl::MTLPixelFormatBGRA8Unorm, 2, 2);
    // Two triangles; (u, v) = (0, 0) at the top left.
    const std::vector<float> quad = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1};
    Pass(target, nullptr, {{quad, {0, 0, 0, -1.0f}, 0.0f}}, mtl::MTLCullModeNone, false, source);
    struct Case
    {
        uint64_t x, y;
        std::vector<int> bgra;
    };
    const Case cases[] = {{0, 0, {0, 0, 255, 255}}, {1, 0, {0, 255, 0, 255}}, {0, 1, {255, 0, 0, 255}}, {1, 1, {255, 255, 255, 255}}};
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(target, c.x, c.y), c.bgra) << c.x << "," << c.y;
    source->release();
    target->release();
}

// Depth stays on the OpenGL side between draws and follows the kit's depth texture when the CPU
// cleared it: a farther triangle after a nearer one leaves the nearer colour, and the next pass's
// clear lets a far triangle draw again.
TEST_F(GlesKitFixture, DepthTestsAgainstEarlierDrawsAndTheNextPassClear)
{
    ASSERT_NE(pipeline, nullptr);
    mtl::MTLTexture* target = Texture(mtl::MTLPixelFormatBGRA8Unorm, 4, 4);
    mtl::MTLTexture* depth = Texture(mtl::MTLPixelFormatDepth32Float, 4, 4);
    const std::vector<float> whole = {-1, -1, 0, 0, 3, -1, 0, 0, -1, 3, 0, 0};
    Pass(target, depth, {{whole, {1, 0, 0, 1}, 0.0f}, {whole, {0, 1, 0, 1}, 0.5f}}, mtl::MTLCullModeNone, false);
    EXPECT_EQ(Pixel(target, 1, 1), (std::vector<int>{0, 0, 255, 255}));
    Pass(target, depth, {{whole, {0, 1, 0, 1}, 0.5f}}, mtl::MTLCullModeNone, false);
    EXPECT_EQ(Pixel(target, 1, 1), (std::vector<int>{0, 255, 0, 255}));
    target->release();
    depth->release();
}

// Clip-space depth is Metal's, 0 to w: a triangle in front of 0 is clipped away, one inside the
// range and one at its far end draw.
TEST_F(GlesKitFixture, DepthOutsideMetalsClipRangeIsClipped)
{
    ASSERT_NE(pipeline, nullptr);
    const std::vector<float> whole = {-1, -1, 0, 0, 3, -1, 0, 0, -1, 3, 0, 0};
    struct Case
    {
        float depth;
        bool drawn;
    };
    const Case cases[] = {{-0.5f, false}, {0.25f, true}, {1.0f, true}, {1.5f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        mtl::MTLTexture* target = Texture(mtl::MTLPixelFormatBGRA8Unorm, 4, 4);
        Pass(target, nullptr, {{whole, {0, 0, 1, 1}, c.depth}}, mtl::MTLCullModeNone, false);
        EXPECT_EQ(Pixel(target, 2, 2), c.drawn ? (std::vector<int>{255, 0, 0, 255}) : (std::vector<int>{0, 0, 0, 255}));
        target->release();
    }
}

// A draw reading more vertices than its stream holds is refused (logged, nothing drawn), not
// run over bytes past the stream.
TEST_F(GlesKitFixture, ADrawPastItsVerticesIsRefused)
{
    ASSERT_NE(pipeline, nullptr);
    mtl::MTLTexture* target = Texture(mtl::MTLPixelFormatBGRA8Unorm, 4, 4);
    mtl::MTLRenderPassDescriptor* pass = mtl::MTLRenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachments[0].setTexture(target);
    pass->colorAttachments[0].loadAction = mtl::MTLLoadActionClear;
    pass->colorAttachments[0].storeAction = mtl::MTLStoreActionStore;
    mtl::MTLCommandBuffer* commands = queue->commandBuffer();
    mtl::MTLRenderCommandEncoder* encoder = commands->renderCommandEncoderWithDescriptor(pass);
    encoder->setRenderPipelineState(pipeline);
    const float globals[8] = {1, 1, 1, 1, 0};
    const float triangle[12] = {-1, -1, 0, 0, 3, -1, 0, 0, -1, 3, 0, 0};
    encoder->setVertexBytes(globals, sizeof(globals), 0);
    encoder->setVertexBytes(triangle, sizeof(triangle), 1);
    encoder->drawPrimitives(mtl::MTLPrimitiveTypeTriangle, 0, 6);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    commands->release();
    pass->release();
    EXPECT_NE(device->log().text().find("gles draw glesVertex refused: a vertex stream is shorter than the draw reads"),
              std::string::npos)
        << device->log().text();
    EXPECT_EQ(Pixel(target, 1, 1), (std::vector<int>{0, 0, 0, 255}));
    target->release();
}

// A malformed OpenGL ES section makes no library and says which line.
TEST_F(GlesKitFixture, AMalformedSectionIsRefusedWithItsLine)
{
    struct Case
    {
        const char* table;
        const char* message;
    };
    const Case cases[] = {{"@@uniform 3 0 0 1 4 0 _Color\n", "'@@uniform 3 0 0 1 4 0 _Color'"},
                          {"@@texture 99 0 2 _MainTex\n", "'@@texture 99 0 2 _MainTex'"},
                          {"@@frobnicate\n", "'@@frobnicate'"}};
    for (const Case& c : cases)
    {
        const std::string source = std::string("vertex float4 v();\nfragment float4 f();\n@@gles-program\n") + c.table +
                                   "@@source\n#version 300 es\n";
        mtl::NSError* error = nullptr;
        mtl::MTLCompileOptions options;
        EXPECT_EQ(device->newLibraryWithSource(source, &options, &error), nullptr) << c.table;
        ASSERT_NE(error, nullptr) << c.table;
        EXPECT_NE(error->localizedFailureReason().find(c.message), std::string::npos) << error->localizedFailureReason();
        error->release();
    }
    std::string why;
    EXPECT_EQ(mtl::MTLParseGlesProgram("vertex float4 v();\n@@gles-program\n@@attribute 0 a\n", why), nullptr);
    EXPECT_NE(why.find("@@source"), std::string::npos) << why;
}
}  // namespace
