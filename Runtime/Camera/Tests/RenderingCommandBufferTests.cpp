// Command streams: the engine's own appends read back command by command at the layout's
// alignment, and every malformed stream (unknown id, a command or its counted part past the end,
// nine colour targets, built-in vector and matrix indices past their tables, a negative count)
// stops the walk with one report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Walks the stream until Next returns false. That happens at a proper end as well as at a
// malformed command, so callers need the failed flag to tell the two apart. It is written once,
// after the walk, and must not be null.
std::vector<uint32_t> Ids(const RenderingCommandBuffer& buffer, bool* failed)
{
    RenderingCommandReader reader(buffer);
    RenderingCommandView command;
    std::vector<uint32_t> ids;
    while (reader.Next(command))
        ids.push_back(command.id);
    *failed = reader.Failed();
    return ids;
}

// Taking the array by reference lets N be deduced from a braced list and keeps sizeof the size in
// bytes of the whole array. It serves payloads of 4-byte words; those with 8-byte values or
// pointers call AppendRenderingCommand directly.
template <size_t N>
void Append(RenderingCommandBuffer& buffer, uint32_t id, const int32_t (&words)[N])
{
    AppendRenderingCommand(buffer, id, words, sizeof(words));
}
}

TEST(RenderingCommandBuffer, AppendedCommandsReadBackInOrder)
{
    RenderingCommandBuffer buffer(MemLabel::Test, "Ordered");
    const int32_t draw[3] = {11, 12, 0x0000FFFF};
    Append(buffer, kRenderCommandDrawRenderer, draw);
    const int32_t clear[7] = {0, 0x3F800000, 0, 0x3F800000, 3, 0x3F800000, 0};
    Append(buffer, kRenderCommandClearRenderTarget, clear);
    const uint64_t counter[3] = {0x1000, 0x2000, 16};  // 8-byte values start at a multiple of 8
    AppendRenderingCommand(buffer, kRenderCommandCopyCounterValue, counter, sizeof(counter));
    // Property id 5, a count of 2, then the bits of 1.0f and 2.0f. The counted floats are part of
    // the command, so its length must read back as 4 * 4 = 16 bytes.
    const int32_t floats[4] = {5, 2, 0x3F800000, 0x40000000};
    Append(buffer, kRenderCommandSetGlobalFloatArray, floats);
    const int32_t bias[2] = {0x3F800000, 0x40000000};
    Append(buffer, kRenderCommandSetGlobalDepthBias, bias);

    RenderingCommandReader reader(buffer);
    RenderingCommandView c;
    // The expected ids are written out separately from the appends, so a reader that skips,
    // repeats or reorders a command fails at that position.
    const uint32_t expected[5] = {kRenderCommandDrawRenderer, kRenderCommandClearRenderTarget,
                                  kRenderCommandCopyCounterValue, kRenderCommandSetGlobalFloatArray,
                                  kRenderCommandSetGlobalDepthBias};
    for (uint32_t id : expected)
    {
        ASSERT_TRUE(reader.Next(c));
        EXPECT_EQ(c.id, id);
        EXPECT_EQ(c.offset % 4, 0u);
        if (id == kRenderCommandCopyCounterValue)
        {
            // The alignment is measured from the start of the stream. The commands before this one
            // hold 4-byte words, so an append without padding could leave these arguments at an
            // offset that is not a multiple of 8.
            EXPECT_EQ((c.args - buffer.GetStream().data()) % 8, 0);
            uint64_t destination;
            // The destination is the second 8-byte value, hence the offset of 8. It is copied out
            // with memcpy because the arguments are raw bytes and not a typed object.
            std::memcpy(&destination, c.args + 8, 8);
            EXPECT_EQ(destination, 0x2000u);
        }
        if (id == kRenderCommandSetGlobalFloatArray)
        {
            EXPECT_EQ(c.length, 16u);
        }
    }
    // After the last command Next returns false without setting Failed, which is the normal way
    // for a walk to finish.
    EXPECT_FALSE(reader.Next(c));
    EXPECT_FALSE(reader.Failed());
    // Of the five commands only DrawRenderer refers to a render node, so the count is 1. Clear has
    // to reset this count together with the stream.
    EXPECT_EQ(buffer.GetRenderNodeCount(), 1u);

    RenderingCommandBuffer copy(buffer, MemLabel::Test);
    // Starts as true, so the check below proves that Ids wrote the flag and did not merely leave
    // it alone.
    bool failed = true;
    EXPECT_EQ(Ids(copy, &failed).size(), 5u);
    EXPECT_FALSE(failed);
    copy.Clear();
    EXPECT_TRUE(Ids(copy, &failed).empty());
    EXPECT_EQ(copy.GetRenderNodeCount(), 0u);
}

