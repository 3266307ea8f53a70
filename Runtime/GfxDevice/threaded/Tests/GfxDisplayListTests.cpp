// Display lists on their own (nothing in the engine records one): what a recording holds, the
// operations that make a list void, values patched from each call's sheet, nested calls; threaded
// and not.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadableRecordingDevice.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// A client over a recording device, in either mode. The tests use the real pointer only to switch
// logging and read results. They release their lists while the fixture, and so the client, is
// still alive.
struct ListFixture
{
    ThreadableRecordingDevice* real = new ThreadableRecordingDevice();
    std::unique_ptr<GfxDeviceClient> client;
    explicit ListFixture(bool threaded) { client = std::make_unique<GfxDeviceClient>(real, threaded, 0, 1 << 20); }
    // Finishing first makes the worker carry out all that is queued before the log is read. That
    // call is logged as well, so its entry is taken off the end and the expected logs need not
    // mention it.
    std::vector<std::string> Log()
    {
        client->FinishRendering();
        std::vector<std::string> log = real->GetLog();
        if (!log.empty() && log.back() == "FinishRendering")
            log.pop_back();
        return log;
    }
};

// The offset is in bytes and is not checked against the list's length, so the tests assert the
// size before they read words.
uint32_t Word(const ThreadedDisplayList& list, size_t offset)
{
    uint32_t value = 0;
    memcpy(&value, list.GetBytes().data() + offset, 4);
    return value;
}

// The names only have to differ from one another. The texture and buffer test goes on with 9004
// and 9005.
constexpr int32_t kFloatName = 9001;
constexpr int32_t kVectorName = 9002;
constexpr int32_t kMatrixName = 9003;

// The values' layout: two floats at 0, a vector at 16, a matrix at 32 (96 bytes).
struct Values
{
    float floats[2];
    // Fills bytes 8 to 15 so that the vector starts at 16. No patch writes here.
    float padding[2];
    float vector[4];
    Matrix4x4f matrix;
};
static_assert(sizeof(Values) == 96);
// Each row gives the byte offset in the values, the property name, the bytes per element and the
// element count. The first row covers two floats of 4 bytes, bytes 0 to 7. A test that passes a
// count of 1 uses that row alone.
const ValuePatch kPatches[] = {{0, kFloatName, 4, 2}, {16, kVectorName, 16, 1}, {32, kMatrixName, 64, 1}};

Values ValuesOf(const std::vector<uint8_t>& bytes)
{
    Values values{};
    // An update of another size leaves all zeros instead of reading past its end, and the checks
    // for non-zero values then fail.
    if (bytes.size() == sizeof(Values))
        memcpy(&values, bytes.data(), sizeof(values));
    return values;
}

Matrix4x4f Filled(float value)
{
    Matrix4x4f matrix;
    for (float& element : matrix.m_Data)
        element = value;
    return matrix;
}
}  // namespace

TEST(GfxDisplayList, RecordedViewportIsItsCommandThenTheEnd)
{
    for (bool threaded : {true, false})
    {
        ListFixture fixture(threaded);
        fixture.real->SetLogging(true);
        ASSERT_TRUE(fixture.client->BeginRecording());
        fixture.client->SetViewport(RectInt{1, 2, 3, 4});
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(fixture.client->EndRecording(&list, nullptr));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetBytes().size(), 24u);
        // Six words of 4 bytes make the 24 bytes: the viewport command's id, its four numbers, and
        // the id that ends a list. The ids are part of what is checked, so renumbering the
        // commands means changing them here and in the tests below.
        const uint32_t expected[] = {10026, 1, 2, 3, 4, 10118};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Word(*list, i * 4), expected[i]) << threaded << " word " << i;
        // The end of the recording ran it once; every call leaves the list's stencil bits.
        const std::vector<std::string> expectedLog = {"SetViewport", "SetExtraStencilRefBits"};
        EXPECT_EQ(fixture.Log(), expectedLog) << threaded;
        list->Release();
    }
}

