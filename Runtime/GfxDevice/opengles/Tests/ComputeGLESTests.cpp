// Compute on the OpenGL ES device, on Mesa at ES 3.1 and later: a kernel fills a counter buffer
// and a tally that are read back, the reflection of its resources, the barriers it needs, the
// checks on sizes and offsets, the random-write table and its binding before draws, and the
// failures that must only be logged.
#include <gtest/gtest.h>
// First: the fixture reads GL state through GL's own prototypes.
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
class GlesCompute : public GlesDeviceState
{
protected:
    // The base fixture runs first because it makes the device, and the capability record is read
    // only when a device exists. A skip or failure in the base leaves this function running, hence
    // the null test before the compute check.
    void SetUp() override
    {
        GlesDeviceState::SetUp();
        if (m_Device != nullptr && !GetGraphicsCaps().gles.hasComputeShaders)
            GTEST_SKIP() << "the context has no compute shaders";
    }
    // Takes the kernel's GLSL text as bytes with its length, without a terminator. A failed build
    // comes back as a handle whose object is null, so the tests check that before use. The caller
    // owns the program and gives it back through DestroyComputeProgram.
    ComputeProgramHandle Program(const std::string& text)
    {
        return m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    ComputeStateGLES& Compute() { return m_Device->GetCompute(); }
    std::vector<uint32_t> Read(ComputeBufferID id, size_t words)
    {
        // Filled with a pattern that no test expects, so a read-back that writes nothing shows up
        // as a wrong value and cannot pass for a buffer of zeros.
        std::vector<uint32_t> out(words, 0xDEADBEEFu);
        m_Device->GetComputeBufferData(id, out.data(), words * 4);
        return out;
    }
    // The buffers the kernel writes, bound as it reflects them, with the counter at its binding.
    void BindFillBuffers(const ComputeKernelResources& kernel, ComputeBufferID filled, ComputeBufferID tally)
    {
        // The lists run in parallel: entry i of each describes one binding of the kernel.
        // ComputeResourceBindings holds raw pointers into them, so they have to stay alive and
        // unchanged until UpdateComputeResources returns.
        std::vector<ComputeBufferID> ids;
        std::vector<int32_t> bindings;
        std::vector<ComputeBufferBindingInfo> infos;
        for (const ComputeKernelBinding& b : kernel.buffers)
        {
            // A buffer with any name other than "Filled" gets the tally, so this helper suits
            // kernels with just these two buffers, such as FillCounter.comp.
            ids.push_back(b.nameID == ShaderPropertyName::Find("Filled") ? filled : tally);
            bindings.push_back(b.binding);
            // A buffer without a counter reflects a counter binding of -1 and gets -1 as its
            // counter offset too. For FillCounter.comp this gives {0, 0} for "Filled" and {-1, -1}
            // for "Tally".
            infos.push_back(ComputeBufferBindingInfo{b.counterBinding, b.counterBinding >= 0 ? 0 : -1});
        }
        // A texture ID of zero in an entry leaves it to the buffer ID at the same index, so there
        // has to be one zero for each buffer.
        const std::vector<TextureID> noTextures(ids.size(), 0);
        ComputeResourceBindings resources;
        resources.imageCount = static_cast<int32_t>(ids.size());
        resources.imageTextureIDs = noTextures.data();
        resources.imageBufferIDs = ids.data();
        resources.imageBindings = bindings.data();
        resources.imageBindingInfo = infos.data();
        Compute().UpdateComputeResources(resources);
    }
};

// Runs the whole life of a kernel: build, reflect, bind, dispatch, read back, copy the counter,
// then dispatch again from indirect arguments. The later expected numbers build on the group size
// of 8 checked near the start.
TEST_F(GlesCompute, AKernelFillsACounterBufferThatReadsBack)
{
    ComputeProgramHandle program = Program(std::string(ReadTestShader("FillCounter.comp").c_str()));
    ASSERT_NE(program.object, nullptr);
    ComputeKernelResources kernel;
    Compute().ResolveComputeProgramResources(program, kernel, false);
    EXPECT_EQ(kernel.threadGroupSize[0], 8);
    EXPECT_EQ(kernel.threadGroupSize[1], 1);
    ASSERT_EQ(kernel.buffers.size(), 2u);
    // The uniform is found by its name ID, so the test does not depend on the order in which the
    // reflection lists uniforms.
    const auto scale = std::find_if(kernel.uniforms.begin(), kernel.uniforms.end(),
                                    [](const ComputeKernelUniform& u) { return u.nameID == ShaderPropertyName::Find("_Scale"); });
    ASSERT_NE(scale, kernel.uniforms.end());

    const ComputeBufferID filled = m_Device->CreateComputeBufferID();
    const ComputeBufferID tally = m_Device->CreateComputeBufferID();
    // The buffer has 64 elements for 32 appended values, so the upper half can show a write that
    // went too far. Nothing is uploaded to it, so the check for zeros below also expects new
    // storage to read as zero.
    m_Device->CreateComputeBufferFromData(filled, 64, 4, kComputeBufferCounter);
    m_Device->CreateComputeBufferFromData(tally, 1, 4, 0);
    // The counter picks the element an invocation writes. It has to start at 0 for the 32 results
    // to land in elements 0 to 31.
    Compute().SetComputeBufferCounterValue(filled, 0);
    const uint32_t zero = 0, three = 3;
    m_Device->SetComputeBufferData(tally, &zero, 4);
    // The scale goes in as one 4-byte unsigned value. With 3, the kernel is expected to produce 0,
    // 3, 6 and so on up to 93.
    Compute().SetComputeUniform(program, *scale, &three, 4);

    // Counting starts after the uploads, so the barrier counts below come from the binding, the
    // dispatch and the reads.
    CountGlCalls(m_Device->GetApi().gl);
    BindFillBuffers(kernel, filled, tally);
    m_Device->DispatchComputeProgram(program, 4, 1, 1);   // 32 invocations
    const std::vector<uint32_t> values = Read(filled, 64);
    // The dispatch's writes were ordered before the read-back, once.
    const int barriers = GlCallLog::Of("glMemoryBarrier");
    EXPECT_GE(barriers, 1);
    // A second read with no shader write in between must not issue another barrier: the need for
    // one is used up by the first read.
    Read(filled, 64);
    EXPECT_EQ(GlCallLog::Of("glMemoryBarrier"), barriers);

    // Invocations race for the counter, so the order of the values in the buffer is not defined.
    // Sorting makes them comparable: element i must then be i times 3.
    std::vector<uint32_t> appended(values.begin(), values.begin() + 32);
    std::sort(appended.begin(), appended.end());
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(appended[i], i * 3) << i;
    EXPECT_TRUE(std::all_of(values.begin() + 32, values.end(), [](uint32_t v) { return v == 0; }));
    EXPECT_EQ(Read(tally, 1)[0], 32u);

    // The counter, copied out of the shared counter table into another buffer.
    const ComputeBufferID count = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBufferFromData(count, 2, 4, 0);
    // The last argument is a byte offset in the destination. Offset 4 is the second word, which is
    // why element 1 is the one checked.
    Compute().CopyComputeBufferCount(filled, count, 4);
    EXPECT_EQ(Read(count, 2)[1], 32u);

    // Indirect: the group counts from a buffer, the counter reset first.
    const ComputeBufferID arguments = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBufferFromData(arguments, 4, 4, 0);
    // The leading zero is padding in front of the real arguments. Read from byte offset 4, the
    // group counts are 2, 1, 1; if the offset were ignored, the first count would be 0 and no
    // invocation would run.
    const uint32_t groups[4] = {0, 2, 1, 1};
    m_Device->SetComputeBufferData(arguments, groups, sizeof(groups));
    Compute().SetComputeBufferCounterValue(filled, 0);
    m_Device->SetComputeBufferData(tally, &zero, 4);
    BindFillBuffers(kernel, filled, tally);
    m_Device->DispatchComputeProgramIndirect(program, arguments, 4);
    // Two groups of 8 invocations make 16. A tally that had not been reset would show 48 after the
    // first 32.
    EXPECT_EQ(Read(tally, 1)[0], 16u);

    for (ComputeBufferID id : {filled, tally, count, arguments})
        m_Device->DestroyComputeBuffer(id);
    m_Device->DestroyComputeProgram(program);
    // The handle is taken by reference and cleared, so a caller cannot go on using the destroyed
    // program through it.
    EXPECT_EQ(program.object, nullptr);
}

// The output buffer is rewritten in full by each run, so old numbers in it can only come from old
// contents of the constant buffer. That is how the test tells an upload from a skipped one.
TEST_F(GlesCompute, ConstantBuffersUploadWhenMarkedDirty)
{
    ComputeProgramHandle program = Program(
        "#version 310 es\nlayout(local_size_x = 4) in;\nlayout(std140) uniform Params { uint _Base; uint _Step; };\n"
        "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
        "void main(){ values[gl_GlobalInvocationID.x] = _Base + _Step * gl_GlobalInvocationID.x; }\n");
    ASSERT_NE(program.object, nullptr);
    ComputeKernelResources kernel;
    Compute().ResolveComputeProgramResources(program, kernel, false);
    ASSERT_EQ(kernel.constantBuffers.size(), 1u);
    const ComputeKernelConstantBuffer& params = kernel.constantBuffers[0];
    EXPECT_EQ(params.nameID, ShaderPropertyName::Find("Params"));
    // The two unsigned members take 8 bytes, and the std140 block is expected to be reported
    // rounded up to 16. The constant buffer below is made with that size.
    EXPECT_EQ(params.size, 16);
    ASSERT_EQ(params.uniforms.size(), 2u);

    ComputeBufferID cb = 0;
    const uint32_t size = 16;
    m_Device->CreateComputeConstantBuffers(1, &size, &cb);
    ASSERT_NE(cb, 0u);
    const ComputeBufferID out = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBufferFromData(out, 4, 4, 0);
    // Updates the constant buffer, binds the output, runs one group and returns the four values.
    // For base 10 and step 3 the invocations 0 to 3 write 10, 13, 16 and 19.
    const auto run = [&](uint32_t dirty, uint32_t base, uint32_t step) {
        // Padded to four words, because the update is told that 16 bytes of source data are there.
        const uint32_t data[4] = {base, step, 0, 0};
        const uint32_t offset = 0;
        const int32_t binding = params.binding;
        Compute().UpdateComputeConstantBuffers(1, &cb, dirty, reinterpret_cast<const uint8_t*>(data), &size, &offset,
                                               &binding);
        const TextureID noTexture = 0;
        const int32_t outBinding = 0;
        ComputeResourceBindings resources;
        resources.imageCount = 1;
        resources.imageTextureIDs = &noTexture;
        resources.imageBufferIDs = &out;
        resources.imageBindings = &outBinding;
        Compute().UpdateComputeResources(resources);
        m_Device->DispatchComputeProgram(program, 1, 1, 1);
        return Read(out, 4);
    };
    EXPECT_EQ(run(1, 10, 3), (std::vector<uint32_t>{10, 13, 16, 19}));
    EXPECT_EQ(run(0, 50, 1), (std::vector<uint32_t>{10, 13, 16, 19}));   // not dirty: not uploaded
    // The same values as in the run before, now marked dirty. That they arrive here shows that the
    // earlier run was held back by the flag and not by its data.
    EXPECT_EQ(run(1, 50, 1), (std::vector<uint32_t>{50, 51, 52, 53}));

    ComputeBufferID ids[1] = {cb};
    Compute().DestroyComputeConstantBuffers(1, ids);
    // Destroying writes zero over the caller's ID, so the array holds no stale name afterwards.
    EXPECT_EQ(ids[0], 0u);
    m_Device->DestroyComputeBuffer(out);
    m_Device->DestroyComputeProgram(program);
}

// Both counters use atomic binding 0, so just one buffer can have its counter there at a time. The
// test moves the slot from one buffer to the other and back and checks that no count is lost or
// mixed up.
TEST_F(GlesCompute, ACounterKeepsItsValueWhenAnotherBufferTakesItsSlot)
{
    ComputeProgramHandle program = Program(std::string(ReadTestShader("FillCounter.comp").c_str()));
    ASSERT_NE(program.object, nullptr);
    ComputeKernelResources kernel;
    Compute().ResolveComputeProgramResources(program, kernel, false);
    const ComputeBufferID first = m_Device->CreateComputeBufferID();
    const ComputeBufferID second = m_Device->CreateComputeBufferID();
    const ComputeBufferID tally = m_Device->CreateComputeBufferID();
    const ComputeBufferID count = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBufferFromData(first, 16, 4, kComputeBufferCounter);
    m_Device->CreateComputeBufferFromData(second, 16, 4, kComputeBufferAppend);
    m_Device->CreateComputeBufferFromData(tally, 1, 4, 0);
    m_Device->CreateComputeBufferFromData(count, 1, 4, 0);
    Compute().SetComputeBufferCounterValue(first, 0);
    // The value 9 differs from the 8 that the kernel will count, so a copy taken from the wrong
    // buffer's counter gives a visibly wrong number.
    Compute().SetComputeBufferCounterValue(second, 9);
    // The kernel counts 8 into the first buffer's counter, which lives in the shared slot only.
    BindFillBuffers(kernel, first, tally);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    // The second buffer takes the slot: the first one's 8 goes home first.
    Compute().BindBuffer(second, 0, ComputeBufferBindingInfo{0, 0}, true, false);
    // At this point the slot belongs to the second buffer. The copy has to find the first one's
    // count in its own saved place, not in the slot.
    Compute().CopyComputeBufferCount(first, count, 0);
    EXPECT_EQ(Read(count, 1)[0], 8u);
    Compute().CopyComputeBufferCount(second, count, 0);
    EXPECT_EQ(Read(count, 1)[0], 9u);
    // Back in the slot, the first one counts on from 8.
    BindFillBuffers(kernel, first, tally);
    // Another 8 invocations take the count from 8 to 16, which also fills the 16 elements of the
    // buffer exactly.
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    Compute().CopyComputeBufferCount(first, count, 0);
    EXPECT_EQ(Read(count, 1)[0], 16u);
    m_Device->DestroyComputeProgram(program);
}

TEST_F(GlesCompute, AKernelWritesATextureBoundAsAnImage)
{
    ComputeProgramHandle program = Program(
        "#version 310 es\nlayout(local_size_x = 4, local_size_y = 4) in;\n"
        "layout(rgba8, binding = 1) writeonly uniform highp image2D _Result;\n"
        "void main(){ imageStore(_Result, ivec2(gl_GlobalInvocationID.xy), vec4(vec2(gl_GlobalInvocationID.xy) / 3.0, "
        "0.0, 1.0)); }\n");
    ASSERT_NE(program.object, nullptr);
    ComputeKernelResources kernel;
    Compute().ResolveComputeProgramResources(program, kernel, false);
    ASSERT_EQ(kernel.images.size(), 1u);
    EXPECT_EQ(kernel.images[0].nameID, ShaderPropertyName::Find("_Result"));
    EXPECT_EQ(kernel.images[0].binding, 1);

    constexpr int32_t kTexFormatRGBA32 = 4;
    const TextureID texture = m_Device->CreateTextureID();
    // The texture starts as zeros, alpha included, so an alpha of 255 in the result can only have
    // been written by the kernel.
    const std::vector<uint8_t> black(4 * 4 * 4, 0);
    m_Device->UploadTexture2D(texture, black.data(), black.size(), kTexFormatRGBA32, 4, 4, 1, 0);
    const ComputeBufferID noBuffer = 0;
    // A texture entry carries the top bit in its binding, unlike the buffer entries in the other
    // tests. Binding 1 is passed as 0x80000001, and the cast keeps the bit pattern in a signed
    // field.
    const int32_t binding = static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(kernel.images[0].binding));
    ComputeResourceBindings resources;
    resources.imageCount = 1;
    resources.imageTextureIDs = &texture;
    resources.imageBufferIDs = &noBuffer;
    resources.imageBindings = &binding;
    Compute().UpdateComputeResources(resources);
    // One group of 4 by 4 invocations covers the 4 by 4 texture with one write per texel.
    m_Device->DispatchComputeProgram(program, 1, 1, 1);