TEST(RenderingCommandBuffer, MalformedStreamsStopWithOneReport)
{
    // The high bits mark an id as built-in and the low bits are the index: 0x40000000 for a
    // vector, 0x80000000 for a matrix. Vector 113 is the last valid index and 114 the first past
    // the table, so the pair pins down the limit.
    const int32_t builtinVector114 = static_cast<int32_t>(0x40000000u | 114u);
    const int32_t builtinVector113 = static_cast<int32_t>(0x40000000u | 113u);
    const int32_t builtinMatrix19 = static_cast<int32_t>(0x80000000u | 19u);
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas below may not capture anything. What varies
        // between cases reaches them through value.
        void (*fill)(RenderingCommandBuffer&, int32_t);
        int32_t value;
        size_t goodCommands;  // read before the bad one (or in all, when valid)
        bool valid;
        const char* message;  // start of the report
    };
    // The valid viewport in front shows that commands ahead of the bad one are still handed out:
    // eight targets give two commands, nine give just the viewport.
    auto targets = [](RenderingCommandBuffer& b, int32_t colors) {
        int32_t words[31] = {};
        words[0] = colors;
        Append(b, kRenderCommandSetViewport, {0, 0, 4, 4});
        Append(b, kRenderCommandSetRenderTargetMulti, words);
    };
    auto vector = [](RenderingCommandBuffer& b, int32_t id) {
        Append(b, kRenderCommandSetGlobalVector, {id, 0, 0, 0, 0});
    };
    auto matrix = [](RenderingCommandBuffer& b, int32_t id) {
        int32_t words[17] = {};
        words[0] = id;
        Append(b, kRenderCommandSetGlobalMatrix, words);
    };
    // A count of 2 needs eight words of vector data where four are present, so it runs past the
    // end. A count of -3 has a report of its own, so the sign must be checked before the size is
    // worked out.
    auto arrayCount = [](RenderingCommandBuffer& b, int32_t count) {
        Append(b, kRenderCommandSetGlobalVectorArray, {7, count, 0, 0, 0, 0});  // room for one vector
    };
    // Here the count is in bytes, and 5 is one more than the payload holds. A value of -1 is
    // reported as running past the end and not as negative, because it is read as a huge unsigned
    // size.
    auto valueBytes = [](RenderingCommandBuffer& b, int32_t n) {
        Append(b, kRenderCommandSetComputeValueParam, {1, 2, n, 0});  // room for 4 value bytes
    };
    // The report for an unknown id also names the command before it, so a valid depth bias, id 28,
    // is put in front.
    auto unknown = [](RenderingCommandBuffer& b, int32_t id) {
        Append(b, kRenderCommandSetGlobalDepthBias, {0, 0});
        Append(b, static_cast<uint32_t>(id), {0});
    };
    // Appends a complete blit and then cuts the stream down to keep bytes. The append call takes a
    // whole payload, so a command that ends early can only be made by shortening the stream
    // afterwards.
    auto truncated = [](RenderingCommandBuffer& b, int32_t keep) {
        Append(b, kRenderCommandBlit, {0, 0, 0, 0, 0, 0, 0, 0});
        b.GetStreamForWriting().resize_uninitialized(static_cast<size_t>(keep));
    };
    // The columns are label, fill function, its value, commands read before the stop, validity and
    // start of the report. A limit needs a row on each side, such as 8 and 9 colour targets, so
    // that both a stricter and a looser check would fail.
    const Case cases[] = {
        {"8 colour targets", targets, 8, 2, true, nullptr},
        {"9 colour targets", targets, 9, 1, false, "RenderingCommandBuffer: SetRenderTarget with 9 colour targets"},
        {"negative colour count", targets, -1, 1, false, "RenderingCommandBuffer: SetRenderTarget with -1"},
        {"built-in vector 113", vector, builtinVector113, 1, true, nullptr},
        {"built-in vector 114", vector, builtinVector114, 0, false, "RenderingCommandBuffer: built-in vector index 114"},
        {"built-in matrix 19", matrix, builtinMatrix19, 0, false, "RenderingCommandBuffer: built-in matrix index 19"},
        {"array of one", arrayCount, 1, 1, true, nullptr},
        {"array count past the end", arrayCount, 2, 0, false, "RenderingCommandBuffer: command 24 at byte 0 runs past"},
        {"negative array count", arrayCount, -3, 0, false, "RenderingCommandBuffer: command 24 at byte 0 has a negative"},
        {"value bytes past the end", valueBytes, 5, 0, false, "RenderingCommandBuffer: command 6 at byte 0 runs past"},
        {"huge value byte count", valueBytes, -1, 0, false, "RenderingCommandBuffer: command 6 at byte 0 runs past"},
        {"unknown id", unknown, 33, 1, false, "Unknown RenderingCommandBuffer command: 33 (previous command: 28) in Bad"},
        {"truncated blit", truncated, 20, 0, false, "RenderingCommandBuffer: command 15 at byte 0 runs past"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the reports of earlier cases out of the count.
        LogCapture log;
        RenderingCommandBuffer buffer(MemLabel::Test, "Bad");
        c.fill(buffer, c.value);
        bool failed = false;
        EXPECT_EQ(Ids(buffer, &failed).size(), c.goodCommands) << c.what;
        EXPECT_EQ(failed, !c.valid) << c.what;
        const std::vector<CapturedMessage> messages = log.Messages();
        // Asserted rather than expected, because the check below reads messages[0], which does not
        // exist when nothing was reported.
        ASSERT_EQ(messages.size(), c.valid ? 0u : 1u) << c.what;
        if (!c.valid)
        {
            // With position 0, rfind can match only at the very start, so a result of 0 means that
            // the report begins with the expected text.
            EXPECT_EQ(messages[0].message.rfind(c.message, 0), 0u) << c.what << ": " << messages[0].message;
        }
    }
}

