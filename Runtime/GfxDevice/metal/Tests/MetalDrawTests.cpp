/*
 * Checks the draw path of the Metal device by the commands it logs and the bytes it leaves in
 * buffers, without judging drawn shapes. DrawPathTest opens a frame with a program pair, a vertex
 * and an index buffer and a raster state already set. A test then changes one kind of state,
 * clears the log, draws and compares the filtered lines, so clearing after the setup calls
 * matters. Many tests draw a second time to show that unchanged state is not sent again.
 * GoldenFrameTest runs a whole frame of two passes and a copy and also compares pixels.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalConstantRing.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

namespace
{

// Holds a scene ready to draw, inside an open frame. SetUp must run the base version first, since
// the programs, buffers and states are all created through its device, and TearDown must release
// them before the base version deletes that device.
class DrawPathTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        vertex = CreateTestProgram(kShaderGpuProgramMetalVS);
        fragment = CreateTestProgram(kShaderGpuProgramMetalFS);
        // The fragment program's name becomes the name of the pipeline state in the log, which
        // GoldenFrameTest compares.
        static_cast<GpuProgramMetal*>(fragment)->SetName("Test/Unlit");
        VertexChannelLayout layout{};
        // A channel gives its stream, byte offset, format and component count. Three floats fill
        // bytes 0 to 11, so the colour's four bytes start at 12; the rest of the 32-byte stride is
        // unused.
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatUNorm8, 4};
        declaration = device->GetVertexDeclaration(layout);
        // Room for 64 vertices of 32 bytes. All of them are zero, so the triangles have no area
        // and the tests look at commands and clear colours instead of drawn shapes.
        std::vector<uint8_t> vertices(64 * 32, 0);
        vertexBuffer = device->CreateBuffer(GfxBufferDesc{64 * 32, kGfxBufferTargetVertex, kGfxBufferModeImmutable, 32},
                                            vertices.data(), 0);
        device->SetBufferName(vertexBuffer, "Quad");
        // The same six indices three times. Six 16-bit indices take 12 bytes, so ranges can start
        // at byte 0, 12 or 24 and stay inside the 36-byte buffer.
        const uint16_t indices[18] = {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 3};
        indexBuffer = device->CreateBuffer(GfxBufferDesc{sizeof(indices), kGfxBufferTargetIndex, kGfxBufferModeImmutable, 2},
                                           indices, 0);
        device->SetBufferName(indexBuffer, "Indices");
        // The frame stays open when SetUp returns. A test that needs a frame boundary ends,
        // presents and begins frames itself.
        device->BeginFrame();
        GpuProgram* programs[kGfxShaderStageCount] = {vertex, fragment};
        device->SetShadersThreadable(programs, nullptr, nullptr);
        device->SetRasterState(device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
    }
    void TearDown() override
    {
        device->DeleteBuffer(vertexBuffer);
        device->DeleteBuffer(indexBuffer);
        device->DestroyGpuProgram(vertex);
        device->DestroyGpuProgram(fragment);
        MetalDeviceTest::TearDown();
    }
    // Draws one triangle from the start of the index buffer. The fields of the range left alone
    // give one instance and base vertex 0, which shows in the log as "drawIndexedPrimitives 3 3 0
    // Indices 0 1".
    void DrawOneRange()
    {
        const VertexStreamSource stream{vertexBuffer, 32};
        DrawBuffersRange range;
        range.indexCount = 3;
        device->DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration);
    }

    GpuProgram* vertex = nullptr;
    GpuProgram* fragment = nullptr;
    VertexDeclaration* declaration = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
};

TEST_F(DrawPathTest, StreamsAreBoundOncePerBaseVertexAtStrideTimesBaseVertex)
{
    log->clear();
    // Zeroes the counters of the frame so that the totals checked below come from this one call.
    device->GetFrameStats().frame = {};
    const VertexStreamSource stream{vertexBuffer, 32};
    DrawBuffersRange ranges[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        ranges[i].firstIndexByte = 12u * i;
        ranges[i].indexCount = 6;
    }
    // The first two ranges keep base vertex 0 and share one binding. Base vertex 5 at a stride of
    // 32 needs the stream at byte 5 x 32 = 160, hence the second setVertexBuffer line.
    ranges[2].baseVertex = 5;
    ranges[2].instanceCount = 2;
    device->DrawBuffers(indexBuffer, &stream, 1, ranges, 3, declaration);
    // A draw line lists the primitive type (3 is a triangle list), index count, index type (0 is
    // 16-bit), index buffer, byte offset in it and instance count. A stream line lists the buffer,
    // its offset and its slot.
    EXPECT_EQ("setVertexBuffer Quad 0 0\n"
              "drawIndexedPrimitives 3 6 0 Indices 0 1\n"
              "drawIndexedPrimitives 3 6 0 Indices 12 1\n"
              "setVertexBuffer Quad 160 0\n"
              "drawIndexedPrimitives 3 6 0 Indices 24 2\n",
              Lines({"setVertexBuffer", "drawIndexed"}));
    // One batch of three draw calls; the instanced range counts its primitives twice.
    const GfxDeviceStats::Frame& stats = device->GetFrameStats().frame;
    EXPECT_EQ(1u, stats.batches);
    EXPECT_EQ(3u, stats.drawCalls);
    EXPECT_EQ(2u + 2u + 4u, stats.primitives);
    // Vertices are counted by index and by instance, so the last range adds 6 x 2 = 12, not the
    // number of distinct vertices.
    EXPECT_EQ(6u + 6u + 12u, stats.vertices);
    // The pipeline is set once: the second draw of the same state sends only its buffers.
    log->clear();
    DrawOneRange();
    EXPECT_EQ("", Lines({"setRenderPipelineState", "setCullMode", "setDepthBias"}));
}

TEST_F(DrawPathTest, RasterStateReachesTheEncoderAtTheNextDraw)
{
    struct Case
    {
        const char* name;
        GfxRasterState raster;
        float globalBias, globalSlope;
        bool oddNegativeScale, userBackface, invertProjection, wireframe;
        const char* expected;
    };
    // The bias sent is the negated sum of the state's bias and the global one: -(1 + 0.5) = -1.5,
    // and for the slope -(2 + 0.25) = -2.25. Negating a zero sum gives the "-0" of the other
    // cases. With culling on, each flip turns the winding over, so one flip gives CounterClockwise
    // and two cancel out; with cull mode 0 the winding stays Clockwise in spite of the flip.
    const Case cases[] = {
        {"bias under a global bias", {0, 1, 2.0f}, 0.5f, 0.25f, true, false, false, false,
         "setCullMode 0\nsetFrontFacingWinding Clockwise\nsetDepthBias -1.5 -2.25 0\nsetTriangleFillMode Fill\n"},
        {"one flip with culling", {2, 0, 0.0f}, 0.0f, 0.0f, false, true, false, false,
         "setCullMode 2\nsetFrontFacingWinding CounterClockwise\nsetDepthBias -0 -0 0\nsetTriangleFillMode Fill\n"},
        {"two flips with culling", {1, 0, 0.0f}, 0.0f, 0.0f, true, false, true, true,
         "setCullMode 1\nsetFrontFacingWinding Clockwise\nsetDepthBias -0 -0 0\nsetTriangleFillMode Lines\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device->SetRasterState(device->CreateRasterState(c.raster));
        device->SetGlobalDepthBias(c.globalBias, c.globalSlope);
        device->SetOddNegativeScale(c.oddNegativeScale);
        device->SetUserBackfaceMode(c.userBackface);
        device->SetInvertProjectionMatrix(c.invertProjection);
        device->SetWireframe(c.wireframe);
        // Cleared after the setters, so the expected lines must come from the draw. A setter that
        // wrote to the encoder at once would leave them missing here.
        log->clear();
        DrawOneRange();
        EXPECT_EQ(c.expected, Lines({"setCullMode", "setFrontFacingWinding", "setDepthBias", "setTriangleFillMode"}));
        // Unchanged state is not sent again.
        log->clear();
        DrawOneRange();
        EXPECT_EQ("", Lines({"setCullMode", "setDepthBias"}));
    }
}

TEST_F(DrawPathTest, UnknownTexturesBindTheBlackFallbackAndEveryTextureReturnsAfterANewPass)
{
    const TextureID known = device->CreateTextureID();
    const uint8_t white[4] = {255, 255, 255, 255};
    device->UploadTexture2D(known, white, 4, 4, 1, 1, 1, 0);
    // An entry holds the texture unit, the sampler unit and the texture id. The id 9999 was never
    // uploaded, and -1 stands for no sampler unit.
    const GfxTextureParam textures[2] = {{0, 0, known}, {1, -1, TextureID(9999)}};
    log->clear();
    device->SetTextures(kMetalStageFragment, 2, textures);
    DrawOneRange();
    // Bound by SetTextures, not again at the draw; an unknown id gets the fallback, and an entry
    // without a sampler unit binds no sampler.
    const std::string bound = "setFragmentTexture " + device->FindTexture(known)->texture->logName() +
                              " 0\nsetFragmentTexture VexraBlack 1\n";
    EXPECT_EQ(bound, Lines({"setFragmentTexture"}));
    EXPECT_EQ("setFragmentSamplerState Sampler_flt1_wrap0 0\n", Lines({"setFragmentSamplerState"}));
    // The same ids again send nothing; after a new pass they are all sent at the next draw.
    log->clear();
    device->SetTextures(kMetalStageFragment, 2, textures);
    EXPECT_EQ("", Lines({"setFragmentTexture"}));
    // Bindings belong to a Metal encoder and end with it. The next draw opens a new one, so what
    // the device remembers as already bound no longer holds and must be sent again.
    device->EndRenderPass();
    DrawOneRange();
    EXPECT_EQ(bound, Lines({"setFragmentTexture"}));
    device->DeleteTexture(known);
}

TEST_F(DrawPathTest, DynamicBuffersTheGpuMayReadMoveAndStaticOnesAreWrittenInPlace)
{
    GfxBuffer* dynamicBuffer =
        device->CreateBuffer(GfxBufferDesc{64, kGfxBufferTargetVertex, kGfxBufferModeDynamic, 16}, nullptr, 0);
    auto* dynamic = static_cast<BufferMetal*>(dynamicBuffer);
    auto* fixed = static_cast<BufferMetal*>(vertexBuffer);
    // Offset 0 and size 0 open the buffer from its start, and all 64 bytes are filled with 7 as a
    // mark to look for after a move.
    std::memset(device->BeginBufferWrite(dynamicBuffer, 0, 0), 7, 64);
    device->EndBufferWrite(dynamicBuffer, 64);
    // Drawn in this frame: the GPU may still read it, so the next write moves it with its contents.
    device->GetNativeVertexBufferPointer(dynamicBuffer);
    mtl::MTLBuffer* first = dynamic->GetBuffer();
    // The write starts at byte 16, so the returned pointer lies 16 bytes into the new memory and
    // bytes[-16] is byte 0. Finding 7 there proves that the part outside the written range was
    // copied along.
    auto* bytes = static_cast<uint8_t*>(device->BeginBufferWrite(dynamicBuffer, 16, 16));
    EXPECT_TRUE(dynamic->moved);
    EXPECT_NE(first, dynamic->GetBuffer());
    EXPECT_EQ(7, bytes[-16]);
    std::memset(bytes, 9, 16);
    device->EndBufferWrite(dynamicBuffer, 16);
    EXPECT_FALSE(dynamic->moved);
    // A second move in the same frame starts with what the first write left.
    device->GetNativeVertexBufferPointer(dynamicBuffer);
    mtl::MTLBuffer* second = dynamic->GetBuffer();
    bytes = static_cast<uint8_t*>(device->BeginBufferWrite(dynamicBuffer, 0, 0));
    EXPECT_TRUE(dynamic->moved);
    EXPECT_NE(second, dynamic->GetBuffer());
    // Byte 16 comes from the first partial write and byte 0 from the original fill, so the copy
    // was taken from the latest memory and not from the first one.
    EXPECT_EQ(9, bytes[16]);
    EXPECT_EQ(7, bytes[0]);
    device->EndBufferWrite(dynamicBuffer, 0);
    // A static buffer drawn in this frame is written where it is.
    DrawOneRange();
    // Taken after the draw, so the comparison below shows that the write alone left the buffer
    // where it was.
    mtl::MTLBuffer* fixedBuffer = fixed->GetBuffer();
    device->BeginBufferWrite(vertexBuffer, 0, 32);
    EXPECT_FALSE(fixed->moved);
    EXPECT_EQ(fixedBuffer, fixed->GetBuffer());
    device->EndBufferWrite(vertexBuffer, 32);

    // The pages the GPU may read go back to the buffer's pool only after their frames complete.
    device->EndFrame();
    device->PresentFrame(0);
    device->BeginFrame();
    device->GetNativeVertexBufferPointer(dynamicBuffer);
    device->BeginBufferWrite(dynamicBuffer, 0, 0);
    device->EndBufferWrite(dynamicBuffer, 0);
    // The timeline is manual and nothing has been stepped yet, so the frame that used both earlier
    // buffers is still pending. Handing out either one here would let the CPU overwrite data the
    // GPU may be reading.
    EXPECT_NE(first, dynamic->GetBuffer());
    EXPECT_NE(second, dynamic->GetBuffer());
    // Steps the first frame's work to its end. The buffer is then used once more in a second
    // frame, which is also completed, so that the next write has to move it again at a time when
    // the earlier pages are free.
    CompleteAll();
    device->GetNativeVertexBufferPointer(dynamicBuffer);
    device->EndFrame();
    device->PresentFrame(0);
    CompleteAll();
    device->BeginFrame();
    device->BeginBufferWrite(dynamicBuffer, 0, 0);
    device->EndBufferWrite(dynamicBuffer, 0);
    // Either of the two may come back, since the order in which the pool hands out its pages is
    // not part of what is tested.
    EXPECT_TRUE(dynamic->GetBuffer() == first || dynamic->GetBuffer() == second);
    device->DeleteBuffer(dynamicBuffer);
}
TEST_F(DrawPathTest, IndirectArgumentsReadOnTheCpuAreCheckedAgainstTheirBuffer)
{
    // Without the capability the device reads the arguments on the CPU and issues a direct draw.
    // This changes the global record, which the base TearDown restores.
    GetGraphicsCaps().metal.hasIndirectDrawAndDispatch = false;
    constexpr ComputeBufferID kArguments = 3;
    // Four elements of four bytes, so the arguments end at byte 16.
    device->CreateComputeBufferFromData(kArguments, 4, 4, 0);
    const uint32_t arguments[4] = {36, 2, 0, 0};
    device->SetComputeBufferData(kArguments, arguments, sizeof(arguments));
    const VertexStreamSource stream{vertexBuffer, 32};
    struct Case
    {
        uint32_t offset;
        const char* draw;
        const char* error;
    };
    // The draw takes its index count and instance count from two words at the offset. Offset 0
    // gives 36 and 2; offset 8 gives the last two words, both 0, and the empty draw is still
    // issued. At offset 12 just four bytes are left. For 0xFFFFFFF8 a 32-bit sum with 8 wraps to
    // 0, so a bounds check by plain addition would accept it.
    const Case cases[] = {
        {0, "drawIndexedPrimitives 3 36 0 Indices 0 2\n", nullptr},
        {8, "drawIndexedPrimitives 3 0 0 Indices 0 0\n", nullptr},
        {12, "", "Metal: indirect arguments lie past the end of their buffer"},
        {0xFFFFFFF8u, "", "Metal: indirect arguments lie past the end of their buffer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        DrawBuffersRange range;
        // In an indirect draw this field is the byte offset into the argument buffer. The index
        // buffer is still read from its start, as the 0 after "Indices" shows for offset 8.
        range.firstIndexByte = c.offset;
        log->clear();
        LogCapture capture;
        device->DrawBuffersIndirect(indexBuffer, &stream, 1, &range, 1, declaration, kArguments);
        EXPECT_EQ(c.draw, Lines({"drawIndexed"}));
        if (c.error != nullptr)
        {
            // An assertion and not an expectation, because the next line reads element 0 and must
            // not run on an empty list.
            ASSERT_EQ(1u, capture.Messages().size());
            EXPECT_EQ(c.error, capture.Messages()[0].message);
        }
        else
            EXPECT_TRUE(capture.Messages().empty());
    }
    device->DestroyComputeBuffer(kArguments);
}
TEST_F(DrawPathTest, DynamicChunksDrawFromTheirPlaceInTheScratchPage)
{
    // The device hands out the general interface; the cast reaches FindChunk, which gives the test
    // the page and offset behind a handle.
    auto& vbo = static_cast<MetalDynamicVBO&>(device->GetDynamicVBO());
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatUNorm8, 4};
    VertexDeclaration* declaration24 = device->GetVertexDeclaration(layout);
    struct Case
    {
        const char* name;
        int32_t topology;
        uint32_t indices;
        bool drawsIndexed;
        uint32_t drawnCount;
    };
    // A quad of four vertices becomes two triangles, so the last case draws six indices although
    // the test supplies none. The second case has no indices and draws its four vertices directly.
    const Case cases[] = {
        {"indexed triangles", kPrimitiveTriangles, 6, true, 6},
        {"triangles without indices", kPrimitiveTriangles, 0, false, 4},
        {"quads turned into triangles", kPrimitiveQuads, 0, true, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A first chunk of four 24-byte vertices moves the second one by 96 bytes.
        DynamicVBOChunkHandle first, chunk;
        ASSERT_TRUE(vbo.GetChunk(24, 4, 0, kPrimitiveTriangles, &first));
        vbo.ReleaseChunk(first, 4, 0);
        // Chunks follow each other in the page, and the one under test has to be the second so
        // that its start is not trivially the same as the first one's.
        ASSERT_TRUE(vbo.GetChunk(24, 4, c.indices, c.topology, &chunk));
        const auto* indices = chunk.indexData;
        for (uint32_t i = 0; i < c.indices; ++i)
            chunk.indexData[i] = static_cast<uint16_t>(i % 4);
        EXPECT_TRUE(c.indices == 0 || indices != nullptr);
        vbo.ReleaseChunk(chunk, 4, c.indices);
        // The record outlives ReleaseChunk, because the draw comes after the release. It is found
        // by the handle until ResetFrame.
        const MetalDynamicVBO::Chunk* record = vbo.FindChunk(chunk);
        ASSERT_NE(nullptr, record);
        const MetalDynamicVBO::Chunk* firstRecord = vbo.FindChunk(first);
        EXPECT_EQ(firstRecord->vertices.offset + 96, record->vertices.offset);
        ASSERT_EQ(0u, record->vertices.offset % 24);
        // The chunk's place counted in vertices: a chunk at byte 96 starts at vertex 96 / 24 = 4.
        // This works because the offset is a multiple of the stride, which the assertion before it
        // makes sure of.
        const uint32_t base = record->vertices.offset / 24;
        log->clear();
        vbo.DrawChunk(chunk, 5, 24, declaration24, nullptr, 0);
        const std::string page = record->vertices.buffer->logName();
        std::string expected;
        // An indexed draw binds the page at the chunk's first byte, so its indices can count from
        // 0. A draw without indices binds the page at 0 and passes the chunk's place as the first
        // vertex instead.
        if (c.drawsIndexed)
            expected = "setVertexBuffer " + page + " " + std::to_string(base * 24) + " 0\n" + "drawIndexedPrimitives 3 " +
                       std::to_string(c.drawnCount) + " 0 " + record->indices.buffer->logName() + " " +
                       std::to_string(record->indices.offset) + " 1\n";
        else
            expected = "setVertexBuffer " + page + " 0 0\n" + "drawPrimitives 3 " + std::to_string(base) + " 4 1\n";
        EXPECT_EQ(expected, Lines({"setVertexBuffer", "drawPrimitives", "drawIndexedPrimitives"}));
    }
    // A reset forgets the chunks.
    DynamicVBOChunkHandle stale;
    ASSERT_TRUE(vbo.GetChunk(24, 3, 0, kPrimitiveTriangles, &stale));
    vbo.ReleaseChunk(stale, 3, 0);
    // A handle carries the frame it was made in. Moving on to the next frame makes it stale, and
    // the lookup then returns null instead of a record that may describe other data.
    vbo.ResetFrame(stale.frame + 1);
    EXPECT_EQ(nullptr, vbo.FindChunk(stale));
}

TEST_F(DrawPathTest, ADestroyedProgramLeavesItsStageAndIsNotDrawnWith)
{
    GpuProgramMetal* other = CreateTestProgram(kShaderGpuProgramMetalFS);
    GpuProgram* programs[kGfxShaderStageCount] = {vertex, other};
    // This puts the new program in the fragment stage in place of the fixture's. Destroying it
    // therefore empties the stage, while the fixture's own program remains for TearDown to
    // destroy.
    device->SetShadersThreadable(programs, nullptr, nullptr);
    EXPECT_TRUE(device->IsShaderActive(kMetalStageFragment));
    device->DestroyGpuProgram(other);
    EXPECT_FALSE(device->IsShaderActive(kMetalStageFragment));
    // The vertex stage must keep its program: destroying one program clears the stage it was in
    // and no other.
    EXPECT_TRUE(device->IsShaderActive(kMetalStageVertex));
    // Without a fragment program there is no pipeline: the draw is skipped.
    log->clear();
    DrawOneRange();
    EXPECT_EQ("", Lines({"drawIndexed"}));
}

namespace
{
// The value buffer of parameters whose one constant buffer holds one float4 (value, value + step,
// value + 2 step, value + 3 step), sized as the parameter preparation sizes it.
std::vector<uint8_t> OneVectorValues(const GpuProgramParameters& parameters, float value, float step)
{
    // The words must come in the order the device reads them: the end of the empty global values,
    // the block with its four floats, the end of that section, a texture count of 0 and the mark
    // that closes the buffer bindings.
    std::vector<uint32_t> words = {kValueSectionEnd, 1u << 16};
    for (int32_t i = 0; i < 4; ++i)
    {
        uint32_t word;
        const float component = value + step * static_cast<float>(i);
        // Copies the bits of the float into the word unchanged; a plain conversion would store the
        // number 1 instead of the pattern for 1.0. With value 1 and step 1 the components are 1,
        // 2, 3 and 4.
        std::memcpy(&word, &component, 4);
        words.push_back(word);
    }
    words.insert(words.end(), {kValueSectionEnd, 0u, 0xFFFFFFFFu});
    // At least as large as the parameters ask for, with zeros behind the words, so that a reader
    // going by GetValueBufferSize stays inside the vector.
    std::vector<uint8_t> bytes(std::max<size_t>(parameters.GetValueBufferSize(), words.size() * 4), 0);
    std::memcpy(bytes.data(), words.data(), words.size() * 4);
    return bytes;
}
}  // namespace

// The textures in a program's values go to its own stage: the shader system hands the programs in
// its stage order (vertex first), and a fragment program's texture is a fragment texture, a vertex
// program's a vertex texture (an unknown id binds the black fallback).
TEST_F(DrawPathTest, ProgramTexturesBindOnTheProgramsOwnStage)
{
    GpuProgramParameters parameters;
    parameters.AddTextureParameter(3000, 3, 3, 2, nullptr);
    parameters.FinalizeParameters();
    // No global values, no constant buffer; one texture at unit 3; no buffer bindings.
    const std::vector<uint32_t> words = {kValueSectionEnd, 1u, 3u, 3u, 4242u, 0xFFFFFFFFu};
    std::vector<uint8_t> values(std::max<size_t>(parameters.GetValueBufferSize(), words.size() * 4), 0);
    std::memcpy(values.data(), words.data(), words.size() * 4);
    struct Case
    {
        bool onVertex;
        const char* bound;
        const char* other;
    };
    const Case cases[] = {{false, "setFragmentTexture VexraBlack 3", "setVertexTexture"},
                          {true, "setVertexTexture VexraBlack 3", "setFragmentTexture"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bound);
        GpuProgram* programs[kGfxShaderStageCount] = {vertex, fragment};
        const GpuProgramParameters* blocks[kGfxShaderStageCount] = {};
        const uint8_t* perStage[kGfxShaderStageCount] = {};
        // The other stage gets neither parameters nor values, so a texture line for it can come
        // only from a mix-up of the two stages.
        blocks[c.onVertex ? kShaderVertex : kShaderFragment] = &parameters;
        perStage[c.onVertex ? kShaderVertex : kShaderFragment] = values.data();
        log->clear();
        device->SetShadersThreadable(programs, blocks, perStage);
        DrawOneRange();
        // The prefix ends in the unit number, so a match shows the stage, the fallback and unit 3
        // in one go. On failure the whole log is printed.
        EXPECT_NE(Lines({c.bound}), "") << log->text();
        EXPECT_EQ(Lines({c.other}), "") << log->text();
    }
}

TEST_F(DrawPathTest, EveryDrawKeepsItsOwnConstantBlock)
{
    GpuProgramParameters parameters;
    const int32_t block = parameters.AddConstantBuffer(1000, 16, 0);
    parameters.AddValueParameter(2000, 0, 0, 0, 4, block, nullptr);   // a float4 at 0
    parameters.FinalizeParameters();
    // With a step of 1 the four components differ, so the checks on component 3 also show that the
    // whole vector arrived.
    auto valuesOf = [&](float value) { return OneVectorValues(parameters, value, 1.0f); };
    GpuProgram* programs[kGfxShaderStageCount] = {vertex, fragment};
    const GpuProgramParameters* blocks[kGfxShaderStageCount] = {nullptr, &parameters};
    // Optionally sets new values, draws once and returns the byte offset at which the constant
    // block was bound. Null means that no program or value is set again before the draw.
    auto drawWith = [&](const std::vector<uint8_t>* values) {
        if (values != nullptr)
        {
            const uint8_t* perStage[kGfxShaderStageCount] = {nullptr, values->data()};
            device->SetShadersThreadable(programs, blocks, perStage);
        }
        log->clear();
        DrawOneRange();
        const std::string line = Lines({"setFragmentBuffer"});
        // The line reads "setFragmentBuffer name offset slot". The search starts at the buffer's
        // name and stops at the space after it; stoul then reads the offset and ends at the next
        // space. The last field is checked to be slot 0.
        const size_t space = line.find(' ', std::strlen("setFragmentBuffer "));
        EXPECT_EQ(" 0\n", line.substr(line.rfind(' ')));
        return static_cast<uint32_t>(std::stoul(line.substr(space + 1)));
    };
    const std::vector<uint8_t> one = valuesOf(1.0f), five = valuesOf(5.0f);
    const uint32_t first = drawWith(&one);
    const uint32_t second = drawWith(&five);
    const uint32_t third = drawWith(nullptr);   // nothing rewritten: the values carry forward
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    // Reads one float of a block straight from the ring's memory. This happens after all three
    // draws, so a later draw that had overwritten an earlier block would be noticed.
    auto valueAt = [&](uint32_t offset, int32_t component) {
        float value;
        std::memcpy(&value, static_cast<const uint8_t*>(device->GetConstantRing().Buffer()->contents()) + offset + component * 4, 4);
        return value;
    };
    EXPECT_EQ(1.0f, valueAt(first, 0));
    EXPECT_EQ(4.0f, valueAt(first, 3));
    EXPECT_EQ(5.0f, valueAt(second, 0));
    // The third block has its own offset but the values of the second: 5 in component 0 and 5 + 3
    // = 8 in component 3. The carried values were written anew for that draw.
    EXPECT_EQ(5.0f, valueAt(third, 0));
    EXPECT_EQ(8.0f, valueAt(third, 3));
    // Blocks start on 64-byte boundaries although the data takes just 16 bytes.
    EXPECT_EQ(0u, first % 64);
    EXPECT_EQ(0u, second % 64);
}

TEST_F(DrawPathTest, MissingChannelsReadTheDefaultBufferAndDepthStencilStateFollowsItsChanges)
{
    // The shader reads position and colour (mask 5); the declaration has only positions.
    VertexChannelLayout positions{};
    positions.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* positionsOnly = device->GetVertexDeclaration(positions);
    const VertexStreamSource stream{vertexBuffer, 32};
    DrawBuffersRange range;
    range.indexCount = 3;
    device->SetDepthState(device->CreateDepthState(GfxDepthState{1, 2}));
    // No stencil state is given, just the reference value 3. That value has to reach the encoder
    // all the same.
    device->SetStencilState(nullptr, 3);
    device->SetDrawChannelMask(5);
    log->clear();
    device->DrawBuffers(indexBuffer, &stream, 1, &range, 1, positionsOnly);
    // Put back to 0 so that the mask of 5 does not carry over to the DrawOneRange calls below.
    device->SetDrawChannelMask(0);
    // The missing colour comes from the default buffer at slot 4, which leaves slot 0 to the real
    // stream.
    EXPECT_EQ("setVertexBuffer Quad 0 0\nsetVertexBuffer DefaultVertexBuffer 0 4\n", Lines({"setVertexBuffer"}));
    // The pipeline's vertex layout must agree with the binding: attribute 1 is read as four floats
    // at offset 0 of buffer 4.
    EXPECT_NE(std::string::npos, log->text().find("attr1=Float4@0/b4")) << log->text();
    EXPECT_EQ("setDepthStencilState DepthState_#0\nsetStencilReferenceValue 3\n",
              Lines({"setDepthStencilState", "setStencilReferenceValue"}));
    // Unchanged: not sent again; a new reference value sends both again.
    log->clear();
    DrawOneRange();
    EXPECT_EQ("", Lines({"setDepthStencilState", "setStencilReferenceValue"}));
    device->SetStencilState(nullptr, 4);
    log->clear();
    DrawOneRange();
    EXPECT_EQ("setDepthStencilState DepthState_#0\nsetStencilReferenceValue 4\n",
              Lines({"setDepthStencilState", "setStencilReferenceValue"}));
}

// A whole frame whose read-back waits for the GPU: the timeline completes on its own.
class GoldenFrameTest : public DrawPathTest
{
protected:
    // The base SetUp passes this on to the timeline. Under a manual timeline nobody would step the
    // work that CaptureScreenshot waits for.
    bool ManualCompletion() const override { return false; }
};

TEST_F(GoldenFrameTest, TexturedDrawsARenderTexturePassAndAFinalCopy)
{
    const TextureID albedo = device->CreateTextureID();
    const uint8_t white[4] = {255, 255, 255, 255};
    device->UploadTexture2D(albedo, white, 4, 4, 1, 1, 1, 0);   // RGBA32
    const TextureID target = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(target, 16, 16, 1, 1, 2, 0, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 1, 1, 2, 1, 0, 0);
    ASSERT_TRUE(color && depth);
    // The back buffer takes part in copies as a registered texture.
    mtl::MTLTexture* backBuffer = static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface())->texture;
    // The copy call names its source and destination by texture id, so the back buffer needs an id
    // of its own before it can be a destination.
    const TextureID backBufferID = device->CreateTextureID();
    device->RegisterTexture(backBufferID, backBuffer);
    // Closes the pass that was open, so the first logged pass starts with a fresh encoder and all
    // its bindings appear in the log.
    device->EndRenderPass();
    const std::string albedoName = device->FindTexture(albedo)->texture->logName();
    const std::string targetName = device->FindTexture(target)->texture->logName();
    log->clear();

    // The render-texture pass: cleared red, one textured draw.
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->Clear(1 | 2, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // One sampled texture per pass: the white upload here and this pass's own colour target in the
    // next, which ties the two passes together.
    const GfxTextureParam first{0, 0, albedo};
    device->SetTextures(kMetalStageFragment, 1, &first);
    DrawOneRange();
    // The back buffer: cleared green, a draw sampling the render texture, then its top-left 8 x 8
    // corner copied to (4, 4).
    setup.color[0] = device->GetBackBufferColorSurface();
    setup.depth = device->GetBackBufferDepthSurface();
    device->SetRenderTargets(setup);
    device->Clear(1 | 2 | 4, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    const GfxTextureParam second{0, 0, target};
    device->SetTextures(kMetalStageFragment, 1, &second);
    DrawOneRange();
    device->CopyTextureRegionEx(target, 0, 0, RectInt{0, 0, 8, 8}, backBufferID, 0, 0, 4, 4);

    // The programs and the vertex layout are the same in both passes, but the back buffer has a
    // stencil and the render texture has none. A pipeline state is fixed to its attachment
    // formats, so a second one is created. Textures, samplers and streams are repeated because the
    // second pass has its own encoder.
    const std::string expected =
        "newRenderPipelineState Test/Unlit vertex=vertMain fragment=fragMain samples=1 a2c=0 depth=Depth32Float "
        "stencil=Invalid color0=BGRA8Unorm attr0=Float3@0/b0 attr1=UChar4Normalized@12/b0 layout0=32/1/1\n"
        "setRenderPipelineState Test/Unlit\n"
        "setFragmentTexture " + albedoName + " 0\n"
        "setFragmentSamplerState Sampler_flt1_wrap0 0\n"
        "setVertexBuffer Quad 0 0\n"
        "drawIndexedPrimitives 3 3 0 Indices 0 1\n"
        "newRenderPipelineState Test/Unlit vertex=vertMain fragment=fragMain samples=1 a2c=0 depth=Depth32Float "
        "stencil=Stencil8 color0=BGRA8Unorm attr0=Float3@0/b0 attr1=UChar4Normalized@12/b0 layout0=32/1/1\n"
        "setRenderPipelineState Test/Unlit\n"
        "setFragmentTexture " + targetName + " 0\n"
        "setFragmentSamplerState Sampler_flt1_wrap0 0\n"
        "setVertexBuffer Quad 0 0\n"
        "drawIndexedPrimitives 3 3 0 Indices 0 1\n";
    EXPECT_EQ(expected, Lines({"newRenderPipelineState", "setRenderPipelineState", "setFragmentTexture",
                               "setFragmentSamplerState", "setVertexBuffer", "drawIndexed"}));
    // Checked apart from the list above because just the start of the copy line is of interest,
    // not its further fields.
    EXPECT_NE(std::string::npos, log->text().find("copyFromTexture " + targetName)) << log->text();

    // The kit executed the clears and the copy: green around a red square at (4, 4) from the top.
    const int32_t size = static_cast<int32_t>(backBuffer->height());
    std::vector<uint8_t> shot(static_cast<size_t>(size) * size * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, size, size, shot.data()));
    // The screenshot has its bottom row first, so a position counted from the top is turned over.
    // With a size of 64, the pixel (4, 4) is in row 64 - 1 - 4 = 59 and starts at byte (59 x 64 +
    // 4) x 4 = 15120.
    auto at = [&](int32_t x, int32_t top) { return &shot[(static_cast<size_t>(size - 1 - top) * size + x) * 4]; };
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
    // The copied square covers 4 to 4 + 8 - 1 = 11 on both axes. The first four points lie just
    // inside and just outside its edges, so an offset or size wrong by one shows; the last two are
    // far away, one of them in the bottom-left corner.
    for (const auto& [x, top, inside] : {std::tuple{4, 4, true}, {11, 11, true}, {3, 4, false}, {12, 11, false},
                                         {40, 40, false}, {0, size - 1, false}})
        EXPECT_EQ(0, std::memcmp(at(x, top), inside ? red : green, 4)) << x << "," << top;
    device->DeleteTexture(backBufferID);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    device->DeleteTexture(albedo);
}
}  // namespace

namespace
{
// Both stages with a constant block of their own: each stage's buffer holds its own values.
TEST_F(DrawPathTest, EachStageReadsTheValuesOfItsOwnProgram)
{
    // Both stages share this one description and differ only in their values, so a mix-up of the
    // stages would show up as a wrong number.
    GpuProgramParameters parameters;
    const int32_t block = parameters.AddConstantBuffer(1000, 16, 0);
    parameters.AddValueParameter(2000, 0, 0, 0, 4, block, nullptr);   // a float4 at 0
    parameters.FinalizeParameters();
    // A step of 0 makes all four components equal, so reading the first one is enough.
    auto valuesOf = [&](float value) { return OneVectorValues(parameters, value, 0.0f); };
    const std::vector<uint8_t> vertexValues = valuesOf(3.0f), fragmentValues = valuesOf(7.0f);
    GpuProgram* programs[kGfxShaderStageCount] = {vertex, fragment};
    const GpuProgramParameters* blocks[kGfxShaderStageCount] = {&parameters, &parameters};
    const uint8_t* perStage[kGfxShaderStageCount] = {vertexValues.data(), fragmentValues.data()};
    device->SetShadersThreadable(programs, blocks, perStage);
    log->clear();
    DrawOneRange();
    const std::string ringName = device->GetConstantRing().Buffer()->logName();
    // Finds where the given call bound the constant ring and returns the first float there. The
    // ring's name is part of the prefix because setVertexBuffer is also logged for the vertex
    // stream "Quad".
    auto valueBoundBy = [&](const char* call) {
        const std::string line = Lines({(std::string(call) + " " + ringName).c_str()});
        EXPECT_EQ(" 0\n", line.substr(line.rfind(' '))) << call;
        // The offset starts after the call, the name and the two spaces around the name. For
        // "setVertexBuffer Ring 256 0" that is 15 + 4 + 2 = 21, the position of "256".
        const uint32_t offset = static_cast<uint32_t>(std::stoul(line.substr(std::strlen(call) + ringName.size() + 2)));
        float value;
        std::memcpy(&value, static_cast<const uint8_t*>(device->GetConstantRing().Buffer()->contents()) + offset, 4);
        return value;
    };
    EXPECT_EQ(3.0f, valueBoundBy("setVertexBuffer"));
    EXPECT_EQ(7.0f, valueBoundBy("setFragmentBuffer"));
}
}  // namespace