TEST(GfxDisplayList, RecordingAnUploadGivesNoListButTheUploadHappensOnce)
{
    for (bool threaded : {true, false})
    {
        ListFixture fixture(threaded);
        fixture.real->SetLogging(true);
        std::vector<uint8_t> pixels(300, 7);
        fixture.client->BeginRecording();
        fixture.client->SetViewport(RectInt{0, 0, 8, 8});
        fixture.client->UploadTexture2D(3, pixels.data(), pixels.size(), 4, 10, 10, 1, 0);
        // A non-null start value, never dereferenced, shows that a failed EndRecording really
        // writes null and does not merely leave the pointer alone.
        ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(&fixture);
        EXPECT_FALSE(fixture.client->EndRecording(&list, nullptr)) << threaded;
        EXPECT_EQ(list, nullptr);
        const std::vector<std::string> log = fixture.Log();
        // Although there is no list, the log is that of a single run: both recorded calls in
        // order, then the stencil bits.
        ASSERT_EQ(log.size(), 3u) << threaded;
        EXPECT_EQ(log[0], "SetViewport");
        // Only the start of the entry is compared, the call's name and its 300 bytes. What follows
        // the second colon is left open.
        EXPECT_EQ(log[1].rfind("UploadTexture2D:300:", 0), 0u) << log[1];
        EXPECT_EQ(log[2], "SetExtraStencilRefBits");
    }
}