// Event lists: references held per entry, masks choosing the buffers of a run, clearing that
// leaves buffers held elsewhere alive, and copies that share no buffer with their source.
TEST(RenderingCommandBuffer, EventListsHoldSelectAndCopy)
{
    CommandBufferEventLists camera(23, MemLabel::Test);
    EXPECT_EQ(camera.CountBuffers(), 0);
    // Each buffer starts with one reference, held by the test itself. AddBuffer takes another for
    // each entry, so a, added under events 10 and 20, reaches 3.
    RenderingCommandBuffer* a = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "A");
    RenderingCommandBuffer* b = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "B");
    Append(*a, kRenderCommandSetGlobalDepthBias, {0, 0});
    camera.AddBuffer(10, a, 0xFFFFFFFFu);
    // A null buffer is kept as an entry: it counts towards the total of 4 and holds its position,
    // so b gets index 2 under event 10.
    camera.AddBuffer(10, nullptr, 0xFFFFFFFFu);
    camera.AddBuffer(10, b, 0x2u);
    camera.AddBuffer(20, a, 0x1u);
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_EQ(camera.CountBuffers(), 4);

    struct Run
    {
        uint32_t mask;
        std::string expected;
    };
    // An entry runs when its mask shares a bit with the run's mask. Buffer a has all bits and b
    // has just 0x2, so 0x1 selects A, 0x2 selects both and 0 selects none. The null entry is
    // passed over, as the callback takes a reference.
    for (const Run& run : {Run{0u, ""}, Run{0x1u, "A"}, Run{0x2u, "AB"}, Run{0xFFFFFFFFu, "AB"}})
    {
        std::string names;
        camera.ForEachSelected(10, run.mask, [&names](RenderingCommandBuffer& buffer) { names += buffer.GetName(); });
        EXPECT_EQ(names, run.expected) << run.mask;
    }

    {
        // Copying changes the source as well: its entries are replaced by new buffers. A pointer
        // read from camera before this line belongs to the copy afterwards and lives only as long
        // as someone holds a reference to it.
        CommandBufferEventLists copy(camera);
        EXPECT_EQ(copy.GetBuffer(10, 0), a);  // the copy takes over the buffers
        EXPECT_EQ(copy.GetBuffer(10, 1), nullptr);
        EXPECT_EQ(camera.GetBuffer(10, 1), nullptr);
        EXPECT_NE(camera.GetBuffer(10, 0), a);  // the source holds deep copies
        // The deep copy carries the recorded stream along, not just an empty buffer of the same
        // name.
        EXPECT_EQ(camera.GetBuffer(10, 0)->GetStream().size(), a->GetStream().size());
        EXPECT_NE(camera.GetBuffer(20, 0), copy.GetBuffer(20, 0));
        EXPECT_EQ(copy.CountBuffers(), 4);
    }
    // The copy's destruction gave back its references to a and b.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    // Drops the three entries of event 10 and leaves the one under event 20. These are the deep
    // copies, so the counts of a and b are not affected.
    camera.ClearEvent(10);
    EXPECT_EQ(camera.CountBuffers(), 1);
    // Gives back the references from creation. They are the last ones by now, so this frees both
    // buffers.
    a->Release();
    b->Release();
}