    // Read back through a framebuffer of the texture (after the barrier such a read needs).
    GlEntryPoints& gl = m_Device->GetApi().gl;
    gl.glMemoryBarrier(GL_FRAMEBUFFER_BARRIER_BIT);
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                              m_Device->FindTextureRecord(texture)->name, 0);
    // The value 7 is not among the expected ones, so a read that fails and leaves the array alone
    // is noticed.
    std::vector<uint8_t> pixels(4 * 4 * 4, 7);
    gl.glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    const auto pixel = [&](int x, int y) {
        // Four texels a row and four bytes a texel: (3, 0) starts at byte 12 and (0, 3) at byte
        // 48.
        const uint8_t* p = &pixels[static_cast<size_t>(y * 4 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 255}));
    // The kernel divides the coordinates by 3, so coordinate 3 gives 1.0, stored as 255, and
    // coordinate 0 gives 0.
    EXPECT_EQ(pixel(3, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(0, 3), (std::vector<int>{0, 255, 0, 255}));
    m_Device->DeleteTexture(texture);
    m_Device->DestroyComputeProgram(program);
}

TEST_F(GlesCompute, RandomWriteTargetsAreBoundBeforeEveryDraw)
{
    GfxDeviceGLES& d = *m_Device;
    constexpr int32_t kTexFormatRGBA32 = 4;
    const TextureID texture = d.CreateTextureID();
    const std::vector<uint8_t> black(4 * 4 * 4, 0);
    d.UploadTexture2D(texture, black.data(), black.size(), kTexFormatRGBA32, 4, 4, 1, 0);
    const GLuint name = d.FindTextureRecord(texture)->name;
    // Asks GL itself which texture sits on image unit 1. The start value of -1 keeps a failed
    // query apart from 0, which means that nothing is bound.
    const auto imageOnUnit1 = [] {
        GLint bound = -1;
        glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 1, &bound);
        return bound;
    };
    d.SetRandomWriteTargetTexture(1, texture);
    ASSERT_TRUE(d.HasActiveRandomWriteTarget());
    // Setting a target only records it in the device's table. GL's image unit stays empty until a
    // draw is prepared.
    EXPECT_EQ(imageOnUnit1(), 0);
    // The interface's preparation of a draw binds it, as every draw does.
    d.BeforeDrawCall();
    EXPECT_EQ(imageOnUnit1(), static_cast<GLint>(name));
    d.ClearRandomWriteTargets();
    GlCallLog::Reset();
    d.BeforeDrawCall();
    EXPECT_EQ(GlCallLog::Of("glBindImageTexture"), 0);
    d.DeleteTexture(texture);
}

