/*
 * Feeds sound, damaged and uncompilable program blobs to CreateGpuProgramMetal and checks the
 * resulting program, its function and the messages printed. A blob is a four-byte little-endian
 * source offset, the entry point's name with its zero terminator, then the source. The later tests
 * build value streams by hand for ApplyGpuProgramParameters, in the order it walks them: global
 * values, one list per constant buffer, textures, compute buffers. WriteMetalValueEntry, which
 * converts a single entry, is also tested alone and without a device. The fixture's device and log
 * are shared within a test, so the log is cleared before the calls whose commands are compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

namespace
{
// The text is 126 bytes long, and the blob errors below depend on it: 4 offset bytes, "vs", a
// terminator and this source make the 133 bytes one message quotes. Changing the text means
// changing that number.
constexpr char kProgramSource[] =
    "using namespace metal;\nvertex float4 vs(uint id [[vertex_id]]) { return float4(0); }\n"
    "fragment half4 fs() { return half4(1); }\n";

// Builds the offset field of a blob byte by byte, lowest first, so the result does not depend on
// the host's byte order: 400 is 0x190 and becomes 90 01 00 00.
std::string LittleEndian(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int32_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

using ProgramTest = MetalDeviceTest;

// Each blob breaks one rule of the layout, and the message must name that rule with its numbers. A
// refused blob still yields a program object, which is unsupported, has no function and must be
// destroyed like a valid one.
TEST_F(ProgramTest, BlobsAreCheckedBeforeTheyAreRead)
{
    const std::string source = kProgramSource;
    struct Case
    {
        const char* name;
        std::string blob;
        bool supported, hasFunction;
        const char* error;
    };
    // The sound offset is 7: four bytes of offset, two of name, one terminator. With 6 the source
    // begins straight after "vs", so no zero byte lies between header and source. In the last case
    // 7 is also the blob's size: an empty source is accepted without a message, and the program is
    // supported but has no function. The terminator is appended as a char because a zero inside a
    // literal would end the string there.
    const Case cases[] = {
        {"valid", LittleEndian(7) + "vs" + '\0' + source, true, true, nullptr},
        {"shorter than the header", std::string("\x05\x00\x00", 3), false, false,
         "Metal: refused a program blob: it is shorter than its header (3 bytes)"},
        {"offset past the end", LittleEndian(400) + "vs" + '\0' + source, false, false,
         "Metal: refused a program blob: its source offset 400 is past its end (133 bytes)"},
        {"offset inside the header", LittleEndian(2) + "vs" + '\0' + source, false, false,
         "Metal: refused a program blob: its source offset 2 leaves no room for the entry point's name"},
        {"name without a terminator", LittleEndian(6) + "vs" + source, false, false,
         "Metal: refused a program blob: its entry point's name has no terminator"},
        {"offset at the end", LittleEndian(7) + "vs" + '\0', true, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        GpuProgramCreationOutput output;
        // The size is passed along with the data because the blobs contain zero bytes; a
        // conversion from a C string would cut them at the first one.
        GpuProgram* program = CreateGpuProgramMetal(kShaderGpuProgramMetalVS, core::string(c.blob.data(), c.blob.size()), output);
        ASSERT_NE(nullptr, program);
        EXPECT_EQ(c.supported, program->IsSupported());
        EXPECT_EQ(c.hasFunction, static_cast<GpuProgramMetal*>(program)->GetFunction() != nullptr);
        // The stage comes from the program type passed in, so it is set even when the blob was
        // refused.
        EXPECT_EQ(kMetalStageVertex, static_cast<GpuProgramMetal*>(program)->GetStage());
        EXPECT_EQ(2, program->m_Flags);
        if (c.error != nullptr)
        {
            // Exactly one message is required, so a refusal may not be followed by a second error
            // from a later step. The assertion also guards the indexing below it.
            ASSERT_EQ(1u, capture.Messages().size());
            EXPECT_EQ(c.error, capture.Messages()[0].message);
            EXPECT_EQ(kLogModeError, capture.Messages()[0].mode & kLogModeError);
        }
        else
            EXPECT_TRUE(capture.Messages().empty());
        device->DestroyGpuProgram(program);
    }
}

TEST_F(ProgramTest, CompileErrorsPrintTheirTextsAndGiveNoPipeline)
{
    // The injected error is registered under "broken", a word that the fragment source below
    // carries in a trailing comment. The vertex blob further down lacks the word, so it fails at
    // the entry point lookup instead.
    device->GetMetalDevice()->injectCompileError("broken", "Compilation failed", "program_source:2:1: error: unknown type");
    const std::string source = std::string(kProgramSource) + "// broken\n";
    const std::string blob = LittleEndian(7) + "fs" + '\0' + source;
    LogCapture capture;
    GpuProgramCreationOutput output;
    auto* fragment = static_cast<GpuProgramMetal*>(
        CreateGpuProgramMetal(kShaderGpuProgramMetalFS, core::string(blob.data(), blob.size()), output));
    EXPECT_FALSE(fragment->IsSupported());
    EXPECT_EQ(nullptr, fragment->GetFunction());
    // Position 0 means the error's two texts open the output, each on its own line and followed by
    // an empty one. The next check finds the source printed as well.
    EXPECT_EQ(0u, capture.Console().find("Compilation failed\nprogram_source:2:1: error: unknown type\n\n")) << capture.Console();
    EXPECT_NE(std::string::npos, capture.Console().find("fragment half4 fs()"));
    // A name the source does not declare.
    capture.Clear();
    // The name has three letters here, so the source begins at 8 rather than 7.
    const std::string missing = LittleEndian(8) + "psx" + '\0' + kProgramSource;
    auto* vertex = static_cast<GpuProgramMetal*>(
        CreateGpuProgramMetal(kShaderGpuProgramMetalVS, core::string(missing.data(), missing.size()), output));
    EXPECT_FALSE(vertex->IsSupported());
    EXPECT_EQ("Metal: Failed to get shader entry point 'psx'\n", capture.Console());
    // Neither gives a pipeline.
    RenderPipelineKey key = MakeRenderPipelineKey();
    // Both programs failed, one in compilation and one in the lookup. The key holds them as
    // ordinary pointers, so they may be destroyed only after the pipeline request below.
    key.vertexProgram = vertex;
    key.fragmentProgram = fragment;
    log->clear();
    EXPECT_EQ(nullptr, device->CreateRenderPipelineState(key));
    // The null result alone would not show where the request stopped; the log shows that the Metal
    // device was not asked for a pipeline at all.
    EXPECT_EQ(std::string::npos, log->text().find("newRenderPipelineState"));
    device->DestroyGpuProgram(vertex);
    device->DestroyGpuProgram(fragment);
}

TEST_F(ProgramTest, ALibraryWithWarningsPrintsThemAndWorks)
{
    // The last argument makes this a warning: the texts are printed as for an error, but the
    // library is still delivered and the function is found in it.
    device->GetMetalDevice()->injectCompileError("unused", "Compilation succeeded with warnings", "unused variable 'x'", true);
    const std::string source = std::string(kProgramSource) + "// unused\n";
    const std::string blob = LittleEndian(7) + "vs" + '\0' + source;
    LogCapture capture;
    GpuProgramCreationOutput output;
    GpuProgram* program = CreateGpuProgramMetal(kShaderGpuProgramMetalVS, core::string(blob.data(), blob.size()), output);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_NE(nullptr, static_cast<GpuProgramMetal*>(program)->GetFunction());
    EXPECT_EQ(0u, capture.Console().find("Compilation succeeded with warnings\nunused variable 'x'\n\n"));
    device->DestroyGpuProgram(program);
}

// Two constant buffers of a fragment program; the value buffer as the parameter preparation lays it
// out, then walked into the draw's blocks.
TEST_F(ProgramTest, ParameterValuesGoToTheirConstantBufferBlocks)
{
    // No blob is compiled for this test. The walk is given a bare program with just its stage set,
    // which the destination callback receives below.
    GpuProgramMetal program;
    program.m_Stage = kMetalStageFragment;
    GpuProgramParameters parameters;
    const int32_t first = parameters.AddConstantBuffer(1000, 128, 0);
    const int32_t second = parameters.AddConstantBuffer(1001, 16, 0);
    parameters.AddValueParameter(2000, 16, 2, 0, 3, first, nullptr);    // float3[2] at 16
    parameters.AddMatrixParameter(2001, 48, 0, 0, 4, 4, first, nullptr);  // float4x4 at 48
    parameters.AddValueParameter(2002, 4, 0, 2, 1, second, nullptr);     // bool at 4
    parameters.FinalizeParameters();
    // Entries in the stream name a parameter by its position in its constant buffer's list. The
    // position is looked up after FinalizeParameters, so the test does not rely on the order the
    // parameters were added in. An absent name gives 0xFFFF, which fills the low half of an
    // entry's header.
    auto indexOf = [&](int32_t buffer, int32_t name) {
        const auto& list = parameters.GetConstantBuffers()[static_cast<size_t>(buffer)].values;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].nameID == name)
                return static_cast<uint32_t>(i);
        return 0xFFFFu;
    };
    std::vector<uint32_t> words;
    auto floats = [&](std::initializer_list<float> values) {
        for (float value : values)
        {
            uint32_t word;
            // The stream carries the float's bits, not its value converted to an integer, so 1.0
            // is stored as 0x3F800000.
            std::memcpy(&word, &value, 4);
            words.push_back(word);
        }
    };
    words.push_back(kValueSectionEnd);   // the global list
    // An entry's header holds the element count in its upper 16 bits and the parameter's index in
    // the lower 16. One matrix is followed by 16 floats.
    words.push_back(1u << 16 | indexOf(first, 2001));
    floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // Two float3 elements take eight floats because each one fills a 16-byte slot; 3.5 and 7.5 are
    // the fourth components.
    words.push_back(2u << 16 | indexOf(first, 2000));
    floats({0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f});
    words.push_back(kValueSectionEnd);
    words.push_back(1u << 16 | indexOf(second, 2002));
    floats({0.25f});
    words.push_back(kValueSectionEnd);
    words.push_back(0);   // no textures
    // Ends the compute-buffer section, which is empty here. Without this word the walk would
    // refuse the stream.
    words.push_back(0xFFFFFFFFu);
    struct Blocks
    {
        uint8_t first[128];
        uint8_t second[16];
        // Starts at a value that is no stage, so the check for 1 below also proves that the
        // callback ran. The two arrays are cleared separately to leave it alone.
        int32_t stage = -1;
    } blocks;
    std::memset(blocks.first, 0, sizeof(blocks.first));
    std::memset(blocks.second, 0, sizeof(blocks.second));
    // The lambda captures nothing and reaches the blocks through the user pointer handed to
    // ApplyGpuProgramParameters. The buffer argument is the constant buffer's position: 0 gives
    // the 128-byte block, anything else the 16-byte one.
    auto destination = [](void* user, int32_t stage, int32_t buffer) -> uint8_t* {
        auto* b = static_cast<Blocks*>(user);
        b->stage = stage;
        return buffer == 0 ? b->first : b->second;
    };
    const auto* begin = reinterpret_cast<const uint8_t*>(words.data());
    const uint8_t* end = begin + words.size() * 4;
    // Success returns the position after the last word read. Equality with the end shows that the
    // stream was consumed exactly.
    EXPECT_EQ(end, ApplyGpuProgramParameters(program, parameters, begin, end, *device, destination, &blocks));
    EXPECT_EQ(1, blocks.stage);
    float vectors[8];
    std::memcpy(vectors, blocks.first + 16, sizeof(vectors));
    // The array covers bytes 16 to 47, so it ends where the matrix begins at 48. Whole slots are
    // copied, fourth components included.
    EXPECT_EQ((std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f}), std::vector<float>(vectors, vectors + 8));
    float matrix[16];
    std::memcpy(matrix, blocks.first + 48, sizeof(matrix));
    EXPECT_EQ(1.0f, matrix[0]);
    EXPECT_EQ(16.0f, matrix[15]);
    // The stream held 0.25 for the bool. Any nonzero value is stored as 1, where a conversion to
    // integer would have given 0.
    EXPECT_EQ(1, blocks.second[4]);
    // A stream of other parameters (an index past the list) is refused.
    words[1] = 1u << 16 | 40;
    // The first buffer's list has two values, so index 40 lies outside it. The word was changed in
    // place, which leaves begin and end valid.
    EXPECT_EQ(nullptr, ApplyGpuProgramParameters(program, parameters, begin, end, *device, destination, &blocks));
    // A value that would pass the end of its block is refused without writing past it.
    GpuProgramParameters small;
    const int32_t tiny = small.AddConstantBuffer(1002, 8, 0);
    small.AddValueParameter(2003, 4, 0, 0, 4, tiny, nullptr);   // a float4 at 4 of an 8-byte block
    small.FinalizeParameters();
    // The entry is one element of parameter 0, whose 16 bytes from offset 4 would end at 20. The
    // callback returns the 128-byte block for buffer 0, so the refusal has to come from the
    // declared size of 8 and not from the memory behind the pointer.
    const uint32_t overflow[] = {kValueSectionEnd, 1u << 16, 0, 0, 0, 0, kValueSectionEnd, 0, 0xFFFFFFFFu};
    const auto* o = reinterpret_cast<const uint8_t*>(overflow);
    EXPECT_EQ(nullptr, ApplyGpuProgramParameters(program, small, o, o + sizeof(overflow), *device, destination, &blocks));
}

TEST(MetalValueWriting, EntriesAreConvertedByTypeAndColumns)
{
    struct Case
    {
        // Base types as the cases use them: 0 is float, 1 int, 2 bool and 3 half.
        int32_t type;
        uint8_t columns;
        uint8_t flags;
        int32_t count;
        // The bytes taken from the stream and the bytes written differ. Vectors of two or three
        // columns occupy 16 bytes per element in the stream, while scalars occupy 4: three halves
        // read 12 bytes and write 6.
        uint32_t streamBytes;
        uint32_t writtenBytes;
    };
    // float3[2] fills two 16-byte slots, float2[2] 16 bytes, a bool one byte, a half two.
    const Case cases[] = {
        {0, 3, 0, 2, 32, 32}, {0, 2, 0, 2, 32, 16}, {0, 4, 1, 1, 64, 64},
        {2, 1, 0, 1, 4, 1},   {3, 1, 0, 3, 12, 6},  {1, 4, 0, 1, 16, 16},
    };
    for (const Case& c : cases)
    {
        ValueParameter parameter{};
        // Writing begins at byte 8, which leaves marked bytes on both sides. The largest case ends
        // at 8 + 64 = 72, well inside the 128.
        parameter.index = 8;
        parameter.baseType = c.type;
        parameter.rows = 1;
        parameter.columns = c.columns;
        parameter.flags = c.flags;
        float stream[32];
        for (int32_t i = 0; i < 32; ++i)
            stream[i] = 0.5f + static_cast<float>(i);
        uint8_t destination[128];
        std::memset(destination, 0xAB, sizeof(destination));
        EXPECT_EQ(c.streamBytes, WriteMetalValueEntry(parameter, c.count, reinterpret_cast<const uint8_t*>(stream), destination))
            << c.type << "/" << int(c.columns);
        size_t written = 0;
        for (size_t i = 0; i < sizeof(destination); ++i)
            written += destination[i] != 0xAB ? 1 : 0;
        // An upper bound rather than an equality, because a written byte may happen to be 0xAB
        // itself and then goes uncounted.
        EXPECT_LE(written, c.writtenBytes);
        EXPECT_EQ(0xAB, destination[7]);
        // The first byte after the entry must keep its mark; for float2[2] that is byte 24.
        EXPECT_EQ(0xAB, destination[8 + c.writtenBytes]);
    }
    // The values themselves: a bool 0.5 is 1, a float2 array skips the unused half of each slot, an
    // int truncates.
    ValueParameter flag{};
    flag.baseType = 2;
    flag.columns = 1;
    const float half[1] = {0.5f};
    // Starts as neither 0 nor 1, so the result must have been written.
    uint8_t byte = 7;
    WriteMetalValueEntry(flag, 1, reinterpret_cast<const uint8_t*>(half), &byte);
    EXPECT_EQ(1, byte);
    ValueParameter pair{};
    pair.columns = 2;
    const float slots[8] = {1, 2, 99, 99, 3, 4, 99, 99};
    float packed[4] = {};
    WriteMetalValueEntry(pair, 2, reinterpret_cast<const uint8_t*>(slots), reinterpret_cast<uint8_t*>(packed));
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), std::vector<float>(packed, packed + 4));
    ValueParameter integer{};
    integer.baseType = 1;
    integer.columns = 1;
    // A negative value tells truncation from rounding down: -2.75 becomes -2, where the floor
    // would be -3.
    const float value[1] = {-2.75f};
    int32_t truncated = 0;
    WriteMetalValueEntry(integer, 1, reinterpret_cast<const uint8_t*>(value), reinterpret_cast<uint8_t*>(&truncated));
    EXPECT_EQ(-2, truncated);
}
}  // namespace

namespace
{
// The buffer section of a value buffer: each compute-buffer handle other than 0 is bound at its
// index for the program's stage; a section without its end marker is refused.
TEST_F(ProgramTest, ComputeBufferBindingsAreBoundForTheProgramsStage)
{
    constexpr ComputeBufferID kBuffer = 9;
    device->CreateComputeBufferFromData(kBuffer, 4, 4, 0);
    device->BeginFrame();
    GpuProgramParameters parameters;
    parameters.FinalizeParameters();
    struct Case
    {
        int32_t stage;
        const char* expected;
    };
    const Case cases[] = {{kMetalStageVertex, "setVertexBuffer Compute_9 0 3\n"},
                          {kMetalStageFragment, "setFragmentBuffer Compute_9 0 3\n"}};
    for (const Case& c : cases)
    {
        GpuProgramMetal program;
        program.m_Stage = c.stage;
        // No global values, no textures, then (3, buffer) and (5, none).
        const uint32_t words[] = {kValueSectionEnd, 0, 3, kBuffer, 5, 0, 0xFFFFFFFFu};
        const auto* begin = reinterpret_cast<const uint8_t*>(words);
        log->clear();
        // The destination callback may be null because the parameters have no constant buffers to
        // write into.
        EXPECT_EQ(begin + sizeof(words),
                  ApplyGpuProgramParameters(program, parameters, begin, begin + sizeof(words), *device, nullptr, nullptr));
        // One line proves both rules: the handle 9 is bound at index 3 with offset 0, and the
        // handle 0 at index 5 binds nothing.
        EXPECT_EQ(c.expected, Lines({"setVertexBuffer Compute", "setFragmentBuffer Compute"}));
        // Eight bytes less cuts the stream after the 5, so the second pair lacks its handle and
        // the marker is gone. The log was compared before this call, so whatever it binds before
        // refusing does not matter.
        EXPECT_EQ(nullptr, ApplyGpuProgramParameters(program, parameters, begin, begin + sizeof(words) - 8, *device,
                                                     nullptr, nullptr));
    }
    device->DestroyComputeBuffer(kBuffer);
}
}  // namespace