// Execution writes the built-in tables and the device state, then puts the matrices and the depth
// bias back; a bad built-in index stops the run before it writes anything and restores as well.
TEST(RenderingCommandBuffer, ExecutionRestoresStateAndStopsAtABadIndex)
{
    SpyGfxDevice device;
    PassApplyContext context;
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetTranslate(Vector3f(0, 0, 0.5f));
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    device.SetGlobalDepthBias(1.0f, 2.0f);

    // The depth bias and the matrices come before the vector. A bad vector index therefore stops
    // the run when the device state has already changed, and the restore has something to undo.
    auto build = [](RenderingCommandBuffer& b, uint32_t vectorIndex) {
        Append(b, kRenderCommandSetGlobalDepthBias, {0x40400000, 0x40800000});  // 3, 4
        int32_t vp[33] = {};
        // Steps of 5 hit elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix. 0x40000000 is the
        // bit pattern of 2.0f, written into both matrices.
        for (int i = 0; i < 16; i += 5)
            vp[i] = vp[16 + i] = 0x40000000;  // diagonal 2
        vp[32] = 0x0101;                      // both matrices given
        Append(b, kRenderCommandSetViewProjectionMatrices, vp);
        Append(b, kRenderCommandSetGlobalVector,
               {static_cast<int32_t>(0x40000000u | vectorIndex), 0x3F800000, 0x40000000, 0x40400000, 0x40800000});
    };
    struct Case
    {
        uint32_t vectorIndex;
        bool keepState;
        bool ok;
    };
    for (const Case& c : {Case{7, false, true}, Case{114, false, false}, Case{7, true, true}})
    {
        LogCapture log;
        // The device is shared by the cases, so what they change is set again first. Zeroing
        // vector 7 shows whether this run wrote it. The projection is not reset: the first two
        // cases put it back, and the last one, which keeps the state, does not compare it.
        device.GetBuiltinParamValues().SetVector(7, Vector4f(0, 0, 0, 0));
        device.SetGlobalDepthBias(1.0f, 2.0f);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        RenderingCommandBuffer buffer(MemLabel::Test, "Exec");
        build(buffer, c.vectorIndex);
        EXPECT_EQ(ExecuteRenderingCommandBuffer(buffer, device, context, c.keepState), c.ok) << c.vectorIndex;
        EXPECT_EQ(log.Count(), c.ok ? 0u : 1u);
        float bias = 0, slope = 0;
        device.GetGlobalDepthBias(bias, slope);
        // The command sets 3 and 4 over the starting 1 and 2. The old pair must come back after
        // the failed run too, not just after the successful one.
        EXPECT_EQ(bias, c.keepState ? 3.0f : 1.0f);
        EXPECT_EQ(slope, c.keepState ? 4.0f : 2.0f);
        EXPECT_EQ(device.GetViewMatrix().Get(0, 0), c.keepState ? 2.0f : 1.0f);
        if (!c.keepState)
        {
            // Compared byte for byte, so the restore has to bring back the exact saved matrices;
            // ones worked out again with rounding would fail.
            EXPECT_EQ(std::memcmp(&device.GetWorldMatrix(), &world, sizeof(world)), 0);
            EXPECT_EQ(std::memcmp(&device.GetViewMatrix(), &view, sizeof(view)), 0);
            EXPECT_EQ(std::memcmp(&device.GetProjectionMatrix(), &projection, sizeof(projection)), 0);
        }
        const Vector4f written = device.GetBuiltinParamValues().vectors[7];
        // The fourth component is 0x40800000, which is 4.0f. It stays in the table even when the
        // state is not kept, because the restore covers matrices and depth bias but not the
        // built-in vectors.
        EXPECT_EQ(written.w, c.ok ? 4.0f : 0.0f);
    }
}