TEST_F(GlesCompute, AFreshResolveReplacesAndAMergeKeepsTheKernelsTables)
{
    ComputeProgramHandle program = Program(std::string(ReadTestShader("FillCounter.comp").c_str()));
    ASSERT_NE(program.object, nullptr);
    ComputeKernelResources kernel;
    // The table is seeded with one name that the program lacks and one that it has with wrong
    // numbers, so the merge has to drop the first and correct the second.
    kernel.buffers.push_back(ComputeKernelBinding{ShaderPropertyName::Find("Gone"), 7, -1});
    kernel.buffers.push_back(ComputeKernelBinding{ShaderPropertyName::Find("Tally"), 9, 5});
    Compute().ResolveComputeProgramResources(program, kernel, true);
    // "Gone" left the program; "Tally" kept its place with the program's binding; "Filled" joined.
    ASSERT_EQ(kernel.buffers.size(), 2u);
    // The surviving entry moves up to index 0 and stays ahead of the newly found one. Its stale 9
    // and 5 are replaced by the program's 1 and -1.
    EXPECT_EQ(kernel.buffers[0].nameID, ShaderPropertyName::Find("Tally"));
    EXPECT_EQ(kernel.buffers[0].binding, 1);
    EXPECT_EQ(kernel.buffers[0].counterBinding, -1);
    EXPECT_EQ(kernel.buffers[1].nameID, ShaderPropertyName::Find("Filled"));
    EXPECT_EQ(kernel.buffers[1].counterBinding, 0);

    // The unknown name is added once more, this time for a fresh resolve. A count of 2 afterwards
    // shows that the old entries were discarded and not appended to.
    kernel.buffers.push_back(ComputeKernelBinding{ShaderPropertyName::Find("Gone"), 7, -1});
    Compute().ResolveComputeProgramResources(program, kernel, false);
    EXPECT_EQ(kernel.buffers.size(), 2u);
    m_Device->DestroyComputeProgram(program);
}