TEST(GfxDisplayList, BufferUploadInAListIsOneInlineUnit)
{
    ListFixture fixture(true);
    GfxBufferDesc desc;
    desc.size = 20000;
    // Created before the recording begins, so the list holds the update alone.
    GfxBuffer* buffer = fixture.client->CreateBuffer(desc, nullptr, 0);
    std::vector<uint8_t> bytes(20000);
    // Neighbouring bytes differ, and the pattern repeats only every 256 bytes, so bytes that were
    // shifted or cut would show in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 13);
    fixture.client->BeginRecording();
    fixture.client->UpdateBuffer(buffer, bytes.data(), 0);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(fixture.client->EndRecording(&list, nullptr));
    // Id, the 16-byte record at 8 (wrapper, flags, has-data), the bytes in place, the end.
    ASSERT_EQ(list->GetBytes().size(), 24u + 20000u + 4u);
    EXPECT_EQ(Word(*list, 0), 10109u);
    // Byte 20 is the last word of the record: it starts at 8, the wrapper's pointer takes 8 bytes
    // and the flags take 4.
    EXPECT_EQ(Word(*list, 20), 1u);
    EXPECT_EQ(memcmp(list->GetBytes().data() + 24, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(Word(*list, 24 + 20000), 10118u);
    fixture.client->FinishRendering();
    // The client's buffer is a wrapper, so the real device's own object has to be looked up before
    // its contents can be read. The bytes are there without any Call because the end of the
    // recording ran the list once.
    EXPECT_EQ(memcmp(fixture.real->GetBufferData(ResolveRealObject(buffer)), bytes.data(), bytes.size()), 0);
    // The list's bytes hold the buffer's wrapper, so the list goes before the buffer does.
    list->Release();
    fixture.client->DeleteBuffer(buffer);
}

// Each call takes its values from its own sheet; what a sheet lacks takes the default (zeros, the
// identity), never what an earlier call left there.
TEST(GfxDisplayList, PatchedValuesComeFromEachCallsSheet)
{
    for (bool threaded : {true, false})
    {
        ListFixture fixture(threaded);
        // This sheet has all three properties at full length, so whatever the later calls fail to
        // replace would show up as its values.
        ShaderPropertySheet first;
        const float floats[2] = {1.5f, 2.5f};
        first.SetArray(kFloatName, kShaderPropertyFloat, floats, 2);
        first.SetVector(kVectorName, Vector4f(1, 2, 3, 4));
        first.SetMatrix(kMatrixName, Filled(7));
        ShaderPropertySheet second;   // one float of two, no matrix
        second.SetFloat(kFloatName, 9.0f);
        second.SetVector(kVectorName, Vector4f(5, 6, 7, 8));

        Values recorded{};
        // No sheet contains -1, so a recorded value that a patch failed to overwrite would be
        // noticed.
        recorded.floats[0] = recorded.floats[1] = -1;
        recorded.matrix = Filled(-1);
        fixture.client->BeginRecording();
        fixture.client->UpdateConstantBufferWithPatches(4, sizeof(Values), &recorded, kPatches, 3);
        ThreadedDisplayList* list = nullptr;
        // The sheet given here serves the run made at the end of the recording, which is the first
        // of the three updates. The two calls after it make the second and third.
        ASSERT_TRUE(fixture.client->EndRecording(&list, &first));
        list->Call(*fixture.client, &second);
        list->Call(*fixture.client, nullptr);
        fixture.client->FinishRendering();

        const std::vector<std::vector<uint8_t>> updates = fixture.real->GetConstantUpdates();
        ASSERT_EQ(updates.size(), 3u) << threaded;
        const Values one = ValuesOf(updates[0]), two = ValuesOf(updates[1]), none = ValuesOf(updates[2]);
        EXPECT_EQ(one.floats[0], 1.5f);
        EXPECT_EQ(one.floats[1], 2.5f);
        EXPECT_EQ(one.vector[3], 4.0f);
        const Matrix4x4f sevens = Filled(7);
        EXPECT_EQ(memcmp(&one.matrix, &sevens, sizeof(Matrix4x4f)), 0) << threaded;
        EXPECT_EQ(two.floats[0], 9.0f);
        // The default fills the missing element: neither 2.5 from the first run nor the recorded
        // -1 may remain.
        EXPECT_EQ(two.floats[1], 0.0f) << threaded;   // the sheet holds one element
        EXPECT_EQ(two.vector[0], 5.0f);
        EXPECT_EQ(memcmp(&two.matrix, &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0) << threaded;
        EXPECT_EQ(none.floats[0], 0.0f);
        EXPECT_EQ(none.vector[2], 0.0f);
        // With no sheet at all each patch takes its default, so the matrix is the identity while
        // the floats and the vector are zero.
        EXPECT_EQ(memcmp(&none.matrix, &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0) << threaded;
        list->Release();
    }
}

// A list that calls a list goes on right after the call when the inner one ends; the inner call
// keeps the values of the outer recording, a direct call takes its own.
TEST(GfxDisplayList, NestedCallsResumeTheOuterListAfterTheInnerOne)
{
    for (bool threaded : {true, false})
    {
        ListFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        ShaderPropertySheet outerSheet, laterSheet;
        outerSheet.SetFloat(kFloatName, 3.0f);
        laterSheet.SetFloat(kFloatName, 4.0f);
        Values recorded{};
        client.BeginRecording();
        // The patch count of 1 takes only the floats' row, so the vector and matrix stay as
        // recorded.
        client.UpdateConstantBufferWithPatches(4, sizeof(Values), &recorded, kPatches, 1);
        ThreadedDisplayList* inner = nullptr;
        ASSERT_TRUE(client.EndRecording(&inner, nullptr));

        // Lets the inner list's first run pass before logging starts, so the log below begins with
        // the outer recording.
        client.FinishRendering();
        fixture.real->SetLogging(true);
        client.BeginRecording();
        client.SetViewport(RectInt{1, 1, 1, 1});
        // This call is itself recorded, and its sheet's value 3 is settled now. Calling the outer
        // list later with another sheet does not change it.
        inner->Call(client, &outerSheet);
        client.SetScissorRect(RectInt{2, 2, 2, 2});
        ThreadedDisplayList* outer = nullptr;
        ASSERT_TRUE(client.EndRecording(&outer, nullptr));
        outer->Call(client, &laterSheet);
        inner->Call(client, &laterSheet);
        // The inner call's stencil bits are recorded into the outer list; each call of a list
        // leaves its own after it.
        const std::vector<std::string> once = {"SetViewport", "UpdateConstantBuffer", "SetExtraStencilRefBits",
                                               "SetScissorRect", "SetExtraStencilRefBits"};
        std::vector<std::string> expected = once;
        // The outer list runs twice, at the end of its recording and by its Call, so its five
        // entries come twice. The direct inner call then adds two more, which makes twelve.
        expected.insert(expected.end(), once.begin(), once.end());
        expected.push_back("UpdateConstantBuffer");
        expected.push_back("SetExtraStencilRefBits");
        EXPECT_EQ(fixture.Log(), expected) << threaded;
        const std::vector<std::vector<uint8_t>> updates = fixture.real->GetConstantUpdates();
        // Updates are kept even while logging is off, so the inner list's first run counts too:
        // one from that, two from the outer runs and one from the direct call. That is why the
        // checks start at index 1.
        ASSERT_EQ(updates.size(), 4u) << threaded;
        EXPECT_EQ(ValuesOf(updates[1]).floats[0], 3.0f) << threaded;
        EXPECT_EQ(ValuesOf(updates[2]).floats[0], 3.0f) << threaded;
        EXPECT_EQ(ValuesOf(updates[3]).floats[0], 4.0f) << threaded;
        // A depth of 0 means that every list the worker entered was also left again.
        EXPECT_EQ(client.GetWorker().GetDisplayListDepth(), 0);
        // The outer list is still alive here, so the count of 1 also shows that it keeps no
        // reference to the inner one.
        EXPECT_EQ(inner->GetRefCount(), 1);
        outer->Release();
        inner->Release();
    }
}

// A CPU fence asked for while a list records belongs to the live stream: it is passed once, when
// the worker gets there, whatever the list's later calls; waiting on it while still recording
// returns; the list holds none of it.
TEST(GfxDisplayList, FenceDuringARecordingIsPassedOnceOnTheLiveStream)
{
    for (bool threaded : {true, false})
    {
        ListFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        client.BeginRecording();
        client.SetViewport(RectInt{1, 2, 3, 4});
        const CPUFence fence = client.InsertCPUFence();
        // The threaded client numbers its fences from 1. The other one returns 0, so the checks on
        // completed fences below apply to the threaded mode only.
        EXPECT_EQ(fence, threaded ? 1u : 0u);
        client.WaitOnCPUFence(fence);
        if (threaded)
        {
            // The recording is still open here, so the worker passed the fence without waiting for
            // EndRecording.
            EXPECT_EQ(client.GetWorker().GetCompletedFences(), fence);
        }
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list, nullptr));
        // The same 24 bytes as a recorded viewport without a fence: five words for the command and
        // one for the end.
        ASSERT_EQ(list->GetBytes().size(), 24u) << threaded;
        EXPECT_EQ(Word(*list, 20), 10118u);
        // Had the fence been recorded, these calls would pass it again. The completed count
        // checked below must be 2, the number of fences asked for.
        list->Call(client, nullptr);
        list->Call(client, nullptr);
        const CPUFence later = client.InsertCPUFence();
        client.WaitOnCPUFence(later);
        client.FinishRendering();
        if (threaded)
        {
            EXPECT_EQ(later, 2u);
            EXPECT_EQ(client.GetWorker().GetCompletedFences(), later);
        }
        list->Release();
    }
}

// Patches that name the device's built-in values take them as they are at each call, from the
// client; a built-in index past the block takes the default.
TEST(GfxDisplayList, BuiltInPatchesTakeTheDevicesValuesOfEachCall)
{
    // A built-in patch carries a flag and an index in place of a property name. Valid vector
    // indices end at kShaderVecCount - 1, so the first row is just past the block, and its 16
    // bytes cover both floats and the padding.
    const ValuePatch patches[] = {{0, static_cast<int32_t>(kGfxPatchBuiltinVector | static_cast<uint32_t>(kShaderVecCount)), 16, 1},
                                  {16, static_cast<int32_t>(kGfxPatchBuiltinVector | 3), 16, 1},
                                  {32, static_cast<int32_t>(kGfxPatchBuiltinMatrix | 1), 64, 1}};
    for (bool threaded : {true, false})
    {
        ListFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        Values recorded{};
        // The out-of-range patch has to replace this 9 with zero. If it were merely skipped, the 9
        // would remain.
        recorded.floats[0] = 9.0f;
        client.BeginRecording();
        client.UpdateConstantBufferWithPatches(4, sizeof(Values), &recorded, patches, 3);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list, nullptr));
        // Nothing is finished between the two calls, so the values may already be 5 while the
        // first call is still queued. That call must nevertheless deliver 2, which means its
        // values are taken when it is made.
        for (float value : {2.0f, 5.0f})
        {
            client.GetBuiltinParamValues().SetVector(3, Vector4f(value, 0, 0, 1));
            client.GetBuiltinParamValues().SetMatrix(1, Filled(value));
            list->Call(client, nullptr);
        }
        // Used here only to finish the queued work. Logging was never switched on.
        fixture.Log();
        const std::vector<std::vector<uint8_t>> updates = fixture.real->GetConstantUpdates();
        ASSERT_EQ(updates.size(), 3u) << threaded;
        // Update 0 comes from the end of the recording, before the test had set any built-in
        // values, so it is not checked.
        for (size_t call = 1; call < 3; ++call)
        {
            const float value = call == 1 ? 2.0f : 5.0f;
            const Values values = ValuesOf(updates[call]);
            EXPECT_EQ(values.floats[0], 0.0f) << threaded;
            EXPECT_EQ(values.vector[0], value) << threaded;
            EXPECT_EQ(values.vector[3], 1.0f) << threaded;
            EXPECT_EQ(values.matrix.m_Data[7], value) << threaded;
        }
        list->Release();
    }
}