namespace
{
// The callback receives just an event number, so it passes its findings to the test through these
// globals. The device pointer must be set before a buffer with a plug-in command is executed.
std::vector<const char*> g_PluginCalls;
int32_t g_PluginEvent = -1;
SpyGfxDevice* g_PluginDevice = nullptr;
void PluginCallback(int32_t event)
{
    g_PluginEvent = event;
    // Takes a snapshot of the calls recorded so far. Comparing it with the full list after the run
    // shows what happened before and what after the callback.
    g_PluginCalls = g_PluginDevice->GetCalls();
}
}

// The state commands: keywords set and cleared in the context, global arrays and buffers in the
// global sheet, a texture of built-in type -1 and no object binds none, a plug-in callback runs
// between the device's plug-in steps; the stencil flag is forced on during the run and put back
// unless the state is kept, and an empty stream touches nothing.
TEST(RenderingCommandBuffer, StateCommandsReachContextSheetAndDevice)
{
    SpyGfxDevice device;
    ShaderPropertySheet globals(MemLabel::Test);
    PassApplyContext context;
    // The context gets a plain pointer to the sheet, through which the commands for global
    // properties write. Without it those commands would have no sheet for the checks below to
    // read.
    context.m_GlobalProperties = &globals;
    constexpr int32_t kArrayID = 5, kBufferID = 6, kTextureID = 7;

    RenderingCommandBuffer buffer(MemLabel::Test, "State");
    // Keyword 3 is enabled and stays so, while 70 is enabled and then disabled. The end state has
    // to show that the third word is obeyed in both directions.
    Append(buffer, kRenderCommandSetShaderKeyword, {3, 1});
    Append(buffer, kRenderCommandSetShaderKeyword, {70, 1});
    Append(buffer, kRenderCommandSetShaderKeyword, {70, 0});
    Append(buffer, kRenderCommandSetGlobalFloatArray, {kArrayID, 3, 0x3F800000, 0x40000000, 0x40400000});
    Append(buffer, kRenderCommandSetGlobalBuffer, {kBufferID, 42});
    // Puts in texture 99 beforehand, so that the later 0 proves the command unbound something and
    // did not simply find the slot empty.
    globals.SetTexture(kTextureID, 99, kTexDim2D);
    Append(buffer, kRenderCommandSetGlobalTexture, {kTextureID, 0, -1, -1});
    // Laid out like the command's payload: the callback pointer first, then the event number. With
    // 8-byte pointers the pad fills it to 16 bytes explicitly, so no indeterminate padding bytes
    // are copied into the stream.
    struct Plugin
    {
        void (*callback)(int32_t);
        int32_t event;
        int32_t pad;
    } plugin = {&PluginCallback, 17, 0};
    AppendRenderingCommand(buffer, kRenderCommandIssuePluginEvent, &plugin, sizeof(plugin));

    struct Case
    {
        bool keepState;
        bool empty;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}})
    {
        // The context outlives a single case, so keywords and the stencil flag are reset.
        // Otherwise keyword 3 from an earlier run would make the empty stream appear to have
        // enabled it.
        context.m_EnabledKeywords.Reset();
        context.m_ApplyStencilState = false;
        g_PluginDevice = &device;
        g_PluginEvent = -1;
        device.ClearCalls();
        // Recording is on just around the execution, so the empty case can demand that the device
        // saw no call at all.
        device.SetRecording(true);
        RenderingCommandBuffer empty(MemLabel::Test, "Empty");
        LogCapture log;
        EXPECT_TRUE(ExecuteRenderingCommandBuffer(c.empty ? empty : buffer, device, context, c.keepState));
        device.SetRecording(false);
        EXPECT_EQ(log.Count(), 0u);
        // The flag starts as false, so true afterwards means that the forced value was kept. The
        // empty case does not keep the state and must end with false.
        EXPECT_EQ(context.m_ApplyStencilState, c.keepState) << c.keepState;
        if (c.empty)
        {
            EXPECT_TRUE(device.GetCalls().empty());
            EXPECT_TRUE(context.m_EnabledKeywords.IsEmpty());
            EXPECT_EQ(g_PluginEvent, -1);
            // The checks below would prove nothing for an empty stream, since the sheet still
            // holds the values written by the earlier cases.
            continue;
        }
        EXPECT_TRUE(context.m_EnabledKeywords.IsEnabled(3));
        EXPECT_FALSE(context.m_EnabledKeywords.IsEnabled(70));
        EXPECT_EQ(g_PluginEvent, 17);
        // Compares the text of the names with strcmp, because the recorded calls are plain
        // character pointers and equal names need not share an address.
        auto called = [](const char* name) {
            return std::count_if(g_PluginCalls.begin(), g_PluginCalls.end(),
                                 [name](const char* call) { return std::strcmp(call, name) == 0; });
        };
        EXPECT_EQ(called("BeforePluginEvent"), 1);
        // None at the time of the callback but one after the run, which places the callback
        // between the two plug-in steps.
        EXPECT_EQ(called("AfterPluginEvent"), 0);
        EXPECT_EQ(device.CountCalls("AfterPluginEvent"), 1u);
        // Asserted because a negative offset means that the array was not found, and the property
        // count below relies on it being there.
        const int32_t array = globals.FindFloatOffset(kArrayID);
        ASSERT_GE(array, 0);
        EXPECT_EQ(globals.GetPropertyCount(globals.FindPropertyIndex(kArrayID, kShaderPropertyFloat)), 3);
        EXPECT_GE(globals.FindBufferOffset(kBufferID), 0);
        EXPECT_EQ(globals.GetTextureValue(globals.FindProperty(kTextureID)).textureID, 0u);
    }
}