TEST_F(GlesCompute, FailuresAreLoggedAndChangeNothing)
{
    {
        // The capture lives in a block of its own, so messages from one failed build cannot
        // satisfy the check of the next.
        LogCapture log;
        EXPECT_EQ(Program("#version 310 es\nlayout(local_size_x = 1) in;\nvoid main(){ nonsense }\n").object, nullptr);
        EXPECT_FALSE(log.Console().empty() && log.Messages().empty());
    }
    {
        LogCapture log;
        EXPECT_EQ(Program("#version 310 es\nvoid main(){}\n").object, nullptr);   // no work-group size: no link
        EXPECT_FALSE(log.Console().empty() && log.Messages().empty());
    }

    const ComputeBufferID buffer = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBufferFromData(buffer, 4, 4, 0);
    // Eight words back the 32-byte write tried below, so the source is long enough even if the
    // call were carried out. The first 16 bytes are the buffer's known contents.
    const uint32_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    m_Device->SetComputeBufferData(buffer, data, 16);
    CountGlCalls(m_Device->GetApi().gl);
    ComputeProgramHandle program = Program(std::string(ReadTestShader("FillCounter.comp").c_str()));
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // A null message means that just the absence of GL calls is checked. For the indirect case,
    // three group counts take 12 bytes: from offset 8 they would end at 20, past the 16 bytes of
    // the buffer.
    const Case cases[] = {
        {"write past the end", [&] { m_Device->SetComputeBufferData(buffer, data, 32); },
         "GLES: 32 bytes of compute buffer data refused: the buffer holds 16"},
        {"read past the end", [&] { std::vector<uint32_t> out(8); m_Device->GetComputeBufferData(buffer, out.data(), 32); },
         "GLES: read of 32 bytes refused: the compute buffer holds 16"},
        {"indirect arguments past the end", [&] { m_Device->DispatchComputeProgramIndirect(program, buffer, 8); },
         "GLES: indirect dispatch refused: arguments at offset 8 pass the end of a 16-byte buffer"},
        {"dispatch without a program", [&] { m_Device->DispatchComputeProgram(ComputeProgramHandle{}, 1, 1, 1); }, nullptr},
        {"indirect dispatch of an unknown buffer", [&] { m_Device->DispatchComputeProgramIndirect(program, 999999, 0); }, nullptr},
        {"data of an unknown buffer", [&] { m_Device->SetComputeBufferData(999999, data, 4); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        GlCallLog::Reset();
        c.call();
        // The refusal has to come before GL is reached, so none of the three entry points may have
        // been called, whichever case is running.
        EXPECT_EQ(GlCallLog::Of("glDispatchCompute") + GlCallLog::Of("glDispatchComputeIndirect") +
                      GlCallLog::Of("glBufferSubData"),
                  0);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        }
    }
    EXPECT_EQ(Read(buffer, 4), (std::vector<uint32_t>{1, 2, 3, 4}));
    {
        // A binding from a shader beyond the device's storage bindings (and a counter place
        // beyond its atomic bindings) binds nothing.
        LogCapture log;
        GlCallLog::Reset();
        Compute().BindBuffer(buffer, 1000, ComputeBufferBindingInfo{1000, 0}, true, false);
        const std::string message = "GLES: storage buffer binding 1000 is beyond the device's " +
                                    std::to_string(GetGraphicsCaps().gles.maxShaderStorageBindings);
        EXPECT_TRUE(log.Contains(message)) << message;
        EXPECT_EQ(GlCallLog::Of("glBindBufferBase"), 0);
    }
    m_Device->DestroyComputeProgram(program);
}

using GlesComputeWithoutSupport = GlesDevice;

TEST_F(GlesComputeWithoutSupport, NothingIsMadeWithoutCompute)
{
    // An OpenGL ES 2.0 device has no compute.
    m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES20));
    ASSERT_NE(m_Device, nullptr);
    GfxDeviceGLES& device = *m_Device;
    const uint32_t sizes[2] = {16, 32};
    // Starting from 7 shows that a refused creation writes zero to each ID and does not merely
    // leave the array alone.
    ComputeBufferID ids[2] = {7, 7};
    device.CreateComputeConstantBuffers(2, sizes, ids);
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[1], 0u);
    // A kernel that is valid for ES 3.1, so its refusal comes from the device's level and not from
    // the text.
    const char text[] = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main(){}\n";
    EXPECT_EQ(device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), sizeof(text) - 1).object, nullptr);
}