// Texture and buffer values patched beside a float of the same width: each kind reads its own
// property (a buffer patch never takes the float of its name), a texture at its known sheet
// offset or from a built-in slot, as 8 + 4 bytes; no sheet leaves zeros but the built-in.
TEST(GfxDisplayList, TextureAndBufferPatchesTakeTheirOwnKindOfEachCall)
{
    constexpr int32_t kBufferName = 9004;
    constexpr int32_t kTextureName = 9005;
    // All members are 4 bytes wide, so nothing is padded: the buffer is at 4 and the three
    // textures at 8, 20 and 32, the offsets used in the patches below.
    struct Resources
    {
        float value;
        uint32_t buffer;
        uint32_t texture[3];
        uint32_t builtin[3];
        uint32_t byNameOnly[3];
    };
    // Shares its name with the buffer patch below. The sheets hold a float and a buffer under that
    // name, so mixing up the kinds would put 7.5 where 77 belongs, or the reverse.
    const ValuePatch floats[] = {{0, kBufferName, 4, 1}};
    for (bool threaded : {true, false})
    {
        ListFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        ShaderPropertySheet first, second;
        int32_t textureOffset = -1;
        for (ShaderPropertySheet* sheet : {&first, &second})
        {
            const bool one = sheet == &first;
            sheet->SetFloat(kBufferName, one ? 7.5f : 8.5f);
            sheet->SetBuffer(kBufferName, one ? 77u : 78u);
            textureOffset = sheet->AddTextureProperty(kTextureName);
            sheet->SetTextureBinding(kTextureName, one ? 42u : 43u, 2, one ? 5 : 6);
        }
        // The recorded patch holds a single sheet offset for all its calls, so both sheets must
        // keep the texture at the same place. The loop leaves the second sheet's offset in the
        // variable, and this checks the first against it.
        ASSERT_EQ(first.FindProperty(kTextureName), textureOffset);
        // The last row names the same texture but has -1 as its sheet offset. The checks expect
        // zeros from it on every call: a texture is not searched for by name.
        const GfxResourcePatch resources[] = {
            {4, kGfxPatchBuffer, kBufferName, -1, 0, 0},
            {8, kGfxPatchTexture, kTextureName, textureOffset, 3, 1},
            {20, kGfxPatchTexture, static_cast<int32_t>(kGfxPatchBuiltinTexture | 2u), -1, 0, 0},
            {32, kGfxPatchTexture, kTextureName, -1, 0, 0},
        };
        client.GetBuiltinParamValues().textures[2] = BuiltinTextureSlot{91, {2, 1, 8, -1}};
        Resources recorded;
        // No expected value contains this fill byte, so a patch that writes nothing, or only part
        // of its 12 bytes, is noticed.
        memset(&recorded, 0xEE, sizeof(recorded));
        client.BeginRecording();
        client.UpdateConstantBufferWithPatches(4, sizeof(Resources), &recorded, floats, 1, resources, 4);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list, nullptr));
        // The null needs the cast because all elements of the braced list must have one type.
        for (const ShaderPropertySheet* sheet : {&first, &second, static_cast<ShaderPropertySheet*>(nullptr)})
            list->Call(client, sheet);
        fixture.Log();
        const std::vector<std::vector<uint8_t>> updates = fixture.real->GetConstantUpdates();
        ASSERT_EQ(updates.size(), 4u) << threaded;
        struct Expected
        {
            float value;
            uint32_t buffer, texture, extra;
        };
        // One row for each call after the recording's own run, hence the call + 1 below. The third
        // call has no sheet and expects zeros.
        const Expected expected[] = {{7.5f, 77, 42, 5}, {8.5f, 78, 43, 6}, {0.0f, 0, 0, 0}};
        for (size_t call = 0; call < 3; ++call)
        {
            Resources got{};
            ASSERT_EQ(updates[call + 1].size(), sizeof(got));
            memcpy(&got, updates[call + 1].data(), sizeof(got));
            const Expected& want = expected[call];
            EXPECT_EQ(got.value, want.value) << threaded << " call " << call;
            EXPECT_EQ(got.buffer, want.buffer) << threaded << " call " << call;
            // The texture's id takes 8 bytes, so on a little-endian machine 42 is the words 42 and
            // 0, and the binding's last number, 5, follows as the third word.
            const uint32_t texture[3] = {want.texture, 0, want.extra};
            // Comes from the client's slot 2 and not from a sheet, so it is the same for all three
            // calls, the one without a sheet included.
            const uint32_t builtin[3] = {91, 0, 8};
            const uint32_t zeros[3] = {0, 0, 0};
            EXPECT_EQ(memcmp(got.texture, texture, 12), 0) << threaded << " call " << call;
            EXPECT_EQ(memcmp(got.builtin, builtin, 12), 0) << threaded << " call " << call;
            EXPECT_EQ(memcmp(got.byNameOnly, zeros, 12), 0) << threaded << " call " << call;
        }
        list->Release();
    }
}