// SetViewProjectionMatrices brings the camera's built-in matrices along: view and its inverse, the
// projection and its inverse, the camera position and the clip planes; once the state is put back
// they follow the matrices of before, and with the state kept they stay those of the command.
TEST(RenderingCommandBuffer, ViewProjectionMatricesBringTheCameraBuiltinsAlong)
{
    SpyGfxDevice device;
    PassApplyContext context;
    Matrix4x4f before, projection, view;
    before.SetTranslate(Vector3f(0, 0, -5));
    projection.SetIdentity();
    // Scaling x by 2 makes the projection differ from its inverse, whose element is 1 / 2 = 0.5.
    // With an identity the two tables could be swapped unnoticed.
    projection.Get(0, 0) = 2.0f;
    view.SetTranslate(Vector3f(1, 2, 3));
    for (const bool keepState : {false, true})
    {
        // Both matrices are set again for each pass, so every pass starts from the same state.
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(before);
        RenderingCommandBuffer buffer(MemLabel::Test, "Matrices");
        int32_t args[33] = {};
        // Each matrix is 16 floats, or 64 bytes: the projection fills words 0 to 15, the view
        // words 16 to 31, and word 32 holds the flags. Swapping the two copies would swap the
        // matrices without any error from the reader.
        std::memcpy(args, &projection, 64);
        std::memcpy(args + 16, &view, 64);
        args[32] = 0x0101;
        Append(buffer, kRenderCommandSetViewProjectionMatrices, args);
        EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, device, context, keepState));
        const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        const Matrix4x4f& expectedView = keepState ? view : before;
        EXPECT_EQ(std::memcmp(&values.matrices[kShaderMatWorldToCamera], &expectedView, 64), 0) << keepState;
        const Vector3f position = values.matrices[kShaderMatCameraToWorld].GetPosition();
        // The camera position is the translation of the inverse view: a view that moves by (1, 2,
        // 3) puts the camera at (-1, -2, -3), and the earlier view with (0, 0, -5) puts it at (0,
        // 0, 5).
        const Vector3f expectedPosition = keepState ? Vector3f(-1, -2, -3) : Vector3f(0, 0, 5);
        EXPECT_EQ(position, expectedPosition) << keepState;
        const Vector4f cameraPosition = values.vectors[kShaderVecWorldSpaceCameraPos];
        EXPECT_EQ(Vector3f(cameraPosition.x, cameraPosition.y, cameraPosition.z), expectedPosition) << keepState;
        EXPECT_EQ(values.matrices[kShaderMatCameraProjection].Get(0, 0), keepState ? 2.0f : 1.0f) << keepState;
        EXPECT_EQ(values.matrices[kShaderMatCameraInvProjection].Get(0, 0), keepState ? 0.5f : 1.0f) << keepState;
    }
}