TEST(GlesRandomWriteTargets, OneTextureOrBufferPerIndex)
{
    // The table alone: no GL is called.
    GfxDeviceGLES device;
    ComputeStateGLES& compute = device.GetCompute();
    // The values on both sides of the valid range 0 to 7. Index 7 itself is accepted further down.
    for (int32_t index : {8, -1})
    {
        LogCapture log;
        compute.SetRandomWriteTarget(index, 5, 0);
        EXPECT_TRUE(log.Contains("Random write target index out of bounds")) << index;
    }
    EXPECT_FALSE(compute.HasActiveRandomWriteTarget());
    compute.SetRandomWriteTarget(2, 0, 11);
    // An index holds a texture or a buffer, not both. Setting texture 5 has to clear the buffer 11
    // stored there just before.
    compute.SetRandomWriteTarget(2, 5, 0);
    EXPECT_EQ(compute.GetRandomWriteTexture(2), 5u);
    EXPECT_EQ(compute.GetRandomWriteBuffer(2), 0u);
    compute.SetRandomWriteTarget(7, 0, 11);
    // The result is the highest index in use, not a count: two targets are set here, at 2 and 7.
    EXPECT_EQ(compute.GetHighestRandomWriteTarget(), 7);
    EXPECT_TRUE(device.HasActiveRandomWriteTarget());
    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasActiveRandomWriteTarget());
    EXPECT_EQ(compute.GetRandomWriteTexture(2), 0u);
}