// Property blocks: each holder (the buffer, its copy) keeps a reference; clearing and destroying
// give them back; indices outside the array and null entries answer no block.
TEST(RenderingCommandBuffer, PropertyBlocksAreHeldByReference)
{
    ShaderPropertySheet* block = VEXRA_NEW(ShaderPropertySheet, MemLabel::Test)(MemLabel::Test);
    {
        RenderingCommandBuffer buffer(MemLabel::Test, "Blocks");
        // Null is accepted and takes index 0, so the real block after it gets index 1. Index 0
        // then answers null because of its entry, not because it is out of range.
        EXPECT_EQ(buffer.AddPropertyBlock(nullptr), 0);
        EXPECT_EQ(buffer.AddPropertyBlock(block), 1);
        EXPECT_EQ(block->GetRefCount(), 2);
        // Covers a negative index, the null entry, the first index past the end and one far beyond
        // it.
        for (const int32_t index : {-1, 0, 2, 1000})
            EXPECT_EQ(buffer.GetPropertyBlock(index), nullptr) << index;
        EXPECT_EQ(buffer.GetPropertyBlock(1), block);
        {
            // Copying the buffer shares the block but takes a reference of its own: the test, the
            // buffer and the copy make 3.
            RenderingCommandBuffer copy(buffer, MemLabel::Test);
            EXPECT_EQ(copy.GetPropertyBlock(1), block);
            EXPECT_EQ(block->GetRefCount(), 3);
            copy.Clear();
            EXPECT_EQ(copy.GetPropertyBlockCount(), 0);
            EXPECT_EQ(block->GetRefCount(), 2);
            // Clear has already given the copy's reference back, so the block is added again. This
            // way the destruction of the copy has a reference to return as well, and the count
            // goes back from 3 to 2.
            copy.AddPropertyBlock(block);
        }
        EXPECT_EQ(block->GetRefCount(), 2);
    }
    EXPECT_EQ(block->GetRefCount(), 1);
    // The buffer is gone and the test holds the last reference, so this call frees the block.
    block->Release();
}