TEST_F(GlesCompute, AUniformsElementCountDecides)
{
    // A uniform of 3 rows, 1 column, 2 elements takes 24 bytes; more is cut with a warning, fewer
    // is refused.
    ComputeProgramHandle program =
        Program("#version 310 es\nlayout(local_size_x = 1) in;\nuniform vec3 _Pair[2];\nlayout(std430, binding = 0) "
                "buffer Out { vec3 v[2]; };\nvoid main(){ v[0] = _Pair[0]; v[1] = _Pair[1]; }\n");
    ASSERT_NE(program.object, nullptr);
    ComputeKernelResources kernel;
    Compute().ResolveComputeProgramResources(program, kernel, false);
    ASSERT_EQ(kernel.uniforms.size(), 1u);
    const ComputeKernelUniform pair = kernel.uniforms[0];
    EXPECT_EQ(pair.rows, 3);
    EXPECT_EQ(pair.columns, 1);
    EXPECT_EQ(pair.arraySize, 2);
    // Seven floats, 28 bytes, so that the longest case below reads inside the array.
    const float values[7] = {1, 2, 3, 4, 5, 6, 7};
    CountGlCalls(m_Device->GetApi().gl);
    struct Case
    {
        size_t bytes;
        const char* message;
        int calls;
    };
    // Sizes are judged in 4-byte elements: 3 rows by 1 column by 2 array elements expects 6. So 28
    // bytes are 7 elements and get cut, and 20 bytes are 5 and set nothing.
    const Case cases[] = {
        {24, nullptr, 1},
        {28, "ComputeShader: Trying to set uniform with 7 elements whereas only 6 were expected. The excess data is "
             "being discarded.", 1},
        {20, "ComputeShader: Trying to set uniform with 5 elements whereas 6 were expected. Could not set uniform.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        LogCapture log;
        GlCallLog::Reset();
        Compute().SetComputeUniform(program, pair, values, c.bytes);
        EXPECT_EQ(GlCallLog::Of("glProgramUniform3fv"), c.calls);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message));
        }
        else
        {
            EXPECT_EQ(log.Count(), 0u);
        }
    }
    m_Device->DestroyComputeProgram(program);
}
}  // namespace
